// The documentation window for the shell: the zun object's "showdoc",
// "opendoc" and documentation menu commands open pages through it; and the
// readers of page texts that the fuzz targets drive. For the runtime's own
// layers, not offered to plug-ins; may change. C++ only.
#pragma once

#include <string>
#include <string_view>

#include "core/kernel/base/types.h"

// Shows the page (an address or a file name on the search path) in the
// style (null: "document"), in the current documentation window unless
// newwindow asks for a window of its own.
void docwindow_showdoc(t_symbol *name, t_symbol *style, long newwindow);

// The excerpt of a hit's content around the first occurrence of the text:
// from a capital letter at most 50 characters before it to a blank 150
// characters on, " ..." when cut, in UTF-8 (the old platform's tabs, line
// feeds, no-break spaces, dashes and curly quotes plain), HTML-escaped, with
// every occurrence of the text wrapped in "<strong>" and "</strong>".
std::string docwindow_excerpt(std::string_view content, std::string_view text);

// The "name" attribute of the first tag in a page's head: 0 and the value
// (entities undone), or -1; *isprivate (when given) tells whether the tag
// carries a "private" attribute whose number is not 0.
long getxmlkeystr(const char *text, const char *tag, std::string *value, bool *isprivate);
// The table's key of a page address ("refpages|zun-ref"), or "".
std::string docwindow_related_parsekey(const char *url);

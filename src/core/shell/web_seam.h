// Web pages and documentation windows, as the zun object's menu commands
// open them. The web view and documentation layer answers it once it is
// built; until then those commands say on the console that it is missing.
// For the runtime's own layers, not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/base/types.h"
#include "core/kernel/seams/seam.h"

struct t_web_seam {
    // Opens the page (a URL or a file name, handed on whole) in a new web
    // window. Null: no web view; nothing opens.
    void (*openweb)(t_symbol *url);
    // Opens a documentation window on the page in the style (null: none);
    // flag 1 asks for a window of its own. Null: no documentation windows.
    void (*showdoc)(t_symbol *name, t_symbol *style, long flag);
};
inline constexpr const char *k_web_seam_slots[] = {"openweb", "showdoc"};
ZUN_SEAM_DECLARE(web, t_web_seam)

// The documentation window's record, its styles and the calls its files
// share: the window itself, the search and its result pages, the excerpts
// of hits, and the related pages. Not offered to plug-ins; may change.
// C++ only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/geometry.h"
#include "jpatcherlib/web/docs/docwindow_runtime.h"

struct _jpatcher;

// One documentation window (class "docwindow" in "nobox").
typedef struct _docwindow {
    t_object d_ob;
    t_object *d_patcher;     // the "Documentation" patcher; null once it has gone
    t_object *d_view;        // the patcher's first view
    t_object *d_webbox;      // the jweb box that shows the pages
    t_symbol *d_url;         // the address last asked for
    t_symbol *d_style;       // "document", "toc", "tutorial", "reference" or "search"
    t_rect d_rect;           // the window's rectangle at creation or the last resize
    t_object *d_searchbox;   // the "searchentry" box
} t_docwindow;

// Registers the classes "docwindow" and "docstyle", the styles, the window
// rectangle preferences and the related-page table. Main thread, once.
void docwindow_initclass(void);
// Shows the page (an address, or a file name found on the search path) in
// the style (null or empty: "document"): in the current window, brought to
// the front, unless newwindow asks for one of its own. The window.
t_docwindow *docwindow_new(t_symbol *name, t_symbol *style, long newwindow);
// The window that pages go to, or null.
t_docwindow *docwindow_current(void);
// The window's address for a text: an address ("://") as it is, else the
// "file://" address of the file found on the search path; null (with one
// console line naming the file) when there is none.
t_symbol *docwindow_seturl(t_docwindow *x, t_symbol *name);
// The window's and its boxes' rectangles from its view's.
void docwindow_resize(t_docwindow *x);
// Saves the window's rectangle as its style's.
void docwindow_updatestyle(t_docwindow *x);
// The address of the page on the online documentation site, or "" when the
// url is no local documentation page or no site is set.
std::string docwindow_weburl(const char *url, const char *host);

// ---- The search (docwindow_search.cpp).
// Runs the search for the text and shows its result page in the window.
void docwindow_generate_result_page(t_docwindow *x, t_symbol *text);
// The result pages written so far.
long docwindow_searchcount(void);
// The text of the search's query I (0 to 3: vignettes, tutorials, reference
// pages, help patchers), its one parameter the searched text; "" for others.
std::string docwindow_querytext(int i);
// The text HTML-escaped for an element's content or a quoted attribute.
std::string docwindow_html(std::string_view text);
// The platform's path name ("/a/b") of an existing file in the folder, or "".
std::string docwindow_systempath(short path, const char *name);
// A file's "file://" address with every byte outside the unreserved set
// and "/" percent-encoded.
std::string docwindow_fileurl(std::string_view absolute);

// ---- Excerpts (docwindow_excerpt.cpp): docwindow_excerpt, in docwindow_runtime.h.


// ---- Related pages (docwindow_related.cpp).
// Builds the related-page table from the "docs" folder's groups. Once.
void docwindow_buildrelated_all(void);
// Scans one folder of the docs folder (a path identifier) into its group.
void docwindow_buildrelated_in(short docs, const char *kind, const char *pattern, const char *subfolder,
                               const char *titletag, const char *patchtag, long helpfromname);
// Scans one folder into its group; folders that do not exist are passed over.
void docwindow_buildrelated(const char *kind, const char *pattern, const char *subfolder, const char *titletag,
                            const char *patchtag, long helpfromname);
// getxmlkeystr and docwindow_related_parsekey are in docwindow_runtime.h.
// The entries of the group of a key: their names and titles in menu order.
std::vector<std::pair<std::string, std::string>> docwindow_related_entries(const std::string &key);
// The patch file a page's patch command opens, or "" when none.
std::string docwindow_patchfor(const char *url);
// The related-pages menu and the patch command of the window.
void docwindow_related(t_docwindow *x);
long docwindow_related_enable(t_docwindow *x);
void docwindow_patch(t_docwindow *x);
long docwindow_patch_enable(t_docwindow *x);
// Forgets the table (for tests that build it from folders of their own).
void docwindow_related_reset(void);

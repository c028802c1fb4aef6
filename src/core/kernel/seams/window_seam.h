// Windows, menus and the interface, which later layers build: the console
// window, the windows and views that show patchers, text windows, and the
// menus, commands and pointer that the shell drives. The kernel, the
// patchers and the shell ask through this seam; until those layers fill it
// the program runs without windows, as it does without a display. For the
// runtime's own layers, not offered to plug-ins; may change. C++ only.
#pragma once

#include <string>

#include "core/kernel/seams/seam.h"
#include "core/kernel/base/types.h"

struct binbuf;
struct dictionary;

struct t_window_seam {
    // ---- The console window (the kernel's posting).
    // Opens the console window and brings it to the front. Null: no console
    // window; nothing happens.
    void (*console_show)(void);

    // ---- Patchers in windows (the patchers).
    // The object associated with the front window while that window is
    // active (a patcher's view, for a patcher window). Null: no windows;
    // nothing is in front.
    t_object *(*topwindow_object)(void);
    // Gives a view the patcher's window rectangle. Null: the view keeps its own.
    void (*view_setrect)(t_object *view, const t_rect *r);
    // The view that shows the patcher's obtrusive errors (visible, in a window
    // frame, found in the patcher or an enclosing one), and the patcher that
    // view shows. Null: no such view; the errors are posted to the console.
    t_object *(*errorview)(t_object *patcher, t_object **shown);
    // Whether the view's window is shown, and the view's rectangle (the
    // patcher's area on screen, without its window's toolbar and menu bar;
    // false when the view gives none); read when a patcher is saved. Null:
    // views are never visible and give no rectangle.
    bool (*view_isvisible)(t_object *view);
    bool (*view_rect)(t_object *view, t_rect *r);
    // The number of top-level windows, and the window object of the one at
    // the index (null for a window that is none of ours). Null: no windows.
    long (*window_count)(void);
    t_object *(*window_at)(long index);

    // ---- Text windows (the clipboard and the patcher-file loader).
    // The next untitled window name ("Untitled%d"). Null: "Untitled".
    t_symbol *(*nextuntitled)(void);
    // Opens a new text window titled with the name, holding the text. Null:
    // no text windows; the text is not opened and the console says so.
    void (*opentext)(t_symbol *title, const std::string &text);
    // Opens a message buffer read from the file, or the text file itself, in
    // the text editor. Null: no text editor; the console says the file
    // cannot be opened.
    void (*jed_binbuf)(struct binbuf *b, const char *name, short path);
    void (*jed_openfile)(const char *name, short path);

    // ---- Windows, menus and the interface (the shell).
    // Sends "refresh" to every window, last first. Null: no windows.
    void (*refreshall)(void);
    // Makes every window count as active (on) or not. Null: no windows.
    void (*setactivelock)(long on);
    // Closes temporary windows such as open popup menus. Null: there are none.
    void (*close_temporaries)(void);
    // Hands a menu or toolbar command to the interface for the window; 0
    // when it was handled. Null: -1, not handled.
    long (*interface_process)(long command, t_object *window);
    // Shows a menu command's clue text. Null: no clue window.
    void (*showcmdclue)(long command);
    // Hides (0) or shows (1) the menu bar. Null: no menu bar.
    void (*menubar_show)(long on);
    // Adds a font to the font panel's favourites. Null: no font panel.
    void (*fontpanel_addfavorite)(t_symbol *font);
    // Adds a font to the recently used fonts (an empty name or one there
    // already is not added). Null: no font panel; nothing is kept.
    void (*fontpanel_addrecent)(t_symbol *font);
    // The dictionaries whose keys are the recently used and the favourite
    // font names (the font panel's, not to be freed), or null. Null: no
    // font panel; there are no such fonts.
    struct dictionary *(*fontpanel_getrecent)(void);
    struct dictionary *(*fontpanel_getfavorites)(void);
};
inline constexpr const char *k_window_seam_slots[] = {
    "console_show",      "topwindow_object", "view_setrect",      "errorview",         "view_isvisible",
    "view_rect",       "window_count",     "window_at",         "nextuntitled", "opentext",          "jed_binbuf",        "jed_openfile",
    "refreshall",        "setactivelock",
    "close_temporaries", "interface_process", "showcmdclue", "menubar_show",     "fontpanel_addfavorite",
    "fontpanel_addrecent", "fontpanel_getrecent", "fontpanel_getfavorites",
};
ZUN_SEAM_DECLARE(window, t_window_seam)

// What the clipboard object needs of the layers above the patcher model:
// the platform clipboard (the toolkit's, when there is a display), text
// editor windows and untitled window names. For the runtime's own layers,
// not offered to plug-ins. Main thread.
#pragma once

#include <string>

#include "core/kernel/base/types.h"

struct _jpatcher;

struct t_clipboard_hooks {
    // ---- The platform clipboard. Text is UTF-8; a put replaces everything
    // the clipboard held. Null (all three): a clipboard kept in this
    // process, shared by every clipboard object.
    // True with the clipboard's text; false when it holds none.
    bool (*gettext)(std::string *text);
    // Puts the text on the clipboard as its only content.
    void (*settext)(const std::string &text);
    // Empties the clipboard.
    void (*clear)(void);

    // ---- Pictures. True with the bytes of a picture on the clipboard, and
    // the picture as a new image surface (may be null when only the size is
    // asked). Null: the clipboard never holds a picture.
    bool (*getpicture)(std::string *bytes, t_object **surface);

    // ---- Opening what the clipboard holds.
    // The next untitled window name ("Untitled%d"). Null: "Untitled".
    t_symbol *(*nextuntitled)(void);
    // Opens a new text window titled with the name, holding the text. Null:
    // no text windows; the text is not opened and the console says so.
    void (*opentext)(t_symbol *title, const std::string &text);
};

// Installs a set of hooks (null members allowed); returns the set it replaces.
t_clipboard_hooks clipboard_hooks_set(const t_clipboard_hooks &hooks);
// The current hooks.
const t_clipboard_hooks &clipboard_hooks();

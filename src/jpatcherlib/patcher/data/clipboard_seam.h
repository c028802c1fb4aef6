// The platform clipboard behind the clipboard object: the toolkit's, which
// the application shell answers when the program runs with a display.
// Without it the clipboard objects share a clipboard kept in this process.
// For the runtime's own layers, not offered to plug-ins; may change. C++ only.
#pragma once

#include <string>

#include "core/kernel/seams/seam.h"
#include "core/kernel/base/types.h"

struct t_clipboard_seam {
    // ---- Text, in UTF-8; a put replaces everything the clipboard held.
    // Null (all three): a clipboard kept in this process, shared by every
    // clipboard object.
    // True with the clipboard's text; false when it holds none.
    bool (*gettext)(std::string *text);
    // Puts the text on the clipboard as its only content.
    void (*settext)(const std::string &text);
    // Empties the clipboard.
    void (*clear)(void);

    // ---- Pictures, as PNG bytes (this platform's picture flavour). True
    // with the bytes of the picture on the clipboard (at most 64 MB).
    // Null (both): pictures are kept in this process.
    bool (*getpicture)(std::string *bytes);
    // Puts the picture on the clipboard as its only content; false when it
    // is refused (too large).
    bool (*setpicture)(const std::string &png);
};
inline constexpr const char *k_clipboard_seam_slots[] = {"gettext", "settext", "clear", "getpicture", "setpicture"};
ZUN_SEAM_DECLARE(clipboard, t_clipboard_seam)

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

    // ---- Pictures. True with the bytes of a picture on the clipboard, and
    // the picture as a new image surface (may be null when only the size is
    // asked). Null: the clipboard never holds a picture.
    bool (*getpicture)(std::string *bytes, t_object **surface);
};
inline constexpr const char *k_clipboard_seam_slots[] = {"gettext", "settext", "clear", "getpicture"};
ZUN_SEAM_DECLARE(clipboard, t_clipboard_seam)

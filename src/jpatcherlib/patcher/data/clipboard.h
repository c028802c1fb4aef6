// The clipboard object: puts text, old-format patcher text and JSON patcher
// text (plain or compressed) on the clipboard, reads them back, tells which
// kind of data the clipboard holds, counts the boxes of copied patcher text,
// and opens a patcher (or a text window) from what it holds ("newfrom").
// Callers make an object ("nobox", "clipboard") when they need one and free
// it after use; objects hold no state, the contents live in the clipboard.
// Main thread.
#pragma once

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/base/types.h"

struct binbuf;
struct dictionary;

// The kinds of data (bits that callers may combine).
enum {
    CLIPBOARD_TYPE_TEXT = 1,            // any text
    CLIPBOARD_TYPE_BINBUF = 2,          // old-format patcher text ("#N", "#P", "zun v2;")
    CLIPBOARD_TYPE_JSON = 4,            // JSON patcher text, plain or compressed
    CLIPBOARD_TYPE_IMAGE = 8,           // a picture
    CLIPBOARD_TYPE_JSON_ATTRIBUTES = 16,  // a JSON attribute set
    CLIPBOARD_TYPE_UNDEFINED = 256      // text of none of the patcher kinds
};

typedef struct _clipboard {
    t_object c_ob;
    void *c_obex;
} t_clipboard;

// Makes the class "clipboard" in "nobox" (patcher-library start-up); a
// second call does nothing.
ZUN_EXTERN void clipboard_initclass(void);

// The kind of a text: JSON patcher (4), attribute set (16), old-format (2),
// else 256, tested in that order.
ZUN_EXTERN long clipboard_gettypeoftext(const char *text);
// 1 when the clipboard holds data of the type, else 0.
ZUN_EXTERN long clipboard_hasdatatype(t_clipboard *x, long type);
// The byte size of the type's data on the clipboard, 0 when absent.
ZUN_EXTERN long clipboard_getdatasize(t_clipboard *x, long type);
// The type's data in h, ending with a zero byte. 0, or -1 when absent or h
// cannot grow.
ZUN_EXTERN t_err clipboard_getdata(t_clipboard *x, t_handle h, long type);
// Replaces the clipboard's contents with length bytes of text (any text
// type) or a picture (type 8: the bytes of a PNG, this platform's picture
// flavour, at most 64 MB and 16384 pixels a side). 0; -1 for an unknown
// type or a picture refused.
ZUN_EXTERN t_err clipboard_setdata(t_clipboard *x, long length, long type, const char *data);
// Empties the clipboard. 0.
ZUN_EXTERN t_err clipboard_clear(t_clipboard *x);
// 0, 1 or 2: no boxes, one box, more than one in the clipboard's patcher
// text (compressed text is not unpacked and counts 0).
ZUN_EXTERN long clipboard_objectcount(t_clipboard *x);
// The copied text of old-format patcher text (after "window clipboard
// copytext", up to "#E", without its quotes) into h; h unchanged otherwise.
ZUN_EXTERN t_err clipboard_getcopytext(t_clipboard *x, t_handle h);
// Fills b from the clipboard's old-format text; with *wrap set, a text
// without "zun v2;" is wrapped in a new patcher of 100 100 700 500. *wrap
// becomes 1 when the text held "zun v2;". 0, or -1 without such text.
ZUN_EXTERN t_err clipboard_tobinbuf(t_clipboard *x, struct binbuf *b, long *wrap);
// Puts the buffer's text on the clipboard as old-format patcher text. 0 or -1.
ZUN_EXTERN t_err clipboard_frombinbuf(t_clipboard *x, struct binbuf *b);
// A new dictionary (the caller frees it) from the clipboard's JSON patcher
// text, unpacked first when compressed. 0, or -1 with *d null (unreadable
// text is reported as "clipboard JSON conversion" and the reader's error).
ZUN_EXTERN t_err clipboard_todictionary(t_clipboard *x, struct dictionary **d);
// Puts the dictionary's JSON text on the clipboard (compressed when compress
// is nonzero). 0 or -1.
ZUN_EXTERN t_err clipboard_fromdictionary(t_clipboard *x, struct dictionary *d);
ZUN_EXTERN t_err clipboard_fromdictionary_compress(t_clipboard *x, struct dictionary *d, long compress);
// A new image surface (format 0, owning its pixels) of the clipboard's
// picture. 0, or -1 when it holds none, or one too large or not decodable.
ZUN_EXTERN t_err clipboard_getimage(t_clipboard *x, t_object **surface);
// "newfrom": opens a patcher from the clipboard's patcher text (the
// load-bang pass runs over it; it starts unlocked, dirty and untitled), or
// a text window from other text; nothing otherwise. Returns the patcher
// made, or null.
ZUN_EXTERN t_object *clipboard_newfrom(t_clipboard *x);

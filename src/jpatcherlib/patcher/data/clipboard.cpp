// The clipboard class and its seam: text kinds, box counts, copied text,
// binbufs and dictionaries to and from the clipboard, and opening a patcher
// from it. The edit controller, the patcher view, the inspector and the
// console go through it; the platform clipboard sits behind its seam.
#include "jpatcherlib/patcher/data/clipboard.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/kernel/seams/window_seam.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/files/search/loader.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/binbuf_eval.h"
#include "core/kernel/messages/lexer.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/images/jgraphics_image.h"
#include "jpatcherlib/patcher/data/clipboard_seam.h"
#include "jpatcherlib/patcher/data/compression.h"
#include "core/kernel/containers/jsonreader.h"
#include "core/kernel/containers/jsonwriter.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"
#include "jpatcherlib/patcher/file/jpatcher_state.h"
#include "jpatcherlib/patcher/loadbang_queue.h"

namespace {

// Keeps text or one PNG on the clipboard and turns it into binbufs, dictionaries, image surfaces
// and open patchers. Reads and writes go through get_text, set_text, get_picture and set_picture,
// which use the seam's hook when there is one and otherwise the process-wide variables below. The
// kind of a text is not stored: json_kind and is_binbuf work it out from the characters at each
// call. clipboard_newfrom builds on the conversions and tries old-format text first, then JSON,
// then a text window. clipboard_initclass has to run before objects are made, because they are
// allocated from this class pointer.
t_class *s_clipboard_class = nullptr;

// The clipboard of this process, used while no platform clipboard is hooked
// in: one text or one picture.
std::string s_local_text;
// Kept apart from the string so that an empty text still counts as text; the picture has a flag
// for the same reason.
bool s_local_has_text = false;
std::string s_local_picture;
bool s_local_has_picture = false;

// Pictures are PNG here, at most 64 MB, at most 16384 pixels a side.
constexpr size_t k_max_picture = 64u << 20;
// The side limit alone would allow 16384 x 16384 pixels, or 1 GB at four bytes each;
// picture_allowed therefore limits the pixel total as well.
constexpr long k_max_picture_side = 16384;

// Returns false when there is no text. Without a hook, *text is then left as it was.
bool get_text(std::string *text)
{
    if (auto get = clipboard_seam().gettext)
        return get(text);
    if (s_local_has_text)
        *text = s_local_text;
    return s_local_has_text;
}

void set_text(const std::string &text)
{
    if (auto put = clipboard_seam().settext) {
        put(text);
        return;
    }
    // Text and picture exclude each other in the local clipboard, so storing one drops the other;
    // set_picture mirrors this.
    s_local_text = text;
    s_local_has_text = true;
    s_local_picture.clear();
    s_local_has_picture = false;
}

// The picture's PNG bytes, when the clipboard holds one.
bool get_picture(std::string *png)
{
    // A hook may deliver a picture that never went through clipboard_setdata, so its byte size is
    // checked here. A local picture passed picture_allowed before it was stored.
    if (auto get = clipboard_seam().getpicture)
        return get(png) && png->size() <= k_max_picture;
    if (s_local_has_picture)
        *png = s_local_picture;
    return s_local_has_picture;
}

// Does not check the bytes itself: the caller runs picture_allowed first.
bool set_picture(const std::string &png)
{
    if (auto put = clipboard_seam().setpicture)
        return put(png);
    s_local_picture = png;
    s_local_has_picture = true;
    s_local_text.clear();
    s_local_has_text = false;
    return true;
}

// Fetches the whole picture just to learn whether there is one, so with a hook each call costs a
// full read.
bool has_picture()
{
    std::string png;
    return get_picture(&png);
}

// The size a PNG's header gives; false for anything that is not a PNG.
bool png_size(const std::string &png, long *width, long *height)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes reach to the end of the height: 8 of signature, 4 of chunk length, 4 of "IHDR" at
    // offset 12, then width at 16 and height at 20.
    if (png.size() < 24 || std::memcmp(png.data(), signature, 8) != 0 || std::memcmp(png.data() + 12, "IHDR", 4) != 0)
        return false;
    auto be32 = [&](size_t at) {
        const auto *p = (const unsigned char *)png.data() + at;
        // PNG numbers are big-endian: 00 00 01 00 reads as 256. A value with the top bit set comes
        // out negative where long has 32 bits, which picture_allowed refuses through its lower
        // bound of 1.
        return (long)(((unsigned long)p[0] << 24) | ((unsigned long)p[1] << 16) | ((unsigned long)p[2] << 8) | p[3]);
    };
    *width = be32(16);
    *height = be32(20);
    return true;
}

// Only a PNG of a size that can be held is decoded or put.
bool picture_allowed(const std::string &png)
{
    long w = 0, h = 0;
    // The last test bounds the decoded size at four bytes a pixel, since a small file can unpack
    // to a huge image. 4096 x 4096 gives exactly 64 MB and passes; 16384 x 1025 has valid sides
    // but is refused. The product is taken in 64 bits so that it cannot overflow.
    return png.size() <= k_max_picture && png_size(png, &w, &h) && w >= 1 && h >= 1 && w <= k_max_picture_side &&
           h <= k_max_picture_side && (unsigned long long)w * (unsigned long long)h * 4 <= k_max_picture;
}

const char *skip_space(const char *t)
{
    // Bytes with the high bit set end the scan, so parts of UTF-8 characters are never taken for
    // spaces, whatever the locale.
    while (*t && !(*t & 0x80) && isspace((unsigned char)*t))
        t++;
    return t;
}

bool contains(const char *text, const char *what)
{
    return std::strstr(text, what) != nullptr;
}

// 4 for a patcher, 16 for an attribute set, 0 for neither.
long json_kind(const char *text)
{
    // A search for quoted names, not a parse: the text may still turn out to be malformed when
    // clipboard_todictionary reads it. "boxes" is tested first, so a patcher that also mentions
    // "attributes" counts as a patcher.
    if (*skip_space(text) == '{') {
        if (contains(text, "\"boxes\""))
            return CLIPBOARD_TYPE_JSON;
        if (contains(text, "\"attributes\""))
            return CLIPBOARD_TYPE_JSON_ATTRIBUTES;
    }
    // Compressed text is recognised without being unpacked and is reported as patcher JSON.
    return compression_istextcompressedjson(text, (long)std::strlen(text)) ? CLIPBOARD_TYPE_JSON : 0;
}

bool is_binbuf(const char *text)
{
    const char *t = skip_space(text);
    // The marker has to come first, after optional white space; "#P" further into ordinary text
    // does not count.
    return !std::strncmp(t, "zun v2;", 7) || !std::strncmp(t, "#P", 2) || !std::strncmp(t, "#N", 2);
}

// Old-format text: the count after "window clipboard copycount", else every
// "#P" that starts a box, at most 2.
long count_binbuf(const std::string &text)
{
    static const char *const not_boxes[] = {" window setfont", " connect", " pop", " fasten", " objectname",
                                            " window linecount"};
    size_t at = text.find("window clipboard copycount");
    // A recorded count wins over counting. It is clamped to 0..2, so 7 gives 2, and n stays 0 when
    // no number follows.
    if (at != std::string::npos) {
        int n = 0;
        std::sscanf(text.c_str() + at + std::strlen("window clipboard copycount"), " %d", &n);
        return n < 0 ? 0 : n > 2 ? 2 : n;
    }
    long count = 0;
    // Stops at the second box, as callers only tell none, one and several apart. "#P newex ...;#P
    // connect ...;" counts 1, because the second entry starts with one of the words in not_boxes.
    for (at = text.find("#P"); at != std::string::npos && count < 2; at = text.find("#P", at + 2)) {
        bool box = true;
        for (const char *m : not_boxes)
            if (!text.compare(at + 2, std::strlen(m), m))
                box = false;
        count += box ? 1 : 0;
    }
    return count;
}

long count_json(const std::string &text)
{
    // The closing quote is part of the search, so the key "boxes" does not match.
    size_t at = text.find("\"box\"");
    if (at == std::string::npos)
        return 0;
    size_t open = text.find('{', at + 5);
    if (open == std::string::npos)
        return 0;
    // Skips the whole first box before looking for a second one; otherwise the boxes of a patcher
    // nested inside it would make a single box count as 2.
    const char *end = json_skipobject(text.c_str() + open);
    if (!end)
        return 0;
    return std::strstr(end, "\"box\"") ? 2 : 1;
}

// Makes the handle one byte longer than the data for the closing zero. The bytes are copied by
// length, so a PNG with zero bytes in it arrives whole.
bool fill(t_handle h, const std::string &bytes)
{
    if (sysmem_resizehandle(h, (long)bytes.size() + 1) != 0)
        return false;
    std::memcpy(*h, bytes.data(), bytes.size());
    (*h)[bytes.size()] = 0;
    return true;
}

// Nothing reaches the clipboard until the JSON, and its compressed form if asked for, is complete;
// a failure leaves the previous contents in place.
t_err put_dictionary(t_dictionary *d, long compress)
{
    if (!d)
        return ERR_GENERIC;
    t_object *writer = jsonwriter_new();
    t_handle text = nullptr;
    t_err err = writer ? jsonwriter_writedictionary(writer, (t_object *)d) : ERR_GENERIC;
    if (err == ERR_NONE)
        err = jsonwriter_getoutput(writer, &text);
    // Copied out before the writer is freed, so the steps below do not depend on it.
    std::string json = err == ERR_NONE && text ? *text : "";
    if (writer)
        object_free(writer);
    if (err)
        return err;
    if (compress) {
        // compression_compressjson writes into a handle, so an empty one is made here and freed on
        // both paths.
        t_handle packed = sysmem_newhandle(0);
        if (!packed || compression_compressjson(json.data(), (long)json.size(), packed) != ERR_NONE) {
            if (packed)
                sysmem_freehandle(packed);
            return ERR_GENERIC;
        }
        json = *packed;
        sysmem_freehandle(packed);
    }
    set_text(json);
    return ERR_NONE;
}

// Falls back to a fixed name when no hook supplies the next one.
t_symbol *untitled()
{
    auto next = window_seam().nextuntitled;
    return next ? next() : gensym("Untitled");
}

void *clipboard_new_object(void)
{
    // Needs the class pointer set by clipboard_initclass.
    return object_alloc(s_clipboard_class);
}

// Empty because the object owns nothing; freeing it leaves the clipboard's contents alone.
void clipboard_free_object(t_clipboard *) {}

} // namespace

ZUN_SEAM_DEFINE(clipboard, t_clipboard_seam, k_clipboard_seam_slots)

long clipboard_gettypeoftext(const char *text)
{
    if (!text)
        return CLIPBOARD_TYPE_UNDEFINED;
    // JSON goes first, and a result of 0 falls through to the old-format test.
    if (long kind = json_kind(text))
        return kind;
    return is_binbuf(text) ? CLIPBOARD_TYPE_BINBUF : CLIPBOARD_TYPE_UNDEFINED;
}

long clipboard_hasdatatype(t_clipboard *, long type)
{
    if (type == CLIPBOARD_TYPE_IMAGE)
        return has_picture() ? 1 : 0;
    std::string text;
    if (!get_text(&text))
        return 0;
    // type is compared as one value here, so a combination of bits reaches the default and answers
    // 0. Any text, even an empty one, answers 1 for CLIPBOARD_TYPE_TEXT.
    switch (type) {
    case CLIPBOARD_TYPE_TEXT:
        return 1;
    case CLIPBOARD_TYPE_BINBUF:
        return is_binbuf(text.c_str()) ? 1 : 0;
    case CLIPBOARD_TYPE_JSON:
    case CLIPBOARD_TYPE_JSON_ATTRIBUTES:
        return json_kind(text.c_str()) == type ? 1 : 0;
    default:
        return 0;
    }
}

long clipboard_getdatasize(t_clipboard *, long type)
{
    std::string bytes;
    if (type == CLIPBOARD_TYPE_IMAGE)
        return get_picture(&bytes) ? (long)bytes.size() : 0;
    // One bit outside the four text kinds is enough for 0, so image and text combined (8 + 1 = 9)
    // is refused. Among the text kinds the size is that of the whole text, whichever was asked
    // for, without the closing zero that clipboard_getdata adds.
    if (type & ~(CLIPBOARD_TYPE_TEXT | CLIPBOARD_TYPE_BINBUF | CLIPBOARD_TYPE_JSON | CLIPBOARD_TYPE_JSON_ATTRIBUTES))
        return 0;
    return get_text(&bytes) ? (long)bytes.size() : 0;
}

t_err clipboard_getdata(t_clipboard *, t_handle h, long type)
{
    if (!h)
        return ERR_GENERIC;
    std::string bytes;
    // Apart from the exact image value, type does not select anything: the text is returned
    // whatever its kind.
    bool found = type == CLIPBOARD_TYPE_IMAGE ? get_picture(&bytes) : get_text(&bytes);
    if (!found || type == CLIPBOARD_TYPE_UNDEFINED)
        return ERR_GENERIC;
    return fill(h, bytes) ? ERR_NONE : ERR_GENERIC;
}

t_err clipboard_setdata(t_clipboard *, long length, long type, const char *data)
{
    if (length < 0 || (length > 0 && !data))
        return ERR_GENERIC;
    // Built by length, so zero bytes inside the data are kept. Null data with length 0 gives an
    // empty text, which is stored as a text and is not the same as clearing.
    std::string bytes(data ? data : "", (size_t)length);
    // The check runs before the store, so a refused picture leaves the old contents alone.
    if (type == CLIPBOARD_TYPE_IMAGE)
        return picture_allowed(bytes) && set_picture(bytes) ? ERR_NONE : ERR_GENERIC;
    // One text bit is enough. Which one is not recorded, since the kind is worked out again from
    // the text when it is read.
    if (!(type & (CLIPBOARD_TYPE_TEXT | CLIPBOARD_TYPE_BINBUF | CLIPBOARD_TYPE_JSON | CLIPBOARD_TYPE_JSON_ATTRIBUTES)))
        return ERR_GENERIC;
    set_text(bytes);
    return ERR_NONE;
}

t_err clipboard_clear(t_clipboard *)
{
    // The local contents are emptied even when a hook did the work, so nothing kept from before
    // the hook was set can show up later.
    if (auto clear = clipboard_seam().clear)
        clear();
    s_local_text.clear();
    s_local_has_text = false;
    s_local_picture.clear();
    s_local_has_picture = false;
    return ERR_NONE;
}

long clipboard_objectcount(t_clipboard *)
{
    std::string text;
    if (!get_text(&text))
        return 0;
    // An attribute set is neither patcher JSON nor old-format text, so it drops through to 0.
    if (json_kind(text.c_str()) == CLIPBOARD_TYPE_JSON)
        return count_json(text);
    if (is_binbuf(text.c_str()))
        return count_binbuf(text);
    return 0;
}

t_err clipboard_getcopytext(t_clipboard *, t_handle h)
{
    std::string text;
    // Having nothing to copy is not an error: this and the exits below return ERR_NONE with h
    // untouched.
    if (!h || !get_text(&text) || !is_binbuf(text.c_str()))
        return ERR_NONE;
    size_t at = text.find("window clipboard copytext");
    if (at == std::string::npos)
        return ERR_NONE;
    size_t start = text.find(' ', at + std::strlen("window clipboard copytext"));
    size_t end = start == std::string::npos ? start : text.find("#E", start);
    // With "copytext #E" the end lies one past the start, and the length below would be -1, which
    // wraps to a huge size_t and copies the rest of the text.
    if (end == std::string::npos || end < start + 2)
        return ERR_NONE;
    // Leaves out the space after the keyword and the one character before "#E": from "copytext abc
    // #E" it takes "abc".
    std::string copied = text.substr(start + 1, end - 1 - (start + 1));
    if (!copied.empty() && copied.front() == '"')
        copied.erase(0, 1);
    // Tested for empty again, because a text of one lone quote has just become empty.
    if (!copied.empty() && copied.back() == '"')
        copied.pop_back();
    fill(h, copied);
    return ERR_NONE;
}

t_err clipboard_tobinbuf(t_clipboard *, t_binbuf *b, long *wrap)
{
    std::string text;
    if (!b || !get_text(&text) || !is_binbuf(text.c_str()))
        return ERR_GENERIC;
    bool versioned = text.find("zun v2;") != std::string::npos;
    // *wrap is an input here and an output below, so it has to be read before it is overwritten.
    // The added "#N vpatcher" line opens a patcher around the bare boxes and "#P pop;" closes it.
    if (!versioned && wrap && *wrap)
        text = "zun v2;\r#N vpatcher 100 100 700 500;\r" + text + "#P pop;\r";
    if (wrap)
        *wrap = versioned ? 1 : 0;
    // The reading mode outlasts this call, so the old value is put back before the error is looked
    // at.
    long old = cmdlex_setoldreadatom(1);
    char *chars = text.data();
    long err = binbuf_text(b, &chars, (long)text.size());
    cmdlex_setoldreadatom(old);
    return err ? ERR_GENERIC : ERR_NONE;
}

t_err clipboard_frombinbuf(t_clipboard *, t_binbuf *b)
{
    t_handle h = b ? sysmem_newhandle(0) : nullptr;
    long length = 0;
    // A null b and a failed allocation both leave h null and share this exit.
    if (!h || binbuf_totext(b, h, &length) != 0) {
        if (h)
            sysmem_freehandle(h);
        return ERR_GENERIC;
    }
    set_text(std::string(*h, (size_t)length));
    sysmem_freehandle(h);
    return ERR_NONE;
}

t_err clipboard_todictionary(t_clipboard *, t_dictionary **d)
{
    if (!d)
        return ERR_GENERIC;
    *d = nullptr;
    std::string text;
    // Attribute sets are refused as well: they begin with a brace but are not a patcher.
    if (!get_text(&text) || json_kind(text.c_str()) != CLIPBOARD_TYPE_JSON)
        return ERR_GENERIC;
    // Compressed text is parsed where it was unpacked, and the packed text
    // let go first: a large paste is held once, not three times.
    struct Unpacked {
        // Freed by the destructor at whichever return is taken, so the text stays valid for the
        // parser and for its error message.
        t_handle h = nullptr;
        ~Unpacked()
        {
            if (h)
                sysmem_freehandle(h);
        }
    } unpacked;
    const char *json = text.c_str();
    long length = (long)text.size();
    if (compression_istextcompressedjson(json, length)) {
        unpacked.h = sysmem_newhandle(0);
        t_err err = unpacked.h ? compression_decompressjson(json, length, unpacked.h) : ERR_GENERIC;
        if (err)
            return err;
        // json still points into the old text until the next line moves it to the unpacked block,
        // so it must not be read in between.
        std::string().swap(text);
        json = *unpacked.h;
        // The handle ends with a zero byte that is not part of the JSON.
        length = sysmem_handlesize(unpacked.h) - 1;
    }
    t_object *reader = jsonreader_new();
    if (!reader)
        return ERR_GENERIC;
    t_atom result{};
    t_err err = jsonreader_parse_len(reader, json, length, &result);
    if (err) {
        char why[256] = "";
        // Takes the source text again, which is why neither text nor the unpacked handle may go
        // before this point.
        jsonreader_errorstring(reader, json, why);
        zun::error("clipboard JSON conversion");
        // Printed through "%s" so that a percent sign in the message is not read as a format.
        zun::error("%s", why);
    } else if (atomisdictionary(&result)) {
        *d = (t_dictionary *)result.a_w.w_obj;
    } else {
        // The parse succeeded but gave something other than a dictionary; an object made that way
        // has no other owner here and is freed.
        if (result.a_type == ATOMTYPE_OBJECT && result.a_w.w_obj)
            object_free(result.a_w.w_obj);
        err = ERR_GENERIC;
    }
    object_free(reader);
    return err;
}

t_err clipboard_fromdictionary(t_clipboard *, t_dictionary *d)
{
    return put_dictionary(d, 0);
}

t_err clipboard_fromdictionary_compress(t_clipboard *, t_dictionary *d, long compress)
{
    return put_dictionary(d, compress);
}

t_err clipboard_getimage(t_clipboard *, t_object **surface)
{
    if (!surface)
        return ERR_GENERIC;
    *surface = nullptr;
    std::string png;
    // Checks the dimensions in the header before decoding, because a picture from a hook has had
    // only its byte size checked.
    if (!get_picture(&png) || !picture_allowed(png))
        return ERR_GENERIC;
    // A format-0 surface that owns its pixels.
    *surface = (t_object *)jgraphics_image_surface_create_from_filedata(png.data(), png.size());
    return *surface ? ERR_NONE : ERR_GENERIC;
}

t_object *clipboard_newfrom(t_clipboard *x)
{
    // Drops what is already queued, so the queue starts empty for the paste.
    loadbang_clearqueue();
    // Pasted text makes its objects from classes already loaded: it never
    // loads native code.
    struct Refusal {
        // Tied to scope so that each return lifts the refusal again; it also covers the load-bang
        // pass near the end.
        Refusal() { external_refuse(1); }
        ~Refusal() { external_refuse(0); }
    } refusal;
    t_object *patcher = nullptr;
    if (clipboard_hasdatatype(x, CLIPBOARD_TYPE_BINBUF)) {
        t_binbuf *b = binbuf_new();
        // Asks clipboard_tobinbuf to wrap bare boxes, which have no patcher of their own to be
        // built in.
        long wrap = 1;
        if (b && clipboard_tobinbuf(x, b, &wrap) == ERR_NONE) {
            // The arguments are the symbols "#0" to "#9", each at its own index (i = 3 gives
            // "#3"), so replacing a placeholder with its argument puts the same placeholder back.
            t_atom args[10];
            char digit[3] = "#0";
            for (int i = 0; i < 10; i++) {
                digit[1] = (char)('0' + i);
                atom_setsym(args + i, gensym(digit));
            }
            patcher = (t_object *)binbuf_loadeval(b, 10, args, nullptr);
        }
        if (b)
            object_free(b);
    } else if (clipboard_hasdatatype(x, CLIPBOARD_TYPE_JSON)) {
        t_dictionary *d = nullptr;
        if (clipboard_todictionary(x, &d) == ERR_NONE && d) {
            t_object *inner = nullptr;
            // The patcher may sit under a "patcher" key or be the top level itself; p covers both.
            t_dictionary *p = dictionary_getdictionary(d, gensym("patcher"), &inner) == ERR_NONE && inner
                                  ? (t_dictionary *)inner
                                  : d;
            // Added only when absent, so a version given in the text is kept.
            if (!dictionary_hasentry(p, gensym("fileversion")))
                dictionary_appendlong(p, gensym("fileversion"), 1);
            t_atom arg;
            atom_setobj(&arg, p);
            patcher = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &arg);
            // p is d or lies inside it, so d has to last until the patcher has been built.
            object_free(d);
        }
    } else {
        // Reached by text of no patcher kind, including attribute sets. Patcher text that fails to
        // convert does not come here and opens no window. With only a picture there is no text and
        // nothing happens.
        std::string text;
        if (get_text(&text)) {
            if (auto open = window_seam().opentext)
                open(untitled(), text);
            else
                zun::error("clipboard: no text window to open the text in");
        }
        return nullptr;
    }
    // Old-format text answers with its last message's result, which may be
    // a number rather than the patcher.
    if (!patcher || !object_isalive(patcher) || object_classname(patcher) != gensym("jpatcher"))
        return nullptr;
    // Named and unlocked before "vis" is sent, so it already has both when that message reaches
    // it.
    jpatcher_setname((t_jpatcher *)patcher, untitled());
    object_attr_setlong(patcher, gensym("locked"), 0);
    object_method(patcher, gensym("vis"));
    // The pasted patcher queued itself when it was built: its pass runs here,
    // once, and nothing of it is left for a later pass of the queue.
    loadbang_patcher(patcher);
    loadbang_clearqueue();
    jpatcher_dirty((t_jpatcher *)patcher);
    return patcher;
}

void clipboard_initclass(void)
{
    // Keeps a second call from registering the class again.
    if (s_clipboard_class)
        return;
    t_class *c = class_new("clipboard", (method)clipboard_new_object, (method)clipboard_free_object,
                           sizeof(t_clipboard), nullptr, 0);
    // Tells the class where in the struct its c_obex pointer lies.
    class_obexoffset_set(c, (long)offsetof(t_clipboard, c_obex));
    class_addmethod(c, (method)clipboard_newfrom, "newfrom", 0);
    class_addmethod(c, (method)clipboard_objectcount, "objectcount", 0);
    // ATOMTYPE_CANT marks methods called from C with raw arguments such as handles and
    // out-pointers, which message atoms cannot carry; the two above take nothing beyond the
    // object.
    class_addmethod(c, (method)clipboard_tobinbuf, "tobinbuf", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)clipboard_frombinbuf, "frombinbuf", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)clipboard_todictionary, "todictionary", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)clipboard_fromdictionary, "fromdictionary", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)clipboard_fromdictionary_compress, "fromdictionary_compress", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)clipboard_getcopytext, "getcopytext", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)clipboard_clear, "clear", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)clipboard_hasdatatype, "hasdatatype", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)clipboard_getdatasize, "getdatasize", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)clipboard_getdata, "getdata", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)clipboard_setdata, "setdata", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)clipboard_getimage, "getimage", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    // Set last, so the guard at the top holds only once the class is complete and registered.
    s_clipboard_class = c;
}

// Writing a patcher into its "patcher" dictionary and the file's JSON text,
// and the arrays of wrapped boxes and cords that saving and copying share.
// The file save (jpatcher_file.cpp), the clipboard and the object box of a
// subpatcher call these. The file's text streams its boxes and cords: each
// is turned into a dictionary only while the writer writes it.
#include "jpatcherlib/patcher/file/jpatcher_save.h"

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/files/paths/path_file.h"
#include "core/kernel/seams/window_seam.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/data/binarydata.h"
#include "jpatcherlib/patcher/box/jbox_save.h"
#include "core/kernel/containers/jsonwriter.h"
#include "jpatcherlib/patcher/file/jpatcher_depend.h"
#include "jpatcherlib/patcher/drawing_seam.h"
#include "jpatcherlib/patcher/parameter_seam.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/file/jpatcher_marks.h"
#include "jpatcherlib/patcher/file/jpatcher_state.h"
#include "jpatcherlib/patcher/file/save_sink_internal.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"

namespace {

// The outermost patcher of the save in progress, or null.
t_jpatcher *s_saving = nullptr;
// The patcher whose text is being written: its boxes and cords go into its
// dictionary as streamed lists, not as arrays of dictionaries.
t_jpatcher *s_streaming = nullptr;

// The settings a patcher file holds, in the order they are written.
const char *const k_settings_before_bgcolor[] = {"fileversion", "rect"};
const char *const k_settings_after_locks[] = {
    "defrect",          "openrect",         "openinpresentation", "default_fontsize", "default_fontface",
    "default_fontname", "gridonopen",       "gridsize",           "gridsnaponopen",   "toolbarvisible",
    "boxanimatetime",   "imprint",          "enablehscroll",      "enablevscroll",    "devicewidth"};

// The lock written is the one the patcher is seen with (its view's, which
// the user switches) so that it reopens as it was saved; without a view the
// lock it keeps for its views.
void append_settings(t_jpatcher *x, t_dictionary *p, t_object *view)
{
    auto *o = (t_object *)x;
    for (const char *key : k_settings_before_bgcolor)
        dictionary_appendattribute(p, gensym(key), gensym(key), o);
    // The background colour only when it differs from its default.
    if (x->p_imprint || !jpatcher_isdefaultcolor(x, ps_bgcolor))
        dictionary_appendattribute(p, ps_bgcolor, ps_bgcolor, o);
    dictionary_appendattribute(p, JSYM("bglocked"), JSYM("bglocked"), o);
    long locked = view ? object_attr_getlong(view, JSYM("locked")) != 0 : x->p_locked != 0;
    dictionary_appendlong(p, JSYM("locked"), locked);
    for (const char *key : k_settings_after_locks)
        dictionary_appendattribute(p, gensym(key), gensym(key), o);
    jpatcher_savedependencies(x, p);
    for (t_symbol *key : {gensym("globalpatchername"), gensym("defaultfocusbox"), ps_title}) {
        t_symbol *value = object_attr_getsym(o, key);
        if (value && *value->s_name)
            dictionary_appendsym(p, key, value);
    }
}

// The object's "appendtodictionary": boxes and cords answer it.
void append_object(t_object *o, t_dictionary *d)
{
    static t_symbol *const append = gensym("appendtodictionary");
    if (method fn = zgetfn(o, append))
        ((void (*)(t_object *, t_dictionary *))fn)(o, d);
}

template <typename Item, typename Pick>
t_err append_wrapped(t_dictionary *d, t_symbol *arraykey, t_symbol *wrapkey, const std::vector<Item *> &items,
                     Pick pick)
{
    std::vector<t_atom> atoms;
    atoms.reserve(items.size());
    for (Item *item : items) {
        if (!pick(item))
            continue;
        t_dictionary *wrapped = jpatcher_wrapobject((t_object *)item, wrapkey);
        if (!wrapped)
            continue;
        atoms.emplace_back();
        atom_setobj(&atoms.back(), wrapped);
    }
    return dictionary_appendatoms(d, arraykey, (long)atoms.size(), atoms.data());
}

// ---- streamed lists ----

// The boxes or cords of a patcher whose text is being written, as a list the
// JSON writer reads by "writeindex", "getsize" and "getindex". A built-in box
// and a cord are written straight from the model through one record reused
// from element to element; any other element is appended to the same pair of
// dictionaries ({ key : { ... } }), cleared between elements. The writer asks
// for the next element only once it has written the last, so a save holds
// one element at a time and writes the bytes the arrays of wrapped
// dictionaries would.
struct t_savelist {
    t_object s_obj;
    t_object **s_items;      // the boxes or cords in file order (sysmem)
    long s_count;
    t_symbol *s_wrapkey;     // "box" or "patchline"
    t_dictionary *s_outer;   // { key : s_inner }, handed out for each element
    t_dictionary *s_inner;
    std::unique_ptr<SaveRecord> s_record;   // made in place once allocated
};

// A cord keeps to its own save; a box of a class that saves itself some
// other way leaves the element to "getindex".
bool save_straight(t_savelist *x, t_object *item, SaveRecord &record)
{
    if (x->s_wrapkey == ps_box)
        return jbox_savestraight((t_jbox *)item, record);
    static t_symbol *const append = gensym("appendtodictionary");
    if (zgetfn(item, append) != (method)jpatchline_appendtodictionary)
        return false;
    jpatchline_save((t_jpatchline *)item, record);
    return true;
}

long savelist_writeindex(t_savelist *x, long i, JsonStream *out)
{
    if (i < 0 || i >= x->s_count || !x->s_record || !out)
        return 0;
    SaveRecord &record = *x->s_record;
    record.clear();
    if (!save_straight(x, x->s_items[i], record)) {
        record.clear();
        return 0;
    }
    out->begin_dictionary();
    out->key(x->s_wrapkey);
    out->begin_dictionary();
    record.write(*out);
    out->end_dictionary();
    out->end_dictionary();
    record.clear();
    return 1;
}

void *savelist_getsize(t_savelist *x)
{
    return (void *)(t_ptr_int)x->s_count;
}

void savelist_getindex(t_savelist *x, long i, t_atom *a)
{
    atom_setlong(a, 0);
    a->a_type = ATOMTYPE_NONE;
    if (i < 0 || i >= x->s_count || !x->s_outer || dictionary_clear(x->s_inner) != ERR_NONE)
        return;
    dictionary_readonly(x->s_inner, 1);
    append_object(x->s_items[i], x->s_inner);
    atom_setobj(a, x->s_outer);
}

void savelist_free(t_savelist *x)
{
    sysmem_freeptr(x->s_items);
    if (x->s_outer)
        object_free(x->s_outer);   // and the inner dictionary in it
    using Record = std::unique_ptr<SaveRecord>;
    x->s_record.~Record();
}

t_class *savelist_class()
{
    static t_class *const c = [] {
        t_class *made = class_new("jpatcher_savelist", nullptr, (method)savelist_free, (long)sizeof(t_savelist),
                                  nullptr, 0);
        if (made) {
            class_addmethod(made, (method)savelist_getsize, "getsize", ATOMTYPE_CANT, 0);
            class_addmethod(made, (method)savelist_getindex, "getindex", ATOMTYPE_CANT, 0);
            class_addmethod(made, (method)savelist_writeindex, "writeindex", ATOMTYPE_CANT, 0);
            class_register(JSYM("nobox"), made);
        }
        return made;
    }();
    return c;
}

// Adds a streamed list of the items under the key, each wrapped as
// { wrapkey : ... }; the dictionary owns it.
template <typename Item>
t_err append_streamed(t_dictionary *d, t_symbol *arraykey, t_symbol *wrapkey, const std::vector<Item *> &items)
{
    t_class *c = savelist_class();
    auto *x = c ? (t_savelist *)object_alloc(c) : nullptr;
    if (!x)
        return ERR_GENERIC;
    // The allocation is zeroed: the record's pointer is made in place before
    // anything can free the list.
    new (&x->s_record) std::unique_ptr<SaveRecord>(new (std::nothrow) SaveRecord);
    x->s_wrapkey = wrapkey;
    x->s_items = (t_object **)sysmem_newptr((long)(sizeof(t_object *) * (items.size() + 1)));
    x->s_outer = dictionary_new();
    x->s_inner = x->s_outer ? dictionary_new() : nullptr;
    if (!x->s_items || !x->s_inner || dictionary_appenddictionary(x->s_outer, wrapkey, (t_object *)x->s_inner)) {
        if (x->s_inner)
            object_free(x->s_inner);
        object_free(x);
        return ERR_GENERIC;
    }
    dictionary_readonly(x->s_outer, 1);
    for (Item *item : items)
        x->s_items[x->s_count++] = (t_object *)item;
    if (dictionary_appendobject(d, arraykey, (t_object *)x) != ERR_NONE) {
        object_free(x);
        return ERR_GENERIC;
    }
    return ERR_NONE;
}

// The boxes front to back and the cords oldest first, as streamed lists.
// The cords a save writes, oldest first: building links each cord it makes
// at the head of the list, so a file read back has the cord list it was
// saved from, and cords into inlets at the same place keep their order of
// firing. A cord being drawn out in a view has one end only: it is not part
// of the document until it joins its second port, and written it would make
// a file that does not load.
std::vector<t_jpatchline *> saved_lines(t_jpatcher *x)
{
    std::vector<t_jpatchline *> lines = jpatcher_linevector(x);
    std::vector<t_jpatchline *> oldest_first;
    oldest_first.reserve(lines.size());
    for (auto l = lines.rbegin(); l != lines.rend(); ++l)
        if ((*l)->pl_box1 && (*l)->pl_box2)
            oldest_first.push_back(*l);
    return oldest_first;
}

void append_streamed_contents(t_jpatcher *x, t_dictionary *p)
{
    std::vector<t_jbox *> boxes = jpatcher_boxvector(x);
    append_streamed(p, JSYM("boxes"), ps_box, std::vector<t_jbox *>(boxes.rbegin(), boxes.rend()));
    append_streamed(p, JSYM("lines"), JSYM("patchline"), saved_lines(x));
}

} // namespace

t_dictionary *jpatcher_wrapobject(t_object *o, t_symbol *key)
{
    if (!o || !key)
        return nullptr;
    t_dictionary *outer = dictionary_new();
    t_dictionary *inner = outer ? dictionary_new() : nullptr;
    if (!inner) {
        if (outer)
            object_free(outer);
        return nullptr;
    }
    dictionary_readonly(outer, 1);
    dictionary_readonly(inner, 1);
    dictionary_appenddictionary(outer, key, (t_object *)inner);
    append_object(o, inner);
    return outer;
}

t_err jpatcher_doappendboxestodictionary(t_jpatcher *x, t_dictionary *d, long onlymarked)
{
    if (!x || !d)
        return ERR_GENERIC;
    std::vector<t_jbox *> boxes = jpatcher_boxvector(x);
    std::vector<t_jbox *> front_to_back(boxes.rbegin(), boxes.rend());
    return append_wrapped(d, JSYM("boxes"), ps_box, front_to_back,
                          [&](t_jbox *b) { return !onlymarked || jpatcher_box_checktemp(x, b); });
}

t_err jpatcher_doappendlinestodictionary(t_jpatcher *x, t_dictionary *d, long onlymarked)
{
    if (!x || !d)
        return ERR_GENERIC;
    return append_wrapped(d, JSYM("lines"), JSYM("patchline"), saved_lines(x),
                          [&](t_jpatchline *l) { return !onlymarked || l->pl_tempmark; });
}

t_err jpatcher_appendboxestodictionary(t_jpatcher *x, t_dictionary *d, long argc, t_atom *argv)
{
    if (!x || !d)
        return ERR_GENERIC;
    jpatcher_box_pushtemp(x);
    jpatcher_box_cleartemp(x);
    jpatcher_box_marktemp(x, argc, argv);
    t_err err = jpatcher_doappendboxestodictionary(x, d, 1);
    jpatcher_box_poptemp(x);
    return err;
}

t_err jpatcher_appendlinestodictionary(t_jpatcher *x, t_dictionary *d, long argc, t_atom *argv)
{
    if (!x || !d)
        return ERR_GENERIC;
    jpatcher_patchline_cleartemp(x);
    jpatcher_patchline_marktemp(x, argc, argv);
    return jpatcher_doappendlinestodictionary(x, d, 1);
}

t_err jpatcher_appendtodictionary(t_jpatcher *x, t_dictionary *d)
{
    if (!x || !d)
        return ERR_GENERIC;
    bool outermost = !s_saving;
    if (outermost)
        s_saving = x;
    bool streamed = s_streaming == x;
    s_streaming = nullptr;
    t_object *view = x->p_saveview ? x->p_saveview : jpatcher_get_firstview(x);
    x->p_saveview = nullptr;
    bool visible = false;
    if (view) {
        const t_window_seam &windows = window_seam();
        visible = windows.view_isvisible && windows.view_isvisible(view);
        t_rect r{};
        // The view's own rectangle: its window adds the toolbar to it again
        // when the patcher is shown, so that it reopens as it was.
        if (windows.view_rect && windows.view_rect(view, &r))
            x->p_defrect = r;
    }
    t_dictionary *p = dictionary_new();
    if (!p) {
        if (outermost)
            s_saving = nullptr;
        return ERR_GENERIC;
    }
    dictionary_appenddictionary(d, ps_patcher, (t_object *)p);
    append_settings(x, p, view);
    if (visible && x->p_box && s_saving != x && object_classname(x->p_box) != JSYM("bpatcher"))
        dictionary_appendlong(p, ps_visible, 1);
    if (!x->p_savingdefault) {
        if (streamed) {
            append_streamed_contents(x, p);
        } else {
            jpatcher_doappendboxestodictionary(x, p, 0);
            jpatcher_doappendlinestodictionary(x, p, 0);
        }
        if (t_object *hub = jpatcher_gethub(x, 0))
            object_method(hub, gensym("appendtodictionary"), p);
    }
    t_object *definer = nullptr;
    if (object_obex_lookup(x, JSYM("##attributedefiner##"), &definer) == ERR_NONE && definer)
        object_method(definer, JSYM("saveattributes"), x, p);
    if (outermost)
        s_saving = nullptr;
    return ERR_NONE;
}

namespace {

// Writes the patcher file's text with the writer. The boxes are appended
// while the text is written: the save stays the outermost one until then,
// so that subpatchers know they are inside it.
t_err write_text(t_jpatcher *x, t_object *writer)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return ERR_GENERIC;
    bool outermost = !s_saving;
    if (outermost)
        s_saving = x;
    s_streaming = x;
    t_err err = jpatcher_appendtodictionary(x, d);
    s_streaming = nullptr;
    if (err == ERR_NONE)
        err = jsonwriter_writedictionary(writer, (t_object *)d);
    if (outermost)
        s_saving = nullptr;
    object_free(d);
    return err;
}

long write_piece(void *arg, const char *text, long length)
{
    return (*(const std::function<bool(const char *, long)> *)arg)(text, length) ? 0 : -1;
}

// What the text is handed out in: small enough to stay in the caches while
// it is written out.
constexpr long k_piece = 256 * 1024;

} // namespace

t_err jpatcher_tojsontext(t_jpatcher *x, t_handle *text, long *length)
{
    if (text)
        *text = nullptr;
    if (length)
        *length = 0;
    if (!x || !text)
        return ERR_GENERIC;
    t_object *writer = jsonwriter_new();
    t_err err = writer ? write_text(x, writer) : ERR_GENERIC;
    if (err == ERR_NONE && jsonwriter_getoutput(writer, text) == ERR_NONE && *text) {
        jsonwriter_detachoutput(writer, 1);
        if (length)
            *length = ((t_jsonwriter *)writer)->w_length;
    } else {
        *text = nullptr;
        err = ERR_GENERIC;
    }
    if (writer)
        object_free(writer);
    return err;
}

t_err jpatcher_writejsontext(t_jpatcher *x, const std::function<bool(const char *, long)> &write)
{
    if (!x)
        return ERR_GENERIC;
    t_object *writer = jsonwriter_new();
    if (!writer)
        return ERR_GENERIC;
    t_err err = jsonwriter_setflush(writer, write_piece, (void *)&write, k_piece);
    if (err == ERR_NONE)
        err = write_text(x, writer);
    if (err == ERR_NONE)
        err = jsonwriter_flush(writer);
    object_free(writer);
    return err;
}

t_err jpatcher_savetohandle(t_jpatcher *x, t_handle *h)
{
    if (!h)
        return ERR_GENERIC;
    t_handle text = nullptr;
    long length = 0;
    if (jpatcher_tojsontext(x, &text, &length) != ERR_NONE || !text)
        return ERR_GENERIC;
    // The bytes of the patcher's file, without the text's final zero.
    sysmem_resizehandle(text, length);
    *h = text;
    return ERR_NONE;
}

void jpatcher_dumpboxes(t_jpatcher *x)
{
    static t_symbol *const dump = gensym("dump");
    for (t_jbox *b : jpatcher_boxvector(x))
        object_method(b, dump);
}

void jpatcher_notifypreview(t_jpatcher *x, long value)
{
    jpatcher_iterate(
        x,
        [](void *arg, t_object *o) -> long {
            static t_symbol *const notifypreview = gensym("notifypreview");
            if (method fn = zgetfn(o, notifypreview))
                ((void (*)(t_object *, long))fn)(o, (long)(t_ptr_int)arg);
            return 0;
        },
        (void *)(t_ptr_int)value, JPATCHER_ITERATE_RECURSE | JPATCHER_ITERATE_SKIPEMPTY, nullptr);
}

t_object *jpatcher_gethub(t_jpatcher *x, long create)
{
    auto hub_for = parameter_seam().hub_for_patcher;
    return x && hub_for ? hub_for((t_object *)x, create) : nullptr;
}

t_err jpatcher_writeprototype(t_jpatcher *x, struct _jbox *b, t_object *surface, const char *name, short path)
{
    if (!x || !b || !name || !*name)
        return ERR_GENERIC;
    t_dictionary *d = dictionary_new();
    if (!d)
        return ERR_GENERIC;
    t_atom box;
    atom_setobj(&box, b);
    jpatcher_appendboxestodictionary(x, d, 1, &box);
    t_handle png = nullptr;
    long length = 0;
    auto topng = drawing_seam().image_topng;
    if (surface && topng && topng(surface, &png, &length) && png && length > 0)
        binarydata_appendtodictionary(*png, length, JSYM("preview_image"), JSYM("png"), d);
    if (png)
        sysmem_freehandle(png);
    t_object *writer = jsonwriter_new();
    t_handle text = nullptr;
    t_err err = writer ? jsonwriter_writedictionary(writer, (t_object *)d) : ERR_GENERIC;
    if (err == ERR_NONE)
        err = jsonwriter_getoutput(writer, &text);
    if (err == ERR_NONE && text) {
        std::string file = std::string(name) + ".zunproto";
        err = (t_err)path_writefile(file.c_str(), path, *text, (long)std::strlen(*text), 0x4a534f4e);   // 'JSON'
    }
    if (writer)
        object_free(writer);
    object_free(d);
    return err;
}

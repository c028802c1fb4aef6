// The object box "newobj" (alias "newex"): made from its box dictionary, it
// evaluates its text as a message to the creation object "#N" and holds the
// object made, a subpatcher, or a placeholder that keeps the text. The
// patcher's "newobject" and the loaders make these boxes; editing its text
// rebuilds it. Main thread.
#include "jpatcherlib/patcher/box/jnewobj.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atombuf.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/binbuf_eval.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/patcher.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox_internal.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "core/kernel/containers/jsonreader.h"
#include "jpatcherlib/patcher/file/save_sink_internal.h"
#include "jpatcherlib/patcher/jpatcher_build.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"

char g_zun_newobj_return_enters = 0;

namespace {

t_class *s_jnewobj_class = nullptr;

// The text's first atom when it is a symbol, else null.
t_symbol *first_word(t_jbox *b)
{
    t_atom a;
    if (!b->b_boxtext || atombuf_firstatom(b->b_boxtext, &a) != 0 || atom_gettype(&a) != ATOMTYPE_SYMBOL)
        return nullptr;
    return atom_getsym(&a);
}

// Sets the box text (parsed into atoms) and shows it in the text field.
void set_boxtext(t_jbox *b, const char *text)
{
    long length = (long)std::strlen(text);
    char *copy = sysmem_newptr(length + 1);
    if (!copy)
        return;
    std::memcpy(copy, text, (size_t)length + 1);
    // A ready box's field is made from the text it showed, so that the
    // change is reported as it is for a field made before.
    if (b->b_textfieldstate & JBOX_FIELD_READY)
        jbox_get_textfield(b);
    if (!b->b_boxtext)
        b->b_boxtext = atombuf_new(0, nullptr);
    if (b->b_boxtext)
        atombuf_text(&b->b_boxtext, &copy, length);
    sysmem_freeptr(copy);
    jbox_updatetextfield(b);
}

bool is_subpatcher_word(t_symbol *s)
{
    return s && (s == JSYM("patcher") || s == JSYM("p"));
}

// The box class of that name when it is a loaded user-interface class (one
// that makes its own box), else null. A class still to be loaded is found
// when the text is evaluated, which turns the box into it then.
t_class *ui_class(t_symbol *s)
{
    if (!s)
        return nullptr;
    t_class *c = class_getifloaded(JSYM("box"), s);
    return c && class_is_ui(c) && c != s_jnewobj_class ? c : nullptr;
}

// Binds the symbol to a value for the length of a scope.
struct Binding {
    t_symbol *s;
    t_object *old;
    Binding(t_symbol *sym, t_object *value) : s(sym), old(sym->s_thing) { s->s_thing = value; }
    ~Binding() { s->s_thing = old; }
    Binding(const Binding &) = delete;
    Binding &operator=(const Binding &) = delete;
};

t_symbol *poundd()
{
    static t_symbol *const s = gensym("#D");
    return s;
}

t_object *creator()
{
    static t_symbol *const pound_n = gensym("#N");
    return pound_n->s_thing;
}

bool has_separator(t_jbox *b)
{
    if (!b->b_boxtext)
        return false;
    for (long i = 0; i < b->b_boxtext->a_argc; i++) {
        long type = atom_gettype(b->b_boxtext->a_argv + i);
        if (type == ATOMTYPE_SEMI || type == ATOMTYPE_COMMA)
            return true;
    }
    return false;
}

// The text as a message to the creation object: its first word names the
// class, the rest are the arguments. A text that does not start with a word
// makes nothing.
void evaluate_text(t_jbox *b)
{
    t_object *n = creator();
    t_symbol *s = first_word(b);
    if (!n || !s)
        return;
    typedmess(n, s, b->b_boxtext->a_argc - 1, b->b_boxtext->a_argv + 1);
}

// A subpatcher from the box dictionary's "patcher" entry (or a new, visible,
// unlocked one), with the containing patcher's arguments.
void make_subpatcher(t_jbox *b, t_dictionary *d)
{
    t_object *inner = nullptr;
    t_dictionary *pd = nullptr;
    bool made_here = false;
    if (dictionary_getdictionary(d, ps_patcher, &inner) == ERR_NONE && inner) {
        pd = (t_dictionary *)inner;
        t_atom *args = nullptr;
        long nargs = jbox_patcherarguments(b, &args);
        if (nargs > 0)
            dictionary_appendatoms(pd, JSYM("arguments"), nargs, args);
        sysmem_freeptr(args);
        dictionary_appendlong(pd, JSYM("vol"), 0);
    } else {
        pd = dictionary_new();
        if (!pd)
            return;
        made_here = true;
        dictionary_appendlong(pd, JSYM("visible"), 1);
        dictionary_appendlong(pd, JSYM("locked"), 0);
        dictionary_readonly(pd, 1);
    }
    t_atom a;
    atom_setobj(&a, pd);
    g_zun_newest = (t_object *)object_new_typed(JSYM("nobox"), JSYM("jpatcher"), 1, &a);
    if (!made_here)
        dictionary_deleteentry(pd, JSYM("arguments"));
    else
        object_free(pd);
}

// The saved messages ("save"), whose argument placeholders take the
// containing patcher's arguments; they make the object.
void evaluate_saved(t_jbox *b, t_dictionary *d, t_symbol *key)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, key, &ac, &av) != ERR_NONE || ac <= 0)
        return;
    t_atombuf *ab = atombuf_new(ac, av);
    if (!ab)
        return;
    t_atom *args = nullptr;
    long nargs = jbox_patcherarguments(b, &args);
    if (nargs > 0)
        atombuf_replaceargs(ab, nargs, args, '$', 0);
    sysmem_freeptr(args);
    atombuf_eval(ab, 0, nullptr, nullptr);
    atombuf_free(ab);
}

// Every entry of the dictionary sets the object's attribute of that name.
void restore_attributes(t_object *o, t_dictionary *d, t_symbol *key, bool freeze)
{
    t_object *inner = nullptr;
    if (!o || dictionary_getdictionary(d, key, &inner) != ERR_NONE || !inner)
        return;
    auto *attrs = (t_dictionary *)inner;
    long nkeys = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(attrs, &nkeys, &keys);
    for (long i = 0; i < nkeys; i++) {
        long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(attrs, keys[i], &ac, &av) != ERR_NONE)
            continue;
        object_attr_setvalueof(o, keys[i], ac, av);
        if (freeze)
            object_attr_freeze(o, keys[i], 1);
    }
    dictionary_freekeys(attrs, nkeys, keys);
}

// Saved attribute-attributes: every entry names an attribute of the object
// and holds the values of that attribute's own attributes.
void restore_attrattributes(t_object *o, t_dictionary *d)
{
    t_object *inner = nullptr;
    if (!o || dictionary_getdictionary(d, JSYM("saved_attribute_attributes"), &inner) != ERR_NONE || !inner)
        return;
    auto *all = (t_dictionary *)inner;
    long nkeys = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(all, &nkeys, &keys);
    for (long i = 0; i < nkeys; i++) {
        t_object *attr = object_attr_get(o, keys[i]);
        t_object *sub = nullptr;
        if (attr && dictionary_getdictionary(all, keys[i], &sub) == ERR_NONE && sub)
            restore_attributes(attr, all, keys[i], false);   // the entry is the attribute's own dictionary
    }
    dictionary_freekeys(all, nkeys, keys);
}

// Copies a position entry (at most two numbers) into the new dictionary
// under key, from "X_position" or else "X_rect".
void copy_position(t_dictionary *to, t_dictionary *from, const char *position, const char *rect)
{
    t_symbol *key = gensym(position);
    if (dictionary_hasentry(to, key))
        return;
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(from, key, &ac, &av) != ERR_NONE &&
        dictionary_getatoms(from, gensym(rect), &ac, &av) != ERR_NONE)
        return;
    if (ac > 2)
        ac = 2;
    dictionary_appendatoms(to, key, ac, av);
}

// True when o is the box's own patcher or one that patcher is being built
// in: an old-format "newobj" right after its patcher's "#N" would wrap it,
// and a patcher holding itself has no end to walk or free.
bool holds_own_patcher(t_jbox *b, t_object *o)
{
    if (!o || !jpatcher_ispatcher(o))
        return false;
    for (t_object *p = (t_object *)b->b_patcher; p && jpatcher_ispatcher(p); p = ((t_jpatcher *)p)->p_parentpatcher)
        if (p == o)
            return true;
    return false;
}

// The box of the user-interface class that the text names, made in place of
// the object box x (which is freed).
void *become_ui_box(t_jnewobj *x, t_dictionary *d, t_jpatcher *p, t_symbol *classname)
{
    t_dictionary *nd = dictionary_new();
    if (!nd) {
        object_free(x);
        return nullptr;
    }
    dictionary_appendsym(nd, ps_zunclass, classname);
    t_atombuf *text = x->j_box.b_boxtext;
    if (text && text->a_argc > 1)
        attr_args_dictionary(nd, (short)(text->a_argc - 1), text->a_argv + 1);
    copy_position(nd, d, "patching_position", "patching_rect");
    copy_position(nd, d, "presentation_position", "presentation_rect");
    // The new box takes the id and name this box was given.
    if (x->j_box.b_id && x->j_box.b_id != JSYM(""))
        dictionary_appendsym(nd, ps_id, x->j_box.b_id);
    for (const char *key : {"id", "varname", "hidden", "orderfront", "orderbefore", "presentation"}) {
        long ac = 0;
        t_atom *av = nullptr;
        if (!dictionary_hasentry(nd, gensym(key)) && dictionary_getatoms(d, gensym(key), &ac, &av) == ERR_NONE)
            dictionary_appendatoms(nd, gensym(key), ac, av);
    }
    if (t_class *c = class_findbyname(JSYM("box"), classname))
        dictionary_copyunique_defaults(nd, c);
    object_free(x);
    t_atom arg, result;
    atom_setobj(&arg, nd);
    atom_setobj(&result, nullptr);
    t_object *made = nullptr;
    if (p) {
        jpatcher_newobject(p, ps_newobject, 1, &arg, &result);
        made = (t_object *)atom_getobj(&result);
    }
    object_free(nd);
    return made;
}

// Makes the held object from the text (or the saved messages, or a
// subpatcher), a placeholder when nothing came of it. Returns the class to
// turn into when the object made is a user-interface object. The keys, when
// given, are the dictionary's as they are now.
t_class *make_object(t_jnewobj *x, t_dictionary *d, long donewobj, long noeval, t_symbol **uiname,
                     const BoxKeys *keys = nullptr)
{
    t_jbox *b = &x->j_box;
    t_symbol *word = first_word(b);
    if (!donewobj && is_subpatcher_word(word)) {
        make_subpatcher(b, d);
    } else if ((!keys || keys->may_have(JSYM("save"))) && dictionary_hasentry(d, JSYM("save"))) {
        Binding bind(poundd(), (t_object *)d);
        evaluate_saved(b, d, JSYM("save"));
    } else if (!donewobj) {
        if (has_separator(b)) {
            object_error((t_object *)b, "object box has comma or semicolon");
        } else if (noeval || !b->b_boxtext || b->b_boxtext->a_argc == 0) {
            return nullptr;
        } else {
            Binding bind(poundd(), (t_object *)d);
            evaluate_text(b);
        }
    }
    t_object *o = g_zun_newest;
    if (donewobj && holds_own_patcher(b, o)) {
        object_error((t_object *)b, "newobj: a box cannot hold the patcher it is in");
        o = nullptr;
    }
    if (!o) {
        if (t_object *n = creator())
            o = (t_object *)typedmess(n, JSYM("jbogus"), 0, nullptr);
        if (!o)
            o = (t_object *)object_new(JSYM("box"), JSYM("jbogus"));
        b->b_bogus = 1;
    }
    if (o && o != (t_object *)b && class_is_ui(object_class(o))) {
        *uiname = object_classname(o);
        object_free(o);
        g_zun_newest = nullptr;
        return object_class((t_object *)b);
    }
    jbox_setinlet(b, o);
    if (o) {
        t_object *owner = nullptr;
        object_obex_store(o, jpatcher_sym_poundb(), (t_object *)b);
        if (object_obex_lookup(o, jpatcher_sym_poundp(), &owner) != ERR_NONE || !owner)
            object_obex_store(o, jpatcher_sym_poundp(), (t_object *)b->b_patcher);
    }
    g_zun_newest = nullptr;
    return nullptr;
}

void set_textfield(t_jbox *b)
{
    if (!b->b_textfield && (b->b_textfieldstate & JBOX_FIELD_PENDING)) {
        b->b_textfieldstate &= ~JBOX_FIELD_RETURN_ENTERS;
        b->b_textfieldstate |= JBOX_FIELD_NEWOBJ | (g_zun_newobj_return_enters ? JBOX_FIELD_RETURN_ENTERS : 0);
        return;
    }
    if (b->b_textfield)
        jnewobj_setup_textfield(b->b_textfield, g_zun_newobj_return_enters);
}

// A subpatcher box names its patcher from its text ("p name").
void name_subpatcher(t_jbox *b)
{
    t_object *o = b->b_heldobject;
    t_symbol *word = first_word(b);
    if (o && ispatcher(o) && is_subpatcher_word(word))
        typedmess(o, word, b->b_boxtext->a_argc - 1, b->b_boxtext->a_argv + 1);
}

// Frees the held object and forgets it, with the ports the box shared.
void drop_object(t_jbox *b)
{
    t_object *o = b->b_heldobject;
    jbox_setinlet(b, nullptr);
    b->b_ob.o_inlet = nullptr;
    b->b_ob.o_outlet = nullptr;
    if (o && o != (t_object *)b && object_isalive(o))
        freeobject(o);
    b->b_bogus = 0;
}

void jnewobj_paint(t_jnewobj *, t_object *) {}

// The body is filled in the box's "bgcolor" (a placeholder's in the
// patcher's placeholder colour), so that nothing behind the box, the
// unlocked view's grid among it, shows through. The frame and ports keep
// the patcher's box drawing defaults every box is drawn with.
void jnewobj_getdrawparams(t_jnewobj *x, t_object *, t_jboxdrawparams *params)
{
    if (!params)
        return;
    if (x->j_box.b_bogus)
        jbox_get_boguscolor(&x->j_box, &params->d_boxfillcolor);
    else
        params->d_boxfillcolor = x->j_bgcolor;
}

void jnewobj_preset(t_jnewobj *) {}

void jnewobj_color(t_jnewobj *x, long n)
{
    t_jrgba c;
    set_jrgba_from_boxcolor_index(n >= 0 && n <= 15 ? n + 1 : 1, &c);
    jbox_set_color(&x->j_box, &c);
}

void *jnewobj_getimage(t_jnewobj *)
{
    return nullptr;
}

void jnewobj_setimage(t_jnewobj *, void *) {}

void jnewobj_mousedoubleclick(t_jnewobj *x, t_object *view, t_pt pt, long modifiers)
{
    t_object *o = x->j_box.b_heldobject;
    if (!o || o == (t_object *)x)
        return;
    if (method fn = zgetfn(o, gensym("dblclick"))) {
        ((void (*)(t_object *, t_object *, t_pt, long))fn)(o, view, pt, modifiers);
        return;
    }
    if (method fn = zgetfn(o, gensym("mousedoubleclick")))
        ((void (*)(t_object *, t_pt, long))fn)(o, pt, modifiers);
}

void jnewobj_autocompletion(t_jnewobj *x, t_object **answerer)
{
    if (answerer)
        *answerer = (t_object *)x;
}

void jnewobj_drag_newobj_message(t_jnewobj *x, t_symbol *msg, const char *text)
{
    t_object *o = x->j_box.b_heldobject;
    if (o && o != (t_object *)x && msg && text) {
        t_atom a;
        atom_setsym(&a, gensym(text));
        typedmess(o, msg, 1, &a);
    }
}

// The object's attribute names in alphabetical order: the attribute tables
// are hashed on symbol addresses, which differ from run to run, so a saved
// file must not take their order.
std::vector<t_symbol *> sorted_attribute_names(t_object *o)
{
    long n = 0;
    t_symbol **names = nullptr;
    object_attr_getnames(o, &n, &names);
    std::vector<t_symbol *> out(names, names + (names ? n : 0));
    sysmem_freeptr(names);
    std::sort(out.begin(), out.end(),
              [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    return out;
}

// Stores the attributes of the object whose attribute-attribute mark is set
// under key, by name; nothing when none is.
void append_object_attributes(t_object *o, SaveSink &d, t_symbol *key, t_symbol *mark, bool frozen)
{
    t_dictionary *attrs = nullptr;
    for (t_symbol *name : sorted_attribute_names(o)) {
        t_object *attr = object_attr_get(o, name);
        if (!attr || !object_attr_getlong(attr, mark))
            continue;
        long ac = 0;
        t_atom *av = nullptr;
        t_err err = frozen ? object_attr_getvalueof_frozen(o, name, 1, &ac, &av)
                           : object_attr_getvalueof(o, name, &ac, &av);
        if (err == ERR_NONE && ac > 0) {
            if (!attrs)
                attrs = dictionary_new();
            if (attrs)
                dictionary_appendatoms(attrs, name, ac, av);
        }
        sysmem_freeptr(av);
    }
    if (attrs)
        d.dictionary(key, attrs);
}

// The object a box's "jsave" writes for, or null when it writes nothing.
t_object *saved_object(t_jnewobj *x)
{
    t_object *o = x->j_box.b_heldobject;
    if (!o || o == (t_object *)x)
        return nullptr;
    if (ispatcher(o) && !is_subpatcher_word(first_word(&x->j_box)))
        return nullptr;
    return o;
}

void append_saved_attributes(t_object *o, SaveSink &d)
{
    append_object_attributes(o, d, JSYM("saved_object_attributes"), JSYM("save"), false);
    append_object_attributes(o, d, JSYM("frozen_object_attributes"), JSYM("frozen"), true);
}

} // namespace

void jnewobj_setup_textfield(t_object *field, bool return_enters)
{
    object_attr_setlong(field, JSYM("editwhenunlocked"), 1);
    object_attr_setlong(field, JSYM("autofixwidth"), 1);
    object_attr_setlong(field, JSYM("editonclick"), 0);
    object_attr_setlong(field, JSYM("wantsreturn"), return_enters ? 0 : 1);
}

void jnewobj_initclass(void)
{
    if (s_jnewobj_class)
        return;
    t_class *c = class_new("newobj", (method)jnewobj_new, (method)jnewobj_free, sizeof(t_jnewobj), nullptr,
                           ATOMTYPE_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0x82800);
    class_attr_addattr_parse(c, "patching_rect", "default", JSYM("float64"), 0, "0. 0. 100. 0.");
    class_addattr(c, (t_object *)attr_offset_array_new("bgcolor", JSYM("float64"), 4, 0, nullptr, nullptr, 0,
                                                       (long)offsetof(t_jnewobj, j_bgcolor)));
    class_attr_addattr_parse(c, "bgcolor", "save", JSYM("long"), 0, "1");
    class_attr_addattr_parse(c, "bgcolor", "paint", JSYM("long"), 0, "1");
    class_attr_addattr_parse(c, "bgcolor", "style", JSYM("symbol"), 0, "rgba");
    class_attr_addattr_parse(c, "bgcolor", "label", JSYM("symbol"), 0, "\"Background Color\"");
    class_attr_addattr_parse(c, "bgcolor", "category", JSYM("symbol"), 0, "Color");
    // The object defaults keep the background's default, so that a device
    // can give it the host's colour.
    class_attr_addattr_parse(c, "bgcolor", "defaultname", JSYM("float64"), 0, "1. 1. 1. 1.");
    class_addmethod(c, (method)jnewobj_paint, "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jnewobj_getdrawparams, "getdrawparams", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jnewobj_jsave, "jsave", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jnewobj_preset, "preset", 0);
    class_addmethod(c, (method)jnewobj_color, "color", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)jnewobj_getimage, "getimage", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jnewobj_setimage, "setimage", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jnewobj_mousedoubleclick, "mousedoubleclick", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jnewobj_enter, "enter", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jnewobj_pupdate, "pupdate", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jnewobj_postname, "postname", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jnewobj_autocompletion, "autocompletion", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jnewobj_autocompletion_query, "autocompletion_query", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jnewobj_drag_newobj_message, "drag_newobj_message", ATOMTYPE_CANT, 0);
    jpatcher_register_hostcolors(
        c, {{"color", "control_bg"}, {"textcolor", "control_fg"}, {"bgcolor", "control_text_bg"}});
    class_register(JSYM("box"), c);
    class_alias(c, JSYM("newex"));
    s_jnewobj_class = c;
}

void *jnewobj_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d || !s_jnewobj_class)
        return nullptr;
    t_atom_long donewobj = 0, noeval = 0;
    dictionary_getdeflong(d, JSYM("donewobj"), &donewobj, 0);
    auto *x = (t_jnewobj *)object_alloc(s_jnewobj_class);
    if (!x)
        return nullptr;
    Binding poundb(jpatcher_sym_poundb(), (t_object *)x);
    g_jnewobj_fresh_poundb = 1;
    x->j_bgcolor = {1, 1, 1, 1};
    t_jbox *b = &x->j_box;
    BoxKeys keys;
    if (jbox_new_withkeys(b, 0x5c800, argc, argv, &keys) == 0) {
        if (keys.may_have(JSYM("noeval")))
            dictionary_getdeflong(d, JSYM("noeval"), &noeval, 0);
        if (!donewobj)
            g_zun_newest = nullptr;
        t_jpatcher *p = b->b_patcher;
        bool loading = g_jpatcher_loaddepth > 0;
        t_symbol *word = first_word(b);
        if (!loading && ui_class(word))
            return become_ui_box(x, d, p, word);
        t_symbol *uiname = nullptr;
        if (make_object(x, d, donewobj, noeval, &uiname, &keys))
            return become_ui_box(x, d, p, uiname);
        t_object *o = b->b_heldobject;
        if (o && o != (t_object *)b) {
            Binding bind(poundd(), (t_object *)d);
            // The text was evaluated with the dictionary bound, and so is
            // each step below: each key is asked as its step comes.
            auto step = [&](t_symbol *key, auto &&run) {
                if (dictionary_hasentry(d, key))
                    run();
            };
            step(JSYM("save2"), [&] { evaluate_saved(b, d, JSYM("save2")); });
            step(JSYM("saved_object_attributes"),
                 [&] { restore_attributes(o, d, JSYM("saved_object_attributes"), false); });
            step(JSYM("frozen_object_attributes"),
                 [&] { restore_attributes(o, d, JSYM("frozen_object_attributes"), true); });
            step(JSYM("saved_attribute_attributes"), [&] { restore_attrattributes(o, d); });
        }
        set_textfield(b);
        name_subpatcher(b);
    }
    g_jnewobj_fresh_poundb = 0;
    attr_dictionary_process(x, d);
    jbox_ready(b);
    return x;
}

void jnewobj_free(t_jnewobj *x)
{
    if (!x)
        return;
    drop_object(&x->j_box);
    jbox_free(&x->j_box);
}

t_jbox *jnewobj_fromtext(t_jpatcher *p, const char *text, double x, double y)
{
    if (!p || !text)
        return nullptr;
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    dictionary_appendsym(d, ps_zunclass, JSYM("newobj"));
    dictionary_appendstring(d, JSYM("text"), text);
    t_atom pos[2];
    atom_setfloat(pos, x);
    atom_setfloat(pos + 1, y);
    dictionary_appendatoms(d, ps_patching_position, 2, pos);
    t_atom arg, result;
    atom_setobj(&arg, d);
    atom_setobj(&result, nullptr);
    jpatcher_newobject(p, ps_newobject, 1, &arg, &result);
    object_free(d);
    return (t_jbox *)atom_getobj(&result);
}

void jnewobj_settext(t_jnewobj *x, const char *text)
{
    if (!x || !text)
        return;
    t_jbox *b = &x->j_box;
    t_object *o = b->b_heldobject;
    char word[1024];
    size_t n = std::strcspn(text, " \t\r\n");
    if (n > sizeof word - 1)
        n = sizeof word - 1;
    std::memcpy(word, text, n);
    word[n] = 0;
    t_symbol *newword = gensym(word);
    if (o && ispatcher(o) && is_subpatcher_word(first_word(b)) && is_subpatcher_word(newword)) {
        jbox_clearfrozentext(b);
        set_boxtext(b, text);
        name_subpatcher(b);
        return;
    }
    if (ui_class(newword)) {
        // A user-interface class: the box is made again as that box, in the
        // same place, under the same id and name.
        t_dictionary *d = dictionary_new();
        if (!d)
            return;
        t_rect r = b->b_patching_rect;
        t_atom rect[4];
        atom_setfloat(rect, r.x);
        atom_setfloat(rect + 1, r.y);
        atom_setfloat(rect + 2, r.width);
        atom_setfloat(rect + 3, r.height);
        dictionary_appendatoms(d, ps_patching_rect, 4, rect);
        if (b->b_varname && b->b_varname != JSYM(""))
            dictionary_appendsym(d, ps_varname, b->b_varname);
        if (b->b_id && b->b_id != JSYM(""))
            dictionary_appendsym(d, ps_id, b->b_id);
        jbox_unpluglines(b);
        drop_object(b);
        jbox_clearfrozentext(b);
        set_boxtext(b, text);
        become_ui_box(x, d, b->b_patcher, newword);
        object_free(d);
        return;
    }
    // Rebuilt in place: the box keeps its id, name and cords; its object is
    // made anew from the new text.
    jbox_unpluglines(b);
    drop_object(b);
    jbox_clearfrozentext(b);
    set_boxtext(b, text);
    t_dictionary *d = dictionary_new();
    t_symbol *uiname = nullptr;
    g_zun_newest = nullptr;
    if (d) {
        make_object(x, d, 0, 0, &uiname);
        object_free(d);
    }
    set_textfield(b);
    name_subpatcher(b);
    jbox_io(b);
    jbox_pluginlines(b);
    jbox_redraw(b);
}

void jnewobj_enter(t_jnewobj *x)
{
    if (!x)
        return;
    t_object *field = jbox_get_textfield(&x->j_box);
    if (!field) {
        zun::error("jnewobj_enter: no textfield!");
        return;
    }
    char *text = nullptr;
    long size = 0;   // the field writes its capacity through the second word, given or not
    object_method(field, gensym("gettextptr"), &text, &size);
    if (!text) {
        zun::error("jnewobj_enter: textPtr is NULL!");
        return;
    }
    std::string copy(text);
    jnewobj_settext(x, copy.c_str());
}

void jnewobj_pupdate(t_jnewobj *x)
{
    if (!x)
        return;
    if (jbox_get_textfield(&x->j_box)) {
        jnewobj_enter(x);
        return;
    }
    // Until boxes have text fields (the views give them) the box's own text
    // is the one to make it from again.
    if (x->j_box.b_boxtext)
        jnewobj_settext(x, jbox_atombuf_string(x->j_box.b_boxtext).c_str());
}

void jnewobj_jsave(t_jnewobj *x, t_dictionary *d)
{
    if (!x || !d)
        return;
    t_object *o = saved_object(x);
    if (!o)
        return;
    if (method fn = zgetfn(o, JSYM("save"))) {
        if (t_binbuf *bb = binbuf_new()) {
            ((void (*)(t_object *, t_binbuf *))fn)(o, bb);
            dictionary_appendbinbuf(d, JSYM("save"), bb);
            freeobject((t_object *)bb);
        }
    }
    if (method fn = zgetfn(o, JSYM("save2"))) {
        if (t_binbuf *bb = binbuf_new()) {
            ((void (*)(t_object *, t_binbuf *))fn)(o, bb);
            std::vector<t_atom> atoms;
            long typepos = 0, valuepos = 0;
            t_atom a;
            while (!binbuf_getatom(bb, &typepos, &valuepos, &a))
                atoms.push_back(a);
            if (!atoms.empty())
                dictionary_appendatoms(d, JSYM("save2"), (long)atoms.size(), atoms.data());
            freeobject((t_object *)bb);
        }
    }
    if (method fn = zgetfn(o, JSYM("appendtodictionary")))
        ((void (*)(t_object *, t_dictionary *))fn)(o, d);
    DictionarySink into(d);
    append_saved_attributes(o, into);
}

bool jnewobj_savesstraight(t_jnewobj *x)
{
    t_object *o = x ? saved_object(x) : nullptr;
    return !o || (!zgetfn(o, JSYM("save")) && !zgetfn(o, JSYM("save2")) && !zgetfn(o, JSYM("appendtodictionary")));
}

void jnewobj_saveattributes(t_jnewobj *x, SaveSink &sink)
{
    if (t_object *o = x ? saved_object(x) : nullptr)
        append_saved_attributes(o, sink);
}

void jnewobj_postname(t_jnewobj *x, t_symbol **name)
{
    if (!x || !name)
        return;
    t_jbox *b = &x->j_box;
    if (b->b_bogus || !b->b_heldobject) {
        t_symbol *s = first_word(b);
        *name = s ? s : JSYM("");
        return;
    }
    *name = object_classname(b->b_heldobject);
}


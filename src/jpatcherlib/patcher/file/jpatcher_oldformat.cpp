// Old-format box messages: the patcher class answers "newex", "toggle",
// "user" and the others while an old-format text fills it, by making the
// box the message names. Registered by jpatcher_initclass.
#include "jpatcherlib/patcher/file/jpatcher_oldformat.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher_build.h"
#include "jpatcherlib/patcher/jpatcher_geometry.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/file/jpatcher_state.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"

namespace {

// A read-only dictionary holding "#P" (not owned).
t_dictionary *creation_dictionary(t_jpatcher *x)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    dictionary_readonly(d, 1);
    // The reference flag matters because jpatcher_newinstance frees this dictionary once the box
    // is made, and the patcher must outlive it.
    dictionary_appendobject_flags(d, gensym("#P"), (t_object *)x, DICTIONARY_ENTRY_REFERENCE);
    return d;
}

void set_rect(t_dictionary *d, double x, double y, double w, double h)
{
    t_atom r[4];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, w);
    atom_setfloat(r + 3, h);
    dictionary_deleteentry(d, ps_patching_rect);
    dictionary_appendatoms(d, ps_patching_rect, 4, r);
}

// One handler serves all the registered box messages: the message name arrives as s, and
// jpatcher_newinstance chooses the class from it.
t_object *newinstance_message(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv)
{
    return jpatcher_newinstance(x, s, argc, argv);
}

} // namespace

t_err jnewobj_stdargs(t_dictionary *d, t_symbol *s, long argc, t_atom *argv)
{
    if (!d)
        return ERR_NONE;
    // The patcher comes from the "#P" entry that creation_dictionary put there. Without a valid
    // one the entries are still written, with a line count of 0.
    t_object *p = nullptr;
    dictionary_getobject(d, gensym("#P"), &p);
    auto *x = p && jpatcher_ispatcher(p) ? (t_jpatcher *)p : nullptr;
    if (s == gensym("newobj"))
        dictionary_appendlong(d, gensym("donewobj"), 1);
    // Reads an argument as a signed 16-bit number, so 65535 becomes -1; an argument beyond the end
    // reads as 0.
    auto word = [&](long i) { return i < argc ? (long)(int16_t)atom_getlong(argv + i) : 0L; };
    set_rect(d, (double)word(0), (double)word(1), (double)word(2), 0);
    long font = argc > 3 ? (long)atom_getlong(argv + 3) : 0;
    double size = (double)(font & 0xffff);
    t_symbol *name = nullptr;
    // A font word of 196620 (3 * 65536 + 12) gives size 12 and old font number 3. The size goes in
    // by address, so the value stored below is the one this call leaves there.
    jpatcher_getboxfont(x, (font >> 16) & 0xffff, &size, &name);
    if (name)
        dictionary_appendsym(d, gensym("fontname"), name);
    dictionary_appendfloat(d, gensym("fontsize"), size);
    dictionary_appendlong(d, gensym("linecount"), x ? jpatcher_getlinecount(x) : 0);
    // The first four arguments are numbers, so "10 20 80 196620 metro 500" leaves "metro 500" as
    // the box text.
    if (argc > 4) {
        char *text = nullptr;
        long size_text = 0;
        if (atom_gettext(argc - 4, argv + 4, &size_text, &text, 0) == ERR_NONE && text)
            dictionary_appendstring(d, gensym("text"), text);
        sysmem_freeptr(text);
    }
    return ERR_NONE;
}

t_object *jpatcher_newinstance(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv)
{
    if (!x || !s)
        return nullptr;
    t_symbol *classname = s;
    bool twobyte = false;
    // "user" carries the class name as its first argument, which is taken off here: "user com 10
    // 20" becomes class "comment" with the arguments 10 20.
    if (s == gensym("user")) {
        if (argc < 1 || !argv)
            return nullptr;
        classname = argv->a_type == ATOMTYPE_SYMBOL ? argv->a_w.w_sym : gensym("");
        argc--;
        argv++;
        if (classname == gensym("com")) {
            classname = gensym("comment");
            twobyte = true;
        }
    }
    if (classname == gensym("vpicture"))
        classname = gensym("fpic");

    // Slot 0 is what the class gets first: the patcher itself, or the box dictionary that replaces
    // it below for classes that take one.
    std::vector<t_atom> args(1);
    atom_setobj(&args[0], x);
    if (twobyte) {
        args.emplace_back();
        atom_setsym(&args.back(), gensym("twobytecomment"));
    }
    args.insert(args.end(), argv, argv + (argv ? argc : 0));

    t_dictionary *d = nullptr;
    t_class *c = class_findbyname_casefree(gensym("box"), classname);
    if (c && (c->c_flags & CLASS_FLAG_NEWDICTIONARY)) {
        // The class's own name replaces the one from the text, so that the creation call below
        // uses the spelling the class is known by.
        classname = gensym(c->c_sym ? c->c_sym->s_name : classname->s_name);
        d = creation_dictionary(x);
        if (d)
            atom_setobj(&args[0], d);
        if (s == gensym("newex") || s == gensym("newobj")) {
            // The old arguments start after slot 0. Once they are in the dictionary they are
            // dropped from the list, so the class receives the dictionary alone.
            jnewobj_stdargs(d, s, (long)args.size() - 1, args.data() + 1);
            args.resize(1);
        }
    }
    // "#P" is bound to this patcher just for the creation call, then given back its earlier
    // binding, so that making a box while another patcher is being filled does not disturb that
    // one.
    t_symbol *poundp = jpatcher_sym_poundp();
    t_object *saved = poundp->s_thing;
    poundp->s_thing = (t_object *)x;
    auto *made = (t_object *)object_new_typed_flags(gensym("box"), classname, (long)args.size(), args.data(), 1);
    poundp->s_thing = saved;
    if (!made) {
        // The class may have been handed this dictionary already, so the placeholder gets a fresh
        // one with a 100 by 20 rectangle.
        if (d)
            object_free(d);
        d = creation_dictionary(x);
        double ox = args.size() > 1 ? atom_getfloat(&args[1]) : 0;
        double oy = args.size() > 2 ? atom_getfloat(&args[2]) : 0;
        // The "twobytecomment" symbol takes slot 1, which moves x and y to slots 2 and 3.
        if (twobyte) {
            ox = args.size() > 2 ? atom_getfloat(&args[2]) : 0;
            oy = args.size() > 3 ? atom_getfloat(&args[3]) : 0;
        }
        if (d)
            set_rect(d, ox, oy, 100, 20);
        made = (t_object *)jpatcher_makejuibogus(x, classname, d);
    }
    // The dictionary is still owned here whether the class or the placeholder was made from it.
    if (d)
        object_free(d);
    if (!made)
        return nullptr;
    // An object without a box structure is still returned, but it is neither offset nor recorded
    // as new.
    if (t_jbox *b = jpatcher_getjboxfromobj(x, made)) {
        jpatcher_offsetobject(x, b);
        x->p_lastnewobject = made;
        if (x->p_newobjects)
            jpatcher_appendnewobject(x, b);
        if (x->p_hidenewobjects)
            jbox_set_hidden(b, 1);
    }
    return made;
}

void jpatcher_registerinternals(t_class *c)
{
    for (const char *name : {"button", "toggle", "slider", "message", "newobj", "newex", "comment", "number", "flonum",
                             "inlet", "outlet", "user", "bpatcher", "vpicture", "preset"})
        class_addmethod(c, (method)newinstance_message, name, ATOMTYPE_GIMME, 0);
}

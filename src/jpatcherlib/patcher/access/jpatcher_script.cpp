// The patcher message "script": one dispatcher over the subcommands, each a
// short step on boxes found by scripting name. Boxes are made through the
// old-format box messages ("new", "replace") or from box text ("newobject",
// "newdefault"); nothing here records undo steps.
#include "jpatcherlib/patcher/access/jpatcher_script.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/messages/atombuf.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/jpatcher_build.h"
#include "jpatcherlib/patcher/jpatcher_geometry.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"

namespace {

// Short names that let the type lists given to Args::fit read like signatures, as in {S, I, I}.
constexpr short I = ATOMTYPE_LONG, F = ATOMTYPE_FLOAT, S = ATOMTYPE_SYMBOL;

// The arguments of one subcommand after its name.
struct Args {
    // argv points into the message's own atoms, just past the subcommand, so index 0 is the first
    // argument. Nothing is copied, and the struct must not outlive the message.
    long argc;
    t_atom *argv;
    bool hidden;   // "hidden" came before the subcommand

    // The types describe only the leading arguments and more may follow, so fit(2, {S, S}) also
    // accepts a name, a message and ten numbers.
    bool fit(long mincount, std::initializer_list<short> types = {}) const
    {
        return jpatcher_script_validate_args(argc, argv, mincount, (long)types.size(), types.begin()) != 0;
    }
    // Neither accessor checks its index, so a successful fit covering that index has to come
    // first.
    t_symbol *sym(long i) const { return atom_getsym(argv + i); }
    long num(long i) const { return (long)atom_getlong(argv + i); }
};

t_jbox *named(t_jpatcher *x, t_symbol *name)
{
    // A null name and an unknown one both end as null, so the subcommands need a single test.
    return name && name != JSYM("") ? jpatcher_getnamedbox(x, name) : nullptr;
}

// The box a box message gave back: the box itself, or the box holding it.
t_jbox *box_of(t_jpatcher *x, t_object *made)
{
    // A box from another patcher does not count as the result; it is looked up like any other
    // object, to find the box of x that holds it.
    if (jbox_isjbox(made) && ((t_jbox *)made)->b_patcher == x)
        return (t_jbox *)made;
    return jpatcher_getjboxfromobj(x, made);
}

// Sends the patcher an old-format box message with "#P" bound to it and the
// hidden setting given, restoring both; the box it made, or null. A stale
// newest-object pointer is never read through: the liveness registry
// answers for it.
void script_new(t_jpatcher *x, const Args &a)
{
    t_symbol *name = a.sym(0);
    t_symbol *poundp = jpatcher_sym_poundp();
    // The binding is global to the symbol and the hidden setting belongs to the patcher, so both
    // are saved to keep nested scripting from losing the outer values.
    t_object *saved_poundp = poundp->s_thing;
    int32_t saved_hidden = x->p_hidenewobjects;
    // Cleared so that an object made earlier can't be mistaken for the result of this message.
    g_zun_newest = nullptr;
    // The setting is only ever raised: without "hidden" the patcher's current value stays in
    // force.
    if (a.hidden)
        x->p_hidenewobjects = 1;
    poundp->s_thing = (t_object *)x;
    g_zun_newest = nullptr;
    // For "foo newex 10 20" this sends newex with 10 and 20. The dispatcher has already checked
    // for two symbols, so argc - 2 is not negative.
    auto *result = (t_object *)typedmess((t_object *)x, a.sym(1), a.argc - 2, a.argv + 2);
    // Both settings are restored before any return below.
    poundp->s_thing = saved_poundp;
    x->p_hidenewobjects = saved_hidden;
    // The message's own result is preferred; the global serves box messages that return nothing.
    t_object *made = result ? result : g_zun_newest;
    if (!made)
        return;
    // Liveness is tested before box_of, which reads through the pointer.
    t_jbox *b = object_isalive(made) ? box_of(x, made) : nullptr;
    if (!b) {
        object_error((t_object *)x, "instantiating object via scripting: name=%s", name->s_name);
        return;
    }
    jpatcher_forceboxname(x, b, name);
}

void script_newobject(t_jpatcher *x, const Args &a)
{
    // Size and pointer start at zero so that atom_gettext allocates the text, which is then
    // released here whether or not a box was made.
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(a.argc, a.argv, &size, &text, 0) == ERR_NONE && text)
        newobject_fromboxtext((t_object *)x, text);
    sysmem_freeptr(text);
}

// Appends formatted text to the bounded buffer; false once it is full.
bool append(std::string &text, const char *piece)
{
    constexpr size_t k_buffer = 4096;
    // One of the 4096 characters is kept for a terminator. The comparison guards the unsigned
    // subtraction from wrapping. At length 4090 a piece of 10 finds room for 5, the text reaches
    // 4095 and the result is false.
    size_t room = text.size() < k_buffer - 1 ? k_buffer - 1 - text.size() : 0;
    text.append(piece, std::min(room, std::strlen(piece)));
    return text.size() < k_buffer - 1;
}

// The box text of "newdefault" with every double quote escaped, cut where
// the buffer would overflow (leaving room for the closing quote).
void append_quoted(std::string &text, const char *body)
{
    // Stopping at 4094 leaves room for the closing quote within the 4095 that append allows.
    constexpr size_t k_last = 4096 - 2;
    for (const char *c = body; *c && text.size() < k_last; c++) {
        if (*c == '"') {
            // An escaped quote needs two characters. At length 4093 they would reach 4095, past
            // the limit, so the loop stops and no lone backslash is left to swallow the closing
            // quote.
            if (text.size() + 2 > k_last)
                break;
            text += '\\';
        }
        text += *c;
    }
}

void script_newdefault(t_jpatcher *x, const Args &a)
{
    // Index of the first atom of the box text: 3 after a name and two coordinates, 1 after a name
    // alone.
    long rest;
    bool position = true;
    // The coordinates must be both integers or both floats. With 10 and 20.5 these two tests fail,
    // and so does the next because its second atom must be a symbol, so no box is made.
    if (a.fit(4, {S, I, I, S}) || a.fit(4, {S, F, F, S}))
        rest = 3;
    else if (a.fit(2, {S, S}))
        rest = 1, position = false;
    else
        return;
    // Each formatted piece is cut at 255 characters. With the 16 of the opening text, three pieces
    // give at most 781, so the buffer can't fill before the box text begins.
    char piece[256];
    std::string text = "@zunclass newobj";
    snprintf(piece, sizeof piece, " @varname %s", a.sym(0)->s_name);
    append(text, piece);
    snprintf(piece, sizeof piece, " @hidden %d", a.hidden ? 1 : 0);
    append(text, piece);
    if (position) {
        snprintf(piece, sizeof piece, " @patching_position %f %f", atom_getfloat(a.argv + 1),
                 atom_getfloat(a.argv + 2));
        append(text, piece);
    }
    long size = 0;
    char *body = nullptr;
    // The opening quote is added only when there is text to follow, so an empty body leaves out
    // the attribute altogether.
    if (atom_gettext(a.argc - rest, a.argv + rest, &size, &body, 0) == ERR_NONE && body && *body &&
        append(text, " @text \"")) {
        append_quoted(text, body);
        text += '"';
    }
    sysmem_freeptr(body);
    // The text is passed as an argument, not as the format, so a percent sign in a box's text
    // stays literal.
    newobject_sprintf((t_object *)x, "%s", text.c_str());
}

// Cord atoms for the patcher's "connect" and "disconnect".
void cord_atoms(t_atom *av, t_jbox *src, long outlet, t_jbox *dst, long inlet)
{
    // Source box, outlet, destination box, inlet: the same four atoms serve connecting and
    // disconnecting, so the order must not change.
    atom_setobj(av, src);
    atom_setlong(av + 1, outlet);
    atom_setobj(av + 2, dst);
    atom_setlong(av + 3, inlet);
}

void script_connect(t_jpatcher *x, t_symbol *command, const Args &a)
{
    bool disconnect = command == JSYM("disconnect"), colored = command == JSYM("connectcolor");
    // "connectcolor" needs a fifth integer for the colour; the other two commands ignore extra
    // arguments.
    if (!(colored ? a.fit(5, {S, I, S, I, I}) : a.fit(4, {S, I, S, I})))
        return;
    t_jbox *src = named(x, a.sym(0)), *dst = named(x, a.sym(2));
    if (!src || !dst)
        return;
    long outlet = a.num(1), inlet = a.num(3);
    // Four atoms describe the cord and the fifth is the optional colour or hidden mark.
    t_atom av[5];
    cord_atoms(av, src, outlet, dst, inlet);
    if (disconnect) {
        if (jpatcher_disconnect(x, command, 4, av) != ERR_NONE) {
            object_error((t_object *)x, "script disconnect: connection not found");
            return;
        }
    } else {
        // Negative ports are refused before the helper sees them.
        if (outlet < 0 || inlet < 0 || !jbox_outletcanconnecttoinlet(dst, src, outlet, inlet)) {
            // Asking for a cord that already exists is not an error and passes silently; the
            // message is posted only when no such cord is found.
            if (outlet < 0 || inlet < 0 || !jpatcher_getpatchline(x, src, outlet, dst, inlet))
                object_post((t_object *)x, "script connect: can't make connection (%s %ld -> %s %ld)",
                            a.sym(0)->s_name, outlet, a.sym(2)->s_name, inlet);
            return;
        }
        long ac = 4;
        // A colour wins over "hidden": with both given, the fifth atom holds the colour and the -1
        // is not sent.
        if (colored)
            atom_setlong(av + ac++, a.num(4));
        else if (a.hidden)
            atom_setlong(av + ac++, -1);
        if (jpatcher_connect(x, command, ac, av) != ERR_NONE)
            return;
    }
    // Reached only after a cord was made or removed, so the outlet is told of real changes. A
    // missing outlet is reported for a new cord but ignored after a disconnect.
    auto *out = (t_outlet *)jbox_getoutlet(src, outlet);
    if (out)
        outlet_notify(out);
    else if (!disconnect)
        object_error((t_object *)x, "script connect: NULL outlet returned");
}

void script_delete(t_jpatcher *x, const Args &a)
{
    t_jbox *b = a.fit(1) ? named(x, a.sym(0)) : nullptr;
    if (!b)
        return;
    // The name is dropped while the box still exists; b must not be used after jpatcher_deleteobj.
    jpatcher_deleteboxname(x, b);
    jpatcher_deleteobj(x, b);
}

void script_send(t_jpatcher *x, t_symbol *command, const Args &a)
{
    if (!a.fit(1))
        return;
    // "sendbox" addresses the box itself and "send" the object it holds. The atoms after the name
    // form the message, so "foo set 5" delivers set with 5.
    if (command == JSYM("sendbox"))
        jpatcher_sendbox(x, a.sym(0), a.argc - 1, a.argv + 1);
    else
        jpatcher_sendobj(x, a.sym(0), a.argc - 1, a.argv + 1);
}

void script_move(t_jpatcher *x, t_symbol *command, const Args &a)
{
    t_jbox *b = a.fit(3, {S, I, I}) ? named(x, a.sym(0)) : nullptr;
    if (!b)
        return;
    // "offset" adds the two numbers to the current place while "move" takes them as the new one.
    // Both accept integers only and act on the patching rectangle.
    if (command == JSYM("offset")) {
        jpatcher_movebox(x, b, ps_patching_rect, (double)a.num(1), (double)a.num(2));
        return;
    }
    t_pt at = {(double)a.num(1), (double)a.num(2)};
    jbox_set_patching_position(b, &at);
}

void script_flags(t_jpatcher *x, t_symbol *command, const Args &a)
{
    t_jbox *b = a.fit(1) ? named(x, a.sym(0)) : nullptr;
    if (!b)
        return;
    // Four commands drive two attributes: "show" and "respondtoclick" are the zero settings of
    // hidden and ignoreclick.
    if (command == JSYM("hide") || command == JSYM("show"))
        object_attr_setchar(b, JSYM("hidden"), command == JSYM("hide") ? 1 : 0);
    else
        object_attr_setchar(b, JSYM("ignoreclick"), command == JSYM("ignoreclick") ? 1 : 0);
}

void script_order(t_jpatcher *x, t_symbol *command, const Args &a)
{
    t_jbox *b = a.fit(1) ? named(x, a.sym(0)) : nullptr;
    if (!b)
        return;
    if (command == JSYM("bringtofront"))
        jbox_bringtofront(b);
    else
        jbox_sendtoback(b);
}

void script_background(t_jpatcher *x, const Args &a)
{
    // Only the low byte is kept, so 256 stores 0 and 257 stores 1.
    if (t_jbox *b = a.fit(2, {S, I}) ? named(x, a.sym(0)) : nullptr)
        object_attr_setchar(b, JSYM("background"), (char)(a.num(1) & 0xff));
}

void script_size(t_jpatcher *x, const Args &a)
{
    t_jbox *b = a.fit(3, {S, I, I}) ? named(x, a.sym(0)) : nullptr;
    if (!b)
        return;
    t_size size = {(double)a.num(1), (double)a.num(2)};
    jbox_set_patching_size(b, &size);
}

void script_offsetfrom(t_jpatcher *x, const Args &a)
{
    if (!a.fit(5, {S, S, I, I, I}))
        return;
    t_jbox *b = named(x, a.sym(0)), *ref = named(x, a.sym(1));
    if (!b || !ref)
        return;
    t_rect r{}, from{};
    jbox_get_patching_rect(b, &r);
    jbox_get_patching_rect(ref, &from);
    // The third argument chooses the corner to measure from: zero for top left, otherwise bottom
    // right. With the reference at 100, 50 and sized 60 by 20, offsets 10 and 0 give 110, 50 in
    // the first case and 170, 70 in the second.
    t_pt at = {from.x + a.num(3), from.y + a.num(4)};
    if (a.num(2)) {
        at.x += from.width;
        at.y += from.height;
    }
    jbox_set_patching_position(b, &at);
}

// Makes the new box with the box message, then hands its dictionary to the
// patcher's "replace", which keeps the old box's id, place and cords.
void script_replace(t_jpatcher *x, const Args &a)
{
    t_jbox *old = a.fit(2, {S, S}) ? named(x, a.sym(0)) : nullptr;
    if (!old)
        return;
    // Logging starts before the message is sent, since the new box is found through the log and
    // not through the message's result.
    jpatcher_beginlognewobjects(x);
    typedmess((t_object *)x, a.sym(1), a.argc - 2, a.argv + 2);
    long count = 0;
    t_atom *made = nullptr;
    // If nothing was made the old box is left untouched, name included.
    if (jpatcher_getnewobjects(x, &count, &made) == ERR_NONE && count > 0) {
        auto *b = (t_jbox *)atom_getobj(made);
        // The old box gives up its name before the new one takes it, so the two don't hold it at
        // once.
        jpatcher_deleteboxname(x, old);
        jpatcher_forceboxname(x, b, a.sym(0));
        t_dictionary *d = dictionary_new();
        jpatcher_appendboxestodictionary(x, d, 1, made);
        // The new box served only to produce its dictionary. It is removed before the replacement,
        // and b is not used again.
        jpatcher_deleteobj(x, b);
        t_atom av[2];
        atom_setobj(av, d);
        atom_setobj(av + 1, old);
        jpatcher_replace(x, JSYM("replace"), 2, av);
        // The dictionary was created here and is freed here, after jpatcher_replace has finished
        // with it.
        object_free(d);
    }
    sysmem_freeptr(made);
    // Closes the log on both paths, matching the begin above.
    jpatcher_endlognewobjects(x);
}

long classintobox_iterfun(void *arg, t_object *item);
long nthintobox_iterfun(void *arg, t_object *item);

// What the "class" and "nth" walks look for; the box found comes back here.
struct Search {
    // The searches below fill this struct by position, so the order of the fields matters. The
    // atoms are borrowed from the caller for the length of the walk.
    t_symbol *classname;
    long argc;
    const t_atom *argv;
    long remaining;   // "nth": matches still to skip
    t_jbox *found;
};

long classintobox_iterfun(void *arg, t_object *item)
{
    auto *s = (Search *)arg;
    auto *b = (t_jbox *)item;
    // The whole box text has to match, class name included, because the caller passes its atoms
    // from the class name onwards. A nonzero return stops the walk at the first match.
    if (jbox_getclassname(b) != s->classname || !jpatcher_atombuf_match(b->b_boxtext, s->argc, s->argv))
        return 0;
    s->found = b;
    return 1;
}

long nthintobox_iterfun(void *arg, t_object *item)
{
    auto *s = (Search *)arg;
    auto *b = (t_jbox *)item;
    // The count drops only for boxes of the right class, since the class test comes first.
    // Starting at 3, it goes to 2 and 1 on the first two matches and stops on the third at 0.
    if (jbox_getclassname(b) != s->classname || --s->remaining > 0)
        return 0;
    s->found = b;
    return 1;
}

t_jbox *name_found(t_jpatcher *x, t_symbol *name, Search &s, t_jpatcher_iteratefn fn)
{
    long stopped = 0;
    // The answer is read from s.found, not from the stop flag.
    jpatcher_iterate(x, fn, &s, JPATCHER_ITERATE_BOXES, &stopped);
    if (s.found)
        jpatcher_forceboxname(x, s.found, name);
    return s.found;
}

} // namespace

long jpatcher_script_validate_args(long argc, const t_atom *argv, long mincount, long ntypes, const short *types)
{
    // Requiring ntypes arguments as well keeps the loop inside the array when mincount is the
    // smaller. A null argv is accepted only with no arguments.
    if (argc < mincount || argc < ntypes || (argc > 0 && !argv))
        return 0;
    // Types must match exactly; an integer does not pass for a float.
    for (long i = 0; i < ntypes; i++)
        if (argv[i].a_type != types[i])
            return 0;
    return 1;
}

void jpatcher_sendmessage(t_object *target, long argc, t_atom *argv)
{
    if (!target || argc <= 0 || !argv)
        return;
    // The first atom decides: 5 goes as an int, 5 6 as a list, and set 5 as the message set with
    // 5. An atom of any other type sends nothing.
    switch (argv->a_type) {
    case ATOMTYPE_LONG:
        typedmess(target, argc == 1 ? ps_int : ps_list, argc, argv);
        break;
    case ATOMTYPE_FLOAT:
        typedmess(target, argc == 1 ? ps_float : ps_list, argc, argv);
        break;
    case ATOMTYPE_SYMBOL:
        typedmess(target, argv->a_w.w_sym, argc - 1, argv + 1);
        break;
    default:
        break;
    }
}

void jpatcher_sendobj(t_jpatcher *x, t_symbol *name, long argc, t_atom *argv)
{
    if (t_jbox *b = x ? named(x, name) : nullptr)
        jpatcher_sendmessage(jbox_getobject(b), argc, argv);
}

void jpatcher_sendbox(t_jpatcher *x, t_symbol *name, long argc, t_atom *argv)
{
    if (t_jbox *b = x ? named(x, name) : nullptr)
        jpatcher_sendmessage((t_object *)b, argc, argv);
}

long jpatcher_atombuf_match(const t_atombuf *text, long argc, const t_atom *argv)
{
    // Lengths must be equal, so a text that merely begins with the given atoms does not match.
    if (!text || text->a_argc != argc)
        return 0;
    for (long i = 0; i < argc; i++) {
        const t_atom &a = text->a_argv[i], &b = argv[i];
        if (a.a_type != b.a_type)
            return 0;
        // Floats are compared by their bits, so 0.0 and -0.0 differ while a NaN equals an
        // identical one. Integers are compared in their low 32 bits, so 4294967297 matches 1.
        // Symbols are interned, which makes comparing pointers enough.
        bool same = a.a_type == ATOMTYPE_FLOAT ? std::memcmp(&a.a_w.w_float, &b.a_w.w_float, sizeof(float)) == 0
                    : a.a_type == ATOMTYPE_LONG ? (int32_t)a.a_w.w_long == (int32_t)b.a_w.w_long
                                                : a.a_w.w_obj == b.a_w.w_obj;
        if (!same)
            return 0;
    }
    return 1;
}

t_jbox *jpatcher_classintobox(t_jpatcher *x, t_symbol *name, long argc, t_atom *argv)
{
    if (!x || argc < 1 || !argv || argv->a_type != ATOMTYPE_SYMBOL)
        return nullptr;
    // The class name stays in the atoms to be matched; the count is not used by this walk.
    Search s = {argv->a_w.w_sym, argc, argv, 0, nullptr};
    return name_found(x, name, s, classintobox_iterfun);
}

t_jbox *jpatcher_nthintobox(t_jpatcher *x, t_symbol *name, t_symbol *classname, long n)
{
    // Boxes are counted from 1, in the order jpatcher_iterate visits them.
    if (!x || n < 1)
        return nullptr;
    Search s = {classname, 0, nullptr, n, nullptr};
    return name_found(x, name, s, nthintobox_iterfun);
}

t_err jpatcher_disconnect(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    // No cord is cut while msg_debug_canstep answers nonzero.
    if (!x || !x->p_lines || argc < 4 || !argv || msg_debug_canstep())
        return ERR_GENERIC;
    for (t_jpatchline *l : jpatcher_linevector(x)) {
        if (jpatcher_findline(l, argv)) {
            // Returning right after the free keeps the loop from touching the cords again, and
            // limits one call to one cord.
            object_free(l);
            return ERR_NONE;
        }
    }
    return ERR_GENERIC;
}

void jpatcher_hidden(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc < 1 || !argv || argv->a_type != ATOMTYPE_SYMBOL)
        return;
    // The former value is put back, not zero, so a "hidden" inside another leaves the outer one in
    // force.
    int32_t saved = x->p_hidenewobjects;
    x->p_hidenewobjects = 1;
    typedmess((t_object *)x, argv->a_w.w_sym, argc - 1, argv + 1);
    x->p_hidenewobjects = saved;
}

void jpatcher_script(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc < 1 || !argv || argv->a_type != ATOMTYPE_SYMBOL)
        return;
    t_symbol *command = argv->a_w.w_sym;
    Args a = {argc - 1, argv + 1, false};
    if (command == JSYM("hidden")) {
        if (argc < 2 || argv[1].a_type != ATOMTYPE_SYMBOL)
            return;
        command = argv[1].a_w.w_sym;
        // The arguments start one atom later here, so subcommands see the same indices with or
        // without "hidden".
        a = {argc - 2, argv + 2, true};
    }
    // Symbols are interned, so comparing the pointer from gensym is a full name comparison.
    auto is = [command](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (command == gensym(n))
                return true;
        return false;
    };
    // Some branches check their arguments here because the function called relies on it; the
    // others leave that to the function. An unknown subcommand matches no branch and does nothing.
    if (is({"new"})) {
        if (a.fit(2, {S, S}))
            script_new(x, a);
    } else if (is({"newobject"})) {
        if (a.fit(1, {S}))
            script_newobject(x, a);
    } else if (is({"newdefault"})) {
        script_newdefault(x, a);
    } else if (is({"class"})) {
        // The name is passed apart and the atoms start at the class, as the text match needs.
        if (a.fit(2, {S, S}))
            jpatcher_classintobox(x, a.sym(0), a.argc - 1, a.argv + 1);
    } else if (is({"nth"})) {
        if (a.fit(3, {S, S, I}))
            jpatcher_nthintobox(x, a.sym(0), a.sym(1), a.num(2));
    } else if (is({"connect", "connectcolor", "disconnect"})) {
        script_connect(x, command, a);
    } else if (is({"delete"})) {
        script_delete(x, a);
    } else if (is({"send", "sendbox"})) {
        script_send(x, command, a);
    } else if (is({"move", "offset"})) {
        script_move(x, command, a);
    } else if (is({"hide", "show", "ignoreclick", "respondtoclick"})) {
        script_flags(x, command, a);
    } else if (is({"bringtofront", "sendtoback"})) {
        script_order(x, command, a);
    } else if (is({"background"})) {
        script_background(x, a);
    } else if (is({"size"})) {
        script_size(x, a);
    } else if (is({"offsetfrom"})) {
        script_offsetfrom(x, a);
    } else if (is({"replace"})) {
        script_replace(x, a);
    }
}

void jpatcher_script_addmessages(t_class *c)
{
    // With ATOMTYPE_GIMME each handler receives the message's symbol and its untyped atoms, so
    // each has to check count and types itself.
    class_addmethod(c, (method)jpatcher_script, "script", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpatcher_hidden, "hidden", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpatcher_disconnect, "disconnect", ATOMTYPE_GIMME, 0);
}

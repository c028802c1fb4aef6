// Typed messages: find the method a class binds to a selector, check and
// convert the atoms against its declared types, and call it. Every message
// that crosses a patch cord ends here, so nothing on this path allocates.
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/mess_internal.h"

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/method_call_internal.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/messages/atom_runtime.h"
#include "core/kernel/objects/class_internal.h"

namespace {

// Words a converted argument list may take; a float takes two.
constexpr int k_max_words = 13;

// Without a receiver the selector's own text stands in for the class name, so an error report can
// still be printed.
const char *receiver_name(t_object *receiver, t_symbol *s)
{
    return receiver ? object_classname(receiver)->s_name : s->s_name;
}

bool is_pound_symbol(const t_atom *a)
{
    return a->a_type == ATOMTYPE_SYMBOL && a->a_w.w_sym && a->a_w.w_sym->s_name[0] == '#';
}

// The object an object argument names, or null after reporting why not.
bool convert_object(t_object *receiver, t_symbol *s, const t_atom *a, void **out)
{
    if (a->a_type == ATOMTYPE_OBJECT) {
        *out = a->a_w.w_obj;
        return true;
    }
    if (a->a_type != ATOMTYPE_SYMBOL) {
        object_error(receiver, "bad arguments for message \"%s\"", s->s_name);
        return false;
    }
    t_object *thing = a->a_w.w_sym->s_thing;
    if (!thing) {
        zun::error("%s: no such object", a->a_w.w_sym->s_name);
        return false;
    }
    // A name can still be bound to something that is no longer a live object. That is reported
    // through bug, apart from the plain user error of an unbound name.
    if (!object_isalive(thing)) {
        bug("%s: garbage object", a->a_w.w_sym->s_name);
        return false;
    }
    *out = thing;
    return true;
}

// Converts one atom for one type code; false after reporting a mismatch.
bool convert_atom(t_object *receiver, t_symbol *s, char type, const t_atom *a, t_method_args &args, int &words)
{
    // Each success adds one argument to args and raises words by what it takes. Each failure
    // returns before either changes, so the two stay in step.
    switch (type) {
    case ATOMTYPE_LONG:
    case ATOMTYPE_DEFLONG:
        if (a->a_type == ATOMTYPE_LONG)
            args.add_int(a->a_w.w_long);
        else if (a->a_type == ATOMTYPE_FLOAT)
            args.add_int(float_to_long(a->a_w.w_float));
        else if (is_pound_symbol(a))
            args.add_int(0);
        else {
            object_error(receiver, "bad arguments for message \"%s\"", s->s_name);
            return false;
        }
        words += 1;
        return true;
    case ATOMTYPE_FLOAT:
    case ATOMTYPE_DEFFLOAT:
        if (a->a_type == ATOMTYPE_FLOAT)
            args.add_double(a->a_w.w_float);
        else if (a->a_type == ATOMTYPE_LONG)
            args.add_double(a->a_w.w_long);
        else if (is_pound_symbol(a))
            args.add_double(0.0);
        else {
            post("%s: bad arguments for message \"%s\"", receiver_name(receiver, s), s->s_name);
            return false;
        }
        words += 2;
        return true;
    case ATOMTYPE_SYMBOL:
    case ATOMTYPE_DEFSYM:
        if (a->a_type != ATOMTYPE_SYMBOL) {
            post("%s: bad arguments for message \"%s\"", receiver_name(receiver, s), s->s_name);
            return false;
        }
        args.add_pointer(a->a_w.w_sym);
        words += 1;
        return true;
    case ATOMTYPE_OBJECT: {
        void *o = nullptr;
        if (!convert_object(receiver, s, a, &o))
            return false;
        args.add_pointer(o);
        words += 1;
        return true;
    }
    default:
        bug("unknown message argument type");
        return false;
    }
}

// Supplies the value of a type code when the atoms have run out.
bool default_argument(t_object *receiver, t_symbol *s, char type, t_method_args &args, int &words)
{
    // Only the three codes with a default can stand in for a missing atom. Any other code means
    // the sender left out a required argument.
    switch (type) {
    case ATOMTYPE_DEFLONG:
        args.add_int(0);
        words += 1;
        return true;
    case ATOMTYPE_DEFFLOAT:
        args.add_double(0.0);
        words += 2;
        return true;
    case ATOMTYPE_DEFSYM:
        // The method receives a real symbol here, so it can read s_name without testing for null.
        args.add_pointer(ps_nothing);
        words += 1;
        return true;
    default:
        object_error(receiver, "missing arguments for message \"%s\"", s->s_name);
        return false;
    }
}

void *finish_call(t_object *receiver, t_messlist *m, t_symbol *s, const t_method_args &args, int words,
                  bool creation)
{
    // The limit counts words, not arguments. Six floats and a long make 13 and pass; seven floats
    // make 14 and are refused before the method is entered.
    if (words > k_max_words) {
        object_error(receiver, "message too long (\"%s\")", s->s_name);
        return nullptr;
    }
    void *result = method_call(m->m_fun, !creation, receiver, args);
    if (creation)
        g_zun_newest = (t_object *)result;
    return result;
}

} // namespace

// Calls a method that takes its atoms raw. The cast has to match the method's real signature: a
// creation function takes no receiver, an ordinary method takes it first. A creation also records
// its result in g_zun_newest, even when that is null.
void *gimme_call(t_object *receiver, method fn, t_symbol *s, long ac, t_atom *av, bool creation)
{
    if (creation) {
        auto *result = (t_object *)((void *(*)(t_symbol *, long, t_atom *))fn)(s, ac, av);
        g_zun_newest = result;
        return result;
    }
    return ((void *(*)(void *, t_symbol *, long, t_atom *))fn)(receiver, s, ac, av);
}

// Walks the declared types and the atoms in step, then fills what is left from defaults. With
// types long and default float and the single atom 3, the first loop adds 3 (1 word), the second
// adds 0.0 (3 words), and the method is called. If an atom can't be converted or a required one is
// missing, the result is null and no call is made.
void *typedmess_call(t_object *receiver, t_messlist *m, t_symbol *s, long ac, t_atom *av, bool creation)
{
    t_method_args args;
    int words = 0;
    const char *types = m->m_type;
    int ti = 0;
    for (long i = 0; i < ac; i++, ti++) {
        // At most seven type codes are read, so a list that fills all seven needs no ending zero;
        // an eighth atom counts as extra.
        char type = ti < 7 ? types[ti] : 0;
        // The method gets the caller's own atoms from here on, not copies. When this code comes
        // first, i is 0 and the whole list is passed.
        if (type == ATOMTYPE_GIMME)
            return gimme_call(receiver, m->m_fun, s, ac - i, av + i, creation);
        // Surplus atoms don't stop the message: with one declared long and the atoms 1 2, a single
        // warning is posted and the method runs with 1.
        if (type == 0) {
            zun::warn("%s: extra arguments for message \"%s\"", receiver_name(receiver, s), s->s_name);
            return finish_call(receiver, m, s, args, words, creation);
        }
        if (!convert_atom(receiver, s, type, av + i, args, words))
            return nullptr;
    }
    for (; ti < 7 && types[ti]; ti++) {
        // No atoms remain, so the count is 0 and the pointer is one past the last atom; a null av
        // stays null rather than being offset.
        if (types[ti] == ATOMTYPE_GIMME)
            return gimme_call(receiver, m->m_fun, s, 0, av ? av + ac : nullptr, creation);
        if (!default_argument(receiver, s, types[ti], args, words))
            return nullptr;
    }
    return finish_call(receiver, m, s, args, words, creation);
}

void *typedmess_fun(t_object *x, t_messlist *m, t_symbol *s, long ac, t_atom *av)
{
    if (!m)
        return nullptr;
    // Looked up once, on the first call, which must come after mess_init because gensym gives null
    // before it.
    static t_symbol *const pound_n = gensym("#N");
    // A message to the object bound to "#N" is a creation. Testing x first keeps a null receiver
    // from matching when nothing is bound there.
    return typedmess_call(x, m, s, ac, av, x && x == pound_n->s_thing);
}

// Tries the class's own method, then an attribute getter or setter, then "anything". With strict
// set, "anything" is skipped unless the selector named an attribute that refused access.
t_messlist *typedmess_lookup(t_object *x, t_symbol *s, long strict)
{
    if (!x || x->o_magic != OBJECT_MAGIC) {
        bug("typedmess: %s: corrupt object", s ? s->s_name : "");
        return nullptr;
    }
    t_class *c = ob_class(x);
    if (t_messlist *m = class_fastmess(c, s)) {
        // An entry with this code can't be called with atoms, so a typed wrapper is preferred.
        // Without one the entry itself is returned, and callers must cope: object_method_typedfun
        // answers ERR_GENERIC, while typedmess_call fails on the unknown code.
        if (m->m_type[0] == ATOMTYPE_CANT) {
            if (t_messlist *wrapper = class_typedwrapper_get(c, m->m_sym))
                return wrapper;
        }
        return m;
    }
    bool attribute_refused = false;
    if (!(c->c_flags & CLASS_FLAG_NOATTRIBUTES)) {
        void *attr = nullptr;
        long get = 0;
        // On success get tells whether the selector reads or writes the attribute, and the
        // attribute is then asked for that permission. The entries returned are shared by all
        // attributes, so the selector must still travel with the call.
        if (object_attr_method(x, s, &attr, &get)) {
            if (get && object_method(attr, gensym("usercanget"), x))
                return &g_mess_attr_getdump;
            if (!get && object_method(attr, gensym("usercanset"), x))
                return &g_mess_attr_set;
            attribute_refused = true;   // the class's "anything" may still take it
        }
    }
    if (strict && !attribute_refused) {
        object_error(x, "doesn't understand \"%s\"", s->s_name);
        return nullptr;
    }
    if (t_messlist *anything = class_fastmess(c, ps_anything))
        return anything;
    object_error(x, "doesn't understand \"%s\"", s->s_name);
    return nullptr;
}

void *typedmess(t_object *x, t_symbol *s, long ac, t_atom *av)
{
    t_messlist *m = typedmess_lookup(x, s, 0);
    return m ? typedmess_fun(x, m, s, ac, av) : nullptr;
}

t_err object_method_typed(void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    auto *ob = (t_object *)x;
    if (!ob || !ob->o_messlist || (!s && ac <= 0)) {
        object_warn(nullptr, "method %s called on invalid object", s ? s->s_name : "(null)");
        return ERR_GENERIC;
    }
    // Without a selector the atoms supply it: "set 5" becomes set with one atom, while "1 2"
    // becomes list with both. The check above has already refused an empty list, so av[0] can be
    // read.
    if (!s) {
        if (av[0].a_type == ATOMTYPE_SYMBOL) {
            s = av[0].a_w.w_sym;
            av++;
            ac--;
        } else
            s = ps_list;
    }
    return object_method_typedfun(ob, typedmess_lookup(ob, s, 0), s, ac, av, rv);
}

t_err object_method_typedfun(void *x, t_messlist *m, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    // Cleared before anything can fail, so the caller finds an empty atom rather than stale
    // contents on every early return.
    if (rv) {
        rv->a_type = ATOMTYPE_NONE;
        rv->a_w.w_obj = nullptr;
    }
    if (!m)
        return ERR_GENERIC;
    auto *ob = (t_object *)x;
    // The cast keeps a code above 127 from turning negative where char is signed, which would make
    // it miss its case label.
    switch ((unsigned char)m->m_type[0]) {
    case ATOMTYPE_CANT:
        return ERR_GENERIC;
    case ATOMTYPE_GIMME:
    case 0x41:
    case 0x42:
    case 0x43:
    case 0x44:
        gimme_call(ob, m->m_fun, s, ac, av, false);
        return ERR_NONE;
    case ATOMTYPE_GIMMEBACK:
        // This kind of method writes its answer through rv, so it isn't called without one. Its
        // returned pointer is narrowed to the error code.
        if (!rv)
            return ERR_GENERIC;
        return (t_err)(t_ptr_int)((void *(*)(void *, t_symbol *, long, t_atom *, t_atom *))m->m_fun)(x, s, ac, av,
                                                                                                     rv);
    default:
        // The method's own result is dropped, and ERR_NONE comes back even when the atoms didn't
        // fit the declared types; that failure shows only in the posted message.
        typedmess_fun(ob, m, s, ac, av);
        return ERR_NONE;
    }
}

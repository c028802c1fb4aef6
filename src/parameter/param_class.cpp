// Parameter-capable box classes: the class attribute "parameter_enable",
// value messages bound through the layer with hooks before and after the
// class's own method, the stored methods looked up again for each message,
// and the default wrappers that push every value a box receives in
// parameter mode into its "valueof". Class set-up and the wrappers run on
// the main thread.
#include "parameter/param_object_internal.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "parameter/param_syms_internal.h"

// Routes a box class's messages through wrappers that can feed a parameter value. Adding a method
// puts a wrapper, or the function itself, in the class's message list, and keeps the class's own
// function and its hooks as attributes of a method object stored on the class under the message
// name. On each message a default wrapper fetches those functions by name and runs the class's own
// one; in parameter mode the value wrappers also run the hooks or write to "valueof".
t_err param_enable_get(t_object *box, t_attr *attr, long *ac, t_atom **av);
t_err param_enable_set(t_object *box, t_attr *attr, long ac, t_atom *av);

namespace {

// The int and float hooks that run before the method return the value to go on with; hooks that
// run after are called through the plain method types below, so they return nothing.
typedef t_atom_long (*t_int_hook)(t_object *, t_atom_long);
typedef double (*t_float_hook)(t_object *, double);
typedef void (*t_int_method)(t_object *, t_atom_long);
typedef void (*t_float_method)(t_object *, double);
typedef void (*t_bang_method)(t_object *);
typedef void (*t_any_method)(t_object *, t_symbol *, long, t_atom *);

// Names other than bang, int and float, "list" among them, share the wrapper that takes a symbol,
// a count and atoms, so their argument types must deliver a message in that form.
method override_method_for_name(t_symbol *name)
{
    if (name == psym_bang)
        return (method)parameter_default_bang;
    if (name == psym_int)
        return (method)parameter_default_int;
    if (name == psym_float)
        return (method)parameter_default_float;
    return (method)parameter_default_anything;
}

// Keeps a function pointer as a pointer attribute of the method object. Once added, the attribute
// belongs to that object; if adding fails it is still ours and is freed here.
void set_function(t_object *mo, const char *name, method fn)
{
    t_atom a;
    atom_setobj(&a, (void *)fn);
    if (t_object *attr = attribute_new_atoms(name, psym_pointer, 0, 1, &a))
        if (object_addattr(mo, attr) != ERR_NONE)
            object_free(attr);
}

// Gives null for a missing object or attribute, and also for a stored null, so callers need only
// one test before calling.
method function_of(t_object *mo, t_symbol *name)
{
    return mo && object_attr_get(mo, name) ? (method)object_attr_getobj(mo, name) : nullptr;
}

bool enabled(t_object *box)
{
    return object_attr_getchar(box, psym_parameter_enable) != 0;
}

} // namespace

t_err class_parameter_init(t_class *c)
{
    if (!c)
        return -2;
    t_object *category = attribute_new_parse("category", psym_symbol, 0, "Parameter");
    // Sticky attributes go onto each attribute added after this point, so the category is set
    // before "parameter_enable" is added and cleared at the end; otherwise later attributes of the
    // class would land in it too.
    class_sticky(c, psym_sticky_attr, psym_category, category);
    class_addattr(c, (t_object *)attribute_new("parameter_enable", psym_char, 0, (method)param_enable_get,
                                              (method)param_enable_set));
    class_attr_addattr_parse(c, "parameter_enable", "style", psym_symbol, 0, "onoff");
    // The inner quotes keep the three words together as one symbol when the string is parsed into
    // atoms.
    class_attr_addattr_parse(c, "parameter_enable", "label", psym_symbol, 0, "\"Parameter Mode Enable\"");
    class_attr_addattr_parse(c, "parameter_enable", "order", psym_long, 0, "1");
    class_attr_addattr_parse(c, "parameter_enable", "save", psym_long, 0, "1");
    class_sticky_clear(c, psym_sticky_attr, psym_category);
    return 0;
}

// The variable arguments depend on the flags: nothing extra for a direct method, the wrapper
// function for a wrapper, otherwise the pre hook and then the post hook, each only if its flag is
// set. The argument types follow, ended by 0 unless all seven are given. A direct flag wins over a
// wrapper flag, and both win over the hook flags.
t_err class_parameter_addmethod(t_class *c, method m, const char *name, long flags, ...)
{
    if (!c)
        return -2;
    if (!name)
        return -1;
    t_symbol *sym = gensym(name);
    va_list ap;
    va_start(ap, flags);
    method installed = m, real = nullptr, pre = nullptr, post = nullptr;
    if (flags & PARAM_METHOD_DIRECT) {
        installed = m;
    } else if (flags & PARAM_METHOD_WRAPPER) {
        installed = va_arg(ap, method);
        real = m;
    } else {
        installed = override_method_for_name(sym);
        real = m;
        if (flags & PARAM_METHOD_PRE)
            pre = va_arg(ap, method);
        if (flags & PARAM_METHOD_POST)
            post = va_arg(ap, method);
    }
    t_messlist entry = {sym, installed, {0}};
    // Types not given stay 0 from the initializer, so for one type the entry holds that type and
    // six zeros.
    for (int i = 0; i < 7; i++) {
        int type = va_arg(ap, int);
        if (!type)
            break;
        entry.m_type[i] = (char)type;
    }
    va_end(ap);
    // An entry the class has already is kept: the first one of a name wins.
    if (!class_mess(c, sym)) {
        const char *t = entry.m_type;
        // The list ends at its first 0; the last one closes it when all seven types are in use.
        class_addmethod(c, installed, name, (int)t[0], (int)t[1], (int)t[2], (int)t[3], (int)t[4], (int)t[5],
                        (int)t[6], 0);
    }
    t_object *mo = method_object_new_messlist(&entry);
    if (!mo)
        return -1;
    object_attrhash_apply(mo, (t_hashtab *)class_extra_lookup(c, psym_sticky_method));
    // A direct method stores null here, as it is called straight from the message list and has no
    // separate function behind it.
    set_function(mo, "real_method", real);
    set_function(mo, "pre_method", pre);
    set_function(mo, "post_method", post);
    // This is the table parameter_get_methods searches, with the message name as its key.
    class_sticky(c, psym_methods, sym, mo);
    return 0;
}

// Falls back to the class's "anything" entry when the name has none of its own. The three results
// are null when nothing is found, and the hooks stay null when the caller does not ask for them.
void parameter_get_methods(t_object *box, t_symbol *name, long hooks, method *real, method *pre, method *post)
{
    *real = *pre = *post = nullptr;
    auto *table = box ? (t_hashtab *)class_extra_lookup(object_class(box), psym_methods) : nullptr;
    t_object *mo = nullptr;
    if (!table || (hashtab_lookup(table, name, &mo) != ERR_NONE && hashtab_lookup(table, psym_anything, &mo) != ERR_NONE))
        return;
    *real = function_of(mo, psym_real_method);
    if (hooks) {
        *pre = function_of(mo, psym_pre_method);
        *post = function_of(mo, psym_post_method);
    }
}

// ---- the default wrappers ----

t_err parameter_default_bang(t_object *x)
{
    method real, pre, post;
    parameter_get_methods(x, psym_bang, enabled(x), &real, &pre, &post);
    if (real)
        ((t_bang_method)real)(x);
    return 0;
}

t_err parameter_default_int(t_object *x, t_atom_long value)
{
    // The mode is read once, so a method that switches it does not change how the rest of this
    // message is handled.
    bool on = enabled(x);
    method real, pre, post;
    parameter_get_methods(x, psym_int, on, &real, &pre, &post);
    // The result replaces the value for everything after it: if the hook turns 200 into 127, both
    // the method and "valueof" get 127.
    if (on && pre)
        value = ((t_int_hook)pre)(x, value);
    if (real)
        ((t_int_method)real)(x, value);
    if (!on)
        return 0;
    // A post hook takes the place of the default store, so with one set, "valueof" changes only if
    // the hook does it.
    if (post) {
        ((t_int_method)post)(x, value);
    } else {
        object_attr_setlong(x, psym_valueof, value);
        object_attr_getlong(x, psym_valueof);
    }
    return 0;
}

t_err parameter_default_float(t_object *x, double value)
{
    bool on = enabled(x);
    method real, pre, post;
    parameter_get_methods(x, psym_float, on, &real, &pre, &post);
    if (on && pre)
        value = ((t_float_hook)pre)(x, value);
    if (real)
        ((t_float_method)real)(x, value);
    if (!on)
        return 0;
    if (post) {
        ((t_float_method)post)(x, value);
    } else {
        // The method above gets the full double, but "valueof" is given it rounded to single
        // precision.
        object_attr_setfloat(x, psym_valueof, (float)value);
        object_attr_getfloat(x, psym_valueof);
    }
    return 0;
}

t_err parameter_default_anything(t_object *x, t_symbol *s, long ac, t_atom *av)
{
    bool on = enabled(x);
    method real, pre, post;
    parameter_get_methods(x, s, on, &real, &pre, &post);
    // Unlike the int and float hooks, this one returns nothing; the method below gets the same
    // symbol, count and atom pointer.
    if (on && pre)
        ((t_any_method)pre)(x, s, ac, av);
    if (real)
        ((t_any_method)real)(x, s, ac, av);
    if (!on)
        return 0;
    if (post) {
        ((t_any_method)post)(x, s, ac, av);
    } else if (s == psym_list) {
        object_attr_setvalueof(x, psym_valueof, ac, av);
    } else {
        // The selector goes in front of the arguments: "set 3 4" has ac 2 and becomes three atoms,
        // set, 3 and 4. A list skips this and is stored as its bare atoms. A count of zero or less
        // leaves just the selector.
        std::vector<t_atom> message((size_t)(ac > 0 ? ac : 0) + 1);
        atom_setsym(message.data(), s);
        for (long i = 0; i < ac; i++)
            message[(size_t)i + 1] = av[i];
        object_attr_setvalueof(x, psym_valueof, (long)message.size(), message.data());
    }
    return 0;
}

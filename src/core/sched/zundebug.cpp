// The debug-counter registry: its class, its one instance bound to
// "zundebug", and the calls that set counters on it. The patcher, box, view
// and dictionary code calls these on every creation and free.
#include "core/sched/zundebug.h"

#include <cstdarg>
#include <cstddef>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/messages/atom_build_runtime.h"

namespace {

// Keeps named counters as attributes of one object, which is found through the symbol it is bound
// to rather than through a pointer held here. The format and text setters build atoms, pass them
// to zundebug_setatoms and free them afterwards. That call looks the registry up, tries to make
// one when there is none, and stores the value only while "enabledebug" is on. The class has to
// exist beforehand, since no setter makes it.
t_class *s_zundebug_class = nullptr;

t_symbol *bound_name()
{
    static t_symbol *s = gensym("zundebug");
    return s;
}

t_zundebug *instance()
{
    t_object *x = bound_name()->s_thing;
    // The symbol's binding is open to other objects, so the class is compared before the cast; a
    // null, dead or foreign object counts as no registry.
    if (!s_zundebug_class || !x || !object_isalive(x) || ob_class(x) != s_zundebug_class)
        return nullptr;
    return (t_zundebug *)x;
}

void zundebug_makeinstance()
{
    // The new object's pointer is not needed: zundebug_new binds it to the symbol, where
    // instance() finds it.
    if (!instance())
        object_new(gensym("nobox"), bound_name());
}

t_zundebug *enabled_instance()
{
    t_zundebug *x = instance();
    return x && x->z_enabledebug ? x : nullptr;
}

// Sets the counter from atoms that are freed afterwards.
long set_and_free(t_symbol *name, long ac, t_atom *av)
{
    long result = zundebug_setatoms(name, ac, av);
    sysmem_freeptr(av);
    return result;
}

} // namespace

void zundebug_initclass(void)
{
    if (s_zundebug_class)
        return;
    t_class *c = class_new("zundebug", (method)zundebug_new, (method)zundebug_free, sizeof(t_zundebug), nullptr, 0);
    class_obexoffset_set(c, offsetof(t_zundebug, z_obex));
    class_addattr(c, (t_object *)attr_offset_new("enabledebug", gensym("long"), 0, nullptr, nullptr,
                                                 offsetof(t_zundebug, z_enabledebug)));
    class_register(gensym("nobox"), c);
    // Set last, so a non-null value means that the attribute and the registration are in place.
    s_zundebug_class = c;
}

t_zundebug *zundebug_new(void)
{
    zundebug_initclass();
    auto *x = (t_zundebug *)object_alloc(s_zundebug_class);
    if (!x)
        return nullptr;
    x->z_enabledebug = 0;
    object_register_unique(gensym("nobox"), bound_name(), x);
    bound_name()->s_thing = (t_object *)x;
    return x;
}

void zundebug_free(t_zundebug *x)
{
    // Unbinds only itself; if the symbol has since been bound to another object, that binding
    // stays.
    if (x && bound_name()->s_thing == (t_object *)x)
        bound_name()->s_thing = nullptr;   // nothing may reach a registry that is gone
}

long zundebug_isenabled(void)
{
    t_zundebug *x = instance();
    return x ? (long)x->z_enabledebug : 0;
}

t_err zundebug_setatoms(t_symbol *name, long ac, t_atom *av)
{
    if (!s_zundebug_class || !name)
        return ERR_GENERIC;
    zundebug_makeinstance();
    // A registry made just above starts with "enabledebug" 0, so the call that creates it still
    // ends in the error below.
    t_zundebug *x = enabled_instance();
    if (!x)
        return ERR_GENERIC;
    // The first use of a name adds the attribute and later uses go straight to setting it, so a
    // counter set three times is added once.
    if (!object_attr_get((t_object *)x, name)) {
        t_err err = object_addattr((t_object *)x, (t_object *)attribute_new(name->s_name, gensym("atom"), 0,
                                                                            nullptr, nullptr));
        if (err != ERR_NONE)
            return err;
    }
    return object_attr_setvalueof((t_object *)x, name, ac, av);
}

long zundebug_setformat(t_symbol *name, const char *fmt, ...)
{
    // Tested before any atoms are built, so a disabled registry costs no formatting. Unlike
    // zundebug_setatoms, this returns without trying to make a registry.
    if (!enabled_instance() || !fmt)
        return 0;
    long ac = 0;
    t_atom *av = nullptr;
    va_list args;
    va_start(args, fmt);
    t_err err = atom_setformat_va(&ac, &av, 0, fmt, args);
    va_end(args);
    if (err != ERR_NONE)
        return 0;
    return set_and_free(name, ac, av);
}

long zundebug_setparse(t_symbol *name, const char *text)
{
    if (!enabled_instance())
        return 0;
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    return set_and_free(name, ac, av);
}

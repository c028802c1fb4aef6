// Method objects: one method entry held by an object, so that methods can
// be kept in hash tables and carry attributes of their own.
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/class_internal.h"

#include <cstdarg>
#include <cstring>

#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// The object header comes first, so a pointer to the whole is also a valid t_object pointer. The
// casts in the accessors below rely on this and do not check the class.
struct t_method_object {
    t_object ob;
    t_messlist mess;
};

t_class *s_method_object_class = nullptr;

} // namespace

bool method_object_ready(void)
{
    return s_method_object_class != nullptr;
}

// Copies the entry, so the caller's may be a temporary, as in method_object_new. Returns null
// before method_object_init has run or when allocation fails.
t_object *method_object_new_messlist(t_messlist *m)
{
    if (!s_method_object_class)
        return nullptr;
    auto *mo = (t_method_object *)object_alloc(s_method_object_class);
    if (mo && m)
        mo->mess = *m;
    return (t_object *)mo;
}

t_object *method_object_new(method m, const char *name, ...)
{
    va_list ap;
    va_start(ap, name);
    t_messlist entry = messlist_entry_v(name, m, ap);
    va_end(ap);
    return method_object_new_messlist(&entry);
}

method method_object_getmethod(t_object *mo)
{
    return mo ? ((t_method_object *)mo)->mess.m_fun : nullptr;
}

void method_object_setmethod(t_object *mo, method m)
{
    if (mo)
        ((t_method_object *)mo)->mess.m_fun = m;
}

t_symbol *method_object_getname(t_object *mo)
{
    return mo ? ((t_method_object *)mo)->mess.m_sym : nullptr;
}

void method_object_setname(t_object *mo, t_symbol *s)
{
    if (mo)
        ((t_method_object *)mo)->mess.m_sym = s;
}

// Points into the object itself: writes through it change the method object, and it is valid only
// while that object lives.
t_messlist *method_object_getmesslist(t_object *mo)
{
    return mo ? &((t_method_object *)mo)->mess : nullptr;
}

// Replaces the whole entry, name and function included. A null on either side leaves everything as
// it was.
void method_object_setmesslist(t_object *mo, t_messlist *m)
{
    if (mo && m)
        ((t_method_object *)mo)->mess = *m;
}

void method_object_init(void)
{
    // A repeated call keeps the first class, which existing method objects already use.
    if (s_method_object_class)
        return;
    // The method object owns nothing, so it needs no free method and a
    // plain copy is a sound clone.
    t_class *c = class_new("method_object", (method)method_object_new, nullptr, sizeof(t_method_object),
                           nullptr, ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)object_clone_generic, "object_clone", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)method_object_getname, "getname", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)method_object_setname, "setname", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)method_object_getmesslist, "getmesslist", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)method_object_setmesslist, "setmesslist", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    // Set last, so that method_object_ready answers true, and method objects can be made, only
    // once the class has its methods and is registered.
    s_method_object_class = c;
}

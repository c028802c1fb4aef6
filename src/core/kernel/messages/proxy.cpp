// Proxy inlets: a small kernel object that receives what one of its owner's
// inlets delivers and calls the owner's own methods, making its inlet number
// known on the calling thread for the duration of the call.
#include "core/kernel/messages/proxy.h"

#include <mutex>

#include "core/kernel/objects/class.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/threads/systhread.h"

namespace {

t_messlist *s_proxy_messlist = nullptr;   // the class variable of "proxy"

// The proxy delivering on this thread, and its number. Kept per thread so
// that threads delivering through proxies of one object at once each read
// their own number.
t_systhread_key s_current_key;
t_systhread_key s_number_key;
std::once_flag s_init_once;

typedef void *(*fn_noarg)(void *);
typedef void *(*fn_long)(void *, t_atom_long);
typedef void *(*fn_double)(void *, double);
typedef void *(*fn_gimme)(void *, t_symbol *, long, t_atom *);

// Makes the proxy's number current for one call and puts back on leaving
// whatever was current before, so that a call through one proxy that leads
// to a call through another on the same thread sees the right number after
// the inner one returns. Nothing of the proxy is read on leaving: the owner
// may free it during the call.
class ProxyScope {
public:
    explicit ProxyScope(t_proxy *x)
        : m_location(x->p_location),
          m_saved_proxy(systhread_getspecific(s_current_key)),
          m_saved_number(systhread_getspecific(s_number_key))
    {
        if (m_location) {
            m_saved_location = *m_location;
            *m_location = x->p_num;
        }
        systhread_setspecific(s_current_key, x);
        systhread_setspecific(s_number_key, (void *)(t_ptr_int)x->p_num);
    }
    ~ProxyScope()
    {
        systhread_setspecific(s_current_key, m_saved_proxy);
        systhread_setspecific(s_number_key, m_saved_number);
        if (m_location)
            *m_location = m_saved_location;
    }
    ProxyScope(const ProxyScope &) = delete;
    ProxyScope &operator=(const ProxyScope &) = delete;

private:
    long *m_location;
    long m_saved_location = 0;
    void *m_saved_proxy;
    void *m_saved_number;
};

void not_understood(t_proxy *x, t_symbol *s)
{
    zun::error("%s doesn't understand \"%s\"", object_classname(x->p_owner)->s_name, s->s_name);
}

// ---- what a proxy does with each message ----

void proxy_bang(t_proxy *x)
{
    ProxyScope scope(x);
    if (x->p_bang)
        ((fn_noarg)x->p_bang)(x->p_owner);
    else
        not_understood(x, ps_bang);
}

void proxy_int(t_proxy *x, t_atom_long n)
{
    ProxyScope scope(x);
    if (x->p_int)
        ((fn_long)x->p_int)(x->p_owner, n);
    else
        not_understood(x, ps_int);
}

void proxy_float(t_proxy *x, double f)
{
    ProxyScope scope(x);
    if (x->p_float)
        ((fn_double)x->p_float)(x->p_owner, f);
    else
        not_understood(x, ps_float);
}

void proxy_list(t_proxy *x, t_symbol *, long ac, t_atom *av)
{
    ProxyScope scope(x);
    if (x->p_list)
        ((fn_gimme)x->p_list)(x->p_owner, ps_list, ac, av);
    else
        typedmess(x->p_owner, ps_list, ac, av);
}

void proxy_anything(t_proxy *x, t_symbol *s, long ac, t_atom *av)
{
    ProxyScope scope(x);
    if (x->p_map)
        object_method(x->p_owner, x->p_map, s, ac, av);
    else
        typedmess(x->p_owner, s, ac, av);
}

void proxy_anythingmap(t_proxy *x, t_symbol *map)
{
    x->p_map = map;
}

void proxy_classsetup(void *)
{
    c_new(gensym("proxy"), as_method(proxy_free), sizeof(t_proxy), 0, 0);
    addbang(as_method(proxy_bang));
    addint(as_method(proxy_int));
    addfloat(as_method(proxy_float));
    addlist(as_method(proxy_list));
    addanything(as_method(proxy_anything));
    addmess(as_method(proxy_anythingmap), "anythingmap", ATOMTYPE_SYMBOL, 0);
}

bool has_inlet_list(const t_object *x)
{
    return x && !ob_class(x)->c_tiny;
}

} // namespace

void proxy_init(void)
{
    std::call_once(s_init_once, [] {
        systhread_key_create(&s_current_key, nullptr);
        systhread_key_create(&s_number_key, nullptr);
        gensym("__proxy_getinlet__")->s_thing = (t_object *)(void *)proxy_getinlet;
    });
}

void *proxy_new(void *owner, long num, long *location)
{
    auto *o = (t_object *)owner;
    if (!o || !object_isalive(o) || !has_inlet_list(o)) {
        zun::error("proxy_new: bad owner");
        return nullptr;
    }
    proxy_init();
    auto *x = (t_proxy *)obj_new(&s_proxy_messlist, as_method(proxy_classsetup));
    if (!x)
        return nullptr;
    x->p_location = location;
    x->p_owner = o;
    x->p_num = num;
    x->p_int = zgetfn(o, ps_int);
    x->p_bang = zgetfn(o, ps_bang);
    x->p_float = zgetfn(o, ps_float);
    x->p_list = zgetfn(o, ps_list);
    x->p_map = nullptr;
    if (!c_inlet_new(o, x, nullptr, nullptr)) {
        freeobject((t_object *)x);
        return nullptr;
    }
    if (location)
        *location = 0;
    return x;
}

long proxy_getinlet(t_object *owner)
{
    proxy_init();
    auto *current = (t_object *)systhread_getspecific(s_current_key);
    if (!current || !has_inlet_list(owner))
        return 0;
    for (t_inlet *i = owner->o_inlet; i; i = i->i_next)
        if (i->i_who == current)
            return (long)(t_ptr_int)systhread_getspecific(s_number_key);
    return 0;
}

void proxy_free(t_proxy *x)
{
    // The inlet belongs to the owner and is freed with it; until then it
    // must not deliver to this proxy any more.
    if (!x || !x->p_owner || !object_isalive(x->p_owner) || !has_inlet_list(x->p_owner))
        return;
    for (t_inlet *i = x->p_owner->o_inlet; i; i = i->i_next)
        if (i->i_who == (t_object *)x)
            inlet_to(i, nullptr);
}

// Raw calls and method look-ups: object_method passes pointer-sized words to
// a method unchanged (the way the kernel and plug-ins call methods that are
// not callable by message), and getfn and its kin find a class's functions.
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/mess_internal.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/kernel/objects/class.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/class_internal.h"

namespace {

typedef void *(*rawfn)(void *, void *, void *, void *, void *, void *, void *, void *, void *, void *, void *,
                       void *, void *, void *, void *, void *, void *);

void *call_raw(method fn, void *x, void *const *w)
{
    return ((rawfn)fn)(x, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12], w[13],
                       w[14], w[15]);
}

constexpr uint32_t k_ruv_tag = 0x52555621;   // 'RUV!'

uint32_t header_tag(const t_object *x)
{
    uint32_t tag;
    memcpy(&tag, (x->o_messlist - 1)->m_type, sizeof(tag));
    return tag;
}

// The video extension's entry points, bound once it is loaded.
struct RuvBridge {
    bool ready = false;
    method fns[10] = {};
};
RuvBridge s_ruv;

const char *const k_ruv_names[10] = {
    "exp_ruv_object_method",        "exp_ruv_object_getmethod",     "exp_ruv_object_findregistered",
    "exp_zun_ruv_obex_ruvob_get",   "exp_zun_ruv_method_is_attr",   "exp_zun_ruv_obex_attrlist_get",
    "exp_ruv_mop_ioproc_tosym",     "exp_zun_ruv_classex_get",      "exp_zun_defer_method",
    "exp_zun_ruv_usurp_method",
};

bool is_bad_object(const t_object *x)
{
    return !x || !x->o_messlist || x->o_magic != OBJECT_MAGIC;
}

method lookup_fn(t_object *x, t_symbol *s)
{
    t_messlist *m = class_fastmess(ob_class(x), s);
    return m ? m->m_fun : nullptr;
}

// Dispatch of a raw call to a new-style object.
void *method_newstyle(t_object *x, t_symbol *s, void *const *w, bool *handled)
{
    *handled = true;
    t_class *c = ob_class(x);
    if (t_messlist *m = class_mess(c, s))
        return call_raw(m->m_fun, x, w);
    void *attr = nullptr;
    long get = 0;
    if (method accessor = object_attr_method(x, s, &attr, &get)) {
        void *result = ((void *(*)(void *, void *, void *, void *, void *, void *, void *, void *, void *, void *,
                                   void *, void *, void *, void *, void *, void *, void *, void *))accessor)(
            x, attr, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12], w[13], w[14],
            w[15]);
        if (!get)
            object_notify(x, gensym("attr_modified"), attr);
        return result;
    }
    if (method decorator = lookup_fn(x, gensym("decorator"))) {
        auto *inner = (t_object *)((void *(*)(void *, t_symbol *))decorator)(x, s);
        if (inner)
            return object_method_imp(inner, s, w);
    }
    if (s == gensym("getvalueof"))
        return (void *)(t_ptr_int)object_getvalueof_default(x, (long *)w[0], (t_atom **)w[1]);
    *handled = false;
    return nullptr;
}

} // namespace

void *object_method_imp(void *obj, t_symbol *s, void *const *w)
{
    auto *x = (t_object *)obj;
    if (!s) {
        object_warn(nullptr, "trying to call NULL method");
        return nullptr;
    }
    if (!x || !x->o_messlist) {
        object_warn(nullptr, "method %s called on invalid object", s->s_name);
        return nullptr;
    }
    uint32_t tag = header_tag(x);
    if (tag == MESSLIST_OBEX_TAG) {
        bool handled = false;
        void *result = method_newstyle(x, s, w, &handled);
        return result;
    }
    if (tag == k_ruv_tag && obex_ruv_init())
        return ((void *(*)(void *, t_symbol *, void *, void *, void *, void *, void *, void *, void *, void *,
                           void *, void *, void *, void *, void *, void *, void *, void *))s_ruv.fns[0])(
            x, s, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12], w[13], w[14],
            w[15]);
    if (s == g_mess_free.m_sym) {
        freeobject(x);
        return nullptr;
    }
    if (method fn = zgetfn(x, s); fn && fn != (method)nullfn)
        return call_raw(fn, x, w);
    return nullptr;
}

long obex_ruv_init(void)
{
    if (s_ruv.ready)
        return 1;
    t_object *ruvola = gensym("ruvola")->s_thing;
    if (!ruvola || is_bad_object(ruvola))
        return 0;
    for (int i = 0; i < 10; i++)
        if (!(s_ruv.fns[i] = lookup_fn(ruvola, gensym(k_ruv_names[i]))))
            return 0;
    s_ruv.ready = true;
    return 1;
}

void *obex_ruv_object_findregistered(t_symbol *name)
{
    if (!name || !obex_ruv_init())
        return nullptr;
    return ((void *(*)(t_symbol *))s_ruv.fns[2])(name);
}

void *obex_ruv_object_method_imp(void *x, t_symbol *s, void *const *w)
{
    if (!x || !s || !obex_ruv_init())
        return nullptr;
    return ((void *(*)(void *, t_symbol *, void *, void *, void *, void *, void *, void *, void *, void *, void *,
                       void *, void *, void *, void *, void *, void *, void *))s_ruv.fns[0])(
        x, s, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12], w[13], w[14], w[15]);
}

void *nullfn(void)
{
    return nullptr;
}

method getfn(t_object *x, t_symbol *s)
{
    if (is_bad_object(x)) {
        bug("getfn (%s): corrupt object", s ? s->s_name : "");
        return (method)nullfn;
    }
    if (method fn = lookup_fn(x, s))
        return fn;
    object_error(x, "doesn't understand \"%s\"", s->s_name);
    return (method)nullfn;
}

method egetfn(t_object *x, t_symbol *s)
{
    if (is_bad_object(x)) {
        bug("egetfn (%s): corrupt object", s ? s->s_name : "");
        return (method)nullfn;
    }
    method fn = lookup_fn(x, s);
    return fn ? fn : (method)nullfn;
}

method zgetfn(t_object *x, t_symbol *s)
{
    if (is_bad_object(x)) {
        bug("zgetfn (%s): corrupt object", s ? s->s_name : "");
        return (method)nullfn;
    }
    return lookup_fn(x, s);
}

t_messlist *getml(t_messlist *list, t_symbol *s)
{
    for (t_messlist *m = list; m && m->m_sym; m++)
        if (m->m_sym == s)
            return m;
    return nullptr;
}

method object_getmethod(void *obj, t_symbol *s)
{
    auto *x = (t_object *)obj;
    if (!x || !x->o_messlist)
        return (method)method_false;
    uint32_t tag = header_tag(x);
    if (tag == MESSLIST_OBEX_TAG) {
        method fn = class_method(ob_class(x), s);
        if (fn != (method)method_false)
            return fn;
        void *attr = nullptr;
        long get = 0;
        if (method accessor = object_attr_method(x, s, &attr, &get))
            return accessor;
        return (method)method_false;
    }
    if (tag == k_ruv_tag && obex_ruv_init())
        return (method)((void *(*)(void *, t_symbol *))s_ruv.fns[1])(x, s);
    if (s == g_mess_free.m_sym)
        return (method)freeobject;
    return zgetfn(x, s);
}

t_object *object_getmethod_object(t_object *x, t_symbol *s)
{
    t_object *methods = nullptr;
    if (object_obex_lookup(x, gensym("methods"), &methods) == 0 && methods) {
        t_object *mo = nullptr;
        if (hashtab_lookup((t_hashtab *)methods, s, &mo) == 0 && mo)
            return mo;
    }
    return class_getmethod_object(object_class(x), s);
}

t_err object_getvalueof_default(t_object *x, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_INVALID_PTR;
    if (*ac <= 0 || !*av) {
        *av = (t_atom *)sysmem_newptr(sizeof(t_atom));
        if (!*av)
            return ERR_OUT_OF_MEM;
    }
    *ac = 1;
    char text[512];
    snprintf(text, sizeof(text), "object (%s)", object_classname(x)->s_name);
    (*av)->a_type = ATOMTYPE_SYMBOL;
    (*av)->a_w.w_sym = gensym(text);
    return ERR_NONE;
}

void *vfun(t_object *x, method fn, void *value, const char *types, ...)
{
    constexpr int k_max = 64;
    t_atom atoms[k_max];
    long n = 0;
    va_list ap;
    va_start(ap, types);
    for (const char *t = types; t && *t && n < k_max; t++) {
        t_atom &a = atoms[n];
        switch (*t) {
        case 'f':
            a.a_type = ATOMTYPE_FLOAT;
            a.a_w.w_float = (t_atom_float)va_arg(ap, double);
            break;
        case 'l':
            a.a_type = ATOMTYPE_LONG;
            a.a_w.w_long = (t_atom_long)va_arg(ap, long);
            break;
        case 's':
            a.a_type = ATOMTYPE_SYMBOL;
            a.a_w.w_sym = va_arg(ap, t_symbol *);
            break;
        case 'o':
            a.a_type = ATOMTYPE_OBJECT;
            a.a_w.w_obj = va_arg(ap, t_object *);
            break;
        default:
            continue;
        }
        n++;
    }
    va_end(ap);
    return ((void *(*)(void *, void *, long, t_atom *))fn)(x, value, n, atoms);
}

// The pack class: values arriving at its inlets are stored into typed
// elements, and a message at the left inlet sends them out as one list (or
// as a message when the first element is a symbol). Made through the
// creation table as "pack" and "list"; takes part in preset capture.
#include "internals/lists/lists.h"
#include "internals/lists/lists_internal.h"

#include <algorithm>

#include "core/kernel/messages/assist.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/memory/sysmem.h"
#include "internals/builtin_internal.h"
#include "core/kernel/messages/proxy.h"

namespace {

struct t_pack {
    t_object p_ob;
    long p_count;          // elements, one inlet each
    t_atom *p_elems;       // typed by the arguments; owned
    void **p_proxies;      // the inlets after the first (index 0 unused); owned
    long p_inletnum;       // written by the proxies while they deliver
    t_outlet *p_out;
};

t_messlist *pack_class = nullptr;

// Stores v into an element, converted to the element's type.
void pack_store(t_atom *e, const t_atom *v)
{
    switch (e->a_type) {
    case ATOMTYPE_LONG:
        e->a_w.w_long = builtin_atomlong(v);
        return;
    case ATOMTYPE_FLOAT:
        e->a_w.w_float = builtin_atomfloat(v);
        return;
    default:
        e->a_w.w_sym = v->a_type == ATOMTYPE_SYMBOL ? v->a_w.w_sym : ps_nothing;
        return;
    }
}

// Stores atoms into consecutive elements from first on; what does not fit is dropped.
void pack_storeatoms(t_pack *x, long first, long argc, const t_atom *argv)
{
    long n = std::min(argc, x->p_count - first);
    for (long i = 0; i < n; i++)
        pack_store(x->p_elems + first + i, argv + i);
}

void pack_out(t_pack *x)
{
    t_atom *e = x->p_elems;
    if (e[0].a_type == ATOMTYPE_SYMBOL)
        outlet_anything(x->p_out, e[0].a_w.w_sym, (short)(x->p_count - 1), e + 1);
    else
        outlet_list(x->p_out, ps_list, (short)x->p_count, e);
}

void pack_bang(t_pack *x)
{
    if (proxy_getinlet(&x->p_ob) == 0)
        pack_out(x);
}

void pack_storeone(t_pack *x, const t_atom *v)
{
    long inlet = proxy_getinlet(&x->p_ob);
    pack_store(x->p_elems + inlet, v);
    if (inlet == 0)
        pack_out(x);
}

void pack_int(t_pack *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    pack_storeone(x, &a);
}

void pack_float(t_pack *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    pack_storeone(x, &a);
}

void pack_symbol(t_pack *x, t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s);
    pack_storeone(x, &a);
}

void pack_list(t_pack *x, t_symbol *, long argc, t_atom *argv)
{
    long inlet = proxy_getinlet(&x->p_ob);
    pack_storeatoms(x, inlet, argc, argv);
    if (inlet == 0)
        pack_out(x);
}

void pack_set(t_pack *x, t_symbol *, long argc, t_atom *argv)
{
    pack_storeatoms(x, proxy_getinlet(&x->p_ob), argc, argv);
}

// A message: its name goes into the element of its inlet, its atoms into
// the elements after it.
void pack_anything(t_pack *x, t_symbol *s, long argc, t_atom *argv)
{
    if (s == ps_list) {
        pack_list(x, s, argc, argv);
        return;
    }
    long inlet = proxy_getinlet(&x->p_ob);
    t_atom name;
    atom_setsym(&name, s);
    pack_store(x->p_elems + inlet, &name);
    pack_storeatoms(x, inlet + 1, argc, argv);
    if (inlet == 0)
        pack_out(x);
}

void pack_nth(t_pack *x, t_atom_long n)
{
    if (n < 1 || n > x->p_count)
        return;
    const t_atom &e = x->p_elems[n - 1];
    if (e.a_type == ATOMTYPE_LONG)
        outlet_int(x->p_out, e.a_w.w_long);
    else if (e.a_type == ATOMTYPE_FLOAT)
        outlet_float(x->p_out, e.a_w.w_float);
    else
        outlet_anything(x->p_out, e.a_w.w_sym, 0, nullptr);
}

// Sends the list straight to the object bound to a name.
void pack_send(t_pack *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || argv[0].a_type != ATOMTYPE_SYMBOL) {
        object_error(&x->p_ob, "missing or incorrect arguments to send");
        return;
    }
    if (proxy_getinlet(&x->p_ob) != 0)
        return;
    t_object *target = argv[0].a_w.w_sym->s_thing;
    if (!target || !object_isalive(target))
        return;
    t_atom *e = x->p_elems;
    if (e[0].a_type == ATOMTYPE_SYMBOL) {
        typedmess(target, e[0].a_w.w_sym, x->p_count - 1, e + 1);
        return;
    }
    if (t_messlist *m = typedmess_lookup(target, ps_list, 1))
        typedmess_fun(target, m, ps_list, x->p_count, e);
}

// While a preset is being recorded: one entry with this object, its class
// name and its list.
void pack_preset(t_pack *x)
{
    static t_symbol *const preset = gensym("_preset");
    t_object *b = preset->s_thing;
    if (!b || !object_isalive(b))
        return;
    long n = x->p_count + 3;
    auto *entry = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
    if (!entry)
        return;
    atom_setobj(entry, x);
    atom_setsym(entry + 1, object_classname(x));
    atom_setsym(entry + 2, ps_list);
    std::copy_n(x->p_elems, x->p_count, entry + 3);
    binbuf_insert((t_binbuf *)b, nullptr, n, entry);
    sysmem_freeptr(entry);
}

void pack_assist(t_pack *x, void *, long kind, long index, char *s)
{
    if (kind != ASSIST_KIND_INLET) {
        builtin_assist(s, "Combined list from Inputs");
        return;
    }
    const char *type = index >= 0 && index < x->p_count ? arg_typesym(x->p_elems + index) : "???";
    if (index == 0)
        builtin_assist(s, "%s to be Element 1 In List, Causes Output", type);
    else
        builtin_assist(s, "%s to be Element %ld In List", type, index + 1);
}

void pack_free(t_pack *x)
{
    if (x->p_proxies) {
        for (long i = 1; i < x->p_count; i++)
            if (x->p_proxies[i])
                object_free(x->p_proxies[i]);
        sysmem_freeptr(x->p_proxies);
    }
    sysmem_freeptr(x->p_elems);
}

} // namespace

const char *arg_typesym(const t_atom *a)
{
    switch (a->a_type) {
    case ATOMTYPE_LONG: return "int";
    case ATOMTYPE_FLOAT: return "float";
    case ATOMTYPE_SYMBOL: return "symbol";
    default: return "???";
    }
}

void c_pack(void *)
{
    c_new(gensym("pack"), (method)pack_free, sizeof(t_pack), 0, 0);
    c_addmess((method)pack_bang, ps_bang, 0);
    c_addmess((method)pack_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)pack_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)pack_symbol, ps_symbol, ATOMTYPE_SYMBOL, 0);
    c_addmess((method)pack_list, ps_list, ATOMTYPE_GIMME, 0);
    c_addmess((method)pack_set, ps_set, ATOMTYPE_GIMME, 0);
    c_addmess((method)pack_anything, ps_anything, ATOMTYPE_GIMME, 0);
    c_addmess((method)pack_nth, gensym("nth"), ATOMTYPE_LONG, 0);
    c_addmess((method)pack_send, gensym("send"), ATOMTYPE_GIMME, 0);
    c_addmess((method)pack_preset, gensym("preset"), 0);
    c_addmess((method)pack_assist, ps_assist, ATOMTYPE_CANT, 0);
    c_addmess((method)stdinletinfo, gensym("inletinfo"), ATOMTYPE_CANT, 0);
}

void *pack_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (t_pack *)box_obj_new(&pack_class, (method)c_pack);
    if (!x)
        return nullptr;
    x->p_count = 0;
    x->p_inletnum = 0;
    long room = std::max(argc, 2L);
    x->p_elems = (t_atom *)sysmem_newptrclear(room * (long)sizeof(t_atom));
    x->p_proxies = (void **)sysmem_newptrclear(room * (long)sizeof(void *));
    if (!x->p_elems || !x->p_proxies) {
        object_free(x);
        return nullptr;
    }
    x->p_count = unpack_hackargs(argc, argv, x->p_elems);
    x->p_out = outlet_new(x, nullptr);
    for (long i = x->p_count - 1; i >= 1; i--)
        x->p_proxies[i] = proxy_new(x, i, &x->p_inletnum);
    return x;
}

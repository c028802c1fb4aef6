// The trigger class ("trigger", "t"): one incoming message becomes one
// output per argument, sent from the rightmost outlet to the leftmost, each
// converted to the kind its argument names or replaced by a constant.
#include "internals/lists/lists.h"

#include <cstdio>
#include <cstring>

#include "core/kernel/base/strings.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/memory/sysmem.h"
#include "internals/builtin_internal.h"
#include "core/kernel/messages/atom_runtime.h"

namespace {

// What an element sends.
enum : short {
    TRIG_BANG = -1,
    TRIG_PASS = 0,      // the input as it came (numbers and messages)
    TRIG_CINT = 1,      // a constant
    TRIG_CFLOAT = 2,
    TRIG_CSYM = 3,
    TRIG_INT = 5,       // the input converted
    TRIG_FLOAT = 6,
    TRIG_SYMBOL = 7,
    TRIG_LIST = 8,
};

struct t_trigelem {
    short t_kind;
    union word t_value;    // the constant of TRIG_CINT .. TRIG_CSYM
    t_outlet *t_out;
};

struct t_trigger {
    t_object t_ob;
    long t_count;
    t_trigelem *t_elems;   // element i belongs to outlet i from the left; owned
};

// An incoming message as the elements read it.
struct t_triginput {
    t_atom_long number;
    float fvalue;
    t_symbol *name;
    t_symbol *selector;
    long count;            // atoms; -1 for an int, -2 for a float
    t_atom *atoms;
    short kind;            // 1 int, 2 float, 3 bang or a message, else a list's first atom type
};

t_messlist *trigger_class = nullptr;

// An element that sends the input as a message: with its atoms under its
// selector, or its name alone.
void trigger_message(t_outlet *out, const t_triginput &in)
{
    if (in.count > 0)
        outlet_anything(out, in.selector, (short)in.count, in.atoms);
    else
        outlet_anything(out, in.name, 0, nullptr);
}

void trigger_sendlist(t_outlet *out, const t_triginput &in)
{
    if (in.count > 0) {
        if (in.selector == ps_nothing)
            outlet_list(out, ps_list, (short)in.count, in.atoms);
        else
            outlet_anything(out, in.selector, (short)in.count, in.atoms);
    } else if (in.count == -2) {
        outlet_float(out, in.fvalue);
    } else if (in.count == -1) {
        outlet_int(out, in.number);
    } else {
        outlet_anything(out, in.selector, 0, nullptr);
    }
}

void trigger_pass(t_outlet *out, const t_triginput &in)
{
    switch (in.kind) {
    case 1: outlet_int(out, in.number); return;
    case 2: outlet_float(out, in.fvalue); return;
    case 3: trigger_message(out, in); return;
    default: return;
    }
}

void trigger_iterate(t_trigger *x, const t_triginput &in)
{
    for (long i = x->t_count - 1; i >= 0; i--) {
        const t_trigelem &e = x->t_elems[i];
        switch (e.t_kind) {
        case TRIG_CINT: outlet_int(e.t_out, e.t_value.w_long); break;
        case TRIG_CFLOAT: outlet_float(e.t_out, e.t_value.w_float); break;
        case TRIG_CSYM: outlet_anything(e.t_out, e.t_value.w_sym, 0, nullptr); break;
        case TRIG_INT: outlet_int(e.t_out, in.number); break;
        case TRIG_FLOAT: outlet_float(e.t_out, in.fvalue); break;
        case TRIG_SYMBOL: trigger_message(e.t_out, in); break;
        case TRIG_LIST: trigger_sendlist(e.t_out, in); break;
        case TRIG_PASS: trigger_pass(e.t_out, in); break;
        default: outlet_bang(e.t_out); break;
        }
    }
}

void trigger_int(t_trigger *x, t_atom_long n)
{
    trigger_iterate(x, {n, (float)n, ps_nothing, ps_nothing, -1, nullptr, 1});
}

void trigger_float(t_trigger *x, double f)
{
    trigger_iterate(x, {float_to_long(f), (float)f, ps_nothing, ps_nothing, -2, nullptr, 2});
}

void trigger_bang(t_trigger *x)
{
    trigger_iterate(x, {0, 0.0f, ps_bang, ps_bang, 0, nullptr, 3});
}

void trigger_list(t_trigger *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc <= 0)
        return;
    t_triginput in{0, 0.0f, ps_nothing, ps_nothing, argc, argv, argv[0].a_type};
    const t_atom &first = argv[0];
    if (first.a_type == ATOMTYPE_FLOAT) {
        in.number = float_to_long(first.a_w.w_float);
        in.fvalue = first.a_w.w_float;
    } else if (first.a_type == ATOMTYPE_LONG) {
        in.number = first.a_w.w_long;
        in.fvalue = (float)first.a_w.w_long;
    } else if (first.a_type == ATOMTYPE_SYMBOL) {
        in.name = first.a_w.w_sym;
    }
    trigger_iterate(x, in);
}

void trigger_anything(t_trigger *x, t_symbol *s, long argc, t_atom *argv)
{
    trigger_iterate(x, {0, 0.0f, s, s, argc, argv, 3});
}

void trigger_assist(t_trigger *x, void *, long kind, long index, char *s)
{
    if (kind == ASSIST_KIND_INLET) {
        builtin_assist(s, "Message to be Fanned to Multiple Outputs");
        return;
    }
    if (index < 0 || index >= x->t_count)
        return;
    const t_trigelem &e = x->t_elems[index];
    char what[256];
    switch (e.t_kind) {
    case TRIG_CINT: snprintf(what, sizeof what, "%ld", (long)e.t_value.w_long); break;
    case TRIG_CFLOAT: snprintf_zero(what, sizeof what, "%f", e.t_value.w_float); break;
    case TRIG_CSYM: snprintf(what, sizeof what, "%s", e.t_value.w_sym->s_name); break;
    case TRIG_INT: snprintf(what, sizeof what, "int"); break;
    case TRIG_FLOAT: snprintf(what, sizeof what, "float"); break;
    case TRIG_SYMBOL: snprintf(what, sizeof what, "symbol"); break;
    case TRIG_LIST: snprintf(what, sizeof what, "list"); break;
    case TRIG_PASS: snprintf(what, sizeof what, "anything"); break;
    default: snprintf(what, sizeof what, "bang"); break;
    }
    builtin_assist(s, "Output Order %ld (%s)", x->t_count - index, what);
}

void trigger_free(t_trigger *x)
{
    sysmem_freeptr(x->t_elems);
}

// The element an argument makes; false for an argument that makes none.
bool trigger_element(const t_atom &a, t_trigelem *e)
{
    *e = {TRIG_BANG, {}, nullptr};
    if (a.a_type == ATOMTYPE_LONG || a.a_type == ATOMTYPE_FLOAT) {
        e->t_kind = a.a_type == ATOMTYPE_LONG ? TRIG_CINT : TRIG_CFLOAT;
        e->t_value = a.a_w;
        return true;
    }
    if (a.a_type != ATOMTYPE_SYMBOL)
        return false;
    const char *text = a.a_w.w_sym->s_name;
    if (text[0] && !text[1]) {
        switch (text[0]) {
        case 'i': e->t_kind = TRIG_INT; return true;
        case 'f': e->t_kind = TRIG_FLOAT; return true;
        case 'b': e->t_kind = TRIG_BANG; return true;
        case 's': e->t_kind = TRIG_SYMBOL; return true;
        case 'l': e->t_kind = TRIG_LIST; return true;
        default: break;
        }
    }
    if (text[0] == '#' && text[1] >= '0' && text[1] <= '9') {
        e->t_kind = TRIG_PASS;
        return true;
    }
    e->t_kind = TRIG_CSYM;
    e->t_value = a.a_w;
    return true;
}

// The message an element's outlet is declared for, or null. An outlet
// declared for a message caches each receiver's method for it; "get..."
// constants are queries that receivers answer in other ways, so theirs is not.
t_symbol *trigger_outlettype(const t_trigelem &e)
{
    switch (e.t_kind) {
    case TRIG_INT:
    case TRIG_CINT: return ps_int;
    case TRIG_FLOAT:
    case TRIG_CFLOAT: return ps_float;
    case TRIG_BANG: return ps_bang;
    case TRIG_CSYM: return strncmp(e.t_value.w_sym->s_name, "get", 3) ? e.t_value.w_sym : nullptr;
    default: return nullptr;
    }
}

} // namespace

void c_trigger(void *)
{
    c_new(gensym("trigger"), (method)trigger_free, sizeof(t_trigger), 0, 0);
    c_addmess((method)trigger_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)trigger_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)trigger_bang, ps_bang, 0);
    c_addmess((method)trigger_list, ps_list, ATOMTYPE_GIMME, 0);
    c_addmess((method)trigger_anything, ps_anything, ATOMTYPE_GIMME, 0);
    c_addmess((method)trigger_assist, ps_assist, ATOMTYPE_CANT, 0);
}

void *trigger_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (t_trigger *)box_obj_new(&trigger_class, (method)c_trigger);
    if (!x)
        return nullptr;
    long room = argc > 2 ? argc : 2;
    x->t_elems = (t_trigelem *)sysmem_newptrclear(room * (long)sizeof(t_trigelem));
    if (!x->t_elems) {
        object_free(x);
        return nullptr;
    }
    if (argc <= 0) {
        // Two int elements whose outlets are declared for nothing.
        x->t_elems[0] = x->t_elems[1] = {TRIG_INT, {}, nullptr};
        x->t_count = 2;
        for (long i = 1; i >= 0; i--)
            x->t_elems[i].t_out = c_outlet_new(&x->t_ob, nullptr);
        return x;
    }
    for (long i = 0; i < argc; i++)
        if (trigger_element(argv[i], x->t_elems + x->t_count))
            x->t_count++;
    for (long i = x->t_count - 1; i >= 0; i--)
        x->t_elems[i].t_out = c_outlet_new(&x->t_ob, trigger_outlettype(x->t_elems[i]));
    return x;
}

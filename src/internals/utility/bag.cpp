// The bag class: an unordered collection of ints. The left inlet adds or
// removes (by the mode the right inlet sets); "bang" sends every value,
// newest first.
#include "internals/utility/utility.h"

#include <algorithm>
#include <deque>
#include <new>

#include "core/kernel/base/post.h"
#include "core/kernel/messages/assist.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "internals/builtin_internal.h"
#include "core/kernel/messages/atom_runtime.h"

namespace {

// Keeps a set of ints in a deque the object owns and sends them, or their count, to the outlet or
// to a named object. The right inlet stores a mode through bag_in1, and that mode decides whether
// the next int or float in the left inlet is added or removed, so the order in which the two
// inlets are fed matters. Values join at the front and bag_cut takes them from the back, so the
// deque's order is the order of arrival.
struct t_bag {
    t_object b_ob;
    t_atom_long b_mode;                 // non-zero adds, 0 removes
    std::deque<t_atom_long> *b_values;  // newest at the front; owned
    long b_dups;                        // duplicates allowed
    t_outlet *b_out;
};

t_messlist *bag_class = nullptr;

void bag_int(t_bag *x, t_atom_long n)
{
    auto &v = *x->b_values;
    // The search runs from the newest value, so with duplicates a removal takes the newest copy:
    // 5, 7, 5 put in and then 5 removed leaves 7 in front of the first 5.
    auto found = std::find(v.begin(), v.end(), n);
    if (x->b_mode) {
        // Without duplicates, a value already held keeps its old place; it is not moved to the
        // front.
        if (x->b_dups || found == v.end())
            v.push_front(n);
    } else if (found != v.end()) {
        v.erase(found);
    }
}

void bag_float(t_bag *x, double f)
{
    bag_int(x, float_to_long(f));
}

void bag_in1(t_bag *x, t_atom_long n)
{
    x->b_mode = n;
}

void bag_bang(t_bag *x)
{
    // A copy, so that what receivers send back into the bag cannot move
    // the values under the loop.
    const std::deque<t_atom_long> values = *x->b_values;
    for (t_atom_long n : values)
        if (!outlet_int(x->b_out, n))
            break;
}

void bag_cut(t_bag *x)
{
    if (x->b_values->empty())
        return;
    // The oldest value goes first: after 1, 2, 3 a cut sends 1. It is popped before it is sent, so
    // a receiver that messages the bag meanwhile finds it already gone.
    t_atom_long n = x->b_values->back();
    x->b_values->pop_back();
    outlet_int(x->b_out, n);
}

void bag_clear(t_bag *x)
{
    x->b_values->clear();
}

void bag_length(t_bag *x)
{
    outlet_int(x->b_out, (t_atom_long)x->b_values->size());
}

void bag_send(t_bag *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || argv[0].a_type != ATOMTYPE_SYMBOL) {
        object_error(&x->b_ob, "missing or incorrect arguments to send");
        return;
    }
    t_object *target = argv[0].a_w.w_sym->s_thing;
    if (!target || !object_isalive(target))
        return;
    t_atom a;
    // The name alone sends the whole bag, newest first; the name followed by the symbol "length"
    // sends only the count. Any other second argument sends nothing.
    if (argc == 1) {
        const std::deque<t_atom_long> values = *x->b_values;
        for (t_atom_long n : values) {
            atom_setlong(&a, n);
            typedmess(target, ps_int, 1, &a);
        }
    } else if (argv[1].a_type == ATOMTYPE_SYMBOL && argv[1].a_w.w_sym == gensym("length")) {
        atom_setlong(&a, (t_atom_long)x->b_values->size());
        typedmess(target, ps_int, 1, &a);
    }
}

void bag_assist(t_bag *, void *, long kind, long index, char *s)
{
    if (kind != ASSIST_KIND_INLET)
        builtin_assist(s, " Output for Items When bang is Received");
    else if (index == 0)
        builtin_assist(s, " list Adds Items, bang Dumps Items");
    else
        builtin_assist(s, " Item Value in List");
}

void bag_free(t_bag *x)
{
    // The pointer is null when bag_new could not allocate the deque; delete then does nothing.
    delete x->b_values;
}

} // namespace

void c_bag(void *)
{
    c_new(gensym("bag"), (method)bag_free, sizeof(t_bag), 0, 0);
    c_addmess((method)bag_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)bag_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)bag_in1, ps_in1, ATOMTYPE_LONG, 0);
    c_addmess((method)bag_bang, ps_bang, 0);
    c_addmess((method)bag_cut, gensym("cut"), 0);
    c_addmess((method)bag_clear, gensym("clear"), 0);
    c_addmess((method)bag_length, gensym("length"), 0);
    c_addmess((method)bag_send, gensym("send"), ATOMTYPE_GIMME, 0);
    c_addmess((method)stdinletinfo, gensym("inletinfo"), ATOMTYPE_CANT, 0);
    c_addmess((method)bag_assist, ps_assist, ATOMTYPE_CANT, 0);
}

void *bag_new(t_symbol *dups)
{
    auto *x = (t_bag *)box_obj_new(&bag_class, (method)c_bag);
    if (!x)
        return nullptr;
    x->b_values = new (std::nothrow) std::deque<t_atom_long>;
    if (!x->b_values) {
        object_free(x);
        return nullptr;
    }
    // The empty symbol ps_nothing counts as no argument.
    x->b_dups = dups && dups != ps_nothing;
    intin(x, 1);
    x->b_out = c_outlet_new(&x->b_ob, ps_int);
    return x;
}

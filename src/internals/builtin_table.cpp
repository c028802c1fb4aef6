// The rows of the creation table that make the built-in classes of this
// library, kept in one list so that the creation object files them all in
// the table's order.
#include "internals/builtin_table.h"

#include "core/kernel/objects/class.h"
#include "internals/expr/expr.h"
#include "internals/hubs/hubs.h"
#include "internals/keyboard/keyboard.h"
#include "internals/lists/lists.h"
#include "internals/numbers/numbers.h"
#include "internals/operators/operators.h"
#include "internals/patching/patching.h"
#include "internals/routing/routing.h"
#include "internals/timing/timing.h"
#include "internals/utility/picture.h"
#include "internals/utility/utility.h"

namespace {

// Short names for the argument types that fill most rows: G hands a constructor its arguments as
// one atom list, while DL and DF are a single long or float that may be left out when the box is
// typed.
constexpr short G = ATOMTYPE_GIMME;
constexpr short DL = ATOMTYPE_DEFLONG;
constexpr short DF = ATOMTYPE_DEFFLOAT;

// Each row pairs a box name with a constructor and its argument types. Types not written are zero,
// so {DL, DL} is stored as DL, DL, 0. The cast to method hides the constructor's real parameters
// from the compiler: a type list that doesn't match them still builds and fails only when a box is
// made, so change both together. A short name is a row of its own with the same constructor, as
// "t" and "trigger" are, and its types must be kept equal by hand.
const t_builtin_row k_rows[] = {
    {"picture", (method)qpicture_new, {G}},
    {"active", (method)active_new, {0}},
    {"print", (method)print_new, {G}},
    {"i", (method)integer_new, {DL}},
    {"int", (method)integer_new, {DL}},
    {"f", (method)real_new, {DF}},
    {"float", (method)real_new, {DF}},
    {"pack", (method)pack_new, {G}},
    {"unpack", (method)unpack_new, {G}},
    {"swap", (method)swap_new, {G}},
    {"fswap", (method)fswap_new, {G}},
    {"trigger", (method)trigger_new, {G}},
    {"t", (method)trigger_new, {G}},
    {"list", (method)pack_new, {G}},
    {"change", (method)change_new, {G}},
    {"+", (method)plus_new, {G}},
    {"-", (method)minus_new, {G}},
    {"*", (method)thymes_new, {G}},
    {"/", (method)div_new, {G}},
    {">", (method)gt_new, {G}},
    {">=", (method)ge_new, {G}},
    {"<", (method)lt_new, {G}},
    {"<=", (method)le_new, {G}},
    {"==", (method)ee_new, {G}},
    {"!=", (method)ne_new, {G}},
    {"&", (method)ba_new, {G}},
    {"|", (method)bo_new, {G}},
    {"&&", (method)la_new, {G}},
    {"||", (method)lo_new, {G}},
    {"%", (method)pc_new, {G}},
    {"<<", (method)ls_new, {G}},
    {">>", (method)rs_new, {G}},
    {"gate", (method)gate_new, {DL, DL}},
    {"random", (method)random_new, {DL, DL}},
    {"switch", (method)switch_new, {DL, DL}},
    {"send", (method)send_new, {ATOMTYPE_SYMBOL}},
    {"s", (method)send_new, {ATOMTYPE_SYMBOL}},
    {"receive", (method)receive_new, {ATOMTYPE_DEFSYM}},
    {"r", (method)receive_new, {ATOMTYPE_DEFSYM}},
    {"value", (method)value_new, {G}},
    {"v", (method)value_new, {G}},
    {"abs", (method)absval_new, {G}},
    {"bangbang", (method)bangbang_new, {DL}},
    {"b", (method)bangbang_new, {DL}},
    {"select", (method)select_new, {G}},
    {"sel", (method)select_new, {G}},
    {"expr", (method)c_expr_new, {G}},
    {"accum", (method)accumulate_new, {G}},
    {"bag", (method)bag_new, {ATOMTYPE_DEFSYM}},
    {"if", (method)ifthen_new, {G}},
    {"grab", (method)grab_new, {DL, ATOMTYPE_DEFSYM}},
    {"messfilt", (method)symroute_new, {G}},
    {"route", (method)route_new, {G}},
    {"error", (method)error_new, {DL}},
    {"setclock", (method)setclock_new, {G}},
    {"stripnote", (method)stripnote_new, {0}},
    {"pvar", (method)pvar_new, {G}},
    {"thispatcher", (method)thispatcher_new, {G}},
    {"pcontrol", (method)pcontrol_new, {G}},
    {"opened", (method)opened_new, {G}},
};

} // namespace

// Lends out the table itself, which lasts as long as the program and must not be freed.
const t_builtin_row *builtin_rows(long *count)
{
    // The table has no closing row, so a caller that passes null has no way to tell where it ends.
    if (count)
        *count = (long)(sizeof k_rows / sizeof k_rows[0]);
    return k_rows;
}

// Adds every row to c as a method, so that a message with a box's name, sent to an object of that
// class, runs the constructor.
void builtin_addrows(t_class *c)
{
    // The type list ends at its first zero. "gate" passes DL, DL, 0, 0 and stops at the third; the
    // fixed 0 at the end closes a row that uses all three types.
    for (const t_builtin_row &r : k_rows)
        class_addmethod(c, r.br_fun, r.br_name, r.br_types[0], r.br_types[1], r.br_types[2], 0);
}

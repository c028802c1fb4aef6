// Compiled as C11: every public header of the built-in objects, with an
// expression made, evaluated and read back through the plug-in entries and
// a table looked up, as a plug-in written in C would.
#include "internals/builtin_table.h"
#include "internals/expr/expr.h"
#include "internals/hubs/hubs.h"
#include "internals/keyboard/keyboard.h"
#include "internals/lists/lists.h"
#include "internals/numbers/numbers.h"
#include "internals/operators/operators.h"
#include "internals/patching/patching.h"
#include "internals/routing/routing.h"
#include "internals/freebang.h"
#include "internals/loadbang.h"
#include "internals/qnew.h"
#include "internals/table.h"
#include "internals/timing/timing.h"
#include "internals/utility/picture.h"
#include "internals/utility/utility.h"

#include "builtins_records.h"
#include "c_api.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

static void check_layouts(void)
{
#define C_API_SAME_SIZE(type) \
    c_api_check(sizeof(type) == c_api_cxx_sizeof(#type), "C and C++ size of " #type, __FILE__, __LINE__);
    C_API_BUILTINS_RECORDS(C_API_SAME_SIZE)
#undef C_API_SAME_SIZE
}

// $i1 * $f2 reports a long and a float inlet and multiplies what it is given.
static void expression_evaluated(void)
{
    t_atom text[3], types[EXPR_MAX_INLETS], in[2], result;
    atom_setsym(text, gensym("$i1"));
    atom_setsym(text + 1, gensym("*"));
    atom_setsym(text + 2, gensym("$f2"));
    t_expr *x = (t_expr *)expr_new(3, text, types);
    if (!C_API_CHECK(x != NULL))
        return;
    C_API_CHECK(types[0].a_type == ATOMTYPE_LONG && types[1].a_type == ATOMTYPE_FLOAT && types[2].a_type == ATOMTYPE_NONE);
    C_API_CHECK(x->exp_var[1].ex_type == EX_INLET_FLOAT);
    atom_setlong(in, 3);
    atom_setfloat(in + 1, 1.5f);
    C_API_CHECK(expr_eval(x, 2, in, &result) == 1);
    C_API_CHECK(result.a_type == ATOMTYPE_FLOAT && result.a_w.w_float == 4.5f);
    C_API_CHECK(expr_getclass() != NULL);
    object_free(x);
}

int c_api_builtins(void)
{
    int before = c_api_failures();
    check_layouts();
    expression_evaluated();
    t_atom_long **handle = NULL;
    long size = 0;
    C_API_CHECK(table_get(gensym("c_api_no_table"), &handle, &size) == -1 && table_dirty(gensym("c_api_no_table")) == -1);
    return c_api_failures() - before;
}

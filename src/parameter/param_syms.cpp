// The parameter layer's symbol variables and their making, the first step
// of the layer's set-up.
#include "parameter/param_syms_internal.h"

#include "core/kernel/objects/symbol.h"

#define PARAM_SYM(var, text) t_symbol *psym_##var = nullptr;
#include "parameter/param_syms.inc"
#undef PARAM_SYM

void param_syms_init(void)
{
    if (psym_methods)
        return;
#define PARAM_SYM(var, text) psym_##var = gensym(text);
#include "parameter/param_syms.inc"
#undef PARAM_SYM
}

// The patcher library's symbol variables and their start-up. Every file of
// the patcher and box families compares names against these variables.
#include "jpatcherlib/patcher/jpatcher_syms.h"

#include "core/kernel/objects/symbol.h"

#define JPATCHER_SYM(var, text) t_symbol *ps_##var = nullptr;
#include "jpatcherlib/patcher/jpatcher_syms.inc"
#undef JPATCHER_SYM

void jpatcher_syms_init(void)
{
#define JPATCHER_SYM(var, text) ps_##var = gensym(text);
#include "jpatcherlib/patcher/jpatcher_syms.inc"
#undef JPATCHER_SYM
}

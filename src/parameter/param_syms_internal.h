// The parameter layer's symbols: one variable per name that the layer
// compares by identity, "psym_" and the text's name (param_syms.inc lists
// them). Not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/base/types.h"

#define PARAM_SYM(var, text) extern t_symbol *psym_##var;
#include "parameter/param_syms.inc"
#undef PARAM_SYM

// Interns every text and fills its variable; the first step of the layer's
// set-up, later calls change nothing. Main thread.
void param_syms_init(void);

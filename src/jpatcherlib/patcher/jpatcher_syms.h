// The patcher library's symbols: one process-wide variable per name that
// patchers, boxes and cords compare by identity, so that no hot path interns
// a text. Each variable is "ps_" and the text ("ps_varname" holds "varname"),
// except ps_jp_position ("position") and ps__set ("set").
#pragma once

#include "core/kernel/base/types.h"

#define JPATCHER_SYM(var, text) ZUN_EXTERN t_symbol *ps_##var;
#include "jpatcherlib/patcher/jpatcher_syms.inc"
#undef JPATCHER_SYM

// Interns every text and fills its variable. Main thread, first step of the
// patcher library's start-up; later calls change nothing. Until it has run
// every variable is null.
ZUN_EXTERN void jpatcher_syms_init(void);

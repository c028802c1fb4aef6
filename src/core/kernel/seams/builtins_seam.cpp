// The seam through which the kernel, the scheduler and the patchers reach
// the built-in objects that take part in their work.
#include "core/kernel/seams/builtins_seam.h"

ZUN_SEAM_DEFINE(builtins, t_builtins_seam, k_builtins_seam_slots)

// The seam through which the kernel and the libraries above it read the
// application shell's state and settings and raise its alerts.
#include "core/kernel/seams/shell_seam.h"

ZUN_SEAM_DEFINE(shell, t_shell_seam, k_shell_seam_slots)

// The seam through which the kernel, the patchers and the shell reach the
// windows, menus and interface of the layers above them.
#include "core/kernel/seams/window_seam.h"

ZUN_SEAM_DEFINE(window, t_window_seam, k_window_seam_slots)

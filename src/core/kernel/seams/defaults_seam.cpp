// The seam through which class registration and object creation reach the
// object defaults of the application shell.
#include "core/kernel/seams/defaults_seam.h"

ZUN_SEAM_DEFINE(defaults, t_defaults_seam, k_defaults_seam_slots)

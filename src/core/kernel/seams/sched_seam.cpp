// The seam through which the kernel asks the scheduler about overdrive and
// hands it calls for the main thread.
#include "core/kernel/seams/sched_seam.h"

ZUN_SEAM_DEFINE(sched, t_sched_seam, k_sched_seam_slots)

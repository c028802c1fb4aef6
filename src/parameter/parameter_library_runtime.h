// The parameter layer's init and free pair and its steps: its set-up within
// the object system's start-up, before any patcher loads, and its part of
// the object system's shutdown. Not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/kernel_library_runtime.h"

// Sets the layer up once: its critical region, the classes "param_object",
// "param_global" (with its instance), "param_hub" and "param_tester", its
// symbols, and its answer to the patchers' parameter seam. Main thread.
void parameter_init(void);
// Frees the colour registrations, the host's colours and names and the
// critical region. Main thread, at shutdown.
void parameter_free(void);
// Brings the parameter layer up ("parameter_init"). A second call does
// nothing. Main thread.
void zun_parameter_init(void);
// Runs the parameter layer's shutdown step ("parameter_free"). Main thread.
void zun_parameter_free(void);
// The parameter layer's steps, for the program's start-up table.
t_zun_library &zun_parameter_library(void);

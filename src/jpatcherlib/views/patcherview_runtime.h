// Calls on patcher views for the runtime's own code, its tests and its
// benchmarks, beside the views' messages. Runtime only: not offered to
// plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/objects/object.h"

class PatcherComponent;

// The editing component of a patcher view; null for any other object.
// Main thread.
PatcherComponent *patcherview_editingcomponent(t_object *view);
// Sets the view's lock or presentation flag alone, as a view opened in that
// mode holds it; nothing else is told (a switch of a shown view tells its
// components and selections itself). Main thread.
void patcherview_setlockflag(t_object *view, bool locked);
void patcherview_setpresentationflag(t_object *view, bool presentation);

// Patcher views: the kernel objects of class "patcherview" (name space
// "nobox"), one per presentation of a patcher. A view owns its editing
// component and the holder (normally a window object) that puts it on
// screen, hands the patcher's notifications to the component, carries the
// view settings as attributes and answers the window while it closes. The
// patcher makes views with "makeview" and shows them with "vis". Main thread
// only.
#pragma once

#include "core/kernel/base/types.h"

// Registers the class "patcherview" in "nobox", setting the toolkit up the
// first time. A second call does nothing.
ZUN_EXTERN void patcherview_initclass(void);
// Sets the toolkit up for views: the platform's font name, the toolkit's
// default look, the application's look and feel and the shared tooltip
// window. Run once, by the class's set-up, only with a display.
ZUN_EXTERN void patcherview_initjuce(void);
// Deletes the tooltip window; run at quit.
ZUN_EXTERN void patcherview_uninitjuce(void);

// The view under a screen point (the innermost for a view inside a box), or null.
ZUN_EXTERN t_object *patcherview_findpatcherview(int x, int y);

// Tracking mode of the shared tooltip window: start and stop hide a tip
// showing; 0 before the window exists.
ZUN_EXTERN long patcherview_start_tooltip_tracking(void);
ZUN_EXTERN long patcherview_stop_tooltip_tracking(void);
// Sets tracking on or off without hiding anything.
ZUN_EXTERN void patcherview_set_tooltip_tracking(long on);
// Whether tracking is on; 0 before the window exists.
ZUN_EXTERN long patcherview_get_tooltip_tracking(void);
// Shows the tip of the toolkit component (a juce::Component) at the pointer
// now; the tooltip window, or null before it exists.
ZUN_EXTERN void *patcherview_track_tooltip_for_component(void *component);

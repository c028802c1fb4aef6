// What a point in a view hits in a box: an inlet or an outlet (in an
// unlocked patching view), the body, or nothing. The patcher's hit test and
// the box components ask it. Main thread.
#pragma once

#include "jpatcherlib/patcher/box/jbox.h"

// The hit codes.
enum {
    JBOX_HITNOTHING = 0,
    JBOX_HITBODY = 1,
    JBOX_HITINLET = 2,
    JBOX_HITOUTLET = 3
};

// Hit-tests the canvas point (x, y) against the box as the view shows it
// (no view: an unlocked patching view): the code into *code and, for a
// port, its index into *index (-1 otherwise); either pointer may be null.
ZUN_EXTERN void jbox_hittest(t_jbox *b, t_object *view, double x, double y, long *code, long *index);

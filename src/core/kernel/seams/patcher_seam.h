// What the libraries below the patchers ask about them: which patcher holds
// an object or a patcher, the outermost one, where a cord's inlet sits, and
// showing an error in a patcher's window. The patcher library answers; its
// init installs its table once the patcher classes are made.
// For the runtime's own layers, not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "core/kernel/base/types.h"

struct t_patcher_seam {
    // The patcher that holds the object. Null: no object is in a patcher.
    t_object *(*getpatcher)(t_object *x);
    // The patcher that holds the patcher (its "parentpatcher"), or null at
    // the top. Null: every patcher is a top-level patcher.
    t_object *(*getparent)(t_object *patcher);
    // The outermost patcher of a patcher. Null: a patcher is its own top.
    t_object *(*toppatcher)(t_object *patcher);
    // The patcher position of the inlet that a connection's receiver stands
    // for. Null: every inlet is at (0, 0), so sorting keeps the order.
    void (*inlet_loc)(t_object *patcher, t_object *receiver, double *x, double *y);
    // Shows an error of the object in the window of its patcher; false when
    // the object is in no patcher. Null (or false): the error is posted as
    // usual.
    bool (*error_obtrusive)(t_object *x, const char *text);
    // Shows an error in a patcher's window until the user clears it, then
    // sends owner "errordismissed" with n. Null: the text is posted as an
    // error of x and stays until "errordismissed" reaches the owner.
    void (*error_obtrusive_owner)(t_object *patcher, t_object *x, const char *text, t_object *owner, long n);
};
inline constexpr const char *k_patcher_seam_slots[] = {"getpatcher", "getparent",       "toppatcher",
                                                       "inlet_loc",  "error_obtrusive", "error_obtrusive_owner"};
ZUN_SEAM_DECLARE(patcher, t_patcher_seam)

// The patcher holding the object, or null (through the seam).
t_object *patcher_of(t_object *x);
// The parent of the patcher, or null (through the seam).
t_object *patcher_parent(t_object *patcher);

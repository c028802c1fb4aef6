// Assistance texts: the standard answer to "inletinfo" and the hover texts
// of inlets and outlets formatted from a string list resource. Any thread;
// the caller owns the buffers.
#pragma once

#include "core/kernel/base/types.h"

// Kinds of assist_string: an inlet's text or an outlet's.
enum ZUN_ENUM_TYPE(long) {
    ASSIST_INLET = 1,
    ASSIST_OUTLET = 2,
};

// The usual "inletinfo" answer, every inlet but the leftmost is cold: sets
// *flag to 1 for any index other than 0 and leaves it alone for index 0.
ZUN_EXTERN void stdinletinfo(void *x, void *ignored, long index, char *flag);

// Formats item (index + firstinlet) of the string list listid for an inlet
// (kind 1), else item (index + firstoutlet), printf-style with the further
// arguments into buffer, which must be large enough. A missing list or item
// formats an empty text. Returns what the formatting returns (-1 for a
// null buffer).
ZUN_EXTERN long assist_string(long listid, long kind, long index, long firstinlet, long firstoutlet,
                              char *buffer, ...);

// Old entry points kept for plug-ins; they do nothing.
ZUN_EXTERN void stdassist(void *x, ...);
ZUN_EXTERN void assist_text(void *x, ...);
ZUN_EXTERN void assist_sprintf(void *x, ...);
ZUN_EXTERN void helpstring(void *x, ...);

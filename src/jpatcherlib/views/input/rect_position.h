// Placing a rectangle on the screen: a palette or pop-up window put next to
// a point or an anchor rectangle, then kept inside the usable area of the
// display that holds the point, 10 pixels in from its edges. Main thread.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/graphics/jgraphics_types.h"

// Flags of rect_positionrect, applied in the order of the list, each
// overwriting what an earlier one set.
enum {
    RECT_POSITION_CENTERX = 0x01,        // x centred on the point
    RECT_POSITION_CENTERY = 0x02,        // y centred on the point
    RECT_POSITION_BELOW = 0x04,          // margin below the point
    RECT_POSITION_ABOVE = 0x08,          // margin above the point
    RECT_POSITION_LEFTOF = 0x10,         // margin left of the point
    RECT_POSITION_RIGHTOF = 0x20,        // margin right of the point
    RECT_POSITION_ALIGNRIGHT = 0x40,     // right edges with the anchor's
    RECT_POSITION_ALIGNLEFT = 0x100,     // left edges with the anchor's
    RECT_POSITION_ALIGNTOP = 0x200,      // top edges with the anchor's
    RECT_POSITION_ALIGNBOTTOM = 0x80,    // bottom edges with the anchor's
};

// Moves r (its size stays) next to the point, or with the point (-1, -1)
// next to the anchor's centre, as the flags say, then into the usable area
// of the point's display.
ZUN_EXTERN void rect_positionrect(t_rect anchor, t_pt pt, t_rect *r, long flags, long margin);
// The same within a given usable area (tests, and callers that know it).
ZUN_EXTERN void rect_positionrect_inarea(t_rect anchor, t_pt pt, t_rect *r, long flags, long margin,
                                         const t_rect *area);

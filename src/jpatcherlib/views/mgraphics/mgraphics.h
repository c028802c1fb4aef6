// The mgraphics object: a box class of a plug-in draws by sending it
// messages, each naming one drawing-context call with its numbers as atoms,
// in pixels or in relative units (origin at the centre of the box's area,
// one unit half its height, y growing upward). Main thread only, like all
// drawing: the context it draws on is the one the client paints into.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/graphics/jgraphics_types.h"

// The object record.
typedef struct _mgraphics {
    t_object m_ob;
    void *m_obex;             // the object's extension
    t_atom_long autosketch;   // kept for the client; 1 at creation, 0 after "init"
    t_atom_long autopaint;    // kept for the client; 0 at creation, 1 after "init"
    t_atom_long autofill;     // nonzero: rectangles and ellipses are filled as they are added
    t_atom_long relative_coords;   // nonzero: coordinates in and out are relative units
    t_jgraphics *jgraphics;   // the context drawn on, borrowed; null between paints
    t_object *box;            // the client's box, which "redraw" repaints
    t_atom_long size[2];      // the client's drawing area in pixels: width, height
} t_mgraphics;

// Makes the class "mgraphics" in "nobox" with its drawing table; later
// calls do nothing. Main thread, at start-up.
ZUN_EXTERN void mgraphics_initclass(void);
// A new object for the box held by the first atom (the class made first when
// needed); null when it cannot be made. Freed with object_free.
ZUN_EXTERN t_mgraphics *mgraphics_new(t_symbol *s, long ac, t_atom *av);

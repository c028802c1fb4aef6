// Cached paint layers of boxes: a box draws part of its look once into an
// offscreen image and copies the image on later paints until the layer is
// invalidated. Layers live in the box's component of each view, made at that
// view's zoom (images at most at zoom 4, scaled beyond). The usual sequence
// in a "paint" method: start; when a context comes back, draw into it in
// canvas units and end; then always paint the layer. Main thread only:
// start, end and paint inside a paint method, invalidate and remove anywhere.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/graphics/jgraphics_types.h"

// A context to draw the layer into (the layer's; end it with
// jbox_end_layer), or null when the cached image is still valid or cannot
// be made. A width or height of 0 takes the box rectangle's.
ZUN_EXTERN t_jgraphics *jbox_start_layer(t_object *box, t_object *view, t_symbol *name, double width,
                                         double height);
// Releases the context start made; 0, or -1 when there was none.
ZUN_EXTERN t_err jbox_end_layer(t_object *box, t_object *view, t_symbol *name);
// Draws the layer's image into the view's current context at (x, y); 0, or
// -1 when nothing was drawn.
ZUN_EXTERN t_err jbox_paint_layer(t_object *box, t_object *view, t_symbol *name, double x, double y);
// Marks the named layer (every layer for a null name) invalid in the view,
// or in every view of the box's patcher for a null view; the last view's
// answer (-1: no component or no such layer), 0 when there was no view.
ZUN_EXTERN t_err jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *name);
// Deletes the named layer, in one view or every view as above; the last
// view's answer, -1 when the component has no layers yet.
ZUN_EXTERN t_err jbox_remove_layer(t_object *box, t_object *view, t_symbol *name);

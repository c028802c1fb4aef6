// Drawing contexts: their life cycle, the stack of saved states, groups
// drawn aside and painted back, and the source that fills and strokes use
// (a pattern, or a solid colour through the colour transform). Boxes, views
// and plug-ins draw through them.
//
// A context has three coordinate spaces: user space (what callers pass),
// device space (user space through the user matrix; the current path is
// kept there) and the target's space (device space through the device
// transform, set at creation for zoom and position). Main thread only.
#pragma once

#include "jpatcherlib/graphics/jgraphics_types.h"

// ---- Life cycle.
// A new context (one reference) drawing into the surface with an identity
// device transform; a null surface gets a 1 x 1 ARGB surface that the
// context alone holds. Null when that surface cannot be made (reported).
ZUN_EXTERN t_jgraphics *jgraphics_create(t_jsurface *target);
// jgraphics_create, then a device transform scaling by zoom both ways.
ZUN_EXTERN t_jgraphics *jgraphics_create_zoomed(t_jsurface *target, double zoom);
// Adds a reference; returns the context.
ZUN_EXTERN t_jgraphics *jgraphics_reference(t_jgraphics *g);
// Drops a reference; at the last one frees the states, the path and the
// context's reference to its target. The references left (0 when freed).
ZUN_EXTERN long jgraphics_destroy(t_jgraphics *g);

// ---- The state stack. The current path is neither saved nor restored.
// Pushes a copy of the current state (and saves the target's clip and origin).
ZUN_EXTERN void jgraphics_save(t_jgraphics *g);
// Makes the last saved state current again; nothing when none was saved.
// Each save must be matched by a restore before the target is used by others.
ZUN_EXTERN void jgraphics_restore(t_jgraphics *g);
// Saves, then sends drawing into a new transparent surface of the target's
// size, until the matching pop.
ZUN_EXTERN void jgraphics_push_group(t_jgraphics *g);
// Ends the group: a new image pattern of what was drawn (one reference, the
// caller's), placed so that painting it shows the drawing where it was
// made. Without a group, a pattern of the current surface.
ZUN_EXTERN t_jpattern *jgraphics_pop_group(t_jgraphics *g);
// jgraphics_pop_group, making the pattern the source.
ZUN_EXTERN void jgraphics_pop_group_to_source(t_jgraphics *g);

// ---- The source.
// Makes the pattern the source (adding a reference; null: no source, and
// fills use the colour set last) and records the user matrix as its space.
// The current source again changes nothing.
ZUN_EXTERN void jgraphics_set_source(t_jgraphics *g, t_jpattern *source);
// A solid source of the colour through the colour transform; the fast calls
// and image drawing use it too (clamped to 0-1).
ZUN_EXTERN void jgraphics_set_source_rgba(t_jgraphics *g, double red, double green, double blue, double alpha);
// jgraphics_set_source_rgba with alpha 1.
ZUN_EXTERN void jgraphics_set_source_rgb(t_jgraphics *g, double red, double green, double blue);
// jgraphics_set_source_rgba with the record's components; nothing for a null
// context or colour.
ZUN_EXTERN void jgraphics_set_source_jrgba(t_jgraphics *g, const t_jrgba *rgba);
// An image pattern of the surface at offset (0, 0) as the source.
ZUN_EXTERN void jgraphics_set_source_surface(t_jgraphics *g, t_jsurface *s);
// One of the shared patterns as the source: index 0, a one-pixel black and
// white checkerboard repeated; other indexes change nothing.
ZUN_EXTERN void jgraphics_set_source_shared(t_jgraphics *g, long index);
// Multiplies the colour transform's red, green, blue and alpha scales by the values.
ZUN_EXTERN void jgraphics_scale_source_rgba(t_jgraphics *g, double red, double green, double blue, double alpha);
// Adds the values to the colour transform's red, green, blue and alpha offsets.
ZUN_EXTERN void jgraphics_translate_source_rgba(t_jgraphics *g, double red, double green, double blue,
                                                double alpha);

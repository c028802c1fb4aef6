// How a patch cord is drawn, pulses and is probed. A table from connection
// types to painters decides the style: cords whose outlet (traced up
// through subpatcher inlets) or inlet has no type with a painter are drawn
// as a thin line in the cord's colour, "signal", "ruv_matrix" and
// "ruv_gl_texture" cords as thick lines with a dashed overlay; the same
// entry gives the margin of the cord's bounds around its path. A view draws
// a cord by sending it "paint" (view, selected) while its drawing context
// is the view's current one. A pulsing cord is redrawn by its views every
// 250 ms with the next of six widths; a probe asks the object at the cord's
// source for the value flowing through it. Main thread only.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/geometry.h"

struct _jpatchline;

// Draws a cord into the view's current drawing context.
typedef void (*t_jpatchline_paintfn)(struct _jpatchline *l, t_object *view, long selected);

// Registers the painter, line width and bounds margin of a connection type,
// replacing the type's entry when there is one (cords drawn by it keep it,
// with the new values). The table is made on first use.
ZUN_EXTERN void jpatchline_addpaintmethod(t_symbol *type, t_jpatchline_paintfn fn, double width, double margin);
// Chooses the cord's paint entry again from its connection type, else its
// "defpaintmethod"; no entry when neither has a painter.
ZUN_EXTERN void jpatchline_initpaintmethod(struct _jpatchline *l);
// The connection type: the traced type of the cord's outlet, else the type
// of its inlet, else null.
ZUN_EXTERN t_symbol *jpatchline_gettype(struct _jpatchline *l);
// Draws the cord ("paint"): nothing without the view's current context or a
// path.
ZUN_EXTERN void jpatchline_paint(struct _jpatchline *l, t_object *view, long selected);

// The patcher's "default_sigplcolor" and "default_matrixplcolor".
ZUN_EXTERN void jpatchline_getsignalcolor(struct _jpatchline *l, t_jrgba *color);
ZUN_EXTERN void jpatchline_getmatrixcolor(struct _jpatchline *l, t_jrgba *color);

// Pulsing: the flag "pulsate" sets, and the phase (0 to 5) the views
// advance while it is set.
ZUN_EXTERN long jpatchline_get_pulsate(struct _jpatchline *l);
ZUN_EXTERN long jpatchline_get_pulsephase(struct _jpatchline *l);
// Stores the phase, wrapped into 0 to 5.
ZUN_EXTERN void jpatchline_set_pulsephase(struct _jpatchline *l, long phase);
// The width of the current phase: 1, 2, 3, 4, 2, 1.
ZUN_EXTERN double jpatchline_get_pulsewidth(struct _jpatchline *l);
// The colour of the current phase: the stored colour at width 1, else the
// pulse red darkened by 0.05 a width step, with the stored colour's alpha.
ZUN_EXTERN void jpatchline_get_pulsecolor(struct _jpatchline *l, t_jrgba *color);

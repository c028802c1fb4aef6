// The accessor interface of boxes: one getter or setter per box attribute,
// each through the kernel's attribute interface, so the box class decides
// what a read or write does. The rectangle calls and the font getters are
// in jbox_rect.h, the colour, hint text, annotation and relations in jbox.h.
// Result codes and value shapes as in jpatcher_accessors.h. Main thread.
#pragma once

#include "jpatcherlib/patcher/box/jbox.h"

// ---- Rectangles, positions and sizes (four or two float atoms).
ZUN_EXTERN t_err jbox_set_patching_rect(t_jbox *b, const t_rect *r);
ZUN_EXTERN t_err jbox_get_presentation_rect(t_jbox *b, t_rect *r);
ZUN_EXTERN t_err jbox_set_presentation_rect(t_jbox *b, const t_rect *r);
// Sets the rectangle the view uses (as jbox_get_rect_for_view picks it).
ZUN_EXTERN t_err jbox_set_rect_for_view(t_jbox *b, t_object *view, const t_rect *r);
// 0 when two values were read, else -1 (output untouched).
ZUN_EXTERN t_err jbox_get_patching_position(t_jbox *b, t_pt *pos);
ZUN_EXTERN t_err jbox_get_presentation_position(t_jbox *b, t_pt *pos);
ZUN_EXTERN t_err jbox_get_patching_size(t_jbox *b, t_size *size);
ZUN_EXTERN t_err jbox_get_presentation_size(t_jbox *b, t_size *size);
ZUN_EXTERN t_err jbox_set_patching_position(t_jbox *b, const t_pt *pos);
ZUN_EXTERN t_err jbox_set_presentation_position(t_jbox *b, const t_pt *pos);
ZUN_EXTERN t_err jbox_set_patching_size(t_jbox *b, const t_size *size);
ZUN_EXTERN t_err jbox_set_presentation_size(t_jbox *b, const t_size *size);
// Set the presentation value, then the patching value; the first error
// stops and is returned.
ZUN_EXTERN t_err jbox_set_rect(t_jbox *b, const t_rect *r);
ZUN_EXTERN t_err jbox_set_position(t_jbox *b, const t_pt *pos);

// ---- Plain attributes.
ZUN_EXTERN t_symbol *jbox_get_zunclass(t_jbox *b);
ZUN_EXTERN long jbox_get_hidden(t_jbox *b);
ZUN_EXTERN t_err jbox_set_fontname(t_jbox *b, t_symbol *name);
ZUN_EXTERN t_err jbox_set_fontsize(t_jbox *b, double size);
ZUN_EXTERN t_symbol *jbox_get_hint(t_jbox *b);
ZUN_EXTERN t_err jbox_set_hint(t_jbox *b, t_symbol *hint);
ZUN_EXTERN long jbox_get_hinttrack(t_jbox *b);
ZUN_EXTERN t_err jbox_set_hinttrack(t_jbox *b, long way);
ZUN_EXTERN t_jbox *jbox_get_prevobject(t_jbox *b);
ZUN_EXTERN t_err jbox_set_varname(t_jbox *b, t_symbol *name);
ZUN_EXTERN long jbox_get_canhilite(t_jbox *b);
ZUN_EXTERN long jbox_get_background(t_jbox *b);
ZUN_EXTERN long jbox_get_ignoreclick(t_jbox *b);
ZUN_EXTERN t_err jbox_set_ignoreclick(t_jbox *b, long way);
ZUN_EXTERN long jbox_get_drawfirstin(t_jbox *b);
ZUN_EXTERN long jbox_get_outline(t_jbox *b);
ZUN_EXTERN t_err jbox_set_outline(t_jbox *b, long way);
ZUN_EXTERN long jbox_get_growy(t_jbox *b);
ZUN_EXTERN long jbox_get_growboth(t_jbox *b);
ZUN_EXTERN long jbox_get_nogrow(t_jbox *b);
ZUN_EXTERN long jbox_get_drawinlast(t_jbox *b);
ZUN_EXTERN long jbox_get_mousedragdelta(t_jbox *b);
ZUN_EXTERN t_err jbox_set_mousedragdelta(t_jbox *b, long way);
ZUN_EXTERN long jbox_get_presentation(t_jbox *b);

// ---- Questions to the box.
// Sends "understands" with the message name; nonzero when the box's object
// has that message.
ZUN_EXTERN long jbox_get_understanding(t_jbox *b, t_symbol *msg);
// The box's completion object: null unless the "autocompletion" preference
// is on and the box's "autocompletion" method gives one.
ZUN_EXTERN t_object *jbox_get_autocompletion(t_jbox *b);
// The touched mark of the class of the box's object: set (nonzero flag) or
// cleared, and read as 0x10 or 0; a box without an object has none.
ZUN_EXTERN void jbox_set_touchedflag(t_jbox *b, long flag);
ZUN_EXTERN long jbox_get_touchedflag(t_jbox *b);
// The prototype name the box keeps (the empty symbol when none).
ZUN_EXTERN t_symbol *jbox_get_prototypename(t_jbox *b);
ZUN_EXTERN void jbox_set_prototypename(t_jbox *b, t_symbol *name);

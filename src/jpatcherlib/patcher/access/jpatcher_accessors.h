// The accessor interface of patchers, patch cords, patcher views, text
// fields and watchpoints, and the attribute helpers beneath it: one getter
// or setter per attribute, each reading or writing the named attribute
// through the kernel, so any object that has an attribute of that name
// answers, and its class decides what a read or write does. Box accessors
// are in box/jbox_accessors.h, the dictionary value functions in
// jpatcher_values.h. Call them on the main thread.
//
// Result codes: 0 success, -1 for a missing argument or a wrong number of
// values, otherwise the attribute's own error. Char attributes read as a
// signed 8-bit value widened to a long and are written truncated to 8 bits.
// Values travel as float atoms, so they come back at single precision.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/geometry.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"

// ---- Attribute helpers.
// Reads exactly four values into *color; -1 otherwise (color untouched).
ZUN_EXTERN t_err object_attr_getcolor(void *x, t_symbol *name, t_jrgba *color);
// Writes the four components as float atoms; -1 for a null object or colour.
ZUN_EXTERN t_err object_attr_setcolor(void *x, t_symbol *name, const t_jrgba *color);
// Reads exactly four values (x, y, width, height); -1 otherwise (r untouched).
ZUN_EXTERN t_err object_attr_get_rect(void *x, t_symbol *name, t_rect *r);
// Writes the rectangle as four float atoms; -1 for a null argument.
ZUN_EXTERN t_err object_attr_set_rect(void *x, t_symbol *name, const t_rect *r);
// Read exactly two values; -1 otherwise (output untouched).
ZUN_EXTERN t_err object_attr_getpt(void *x, t_symbol *name, t_pt *pt);
ZUN_EXTERN t_err object_attr_getsize(void *x, t_symbol *name, t_size *size);
// Write two float atoms; -1 for a null argument.
ZUN_EXTERN t_err object_attr_setpt(void *x, t_symbol *name, const t_pt *pt);
ZUN_EXTERN t_err object_attr_setsize(void *x, t_symbol *name, const t_size *size);
// An attribute getter for a colour kept as a t_jrgba: room for four atoms
// (atom_alloc_array) filled with the components as floats; 0, or -1.
ZUN_EXTERN t_err jrgba_attr_get(const t_jrgba *color, long *ac, t_atom **av);
// An attribute setter for such a colour: at least four atoms store the
// components; fewer give -1.
ZUN_EXTERN t_err jrgba_attr_set(t_jrgba *color, long ac, const t_atom *av);
// The colour of an entry of the old 48-entry palette, alpha 1.
ZUN_EXTERN void set_jrgba_from_palette_index(long index, t_jrgba *color);
// The index of the box colour that equals the colour at 16 bits, or -1.
ZUN_EXTERN long get_boxcolor_index_from_jrgba(const t_jrgba *color);

// ---- Patchers (declared in jpatcher.h: jpatcher_get_box, _firstview,
// _controller, _name, _title, _filename, _rect and the default font; in
// file/jpatcher_coll.h: jpatcher_get_collective).
ZUN_EXTERN long jpatcher_get_noedit(t_jpatcher *p);
ZUN_EXTERN long jpatcher_get_cansave(t_jpatcher *p);
ZUN_EXTERN long jpatcher_get_count(t_jpatcher *p);
ZUN_EXTERN long jpatcher_get_locked(t_jpatcher *p);
ZUN_EXTERN t_err jpatcher_set_locked(t_jpatcher *p, long locked);
ZUN_EXTERN long jpatcher_get_presentation(t_jpatcher *p);
ZUN_EXTERN t_err jpatcher_set_presentation(t_jpatcher *p, long way);
ZUN_EXTERN struct _jbox *jpatcher_get_firstobject(t_jpatcher *p);
ZUN_EXTERN struct _jbox *jpatcher_get_lastobject(t_jpatcher *p);
ZUN_EXTERN t_jpatchline *jpatcher_get_firstline(t_jpatcher *p);
ZUN_EXTERN t_err jpatcher_set_title(t_jpatcher *p, t_symbol *title);
ZUN_EXTERN t_err jpatcher_set_name(t_jpatcher *p, t_symbol *name);
// The "filepath" attribute: the folder's path name as a symbol.
ZUN_EXTERN t_symbol *jpatcher_get_filepath(t_jpatcher *p);
ZUN_EXTERN long jpatcher_get_dirty(t_jpatcher *p);
ZUN_EXTERN t_err jpatcher_set_dirty(t_jpatcher *p, long dirty);
ZUN_EXTERN long jpatcher_get_bglocked(t_jpatcher *p);
ZUN_EXTERN t_err jpatcher_set_bglocked(t_jpatcher *p, long way);
ZUN_EXTERN long jpatcher_get_bghidden(t_jpatcher *p);
ZUN_EXTERN t_err jpatcher_set_bghidden(t_jpatcher *p, long way);
ZUN_EXTERN long jpatcher_get_fghidden(t_jpatcher *p);
ZUN_EXTERN t_err jpatcher_set_fghidden(t_jpatcher *p, long way);
ZUN_EXTERN t_err jpatcher_get_bgcolor(t_jpatcher *p, t_jrgba *color);
ZUN_EXTERN t_err jpatcher_set_bgcolor(t_jpatcher *p, const t_jrgba *color);
ZUN_EXTERN t_err jpatcher_get_editing_bgcolor(t_jpatcher *p, t_jrgba *color);
// The grid size; either output may be null. -1 for a null patcher or unless
// exactly two values.
ZUN_EXTERN t_err jpatcher_get_gridsize(t_jpatcher *p, double *x, double *y);
// Sets the grid size as two float atoms; -1 for a null patcher.
ZUN_EXTERN t_err jpatcher_set_gridsize(t_jpatcher *p, double x, double y);
ZUN_EXTERN t_jpatcher *jpatcher_get_toppatcher(t_jpatcher *p);
ZUN_EXTERN t_symbol *jpatcher_get_zunclass(t_jpatcher *p);
ZUN_EXTERN t_symbol *jpatcher_get_parentclass(t_jpatcher *p);
ZUN_EXTERN t_err jpatcher_set_rect(t_jpatcher *p, const t_rect *r);
ZUN_EXTERN t_err jpatcher_get_defrect(t_jpatcher *p, t_rect *r);
ZUN_EXTERN t_err jpatcher_set_defrect(t_jpatcher *p, const t_rect *r);
ZUN_EXTERN t_err jpatcher_set_imprint(t_jpatcher *p, long way);
ZUN_EXTERN long jpatcher_get_fileversion(t_jpatcher *p);
// 1 when the object's class is "jpatcher", else 0.
ZUN_EXTERN long jpatcher_is_patcher(t_object *o);
// The patcher that contains this one, or null.
ZUN_EXTERN t_jpatcher *jpatcher_get_parentpatcher(t_jpatcher *p);
// The current patcher file version: 1.
ZUN_EXTERN long jpatcher_get_currentfileversion(void);

// ---- Patch cords (declared in jpatchline.h: the ends, "nextline",
// "hidden", "color", "wiretap", "nummidpoints").
// The first and last point; -1 for a null cord or unless exactly two values.
ZUN_EXTERN t_err jpatchline_get_startpoint(t_jpatchline *l, double *x, double *y);
ZUN_EXTERN t_err jpatchline_get_endpoint(t_jpatchline *l, double *x, double *y);
ZUN_EXTERN long jpatchline_get_pending(t_jpatchline *l);
ZUN_EXTERN double jpatchline_get_straightthresh(t_jpatchline *l);
ZUN_EXTERN t_err jpatchline_set_straightthresh(t_jpatchline *l, double threshold);
ZUN_EXTERN long jpatchline_get_straightstart(t_jpatchline *l);
ZUN_EXTERN long jpatchline_get_straightend(t_jpatchline *l);
ZUN_EXTERN t_err jpatchline_set_straightstart(t_jpatchline *l, long way);
ZUN_EXTERN t_err jpatchline_set_straightend(t_jpatchline *l, long way);

// ---- Watchpoints.
ZUN_EXTERN long wiretap_get_id(t_object *w);
ZUN_EXTERN long wiretap_get_flags(t_object *w);
ZUN_EXTERN t_err wiretap_set_flags(t_object *w, long flags);

// ---- Patcher views.
ZUN_EXTERN long patcherview_get_presentation(t_object *v);
ZUN_EXTERN t_err patcherview_set_presentation(t_object *v, long way);
ZUN_EXTERN long patcherview_get_visible(t_object *v);
ZUN_EXTERN t_err patcherview_set_visible(t_object *v, long way);
ZUN_EXTERN t_err patcherview_get_rect(t_object *v, t_rect *r);
ZUN_EXTERN t_err patcherview_set_rect(t_object *v, const t_rect *r);
ZUN_EXTERN long patcherview_get_locked(t_object *v);
ZUN_EXTERN t_err patcherview_set_locked(t_object *v, long locked);
ZUN_EXTERN double patcherview_get_zoomfactor(t_object *v);
ZUN_EXTERN t_err patcherview_set_zoomfactor(t_object *v, double zoom);
ZUN_EXTERN t_object *patcherview_get_nextview(t_object *v);
ZUN_EXTERN t_jpatcher *patcherview_get_patcher(t_object *v);
ZUN_EXTERN t_object *patcherview_get_topview(t_object *v);

// ---- Text fields of boxes.
ZUN_EXTERN t_object *textfield_get_owner(t_object *tf);
ZUN_EXTERN t_err textfield_get_textcolor(t_object *tf, t_jrgba *color);
ZUN_EXTERN t_err textfield_set_textcolor(t_object *tf, const t_jrgba *color);
ZUN_EXTERN t_err textfield_get_bgcolor(t_object *tf, t_jrgba *color);
ZUN_EXTERN t_err textfield_set_bgcolor(t_object *tf, const t_jrgba *color);
// The four margins in the attribute's order (left, top, right, bottom); any
// output may be null. -1 unless exactly four values.
ZUN_EXTERN t_err textfield_get_textmargins(t_object *tf, double *left, double *top, double *right, double *bottom);
// Sets the four margins; -1 for a null field.
ZUN_EXTERN t_err textfield_set_textmargins(t_object *tf, double left, double top, double right, double bottom);
ZUN_EXTERN long textfield_get_editonclick(t_object *tf);
ZUN_EXTERN t_err textfield_set_editonclick(t_object *tf, long way);
ZUN_EXTERN long textfield_get_selectallonedit(t_object *tf);
ZUN_EXTERN t_err textfield_set_selectallonedit(t_object *tf, long way);
ZUN_EXTERN long textfield_get_noactivate(t_object *tf);
ZUN_EXTERN t_err textfield_set_noactivate(t_object *tf, long way);
ZUN_EXTERN long textfield_get_readonly(t_object *tf);
ZUN_EXTERN t_err textfield_set_readonly(t_object *tf, long way);
ZUN_EXTERN long textfield_get_wordwrap(t_object *tf);
ZUN_EXTERN t_err textfield_set_wordwrap(t_object *tf, long way);
ZUN_EXTERN long textfield_get_useellipsis(t_object *tf);
ZUN_EXTERN t_err textfield_set_useellipsis(t_object *tf, long way);
ZUN_EXTERN long textfield_get_autoscroll(t_object *tf);
ZUN_EXTERN t_err textfield_set_autoscroll(t_object *tf, long way);
ZUN_EXTERN long textfield_get_wantsreturn(t_object *tf);
ZUN_EXTERN t_err textfield_set_wantsreturn(t_object *tf, long way);
ZUN_EXTERN long textfield_get_wantstab(t_object *tf);
ZUN_EXTERN t_err textfield_set_wantstab(t_object *tf, long way);
ZUN_EXTERN long textfield_get_underline(t_object *tf);
ZUN_EXTERN t_err textfield_set_underline(t_object *tf, long way);
ZUN_EXTERN long textfield_get_justification(t_object *tf);
ZUN_EXTERN t_err textfield_set_justification(t_object *tf, long justification);
ZUN_EXTERN long textfield_get_autofixwidth(t_object *tf);
ZUN_EXTERN t_err textfield_set_autofixwidth(t_object *tf, long way);
ZUN_EXTERN t_symbol *textfield_get_emptytext(t_object *tf);
ZUN_EXTERN t_err textfield_set_emptytext(t_object *tf, t_symbol *text);

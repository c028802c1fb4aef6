// Box rectangles and sizing: the patching and presentation rectangles, the
// constraints a proposed rectangle passes (the class's veto, minimum and
// maximum sizes, the room the text needs), fitting a text box to its text,
// fonts, and the small geometry queries. Rectangles are named by the symbols
// "patching_rect" and "presentation_rect"; every change is announced to the
// views by a box notification of that name. Main thread.
#pragma once

#include "jpatcherlib/patcher/box/jbox.h"

// Copies the named rectangle; any other name leaves *r untouched.
ZUN_EXTERN void jbox_getrect(t_jbox *b, t_symbol *which, t_rect *r);
// Constrains and stores the named rectangle; nothing for an unchanged value
// or another name. Port positions follow the patching rectangle.
ZUN_EXTERN void jbox_setrect(t_jbox *b, t_symbol *which, double x, double y, double width, double height);
// Replaces x, y, width and height of the current rectangle by the first one to
// four atoms, then jbox_setrect.
ZUN_EXTERN void jbox_setrect_fromatoms(t_jbox *b, t_symbol *which, long argc, t_atom *argv);
// Constrains a proposed rectangle in place (the class's "oksize", the
// "patching_size" minimum and maximum, the text's needs).
ZUN_EXTERN void jbox_checksize(t_jbox *b, t_symbol *which, t_rect *r);
// Re-applies the constraints to the patching rectangle, and to the
// presentation rectangle when the box is in the presentation.
ZUN_EXTERN void jbox_validaterects(t_jbox *b);
// The rectangle name that message arguments pick (a view, a name or none);
// *view receives a view given as an object (may be null).
ZUN_EXTERN t_symbol *jbox_whichviewrect(t_jbox *b, long argc, t_atom *argv, t_object **view);
// Nonzero when the named rectangle overlaps r (the box's must have a positive size).
ZUN_EXTERN long jbox_intersectsrect(t_jbox *b, t_symbol *which, const t_rect *r);
// -1 when the point lies in the named rectangle (left and top edges in), else 0.
ZUN_EXTERN long jbox_intersectspt(t_jbox *b, t_symbol *which, const t_pt *pt);
// The patching rectangle; the rectangle a view uses ("presentation_rect"
// when the view is in presentation mode, else "patching_rect", also for a
// null view). 0, or -1 (r untouched) unless the attribute gives four values.
ZUN_EXTERN t_err jbox_get_patching_rect(t_jbox *b, t_rect *r);
ZUN_EXTERN t_err jbox_get_rect_for_view(t_jbox *b, t_object *view, t_rect *r);
// The rectangle attribute of that name, read or written through the
// attribute as four float atoms; 0, -1 for a missing argument or value
// count, else the attribute's error.
ZUN_EXTERN t_err jbox_get_rect_for_sym(t_jbox *b, t_symbol *which, t_rect *r);
ZUN_EXTERN t_err jbox_set_rect_for_sym(t_jbox *b, t_symbol *which, const t_rect *r);
// Sets "presentation_size", then "patching_size"; the first error stops and
// is returned.
ZUN_EXTERN t_err jbox_set_size(t_jbox *b, const t_size *size);

// ---- Texts and fonts (a box without a text field ignores the text calls).
// Sends the text to the text field and asks for a full redraw.
ZUN_EXTERN void jbox_settext(t_jbox *b, const char *text);
// Renders the box text and hands it to the text field; with lock nonzero the
// rendering holds the global critical region (any thread may then call).
ZUN_EXTERN void jbox_updatetextfield_safe(t_jbox *b, long lock);
ZUN_EXTERN void jbox_updatetextfield(t_jbox *b);
// Store one font property (the others kept) and announce "fontchanged".
ZUN_EXTERN void jbox_setfontname(t_jbox *b, t_symbol *name);
ZUN_EXTERN void jbox_setfontsize(t_jbox *b, double size);
ZUN_EXTERN void jbox_setfontface(t_jbox *b, long face);
ZUN_EXTERN void jbox_updatefont(t_jbox *b, t_symbol *name, double size, long face);
// Re-applies the size constraints, notifies "fontchanged", asks for a redraw.
ZUN_EXTERN void jbox_fontchanged(t_jbox *b);
// Old-style font change (message "bfont"): a size above 0, then "fontchanged".
ZUN_EXTERN void jbox_bfont(t_jbox *b, long size, long number);
// The named rectangle's line count and the ratio of the laid-out text width
// to the box width (message "measuretext"); 0 and 0 without a text field.
ZUN_EXTERN void jbox_measuretext(t_jbox *b, t_symbol *which, long *lines, double *ratio);
// Re-lines to the count and sets the width to the laid-out width divided by
// the ratio, rounded up (0 keeps the width) (message "fontfixwidth").
ZUN_EXTERN void jbox_fontfixwidth(t_jbox *b, t_symbol *which, long lines, double ratio);
// The font name and size attributes.
ZUN_EXTERN t_symbol *jbox_get_fontname(t_jbox *b);
ZUN_EXTERN double jbox_get_fontsize(t_jbox *b);
// Fits the named rectangle's height (and width where needed) to a number of
// text lines (0: one line, trying a wider box first).
ZUN_EXTERN void jbox_reline(t_jbox *b, t_symbol *which, long linecount);
// Fits the width to the text (message "bfixwidth" of text boxes): a view or
// rectangle name may be given.
ZUN_EXTERN void jbox_bfixwidth(t_jbox *b, t_symbol *s, long argc, t_atom *argv);
// Sets the named rectangle with the font scaled by the ratio of the new to
// the old height and the text laid out again in as many lines; a box
// without a text field, or one that grows both ways, only takes the
// rectangle.
ZUN_EXTERN void jbox_setrect_scalefontsize(t_jbox *b, t_symbol *which, const t_rect *r);
// "bfixwidth" of boxes without text: the class prototype's size.
ZUN_EXTERN void jbox_set_to_defaultsize(t_jbox *b, t_symbol *s, long argc, t_atom *argv);

// Private to the patcher library (patchers, boxes and cords); not offered to
// plug-ins, and may change. What the box files share: notifying a box's
// views, the box palette, the frozen-attribute steps of making a box, and
// the live box count. C++ only.
#pragma once

#include <string>

#include "jpatcherlib/patcher/box/jbox.h"

#include <string>

struct dictionary;
struct _attr;

// The box notification key for the box's patcher (nothing without one).
void jbox_notifyviews(t_jbox *b, t_symbol *key);
// The 16 box palette colours, from index 0.
const t_jrgba &jbox_palette(long index);
// The number of live boxes.
long jbox_instances(void);
// The held object's class, or the box's own.
t_class *jbox_heldclass(t_jbox *b);
// Reading a box dictionary back: instance attributes, attributes to freeze,
// saved attribute-attributes (kept until jbox_ready applies them).
void jbox_getinstanceattributes(t_jbox *b, struct dictionary *d);
void jbox_markfrozenattributes(t_jbox *b, struct dictionary *d);
void jbox_cacheattrattributes(t_jbox *b, struct dictionary *d);
void jbox_process_frozen_pendingattrs(t_jbox *b);
void jbox_getattrattributes(t_jbox *b);
// The patcher's "arguments" atoms (an abstraction's or subpatcher's); count 0
// when it has none. The atoms belong to the caller (sysmem_freeptr).
long jbox_patcherarguments(t_jbox *b, t_atom **av);
// Replaces the box text's argument placeholders by the patcher's arguments,
// keeping the unreplaced text as the box's "frozen_text".
void jbox_replacetextargs(t_jbox *b, long argc, t_atom *argv);
// Replaces argument placeholders in the dictionary's entries; what changed
// is kept under "replaced_args" and the attributes are marked frozen.
void jbox_replacedictionaryargs(t_jbox *b, struct dictionary *d, long argc, t_atom *argv);
// The font and text-colour attribute setters and getter (jbox_rect.cpp).
t_err jbox_attr_set_fontname(t_object *x, struct _attr *a, long ac, t_atom *av);
t_err jbox_attr_set_fontface(t_object *x, struct _attr *a, long ac, t_atom *av);
t_err jbox_attr_set_fontsize(t_object *x, struct _attr *a, long ac, t_atom *av);
t_err jbox_attr_set_textcolor(t_object *x, struct _attr *a, long ac, t_atom *av);
t_err jbox_attr_get_textcolor(t_object *x, struct _attr *a, long *ac, t_atom **av);
// The box text as one line of text (empty for none).
std::string jbox_atombuf_string(struct atombuf *text);
// A box whose text is its box text gets its text field when something first
// asks for it (a view, an edit, jbox_get_textfield): until then these bits
// of b_textfieldstate say how the field is to be made.
enum : int32_t {
    JBOX_FIELD_PENDING = 1,       // the field is still to make
    JBOX_FIELD_READY = 2,         // jbox_ready has run: the field is made ready
    JBOX_FIELD_NEWOBJ = 4,        // the object box's edit settings apply
    JBOX_FIELD_RETURN_ENTERS = 8, // ... with a return that ends the edit
};
// True when the box has a text field, made or still to make.
bool jbox_hastextfield(const t_jbox *b);
// The box's text field measured as "getlayoutinfo" measures it (one line
// at least), without making a field still to make; false without a field.
bool jbox_textfield_layoutinfo(t_jbox *b, double *width, double *height, long *lines, double *minwidth,
                               double *needheight);
// Gives an object box's text field its edit settings (jnewobj.cpp).
void jnewobj_setup_textfield(t_object *field, bool return_enters);
// Removes the box's "frozen_text" and frees its string.
void jbox_clearfrozentext(t_jbox *b);

// Colour records: filling, copying and comparing them, clamping, conversion
// to and from atoms and colour attributes, and the setters that object
// classes install for their colour attributes. Any thread, as far as the
// objects involved allow.
#pragma once

#include "jpatcherlib/graphics/jgraphics_types.h"
#include "core/kernel/containers/attr.h"

// Fills the record; returns it.
ZUN_EXTERN t_jrgba *jrgba_set(t_jrgba *c, double red, double green, double blue, double alpha);
// Copies the four components when both records are given; 1 when a source
// was given, else 0.
ZUN_EXTERN long jrgba_copy(t_jrgba *dest, const t_jrgba *src);
// 1 when both are given and all four components are exactly equal, else 0.
ZUN_EXTERN long jrgba_compare(const t_jrgba *a, const t_jrgba *b);
// Clamps each component to 0-1 in place.
ZUN_EXTERN void jgraphics_clip_rgba(t_jrgba *c);
// Writes the four components as four float atoms into argv (room for four).
ZUN_EXTERN void jrgba_to_atoms(const t_jrgba *c, t_atom *argv);
// Red, green and blue from the first three atoms, alpha from the fourth or 1;
// 0, or -1 (record untouched) for fewer than three atoms.
ZUN_EXTERN t_err atoms_to_jrgba(long argc, const t_atom *argv, t_jrgba *c);
// Reads up to four values of the attribute into the record (alpha 1 when
// exactly three came); 0 when a value was read, 1 when none.
ZUN_EXTERN t_err object_attr_getjrgba(void *ob, t_symbol *attrname, t_jrgba *c);
// Sets the attribute to the four components; the attribute setter's result.
ZUN_EXTERN t_err object_attr_setjrgba(void *ob, t_symbol *attrname, const t_jrgba *c);

// ---- Setters of colour attributes (t_attr_setter), for object classes.
// Writes four doubles at the attribute's offset in the object: red, green
// and blue from the first three atoms (0 when missing), alpha from the
// fourth (1 when missing). 0; -2 for a null object, -1 for an attribute
// without an offset (nothing written).
ZUN_EXTERN t_err jgraphics_attr_setrgba(t_object *ob, t_attr *attr, long argc, t_atom *argv);
// For old 0-255 colour attributes: up to three integers become a colour
// (alpha 1) that is set on the attribute the "alias" attribute of attr
// names, or written by jgraphics_attr_setrgba when it names none. The
// setter's result.
ZUN_EXTERN t_err jgraphics_attr_setrgb_alias(t_object *ob, t_attr *attr, long argc, t_atom *argv);

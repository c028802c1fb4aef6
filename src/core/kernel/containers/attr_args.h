// Attribute arguments and typed attribute access: applying the "@name
// values..." groups of creation arguments and a saved dictionary to a new
// object, reading and writing attributes as plain values and arrays, and
// attaching clipping and procedure filters to attributes.
//
// Everything goes through object_attr_getvalueof and object_attr_setvalueof,
// so each attribute's getter, setter, filters and "attr_modified"
// notification apply as for a message from the user. Calls run on the
// caller's thread; the object's owner provides any serialisation.
#pragma once

#include "core/kernel/base/types.h"

struct dictionary;

// ---- Creation arguments (the count is a 16-bit value).
// Index of the first symbol beginning with '@': the number of plain
// arguments ahead of the attribute groups; ac when there is none.
ZUN_EXTERN long attr_args_offset(short ac, t_atom *av);
// Sends each "@name values..." group to the object in order; a name the user
// may not set is reported and skipped.
ZUN_EXTERN void attr_args_process(void *x, short ac, t_atom *av);
// Copies each group that has values into the dictionary under its name (one
// value as an atom, more as an atom array).
ZUN_EXTERN void attr_args_dictionary(struct dictionary *d, short ac, t_atom *av);
// Sets each of the object's attributes that the dictionary names (box
// attributes excepted) to the entry's value; strings become symbols.
ZUN_EXTERN void attr_dictionary_process(void *x, struct dictionary *d);

// ---- Single values. Getters read the first atom of the value, converted;
// they answer 0 (null) on any failure and leave nothing to free. Setters
// answer object_attr_setvalueof's result, -1 for a null object or name.
ZUN_EXTERN t_atom_long object_attr_getlong(void *x, t_symbol *s);
ZUN_EXTERN t_atom_float object_attr_getfloat(void *x, t_symbol *s);
ZUN_EXTERN t_symbol *object_attr_getsym(void *x, t_symbol *s);
ZUN_EXTERN char object_attr_getchar(void *x, t_symbol *s);
ZUN_EXTERN t_object *object_attr_getobj(void *x, t_symbol *s);
ZUN_EXTERN t_err object_attr_setlong(void *x, t_symbol *s, t_atom_long v);
ZUN_EXTERN t_err object_attr_setfloat(void *x, t_symbol *s, t_atom_float v);
ZUN_EXTERN t_err object_attr_setsym(void *x, t_symbol *s, t_symbol *v);
ZUN_EXTERN t_err object_attr_setchar(void *x, t_symbol *s, char v);
ZUN_EXTERN t_err object_attr_setobj(void *x, t_symbol *s, t_object *v);

// ---- Arrays. Getters copy at most max elements, converted, into vals and
// answer the value's whole count (0 for null arguments); setters take at
// most ATTR_ARRAY_SET_MAX elements and answer object_attr_setvalueof's
// result, -1 for null arguments.
ZUN_CONSTANT(long, ATTR_ARRAY_SET_MAX, 256);
ZUN_EXTERN long object_attr_getlong_array(void *x, t_symbol *s, long max, t_atom_long *vals);
ZUN_EXTERN long object_attr_getchar_array(void *x, t_symbol *s, long max, unsigned char *vals);
ZUN_EXTERN long object_attr_getfloat_array(void *x, t_symbol *s, long max, float *vals);
ZUN_EXTERN long object_attr_getdouble_array(void *x, t_symbol *s, long max, double *vals);
ZUN_EXTERN long object_attr_getsym_array(void *x, t_symbol *s, long max, t_symbol **vals);
ZUN_EXTERN t_err object_attr_setlong_array(void *x, t_symbol *s, long count, const t_atom_long *vals);
ZUN_EXTERN t_err object_attr_setchar_array(void *x, t_symbol *s, long count, const unsigned char *vals);
ZUN_EXTERN t_err object_attr_setfloat_array(void *x, t_symbol *s, long count, const float *vals);
ZUN_EXTERN t_err object_attr_setdouble_array(void *x, t_symbol *s, long count, const double *vals);
ZUN_EXTERN t_err object_attr_setsym_array(void *x, t_symbol *s, long count, t_symbol *const *vals);

// ---- Filters on an attribute object: 0, or -1 for a null attribute or
// when the filter cannot be made. Bounds are kept as 32-bit floats.
// A filter replaces (and frees) the one installed before; the attribute owns it.
// A set filter clipping values to min and max (each used when its flag is set).
ZUN_EXTERN t_err attr_addfilterset_clip(void *attr, double min, double max, long usemin, long usemax);
// A set filter that multiplies by scale, then clips.
ZUN_EXTERN t_err attr_addfilterset_clip_scale(void *attr, double scale, double min, double max, long usemin,
                                              long usemax);
// A get filter clipping values read.
ZUN_EXTERN t_err attr_addfilterget_clip(void *attr, double min, double max, long usemin, long usemax);
// A get filter that multiplies by scale, then clips.
ZUN_EXTERN t_err attr_addfilterget_clip_scale(void *attr, double scale, double min, double max, long usemin,
                                              long usemax);
// The same as attr_addfilterset_clip.
ZUN_EXTERN t_err attr_addfilter_clip(void *attr, double min, double max, long usemin, long usemax);
// A set filter that multiplies by scale and a get filter that divides by it.
ZUN_EXTERN t_err attr_addfilter_clip_scale(void *attr, double scale, double min, double max, long usemin,
                                           long usemax);
// A set / get filter calling proc(owner, attr, ac, av) on the values.
ZUN_EXTERN t_err attr_addfilterset_proc(void *attr, method proc);
ZUN_EXTERN t_err attr_addfilterget_proc(void *attr, method proc);

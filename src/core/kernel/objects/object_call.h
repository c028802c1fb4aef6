// Typed calls from plain values: sending a typed message, calling a method
// function, creating an object or setting an attribute with a value held in
// a variable, an array, text, a message buffer, another object's value or a
// format. Also the command tables that classes offer to menus and key
// commands, and the substitution of patcher arguments into atoms.
// Each call converts its source into atoms, makes one call and frees what it
// made (the caller keeps its arrays, texts and objects); it runs on the
// caller's thread, as the message it sends would. Failing sources give
// their code (-4 when the atoms cannot be had).
#pragma once

#include "core/kernel/base/types.h"

// A method called with atoms and a result atom (the any-atoms-with-result shape).
typedef t_err (*t_typed_method)(void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
// A command's enabler: nonzero when the command is available.
typedef long (*t_command_enabler)(void *x, t_symbol *name);

// ---- Typed messages: each returns object_method_typed's result; rv
// receives a method's result and may be null.
ZUN_EXTERN t_err object_method_char(void *x, t_symbol *s, unsigned char v, t_atom *rv);
ZUN_EXTERN t_err object_method_long(void *x, t_symbol *s, t_atom_long v, t_atom *rv);
ZUN_EXTERN t_err object_method_float(void *x, t_symbol *s, float v, t_atom *rv);
ZUN_EXTERN t_err object_method_double(void *x, t_symbol *s, double v, t_atom *rv);
ZUN_EXTERN t_err object_method_sym(void *x, t_symbol *s, t_symbol *v, t_atom *rv);
ZUN_EXTERN t_err object_method_obj(void *x, t_symbol *s, t_object *v, t_atom *rv);
ZUN_EXTERN t_err object_method_char_array(void *x, t_symbol *s, long ac, const unsigned char *av, t_atom *rv);
ZUN_EXTERN t_err object_method_long_array(void *x, t_symbol *s, long ac, const t_atom_long *av, t_atom *rv);
ZUN_EXTERN t_err object_method_float_array(void *x, t_symbol *s, long ac, const float *av, t_atom *rv);
ZUN_EXTERN t_err object_method_double_array(void *x, t_symbol *s, long ac, const double *av, t_atom *rv);
ZUN_EXTERN t_err object_method_sym_array(void *x, t_symbol *s, long ac, t_symbol *const *av, t_atom *rv);
ZUN_EXTERN t_err object_method_obj_array(void *x, t_symbol *s, long ac, t_object *const *av, t_atom *rv);
ZUN_EXTERN t_err object_method_parse(void *x, t_symbol *s, const char *parsestr, t_atom *rv);
ZUN_EXTERN t_err object_method_binbuf(void *x, t_symbol *s, void *buf, t_atom *rv);
ZUN_EXTERN t_err object_method_attrval(void *x, t_symbol *s, t_symbol *attrname, t_object *obj, t_atom *rv);
ZUN_EXTERN t_err object_method_objval(void *x, t_symbol *s, t_object *obj, t_atom *rv);
// The format's letters are those of atom_setformat; at most sixteen 32-bit
// argument words are read (a double or a pointer-and-count pair takes two).
ZUN_EXTERN t_err object_method_format(void *x, t_symbol *s, t_atom *rv, const char *fmt, ...);

// ---- Direct calls of a method function: fn(x, s, ac, av, rv); -2 when fn is null.
ZUN_EXTERN t_err call_method_typed(method fn, void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZUN_EXTERN t_err call_method_char(method fn, void *x, t_symbol *s, unsigned char v, t_atom *rv);
ZUN_EXTERN t_err call_method_long(method fn, void *x, t_symbol *s, t_atom_long v, t_atom *rv);
ZUN_EXTERN t_err call_method_float(method fn, void *x, t_symbol *s, float v, t_atom *rv);
ZUN_EXTERN t_err call_method_double(method fn, void *x, t_symbol *s, double v, t_atom *rv);
ZUN_EXTERN t_err call_method_sym(method fn, void *x, t_symbol *s, t_symbol *v, t_atom *rv);
ZUN_EXTERN t_err call_method_obj(method fn, void *x, t_symbol *s, t_object *v, t_atom *rv);
ZUN_EXTERN t_err call_method_char_array(method fn, void *x, t_symbol *s, long ac, const unsigned char *av, t_atom *rv);
ZUN_EXTERN t_err call_method_long_array(method fn, void *x, t_symbol *s, long ac, const t_atom_long *av, t_atom *rv);
ZUN_EXTERN t_err call_method_float_array(method fn, void *x, t_symbol *s, long ac, const float *av, t_atom *rv);
ZUN_EXTERN t_err call_method_double_array(method fn, void *x, t_symbol *s, long ac, const double *av, t_atom *rv);
ZUN_EXTERN t_err call_method_sym_array(method fn, void *x, t_symbol *s, long ac, t_symbol *const *av, t_atom *rv);
ZUN_EXTERN t_err call_method_obj_array(method fn, void *x, t_symbol *s, long ac, t_object *const *av, t_atom *rv);
ZUN_EXTERN t_err call_method_parse(method fn, void *x, t_symbol *s, const char *parsestr, t_atom *rv);
ZUN_EXTERN t_err call_method_binbuf(method fn, void *x, t_symbol *s, void *buf, t_atom *rv);
ZUN_EXTERN t_err call_method_attrval(method fn, void *x, t_symbol *s, t_symbol *attrname, t_object *obj, t_atom *rv);
ZUN_EXTERN t_err call_method_objval(method fn, void *x, t_symbol *s, t_object *obj, t_atom *rv);
ZUN_EXTERN t_err call_method_format(method fn, void *x, t_symbol *s, t_atom *rv, const char *fmt, ...);

// ---- Creation from a value source (object_new_typed); the new object or null.
ZUN_EXTERN void *object_new_parse(t_symbol *name_space, t_symbol *classname, const char *parsestr);
ZUN_EXTERN void *object_new_binbuf(t_symbol *name_space, t_symbol *classname, void *buf);
ZUN_EXTERN void *object_new_attrval(t_symbol *name_space, t_symbol *classname, t_symbol *attrname, t_object *obj);
ZUN_EXTERN void *object_new_objval(t_symbol *name_space, t_symbol *classname, t_object *obj);
ZUN_EXTERN void *object_new_format(t_symbol *name_space, t_symbol *classname, const char *fmt, ...);

// ---- Setting an attribute from a value source (object_attr_setvalueof's result).
ZUN_EXTERN t_err object_attr_setparse(t_object *x, t_symbol *attrname, const char *parsestr);
ZUN_EXTERN t_err object_attr_setbinbuf(t_object *x, t_symbol *attrname, void *buf);
ZUN_EXTERN t_err object_attr_setattrval(t_object *x, t_symbol *attrname, t_symbol *srcattr, t_object *src);
ZUN_EXTERN t_err object_attr_setobjval(t_object *x, t_symbol *attrname, t_object *src);
ZUN_EXTERN t_err object_attr_setformat(t_object *x, t_symbol *attrname, const char *fmt, ...);

// ---- Commands. The command function has the t_typed_method shape; it (or
// the handler, when one is given) becomes the class's method of that name.
// Registers a command and its enabler (null: none); 0, -2 for a null class,
// command or name, -4 when the tables cannot be made.
ZUN_EXTERN t_err class_addcommand(t_class *c, method cmd, method enabler, method handler, const char *name);
// 0 and the command (or enabler) function, or -1 when the class has none of
// that name.
ZUN_EXTERN t_err object_getcommand(t_object *x, t_symbol *name, method *fn);
ZUN_EXTERN t_err object_getenabler(t_object *x, t_symbol *name, method *fn);
// The enabler's answer; 0 when the command has no enabler.
ZUN_EXTERN long object_commandenabled(t_object *x, t_symbol *name);
// The command function's result; 0 when there is no such command.
ZUN_EXTERN t_err object_handlecommand(t_object *x, t_symbol *name, long ac, t_atom *av, t_atom *rv);

// ---- Replaces argument placeholders in the atoms with the arguments of the
// patcher that holds the object (see atom_replacearg); -1 when the object is
// in no patcher.
ZUN_EXTERN t_err object_replaceargs(t_object *x, long ac, t_atom *av, char marker, char keepnames);

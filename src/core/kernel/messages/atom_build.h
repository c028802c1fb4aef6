// Atom builders and atom text: filling atom arrays from plain arrays, text,
// message buffers, attribute values and format strings, unpacking atoms into
// variables, and writing atoms as one line of text for the console, the
// inspector and box texts. Any thread; the caller owns every array, and
// frees with sysmem_freeptr what a call allocates for it.
#pragma once

#include <stdarg.h>

#include "core/kernel/base/types.h"

// Flags of atom_gettext (bit 0x1 is accepted and has no effect).
enum ZUN_ENUM_TYPE(long) {
    ATOMTEXT_NOESCAPE = 0x2,      // symbols exactly as they are
    ATOMTEXT_QUOTE = 0x4,         // symbols always in double quotes (wins over NOESCAPE)
    ATOMTEXT_COMMAS = 0x8,        // ", " between atoms instead of " "
    ATOMTEXT_KEEPZEROS = 0x10,    // floats keep their trailing zeros
    ATOMTEXT_PRECISE = 0x20,      // floats in the shortest form that reads back exactly
    ATOMTEXT_TWODECIMALS = 0x40,  // floats with two decimals instead of six
};

// ---- Plain arrays. Each converts min(ac, count) elements (nothing when
// either count is 0 or less or either array is null). The set forms return
// -1 when there are more values than atoms, the get forms -1 when there are
// more atoms than room for values; else 0.
ZUN_EXTERN t_err atom_setchar_array(long ac, t_atom *av, long count, const unsigned char *vals);
ZUN_EXTERN t_err atom_setlong_array(long ac, t_atom *av, long count, const t_atom_long *vals);
ZUN_EXTERN t_err atom_setfloat_array(long ac, t_atom *av, long count, const float *vals);
ZUN_EXTERN t_err atom_setdouble_array(long ac, t_atom *av, long count, const double *vals);
ZUN_EXTERN t_err atom_setsym_array(long ac, t_atom *av, long count, t_symbol *const *vals);
ZUN_EXTERN t_err atom_setobj_array(long ac, t_atom *av, long count, t_object *const *vals);
ZUN_EXTERN t_err atom_setatom_array(long ac, t_atom *av, long count, const t_atom *vals);
ZUN_EXTERN t_err atom_getchar_array(long ac, const t_atom *av, long count, unsigned char *vals);
ZUN_EXTERN t_err atom_getlong_array(long ac, const t_atom *av, long count, t_atom_long *vals);
ZUN_EXTERN t_err atom_getfloat_array(long ac, const t_atom *av, long count, float *vals);
ZUN_EXTERN t_err atom_getdouble_array(long ac, const t_atom *av, long count, double *vals);
ZUN_EXTERN t_err atom_getsym_array(long ac, const t_atom *av, long count, t_symbol **vals);
ZUN_EXTERN t_err atom_getobj_array(long ac, const t_atom *av, long count, t_object **vals);
ZUN_EXTERN t_err atom_getatom_array(long ac, const t_atom *av, long count, t_atom *vals);

// ---- Value sources. With *ac > 0 and *av non-null the caller's array is
// filled (at most *ac atoms) and *ac set to what was written; otherwise an
// array is allocated that the caller frees with sysmem_freeptr.
// Parses text into atoms; null or empty text gives count 0. Always 0.
ZUN_EXTERN t_err atom_setparse(long *ac, t_atom **av, const char *parsestr);
// The atoms of a message buffer in order; -1 when no array can be had.
ZUN_EXTERN t_err atom_setbinbuf(long *ac, t_atom **av, void *buf);
// The current value of an attribute of an object; the getter's result.
ZUN_EXTERN t_err atom_setattrval(long *ac, t_atom **av, t_symbol *attrname, t_object *obj);
// The object's value ("getvalueof"); the getter's result.
ZUN_EXTERN t_err atom_setobjval(long *ac, t_atom **av, t_object *obj);

// Builds atoms from a format, one letter per value; integers and counts are
// passed as 32-bit ints, 'f'/'d' as doubles:
//   c l   an int             -> long atom        f d  a double -> float atom
//   s     a symbol           -> symbol atom      z    a text   -> symbol ("<NULL>" for null)
//   o     an object          -> object atom      a    an atom pointer (null gives the long 0)
//   v     an object's value  b  a message buffer's atoms  p  parsed text
//   @     an attribute name then an object: the attribute's value
//   C L F D S O A Z  a count, then an array of unsigned chars, t_atom_longs,
//                    floats, doubles, symbols, objects, atoms or texts.
// Other characters are skipped. 0, or -4 when the final array cannot be had.
ZUN_EXTERN t_err atom_setformat(long *ac, t_atom **av, const char *fmt, ...);
// Stores atoms into the variables the pointers name, with the same letters
// (C L F D S O A Z take a count then an array to fill). Always 0.
ZUN_EXTERN t_err atom_getformat(long ac, const t_atom *av, const char *fmt, ...);

// ---- Text. Writes the atoms as one line. With *text non-null and
// *textsize > 0 the text is cut to fit that buffer; otherwise a buffer of
// the text's length plus 1 is allocated (free with sysmem_freeptr) and
// *textsize set to its size (0 for no atoms, whose text is empty). 0, or -1
// for a negative count, null atoms or no memory (the caller's text is then
// untouched).
ZUN_EXTERN t_err atom_gettext(long ac, const t_atom *av, long *textsize, char **text, long flags);

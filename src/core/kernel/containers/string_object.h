// The string object: a zero-terminated text held as an object (class
// "string" in "nobox"), so that text can sit in an atom, a dictionary or an
// attribute. Methods take raw arguments and are also called directly.
//
// A string has no lock: one shared between threads needs its owner's lock.
// Calls accept a null string (answering -1 or null).
#pragma once

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/base/types.h"

struct _string;
typedef struct _string t_string;

// Makes the class and registers it in "nobox"; a second call does nothing.
ZUN_EXTERN void string_initclass(void);

// A new string (freed with object_free) holding a copy of the text (no text
// for null). Null only when the object cannot be made.
ZUN_EXTERN t_string *string_new(const char *text);
// The string's own text (valid until it changes), or null when it has none.
ZUN_EXTERN const char *string_getptr(t_string *x);
// Frees the current text and adopts the block (from sysmem_newptr, or
// null); returns the block.
ZUN_EXTERN char *string_setptr(t_string *x, char *block);

// Replaces the text by a copy of text: 0, or -1 for a null string or no memory.
ZUN_EXTERN t_err string_setvaluetext(t_string *x, const char *text);
// The text into the caller's buffer of *size bytes, or, when *size is 0 or
// *text null, into a new block of the text's length plus one (its size put
// in *size; free it with sysmem_freeptr). Always zero-terminated.
ZUN_EXTERN t_err string_getvaluetext(t_string *x, long *size, char **text);

// The text parsed into atoms, in the caller's storage (*ac > 0 and *av
// non-null) or a new block the caller frees with sysmem_freeptr.
ZUN_EXTERN t_err string_getvalueof(t_string *x, long *ac, t_atom **av);
// Replaces the text by the atoms written as one line of text; the result
// of that conversion (0, or -1 and no text).
ZUN_EXTERN t_err string_setvalueof(t_string *x, long ac, t_atom *av);

// A new string with a fresh copy of the text (no text when x has none).
ZUN_EXTERN t_string *string_clone(t_string *x);
// The class's free method: frees the text. Free a string itself with object_free.
ZUN_EXTERN void string_free(t_string *x);

// A new handle (*h) of the text's length plus one holding the text and its
// zero: 0, or -1 for a null argument or no memory.
ZUN_EXTERN t_err string_serializeblob(t_string *x, t_handle *h);
// Replaces the text by at most size - 1 bytes of text and a zero in a new
// block of size bytes: 0, or -1 when the block cannot be had (no text then).
ZUN_EXTERN t_err string_deserializeblob(t_string *x, long size, const char *text);

// Turns a string atom into the symbol of its text and frees the string;
// other atoms are left alone.
ZUN_EXTERN void string_toatom(t_atom *a);

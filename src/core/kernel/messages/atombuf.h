// Box text atoms: the text of an object box, and the arguments it was made
// with, held as a count followed by that many atoms in one memory block.
// Boxes parse their text into one, evaluate it, write it back as text and
// save it in old-format box lines. An atom array belongs to one thread at a
// time (the main thread, for boxes).
#pragma once

#include "core/kernel/messages/binbuf.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/base/types.h"

// A plain memory block (sysmem_newptr), not an object. Calls that change
// the number of atoms make a new block and free the old one, so callers
// hold the array through a pointer that those calls rewrite.
struct atombuf {
    int32_t a_argc;     // the number of atoms
    t_atom a_argv[1];   // a_argc atoms
};
typedef struct atombuf t_atombuf;

// Atoms a box text may hold and a box line may save.
ZUN_CONSTANT(long, ATOMBUF_MAXATOMS, 4096);
// Arguments atombuf_eval passes on.
ZUN_CONSTANT(long, ATOMBUF_MAXARGS, 20);

// ---- Making and freeing.
// n atoms (a negative n counts as 0), copied from atoms when given, else
// zeroed; freed with atombuf_free. Null when memory runs out.
ZUN_EXTERN t_atombuf *atombuf_new(long n, const t_atom *atoms);
ZUN_EXTERN void atombuf_free(t_atombuf *x);
// The number of atoms (0 for null).
ZUN_EXTERN long atombuf_count(const t_atombuf *x);
// The atoms of a message buffer from the reading positions to its end;
// consumed is the number of atoms before those positions.
ZUN_EXTERN t_atombuf *atombuf_frombinbuf(t_binbuf *b, long typepos, long valuepos, long consumed);

// ---- Parsing.
// Frees *x and replaces it with the atoms lexed from the text, which is
// only read.
ZUN_EXTERN void atombuf_text(t_atombuf **x, char **text, long length);
// Symbols ";" and "," become separators, "$1" and "$1-foo" placeholders,
// and escaping backslashes are removed, in [start, start + n), or over all
// atoms when both are 0.
ZUN_EXTERN void atombuf_set(t_atombuf *x, long start, long n);
// Replace *x with its atoms followed by the new ones, the new ones followed
// by its atoms, or the new ones alone; the new ones go through atombuf_set.
ZUN_EXTERN void atombuf_append(t_atombuf **x, t_symbol *ignored, long n, const t_atom *atoms);
ZUN_EXTERN void atombuf_prepend(t_atombuf **x, t_symbol *ignored, long n, const t_atom *atoms);
ZUN_EXTERN void atombuf_replace(t_atombuf **x, t_symbol *ignored, long n, const t_atom *atoms);

// ---- Text and saving.
// 0 and the message text in h (not terminated) with its length, or nonzero
// when h cannot grow (it is then 1 byte long and the length 0).
ZUN_EXTERN long atombuf_totext(const t_atombuf *x, t_handle h, long *length);
#if defined(__cplusplus) && !defined(ZUN_PLUGIN)
#include <string>
// The text atombuf_totext writes, appended to out, without a handle
// between (the program's own C++ callers).
void atombuf_appendtext(const t_atombuf *x, std::string &out);
#endif
// Copies up to limit atoms into atoms in saveable form; returns the number copied.
ZUN_EXTERN long atombuf_save(const t_atombuf *x, t_atom *atoms, long limit);
// Appends the old-format box line "#P" [hidden] [user] class left top width
// font and the saved atoms; the result of binbuf_insert.
ZUN_EXTERN long atombuf_savebox(const t_atombuf *x, t_binbuf *b, t_symbol *classname, long left, long top,
                                long width, long font, long hidden, long user);

// ---- Evaluation.
// Evaluates the atoms with $1 the first of argv (at most ATOMBUF_MAXARGS);
// the result of the last message sent, or null.
ZUN_EXTERN void *atombuf_eval(t_atombuf *x, long argc, t_atom *argv, t_object *receiver);
// Argument substitution over every atom (see atom_replacearg); 1 when any
// atom was replaced.
ZUN_EXTERN long atombuf_replaceargs(t_atombuf *x, long argc, t_atom *argv, char marker, long flag);
// "#1"-style placeholders: argument list element n replaces digit n.
ZUN_EXTERN long atombuf_replacepoundargs(t_atombuf *x, long argc, t_atom *argv);

// ---- Reading. Calls that return a code give 0 for success, 1 otherwise.
// Copies the atom at *index and advances it.
ZUN_EXTERN long atombuf_next(const t_atombuf *x, long *index, t_atom *atom);
// Copies the first atom.
ZUN_EXTERN long atombuf_firstatom(const t_atombuf *x, t_atom *atom);
// 1 when the first atom is the symbol s.
ZUN_EXTERN long atombuf_issym(const t_atombuf *x, t_symbol *s);
// Read the symbol (or long) at *index; the index advances while atoms
// remain, whether or not the type matched.
ZUN_EXTERN long atombuf_nextsymbol(const t_atombuf *x, long *index, t_symbol **s);
ZUN_EXTERN long atombuf_nextint(const t_atombuf *x, long *index, t_atom_long *value);
// Atoms from index to the end; count is the array's count (its address is
// the array's).
ZUN_EXTERN long atombuf_nextargc(const int32_t *count, long index);
// The address of atom index, or null past the end.
ZUN_EXTERN t_atom *atombuf_nextargv(t_atombuf *x, long index);
// Atoms from *index up to the next semicolon, moving *index past it; the
// atoms left when there is none.
ZUN_EXTERN long atombuf_moveargc(const t_atombuf *x, long *index);
// Overwrites atom index (below the count; other indexes post an internal error).
ZUN_EXTERN void atombuf_subst(t_atombuf *x, const t_atom *atom, long index);
// Bit 0: the first atom is "patcher" or "p"; bit 1: a separator stands
// before the last atom.
ZUN_EXTERN long atombuf_misc(const t_atombuf *x);
// 1 when the array holds exactly these n atoms.
ZUN_EXTERN long atombuf_match(const t_atombuf *x, long n, const t_atom *atoms);
// 0 when atoms begin with the symbol s: the longs after it in a new handle
// of 32-bit values and their count; 1 when they do not; -1 without memory.
ZUN_EXTERN long atombuf_gethandle(long n, const t_atom *atoms, t_handle *h, long *count, t_symbol *s);

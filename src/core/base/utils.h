// Small kernel utilities: bit sets in word arrays, an index-based quicksort,
// the random generators, calling a method with typed atom arguments (floats
// travel as doubles) and the older single-step undo record.
#pragma once

#include "core/base/sysmem.h"
#include "core/base/types.h"

// ---- Bit sets: bit b lives in word b >> 5 at position b & 31 (no range checks).
ZUN_EXTERN void BClearAll(uint32_t *words, long count);
ZUN_EXTERN void BSetAll(uint32_t *words, long count);
ZUN_EXTERN void BSet1(uint32_t *words, short bit);
ZUN_EXTERN void BClear1(uint32_t *words, short bit);
ZUN_EXTERN short BGet1(const uint32_t *words, short bit);
// The width bits whose highest is at position top, shifted down.
ZUN_EXTERN uint32_t getbits(uint32_t value, short top, short width);
// The value with those bits replaced by the low width bits of field.
ZUN_EXTERN uint32_t setbits(uint32_t value, short top, short width, uint32_t field);

// ---- Sorting by index through callbacks (one sort at a time).
typedef short (*t_usort_compare)(long i, long j);   // negative: i belongs before j
typedef void (*t_usort_swap)(long i, long j);
ZUN_EXTERN void _usort(long count, t_usort_compare compare, t_usort_swap swap);
// Length-prefixed texts in consecutive 256-byte slots, with a parallel array
// of values swapped alongside; the result is in descending order.
ZUN_EXTERN void SortStringPointers(unsigned char *slots, int32_t *values, long count);
// The same over handles to length-prefixed texts; a null handle compares
// equal to anything.
ZUN_EXTERN void SortStringHandles(t_handle *handles, int32_t *values, long count);

// ---- Random numbers: minimal standard generator with a 32-slot shuffle.
// Results are 1 to 2,147,483,646.
ZUN_EXTERN long rerand(void);
// Sets the seeds of both global generators; 0 means the system tick count.
ZUN_EXTERN void rand_setseed(unsigned long seed);
// One draw from a caller-held generator; the result is also left in *last.
ZUN_EXTERN t_atom_long ran1s(t_atom_long *seed, t_atom_long *table, t_atom_long *last);

// ---- Typed calls: the atoms' types pick the prototype (long and symbol as
// one word, float as a double). Unknown combinations post an error and give
// null.
ZUN_EXTERN void *funcall(method fn, t_symbol *s, long ac, const t_atom *av);
ZUN_EXTERN void *ob_funcall(method fn, void *x, t_symbol *s, long ac, const t_atom *av);

// ---- The older undo record, kept for older code.
enum : short {
    UNDO_SAVE = 0,       // save the current state into the record
    UNDO_RESTORE = 1,    // restore the state saved in the record
    UNDO_AFTER = 2,      // after restoring, on the record that was restored
    UNDO_AFTERSAVE = 3,  // after restoring, on the record that saved the state before
    UNDO_DISCARD = 4,    // forget the saved state
};
struct _undo;
typedef void (*t_undofun)(void *owner, struct _undo *u, short code);
struct _undo {
    t_object u_ob;
    char u_name[40];        // action name, zero-terminated
    t_undofun u_fun;        // callback, or null
    void *u_owner;          // passed to the callback
    short u_redo;           // 1 when undoing this record redoes
    t_ptr_int u_state[8];   // the callback's saved state
    t_ptr_int u_more[4];
};
typedef struct _undo t_undo;

// Records are objects: undo_new makes one, object_free frees it (its free
// method, undo_free, tells the callback to discard the saved state).
ZUN_EXTERN t_undo *undo_new(void *owner);
ZUN_EXTERN void undo_free(t_undo *u);
ZUN_EXTERN void undo_set(t_undo *u, const char *name, t_undofun fun);
ZUN_EXTERN void undo_clear(t_undo *u);
ZUN_EXTERN void undo_undo(t_undo *u);
ZUN_EXTERN void undo_setitem(t_undo *u, char *dest, short redoitem);
// A callback that saves no state.
ZUN_EXTERN void noundo(void *owner, t_undo *u, short code);

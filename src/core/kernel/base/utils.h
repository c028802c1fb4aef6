// Small kernel utilities: bit sets in word arrays, an index-based quicksort,
// the random generators, calling a method with typed atom arguments (floats
// travel as doubles) and the older single-step undo record. Bit sets, the
// random generators and typed calls are safe from any thread; sorting and
// undo records belong to one thread at a time.
#pragma once

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/base/types.h"

// ---- Bit sets: bit b lives in word b >> 5 at position b & 31 (no range checks).
// Clear or set every word that count bits occupy.
ZUN_EXTERN void BClearAll(uint32_t *words, long count);
ZUN_EXTERN void BSetAll(uint32_t *words, long count);
// Set or clear one bit; BGet1 gives it as 0 or 1.
ZUN_EXTERN void BSet1(uint32_t *words, short bit);
ZUN_EXTERN void BClear1(uint32_t *words, short bit);
ZUN_EXTERN short BGet1(const uint32_t *words, short bit);
// The width bits whose highest is at position top, shifted down (0 when
// they do not lie within the word).
ZUN_EXTERN uint32_t getbits(uint32_t value, short top, short width);
// The value with those bits replaced by the low width bits of field (the
// value unchanged when they do not lie within the word).
ZUN_EXTERN uint32_t setbits(uint32_t value, short top, short width, uint32_t field);

// ---- Sorting by index through callbacks (one sort at a time).
typedef short (*t_usort_compare)(long i, long j);   // negative: i belongs before j
typedef void (*t_usort_swap)(long i, long j);       // exchanges items i and j
// Quicksorts the items 0..count-1 that the callbacks compare and exchange.
ZUN_EXTERN void _usort(long count, t_usort_compare compare, t_usort_swap swap);
// Length-prefixed texts in consecutive 256-byte slots, with a parallel array
// of values swapped alongside; the result is in descending order.
ZUN_EXTERN void SortStringPointers(unsigned char *slots, int32_t *values, long count);
// The same over handles to length-prefixed texts; a null handle compares
// equal to anything.
ZUN_EXTERN void SortStringHandles(t_handle *handles, int32_t *values, long count);

// ---- Random numbers: minimal standard generator with a 32-slot shuffle.
// Results are 1 to 2,147,483,646. Two locked global generators serve all
// threads (the second when the first is busy).
ZUN_EXTERN long rerand(void);
// Sets the seeds of both global generators; 0 means the system tick count.
ZUN_EXTERN void rand_setseed(unsigned long seed);
// One draw from a caller-held generator (table of 32 words; a seed of 0 or
// less, or *last of 0, starts it afresh); the result is also left in *last.
ZUN_EXTERN t_atom_long ran1s(t_atom_long *seed, t_atom_long *table, t_atom_long *last);

// ---- Typed calls of one to three atoms with at least one float: the
// atoms' types pick the prototype (long and symbol as one word, float as a
// double). Other combinations post an error naming s and give null.
// Calls fn with the atoms' values; returns its result.
ZUN_EXTERN void *funcall(method fn, t_symbol *s, long ac, const t_atom *av);
// The same with x as the first argument.
ZUN_EXTERN void *ob_funcall(method fn, void *x, t_symbol *s, long ac, const t_atom *av);

// ---- The older undo record, kept for older code.
// The codes an undo callback is called with.
enum ZUN_ENUM_TYPE(short) {
    UNDO_SAVE = 0,       // save the current state into the record
    UNDO_RESTORE = 1,    // restore the state saved in the record
    UNDO_AFTER = 2,      // after restoring, on the record that was restored
    UNDO_AFTERSAVE = 3,  // after restoring, on the record that saved the state before
    UNDO_DISCARD = 4,    // forget the saved state
};
struct _undo;
// The owner's callback: saves into, restores from or forgets u's state.
typedef void (*t_undofun)(void *owner, struct _undo *u, short code);
// An undo record.
struct _undo {
    t_object u_ob;          // object header
    char u_name[40];        // action name, zero-terminated
    t_undofun u_fun;        // callback, or null
    void *u_owner;          // passed to the callback
    short u_redo;           // 1 when undoing this record redoes
    t_ptr_int u_state[8];   // the callback's saved state
    t_ptr_int u_more[4];    // more of it (word 1 is also carried to the redo record)
};
typedef struct _undo t_undo;

// Records are objects: undo_new makes one, object_free frees it (its free
// method, undo_free, tells the callback to discard the saved state).
// An empty record for the owner; null when it cannot be made.
ZUN_EXTERN t_undo *undo_new(void *owner);
ZUN_EXTERN void undo_free(t_undo *u);
// Discards what the record held, names the action (at most 39 bytes) and has
// the callback save the current state (UNDO_SAVE).
ZUN_EXTERN void undo_set(t_undo *u, const char *name, t_undofun fun);
// Has the callback discard the saved state and empties the record.
ZUN_EXTERN void undo_clear(t_undo *u);
// Restores the saved state; the record then holds the opposite step (undoing
// it again redoes), saved just before the restore.
ZUN_EXTERN void undo_undo(t_undo *u);
// Writes the menu text "Undo <name>" (for redoitem 0) or "Redo <name>"
// (otherwise) into dest when the record is of that kind; else leaves dest.
ZUN_EXTERN void undo_setitem(t_undo *u, char *dest, short redoitem);
// A callback that saves no state.
ZUN_EXTERN void noundo(void *owner, t_undo *u, short code);

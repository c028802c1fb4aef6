// The creation object "#N": one static object whose class is the table of
// built-in constructors. Every object box text and every old-format "#N"
// line is a message to it: its selector names the class, a built-in
// constructor of that name is called without a receiver, and any other name
// goes to the loader's catch-all (newload). Also the old helpers of box
// classes that read positions from creation arguments, and a small list of
// recently used symbols. Main thread.
#pragma once

#include "core/kernel/base/types.h"

struct binbuf;

// The set-up function of the creation class "#N": the table's entries in
// order, inside a class installation.
ZUN_EXTERN void c_qnew(void);
// The creation class's method list (header entry first), or null before
// qnew_init.
ZUN_EXTERN t_messlist *qnew_getclass(void);
// Makes the creation object once and binds "#N" to it; later calls do
// nothing. Start-up, before the zun object.
ZUN_EXTERN void qnew_init(void);
// The creation object, or null before qnew_init.
ZUN_EXTERN t_object *qnew_getobject(void);

// "vtable": what the loader makes of the class name "table" with these
// arguments (this program has no table class of its own).
ZUN_EXTERN void *vtable_new(t_symbol *s, long argc, t_atom *argv);

// ---- Box positions from old creation arguments.
// Calls ctor(owner, x, y, width, v1..v5): x and y from atoms 0 and 1 when
// both are longs (else 50, 50), the width from atom 2 when a long (else
// defwidth), v1..v5 from atoms 3 to 7 when longs (else 0); each value cut to
// 16 bits and sign-extended. Returns the constructor's result.
ZUN_EXTERN void *patchbox(void *owner, method ctor, short argc, t_atom *argv, short defwidth);
// The same with full 32-bit values (defwidth sign-extended from 16 bits).
ZUN_EXTERN void *lpatchbox(void *owner, method ctor, short argc, t_atom *argv, short defwidth);
// For a line naming its patcher first: the symbol's bound patcher, x and y
// from atoms 1 and 2, the width from atom 3; calls ctor(patcher, x, y,
// width, count of the atoms after the fourth, those atoms). Posts
// "getpatbox: bad patcher" and returns 0 without a bound first symbol.
ZUN_EXTERN void *getpatbox(method ctor, short argc, t_atom *argv, short defwidth);
// Appends an old-format box line "#P [hidden] class left top width extra;"
// for a rectangle of four 16-bit values top, left, bottom, right.
ZUN_EXTERN void general_save(t_symbol *classname, const short *rect, struct binbuf *b, long hidden, long unused,
                             long extra);

// ---- Recently used symbols: a list of nodes newest first, owned by the
// caller through its head pointer (nodes are sysmem blocks).
typedef struct _symlist {
    t_symbol *s;
    struct _symlist *next;
} t_symlist;
// Moves the symbol to the front (new: a node is put in front, the oldest
// dropped when the list holds maxlen nodes already).
ZUN_EXTERN void symlist_insert(t_symlist **head, t_symbol *s, long maxlen);
// The symbol at the zero-based index, or null when the list is shorter.
ZUN_EXTERN t_symbol *symlist_get(t_symlist *head, long index);

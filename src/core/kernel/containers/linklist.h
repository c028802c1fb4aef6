// The linked list: the kernel's ordered container of pointers, a kernel
// object of class "linklist". Patchers, windows, hash-table slots and
// dictionaries keep their ordered collections in it.
//
// Every call may be made from any thread and accepts a null list (it then
// does nothing and answers its failure value). Each call holds the list's
// mutex for its run, unless the list is read-only, in which case none locks.
// Test and compare functions run with the lock held and must not use the same
// list; the walks (funall, funall_break, prune, methodall) release it around
// each call, so their callbacks may change the list. "Item" is the stored
// pointer, "element" the record that holds it. What removing an element does
// to its item follows the list's flags and the element's own (ITEMFLAG_*).
#pragma once

#include "core/kernel/threads/systhread.h"
#include "core/kernel/base/types.h"

// Ownership policy for items, shared with the hash table.
enum ZUN_ENUM_TYPE(long) {
    ITEMFLAG_KEEP = 1,       // items are only referenced: never freed
    ITEMFLAG_DATA = 2,       // plain data: never freed, never sent messages
    ITEMFLAG_MEMORY = 4,     // memory blocks: freed with sysmem_freeptr, never sent messages
    ITEMFLAG_SILENT = 0x100, // hash tables: no notifications
};

// One element. Plain memory from sysmem_newptr; callers of the element-level
// calls may make their own (zeroed) and hand them over.
struct llelem {
    void *l_item;            // the stored pointer
    struct llelem *l_next;   // null for the last element
    struct llelem *l_prev;   // null for the first element
    long l_flags;            // ITEMFLAG_KEEP or ITEMFLAG_DATA protect this item alone
};
typedef struct llelem t_llelem;

struct llwalk;               // a running walk's own position (see linklist.cpp)

struct linklist {
    t_object l_ob;
    long l_count;            // number of elements
    t_llelem *l_head;        // first element, null when empty
    t_llelem *l_tail;        // last element, null when empty
    long l_readonly;         // nonzero: no operation locks
    t_systhread_mutex l_lock; // the list's mutex
    t_llelem *l_cache;       // element remembered by next, prev and last
    long l_flags;            // ITEMFLAG_* policy for the items
    struct llwalk *l_walks;  // walks running over this list, each with its own position
};
typedef struct linklist t_linklist;

// Callbacks: a function handed every item, and a test or compare of two
// pointers (an item and the caller's argument, or two items).
typedef void (*t_llfun)(void *item, void *arg);
typedef long (*t_lltest)(void *a, void *b);
typedef void *(*t_llresultfun)(void *item, void *arg);

// ---- Creation and size.
// A new empty list (flags 0, not read-only) that the caller frees with
// object_free; null when it cannot be made.
ZUN_EXTERN t_linklist *linklist_new(void);
// The class's free method: clears the list (items released by the flags) and
// frees its mutex. Free a list itself with object_free.
ZUN_EXTERN void linklist_free(t_linklist *x);
// Frees the elements and then the list, never the items; object_free's
// result, -2 for a null list.
ZUN_EXTERN t_err linklist_chuck(t_linklist *x);
// Removes every element, then releases the items by the flags once the lock
// is let go.
ZUN_EXTERN void linklist_clear(t_linklist *x);
// The number of elements; 0 for a null list.
ZUN_EXTERN long linklist_getsize(t_linklist *x);
// Sets the read-only mark (nonzero: no call locks); always takes the lock.
ZUN_EXTERN void linklist_readonly(t_linklist *x, long readonly);
// Sets the items' ownership policy (ITEMFLAG_*); set it before adding items.
ZUN_EXTERN void linklist_flags(t_linklist *x, long flags);
// The ownership policy; 0 for a null list.
ZUN_EXTERN long linklist_getflags(t_linklist *x);
// Sets the own flags of the element holding the item (nothing when none); 0.
ZUN_EXTERN long linklist_objptrflags(t_linklist *x, void *item, long flags);
// The own flags of the element holding the item; 0 when none.
ZUN_EXTERN long linklist_getobjptrflags(t_linklist *x, void *item);
// Posts the list's fields and one line per item to the console.
ZUN_EXTERN void linklist_print(t_linklist *x);

// ---- Adding items; each makes a new element. -1 (or null) for a null list
// or when no element can be had; the list is then unchanged.
// Appends the item; the new count.
ZUN_EXTERN long linklist_append(t_linklist *x, void *item);
// Inserts before the element at index: 0 for an index of 0 or less or an
// empty list, count - 1 (the item appended) for an index at or past the end,
// else the index.
ZUN_EXTERN long linklist_insertindex(t_linklist *x, void *item, long index);
// Inserts before the first element for which cmp(item, element's item) is
// nonzero, else appends; the new element's index, -1 also for a null cmp.
ZUN_EXTERN long linklist_insert_sorted(t_linklist *x, void *item, t_lltest cmp);
// Inserts right after / before the element holding present; the new element,
// null when present is not in the list.
ZUN_EXTERN t_llelem *linklist_insertafterobjptr(t_linklist *x, void *item, void *present);
ZUN_EXTERN t_llelem *linklist_insertbeforeobjptr(t_linklist *x, void *item, void *present);
// Moves the element holding item right after / before the one holding
// anchor; the moved element, null when either is missing or both are the same.
ZUN_EXTERN t_llelem *linklist_moveafterobjptr(t_linklist *x, void *item, void *anchor);
ZUN_EXTERN t_llelem *linklist_movebeforeobjptr(t_linklist *x, void *item, void *anchor);

// ---- Element-level forms. The list takes over an element once it is linked;
// an element handed to a removal must belong to the list (it is not searched for).
// Links the element at the end; the new count, -1 for a null argument.
ZUN_EXTERN long linklist_appendnode(t_linklist *x, t_llelem *e);
// Links the element before the element before; e, or null for a null argument.
ZUN_EXTERN t_llelem *linklist_insertnodeptr(t_linklist *x, t_llelem *e, t_llelem *before);
// Links a new element for the item before the element before; null for a
// null argument (the item included) or no memory.
ZUN_EXTERN t_llelem *linklist_insertptr(t_linklist *x, void *item, t_llelem *before);
// Places the element as linklist_insertindex places an item; the same index.
ZUN_EXTERN long linklist_insertnodeindex(t_linklist *x, t_llelem *e, long index);
// Unlinks the element without freeing anything; the new count, -1 for a null
// argument or an empty list.
ZUN_EXTERN long linklist_removenode(t_linklist *x, t_llelem *e);

// ---- Removing items. "Delete" releases the item by the flags, "chuck"
// leaves it with the caller; the element is freed either way.
// Removes the element at index (its item released after the lock is let go);
// the index, -1 when there is none.
ZUN_EXTERN long linklist_deleteindex(t_linklist *x, long index);
// Removes the element at index, keeping its item; the index, or -1.
ZUN_EXTERN long linklist_chuckindex(t_linklist *x, long index);
// Removes the first element holding the item, keeping the item; its former
// index, or -1.
ZUN_EXTERN long linklist_chuckobject(t_linklist *x, void *item);
// Unlinks the element and frees it with its item by the flags; the new
// count, or -1 as linklist_removenode.
ZUN_EXTERN long linklist_deleteptr(t_linklist *x, t_llelem *e);
// Unlinks and frees the element, keeping its item; the new count, or -1.
ZUN_EXTERN long linklist_chuckptr(t_linklist *x, t_llelem *e);
// From the element holding items[0] on, deletes one consecutive element per
// entry of the null-terminated array (the other entries are only counted).
ZUN_EXTERN void linklist_deleteobjrange(t_linklist *x, void **items);

// ---- Lookup.
// The item at index; null when the index is out of range.
ZUN_EXTERN void *linklist_getindex(t_linklist *x, long index);
// The element at index, or null.
ZUN_EXTERN t_llelem *linklist_index2ptr(t_linklist *x, long index);
// The element's index; -1 when it is null or not in the list.
ZUN_EXTERN long linklist_ptr2index(t_linklist *x, t_llelem *e);
// The index of the first element holding the item; -1 when none or for a null item.
ZUN_EXTERN long linklist_objptr2index(t_linklist *x, void *item);
// The element holding the item (the remembered element first), or null.
ZUN_EXTERN t_llelem *linklist_objptr2nodeptr(t_linklist *x, void *item);
// Copies up to max items in order into the caller's array; how many, -1 for
// a null array or an empty list.
ZUN_EXTERN long linklist_makearray(t_linklist *x, void **a, long max);
// Stores the item after / before the one given (null at the end or when the
// item is missing) and remembers its element, so a walk by item costs one
// step each; always 0.
ZUN_EXTERN long linklist_next(t_linklist *x, void *item, void **next);
ZUN_EXTERN long linklist_prev(t_linklist *x, void *item, void **prev);
// Stores the last item (null when empty) and remembers its element; always 0.
ZUN_EXTERN long linklist_last(t_linklist *x, void **item);
// The index of the first non-null item that test(item, arg) accepts, stored
// in *found; -1 and null when none.
ZUN_EXTERN long linklist_findfirst(t_linklist *x, void **found, t_lltest test, void *arg);
// The index of the first item that is a hash-table entry of the key, stored
// in *found; -1 and null when none.
ZUN_EXTERN long linklist_findfirst_hashkey(t_linklist *x, void **found, t_symbol *key);
// A new list (the caller frees it) of every non-null item test accepts, in
// *out; null when nothing matches. The items stay in x.
ZUN_EXTERN void linklist_findall(t_linklist *x, t_linklist **out, t_lltest test, void *arg);
// 1 when the two pointers are equal, else 0.
ZUN_EXTERN long linklist_match(void *a, void *b);

// ---- Reordering.
// Reverses the order in place.
ZUN_EXTERN void linklist_reverse(t_linklist *x);
// n > 0 moves the last element to the front n times, n < 0 the first to the
// end -n times (as if by n modulo the count); lists of under two are left alone.
ZUN_EXTERN void linklist_rotate(t_linklist *x, long n);
// Exchanges the items at two indices (the elements' flags stay); nothing when
// either is out of range.
ZUN_EXTERN void linklist_swap(t_linklist *x, long a, long b);
// Swaps each index with a random one (rerand); locks once per swap.
ZUN_EXTERN void linklist_shuffle(t_linklist *x);
// Stable merge sort; cmp(a, b) nonzero keeps a ahead of b.
ZUN_EXTERN void linklist_sort(t_linklist *x, t_lltest cmp);
// Puts replacement in the element holding item (nothing when none); 0.
ZUN_EXTERN long linklist_substitute(t_linklist *x, void *item, void *replacement);

// ---- Calling out.
// Calls fun(item, arg) with every item in order, null items included.
ZUN_EXTERN void linklist_funall(t_linklist *x, t_llfun fun, void *arg);
// As linklist_funall, stopping at the first nonzero answer: 1 then, else 0.
ZUN_EXTERN long linklist_funall_break(t_linklist *x, t_lltest fun, void *arg);
// Removes every element whose item test accepts: keeping the item with flag
// 1, else releasing it by the list's flags.
ZUN_EXTERN void linklist_prune(t_linklist *x, t_lltest test, void *arg, long flags);
// fun(item, arg) for the item at index, under the lock; null when there is none.
ZUN_EXTERN void *linklist_funindex(t_linklist *x, long index, t_llresultfun fun, void *arg);
// Sends the message with up to sixteen raw words to every non-null item;
// nothing when the items are data or memory (ITEMFLAG_DATA, ITEMFLAG_MEMORY).
ZUN_EXTERN void linklist_methodall(t_linklist *x, t_symbol *s, ...);
// Sends the message to the item at index, under the lock; the method's
// result, null when there is no item or the items are data or memory.
ZUN_EXTERN void *linklist_methodindex(t_linklist *x, long index, t_symbol *s, ...);

// Makes the class "linklist" (filed in "nobox" by the kernel's start-up);
// later calls do nothing. Main thread, at start-up.
ZUN_EXTERN void linklist_init(void);

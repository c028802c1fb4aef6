// The linked list: the kernel's ordered container of pointers, a kernel
// object of class "linklist". Patchers, windows, hash-table slots and
// dictionaries keep their ordered collections in it.
#pragma once

#include "core/base/systhread.h"
#include "core/base/types.h"

// Ownership policy for items, shared with the hash table.
enum : long {
    ITEMFLAG_KEEP = 1,       // items are only referenced: never freed
    ITEMFLAG_DATA = 2,       // plain data: never freed, never sent messages
    ITEMFLAG_MEMORY = 4,     // memory blocks: freed with sysmem_freeptr
    ITEMFLAG_SILENT = 0x100, // hash tables: no notifications
};

// One element. Plain memory from sysmem_newptr; callers of the element-level
// calls may make their own (zeroed) and hand them over.
struct llelem {
    void *l_item;
    struct llelem *l_next;
    struct llelem *l_prev;
    long l_flags;            // ITEMFLAG_KEEP or ITEMFLAG_DATA protect this item alone
};
typedef struct llelem t_llelem;

struct llwalk;               // a running walk's own position (see linklist.cpp)

struct linklist {
    t_object l_ob;
    long l_count;
    t_llelem *l_head;
    t_llelem *l_tail;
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

// Creation and size.
ZUN_EXTERN t_linklist *linklist_new(void);
ZUN_EXTERN void linklist_free(t_linklist *x);
ZUN_EXTERN t_err linklist_chuck(t_linklist *x);
ZUN_EXTERN void linklist_clear(t_linklist *x);
ZUN_EXTERN long linklist_getsize(t_linklist *x);
ZUN_EXTERN void linklist_readonly(t_linklist *x, long readonly);
ZUN_EXTERN void linklist_flags(t_linklist *x, long flags);
ZUN_EXTERN long linklist_getflags(t_linklist *x);
ZUN_EXTERN long linklist_objptrflags(t_linklist *x, void *item, long flags);
ZUN_EXTERN long linklist_getobjptrflags(t_linklist *x, void *item);
ZUN_EXTERN void linklist_print(t_linklist *x);

// Adding items.
ZUN_EXTERN long linklist_append(t_linklist *x, void *item);
ZUN_EXTERN long linklist_insertindex(t_linklist *x, void *item, long index);
ZUN_EXTERN long linklist_insert_sorted(t_linklist *x, void *item, t_lltest cmp);
ZUN_EXTERN t_llelem *linklist_insertafterobjptr(t_linklist *x, void *item, void *present);
ZUN_EXTERN t_llelem *linklist_insertbeforeobjptr(t_linklist *x, void *item, void *present);
ZUN_EXTERN t_llelem *linklist_moveafterobjptr(t_linklist *x, void *item, void *anchor);
ZUN_EXTERN t_llelem *linklist_movebeforeobjptr(t_linklist *x, void *item, void *anchor);

// Element-level forms.
ZUN_EXTERN long linklist_appendnode(t_linklist *x, t_llelem *e);
ZUN_EXTERN t_llelem *linklist_insertnodeptr(t_linklist *x, t_llelem *e, t_llelem *before);
ZUN_EXTERN t_llelem *linklist_insertptr(t_linklist *x, void *item, t_llelem *before);
ZUN_EXTERN long linklist_insertnodeindex(t_linklist *x, t_llelem *e, long index);
ZUN_EXTERN long linklist_removenode(t_linklist *x, t_llelem *e);

// Removing items.
ZUN_EXTERN long linklist_deleteindex(t_linklist *x, long index);
ZUN_EXTERN long linklist_chuckindex(t_linklist *x, long index);
ZUN_EXTERN long linklist_chuckobject(t_linklist *x, void *item);
ZUN_EXTERN long linklist_deleteptr(t_linklist *x, t_llelem *e);
ZUN_EXTERN long linklist_chuckptr(t_linklist *x, t_llelem *e);
ZUN_EXTERN void linklist_deleteobjrange(t_linklist *x, void **items);

// Lookup.
ZUN_EXTERN void *linklist_getindex(t_linklist *x, long index);
ZUN_EXTERN t_llelem *linklist_index2ptr(t_linklist *x, long index);
ZUN_EXTERN long linklist_ptr2index(t_linklist *x, t_llelem *e);
ZUN_EXTERN long linklist_objptr2index(t_linklist *x, void *item);
ZUN_EXTERN t_llelem *linklist_objptr2nodeptr(t_linklist *x, void *item);
ZUN_EXTERN long linklist_makearray(t_linklist *x, void **a, long max);
ZUN_EXTERN long linklist_next(t_linklist *x, void *item, void **next);
ZUN_EXTERN long linklist_prev(t_linklist *x, void *item, void **prev);
ZUN_EXTERN long linklist_last(t_linklist *x, void **item);
ZUN_EXTERN long linklist_findfirst(t_linklist *x, void **found, t_lltest test, void *arg);
ZUN_EXTERN long linklist_findfirst_hashkey(t_linklist *x, void **found, t_symbol *key);
ZUN_EXTERN void linklist_findall(t_linklist *x, t_linklist **out, t_lltest test, void *arg);
ZUN_EXTERN long linklist_match(void *a, void *b);

// Reordering.
ZUN_EXTERN void linklist_reverse(t_linklist *x);
ZUN_EXTERN void linklist_rotate(t_linklist *x, long n);
ZUN_EXTERN void linklist_swap(t_linklist *x, long a, long b);
ZUN_EXTERN void linklist_shuffle(t_linklist *x);
ZUN_EXTERN void linklist_sort(t_linklist *x, t_lltest cmp);
ZUN_EXTERN long linklist_substitute(t_linklist *x, void *item, void *replacement);

// Calling out. The walks release the lock around each call, so their
// callbacks may change the list; every walk keeps its own position.
ZUN_EXTERN void linklist_funall(t_linklist *x, t_llfun fun, void *arg);
ZUN_EXTERN long linklist_funall_break(t_linklist *x, t_lltest fun, void *arg);
ZUN_EXTERN void linklist_prune(t_linklist *x, t_lltest test, void *arg, long flags);
ZUN_EXTERN void *linklist_funindex(t_linklist *x, long index, t_llresultfun fun, void *arg);
ZUN_EXTERN void linklist_methodall(t_linklist *x, t_symbol *s, ...);
ZUN_EXTERN void *linklist_methodindex(t_linklist *x, long index, t_symbol *s, ...);

// Makes the class "linklist" (filed in "nobox" by the kernel's start-up).
ZUN_EXTERN void linklist_init(void);

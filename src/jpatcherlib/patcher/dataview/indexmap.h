// The row order map: the rows of a table model in display order, answering
// in both directions (the row at a position, the position of a row) in
// constant time. A row is an opaque pointer chosen by the model's client and
// never looked behind. The table model calls everything on the main thread;
// the map's mutex guards append, clear, the deletes and sort.
#pragma once

#include "core/kernel/base/types.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/threads/systhread.h"

// One row's place in the map (plain memory owned by the map).
typedef struct _indexmap_entry {
    long index;   // its position
    void *data;   // the row pointer
    long mark;    // 1 while it is marked for deletion
} t_indexmap_entry;

struct indexmap_lookup;   // the look-up table from row to entry (indexmap.cpp)

typedef struct _indexmap {
    t_object ob;
    struct indexmap_lookup *bydata;   // 1,021 slots from row pointer to its entry
    t_indexmap_entry **byindex;       // entries in position order
    long capacity;                    // slots in byindex: 100 at first, grown by 100
    long count;                       // number of rows
    t_systhread_mutex lock;           // guards append, clear, the deletes and sort
} t_indexmap;

// Makes the class "indexmap" (not filed in a name space); later calls do nothing.
ZUN_EXTERN void indexmap_initclass(void);
// A new empty map (capacity 100) that the caller frees with object_free.
ZUN_EXTERN t_indexmap *indexmap_new(void);
// Frees every entry, the look-up table, the array and the mutex; rows are not touched.
ZUN_EXTERN void indexmap_free(t_indexmap *x);
// Removes every row and starts again as new (capacity 100).
ZUN_EXTERN void indexmap_clear(t_indexmap *x);
// Adds the row at the end; a null row or one already in the map changes nothing.
ZUN_EXTERN void indexmap_append(t_indexmap *x, void *data);
// Removes the row and closes the gap. 0, or -1 when the row is not in the map.
ZUN_EXTERN t_err indexmap_delete(t_indexmap *x, void *data);
// Removes the row at the position. 0, or -1 when it lies outside 0 to count - 1.
ZUN_EXTERN t_err indexmap_delete_index(t_indexmap *x, long index);
// Removes in one pass every row of the array that is in the map (each once). 0.
ZUN_EXTERN t_err indexmap_delete_multi(t_indexmap *x, long count, void **data);
// Removes in one pass the rows at the positions (outside ones ignored). 0.
ZUN_EXTERN t_err indexmap_delete_index_multi(t_indexmap *x, long count, long *indices);
// Moves the row to the position (clamped to the rows), the others keeping
// their order. 0, or -1 when the row is absent. Takes no lock.
ZUN_EXTERN t_err indexmap_move(t_indexmap *x, void *data, long newindex);
// The row at the position, or null outside 0 to count - 1.
ZUN_EXTERN void *indexmap_datafromindex(t_indexmap *x, long index);
// Writes the row's position. 0 when found, else -1 with nothing written.
ZUN_EXTERN t_err indexmap_indexfromdata(t_indexmap *x, void *data, long *index);
// The number of rows.
ZUN_EXTERN long indexmap_getsize(t_indexmap *x);
// Reorders the rows by the kernel's stable list sort: cmp(a, b) non-zero
// keeps a (from the earlier run) before b.
ZUN_EXTERN void indexmap_sort(t_indexmap *x, t_lltest cmp);

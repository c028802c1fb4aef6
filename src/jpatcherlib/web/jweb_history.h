// The browsing history a web view box keeps: a list of the pages it has
// shown (one entry per address, with title, view count and last visit) and
// a back-forward stack of addresses with a position. The box embeds one
// t_jweb_history_state and fills its callback, through which "gethistory"
// sends the list out. History files are XML in the history folder
// ($XDG_DATA_HOME/Zun/Tandrel). Main thread; the box runs back and forward
// inside the global critical region.
#pragma once

#include <stdint.h>

#include "core/kernel/base/types.h"

struct linklist;

// One entry of the history list (class "jweb_history" in "nobox").
typedef struct _jweb_history {
    t_object ob;            // object header
    t_symbol *url;          // the address, normalised (empty at first)
    t_symbol *title;        // the page's title at the last visit (empty at first)
    int32_t views;          // visits counted
    uint32_t last_access;   // last visit, seconds since 1904 (read as signed in files and messages)
} t_jweb_history;

// What the box sends "history" messages through: its outlet, in practice.
typedef void (*t_jweb_history_send)(void *owner, t_symbol *msg, long ac, t_atom *av);

// The box's history: both lists, the position and the push flag.
typedef struct _jweb_history_state {
    struct linklist *list;       // entries, most recently visited first; null until the first visit
    struct linklist *stack;      // address symbols, index 0 the newest; null until the first push
    int32_t position;            // steps back from the newest (0: at the newest)
    char push;                   // 1: the next visited page is pushed (starts 1)
    t_object *owner;             // the box: errors name it, the callback gets it
    t_jweb_history_send send;    // the box's "gethistory" output, or null
} t_jweb_history_state;

// Registers the entry class and its symbols once. Main thread, at start-up.
ZUN_EXTERN void jweb_history_init(void);
// Sets up an empty history for the box (push flag 1); owner and send may be null.
ZUN_EXTERN void jweb_history_state_init(t_jweb_history_state *x, t_object *owner, t_jweb_history_send send);
// Frees both lists and their entries.
ZUN_EXTERN void jweb_history_state_free(t_jweb_history_state *x);
// An entry's constructor and free method (it frees nothing of its own).
ZUN_EXTERN t_jweb_history *jweb_history_new(void);
ZUN_EXTERN void jweb_history_free(t_jweb_history *x);

// Records a visit of the address (a site root gets a slash; the caller's text
// is left alone) and pushes it; the entry, or null for an empty address.
ZUN_EXTERN t_jweb_history *jweb_history_add(t_jweb_history_state *x, const char *address, t_symbol *title);
// Pushes the entry's address when the push flag is set (dropping newer ones); sets the flag again.
ZUN_EXTERN void jweb_history_pushtostack(t_jweb_history_state *x, t_jweb_history *entry);
// Steps back or forward; the address there, or null when the stack cannot move.
ZUN_EXTERN t_symbol *jweb_history_back(t_jweb_history_state *x);
ZUN_EXTERN t_symbol *jweb_history_forward(t_jweb_history_state *x);
// 1 when a step back (forward) is possible, else 0; also stored in *result when given.
ZUN_EXTERN long jweb_history_canback(t_jweb_history_state *x, long *result);
ZUN_EXTERN long jweb_history_canforward(t_jweb_history_state *x, long *result);
// Sorts the list by last visit, oldest first (stable).
ZUN_EXTERN void jweb_history_sort(t_jweb_history_state *x);
// "gethistory": "history" url title views last_access per entry, then "history done".
ZUN_EXTERN void jweb_history_get(t_jweb_history_state *x);
// "writehistory": writes the list to "_default", "_documentation", a plain
// file name in the history folder, or a file chosen in the save dialog.
ZUN_EXTERN void jweb_history_write(t_jweb_history_state *x, t_symbol *s, long ac, t_atom *av);
// Reads a history file (chosen as for writing) into the list, then sorts it.
ZUN_EXTERN void jweb_history_read(t_jweb_history_state *x, t_symbol *s, long ac, t_atom *av);
// The history folder's path identifier (made when missing), or 0.
ZUN_EXTERN short jweb_history_getpath(void);

// The grid search: an A* search object (class "astar") over an unbounded grid
// of 32-bit cells, and its nodes (class "astarnode"), both in "nobox". A
// client object that owns a search may supply the step cost ("movementcost")
// and the estimate ("heuristiccost"); cord routing is such a client. A search
// runs on the thread that made it, within a time budget in milliseconds.
#pragma once

#include "core/kernel/base/types.h"

// One cell reached by the search.
struct _astarnode {
    t_object n_ob;
    struct _astarnode *n_parent;  // the node it was reached from; null for the start
    int32_t n_direction;          // 0 to 7, the step by which it was reached; 0 for the start
    int32_t n_x;
    int32_t n_y;
    int32_t n_f;                  // total: cost so far plus estimate
    int32_t n_g;                  // cost so far
    int32_t n_h;                  // estimate to the goal
};
typedef struct _astarnode t_astarnode;

// The search. It owns its open set, its closed table and every node in them;
// nodes are records of the node layout kept in blocks by the search.
struct _astar {
    t_object a_ob;
    t_object *a_owner;            // the client asked for costs; may be null
    void *a_tables;               // open set, closed table and nodes (private to the search)
    int32_t a_startx;
    int32_t a_starty;
    int32_t a_goalx;
    int32_t a_goaly;
    int32_t a_orthogonal;         // nonzero: only the four straight directions
    int32_t a_timebudget;         // milliseconds a search may run
};
typedef struct _astar t_astar;

// A client's step cost: (owner, search, current node, x, y, direction).
typedef long (*t_astar_movementfn)(t_object *owner, t_astar *a, t_astarnode *n, long x, long y, long direction);
// A client's estimate: (owner, search, x, y).
typedef long (*t_astar_heuristicfn)(t_object *owner, t_astar *a, long x, long y);

// Makes the two classes; later calls do nothing. Any thread, before a search.
ZUN_EXTERN void astar_initclass(void);
ZUN_EXTERN void astarnode_initclass(void);

// A new search owned by the client (may be null) with the budget in ms,
// orthogonal 0; null without memory. Free it with astar_free.
ZUN_EXTERN t_astar *astar_new(t_object *owner, long timebudget);
// Frees the search with its tables and nodes.
ZUN_EXTERN void astar_free(t_astar *a);
// Searches from the start cell to the goal cell: 0 when the goal was
// reached, -1 when the open set ran empty or the budget ran out.
ZUN_EXTERN long astar_process(t_astar *a, long startx, long starty, long goalx, long goaly);
// The path of the last successful search from start to goal as a new array
// of count (x, y) pairs that the caller frees with sysmem_freeptr; count 0
// and null when there is none.
ZUN_EXTERN void astar_getpath(t_astar *a, long *count, int32_t **points);
// The node id of a cell: (y << 16) | (x & 0xFFFF).
ZUN_EXTERN long astar_getnodeid(long x, long y);
// The default step cost from the node to (x, y): 10 a straight step, 14 a
// diagonal one.
ZUN_EXTERN long astar_movementcost(t_astar *a, t_astarnode *n, long x, long y, long direction);
// The default estimate: 10 times the grid distance to the goal.
ZUN_EXTERN long astar_heuristiccost(t_astar *a, long x, long y);
// The cell next to (x, y) in a direction (0 up-left, then clockwise; y grows
// downwards).
ZUN_EXTERN void astarnode_neighborcoords(long x, long y, long direction, long *nx, long *ny);

// The dependency graph: nodes with numbered inlets and outlets joined by
// edges, each carrying a user value, and a graph object that keeps its
// nodes, edges, roots (no incoming edges) and leaves (no outgoing edges).
// It walks upstream or downstream, refuses edges that would close a cycle
// and orders nodes so that each follows the nodes it depends on. A service
// for plug-ins; one thread at a time works on a graph.
#pragma once

#include "core/kernel/base/types.h"

struct linklist;

// How a node or edge frees its value when it is freed: ITEMFLAG_KEEP (1) or
// ITEMFLAG_DATA (2) leave it, ITEMFLAG_MEMORY (4) frees it with
// sysmem_freeptr, none of them frees it with object_free.

// A node (class "multinode", "nobox").
struct _multinode {
    t_object n_ob;
    long n_flags;
    void *n_value;
    long n_inletcount;            // at least 1
    struct linklist **n_inlets;   // per inlet: its incoming edges
    long n_incoming;
    long n_outletcount;           // at least 1
    struct linklist **n_outlets;  // per outlet: its outgoing edges
    long n_outgoing;
};
typedef struct _multinode t_multinode;

// An edge (class "multiedge", "nobox").
struct _multiedge {
    t_object e_ob;
    long e_flags;
    void *e_value;
    t_multinode *e_source;
    long e_outlet;
    t_multinode *e_destination;
    long e_inlet;
};
typedef struct _multiedge t_multiedge;

// A graph (class "graph", "nobox"). Its lists reference nodes and edges;
// freeing the graph frees neither. Clients attached to it (it registers on
// the first attach) hear "add", "remove", "connect" and "disconnect".
struct _multigraph {
    t_object g_ob;
    void *g_obex;
    void *g_value;
    t_object *g_owner;
    struct linklist *g_nodes;
    struct linklist *g_edges;
    struct linklist *g_roots;
    struct linklist *g_leaves;
};
typedef struct _multigraph t_multigraph;

// Flags of multinode_iterfun.
enum ZUN_ENUM_TYPE(long) {
    MULTINODE_ITER_UPSTREAM = 0x1,    // follow inlets to edge sources (else outlets downstream)
    MULTINODE_ITER_EDGES = 0x2,       // pass each edge instead of the node it leads to
    MULTINODE_ITER_VALUES = 0x4,      // pass nodes' values instead of nodes
    MULTINODE_ITER_ONCE = 0x8,        // pass each item once
    MULTINODE_ITER_BREAK = 0x10,      // a nonzero result ends the walk of that node's edges
    MULTINODE_ITER_NEIGHBOURS = 0x20, // only the direct neighbours
    MULTINODE_ITER_SELF = 0x40,       // pass the start node first (not with EDGES)
};

// A walk's function: returns nonzero to stop (with MULTINODE_ITER_BREAK).
typedef long (*t_multinode_iterfun)(void *item, void *data);

// Makes the classes "multinode", "multiedge" and "graph" in "nobox"; later
// calls do nothing. The constructors make them on first use too.
ZUN_EXTERN void multigraph_init(void);

// ---- Nodes and edges. Any thread; one at a time per graph.
// A node with the counts (below 1 become 1) and one empty list per inlet and
// outlet; null when memory runs out. Freed with object_free, which frees its
// value by its flags and frees its edges, taking them off their other nodes.
ZUN_EXTERN t_multinode *multinode_new(long inlets, long outlets, void *value, long flags);
ZUN_EXTERN void multinode_free(t_multinode *x);
// An edge from the source's outlet to the destination's inlet, appended to
// both lists but not counted; null when a node is missing or an index out
// of range. multinode_connect is the call that also counts it.
ZUN_EXTERN t_multiedge *multiedge_new(t_multinode *src, long outlet, t_multinode *dst, long inlet, void *value,
                                      long flags);
// The class's free method: frees the value by the flags.
ZUN_EXTERN void multiedge_free(t_multiedge *x);
// Makes and counts an edge (outgoing of the source, incoming of the destination).
ZUN_EXTERN t_multiedge *multinode_connect(t_multinode *src, long outlet, t_multinode *dst, long inlet,
                                          void *value, long flags);
// Finds the edge with exactly these ends, uncounts and unlinks it and
// returns it, not freed (the caller frees it); null when there is none.
ZUN_EXTERN t_multiedge *multinode_disconnect(t_multinode *src, long outlet, t_multinode *dst, long inlet);
// Unlinks the edge from its source's and destination's lists, except from
// those of skip (which may be null).
ZUN_EXTERN void multiedge_disconnect(t_multiedge *x, t_multinode *skip);
// Walks the graph from the node with the MULTINODE_ITER_* flags, depth first,
// edge lists in inlet (outlet) order; returns 0.
ZUN_EXTERN long multinode_iterfun(t_multinode *x, long flags, t_multinode_iterfun fn, void *data);
// 1 when target is reachable from x along outgoing edges (a node reaches
// itself), else 0; 0 when either is null.
ZUN_EXTERN long multinode_hasdescendant(t_multinode *x, t_multinode *target);
// The evaluation order of x and everything upstream of it: a new list
// (references only; the caller frees it) in which every node follows the
// nodes it depends on. On a cycle: null, with a node of the cycle in *cycle.
ZUN_EXTERN struct linklist *multinode_dependency_chain(t_multinode *x, t_multinode **cycle);

// ---- Graphs.
ZUN_EXTERN t_multigraph *multigraph_new(t_object *owner, void *value);
// The class's free method: frees its four lists, not the nodes and edges.
ZUN_EXTERN void multigraph_free(t_multigraph *x);
// Appends the node (to the roots and leaves too when it has no incoming or
// outgoing edges) and notifies the graph's clients "add"; the node count.
ZUN_EXTERN long multigraph_add(t_multigraph *x, t_multinode *node);
// Takes the node out of the graph's lists (its edges stay) and notifies
// "remove"; the node count.
ZUN_EXTERN long multigraph_remove(t_multigraph *x, t_multinode *node);
// Connects unless the edge would close a cycle: 0, or -1 for a null argument,
// a cycle or an edge that cannot be made.
ZUN_EXTERN long multigraph_connect(t_multigraph *x, t_multinode *src, long outlet, t_multinode *dst, long inlet,
                                   void *value, long flags);
// Connects without the cycle test: 0 (also, doing nothing, for a null
// argument), -1 when the edge cannot be made. Notifies "connect" with the edge.
ZUN_EXTERN long multigraph_connect_relaxed(t_multigraph *x, t_multinode *src, long outlet, t_multinode *dst,
                                           long inlet, void *value, long flags);
// Removes and frees the edge with these ends after notifying "disconnect"
// with it: 0 (also for a null argument), -1 when there is no such edge.
ZUN_EXTERN long multigraph_disconnect(t_multigraph *x, t_multinode *src, long outlet, t_multinode *dst,
                                      long inlet);
// The evaluation order of every node upstream of the graph's leaves, as
// multinode_dependency_chain.
ZUN_EXTERN struct linklist *multigraph_dependency_chain(t_multigraph *x, t_multinode **cycle);

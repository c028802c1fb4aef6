// The dependency graph for plug-ins: nodes with per-inlet and per-outlet
// lists of edges, graphs that keep their roots and leaves current, walks,
// the reachability test that refuses cycles, and the evaluation order.
#include "core/kernel/containers/multigraph.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// Guards the making of the three classes below. A class that could not be made stays null, and the
// matching constructor then answers null.
std::once_flag s_once;
t_class *s_node_class = nullptr;
t_class *s_edge_class = nullptr;
t_class *s_graph_class = nullptr;

// ---- lists

t_linklist *reference_list()
{
    // The nodes, edges and chains put in such a list belong to someone else, so the keep flag is
    // set while it is still empty: freeing the list later frees its elements and never what they
    // point to.
    t_linklist *l = linklist_new();
    if (l)
        linklist_flags(l, ITEMFLAG_KEEP);
    return l;
}

std::vector<void *> items_of(t_linklist *l)
{
    // Copies the list so that a caller can loop while edges are being unlinked from it. The size
    // and the copy are two separately locked calls, so the second count trims the vector if the
    // list shrank between them. The clamp to 0 turns the -1 that linklist_makearray gives for an
    // empty list into an empty vector, and a null list gives one too.
    std::vector<void *> items((size_t)std::max(0L, linklist_getsize(l)));
    if (!items.empty())
        items.resize((size_t)std::max(0L, linklist_makearray(l, items.data(), (long)items.size())));
    return items;
}

void free_value(void *value, long flags)
{
    // Keep and data win over memory: flags of 5 (keep and memory) free nothing, 4 uses
    // sysmem_freeptr, and 0 treats the value as an object.
    if (!value || (flags & (ITEMFLAG_KEEP | ITEMFLAG_DATA)))
        return;
    if (flags & ITEMFLAG_MEMORY)
        sysmem_freeptr(value);
    else
        object_free(value);
}

t_linklist **lists_new(long count)
{
    // All or nothing: when the list at index 2 cannot be made, lists 0 and 1 and the array are
    // freed again, so a caller never sees a half-filled array.
    auto **lists = (t_linklist **)sysmem_newptrclear(count * (long)sizeof(t_linklist *));
    if (!lists)
        return nullptr;
    for (long i = 0; i < count; i++) {
        if (!(lists[i] = reference_list())) {
            for (long j = 0; j < i; j++)
                object_free(lists[j]);
            sysmem_freeptr(lists);
            return nullptr;
        }
    }
    return lists;
}

void lists_free(t_linklist **lists, long count)
{
    if (!lists)
        return;
    for (long i = 0; i < count; i++)
        if (lists[i])
            object_free(lists[i]);
    sysmem_freeptr(lists);
}

// ---- node and edge classes

void *multinode_gimme(t_symbol *, long ac, t_atom *av)
{
    // Missing arguments count as 1, so a lone argument of 3 gives three inlets and one outlet.
    // Values below 1 are raised in multinode_new.
    long inlets = ac > 0 ? atom_getlong(av) : 1;
    long outlets = ac > 1 ? atom_getlong(av + 1) : 1;
    return multinode_new(inlets, outlets, nullptr, 0);
}

void *multigraph_gimme(t_symbol *, long, t_atom *)
{
    return multigraph_new(nullptr, nullptr);
}

void multigraph_makeclasses()
{
    t_symbol *nobox = gensym("nobox");
    s_node_class = class_new("multinode", (method)multinode_gimme, (method)multinode_free, sizeof(t_multinode),
                             nullptr, ATOMTYPE_GIMME, 0);
    // Edges have no creation method because they need two nodes; multiedge_new allocates them
    // directly.
    s_edge_class = class_new("multiedge", nullptr, (method)multiedge_free, sizeof(t_multiedge), nullptr, 0);
    s_graph_class = class_new("graph", (method)multigraph_gimme, (method)multigraph_free, sizeof(t_multigraph),
                              nullptr, ATOMTYPE_GIMME, 0);
    if (s_graph_class)
        class_obexoffset_set(s_graph_class, offsetof(t_multigraph, g_obex));
    for (t_class *c : {s_node_class, s_edge_class, s_graph_class})
        if (c)
            class_register(nobox, c);
}

bool index_ok(long index, long count)
{
    return index >= 0 && index < count;
}

// ---- roots and leaves

struct Counts {
    // A node's edge counts as they stood before a change, taken so that update_ends can tell which
    // of them moved to or from zero.
    long incoming;
    long outgoing;
};

Counts counts_of(const t_multinode *n)
{
    return {n->n_incoming, n->n_outgoing};
}

// Keeps the roots and leaves current after a node's counts changed from before.
void update_ends(t_multigraph *g, t_multinode *n, Counts before)
{
    // Only a crossing of zero touches the lists: going from 0 to 1 incoming edges takes the node
    // off the roots, 1 to 0 puts it back at their end, and 1 to 2 does nothing. linklist_append
    // does not look for duplicates, so appending without a crossing would list the node twice.
    if (before.incoming == 0 && n->n_incoming > 0)
        linklist_chuckobject(g->g_roots, n);
    else if (before.incoming > 0 && n->n_incoming == 0)
        linklist_append(g->g_roots, n);
    if (before.outgoing == 0 && n->n_outgoing > 0)
        linklist_chuckobject(g->g_leaves, n);
    else if (before.outgoing > 0 && n->n_outgoing == 0)
        linklist_append(g->g_leaves, n);
}

// ---- walks

struct Walk {
    long flags;
    t_multinode_iterfun fn;
    void *data;
    // What has been handed to the function, kept for the once flag. It holds the items themselves,
    // so with the values flag two nodes sharing one value are reported once.
    std::unordered_set<void *> passed;
    std::unordered_set<t_multinode *> path;   // nodes being walked: a cycle is not walked again

    void from(t_multinode *n)
    {
        // The node is on the path only while its own edges are walked. A shared node is therefore
        // entered again by each further route: with A to B, A to C, B to D and C to D, the calls
        // are B, D, C, D.
        path.insert(n);
        edges_of(n);
        path.erase(n);
    }

    void edges_of(t_multinode *n)
    {
        bool up = flags & MULTINODE_ITER_UPSTREAM;
        long count = up ? n->n_inletcount : n->n_outletcount;
        t_linklist **lists = up ? n->n_inlets : n->n_outlets;
        for (long i = 0; i < count; i++) {
            for (void *item : items_of(lists[i])) {
                auto *e = (t_multiedge *)item;
                t_multinode *next = up ? e->e_source : e->e_destination;
                // A break leaves only this node's loop. The levels above carry on with their next
                // edge, because from() passes no result back.
                if (!pass(e, next))
                    return;
                // The node was handed over before this test, so a cycle A to B to A reports A once
                // more and then stops there.
                if (!(flags & MULTINODE_ITER_NEIGHBOURS) && next && !path.count(next))
                    from(next);
            }
        }
    }

    // Hands the edge or the node it leads to to the function; false ends the
    // walk of the current node's edges.
    bool pass(t_multiedge *e, t_multinode *next)
    {
        void *item = (flags & MULTINODE_ITER_EDGES) ? (void *)e : node_item(next);
        // An item seen before skips the call but not the descent: true lets the caller walk on
        // through the node.
        if ((flags & MULTINODE_ITER_ONCE) && !passed.insert(item).second)
            return true;
        long r = fn(item, data);
        return !((flags & MULTINODE_ITER_BREAK) && r);
    }

    void *node_item(t_multinode *n) const
    {
        return (flags & MULTINODE_ITER_VALUES) ? (n ? n->n_value : nullptr) : n;
    }
};

// ---- evaluation order

// Numbers nodes in the order they are reached from the leaves (dependents
// before what they depend on) and moves a source behind every node that
// depends on it; reversed at the end, so sources come first.
class ChainBuilder {
public:
    bool walk(t_multinode *n)
    {
        // Only a starting node is still without a number here; sources get theirs from the
        // caller's loop before they are walked.
        if (!number_.count(n))
            append(n);
        // Sources first numbered in this call. They are walked after all inlets have been looked
        // at; a source that already had a number is walked by the call that gave it one.
        std::vector<t_multinode *> later;
        for (long i = 0; i < n->n_inletcount; i++) {
            for (void *item : items_of(n->n_inlets[i])) {
                t_multinode *s = ((t_multiedge *)item)->e_source;
                // An edge from the node to itself is the shortest cycle.
                if (s == n)
                    return found_cycle(n);
                auto it = number_.find(s);
                if (it == number_.end()) {
                    append(s);
                    later.push_back(s);
                } else if (it->second < number_[n]) {
                    // The source stands before a node that needs it, so it has to move. With edges
                    // A to C, B to C and A to B, walking C numbers C 1, A 2, B 3; walking B then
                    // finds A at 2, below 3, and moves it to 4. The order C, B, A reads A, B, C
                    // when reversed.
                    std::vector<t_multinode *> moving{n};
                    if (!shift(s, moving))
                        return false;
                }
            }
        }
        for (t_multinode *s : later)
            if (!walk(s))
                return false;
        return true;
    }

    t_multinode *cycle() const { return cycle_; }

    t_linklist *result() const
    {
        // The caller owns the list and frees it with object_free; the nodes are left alone.
        t_linklist *l = reference_list();
        if (!l)
            return nullptr;
        // Read backwards, since the nodes were collected with dependents first.
        for (auto it = order_.rbegin(); it != order_.rend(); ++it)
            linklist_append(l, *it);
        return l;
    }

private:
    void append(t_multinode *n)
    {
        // Numbers only grow and are never reused, so order_ stays sorted by number even when a
        // moved node leaves a gap.
        number_[n] = counter_++;
        order_.push_back(n);
    }

    bool found_cycle(t_multinode *n)
    {
        cycle_ = n;
        return false;
    }

    // Moves s behind everything numbered so far, then its own sources behind
    // it. Meeting a node of the chain being moved is a cycle.
    bool shift(t_multinode *s, std::vector<t_multinode *> &moving)
    {
        // The node already has a place in order_; it must be taken out first or it would appear
        // twice in the result.
        order_.erase(std::find(order_.begin(), order_.end(), s));
        append(s);
        moving.push_back(s);
        for (long i = 0; i < s->n_inletcount; i++) {
            for (void *item : items_of(s->n_inlets[i])) {
                t_multinode *src = ((t_multiedge *)item)->e_source;
                if (std::find(moving.begin(), moving.end(), src) != moving.end())
                    return found_cycle(src);
                // A source without a number is left alone: the walk of s is then still to come and
                // will place it behind s.
                auto it = number_.find(src);
                if (it != number_.end() && it->second < number_[s] && !shift(src, moving))
                    return false;
            }
        }
        // Only the current chain stays in the list. Without this, a source reached by two separate
        // branches would be taken for a cycle.
        moving.pop_back();
        return true;
    }

    // Each node's current place in the order; a higher number means nearer to the front of the
    // result.
    std::unordered_map<t_multinode *, long> number_;
    std::vector<t_multinode *> order_;
    long counter_ = 1;
    // The node at which a cycle was met, null as long as none was found.
    t_multinode *cycle_ = nullptr;
};

t_linklist *chain_result(const ChainBuilder &b, bool ok, t_multinode **cycle)
{
    // Null with a null cycle means that the result list could not be made; null with a node means
    // that the dependencies loop through that node.
    if (cycle)
        *cycle = ok ? nullptr : b.cycle();
    return ok ? b.result() : nullptr;
}

} // namespace

void multigraph_init(void)
{
    // The constructors call this too, so the classes exist whichever of them runs first.
    std::call_once(s_once, multigraph_makeclasses);
}

// ---- nodes and edges

t_multinode *multinode_new(long inlets, long outlets, void *value, long flags)
{
    multigraph_init();
    if (!s_node_class)
        return nullptr;
    auto *x = (t_multinode *)object_alloc(s_node_class);
    if (!x)
        return nullptr;
    x->n_flags = flags;
    x->n_value = value;
    x->n_inletcount = std::max(1L, inlets);
    x->n_outletcount = std::max(1L, outlets);
    x->n_incoming = x->n_outgoing = 0;
    x->n_inlets = lists_new(x->n_inletcount);
    x->n_outlets = x->n_inlets ? lists_new(x->n_outletcount) : nullptr;
    // Either set of lists may have failed. object_free runs multinode_free, which copes with
    // missing lists and releases the inlet lists if those were made.
    if (!x->n_outlets) {
        x->n_value = nullptr;   // not taken over: the caller still owns it
        object_free(x);
        return nullptr;
    }
    return x;
}

void multinode_free(t_multinode *x)
{
    if (!x)
        return;
    // Every edge goes with its node: the other end forgets and uncounts it.
    // An edge from the node to itself is in both of its lists: freed once.
    std::vector<void *> edges;
    // The edges are gathered before any is cut, so that nothing is unlinked from a list still
    // being read.
    for (long i = 0; x->n_inlets && i < x->n_inletcount; i++)
        for (void *item : items_of(x->n_inlets[i]))
            edges.push_back(item);
    for (long i = 0; x->n_outlets && i < x->n_outletcount; i++)
        for (void *item : items_of(x->n_outlets[i]))
            if (std::find(edges.begin(), edges.end(), item) == edges.end())
                edges.push_back(item);
    for (void *item : edges) {
        auto *e = (t_multiedge *)item;
        // The node's own lists are skipped because they are freed whole below. The counts at the
        // other end are lowered by hand, since multiedge_disconnect leaves them unchanged.
        multiedge_disconnect(e, x);
        if (e->e_source != x)
            e->e_source->n_outgoing--;
        if (e->e_destination != x)
            e->e_destination->n_incoming--;
        object_free(e);
    }
    lists_free(x->n_inlets, x->n_inletcount);
    lists_free(x->n_outlets, x->n_outletcount);
    x->n_inlets = x->n_outlets = nullptr;
    free_value(x->n_value, x->n_flags);
    x->n_value = nullptr;
}

t_multiedge *multiedge_new(t_multinode *src, long outlet, t_multinode *dst, long inlet, void *value, long flags)
{
    multigraph_init();
    // A refusal leaves the value with the caller. Outlet and inlet are counted from 0.
    if (!src || !dst || !s_edge_class || !index_ok(outlet, src->n_outletcount) ||
        !index_ok(inlet, dst->n_inletcount) || !src->n_outlets || !dst->n_inlets)
        return nullptr;
    auto *e = (t_multiedge *)object_alloc(s_edge_class);
    if (!e)
        return nullptr;
    e->e_flags = flags;
    e->e_value = value;
    e->e_source = src;
    e->e_outlet = outlet;
    e->e_destination = dst;
    e->e_inlet = inlet;
    // The edge is entered at both ends, but the nodes' counts are not raised here;
    // multinode_connect does that.
    linklist_append(src->n_outlets[outlet], e);
    linklist_append(dst->n_inlets[inlet], e);
    return e;
}

void multiedge_free(t_multiedge *x)
{
    if (!x)
        return;
    // Releases the value only. The edge must already be off its nodes' lists, or they would keep a
    // pointer to freed memory.
    free_value(x->e_value, x->e_flags);
    x->e_value = nullptr;
}

void multiedge_disconnect(t_multiedge *x, t_multinode *skip)
{
    if (!x)
        return;
    // skip names a node whose lists are to be left as they are; null unlinks both ends. The edge
    // keeps its source and destination fields, so it can still be read afterwards.
    t_multinode *src = x->e_source, *dst = x->e_destination;
    if (src && src != skip && src->n_outlets && index_ok(x->e_outlet, src->n_outletcount))
        linklist_chuckobject(src->n_outlets[x->e_outlet], x);
    if (dst && dst != skip && dst->n_inlets && index_ok(x->e_inlet, dst->n_inletcount))
        linklist_chuckobject(dst->n_inlets[x->e_inlet], x);
}

t_multiedge *multinode_connect(t_multinode *src, long outlet, t_multinode *dst, long inlet, void *value,
                               long flags)
{
    t_multiedge *e = multiedge_new(src, outlet, dst, inlet, value, flags);
    if (e) {
        // Raised only when an edge was really made, so a refused connection leaves both counts as
        // they were.
        src->n_outgoing++;
        dst->n_incoming++;
    }
    return e;
}

t_multiedge *multinode_disconnect(t_multinode *src, long outlet, t_multinode *dst, long inlet)
{
    if (!src || !dst || !src->n_outlets || !index_ok(outlet, src->n_outletcount))
        return nullptr;
    // Parallel edges between the same outlet and inlet are allowed; each call takes the earliest
    // one.
    for (void *item : items_of(src->n_outlets[outlet])) {
        auto *e = (t_multiedge *)item;
        if (e->e_source == src && e->e_outlet == outlet && e->e_destination == dst && e->e_inlet == inlet) {
            src->n_outgoing--;
            dst->n_incoming--;
            multiedge_disconnect(e, nullptr);
            // The edge is unlinked and uncounted but still alive: the caller now has to free it
            // with object_free.
            return e;
        }
    }
    return nullptr;
}

long multinode_iterfun(t_multinode *x, long flags, t_multinode_iterfun fn, void *data)
{
    if (!x || !fn)
        return 0;
    Walk walk{flags, fn, data, {}, {}};
    // The starting node is handed over first. The self flag has no effect on a walk over edges, as
    // no edge leads to the start.
    if ((flags & MULTINODE_ITER_SELF) && !(flags & MULTINODE_ITER_EDGES)) {
        void *item = walk.node_item(x);
        // Marked as passed, so a cycle leading back to the start does not report it a second time.
        if (flags & MULTINODE_ITER_ONCE)
            walk.passed.insert(item);
        fn(item, data);
    }
    walk.from(x);
    return 0;
}

long multinode_hasdescendant(t_multinode *x, t_multinode *target)
{
    if (!x || !target)
        return 0;
    // Each node enters the stack at most once, which keeps the search finite even when the graph
    // has cycles.
    std::unordered_set<t_multinode *> seen{x};
    std::vector<t_multinode *> todo{x};
    while (!todo.empty()) {
        t_multinode *n = todo.back();
        todo.pop_back();
        // The start itself is tested too, so a node counts as its own descendant.
        // multigraph_connect relies on this to refuse an edge from a node to itself.
        if (n == target)
            return 1;
        for (long i = 0; i < n->n_outletcount; i++)
            for (void *item : items_of(n->n_outlets[i])) {
                t_multinode *d = ((t_multiedge *)item)->e_destination;
                if (d && seen.insert(d).second)
                    todo.push_back(d);
            }
    }
    return 0;
}

t_linklist *multinode_dependency_chain(t_multinode *x, t_multinode **cycle)
{
    if (cycle)
        *cycle = nullptr;
    if (!x)
        return nullptr;
    ChainBuilder b;
    // Covers x and everything upstream of it. x gets the first number and so comes last in the
    // result.
    bool ok = b.walk(x);
    return chain_result(b, ok, cycle);
}

// ---- graphs

t_multigraph *multigraph_new(t_object *owner, void *value)
{
    multigraph_init();
    if (!s_graph_class)
        return nullptr;
    auto *x = (t_multigraph *)object_alloc(s_graph_class);
    if (!x)
        return nullptr;
    x->g_value = value;
    x->g_owner = owner;
    x->g_nodes = reference_list();
    x->g_edges = reference_list();
    x->g_roots = reference_list();
    x->g_leaves = reference_list();
    // multigraph_free skips the lists that are null, so a partly built graph can be freed the
    // normal way.
    if (!x->g_nodes || !x->g_edges || !x->g_roots || !x->g_leaves) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void multigraph_free(t_multigraph *x)
{
    if (!x)
        return;
    // Only the four lists go. The nodes, the edges and g_value are left to whoever holds them.
    for (t_linklist **l : {&x->g_nodes, &x->g_edges, &x->g_roots, &x->g_leaves}) {
        if (*l)
            object_free(*l);
        *l = nullptr;
    }
}

long multigraph_add(t_multigraph *x, t_multinode *node)
{
    if (!x || !node)
        return x ? linklist_getsize(x->g_nodes) : 0;
    linklist_append(x->g_nodes, node);
    // Judged by the edges the node already has: one without any edge is both root and leaf, one
    // with two incoming and no outgoing is only a leaf.
    if (node->n_incoming == 0)
        linklist_append(x->g_roots, node);
    if (node->n_outgoing == 0)
        linklist_append(x->g_leaves, node);
    object_notify(x, gensym("add"), node);
    return linklist_getsize(x->g_nodes);
}

long multigraph_remove(t_multigraph *x, t_multinode *node)
{
    if (!x || !node)
        return x ? linklist_getsize(x->g_nodes) : 0;
    // Takes the node off the graph's lists; the node is not freed and its edges are not cut. The
    // counts tell which end lists it is on.
    linklist_chuckobject(x->g_nodes, node);
    if (node->n_incoming == 0)
        linklist_chuckobject(x->g_roots, node);
    if (node->n_outgoing == 0)
        linklist_chuckobject(x->g_leaves, node);
    object_notify(x, gensym("remove"), node);
    return linklist_getsize(x->g_nodes);
}

long multigraph_connect(t_multigraph *x, t_multinode *src, long outlet, t_multinode *dst, long inlet, void *value,
                        long flags)
{
    // The edge would close a cycle if src can already be reached from dst: with A to B to C in
    // place, connecting C to A is refused because C is a descendant of A.
    if (!x || !src || !dst || multinode_hasdescendant(dst, src))
        return -1;
    return multigraph_connect_relaxed(x, src, outlet, dst, inlet, value, flags);
}

long multigraph_connect_relaxed(t_multigraph *x, t_multinode *src, long outlet, t_multinode *dst, long inlet,
                                void *value, long flags)
{
    if (!x || !src || !dst)
        return 0;
    // Taken before connecting, because multinode_connect changes both counts.
    Counts src_before = counts_of(src), dst_before = counts_of(dst);
    t_multiedge *e = multinode_connect(src, outlet, dst, inlet, value, flags);
    if (!e)
        return -1;
    linklist_append(x->g_edges, e);
    update_ends(x, src, src_before);
    // For an edge from a node to itself, the first call has already settled both roots and leaves.
    if (dst != src)
        update_ends(x, dst, dst_before);
    object_notify(x, gensym("connect"), e);
    return 0;
}

long multigraph_disconnect(t_multigraph *x, t_multinode *src, long outlet, t_multinode *dst, long inlet)
{
    if (!x || !src || !dst)
        return 0;
    Counts src_before = counts_of(src), dst_before = counts_of(dst);
    t_multiedge *e = multinode_disconnect(src, outlet, dst, inlet);
    if (!e)
        return -1;
    // Sent while the edge still exists, so that listeners can read it. By now it is off its nodes
    // and their counts are lowered, but it is still in g_edges, and the roots and leaves are not
    // yet updated.
    object_notify(x, gensym("disconnect"), e);
    linklist_chuckobject(x->g_edges, e);
    object_free(e);
    update_ends(x, src, src_before);
    // A second call for the same node would append it to the roots or leaves twice.
    if (dst != src)
        update_ends(x, dst, dst_before);
    return 0;
}

t_linklist *multigraph_dependency_chain(t_multigraph *x, t_multinode **cycle)
{
    if (cycle)
        *cycle = nullptr;
    if (!x)
        return nullptr;
    // One builder serves all leaves, so a source shared by two of them is listed once, ahead of
    // both. With S to L1, S to M and M to L2, S is numbered 2 under L1 and moves to 5 when M needs
    // it, giving S, M, L2, L1.
    ChainBuilder b;
    bool ok = true;
    for (void *leaf : items_of(x->g_leaves))
        if (!(ok = b.walk((t_multinode *)leaf)))
            break;
    return chain_result(b, ok, cycle);
}

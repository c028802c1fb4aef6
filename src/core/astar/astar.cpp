// The A* grid search behind cord routing: nodes are popped cheapest first
// (among equal totals the one inserted last), expanded in direction order,
// and the search stops at the goal, when nothing is left open or when its
// time budget runs out. The client's own step cost and estimate, when it has
// them, replace the defaults.
#include "core/astar/astar.h"

#include <chrono>
#include <cstdlib>
#include <queue>
#include <unordered_map>
#include <vector>

#include "core/kernel/base/sysmem.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

t_class *s_astar_class;
t_class *s_astarnode_class;

// Both tables start with this many slots.
constexpr size_t k_table_slots = 997;

struct OpenEntry {
    int32_t f;
    uint64_t seq;      // insertion order: among equal totals the newest first
    t_astarnode *node;
};

struct OpenOrder {
    // true when a is to be popped after b
    bool operator()(const OpenEntry &a, const OpenEntry &b) const
    {
        return a.f != b.f ? a.f > b.f : a.seq < b.seq;
    }
};

// The open set: a heap of entries and, by node id, the node with the entry
// that is current for it (older entries of a reused node are stale).
struct OpenSet {
    std::priority_queue<OpenEntry, std::vector<OpenEntry>, OpenOrder> heap;
    std::unordered_map<long, std::pair<t_astarnode *, uint64_t>> byid;
    uint64_t next = 0;
    OpenSet() { byid.reserve(k_table_slots); }
};

using ClosedTable = std::unordered_map<long, t_astarnode *>;

OpenSet &open_of(t_astar *a) { return *static_cast<OpenSet *>(a->a_open); }
ClosedTable &closed_of(t_astar *a) { return *static_cast<ClosedTable *>(a->a_closed); }

long now_ms()
{
    using namespace std::chrono;
    return (long)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void open_insert(t_astar *a, t_astarnode *n)
{
    OpenSet &open = open_of(a);
    uint64_t seq = open.next++;
    open.heap.push({n->n_f, seq, n});
    open.byid[astar_getnodeid(n->n_x, n->n_y)] = {n, seq};
}

// The cheapest open node, taken out of the open set; null when none is left.
t_astarnode *open_pop(t_astar *a)
{
    OpenSet &open = open_of(a);
    while (!open.heap.empty()) {
        OpenEntry e = open.heap.top();
        open.heap.pop();
        auto it = open.byid.find(astar_getnodeid(e.node->n_x, e.node->n_y));
        if (it == open.byid.end() || it->second.second != e.seq)
            continue;
        open.byid.erase(it);
        return e.node;
    }
    return nullptr;
}

t_astarnode *astarnode_new()
{
    astar_initclass();
    return (t_astarnode *)object_alloc(s_astarnode_class);
}

void free_nodes(t_astar *a)
{
    for (auto &[id, entry] : open_of(a).byid)
        object_free(entry.first);
    for (auto &[id, node] : closed_of(a))
        object_free(node);
    open_of(a) = OpenSet();
    closed_of(a).clear();
}

// The cost functions of one search: the owner's, else the defaults.
struct Costs {
    t_object *owner;
    t_astar_movementfn movement;
    t_astar_heuristicfn heuristic;

    long step(t_astar *a, t_astarnode *n, long x, long y, long direction) const
    {
        return movement ? movement(owner, a, n, x, y, direction) : astar_movementcost(a, n, x, y, direction);
    }
    long estimate(t_astar *a, long x, long y) const
    {
        return heuristic ? heuristic(owner, a, x, y) : astar_heuristiccost(a, x, y);
    }
};

Costs costs_of(t_astar *a)
{
    Costs c{a->a_owner, nullptr, nullptr};
    if (a->a_owner) {
        c.movement = (t_astar_movementfn)zgetfn(a->a_owner, gensym("movementcost"));
        c.heuristic = (t_astar_heuristicfn)zgetfn(a->a_owner, gensym("heuristiccost"));
    }
    return c;
}

// Opens or improves the neighbour of n in one direction.
void expand(t_astar *a, const Costs &costs, t_astarnode *n, long direction)
{
    long x, y;
    astarnode_neighborcoords(n->n_x, n->n_y, direction, &x, &y);
    long id = astar_getnodeid(x, y);
    if (closed_of(a).count(id))
        return;
    bool goal = x == a->a_goalx && y == a->a_goaly;
    long g = goal ? n->n_g : n->n_g + costs.step(a, n, x, y, direction);
    OpenSet &open = open_of(a);
    t_astarnode *m;
    auto it = open.byid.find(id);
    if (it != open.byid.end()) {
        if (g >= it->second.first->n_g)
            return;
        m = it->second.first;
        open.byid.erase(it);   // its heap entry is stale from now on
    } else if (!(m = astarnode_new())) {
        return;
    }
    m->n_g = (int32_t)g;
    m->n_h = (int32_t)costs.estimate(a, x, y);
    m->n_parent = n;
    m->n_direction = (int32_t)direction;
    m->n_f = m->n_g + m->n_h;
    m->n_x = (int32_t)x;
    m->n_y = (int32_t)y;
    open_insert(a, m);
}

void astar_class_free(t_astar *a)
{
    free_nodes(a);
    delete &open_of(a);
    delete &closed_of(a);
}

}  // namespace

void astarnode_initclass(void)
{
    static t_class *made = [] {
        t_class *c = class_new("astarnode", nullptr, nullptr, sizeof(t_astarnode), nullptr, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    s_astarnode_class = made;
}

void astar_initclass(void)
{
    static t_class *made = [] {
        astarnode_initclass();
        t_class *c = class_new("astar", nullptr, (method)astar_class_free, sizeof(t_astar), nullptr, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    s_astar_class = made;
}

t_astar *astar_new(t_object *owner, long timebudget)
{
    astar_initclass();
    auto *a = (t_astar *)object_alloc(s_astar_class);
    if (!a)
        return nullptr;
    a->a_owner = owner;
    a->a_open = new OpenSet();
    a->a_closed = new ClosedTable(k_table_slots);
    a->a_orthogonal = 0;
    a->a_timebudget = (int32_t)timebudget;
    return a;
}

void astar_free(t_astar *a)
{
    if (a)
        object_free(a);
}

long astar_getnodeid(long x, long y)
{
    return (long)(((uint64_t)(uint32_t)y << 16) | ((uint32_t)x & 0xFFFF));
}

void astarnode_neighborcoords(long x, long y, long direction, long *nx, long *ny)
{
    static const int k_dx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
    static const int k_dy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    long d = direction & 7;
    *nx = x + k_dx[d];
    *ny = y + k_dy[d];
}

long astar_movementcost(t_astar *, t_astarnode *n, long x, long y, long)
{
    long dx = std::labs(n->n_x - x), dy = std::labs(n->n_y - y);
    return dx == dy ? 14 * dx : 10 * (dx + dy);
}

long astar_heuristiccost(t_astar *a, long x, long y)
{
    return 10 * (std::labs(x - a->a_goalx) + std::labs(y - a->a_goaly));
}

long astar_process(t_astar *a, long startx, long starty, long goalx, long goaly)
{
    if (!a)
        return -1;
    long started = now_ms();
    Costs costs = costs_of(a);
    free_nodes(a);
    a->a_startx = (int32_t)startx;
    a->a_starty = (int32_t)starty;
    a->a_goalx = (int32_t)goalx;
    a->a_goaly = (int32_t)goaly;
    t_astarnode *start = astarnode_new();
    if (!start)
        return -1;
    start->n_x = (int32_t)startx;
    start->n_y = (int32_t)starty;
    open_insert(a, start);
    while (t_astarnode *n = open_pop(a)) {
        if (now_ms() > started + a->a_timebudget) {
            object_free(n);
            return -1;
        }
        closed_of(a)[astar_getnodeid(n->n_x, n->n_y)] = n;
        if (n->n_x == a->a_goalx && n->n_y == a->a_goaly)
            return 0;
        for (long d = a->a_orthogonal ? 1 : 0; d < 8; d += a->a_orthogonal ? 2 : 1)
            expand(a, costs, n, d);
    }
    return -1;
}

void astar_getpath(t_astar *a, long *count, int32_t **points)
{
    if (count)
        *count = 0;
    if (points)
        *points = nullptr;
    if (!a || !count || !points)
        return;
    auto it = closed_of(a).find(astar_getnodeid(a->a_goalx, a->a_goaly));
    if (it == closed_of(a).end())
        return;
    long n = 0;
    for (t_astarnode *node = it->second; node; node = node->n_parent)
        n++;
    auto *xy = (int32_t *)sysmem_newptr((long)(n * 2 * sizeof(int32_t)));
    if (!xy)
        return;
    long i = n;
    for (t_astarnode *node = it->second; node; node = node->n_parent) {
        --i;
        xy[2 * i] = node->n_x;
        xy[2 * i + 1] = node->n_y;
    }
    *count = n;
    *points = xy;
}

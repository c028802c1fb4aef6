// The A* grid search behind cord routing: nodes are popped cheapest first
// (among equal totals the one inserted last), expanded in direction order,
// and the search stops at the goal, when nothing is left open or when its
// time budget runs out. The client's own step cost and estimate, when it has
// them, replace the defaults.
#include "core/astar/astar.h"

#include <chrono>
#include <deque>
#include <cstdlib>
#include <queue>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

t_class *s_astar_class;
t_class *s_astarnode_class;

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

// What the search knows of a cell: its node, whether it is closed, and the
// insertion number of its current open entry (older entries of a node that
// was reopened are stale).
struct Cell {
    t_astarnode *node;
    uint64_t seq;
    bool closed;
};

// Cells by node id: open addressing over one block, grown at half full, so
// that the thousands of cells of one search cost no allocation each.
class CellTable {
public:
    CellTable() { resize(1024); }

    // The cell of the id, or null.
    Cell *find(long id)
    {
        for (size_t i = slot(id);; i = (i + 1) & m_mask) {
            if (!m_used[i])
                return nullptr;
            if (m_keys[i] == id)
                return &m_cells[i];
        }
    }
    // The cell of the id, made empty when it was not there; valid until the
    // next call of get.
    Cell &get(long id)
    {
        if (2 * (m_count + 1) > m_keys.size())
            resize(2 * m_keys.size());
        size_t i = slot(id);
        for (; m_used[i]; i = (i + 1) & m_mask)
            if (m_keys[i] == id)
                return m_cells[i];
        m_used[i] = 1;
        m_keys[i] = id;
        m_cells[i] = Cell{nullptr, 0, false};
        m_count++;
        return m_cells[i];
    }

private:
    size_t slot(long id) const { return (size_t)(((uint64_t)id * 0x9E3779B97F4A7C15ull) >> 20) & m_mask; }

    void resize(size_t size)
    {
        std::vector<long> keys(size);
        std::vector<Cell> cells(size);
        std::vector<uint8_t> used(size);
        std::swap(keys, m_keys);
        std::swap(cells, m_cells);
        std::swap(used, m_used);
        m_mask = size - 1;
        m_count = 0;
        for (size_t i = 0; i < used.size(); i++)
            if (used[i])
                get(keys[i]) = cells[i];
    }

    std::vector<long> m_keys;
    std::vector<Cell> m_cells;
    std::vector<uint8_t> m_used;
    size_t m_mask = 0;
    size_t m_count = 0;
};

// The open entries in the order they are taken: cheapest total first, and
// among equal totals the one put in last. Totals near the cheapest go into
// one bucket per total (a stack, so the newest comes first); totals far
// from it, which only unusual step costs make, into a heap.
class OpenQueue {
public:
    bool empty() const { return m_size == 0; }

    void push(const OpenEntry &e)
    {
        m_size++;
        if (m_buckets.empty())
            m_base = e.f;
        int64_t offset = (int64_t)e.f - m_base;
        if (offset < -k_span || offset >= k_span) {
            m_far.push(e);
            return;
        }
        for (; offset < 0; offset++, m_base--)
            m_buckets.emplace_front();
        if ((size_t)offset >= m_buckets.size())
            m_buckets.resize((size_t)offset + 1);
        m_buckets[(size_t)offset].push_back(e);
    }

    // Takes the first entry; the queue must not be empty.
    OpenEntry pop()
    {
        m_size--;
        while (!m_buckets.empty() && m_buckets.front().empty()) {
            m_buckets.pop_front();
            m_base++;
        }
        bool near = !m_buckets.empty();
        if (!m_far.empty() && (!near || OpenOrder()(m_buckets.front().back(), m_far.top()))) {
            OpenEntry e = m_far.top();
            m_far.pop();
            return e;
        }
        OpenEntry e = m_buckets.front().back();
        m_buckets.front().pop_back();
        return e;
    }

private:
    static constexpr int64_t k_span = 1 << 16;   // buckets kept around the cheapest total

    std::deque<std::vector<OpenEntry>> m_buckets;   // m_buckets[i] holds total m_base + i
    int64_t m_base = 0;
    std::priority_queue<OpenEntry, std::vector<OpenEntry>, OpenOrder> m_far;
    size_t m_size = 0;
};

// The open set and, by node id, both tables in one.
// Nodes live in blocks that the search owns; they are plain records with
// the node layout, made by the thousand in one search.
struct Tables {
    OpenQueue open;
    CellTable cells;
    std::deque<t_astarnode> nodes;
    uint64_t next = 0;
};

Tables &tables_of(t_astar *a) { return *static_cast<Tables *>(a->a_tables); }

long now_ms()
{
    using namespace std::chrono;
    return (long)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void open_insert(Tables &t, t_astarnode *n, Cell &cell)
{
    cell = {n, t.next++, false};
    t.open.push({n->n_f, cell.seq, n});
}

// The cheapest open node, now closed; null when none is left.
t_astarnode *open_pop(Tables &t)
{
    while (!t.open.empty()) {
        OpenEntry e = t.open.pop();
        Cell *cell = t.cells.find(astar_getnodeid(e.node->n_x, e.node->n_y));
        if (!cell || cell->closed || cell->seq != e.seq)
            continue;
        cell->closed = true;
        return e.node;
    }
    return nullptr;
}

t_astarnode *node_new(Tables &t)
{
    return &t.nodes.emplace_back(t_astarnode{});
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
void expand(t_astar *a, Tables &t, const Costs &costs, t_astarnode *n, long direction)
{
    long x, y;
    astarnode_neighborcoords(n->n_x, n->n_y, direction, &x, &y);
    Cell &cell = t.cells.get(astar_getnodeid(x, y));
    if (cell.closed)
        return;
    bool goal = x == a->a_goalx && y == a->a_goaly;
    long g = goal ? n->n_g : n->n_g + costs.step(a, n, x, y, direction);
    t_astarnode *m = cell.node;
    if (m && g >= m->n_g)
        return;
    if (!m)
        m = node_new(t);
    m->n_g = (int32_t)g;
    m->n_h = (int32_t)costs.estimate(a, x, y);
    m->n_parent = n;
    m->n_direction = (int32_t)direction;
    m->n_f = m->n_g + m->n_h;
    m->n_x = (int32_t)x;
    m->n_y = (int32_t)y;
    open_insert(t, m, cell);
}

void astar_class_free(t_astar *a)
{
    delete &tables_of(a);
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
    a->a_tables = new Tables();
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
    Tables &t = tables_of(a);
    t = Tables();
    a->a_startx = (int32_t)startx;
    a->a_starty = (int32_t)starty;
    a->a_goalx = (int32_t)goalx;
    a->a_goaly = (int32_t)goaly;
    t_astarnode *start = node_new(t);
    start->n_x = (int32_t)startx;
    start->n_y = (int32_t)starty;
    open_insert(t, start, t.cells.get(astar_getnodeid(startx, starty)));
    while (t_astarnode *n = open_pop(t)) {
        if (now_ms() > started + a->a_timebudget) {
            t.cells = CellTable();   // no path: the goal is not closed
            return -1;
        }
        if (n->n_x == a->a_goalx && n->n_y == a->a_goaly)
            return 0;
        for (long d = a->a_orthogonal ? 1 : 0; d < 8; d += a->a_orthogonal ? 2 : 1)
            expand(a, t, costs, n, d);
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
    Tables &t = tables_of(a);
    Cell *goal = t.cells.find(astar_getnodeid(a->a_goalx, a->a_goaly));
    if (!goal || !goal->closed)
        return;
    long n = 0;
    for (t_astarnode *node = goal->node; node; node = node->n_parent)
        n++;
    auto *xy = (int32_t *)sysmem_newptr((long)(n * 2 * sizeof(int32_t)));
    if (!xy)
        return;
    long i = n;
    for (t_astarnode *node = goal->node; node; node = node->n_parent) {
        --i;
        xy[2 * i] = node->n_x;
        xy[2 * i + 1] = node->n_y;
    }
    *count = n;
    *points = xy;
}

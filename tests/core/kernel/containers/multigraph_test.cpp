// The dependency graph: edges and their counts, roots and leaves, the cycle
// test, walks in each direction with their flags, the evaluation order and
// its cycle report, freeing nodes with their edges, and notifications.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/kernel/containers/linklist.h"
#include "core/kernel/containers/multigraph.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Nodes carry their names as values, so walks can be read as text.
t_multinode *node(const char *name, long inlets = 2, long outlets = 2)
{
    // The value is a string literal, which must be freed neither as an object nor as memory, so it
    // is flagged as plain data. Flags of 0 or ITEMFLAG_MEMORY would hand it to a free call when
    // the node goes.
    return multinode_new(inlets, outlets, (void *)name, ITEMFLAG_DATA);
}

const char *name_of(void *n)
{
    // The cast is unchecked and holds for nodes alone; edges gathered with MULTINODE_ITER_EDGES
    // must not come through here.
    return (const char *)((t_multinode *)n)->n_value;
}

// The result keeps the list's own order, so comparisons with it also check the order in which
// nodes are filed.
std::vector<std::string> names(t_linklist *l)
{
    std::vector<std::string> out;
    for (long i = 0; i < linklist_getsize(l); i++)
        out.push_back(name_of(linklist_getindex(l, i)));
    return out;
}

// data must point to a vector of void pointers. The 0 returned lets a walk go on even when
// MULTINODE_ITER_BREAK is set.
long collect(void *item, void *data)
{
    ((std::vector<void *> *)data)->push_back(item);
    return 0;
}

long stop_at_b(void *item, void *data)
{
    // The item is recorded before the test, so b itself shows up in the result of a walk it stops.
    collect(item, data);
    return std::string(name_of(item)) == "b";
}

// a -> b -> d, a -> c -> d, c -> e: a diamond with a side branch.
class GraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_graph = multigraph_new(nullptr, nullptr);
        for (const char *n : {"a", "b", "c", "d", "e"}) {
            // The first letter gives the slot: "a" goes to 0 and "e" to 4, which fills the five
            // places exactly.
            m_nodes[n[0] - 'a'] = node(n);
            multigraph_add(m_graph, m_nodes[n[0] - 'a']);
        }
        // The order of connections and the choice of outlets both put b's side before c's, and the
        // expected walks rely on it: from a, b and d come before c. In the same way d takes b at
        // inlet 0 and c at inlet 1, so upstream walks visit b first.
        connect('a', 0, 'b', 0);
        connect('a', 1, 'c', 0);
        connect('b', 0, 'd', 0);
        connect('c', 0, 'd', 1);
        connect('c', 1, 'e', 0);
    }
    void TearDown() override
    {
        // A test may have freed a node already, and its pointer here is not cleared, so liveness
        // is asked first. Freeing a graph leaves its nodes alive, so they have to be freed one by
        // one.
        for (t_multinode *n : m_nodes)
            if (object_isalive(n))
                object_free(n);
        object_free(m_graph);
    }
    // Takes 'a' to 'e' without a range check. Nodes a test adds itself, such as x, are not reached
    // through it.
    t_multinode *n(char c) { return m_nodes[c - 'a']; }
    long connect(char s, long o, char d, long i)
    {
        // The edge carries no value. The graph's answer is passed on: 0 when the edge was made, -1
        // when it was refused.
        return multigraph_connect(m_graph, n(s), o, n(d), i, nullptr, 0);
    }
    std::vector<std::string> walk(char from, long flags, t_multinode_iterfun fn = collect)
    {
        std::vector<void *> items;
        multinode_iterfun(n(from), flags, fn, &items);
        std::vector<std::string> out;
        // With MULTINODE_ITER_VALUES the callback is handed n_value itself, here already the name;
        // otherwise it gets the node, from which the name must be read. A callback that reads
        // nodes, such as stop_at_b, cannot be used with that flag.
        for (void *item : items)
            out.push_back((flags & MULTINODE_ITER_VALUES) ? (const char *)item : name_of(item));
        return out;
    }

    t_multigraph *m_graph = nullptr;
    t_multinode *m_nodes[5] = {};
};

} // namespace

TEST(Multigraph, MultiedgeNew_RefusesMissingNodesAndIndicesOutOfRange)
{
    t_multinode *a = node("a", 1, 2), *b = node("b", 0, -5);   // counts below 1 become 1
    EXPECT_EQ(b->n_inletcount, 1);
    EXPECT_EQ(b->n_outletcount, 1);
    EXPECT_EQ(multiedge_new(nullptr, 0, b, 0, nullptr, 0), nullptr);
    // Valid indices run from 0 to the count less one: a has two outlets, so 2 is the first
    // refused, and b's single inlet makes 1 too high in the next check.
    EXPECT_EQ(multiedge_new(a, 2, b, 0, nullptr, 0), nullptr);
    EXPECT_EQ(multiedge_new(a, 0, b, 1, nullptr, 0), nullptr);
    EXPECT_EQ(multiedge_new(a, -1, b, 0, nullptr, 0), nullptr);
    t_multiedge *e = multinode_connect(a, 1, b, 0, nullptr, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(a->n_outgoing, 1);
    EXPECT_EQ(b->n_incoming, 1);
    EXPECT_EQ(multinode_disconnect(a, 0, b, 0), nullptr);   // not that outlet
    // Disconnecting takes the edge off both ends and returns it unfreed, so the test frees it
    // below.
    EXPECT_EQ(multinode_disconnect(a, 1, b, 0), e);
    EXPECT_EQ(a->n_outgoing, 0);
    EXPECT_EQ(b->n_incoming, 0);
    EXPECT_EQ(linklist_getsize(a->n_outlets[1]), 0);
    object_free(e);
    object_free(a);
    object_free(b);
}

TEST_F(GraphTest, Multigraph_RootsAndLeavesFollowConnections)
{
    EXPECT_EQ(names(m_graph->g_roots), (std::vector<std::string>{"a"}));
    EXPECT_EQ(names(m_graph->g_leaves), (std::vector<std::string>{"d", "e"}));
    EXPECT_EQ(linklist_getsize(m_graph->g_edges), 5);
    // Without its one edge e is both a root and a leaf. c does not become a leaf, since it still
    // leads to d.
    EXPECT_EQ(multigraph_disconnect(m_graph, n('c'), 1, n('e'), 0), 0);
    EXPECT_EQ(names(m_graph->g_roots), (std::vector<std::string>{"a", "e"}));
    EXPECT_EQ(names(m_graph->g_leaves), (std::vector<std::string>{"d", "e"}));
    EXPECT_EQ(multigraph_disconnect(m_graph, n('c'), 1, n('e'), 0), -1);   // gone already
    // A null source is not an error, unlike an edge that does not exist, and the edge count below
    // stays at 4.
    EXPECT_EQ(multigraph_disconnect(m_graph, nullptr, 0, n('e'), 0), 0);
    EXPECT_EQ(linklist_getsize(m_graph->g_edges), 4);
    EXPECT_EQ(multigraph_remove(m_graph, n('e')), 4);
    EXPECT_EQ(names(m_graph->g_roots), (std::vector<std::string>{"a"}));
    EXPECT_EQ(names(m_graph->g_leaves), (std::vector<std::string>{"d"}));
}

TEST_F(GraphTest, Multigraph_ConnectRefusesCyclesRelaxedDoesNot)
{
    EXPECT_EQ(multinode_hasdescendant(n('a'), n('d')), 1);
    EXPECT_EQ(multinode_hasdescendant(n('d'), n('a')), 0);
    EXPECT_EQ(multinode_hasdescendant(n('a'), nullptr), 0);
    // This would close the loop a, b, d, a.
    EXPECT_EQ(connect('d', 0, 'a', 1), -1);
    EXPECT_EQ(connect('b', 1, 'b', 1), -1);   // to itself
    // This edge stays for the rest of the test, so b leads to d and then e in the walks below.
    EXPECT_EQ(connect('b', 1, 'e', 1), 0);    // no cycle
    EXPECT_EQ(multigraph_connect(m_graph, n('a'), 5, n('b'), 0, nullptr, 0), -1);
    // The relaxed call skips the cycle test. a now has an incoming edge, and as it was the one
    // root, none is left.
    EXPECT_EQ(multigraph_connect_relaxed(m_graph, n('d'), 0, n('a'), 1, nullptr, 0), 0);
    EXPECT_EQ(names(m_graph->g_roots), (std::vector<std::string>{}));
    t_multinode *cycle = nullptr;
    EXPECT_EQ(multigraph_dependency_chain(m_graph, &cycle), nullptr);
    EXPECT_NE(cycle, nullptr);
    // A cyclic graph can still be walked: the walk comes back to a, and ends.
    EXPECT_EQ(walk('a', MULTINODE_ITER_ONCE), (std::vector<std::string>{"b", "d", "a", "e", "c"}));
    // Without MULTINODE_ITER_ONCE nodes reached by two paths are passed twice: b, d, a, e, c, d,
    // a, e. The start is passed when it is met again but not walked on from, which is what ends
    // the walk.
    EXPECT_EQ(walk('a', 0).size(), 8u);
}

TEST_F(GraphTest, MultinodeIterfun_FlagsChooseDirectionItemsAndDepth)
{
    using V = std::vector<std::string>;
    struct Case {
        char from;
        long flags;
        V expected;
    };
    // With no flags d comes twice from a, through b and through c; MULTINODE_ITER_ONCE drops the
    // second visit. MULTINODE_ITER_SELF puts the start node first, and MULTINODE_ITER_NEIGHBOURS
    // stops after one step.
    const Case cases[] = {
        {'a', 0, {"b", "d", "c", "d", "e"}},
        {'a', MULTINODE_ITER_ONCE, {"b", "d", "c", "e"}},
        {'a', MULTINODE_ITER_NEIGHBOURS, {"b", "c"}},
        {'a', MULTINODE_ITER_SELF | MULTINODE_ITER_NEIGHBOURS, {"a", "b", "c"}},
        {'a', MULTINODE_ITER_VALUES | MULTINODE_ITER_ONCE, {"b", "d", "c", "e"}},
        {'d', MULTINODE_ITER_UPSTREAM, {"b", "a", "c", "a"}},
        {'d', MULTINODE_ITER_UPSTREAM | MULTINODE_ITER_ONCE | MULTINODE_ITER_SELF, {"d", "b", "a", "c"}},
        {'e', 0, {}},
    };
    for (const Case &k : cases)
        EXPECT_EQ(walk(k.from, k.flags), k.expected) << k.from << " flags " << k.flags;

    std::vector<void *> edges;
    multinode_iterfun(n('a'), MULTINODE_ITER_EDGES | MULTINODE_ITER_SELF, collect, &edges);
    ASSERT_EQ(edges.size(), 5u);   // no start node with edges
    EXPECT_EQ(((t_multiedge *)edges[0])->e_destination, n('b'));
    // A nonzero result ends the walk of that node's edges: b is passed but
    // neither walked on from nor followed by its sibling c.
    EXPECT_EQ(walk('a', MULTINODE_ITER_BREAK, stop_at_b), (V{"b"}));
    // Without MULTINODE_ITER_BREAK the nonzero result is ignored and the walk is the full one.
    EXPECT_EQ(walk('a', 0, stop_at_b), (V{"b", "d", "c", "d", "e"}));
}

TEST_F(GraphTest, DependencyChain_PutsEveryNodeAfterWhatItDependsOn)
{
    // A long way round to d makes the first numbering wrong: x feeds e late.
    t_multinode *x = node("x");
    multigraph_add(m_graph, x);
    // e is two edges from a by way of c but four by way of b, d and x, and the order has to
    // respect the longer path.
    ASSERT_EQ(multigraph_connect(m_graph, n('d'), 0, x, 0, nullptr, 0), 0);
    ASSERT_EQ(multigraph_connect(m_graph, x, 0, n('e'), 1, nullptr, 0), 0);
    // Starting from a pointer that is not null shows that the call itself clears it when there is
    // no cycle.
    t_multinode *cycle = (t_multinode *)1;
    t_linklist *order = multigraph_dependency_chain(m_graph, &cycle);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(cycle, nullptr);
    std::vector<std::string> got = names(order);
    ASSERT_EQ(got.size(), 6u);
    // A missing name would get the position past the end and could pass as a destination, so the
    // size is asserted first. Checking positions edge by edge accepts any valid order.
    auto pos = [&](const char *s) { return std::find(got.begin(), got.end(), s) - got.begin(); };
    for (long i = 0; i < linklist_getsize(m_graph->g_edges); i++) {
        auto *e = (t_multiedge *)linklist_getindex(m_graph->g_edges, i);
        EXPECT_LT(pos(name_of(e->e_source)), pos(name_of(e->e_destination)))
            << name_of(e->e_source) << " -> " << name_of(e->e_destination);
    }
    object_free(order);   // references only: the nodes live on
    EXPECT_TRUE(object_isalive(n('a')));

    // The chain of a single node holds what lies upstream of it and then the node; c, d, x and e
    // do not feed b. The cycle pointer may be null.
    t_linklist *up = multinode_dependency_chain(n('b'), nullptr);
    EXPECT_EQ(names(up), (std::vector<std::string>{"a", "b"}));
    object_free(up);
    // TearDown knows the five fixture nodes and not x.
    object_free(x);
}

TEST(Multigraph, MultinodeFree_TakesItsEdgesOffItsNeighboursAndFreesValuesByFlags)
{
    t_multinode *a = multinode_new(1, 1, sysmem_newptr(16), ITEMFLAG_MEMORY);
    t_multinode *b = node("b", 1, 1);
    t_multinode *owned = node("owned", 1, 1);
    t_multinode *c = multinode_new(1, 1, owned, 0);   // frees its value as an object
    // The edge has a memory value of its own, and the test keeps no pointer to it, so freeing b
    // has to dispose of both.
    multinode_connect(a, 0, b, 0, sysmem_newptr(8), ITEMFLAG_MEMORY);
    multinode_connect(b, 0, c, 0, nullptr, 0);
    multinode_connect(c, 0, c, 0, nullptr, 0);         // an edge to itself
    object_free(b);
    EXPECT_EQ(a->n_outgoing, 0);
    EXPECT_EQ(linklist_getsize(a->n_outlets[0]), 0);
    // c had two incoming edges, from b and from itself; the loop remains.
    EXPECT_EQ(c->n_incoming, 1);
    // The loop is among both the incoming and the outgoing edges of c, yet must be freed once.
    object_free(c);
    EXPECT_FALSE(object_isalive(owned));
    object_free(a);   // its memory value goes with it (the sanitizers check)
}

namespace {

std::vector<std::string> g_graph_heard;

struct t_graph_client {
    t_object ob;
};

void *graph_client_notify(t_graph_client *, t_symbol *, t_symbol *msg, void *, void *)
{
    // Messages are kept in order of arrival, so the comparison below checks their sequence as well
    // as their number.
    g_graph_heard.push_back(msg->s_name);
    return nullptr;
}

} // namespace

TEST(Multigraph, Multigraph_ClientsHearAddConnectDisconnectRemove)
{
    // The static makes the class once, on the first run of this test body.
    static t_class *c = [] {
        t_class *k = class_new("multigraphtest_client", nullptr, nullptr, sizeof(t_graph_client), nullptr, 0);
        class_addmethod(k, as_method(graph_client_notify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *client = (t_object *)object_alloc(c);
    t_multigraph *g = multigraph_new(nullptr, nullptr);
    // The client has to be attached before the first add, or it would miss that message.
    ASSERT_EQ(object_attach_byptr_register(client, g, gensym("nobox")), ERR_NONE);
    t_multinode *a = node("a"), *b = node("b");
    multigraph_add(g, a);
    multigraph_add(g, b);
    multigraph_connect(g, a, 0, b, 0, nullptr, 0);
    multigraph_disconnect(g, a, 0, b, 0);
    multigraph_remove(g, b);
    // Compared before the graph is freed, so nothing sent during the freeing can enter the list.
    EXPECT_EQ(g_graph_heard, (std::vector<std::string>{"add", "add", "connect", "disconnect", "remove"}));
    // a is still in the graph here and outlives it, while b was removed before.
    object_free(g);
    object_free(client);
    object_free(a);
    object_free(b);
}

// Named connections: clients and servers meeting by name, the "newserver"
// and "freeserver" messages, sends to every client, leaving, and names that
// share a connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/messages/connection.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// The object header has to be the first field, because a t_peer pointer is also used as a t_object
// pointer. The link is reached by the connection through peer_next and must not be changed by a
// test.
struct t_peer {
    t_object ob;
    void *link;     // next client of the connection
    char tag;       // names the peer in the record
    bool leave;     // leaves the connection "hub" when pinged
};

std::vector<std::string> g_seen;

std::string tag_of(void *x)
{
    return x ? std::string(1, ((t_peer *)x)->tag) : std::string("-");
}

// A record reads receiver, message, server, and then the data if there is any: "a ping S b". Data
// that isn't null is taken for a t_peer, so only peers may be sent.
void *peer_record(t_peer *x, const char *msg, void *server, void *data)
{
    g_seen.push_back(tag_of(x) + " " + msg + " " + tag_of(server) + (data ? " " + tag_of(data) : ""));
    return nullptr;
}
void *peer_newserver(t_peer *x, void *server, void *data)
{
    return peer_record(x, "newserver", server, data);
}
void *peer_freeserver(t_peer *x, void *server, void *data)
{
    return peer_record(x, "freeserver", server, data);
}
void *peer_ping(t_peer *x, void *server, void *data)
{
    // The peer leaves before it makes its record, while the send that called it is still going
    // through the clients.
    if (x->leave)
        connection_delete(x, gensym("hub"));
    return peer_record(x, "ping", server, data);
}

// Gives the connection both the next client, to walk the list, and the address of the link, to
// rewrite it when clients join or leave.
void *peer_next(void *client, void ***link)
{
    *link = &((t_peer *)client)->link;
    return ((t_peer *)client)->link;
}

// A class is made once per name and kept for later tests. with_methods therefore counts only on
// the first call for a name, and a class without methods needs a name of its own.
t_messlist *peer_class(const char *name, bool with_methods)
{
    static std::vector<std::pair<std::string, t_messlist *>> made;
    for (auto &m : made)
        if (m.first == name)
            return m.second;
    t_messlist *var = nullptr;
    c_setup(nullptr, gensym(name), 0, gensym(name));
    c_new(gensym(name), nullptr, sizeof(t_peer), 0, 0);
    if (with_methods) {
        addmess(as_method(peer_newserver), "newserver", ATOMTYPE_CANT, 0);
        addmess(as_method(peer_freeserver), "freeserver", ATOMTYPE_CANT, 0);
        addmess(as_method(peer_ping), "ping", ATOMTYPE_CANT, 0);
    }
    c_install(&var);
    made.emplace_back(name, var);
    return var;
}

// Peers are locals of the test body, so they are freed before TearDown runs.
struct Peer {
    t_peer *x;
    explicit Peer(char tag, const char *cls = "conn_peer", bool with_methods = true)
    {
        x = (t_peer *)c_newobject(peer_class(cls, with_methods));
        x->tag = tag;
    }
    ~Peer() { freeobject(&x->ob); }
    operator void *() const { return x; }
};


// The result is the present server, null when there is none, or -1 when the client is refused.
void *join(Peer &p, const char *name = "hub", const char *cls = "conn_peer")
{
    return connection_client(p, gensym(name), gensym(cls), peer_next);
}

// Leaves nothing bound to a name between tests.
void drop(const char *name)
{
    t_symbol *s = connection_name(gensym(name));
    // The name may still point to something freed along with its test, so the pointer is checked
    // before it is freed. It is cleared in either case.
    if (s->s_thing && object_isalive(s->s_thing))
        object_free(s->s_thing);
    s->s_thing = nullptr;
}

class Connection : public ::testing::Test {
protected:
    void SetUp() override { g_seen.clear(); }
    void TearDown() override
    {
        for (const char *n : {"hub", "solo", "busy"})
            drop(n);
    }
};

} // namespace

TEST_F(Connection, ClientBeforeServerHearsNewServer)
{
    Peer a('a'), b('b'), s('S');
    EXPECT_EQ(join(a), nullptr);
    connection_server(s, gensym("hub"));
    EXPECT_EQ(g_seen, std::vector<std::string>{"a newserver S"});
    // A client that joins after the server gets it as the result and hears no "newserver"; the
    // record is still the one from a.
    EXPECT_EQ(join(b), (void *)s.x);
    g_seen.clear();
    connection_send(s, gensym("hub"), gensym("ping"), b);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"a ping S b", "b ping S b"}));
}

TEST_F(Connection, SecondServerReplacesFirst)
{
    Peer a('a'), b('b'), s1('S'), s2('T');
    connection_server(s1, gensym("hub"));
    EXPECT_TRUE(g_seen.empty());   // no clients yet
    join(a);
    join(b);
    connection_server(s2, gensym("hub"));
    // Every client hears that the old server is gone before the first one hears of the new server.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"a freeserver S", "b freeserver S", "a newserver T",
                                                "b newserver T"}));
    g_seen.clear();
    connection_send(s1, gensym("hub"), gensym("ping"), nullptr);   // no longer the server
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(Connection, ServerLeavingKeepsConnectionWhileClientsRemain)
{
    Peer a('a'), s('S');
    connection_server(s, gensym("hub"));
    join(a);
    t_object *bound = connection_name(gensym("hub"))->s_thing;
    connection_delete(s, gensym("hub"));
    EXPECT_EQ(g_seen, std::vector<std::string>{"a freeserver S"});
    // Client a still holds the connection, so the same object stays bound to the name and b joins
    // it.
    EXPECT_EQ(connection_name(gensym("hub"))->s_thing, bound);
    Peer b('b');
    EXPECT_EQ(join(b), nullptr);   // no server any more

    // A server alone leaving frees the connection and unbinds the name.
    connection_server(s, gensym("solo"));
    t_object *solo = connection_name(gensym("solo"))->s_thing;
    ASSERT_TRUE(object_isalive(solo));
    connection_delete(s, gensym("solo"));
    EXPECT_EQ(connection_name(gensym("solo"))->s_thing, nullptr);
    EXPECT_FALSE(object_isalive(solo));
}

TEST_F(Connection, ServerOfAnotherClassRefusesClient)
{
    Peer a('a'), s('S', "conn_server");
    connection_server(s, gensym("hub"));
    // The class name given by the client must be that of the server, conn_server here. The same
    // client gets in below once it gives that name.
    EXPECT_EQ(join(a, "hub", "conn_other"), (void *)-1);
    connection_send(s, gensym("hub"), gensym("ping"), nullptr);
    EXPECT_TRUE(g_seen.empty());   // the refused client was not added
    EXPECT_EQ(join(a, "hub", "conn_server"), (void *)s.x);
}

TEST_F(Connection, ClientsLeaveAndRejoin)
{
    Peer a('a'), b('b'), c('c'), s('S');
    connection_server(s, gensym("hub"));
    join(a);
    join(b);
    join(c);
    join(b);                                  // already in: stays once
    connection_delete(b, gensym("hub"));      // from the middle
    connection_delete(b, gensym("hub"));      // not in: nothing happens
    connection_delete(a, gensym("hub"));      // the first
    join(a);                                  // back, at the end
    g_seen.clear();
    connection_send(s, gensym("hub"), gensym("ping"), nullptr);
    // Joining again puts a client at the end, so c comes before a.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"c ping S", "a ping S"}));
}

TEST_F(Connection, ClientLeavingDuringSendDoesNotStopIt)
{
    Peer a('a'), b('b'), s('S');
    connection_server(s, gensym("hub"));
    join(a);
    join(b);
    a.x->leave = true;
    g_seen.clear();
    connection_send(s, gensym("hub"), gensym("ping"), nullptr);
    // a is recorded although it has already left, and b is still reached. Only the next send shows
    // that a is gone.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"a ping S", "b ping S"}));
    g_seen.clear();
    connection_send(s, gensym("hub"), gensym("ping"), nullptr);
    EXPECT_EQ(g_seen, std::vector<std::string>{"b ping S"});
}

TEST_F(Connection, ClientWithoutMethodIsReported)
{
    Peer a('a', "conn_mute", false), s('S');
    // The peer's own class is conn_mute, but it joins under conn_peer to pass the class check.
    // What remains to be reported is the missing method.
    join(a, "hub", "conn_peer");
    ConsoleCapture cap;
    connection_server(s, gensym("hub"));
    EXPECT_TRUE(cap.mentions(1, "doesn't understand \"newserver\""));
}

TEST_F(Connection, NameBoundToOtherThingIsLeftAlone)
{
    Peer other('o'), s('S'), a('a');
    t_symbol *busy = connection_name(gensym("busy"));
    // The name is bound by hand to an object that isn't a connection. Sending and deleting must
    // leave that binding as it is.
    busy->s_thing = &other.x->ob;
    connection_send(s, gensym("busy"), gensym("ping"), nullptr);
    connection_delete(&other.x->ob, gensym("busy"));
    EXPECT_EQ(busy->s_thing, &other.x->ob);
    EXPECT_TRUE(g_seen.empty());
    // A client takes the name over with a connection of its own.
    EXPECT_EQ(join(a, "busy"), nullptr);
    EXPECT_NE(busy->s_thing, &other.x->ob);
    EXPECT_EQ(object_classname(busy->s_thing), gensym("connection"));
}

TEST_F(Connection, LongNamesShareTheirFirst247Characters)
{
    std::string base(247, 'n');
    // The 247 characters and ".connect" make 255, so whatever follows the 247th is cut off. A name
    // of 246 characters stays different from one of 247.
    EXPECT_EQ(connection_name(gensym((base + "x").c_str())), gensym((base + ".connect").c_str()));
    EXPECT_EQ(connection_name(gensym((base + "x").c_str())), connection_name(gensym((base + "yz").c_str())));
    EXPECT_NE(connection_name(gensym(base.substr(1).c_str())), connection_name(gensym(base.c_str())));

    Peer a('a'), s('S');
    connection_server(s, gensym((base + "server").c_str()));
    EXPECT_EQ(join(a, (base + "client").c_str()), (void *)s.x);
    EXPECT_EQ(g_seen, std::vector<std::string>{});
    // TearDown drops only its three fixed names, so both peers leave here by hand. Any name with
    // the same first 247 characters will do.
    connection_delete(a, gensym((base + "x").c_str()));
    connection_delete(s, gensym((base + "x").c_str()));
    EXPECT_EQ(connection_name(gensym(base.c_str()))->s_thing, nullptr);
}

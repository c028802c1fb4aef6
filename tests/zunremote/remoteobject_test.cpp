// The remote-object client: proxies made, driven and freed through this
// process's own server, so that every call also shows the main thread
// serving requests while it waits for its reply; and a peer without a
// server of ours, reached from the main thread too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/qelem.h"
#include "zunremote/remoteobject.h"
#include "zunremote/zunremote_runtime.h"
#include "zunremote/zunserver_runtime.h"
#include "zunremote/zunsocket_internal.h"

namespace {

// "clientthing": attribute "trio"; "twice"; "blob" answers a "clientblob"
// (which serializes itself and is rebuilt from its bytes), "plain" a
// "clientthing", which cannot travel.
struct Thing {
    // The object header has to come first, since the same pointer is used both as a t_object and
    // as a Thing.
    t_object ob;
    t_atom_long trio[3];
};
struct Blob {
    t_object ob;
    // Exactly fits "pattern": seven letters and the terminator, which the string comparison in the
    // test relies on.
    char bytes[8];
};
// Count of live things, raised in thing_new and lowered in thing_free. The server runs in this
// process, so the tests can see here what a remote call made or freed.
std::atomic<int> s_things{0};
t_class *s_thing_class = nullptr;
t_class *s_blob_class = nullptr;

void *thing_new()
{
    auto *x = static_cast<Thing *>(object_alloc(s_thing_class));
    x->trio[0] = 1, x->trio[1] = 2, x->trio[2] = 3;
    s_things++;
    return x;
}

void thing_free(Thing *)
{
    s_things--;
}

// The result goes back through rv, and the return value is only the error code. Without arguments
// the answer is 0 and av is not read.
t_err thing_twice(Thing *, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    atom_setlong(rv, ac > 0 ? 2 * atom_getlong(av) : 0);
    return 0;
}

t_err thing_blob(Thing *, t_symbol *, long, t_atom *, t_atom *rv)
{
    auto *b = static_cast<Blob *>(object_alloc(s_blob_class));
    memcpy(b->bytes, "pattern", 8);
    atom_setobj(rv, b);
    return 0;
}

t_err thing_plain(Thing *, t_symbol *, long, t_atom *, t_atom *rv)
{
    atom_setobj(rv, thing_new());
    return 0;
}

t_err blob_serialize(Blob *x, t_handle *out)
{
    *out = sysmem_newhandle(8);
    // out points to the handle and the handle to its data pointer, so two dereferences give the
    // address of the bytes.
    memcpy(**out, x->bytes, 8);
    return 0;
}

t_err blob_deserialize(Blob *x, long size, const char *bytes)
{
    // Guards the fixed-size copy below: any other length is refused with a nonzero error and
    // leaves the object's bytes untouched.
    if (size != 8)
        return -7;
    memcpy(x->bytes, bytes, 8);
    return 0;
}

void *blob_new()
{
    return object_alloc(s_blob_class);
}

void setup_classes()
{
    // SetUp calls this before each test, but the classes stay registered for the whole process, so
    // the pointer doubles as the mark that they exist.
    if (s_thing_class)
        return;
    s_thing_class = class_new("clientthing", as_method(thing_new), as_method(thing_free), sizeof(Thing), nullptr, 0);
    class_addmethod(s_thing_class, as_method(thing_twice), "twice", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(s_thing_class, as_method(thing_blob), "blob", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(s_thing_class, as_method(thing_plain), "plain", ATOMTYPE_GIMMEBACK, 0);
    // The attribute is tied to the array by its offset, so the count of 3 here must match the
    // length of trio.
    class_addattr(s_thing_class, (t_object *)attr_offset_array_new("trio", gensym("long"), 3, 0, nullptr, nullptr, 0,
                                                                   offsetof(Thing, trio)));
    class_register(gensym("nobox"), s_thing_class);
    s_blob_class = class_new("clientblob", as_method(blob_new), nullptr, sizeof(Blob), nullptr, 0);
    // These two methods are what lets a blob cross the socket; clientthing has neither, which is
    // why the result of "plain" cannot.
    class_addmethod(s_blob_class, as_method(blob_serialize), "serializeblob", ATOMTYPE_CANT, 0);
    class_addmethod(s_blob_class, as_method(blob_deserialize), "deserializeblob", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), s_blob_class);
}

class Client : public ::testing::Test {
protected:
    void SetUp() override
    {
        setup_classes();
        server = zunserver_new();
        ASSERT_NE(server, nullptr);
        t_atom a;
        atom_setsym(&a, gensym(url.c_str()));
        zunserver_start(server, 1, &a);
        // Run by hand here; without it nothing would be listening yet when the test makes its
        // first remote call.
        sched_dequeue();   // the deferred "startlistening"
    }
    void TearDown() override { object_free(server); }

    // The process id keeps test runs going on at the same time from listening under one name.
    std::string url = "client_" + std::to_string(getpid());
    t_zunserver *server = nullptr;
};

TEST_F(Client, CreatesCallsReadsAndFreesAnObjectInThePeer)
{
    // Compared as a difference, because things made by other tests, such as the one from "plain",
    // may still be counted.
    int before = s_things;
    t_object *p = remote_object_new_typed(url.c_str(), gensym("nobox"), gensym("clientthing"), 0, nullptr, 0, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(s_things, before + 1);
    t_atom arg, rv;
    atom_setlong(&arg, 21);
    EXPECT_EQ(remote_object_method_typed(p, gensym("twice"), 1, &arg, &rv, 0, nullptr), 0);
    EXPECT_EQ(atom_getlong(&rv), 42);
    t_atom values[3];
    for (int i = 0; i < 3; i++)
        atom_setlong(values + i, 7 + i);
    EXPECT_EQ(remote_object_attr_setvalueof(p, gensym("trio"), 3, values, 0, nullptr), 0);
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(remote_object_attr_getvalueof(p, gensym("trio"), &ac, &av, 0, nullptr), 0);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(atom_getlong(av + 2), 9);
    sysmem_freeptr(reinterpret_cast<char *>(av));
    // ac is still 3 and av still holds the freed pointer at this point, so the two checks below
    // show that a failed read resets both.
    EXPECT_NE(remote_object_attr_getvalueof(p, gensym("nothing"), &ac, &av, 0, nullptr), 0);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, nullptr);
    // This proxy created its object, so freeing it frees the object in the peer too; a proxy from
    // remote_object_get leaves its object alive.
    object_free(p);
    EXPECT_EQ(s_things, before);
    EXPECT_EQ(remote_object_new_typed(url.c_str(), gensym("nobox"), gensym("no_such_class"), 0, nullptr, 0, nullptr),
              nullptr);
}

TEST_F(Client, AFoundObjectOutlivesItsProxy)
{
    auto *thing = static_cast<t_object *>(thing_new());
    // Binding the thing to the symbol is what lets the peer find it by name.
    gensym("client_found")->s_thing = thing;
    int before = s_things;
    t_object *p = remote_object_get(url.c_str(), gensym("client_found"), 0, nullptr);
    ASSERT_NE(p, nullptr);
    object_free(p);
    EXPECT_EQ(s_things, before);
    EXPECT_EQ(remote_object_get(url.c_str(), gensym("client_nobody"), 0, nullptr), nullptr);
    // Unbound before the thing is freed, so the symbol never points at freed memory.
    gensym("client_found")->s_thing = nullptr;
    object_free(thing);
}

TEST_F(Client, ObjectResultsAreRebuiltHereOrArriveAsTheLongZero)
{
    t_object *p = remote_object_new_typed(url.c_str(), gensym("nobox"), gensym("clientthing"), 0, nullptr, 0, nullptr);
    ASSERT_NE(p, nullptr);
    t_atom rv;
    EXPECT_EQ(remote_object_method_typed(p, gensym("blob"), 0, nullptr, &rv, 0, nullptr), 0);
    // Fatal on failure, since the atom is read as an object pointer right after.
    ASSERT_EQ(atom_gettype(&rv), ATOMTYPE_OBJECT);
    auto *copy = static_cast<Blob *>(atom_getobj(&rv));
    EXPECT_EQ(object_classname(copy), gensym("clientblob"));
    EXPECT_STREQ(copy->bytes, "pattern");
    // The rebuilt copy belongs to the caller, apart from the blob the method made.
    object_free(copy);
    testing::internal::CaptureStdout();
    // The call itself still succeeds; only the result's type, a long instead of an object, tells
    // the caller that nothing travelled.
    EXPECT_EQ(remote_object_method_typed(p, gensym("plain"), 0, nullptr, &rv, 0, nullptr), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(atom_gettype(&rv), ATOMTYPE_LONG);
    EXPECT_EQ(atom_getlong(&rv), 0);
    object_free(p);
}

TEST_F(Client, ProxiesOfAPeerThatIsGoneFailQuickly)
{
    EXPECT_EQ(remote_object_get("nobody_listens_here", gensym("x"), 0, nullptr), nullptr);
    t_atom rv;
    EXPECT_EQ(remote_object_method_typed(nullptr, gensym("twice"), 0, nullptr, &rv, 0, nullptr), -1);
    // rv was never initialized, so this shows that even a call on a null proxy writes it.
    EXPECT_EQ(atom_gettype(&rv), ATOMTYPE_NONE);
}

// A peer that is only a socket: it answers one request with a fixed reply
// after a pause, so the main thread waits without any server of its own.
TEST(ClientWithoutServer, TheMainThreadWaitsOnItsOwnForTheReply)
{
    // Holds because the Client fixture frees its server after each test; with a server present,
    // the wait tested here would not be the main thread's own.
    ASSERT_EQ(zunserver_getinstance(), nullptr);
    zunremote::ZunSocket listener;
    // Listening starts before the thread and the request, so the client cannot arrive too early.
    ASSERT_TRUE(listener.listen_local(zunremote::socket_path("bare_peer")));
    std::thread peer([&] {
        std::unique_ptr<zunremote::ZunSocket> s = listener.next_connection();
        char line[256];
        s->read_some(line, sizeof line);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const char reply[] = "remote message object_get_response 0 5\0\r\n";
        // The reply has a NUL inside it, so its length comes from sizeof, less the literal's own
        // terminator; strlen would stop after the 5 and lose the line end.
        s->write(reply, sizeof reply - 1);
        char rest;
        // Keeps the connection open until then, as leaving the lambda destroys the socket.
        s->read_some(&rest, 1);   // until the client closes
    });
    t_object *p = remote_object_get("bare_peer", gensym("anything"), 0, nullptr);
    EXPECT_NE(p, nullptr);
    // Joined before the listener is closed, because the thread uses it by reference. The join also
    // needs the client to have finished with its connection, or the peer's last read would not
    // return.
    peer.join();
    listener.close();
    if (p) {
        // Its free asks a peer that is gone: it returns without blocking.
        auto start = std::chrono::steady_clock::now();
        object_free(p);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
}

} // namespace

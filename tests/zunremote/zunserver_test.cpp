// The remote-object server: requests read on connection threads and run on
// the main thread against objects known by id, their replies, the peer's
// URL, and requests held back while the main thread waits for its own reply.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/qelem.h"
#include "zunremote/connection_internal.h"
#include "zunremote/zunremote_runtime.h"
#include "zunremote/zunserver.h"
#include "zunremote/zunserver_runtime.h"

namespace {

// "remotething": attribute "trio" of three longs; "twice" answers its
// argument doubled; "blob" answers a "remoteblob", which can serialize
// itself, "plain" one that cannot; "content" answers the request's content.
struct Thing {
    // The object header has to come first, because the same pointer is used both as a Thing and as
    // a t_object.
    t_object ob;
    t_atom_long trio[3];
};
// Counts the living things: thing_new() raises it and thing_free() lowers it. Tests compare it
// with an earlier reading rather than with a fixed number.
std::atomic<int> s_things{0};
t_class *s_thing_class = nullptr;
t_class *s_blob_class = nullptr;

// The arguments start after the id and the method name of the request, so "<id> twice 21" arrives
// here as the single atom 21 and gives 42. Without an argument the answer is 0.
t_err thing_twice(Thing *, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    atom_setlong(rv, ac > 0 ? 2 * atom_getlong(av) : 0);
    return 0;
}

// The new object leaves in the result atom, and nothing here keeps a pointer to it.
t_err thing_blob(Thing *, t_symbol *, long, t_atom *, t_atom *rv)
{
    atom_setobj(rv, object_alloc(s_blob_class));
    return 0;
}

void *thing_new();
t_err thing_stopserver(Thing *, t_symbol *, long, t_atom *, t_atom *rv);

t_err thing_plain(Thing *, t_symbol *, long, t_atom *, t_atom *rv)
{
    atom_setobj(rv, thing_new());
    return 0;
}

// The content is that of the request being run, so this means something only when called through
// the server. It is not freed here. The symbol ends at the first zero byte, so the tests send
// plain text.
t_err thing_content(Thing *, t_symbol *, long, t_atom *, t_atom *rv)
{
    long length = 0;
    char *content = nullptr;
    zunserver_getcontent(&length, &content);
    atom_setsym(rv, gensym(std::string(content ? content : "", size_t(length)).c_str()));
    return 0;
}

// Frees the server from inside a request it is running, so the service pass has to cope with its
// server being gone when this returns. The test must then clear its own pointer, or TearDown()
// would free the server again.
t_err thing_stopserver(Thing *, t_symbol *, long, t_atom *, t_atom *rv)
{
    if (t_zunserver *server = zunserver_getinstance())
        object_free(server);
    atom_setlong(rv, 0);
    return 0;
}

// Serves both as the class's constructor and as a direct call from the tests. The values 1, 2, 3
// are what a reply shows for an untouched "trio".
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

t_err blob_serialize(t_object *, t_handle *out)
{
    *out = sysmem_newhandle(5);
    // Five bytes are copied without a terminator, so the length of the content has to come from
    // the handle's size.
    memcpy(**out, "bytes", 5);
    return 0;
}

void setup_classes()
{
    // SetUp() calls this before each test, but the classes stay registered for the whole process,
    // so later calls return at once.
    if (s_thing_class)
        return;
    s_thing_class = class_new("remotething", as_method(thing_new), as_method(thing_free), sizeof(Thing), nullptr, 0);
    class_addmethod(s_thing_class, as_method(thing_twice), "twice", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(s_thing_class, as_method(thing_blob), "blob", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(s_thing_class, as_method(thing_plain), "plain", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(s_thing_class, as_method(thing_content), "content", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(s_thing_class, as_method(thing_stopserver), "stopserver", ATOMTYPE_GIMMEBACK, 0);
    // The attribute reads and writes the three longs in place at their offset in Thing, which is
    // why a test can set trio[0] directly and see it in a reply.
    class_addattr(s_thing_class, (t_object *)attr_offset_array_new("trio", gensym("long"), 3, 0, nullptr, nullptr, 0,
                                                                   offsetof(Thing, trio)));
    class_register(gensym("nobox"), s_thing_class);
    s_blob_class = class_new("remoteblob", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    // Marked ATOMTYPE_CANT because it takes a C pointer to a handle, which a message made of atoms
    // cannot carry.
    class_addmethod(s_blob_class, as_method(blob_serialize), "serializeblob", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), s_blob_class);
}

// A reply as text: its name, then its atoms.
struct Reply {
    // The fields are copies, so they outlast the atoms and bytes that ask() frees. An empty name
    // means that no reply could be read.
    std::string name;
    std::string atoms;
    std::string content;
};

// Gives each test a running server on the main thread. Clients run on threads of their own,
// because a request is answered only while the main thread makes a service pass: a client blocking
// on the main thread would wait for itself.
class Server : public ::testing::Test {
protected:
    void SetUp() override
    {
        setup_classes();
        server = zunserver_new();
        // A failure here skips the test's body but not TearDown(), which therefore checks the
        // pointer.
        ASSERT_NE(server, nullptr);
        t_atom a;
        atom_setsym(&a, gensym(socket.c_str()));
        // The -1 expected here is no sign of a failed start: listening is merely deferred, and the
        // sched_dequeue() below carries it out. Without that call ask() would find nothing to
        // connect to.
        EXPECT_EQ(zunserver_start(server, 1, &a), -1);
        sched_dequeue();   // the deferred "startlistening"
    }
    void TearDown() override
    {
        // The server must go before the next test, since zunserver_new() gives null while one
        // exists. Tests that free it themselves set the pointer to null.
        if (server)
            object_free(server);
    }

    // One exchange from another thread while the main thread serves.
    Reply ask(const char *request, const char *atoms, long flags = 0, const std::string &content = "")
    {
        Reply r;
        std::atomic<bool> done{false};
        std::thread client([&] {
            t_object *c = tcpconnection_new();
            if (long(intptr_t(object_method(c, gensym("connect"), gensym(socket.c_str())))) == 0) {
                long ac = 0;
                t_atom *av = nullptr;
                // Parses the text into typed atoms: "5 twice 21" becomes a long, a symbol and a
                // long. The array belongs to the caller and is freed after sending.
                atom_setparse(&ac, &av, atoms);
                zunremote_sendmessage(c, gensym(request), ac, av, flags, long(content.size()), content.data());
                sysmem_freeptr(reinterpret_cast<char *>(av));
                t_symbol *name = nullptr;
                long rc = 0, length = 0;
                t_atom *rv = nullptr;
                char *bytes = nullptr;
                if (zunremote_doreadmessage(c, &name, &rc, &rv, nullptr, &length, &bytes) == 0) {
                    r.name = name->s_name;
                    char *text = nullptr;
                    long size = 0;
                    // No quoting is asked for, so a symbol reads as bare text and a reply can be
                    // compared with "0 remoteblob".
                    if (rc > 0 && atom_gettext(rc, rv, &size, &text, 0) == 0)
                        r.atoms = text;
                    sysmem_freeptr(text);
                    r.content.assign(bytes ? bytes : "", size_t(length));
                }
                sysmem_freeptr(reinterpret_cast<char *>(rv));
                sysmem_freeptr(bytes);
            }
            object_free(c);
            // Set last, and also when connecting failed, so the main thread serves until the
            // client has finished and never loops for a client that gave up.
            done = true;
        });
        while (!done) {
            zunserver_serviceconnections(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The join comes before r is returned, so everything the client thread wrote to it is
        // visible here.
        client.join();
        return r;
    }
    // Takes the number after the first blank: "0 17" gives 17. Without a blank, find() returns
    // npos, adding 1 wraps to 0, and the whole text is read, so "-1" gives -1.
    long id_of(const Reply &r) { return atol(r.atoms.substr(r.atoms.find(' ') + 1).c_str()); }

    // The process id keeps test programs that run at the same time from sharing a socket name.
    std::string socket = "server_" + std::to_string(getpid());
    t_zunserver *server = nullptr;
};

// The peer's address is derived from the server's own parameter: port 7400 gives 7401, and the
// name abc gives abc_LS. No sched_dequeue() runs between the start and the check, so the URL has
// to be recorded by the start call itself, not by the deferred listening.
TEST_F(Server, RecordsThePeersUrlAndRestartsItsListener)
{
    struct Case {
        t_atom param;
        const char *url;
    } cases[2];
    atom_setlong(&cases[0].param, 7400);
    cases[0].url = "zunremote://127.0.0.1:7401";
    atom_setsym(&cases[1].param, gensym("abc"));
    cases[1].url = "abc_LS";
    for (Case &c : cases) {
        EXPECT_EQ(zunserver_start(server, 1, &c.param), -1);
        EXPECT_STREQ(zunserver_getremoteurl()->s_name, c.url);
    }
    EXPECT_EQ(zunserver_start(server, 0, nullptr), -1);
    EXPECT_EQ(zunserver_getinstance(), server);
    EXPECT_EQ(zunserver_new(), nullptr);   // one server per process
}

// While tracing is on, each step is a line on standard output stamped with
// the time of day; off, nothing is written.
TEST_F(Server, TracingWritesEachStepStampedAndNothingOtherwise)
{
    // Binding the object to a symbol is what lets "object_get" find it by name.
    gensym("traced_thing")->s_thing = static_cast<t_object *>(thing_new());
    for (long on : {1, 0}) {
        zunremote_settrace(on);
        std::string out;
        {
            StdoutCapture capture;
            EXPECT_EQ(ask("object_get", "traced_thing").name, "object_get_response");
            out = capture.text();
        }
        // Tracing is switched off before the checks, so a failing one cannot leave it on for later
        // tests.
        zunremote_settrace(0);
        if (!on) {
            EXPECT_EQ(out, "");
            continue;
        }
        EXPECT_EQ(out.rfind("ZUN (", 0), 0u) << out;
        // One step each from the listening thread, the connection thread and the main thread's
        // service pass. The pass reports fromread=false because ask() calls it with 0.
        for (const char *step : {"tcpconnection_listenthread: accepted", "zunserver_handleconnection in",
                                 "zunserver_serviceconnections: fromread=false entercount=1"})
            EXPECT_NE(out.find(step), std::string::npos) << step << "\n" << out;
    }
    object_free(gensym("traced_thing")->s_thing);
    // Symbols outlive the test, so a pointer left here would lead later look-ups to a freed
    // object.
    gensym("traced_thing")->s_thing = nullptr;
}

// An id from a look-up is only a reference: freeing the first id retires that id, while the second
// still reaches the object and doubles 21 to 42. The test made the object, so the test frees it at
// the end.
TEST_F(Server, TwoLookUpsGiveTwoIdsAndFreeingAFoundObjectLeavesItAlive)
{
    auto *thing = static_cast<t_object *>(thing_new());
    gensym("shared_thing")->s_thing = thing;
    Reply a = ask("object_get", "shared_thing");
    Reply b = ask("object_get", "shared_thing");
    EXPECT_EQ(a.name, "object_get_response");
    EXPECT_EQ(a.atoms.substr(0, 2), "0 ");
    EXPECT_NE(id_of(a), id_of(b));
    EXPECT_EQ(ask("object_free", std::to_string(id_of(a)).c_str()).atoms, "0");
    EXPECT_EQ(ask("object_method_typed", (std::to_string(id_of(b)) + " twice 21").c_str()).atoms, "0 42");
    EXPECT_EQ(ask("object_free", std::to_string(id_of(a)).c_str()).atoms, "-1");   // gone already
    EXPECT_EQ(ask("object_get", "nobody_by_this_name").atoms, "-1 0");
    gensym("shared_thing")->s_thing = nullptr;
    object_free(thing);
}

// Here the server made the object, so freeing its id has to destroy it; the count of things goes
// up by one and back again.
TEST_F(Server, FreeingACreatedObjectFreesIt)
{
    int before = s_things;
    Reply made = ask("object_new_typed", "nobox remotething");
    ASSERT_EQ(made.atoms.substr(0, 2), "0 ");
    EXPECT_EQ(s_things, before + 1);
    EXPECT_EQ(ask("object_free", std::to_string(id_of(made)).c_str()).atoms, "0");
    EXPECT_EQ(s_things, before);
    // The failed creation prints a line on standard output, which is captured so that it can be
    // checked.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ask("object_new_typed", "nobox no_such_class").atoms, "-1 0");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("loading audio lib!"), std::string::npos);
}

TEST_F(Server, ObjectResultsTravelSerializedOrAsTheLongZero)
{
    Reply made = ask("object_new_typed", "nobox remotething");
    std::string id = std::to_string(id_of(made));
    Reply blob = ask("object_method_typed", (id + " blob").c_str());
    // A serialized result is split in two: the atoms carry the status 0 and the class name, and
    // the bytes travel as the message's content.
    EXPECT_EQ(blob.atoms, "0 remoteblob");
    EXPECT_EQ(blob.content, "bytes");
    // Read after the remote thing was made, so an unchanged count later means that only the object
    // returned by "plain" came and went.
    int before = s_things;
    testing::internal::CaptureStdout();
    Reply plain = ask("object_method_typed", (id + " plain").c_str());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(plain.atoms, "0 0");
    EXPECT_EQ(s_things, before);   // the result object is freed
    EXPECT_NE(out.find("object atom but no serializeblob"), std::string::npos);
    EXPECT_EQ(ask("object_method_typed", (id + " content").c_str(), 0, "abc").atoms, "0 abc");
    ask("object_free", id.c_str());
}

TEST_F(Server, AttributesAreSetAndReadByName)
{
    Reply made = ask("object_new_typed", "nobox remotething");
    std::string id = std::to_string(id_of(made));
    // The first atom is the status and the values follow it: "0 1 2 3" is success and then the
    // three longs of "trio".
    EXPECT_EQ(ask("object_attr_getvalueof", (id + " trio").c_str()).atoms, "0 1 2 3");
    EXPECT_EQ(ask("object_attr_setvalueof", (id + " trio 7 8 9").c_str()).atoms, "0");
    EXPECT_EQ(ask("object_attr_getvalueof", (id + " trio").c_str()).atoms, "0 7 8 9");
    Reply missing = ask("object_attr_getvalueof", (id + " nothing").c_str());
    EXPECT_NE(missing.atoms, "0");
    EXPECT_EQ(missing.atoms.find(' '), std::string::npos);   // the error alone
    EXPECT_EQ(ask("object_attr_getvalueof", "999 trio").atoms, "-1");
    ask("object_free", id.c_str());
}

// The id of a found object stands for its name, not for a pointer: each request looks the name up
// again. That is why the same id first answers 1 2 3, then 40 2 3 once the symbol is bound to the
// second thing, and -1 once it is bound to nothing.
TEST_F(Server, AFoundIdFollowsItsNameToANewObject)
{
    auto *first = static_cast<Thing *>(thing_new());
    auto *second = static_cast<Thing *>(thing_new());
    second->trio[0] = 40;
    gensym("rebound")->s_thing = &first->ob;
    std::string id = std::to_string(id_of(ask("object_get", "rebound")));
    EXPECT_EQ(ask("object_attr_getvalueof", (id + " trio").c_str()).atoms, "0 1 2 3");
    gensym("rebound")->s_thing = &second->ob;
    EXPECT_EQ(ask("object_attr_getvalueof", (id + " trio").c_str()).atoms, "0 40 2 3");
    gensym("rebound")->s_thing = nullptr;
    EXPECT_EQ(ask("object_attr_getvalueof", (id + " trio").c_str()).atoms, "-1");
    object_free(first);
    object_free(second);
}

TEST_F(Server, RequestsWithFlagOneWaitWhileTheMainThreadAwaitsItsReply)
{
    auto *thing = static_cast<t_object *>(thing_new());
    gensym("held_thing")->s_thing = thing;
    std::atomic<bool> done{false};
    std::string answer;
    // ask() would not do here, since it makes regular passes from the start, and this test has to
    // choose when the first one comes.
    std::thread client([&] {
        t_object *c = tcpconnection_new();
        object_method(c, gensym("connect"), gensym(socket.c_str()));
        t_atom a;
        atom_setsym(&a, gensym("held_thing"));
        // The flags value 1 marks the request as one that must wait during a pass made while the
        // main thread awaits a reply.
        zunremote_sendmessage(c, gensym("object_get"), 1, &a, 1, 0, nullptr);
        t_symbol *name = nullptr;
        zunremote_doreadmessage(c, &name, nullptr, nullptr, nullptr, nullptr, nullptr);
        answer = name ? name->s_name : "";
        object_free(c);
        done = true;
    });
    // Bounded waits: under load the request may take a while to arrive
    // whole, and a test that waits for ever reports nothing.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (zunserver_connectionspending() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(zunserver_connectionspending(), 0) << "the request never arrived";
    // The argument 1 stands for a pass made from within such a wait; the 1 returned is the request
    // still pending.
    EXPECT_EQ(zunserver_serviceconnections(1), 1);   // held back
    // Gives a reply sent by mistake time to reach the client, so that the check of done can
    // actually fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done);
    // Regular passes run it (the first, unless the request was still on its
    // way when it came).
    while (!done && std::chrono::steady_clock::now() < deadline) {
        zunserver_serviceconnections(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(done) << "no regular pass answered the held request";
    // The answer is read only after the join, since the client thread writes it.
    client.join();
    EXPECT_EQ(answer, "object_get_response");
    gensym("held_thing")->s_thing = nullptr;
    object_free(thing);
}

// A request still on its way when the server is freed ends its connection
// rather than waiting for ever for a main thread that no longer serves it.
TEST_F(Server, FreeingTheServerEndsARequestStillOnItsWay)
{
    // Connection threads of earlier tests end on their own time: start from
    // none, so that the count this test watches is its own.
    auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (tcpconnection_threadcount() > 0 && std::chrono::steady_clock::now() < settle)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    long before = tcpconnection_threadcount();
    t_object *c = tcpconnection_new();
    ASSERT_EQ(long(intptr_t(object_method(c, gensym("connect"), gensym(socket.c_str())))), 0);
    // The request is cut in the middle of the name "something", so the connection thread has begun
    // a line it cannot finish. The sizes leave out the literals' terminating zero.
    const char head[] = "remote message object_get some";
    object_method(c, gensym("write"), head, long(sizeof(head) - 1));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A changed count shows that a thread has taken the connection; connect() alone may return
    // before that.
    while (tcpconnection_threadcount() == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));   // the thread reads the request
    object_free(server);
    server = nullptr;
    const char tail[] = "thing\r\n";
    // Completes the line only after the server is gone, so the thread now holds a whole request
    // that nobody will run.
    object_method(c, gensym("write"), tail, long(sizeof(tail) - 1));
    // A read that timed out would also return 0 or less, so time tells the two apart: giving up
    // takes 3000 ms, past the 2500 ms allowed, while a stream ended by the peer returns well
    // before.
    tcpconnection_setreadtime(c, std::chrono::milliseconds(3000));
    auto start = std::chrono::steady_clock::now();
    char byte = 0;
    EXPECT_LE(long(intptr_t(object_method(c, gensym("read"), &byte, 1L))), 0);   // the stream ends
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500))
        << "the connection waited for a server that is gone";
    object_free(c);
    // The thread may end slightly after its stream does, so the count is given until the earlier
    // deadline to fall back.
    while (tcpconnection_threadcount() > before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(tcpconnection_threadcount(), before);
}

// A request that frees the server ends the requests read with it, which
// would otherwise wait for ever for a server that is gone.
TEST_F(Server, ARequestThatFreesTheServerEndsTheOnesQueuedBehindIt)
{
    auto *thing = static_cast<t_object *>(thing_new());
    gensym("stopping_thing")->s_thing = thing;
    Reply found = ask("object_get", "stopping_thing");
    std::string id = std::to_string(id_of(found));
    std::atomic<int> ended{0};
    auto client = [&](std::string atoms) {
        // The text is captured by value because the parameter is gone as soon as this lambda
        // returns, while the thread is still using it.
        return std::thread([&, atoms] {
            t_object *c = tcpconnection_new();
            object_method(c, gensym("connect"), gensym(socket.c_str()));
            long ac = 0;
            t_atom *av = nullptr;
            atom_setparse(&ac, &av, atoms.c_str());
            zunremote_sendmessage(c, gensym("object_method_typed"), ac, av, 0, 0, nullptr);
            sysmem_freeptr(reinterpret_cast<char *>(av));
            tcpconnection_setreadtime(c, std::chrono::milliseconds(5000));
            // The result is ignored: a reply and a closed stream both count as an end. What
            // matters is that the read returns before its 5000 ms run out.
            zunremote_doreadmessage(c, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            object_free(c);
            ended++;
        });
    };
    std::thread first = client(id + " stopserver");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The second client starts only once the first request is pending, so "stopserver" is queued
    // ahead of "twice".
    while (zunserver_connectionspending() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread second = client(id + " twice 2");
    while (zunserver_connectionspending() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(zunserver_connectionspending(), 2);
    auto start = std::chrono::steady_clock::now();
    // A single pass has to settle both requests: the first one frees the server, so no later pass
    // could release the second.
    zunserver_serviceconnections(0);
    server = nullptr;
    first.join();
    second.join();
    EXPECT_EQ(ended, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500))
        << "a request waited for a server that is gone";
    gensym("stopping_thing")->s_thing = nullptr;
    object_free(thing);
}

} // namespace

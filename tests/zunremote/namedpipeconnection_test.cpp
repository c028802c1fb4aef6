// The "namedpipeconnection" class: clients reach a listener's pipe pair by
// name in the private sockets folder, one client at a time, the pair's files
// are the user's alone and its descriptors close on exec.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "zunremote/connection_internal.h"
#include "zunremote/zunsocket_internal.h"

namespace {

using Clock = std::chrono::steady_clock;

// Whether the holding server's connection may go, and whether it has.
std::atomic<bool> s_let_go{false}, s_held_freed{false};

// A stand-in server: answers the connection's one line with "echo:" and the
// line, then frees the connection: once the client has gone or, holding,
// once let go.
template <bool holding>
long echo_handleconnection(t_object *, t_object *conn)
{
    connection_handedover(conn);
    char *text = nullptr;
    long length = 0;
    if (long(intptr_t(object_method(conn, gensym("readline"), &text, &length))) == 0) {
        std::string reply = "echo:" + std::string(text, size_t(length)) + "\n";
        object_method(conn, gensym("write"), reply.data(), long(reply.size()));
        if (!holding)
            object_method(conn, gensym("waitforclientdisconnect"));
    }
    sysmem_freeptr(text);
    while (holding && !s_let_go)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    object_free(conn);
    if (holding)
        s_held_freed = true;
    return 0;
}

template <bool holding>
t_object *echo_server()
{
    static t_object *server = nullptr;
    if (!server) {
        t_class *c = class_new(holding ? "zunremote_pipeholdingserver" : "zunremote_pipeechoserver", nullptr,
                               nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(c, as_method(echo_handleconnection<holding>), "handleconnection", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        server = static_cast<t_object *>(object_alloc(c));
    }
    return server;
}

t_object *new_pipe()
{
    return static_cast<t_object *>(object_new(gensym("nobox"), gensym("namedpipeconnection")));
}

// A client's exchange of one line; "refused" when no pipe answered within
// two seconds (the listener makes its next pair once the last client is served).
std::string pipe_exchange(const std::string &name, const std::string &line)
{
    t_object *c = new_pipe();
    std::string answer = "refused";
    auto end = Clock::now() + std::chrono::seconds(2);
    long connected = -1;
    while ((connected = long(intptr_t(object_method(c, gensym("connect"), gensym(name.c_str()))))) != 0 &&
           Clock::now() < end) {
    }
    if (connected == 0) {
        std::string out = line + "\r\n";
        object_method(c, gensym("write"), out.data(), long(out.size()));
        char *text = nullptr;
        long length = 0;
        long r = long(intptr_t(object_method(c, gensym("readline"), &text, &length)));
        answer = r == 0 ? std::string(text, size_t(length)) : "closed";
        sysmem_freeptr(text);
    }
    object_free(c);
    return answer;
}

class NamedPipe : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(echo_server<false>(), nullptr);
        listener = new_pipe();
        ASSERT_NE(listener, nullptr);
        listen(listener, echo_server<false>());
    }
    void listen(t_object *on, t_object *server) const
    {
        t_atom av[2];
        atom_setsym(av, gensym(name.c_str()));
        atom_setobj(av + 1, server);
        object_method_typed(on, gensym("startlistening"), 2, av, nullptr);
    }
    void TearDown() override
    {
        if (listener)
            object_free(listener);
    }
    std::string path(const char *end) const { return zunremote::socket_folder() + "/" + name + end; }
    // The files in the sockets folder under names that begin with the pipe's.
    std::vector<std::string> pair_files() const
    {
        std::vector<std::string> found;
        if (DIR *d = opendir(zunremote::socket_folder().c_str())) {
            while (dirent *e = readdir(d))
                if (std::string(e->d_name).rfind(name, 0) == 0)
                    found.push_back(e->d_name);
            closedir(d);
        }
        return found;
    }

    std::string name = "pipe_" + std::to_string(getpid());
    t_object *listener = nullptr;
};

TEST_F(NamedPipe, ServesClientsOneAfterAnotherByName)
{
    EXPECT_EQ(pipe_exchange(name, "first"), "echo:first");
    EXPECT_EQ(pipe_exchange(name, "second"), "echo:second");
    t_object *c = new_pipe();
    EXPECT_EQ(long(intptr_t(object_method(c, gensym("connect"), gensym("no_such_pipe")))), -1);
    EXPECT_EQ(long(intptr_t(object_method(c, gensym("connect"), gensym("../escape")))), -1);
    EXPECT_EQ(long(intptr_t(object_method(c, gensym("isconnected")))), 0);
    object_free(c);
}

// A listener made again under the same name while a client of the one
// before is still being served keeps its pair: the earlier connection, as
// it goes, takes no name the later pair stands under.
TEST_F(NamedPipe, AListenerMadeAgainKeepsItsPairWhileAnEarlierClientIsServed)
{
    object_free(listener);
    listener = new_pipe();
    s_let_go = false;
    s_held_freed = false;
    listen(listener, echo_server<true>());
    EXPECT_EQ(pipe_exchange(name, "first"), "echo:first");
    object_free(listener);   // its client is still held
    listener = new_pipe();
    listen(listener, echo_server<false>());
    auto deadline = Clock::now() + std::chrono::seconds(2);
    while (access(path("_in").c_str(), F_OK) != 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    s_let_go = true;
    deadline = Clock::now() + std::chrono::seconds(2);
    while (!s_held_freed && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(s_held_freed);
    EXPECT_EQ(access(path("_in").c_str(), F_OK), 0);
    EXPECT_EQ(access(path("_out").c_str(), F_OK), 0);
    EXPECT_EQ(pipe_exchange(name, "second"), "echo:second");
}

TEST_F(NamedPipe, ThePairIsTheUsersAloneAndGoesWithTheListener)
{
    EXPECT_EQ(pipe_exchange(name, "hello"), "echo:hello");
    for (const char *end : {"_in", "_out"}) {
        struct stat st {};
        auto deadline = Clock::now() + std::chrono::seconds(2);
        while (stat(path(end).c_str(), &st) != 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(stat(path(end).c_str(), &st), 0) << path(end);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_uid, getuid());
    }
    object_free(listener);
    listener = nullptr;
    EXPECT_NE(access(path("_in").c_str(), F_OK), 0);
    EXPECT_NE(access(path("_out").c_str(), F_OK), 0);
    // Nor is any file of the pairs left once their client has been served.
    auto deadline = Clock::now() + std::chrono::seconds(2);
    while (!pair_files().empty() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(pair_files(), std::vector<std::string>{});
}

TEST_F(NamedPipe, ItsDescriptorsCloseOnExec)
{
    t_object *c = new_pipe();
    auto end = Clock::now() + std::chrono::seconds(2);
    while (long(intptr_t(object_method(c, gensym("connect"), gensym(name.c_str())))) != 0 && Clock::now() < end) {
    }
    object_method(c, gensym("write"), "x\n", 2L);
    char *text = nullptr;
    long length = 0;
    EXPECT_EQ(long(intptr_t(object_method(c, gensym("readline"), &text, &length))), 0);
    sysmem_freeptr(text);
    int seen = 0;
    DIR *fds = opendir("/proc/self/fd");
    ASSERT_NE(fds, nullptr);
    char target[PATH_MAX];
    while (dirent *e = readdir(fds)) {
        ssize_t n = readlink((std::string("/proc/self/fd/") + e->d_name).c_str(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        target[n] = 0;
        if (std::string(target).rfind(path(""), 0) != 0)
            continue;
        seen++;
        EXPECT_TRUE(fcntl(atoi(e->d_name), F_GETFD) & FD_CLOEXEC) << target;
    }
    closedir(fds);
    EXPECT_GE(seen, 2);
    object_free(c);
}

} // namespace

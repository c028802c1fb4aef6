// Remote objects between two real programs, run headless side by side: each
// patcher's plug-in box starts its program's server and, from the main
// thread, makes an object in the other program, calls it (and the call
// calls back into the caller, whose main thread serves it while it waits),
// reads its attribute and frees it, while the other does the same to it.
// Both print the same results, end with status 0 on SIGTERM and leave no
// socket behind.
#include "program.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zun_test;
namespace fs = std::filesystem;

std::string patcher_for(const std::string &start, const std::string &peer)
{
    return std::string(R"({"patcher": {"boxes": [)") +
           R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "loadbang", "patching_rect": [10, 10, 60, 22]}},)" +
           R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "zunremotetest )" + start + " " + peer +
           R"(", "patching_rect": [10, 60, 60, 22]}}],)" +
           R"( "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";
}

// Two loopback ports free at this moment.
std::vector<int> free_ports()
{
    std::vector<int> fds, ports;
    for (int i = 0; i < 2; i++) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) == 0)
            ports.push_back(ntohs(a.sin_port));
        fds.push_back(fd);
    }
    for (int fd : fds)
        close(fd);
    return ports;
}

// The remote-object lines of a program's output, in order.
std::vector<std::string> remote_lines(const std::string &out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("zunremote", 0) == 0)
            lines.push_back(line);
    return lines;
}

// Files whose names start with the prefix in any sockets folder a program
// of this test's user may use.
std::vector<std::string> sockets_named(const std::string &prefix)
{
    std::vector<std::string> found;
    std::vector<std::string> roots{"/tmp/zun-" + std::to_string(getuid())};
    if (const char *run = getenv("XDG_RUNTIME_DIR"))
        roots.push_back(run);
    for (const std::string &root : roots) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename().string().rfind(prefix, 0) == 0)
                found.push_back(it->path().string());
    }
    return found;
}

class RemoteObjects : public ProgramTest {
protected:
    // Runs the two programs, A started on a_start calling b_url and B
    // started on b_start calling a_url, and checks what both print; with a
    // socket prefix, that both local sockets are there while they run.
    void run_pair(const std::string &a_start, const std::string &a_url, const std::string &b_start,
                  const std::string &b_url, const std::string &socket_prefix = "")
    {
        std::string folder = std::string(getenv("HOME")) + "/remote";
        fs::create_directories(folder);
        std::ofstream(folder + "/a.zunpat") << patcher_for(a_start, b_url);
        std::ofstream(folder + "/b.zunpat") << patcher_for(b_start, a_url);
        write_searchpath(ZUN_TEST_BUNDLES_DIR);
        Program a({folder + "/a.zunpat"});
        Program b({folder + "/b.zunpat"});
        ASSERT_TRUE(a.started() && b.started());
        const auto wait = std::chrono::seconds(40);
        for (Program *p : {&a, &b}) {
            ASSERT_TRUE(p->wait_for_line("zunremotetest: done", wait)) << p->output();
            ASSERT_TRUE(p->wait_for_line("zunremotething: freed", wait)) << p->output();
        }
        std::vector<std::string> expected{"zunremotetest: twice 42", "zunremotetest: value 7",
                                          "zunremotetest: done", "zunremotething: freed"};
        std::sort(expected.begin(), expected.end());
        for (Program *p : {&a, &b}) {
            std::vector<std::string> seen = remote_lines(p->output());
            std::sort(seen.begin(), seen.end());
            EXPECT_EQ(seen, expected) << p->output();
        }
        if (!socket_prefix.empty()) {
            EXPECT_EQ(sockets_named(socket_prefix).size(), 2u);
        }
        EXPECT_EQ(a.stop(SIGTERM, std::chrono::seconds(20)), 0);
        EXPECT_EQ(b.stop(SIGTERM, std::chrono::seconds(20)), 0);
        unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunsearchpaths.txt").c_str());
    }
};

TEST_F(RemoteObjects, TwoProgramsDriveObjectsInEachOtherOverLocalSockets)
{
    std::string name = "zr" + std::to_string(getpid());
    run_pair(name, name, name + "_LS", name + "_LS", name);
    EXPECT_EQ(sockets_named(name), std::vector<std::string>{});
}

TEST_F(RemoteObjects, TwoProgramsDriveObjectsInEachOtherOverLoopbackTcp)
{
    std::vector<int> ports = free_ports();
    ASSERT_EQ(ports.size(), 2u);
    auto url = [](int port) { return "zunremote://127.0.0.1:" + std::to_string(port); };
    run_pair(std::to_string(ports[0]), url(ports[0]), std::to_string(ports[1]), url(ports[1]));
}

} // namespace

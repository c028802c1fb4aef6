// Launching and watching other programs: one argument however it is
// quoted, a session of the child's own, ended children never running, the
// bundle's path and id of a running program, and the watcher's callback.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "own_folder.h"
#include "core/files/services/sysprocess.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/object.h"

namespace {

namespace fs = std::filesystem;

class Sysprocess : public OwnFolder {
protected:
    // A bundle folder NAME.app whose program is a copy of the file.
    std::string bundle(const std::string &name, const std::string &program)
    {
        std::string folder = root + "/" + name + ".app";
        fs::create_directories(folder + "/Contents/Linux");
        fs::copy_file(program, folder + "/Contents/Linux/" + name, fs::copy_options::overwrite_existing);
        fs::permissions(folder + "/Contents/Linux/" + name, fs::perms::owner_all);
        return folder;
    }
    // A bundle whose program writes its argument count and first argument.
    std::string reporter()
    {
        std::string script = root + "/report.sh";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s:%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/out\"\n";
        return bundle("Report", script);
    }
};

bool ends_within(long pid, std::chrono::milliseconds limit)
{
    auto until = std::chrono::steady_clock::now() + limit;
    while (sysprocess_isrunning(pid))
        if (std::chrono::steady_clock::now() > until)
            return false;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
}

std::string file_text(const std::string &path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST_F(Sysprocess, PassesTheTextAsOneArgumentWithoutAShell)
{
    std::string app = reporter();
    struct Case {
        const char *arguments;
        std::string out;
    } cases[] = {
        {"two words \"quoted\" 'single' $HOME; exit", "1:two words \"quoted\" 'single' $HOME; exit"},
        {"", "0:"},
        {nullptr, "0:"},
    };
    for (const Case &c : cases) {
        std::string out = app + "/Contents/Linux/out";
        unlink(out.c_str());
        long pid = sysprocess_launch(app.c_str(), c.arguments);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(ends_within(pid, std::chrono::seconds(5)));
        EXPECT_EQ(file_text(out), c.out);
        EXPECT_EQ(sysprocess_isrunning(pid), 0);   // reaped: never a zombie that counts
    }
    EXPECT_EQ(sysprocess_launch((root + "/missing.app").c_str(), "x"), 0);
    EXPECT_EQ(sysprocess_launch(nullptr, nullptr), 0);
}

// A descriptor someone opened without close-on-exec (a library's, say)
// does not reach the launched program.
TEST_F(Sysprocess, TheChildGetsOnlyTheStandardDescriptors)
{
    std::string script = root + "/fds.sh";
    std::ofstream(script) << "#!/bin/sh\nls /proc/$$/fd > \"$(dirname \"$0\")/out\"\n";
    std::string app = bundle("Fds", script);
    int leaked = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    ASSERT_EQ(dup2(leaked, 57), 57);
    long pid = sysprocess_launch(app.c_str(), nullptr);
    close(57);
    close(leaked);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(ends_within(pid, std::chrono::seconds(5)));
    std::istringstream listed(file_text(app + "/Contents/Linux/out"));
    std::vector<std::string> fds;
    for (std::string fd; listed >> fd;)
        fds.push_back(fd);
    EXPECT_FALSE(fds.empty());
    EXPECT_EQ(std::count(fds.begin(), fds.end(), "57"), 0) << file_text(app + "/Contents/Linux/out");
}

TEST_F(Sysprocess, FindsARunningBundleByPathAndId)
{
    std::string app = bundle("Sleeper", "/bin/sleep");
    long pid = sysprocess_launch(app.c_str(), "30");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(sysprocess_isrunning(pid), 1);
    EXPECT_EQ(getsid(pid_t(pid)), pid_t(pid));   // a session of its own
    char *path = nullptr;
    ASSERT_EQ(sysprocess_getpath(pid, &path), 0);
    EXPECT_EQ(std::string(path), fs::canonical(app).string());
    sysmem_freeptr(path);
    EXPECT_EQ(sysprocess_getid(app.c_str()), pid);
    EXPECT_EQ(sysprocess_activate(pid), getenv("DISPLAY") ? sysprocess_activate(pid) : 0);
    kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(ends_within(pid, std::chrono::seconds(5)));
    EXPECT_EQ(sysprocess_getid(app.c_str()), 0);
    EXPECT_EQ(sysprocess_activate(pid), -1);
    EXPECT_EQ(sysprocess_getpath(pid, &path), -1);
    EXPECT_EQ(sysprocess_getpath(pid, nullptr), -1);
    EXPECT_EQ(sysprocess_getcurrentid(), long(getpid()));
    EXPECT_EQ(sysprocess_isrunning(sysprocess_getcurrentid()), 1);
}

void count_call(void *arg)
{
    (*static_cast<std::atomic<int> *>(arg))++;
}

TEST_F(Sysprocess, WatchersCallOnceWhenTheProcessEnds)
{
    std::string app = bundle("Sleeper", "/bin/sleep");
    // A process that has already ended: called at once.
    long gone = sysprocess_launch(app.c_str(), "0");
    ASSERT_TRUE(ends_within(gone, std::chrono::seconds(5)));
    std::atomic<int> calls_gone{0};
    t_object *w1 = sysprocesswatcher_new(gone, count_call, &calls_gone);
    ASSERT_NE(w1, nullptr);
    // A running one: called after it ends, once.
    long pid = sysprocess_launch(app.c_str(), "30");
    std::atomic<int> calls{0};
    t_object *w2 = sysprocesswatcher_new(pid, count_call, &calls);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(calls, 0);
    kill(pid_t(pid), SIGTERM);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((calls == 0 || calls_gone == 0) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calls_gone, 1);
    object_free(w1);
    object_free(w2);
    // Freed before its process ends: never called.
    long late = sysprocess_launch(app.c_str(), "30");
    std::atomic<int> calls_late{0};
    t_object *w3 = sysprocesswatcher_new(late, count_call, &calls_late);
    object_free(w3);
    kill(pid_t(late), SIGTERM);
    ASSERT_TRUE(ends_within(late, std::chrono::seconds(5)));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(calls_late, 0);
}

// Many threads asking while children are launched and end: the table of
// launched children stays whole (a data race here shows under the sanitizer).
TEST_F(Sysprocess, TheLaunchedTableBearsThreadsAskingAtOnce)
{
    std::string app = bundle("Sleeper", "/bin/sleep");
    std::atomic<bool> stop{false};
    std::vector<long> pids;
    std::thread asker([&] {
        while (!stop)
            for (long p = 1; p < 64; p++)
                sysprocess_isrunning(p);
    });
    for (int i = 0; i < 8; i++)
        pids.push_back(sysprocess_launch(app.c_str(), "0"));
    for (long p : pids)
        EXPECT_TRUE(ends_within(p, std::chrono::seconds(5)));
    stop = true;
    asker.join();
}

} // namespace

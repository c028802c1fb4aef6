// The real program, run headless as a child process: it reports a command
// line that names no file and keeps running; SIGTERM and SIGINT each lead to
// an orderly shutdown (the preferences file is written) and exit status 0;
// it has loaded the plug-in API's stub library from its Frameworks folder;
// a patcher file named on the command line opens, makes its objects by name
// (a plug-in class from the search path) and fires its load-bang objects.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

#ifdef ZUN_PROGRAM
constexpr const char *k_program = ZUN_PROGRAM;
#else
constexpr const char *k_program = nullptr;
#endif

using Clock = std::chrono::steady_clock;

// A running program with its standard output on a pipe.
class Program {
public:
    explicit Program(const std::vector<std::string> &args)
    {
        if (!k_program)
            return;
        std::string program = k_program;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char *> argv{program.data()};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        // Headless: no display, whatever the test's own environment has.
        std::vector<std::string> env;
        for (char **e = environ; *e; e++)
            if (std::string(*e).rfind("DISPLAY=", 0) != 0)
                env.push_back(*e);
        std::vector<char *> envp;
        for (std::string &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fds[0];
    }
    ~Program()
    {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
    }
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Reads output until a whole line equals text; false after the timeout.
    bool wait_for_line(const std::string &text, std::chrono::milliseconds timeout)
    {
        auto end = Clock::now() + timeout;
        while (Clock::now() < end) {
            for (size_t at = 0, nl; (nl = output_.find('\n', at)) != std::string::npos; at = nl + 1)
                if (output_.compare(at, nl - at, text) == 0)
                    return true;
            pollfd p = {out_, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                char buf[4096];
                ssize_t n = read(out_, buf, sizeof buf);
                if (n <= 0)
                    return false;
                output_.append(buf, (size_t)n);
            }
        }
        return false;
    }
    bool running()
    {
        int status = 0;
        return waitpid(pid_, &status, WNOHANG) == 0;
    }
    // Sends sig and waits for the exit; the exit status, or -1 after the timeout.
    int stop(int sig, std::chrono::milliseconds timeout)
    {
        kill(pid_, sig);
        auto end = Clock::now() + timeout;
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
    const std::string &output() const { return output_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
    std::string output_;
};

std::string preferences_file()
{
    return std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunpreferences.zunpref";
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!k_program)
            GTEST_SKIP() << "the zun program is not built here (ZUN_BUILD_APP is OFF)";
        unlink(preferences_file().c_str());
    }
};

TEST_F(ProgramTest, AMissingFileIsReportedAndSigtermShutsDownInOrder)
{
    Program zun({"/nope"});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line("Zun: unable to open [/nope]", std::chrono::seconds(20))) << zun.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(zun.running());
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    struct stat st;
    EXPECT_EQ(stat(preferences_file().c_str(), &st), 0) << "shutdown wrote no preferences";
}

TEST_F(ProgramTest, SigintAlsoAsksToQuit)
{
    Program zun({});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line("Zun: unable to open []", std::chrono::seconds(20))) << zun.output();
    EXPECT_EQ(zun.stop(SIGINT, std::chrono::seconds(20)), 0);
}

TEST_F(ProgramTest, TheStubLibraryIsLoadedFromTheProgramsFrameworksFolder)
{
    Program zun({});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line("Zun: unable to open []", std::chrono::seconds(20))) << zun.output();
    char stub[PATH_MAX];
    ASSERT_NE(realpath(ZUN_FRAMEWORKS_DIR "/libZunAPI.so", stub), nullptr);
    std::ifstream maps("/proc/" + std::to_string(zun.pid()) + "/maps");
    std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_NE(mapped.find(stub), std::string::npos) << mapped;
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
}

// The user's search path as the program reads it at start-up.
void write_searchpath(const std::string &folder)
{
    std::string prefs = std::string(getenv("XDG_CONFIG_HOME")) + "/Zun";
    mkdir(prefs.c_str(), 0755);
    std::ofstream(prefs + "/zunsearchpaths.txt") << "zun setsearchpath 1 \"" << folder << "\" \"<none>\";\n";
}

TEST_F(ProgramTest, APatcherOnTheCommandLineRunsHeadless)
{
    std::string folder = std::string(getenv("HOME")) + "/headless";
    mkdir(folder.c_str(), 0755);
    std::string file = folder + "/zunstart.zunpat";
    std::ofstream(file) << R"({"patcher": {"boxes": [)"
                        << R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "loadbang",)"
                        << R"( "patching_rect": [10, 10, 60, 22]}},)"
                        << R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "zunbundletest",)"
                        << R"( "patching_rect": [10, 60, 60, 22]}}],)"
                        << R"( "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";
    write_searchpath(ZUN_TEST_BUNDLES_DIR);
    Program zun({file});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line("zunbundletest: bang", std::chrono::seconds(20))) << zun.output();
    EXPECT_NE(zun.output().find("zunbundletest: loaded"), std::string::npos);
    EXPECT_EQ(zun.output().find("No such object"), std::string::npos) << zun.output();
    EXPECT_TRUE(zun.running());
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunsearchpaths.txt").c_str());
}

// The four bytes of a number, first byte highest.
std::string be32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

TEST_F(ProgramTest, ACollectiveOnTheCommandLineRunsItsPatcher)
{
    std::string folder = std::string(getenv("HOME")) + "/headless";
    mkdir(folder.c_str(), 0755);
    std::string patcher = R"({"patcher": {"boxes": [)"
                          R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "loadbang",)"
                          R"( "patching_rect": [10, 10, 60, 22]}},)"
                          R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "zunbundletest",)"
                          R"( "patching_rect": [10, 60, 60, 22]}}],)"
                          R"( "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";
    // One entry, "inside.json", opened at load as the top-level patcher.
    std::string name("inside.json\0", 12);
    std::string dire = "type" + be32(12) + "JSON" + "fnam" + be32(8 + 12) + name + "sz32" + be32(12) +
                       be32((uint32_t)patcher.size()) + "of32" + be32(12) + be32(16) + "flag" + be32(12) + be32(0x11);
    std::string dlst = "dire" + be32(8 + (uint32_t)dire.size()) + dire;
    std::string file = folder + "/zunstart.znf";
    std::ofstream(file, std::ios::binary) << "zn@c" + be32(16) + be32(0) + be32(16 + (uint32_t)patcher.size()) +
                                                 patcher + "dlst" + be32(8 + (uint32_t)dlst.size()) + dlst;
    write_searchpath(ZUN_TEST_BUNDLES_DIR);
    Program zun({file});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line("zunbundletest: bang", std::chrono::seconds(20))) << zun.output();
    EXPECT_EQ(zun.output().find("unable to open"), std::string::npos) << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunsearchpaths.txt").c_str());
}

} // namespace

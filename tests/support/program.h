// The real program run headless as a child process, for the tests of the
// program as a user runs it: its standard output is read line by line, and
// it is stopped with a signal whose exit status the test checks. Each test
// runs in the private home the test program gives it; ProgramTest skips
// when the program is not built here.
#pragma once

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace zun_test {

#ifdef ZUN_PROGRAM
constexpr const char *k_program = ZUN_PROGRAM;
#else
constexpr const char *k_program = nullptr;
#endif

using Clock = std::chrono::steady_clock;

// A running program with its standard output on a pipe. Headless unless
// extra_env names a DISPLAY; extra_env's NAME=VALUE entries are added to the
// test's environment. A launcher (a command and its words, found on PATH)
// runs the program in its place, as setpriv does to run it as another user.
class Program {
public:
    explicit Program(const std::vector<std::string> &args, const std::vector<std::string> &extra_env = {},
                     const std::vector<std::string> &launcher = {})
    {
        if (!k_program)
            return;
        std::string program = k_program;
        std::vector<std::string> words = launcher;
        words.push_back(program);
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(w.data());
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        // No display, whatever the test's own environment has, unless asked.
        std::vector<std::string> env;
        for (char **e = environ; *e; e++)
            if (std::string(*e).rfind("DISPLAY=", 0) != 0)
                env.push_back(*e);
        env.insert(env.end(), extra_env.begin(), extra_env.end());
        std::vector<char *> envp;
        for (std::string &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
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
    // Reads output until some line contains text; false after the timeout.
    bool wait_for_text(const std::string &text, std::chrono::milliseconds timeout)
    {
        auto end = Clock::now() + timeout;
        while (Clock::now() < end) {
            if (output_.find(text) != std::string::npos)
                return true;
            pollfd p = {out_, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                char buf[4096];
                ssize_t n = read(out_, buf, sizeof buf);
                if (n <= 0)
                    return output_.find(text) != std::string::npos;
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

inline std::string preferences_file()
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

// The user's search path as the program reads it at start-up.
inline void write_searchpath(const std::string &folder)
{
    std::string prefs = std::string(getenv("XDG_CONFIG_HOME")) + "/Zun";
    mkdir(prefs.c_str(), 0755);
    std::ofstream(prefs + "/zunsearchpaths.txt") << "zun setsearchpath 1 \"" << folder << "\" \"<none>\";\n";
}

// A program test whose program finds the test bundles through the user's
// search path, which goes with the test.
class BundlesProgramTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (!IsSkipped())
            write_searchpath(ZUN_TEST_BUNDLES_DIR);
    }
    void TearDown() override
    {
        unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunsearchpaths.txt").c_str());
    }
};

} // namespace zun_test

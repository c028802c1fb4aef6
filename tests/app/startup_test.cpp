// The real program's start-up as a user meets it: a SIGTERM that comes in
// its first moments, before start-up has ended, still leads to an orderly
// shutdown (the preferences file is written) and exit status 0; and the
// program knows its own version, which it reads from its information
// dictionary into the version word that plug-ins and "getversion" answer.
#include "program.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zun_test;

// True once the process catches SIGTERM (its handler is installed), false
// after the timeout.
bool catches_sigterm(pid_t pid, std::chrono::milliseconds timeout)
{
    auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1)
                return true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

// Starts the program with the quit signals blocked, as a launcher may hand
// them over: a SIGTERM sent meanwhile waits for the program to take it.
std::unique_ptr<Program> start_with_quits_blocked()
{
    sigset_t quits, saved;
    sigemptyset(&quits);
    sigaddset(&quits, SIGTERM);
    sigaddset(&quits, SIGINT);
    pthread_sigmask(SIG_BLOCK, &quits, &saved);
    auto zun = std::make_unique<Program>(std::vector<std::string>{});
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return zun;
}

void expect_orderly_shutdown(Program &zun, const std::string &when)
{
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(30)), 0) << when << ": " << zun.output();
    struct stat st;
    EXPECT_EQ(stat(preferences_file().c_str(), &st), 0) << when << ": no preferences written";
    unlink(preferences_file().c_str());
}

// A SIGTERM from the moment the program catches it, while the toolkit and
// the start-up are still being set up, waits until start-up has ended and
// then shuts down in order.
TEST_F(ProgramTest, ASigtermDuringStartupShutsDownInOrderOnceStartupEnds)
{
    for (int delay_ms : {0, 1, 5, 20}) {
        Program zun({});
        ASSERT_TRUE(zun.started());
        ASSERT_TRUE(catches_sigterm(zun.pid(), std::chrono::seconds(10))) << "SIGTERM is never caught";
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        expect_orderly_shutdown(zun, std::to_string(delay_ms) + " ms after its handler");
    }
}

// Sent at once after launch, before the program runs any code of its own,
// by a parent that blocked the quit signals over the hand-over: the program
// takes them back as its first step, so the signal is not lost.
TEST_F(ProgramTest, ASigtermAtLaunchHeldByTheLauncherShutsDownInOrder)
{
    for (int delay_ms : {0, 1, 5, 20}) {
        std::unique_ptr<Program> zun = start_with_quits_blocked();
        ASSERT_TRUE(zun->started());
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        expect_orderly_shutdown(*zun, std::to_string(delay_ms) + " ms after launch");
    }
}

// The version word as "getversion" sends it to a receiver: a start-up
// folder on the search path holds a patcher that prints what reaches the
// receiver, then a message file that asks the zun object for the word.
TEST_F(ProgramTest, TheVersionWordIsTheProgramsOwnVersion)
{
    int major = 0, minor = 0, fix = 0;
    ASSERT_EQ(sscanf(ZUN_PROJECT_VERSION, "%d.%d.%d", &major, &minor, &fix), 3);
    std::string word = std::to_string(major * 256 + minor * 16 + (fix < 10 ? fix : 0));

    std::string folder = std::string(getenv("HOME")) + "/versioned";
    mkdir(folder.c_str(), 0755);
    mkdir((folder + "/init").c_str(), 0755);
    std::ofstream(folder + "/init/1-listen.zunpat")
        << R"({"patcher": {"boxes": [)"
        << R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "r zunversiontest", "patching_rect": [10, 10, 60, 22]}},)"
        << R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "pack 0 version", "patching_rect": [10, 40, 60, 22]}},)"
        << R"({"box": {"zunclass": "newobj", "id": "obj-3", "text": "print", "patching_rect": [10, 70, 60, 22]}}],)"
        << R"( "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}},)"
        << R"( {"patchline": {"source": ["obj-2", 0], "destination": ["obj-3", 0]}}]}})";
    std::ofstream(folder + "/init/2-ask.txt") << "zun getversion zunversiontest;\n";
    write_searchpath(folder);

    Program zun({});
    ASSERT_TRUE(zun.started());
    EXPECT_TRUE(zun.wait_for_line(word + " version", std::chrono::seconds(20))) << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunsearchpaths.txt").c_str());
}

} // namespace

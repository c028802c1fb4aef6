// Raising a launched program's window under a window manager: the window of
// the process becomes the active one, whichever window was in front.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gui_session.h"
#include "own_folder.h"
#include "core/files/services/sysprocess.h"

namespace {

namespace fs = std::filesystem;
using namespace zun_test;

#ifdef ZUN_XWINDOW
constexpr const char *k_xwindow = ZUN_XWINDOW;
#else
constexpr const char *k_xwindow = nullptr;
#endif

// The test's DISPLAY for its length: the launched programs and the raising
// both take it from the environment.
class DisplayScope {
public:
    explicit DisplayScope(const std::string &display)
    {
        const char *old = getenv("DISPLAY");
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        setenv("DISPLAY", display.c_str(), 1);
    }
    ~DisplayScope()
    {
        if (had_)
            setenv("DISPLAY", old_.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

private:
    bool had_ = false;
    std::string old_;
};

class SysprocessActivate : public OwnFolder {
protected:
    // A bundle NAME.app whose program shows a window titled NAME.
    long launch_window(const std::string &name)
    {
        std::string folder = root + "/" + name + ".app";
        fs::create_directories(folder + "/Contents/Linux");
        fs::copy_file(k_xwindow, folder + "/Contents/Linux/" + name, fs::copy_options::overwrite_existing);
        return sysprocess_launch(folder.c_str(), name.c_str());
    }
    // The process whose window is active, or 0.
    static long active_pid(const std::string &display)
    {
        ToolResult r = run_tool({"xdotool", "getactivewindow", "getwindowpid"}, display);
        return r.status == 0 ? atol(r.out.c_str()) : 0;
    }
};

TEST_F(SysprocessActivate, FrontsTheWindowOfTheProcess)
{
    if (!k_xwindow)
        GTEST_SKIP() << "the window stand-in is not built here";
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    DisplayScope scope(x.display());
    long first = launch_window("ZunFirst");
    ASSERT_GT(first, 0);
    long second = 0;
    std::string why;
    auto active_is = [&](long pid) {
        return [&, pid] { return active_pid(x.display()) == pid; };
    };
    auto describe = [&] {
        return "active: " + std::to_string(active_pid(x.display())) + " on " + x.display() +
               "; running: " + std::to_string(sysprocess_isrunning(first)) + "\nwindows:\n" +
               run_tool({"wmctrl", "-lp"}, x.display()).out;
    };
    ASSERT_TRUE(wait_until(active_is(first), std::chrono::seconds(20), describe, &why)) << why;
    second = launch_window("ZunSecond");
    ASSERT_GT(second, 0);
    ASSERT_TRUE(wait_until(active_is(second), std::chrono::seconds(20), describe, &why)) << why;

    EXPECT_EQ(sysprocess_activate(first), 0);
    EXPECT_TRUE(wait_until(active_is(first), std::chrono::seconds(10), describe, &why)) << why;
    EXPECT_EQ(sysprocess_activate(second), 0);
    EXPECT_TRUE(wait_until(active_is(second), std::chrono::seconds(10), describe, &why)) << why;

    for (long pid : {first, second}) {
        kill(pid_t(pid), SIGTERM);
        auto end = Clock::now() + std::chrono::seconds(5);
        while (sysprocess_isrunning(pid) && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(sysprocess_activate(pid), -1);
    }
}

} // namespace

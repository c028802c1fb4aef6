// The window tests' harness: a private X server (Xvfb on a free display,
// one screen of 1280x1024x24, or two side by side under Xinerama), an
// optional window manager (openbox with the configuration kept beside this
// file), the real program run on that display with only the project's
// fonts, waits on conditions with time-outs that report what was seen, the
// X tools that drive it (xdotool) and capture it (import), and the
// comparison of a capture with a reviewed reference picture (compare).
// Each test owns its server, so tests run side by side; everything started
// here is ended by its holder's destructor, even when the test fails.
// References are made by scripts/gui_reference.sh alone, never by a test.
#pragma once

#include "program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char **environ;

namespace zun_test {

// The harness's own files: the window manager's configuration and the fonts.
constexpr const char *k_gui_support_dir = ZUN_SOURCE_DIR "/tests/support/gui";
// The reviewed reference pictures, one PNG per picture name.
constexpr const char *k_gui_reference_dir = ZUN_SOURCE_DIR "/tests/references";
// The only font folders the program sees.
constexpr const char *k_gui_font_dirs = "/usr/share/fonts/truetype/dejavu;/usr/share/fonts/truetype/liberation2";

// The environment of the test with DISPLAY replaced.
inline std::vector<std::string> environment_with_display(const std::string &display)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; e++)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0)
            env.push_back(*e);
    env.push_back("DISPLAY=" + display);
    return env;
}

// Starts argv (looked up on PATH) with env; its standard output and error go
// to out_fd (or /dev/null when -1); the process id, or -1.
inline pid_t spawn_with(const std::vector<std::string> &argv, const std::vector<std::string> &env, int out_fd,
                        const std::vector<int> &close_fds = {})
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
        posix_spawn_file_actions_adddup2(&actions, out_fd, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    for (int fd : close_fds)
        posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<std::string> a = argv, e = env;
    std::vector<char *> av, ev;
    for (std::string &s : a)
        av.push_back(s.data());
    av.push_back(nullptr);
    for (std::string &s : e)
        ev.push_back(s.data());
    ev.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, av[0], &actions, nullptr, av.data(), ev.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Ends a process started here: SIGTERM, then SIGKILL after a grace period.
inline void end_process(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// What a tool printed (standard output and error together) and its exit
// status; status -1 when it could not start or did not end in time.
struct ToolResult {
    int status = -1;
    std::string out;
};

// Runs an X tool on display and waits for it, at most timeout.
inline ToolResult run_tool(const std::vector<std::string> &argv, const std::string &display,
                           std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    ToolResult r;
    int fds[2];
    if (pipe(fds) != 0)
        return r;
    pid_t pid = spawn_with(argv, environment_with_display(display), fds[1], {fds[0]});
    close(fds[1]);
    if (pid <= 0) {
        close(fds[0]);
        r.out = "cannot start " + argv[0];
        return r;
    }
    auto end = Clock::now() + timeout;
    for (;;) {
        pollfd p = {fds[0], POLLIN, 0};
        if (Clock::now() >= end)
            break;
        if (poll(&p, 1, 50) > 0) {
            char buf[4096];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            r.out.append(buf, (size_t)n);
        }
    }
    close(fds[0]);
    int status = 0;
    while (Clock::now() < end && waitpid(pid, &status, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (Clock::now() >= end && waitpid(pid, &status, WNOHANG) == 0) {
        end_process(pid);
        r.out += "\n(" + argv[0] + " did not end in time)";
        return r;
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Polls condition until it holds or timeout passes; false then, with what
// describe says about the last state seen added to why.
inline bool wait_until(const std::function<bool()> &condition, std::chrono::milliseconds timeout,
                       const std::function<std::string()> &describe, std::string *why)
{
    auto end = Clock::now() + timeout;
    do {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    } while (Clock::now() < end);
    if (condition())
        return true;
    if (why)
        *why = describe();
    return false;
}

// A private X server on a display no one else uses, reported ready by the
// server itself (-displayfd); ended when the holder goes.
class XServer {
public:
    // One screen of 1280x1024x24 (or of screen, "WxHxD"); with two_screens,
    // a second of 800x600x24 joined to it by Xinerama, which the toolkit
    // reads the monitors from when no window manager is running (Xvfb puts
    // both at the origin).
    explicit XServer(bool two_screens = false, std::string screen = "1280x1024x24") : screen_(std::move(screen))
    {
        // Left to itself the server takes the lowest free number, which is
        // usually :0, the display the toolkit falls back on when DISPLAY is
        // unset: a test without a display running beside this one would then
        // reach this server and die with it. Numbers from 100 up, spread by
        // process, keep clear of it; a taken number fails fast on its lock file.
        const int first = 100 + (int)(getpid() % 300) * 3;
        for (int number = first; number < first + 40 && !started(); ++number)
            start_on(number, two_screens);
    }
    ~XServer() { end_process(pid_); }
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    bool started() const { return !display_.empty(); }
    // ":N", or empty when the server did not start.
    const std::string &display() const { return display_; }

private:
    void start_on(int display_number, bool two_screens)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::vector<std::string> argv{":" + std::to_string(display_number), "-displayfd", std::to_string(fds[1]),
                                      "-nolisten", "tcp", "-noreset"};
        argv.insert(argv.begin(), "Xvfb");
        if (two_screens)
            argv.insert(argv.end(), {"+xinerama", "-screen", "0", screen_, "-screen", "1", "800x600x24"});
        else
            argv.insert(argv.end(), {"-screen", "0", screen_});
        pid_t pid = spawn_with(argv, environment_with_display(""), -1, {fds[0]});
        close(fds[1]);
        std::string number;
        auto end = Clock::now() + std::chrono::seconds(20);
        while (pid > 0 && Clock::now() < end && number.find('\n') == std::string::npos) {
            pollfd p = {fds[0], POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                char buf[32];
                ssize_t n = read(fds[0], buf, sizeof buf);
                if (n <= 0)
                    break;
                number.append(buf, (size_t)n);
            }
        }
        close(fds[0]);
        if (number.find('\n') != std::string::npos) {
            pid_ = pid;
            display_ = ":" + number.substr(0, number.find('\n'));
        } else {
            end_process(pid);
        }
    }

    std::string screen_;
    pid_t pid_ = -1;
    std::string display_;
};

// openbox on a server, with the configuration kept in the repository;
// started() once it manages the screen.
class WindowManager {
public:
    explicit WindowManager(const XServer &x) : display_(x.display())
    {
        std::string config = std::string(k_gui_support_dir) + "/openbox.xml";
        pid_ = spawn_with({"openbox", "--config-file", config}, environment_with_display(display_), -1);
        if (pid_ > 0)
            managing_ = wait_until([&] { return run_tool({"wmctrl", "-m"}, display_).status == 0; },
                                   std::chrono::seconds(20), [] { return std::string(); }, nullptr);
    }
    ~WindowManager() { end_process(pid_); }
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    bool started() const { return managing_; }

private:
    std::string display_;
    pid_t pid_ = -1;
    bool managing_ = false;
};

// The environment the program gets on a test server: the display, and the
// project's own fontconfig file and font folders, so that only those fonts exist.
inline std::vector<std::string> gui_environment(const XServer &x)
{
    return {"DISPLAY=" + x.display(), std::string("FONTCONFIG_FILE=") + k_gui_support_dir + "/fonts.conf",
            std::string("JUCE_FONT_PATH=") + k_gui_font_dirs};
}

// The real program on a test server, in the test program's private home.
inline std::unique_ptr<Program> start_program(const XServer &x, const std::vector<std::string> &args)
{
    return std::make_unique<Program>(args, gui_environment(x));
}

// Trims the ends of text.
inline std::string trimmed(const std::string &text)
{
    size_t a = text.find_first_not_of(" \t\r\n"), b = text.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

// The identifier of the first window on display whose name matches title
// (an extended regular expression) and that is mapped; empty after timeout,
// with the display's visible windows in why.
inline std::string wait_for_window(const XServer &x, const std::string &title, std::chrono::milliseconds timeout,
                                   std::string *why)
{
    std::string id;
    auto found = [&] {
        ToolResult r = run_tool({"xdotool", "search", "--onlyvisible", "--name", title}, x.display());
        id = r.status == 0 ? trimmed(r.out.substr(0, r.out.find('\n'))) : "";
        return !id.empty();
    };
    auto seen = [&] {
        ToolResult r = run_tool({"xdotool", "search", "--onlyvisible", "--name", ".*", "getwindowname", "%@"},
                                x.display());
        return "no visible window named /" + title + "/; visible windows: [" + r.out + "]";
    };
    return wait_until(found, timeout, seen, why) ? id : std::string();
}

// True once one of the windows (by identifier) has the keyboard focus, so
// that keys sent reach it; false after timeout, with the focused window in
// why.
inline bool wait_for_focus(const XServer &x, const std::vector<std::string> &ids, std::chrono::milliseconds timeout,
                           std::string *why)
{
    std::string focused;
    auto has = [&] {
        focused = trimmed(run_tool({"xdotool", "getwindowfocus"}, x.display()).out);
        for (const std::string &id : ids)
            if (focused == id)
                return true;
        return false;
    };
    auto describe = [&] {
        std::string expected;
        for (const std::string &id : ids)
            expected += (expected.empty() ? "" : " or ") + id;
        return "the focus is on " + focused + ", not " + expected;
    };
    return wait_until(has, timeout, describe, why);
}

// Gives a window the keyboard focus as a person would before typing into
// it: true once it has it. A window the window manager has not focused
// within a few seconds (a loaded machine, or another of the program's
// windows shown after it) is activated.
inline bool give_focus(const XServer &x, const std::string &id, std::chrono::milliseconds timeout, std::string *why)
{
    if (wait_for_focus(x, {id}, std::chrono::seconds(3), nullptr))
        return true;
    run_tool({"xdotool", "windowactivate", "--sync", id}, x.display());
    return wait_for_focus(x, {id}, timeout, why);
}

// Whether the window manager lists a window titled exactly title.
inline bool window_listed(const XServer &x, const std::string &title)
{
    std::string list = run_tool({"wmctrl", "-l"}, x.display()).out;
    return list.find(" " + title + "\n") != std::string::npos;
}

// Whether the window (by identifier) stands above the other in the window
// manager's stacking order.
inline bool above(const XServer &x, const std::string &upper, const std::string &lower)
{
    std::string order = run_tool({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}, x.display()).out;
    auto at = [&](const std::string &id) {
        char hex[32];
        snprintf(hex, sizeof hex, "0x%lx", std::strtoul(id.c_str(), nullptr, 10));
        size_t p = order.find(std::string(hex) + ",");
        return p != std::string::npos ? p : order.find(std::string(hex) + "\n");
    };
    size_t u = at(upper), l = at(lower);
    return u != std::string::npos && l != std::string::npos && u > l;
}

// Brings the window to the front and gives it the keyboard with a click on
// its empty canvas (at 300, 200).
inline bool click_focus(const XServer &x, const std::string &id, std::string *why)
{
    run_tool({"xdotool", "windowactivate", "--sync", id}, x.display());
    run_tool({"xdotool", "mousemove", "--window", id, "300", "200", "click", "1"}, x.display());
    return wait_for_focus(x, {id}, std::chrono::seconds(10), why);
}

// Types a key combination (xdotool's names) with no other modifier held.
inline void press_keys(const XServer &x, const std::string &combination)
{
    run_tool({"xdotool", "key", "--clearmodifiers", combination}, x.display());
}

// A window's place and size on its screen, as xdotool reports them.
struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

inline WindowGeometry window_geometry(const XServer &x, const std::string &id)
{
    WindowGeometry g;
    ToolResult r = run_tool({"xdotool", "getwindowgeometry", "--shell", id}, x.display());
    for (size_t at = 0, nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1) {
        std::string line = r.out.substr(at, nl - at);
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X")
            g.x = value;
        else if (key == "Y")
            g.y = value;
        else if (key == "WIDTH")
            g.width = value;
        else if (key == "HEIGHT")
            g.height = value;
    }
    return g;
}

// The screen point of a window's client area's top-left corner, as xwininfo
// reports it (xdotool's geometry of a framed window counts the frame);
// -1, -1 when it cannot be read.
inline WindowGeometry client_corner(const XServer &x, const std::string &id)
{
    std::string info = run_tool({"xwininfo", "-id", id}, x.display()).out;
    auto value = [&](const std::string &key) {
        size_t at = info.find(key);
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + key.size());
    };
    WindowGeometry g;
    g.x = value("Absolute upper-left X:");
    g.y = value("Absolute upper-left Y:");
    return g;
}

// Where a test works on its pictures: a folder in its private home, so that
// runs of one test side by side (whole and shuffled) never share a file.
inline std::string gui_work_dir(const std::string &name)
{
    std::string dir = std::string(getenv("HOME")) + "/gui-" + name;
    mkdir(dir.c_str(), 0755);
    return dir;
}

// Where a test leaves its pictures (actual and difference) for review,
// outside its private home so that they outlive the run: the build's
// gui-output/NAME folder.
inline std::string gui_output_dir(const std::string &name)
{
    std::string dir = std::string(ZUN_GUI_OUTPUT_DIR);
    mkdir(dir.c_str(), 0755);
    dir += "/" + name;
    mkdir(dir.c_str(), 0755);
    return dir;
}

// Copies a picture of the work folder to the output folder whole (through a
// file of its own and a rename), so that runs side by side leave whole files.
inline void publish_picture(const std::string &name, const std::string &file)
{
    std::string from = gui_work_dir(name) + "/" + file, to = gui_output_dir(name) + "/" + file;
    std::string part = to + "." + std::to_string(getpid());
    if (run_tool({"cp", from, part}, "").status == 0)
        rename(part.c_str(), to.c_str());
}

// Captures a window (by identifier; "root" for the whole screen, cut to
// crop, "WxH+X+Y", when given) into the picture name's actual.png once
// it has settled (two captures in a row alike, within timeout, so that a
// window still painting is not taken); the file's path, or empty with the
// tools' words in why.
inline std::string capture_window(const XServer &x, const std::string &id, const std::string &name,
                                  std::string *why, std::chrono::milliseconds timeout = std::chrono::seconds(10),
                                  const std::string &crop = "")
{
    std::string dir = gui_work_dir(name), file = dir + "/actual.png", before = dir + "/previous.png";
    unlink(file.c_str());
    std::string last;
    auto settled = [&] {
        rename(file.c_str(), before.c_str());
        std::vector<std::string> argv{"import", "-window", id};
        if (!crop.empty())
            argv.insert(argv.end(), {"-crop", crop});
        argv.push_back("png:" + file);
        ToolResult r = run_tool(argv, x.display());
        if (r.status != 0) {
            last = "import failed: " + r.out;
            return false;
        }
        ToolResult c = run_tool({"compare", "-metric", "AE", file, before, "null:"}, "");
        last = "the window kept changing: " + c.out;
        return c.status == 0 && std::atof(trimmed(c.out).c_str()) == 0;
    };
    bool ok = wait_until(settled, timeout, [&] { return last; }, why);
    unlink(before.c_str());
    if (!ok)
        return std::string();
    publish_picture(name, "actual.png");
    return file;
}

// How many pixels two captures (by picture name) differ in, as compare
// counts them.
inline std::string capture_difference(const std::string &a, const std::string &b)
{
    ToolResult r = run_tool(
        {"compare", "-metric", "AE", gui_work_dir(a) + "/actual.png", gui_work_dir(b) + "/actual.png", "null:"}, "");
    return trimmed(r.out);
}

// The outcome of comparing a capture with its reference.
struct PictureMatch {
    bool compared = false;      // both pictures read and of one size
    double differing = 0;       // pixels differing by more than the fuzz
    double total = 0;           // pixels in the picture
    std::string report;         // what a failing test shows
};

// The size "WxH" of a picture, by identify.
inline std::string picture_size(const std::string &file)
{
    return trimmed(run_tool({"identify", "-format", "%wx%h", file}, "").out);
}

// Compares the picture name's actual.png with its reviewed reference,
// counting pixels that differ by more than the fuzz, 3 % unless a test says
// (the difference picture is kept beside the actual one).
inline PictureMatch compare_with_reference(const std::string &name, const std::string &fuzz = "3%")
{
    PictureMatch m;
    std::string dir = gui_work_dir(name), actual = dir + "/actual.png", diff = dir + "/difference.png";
    std::string reference = std::string(k_gui_reference_dir) + "/" + name + ".png";
    std::string kept = gui_output_dir(name);
    std::string hint = "; actual picture " + kept + "/actual.png; after review, scripts/gui_reference.sh " +
                       name + " makes it the reference";
    if (access(reference.c_str(), R_OK) != 0) {
        m.report = "no reference " + reference + hint;
        return m;
    }
    std::string ref_size = picture_size(reference), act_size = picture_size(actual);
    if (ref_size != act_size || ref_size.empty()) {
        m.report = "size " + act_size + " where the reference has " + ref_size + hint;
        return m;
    }
    ToolResult r = run_tool({"compare", "-metric", "AE", "-fuzz", fuzz, actual, reference, diff}, "");
    if (r.status != 0 && r.status != 1) {
        m.report = "compare failed: " + r.out + hint;
        return m;
    }
    size_t x = ref_size.find('x');
    m.total = std::atof(ref_size.c_str()) * std::atof(ref_size.c_str() + x + 1);
    m.differing = std::atof(trimmed(r.out).c_str());
    m.compared = true;
    publish_picture(name, "difference.png");
    m.report = std::to_string((long)m.differing) + " of " + std::to_string((long)m.total) +
               " pixels differ; difference picture " + kept + "/difference.png" + hint;
    return m;
}

// True when at most bound (a share of the pixels; 0.5 % unless a test says)
// of the capture differs from its reference by more than the fuzz; the
// report otherwise.
inline ::testing::AssertionResult matches_reference(const std::string &name, double bound = 0.005,
                                                    const std::string &fuzz = "3%")
{
    PictureMatch m = compare_with_reference(name, fuzz);
    if (m.compared && m.differing <= bound * m.total)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << ": " << m.report;
}

// Captures a window (as capture_window) until the capture matches its
// reviewed reference (as matches_reference) or timeout passes: a loaded
// machine can show a window a while before it has its final looks (a layer
// painted late, or the window manager not yet giving it the focus, which a
// person would give it with a click and the next try asks for), while a
// wrong picture stays wrong.
inline ::testing::AssertionResult captured_as_reviewed(const XServer &x, const std::string &id,
                                                       const std::string &name, double bound = 0.005,
                                                       const std::string &fuzz = "3%", const std::string &crop = "",
                                                       std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    auto until = std::chrono::steady_clock::now() + timeout;
    ::testing::AssertionResult last = ::testing::AssertionFailure() << name << ": not captured";
    do {
        std::string why;
        if (capture_window(x, id, name, &why, std::chrono::seconds(10), crop).empty())
            last = ::testing::AssertionFailure() << name << ": " << why;
        else if ((last = matches_reference(name, bound, fuzz)))
            return last;
        if (id != "root")
            run_tool({"xdotool", "windowactivate", id}, x.display());
        usleep(300 * 1000);
    } while (std::chrono::steady_clock::now() < until);
    return last;
}

// A window test of the program with the test bundles on its search path:
// open starts the real program on an X server of its own with the window
// manager, on the file, and waits for its window titled title (a whole
// name) to show, settle and take the keyboard focus.
class BundlesWindowTest : public BundlesProgramTest {
protected:
    void open(const std::string &file, const std::string &title)
    {
        x_ = std::make_unique<XServer>();
        ASSERT_TRUE(x_->started());
        wm_ = std::make_unique<WindowManager>(*x_);
        ASSERT_TRUE(wm_->started());
        zun_ = start_program(*x_, {file});
        ASSERT_TRUE(zun_->started());
        std::string why;
        id_ = wait_for_window(*x_, "^" + title + "$", std::chrono::seconds(30), &why);
        ASSERT_FALSE(id_.empty()) << why << "\nprogram said: " << zun_->output();
        ASSERT_FALSE(capture_window(*x_, id_, title + "_settled", &why).empty()) << why;
        ASSERT_TRUE(give_focus(*x_, id_, std::chrono::seconds(20), &why)) << why;
        const WindowGeometry corner = client_corner(*x_, id_);
        left_ = corner.x;
        top_ = corner.y;
        ASSERT_GE(left_, 0);
        ASSERT_GE(top_, 0);
    }

    std::unique_ptr<XServer> x_;
    std::unique_ptr<WindowManager> wm_;
    std::unique_ptr<Program> zun_;
    std::string id_;
    int left_ = 0, top_ = 0;   // the window's client area's top-left on the screen
};

// ---- Checks that need a display in the test program itself: the program
// starts again with the server as its display and runs one test, which
// skips itself elsewhere.

// True in such a start (ZUN_WINDOW_CHECKS set).
inline bool in_window_checks()
{
    return getenv("ZUN_WINDOW_CHECKS") != nullptr;
}

// Runs the test SUITE.NAME (test is "SUITE.NAME") of this program on the
// server; its output when it fails.
inline ::testing::AssertionResult window_checks_pass(const XServer &x, const std::string &test)
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return ::testing::AssertionFailure() << "no /proc/self/exe";
    exe[n] = 0;
    ToolResult r = run_tool({"env", "ZUN_WINDOW_CHECKS=1", exe, "--gtest_filter=" + test}, x.display(),
                            std::chrono::seconds(60));
    if (r.status == 0 && r.out.find("[  PASSED  ] 1 test") != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "status " << r.status << "\n" << r.out;
}

// Skips a window test on a machine without the X tools (the install script
// brings them).
#define ZUN_REQUIRE_GUI_TOOLS()                                                                            \
    do {                                                                                                   \
        for (const char *tool : {"Xvfb", "xdotool", "import", "compare", "openbox", "wmctrl"})             \
            if (::zun_test::run_tool({"sh", "-c", std::string("command -v ") + tool}, "").status != 0)     \
                GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)";        \
    } while (0)

} // namespace zun_test

// Patcher windows through a real X server: the program started on a grid
// of 1,000 boxes (40 columns by 25 rows of "+ 1" boxes 40 x 20 at a pitch
// of 46 x 38, each row chained outlet 0 to inlet 1: 975 cords) under an
// Xvfb of its own (1920 x 1080) with openbox, as a person meets it. The
// screen is watched through the DAMAGE extension on the root window, the
// pointer and keys are driven through XTEST, and the program's requests
// are counted through RECORD; beside it, when installed, the open peer
// editor (Debian's puredata) on the same grid under the same server.
//
// - FirstPaint: from the program's start to the last screen update that
//   covers its window (also when the window was mapped);
// - RubberBand: a band over all 1,000 boxes, from the release to the last
//   update of its repaint;
// - Zoom: a zoom change of the whole view (a key the patcher's key object
//   turns into the patcher's "zoomfactor"), from the key to the last update;
// - Drag: 500 selected boxes dragged by 300 pointer motions of 2 pixels 4 ms
//   apart: screen updates a second, the lag from the last motion to the
//   last update, and, once released and saved, the boxes displaced by
//   exactly the release point less the press point (read from the file);
// - RequestsPerStep: the program's X requests per drag step for 50, 500
//   and 1,000 moved boxes, over slower steps that each get their own paint.
//
// Our aims: first paint under 300 ms and below the peer's; the drag at 60
// updates a second or more with the last update within 50 ms of the last
// motion; the band within 20 ms and the zoom within 50 ms of their
// repaints; requests per step that do not grow with the boxes. With
// --benchmark_min_time below 0.1 s (the test script's brief run) the drag
// takes 60 motions and the request counts 8 steps, and the screen is
// called settled after 300 ms without updates rather than a second. With
// ZUN_XWINDOW_PROGRAM naming another build's program (copied beside this
// build's, where it finds its interfaces), that program is measured.
#include <benchmark/benchmark.h>

// Before the X headers, whose macros (None, Bool) the test library's
// headers would meet.
#include "gui_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zun_test;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int k_columns = 40, k_rows = 25;
constexpr int k_left = 20, k_top = 20, k_pitch_x = 46, k_pitch_y = 38, k_box_width = 40, k_box_height = 20;
// The program's menu bar above the canvas of a patcher window.
constexpr int k_menu_bar = 24;
constexpr const char *k_screen = "1920x1080x24";

double since(Clock::time_point from, Clock::time_point to)
{
    return Milliseconds(to - from).count();
}

// The brief run of the test script asks for almost no time per benchmark.
bool brief()
{
    static const bool is = [] {
        std::ifstream in("/proc/self/cmdline");
        std::string arg;
        while (std::getline(in, arg, '\0'))
            if (arg.rfind("--benchmark_min_time=", 0) == 0)
                return std::atof(arg.c_str() + 21) < 0.1;
        return false;
    }();
    return is;
}

Milliseconds quiet_period()
{
    return Milliseconds(brief() ? 300 : 1000);
}

// A drag is over once the screen has not changed for longer: an editor
// busy with a step paints nothing until it is done.
Milliseconds drag_quiet_period()
{
    return Milliseconds(brief() ? 1000 : 3000);
}

bool peer_installed()
{
    return access("/usr/bin/pd", X_OK) == 0;
}

// The processor time a process has taken, in ms (its threads included).
double processor_ms_of(pid_t pid)
{
    static const double tick = 1000.0 / (double)sysconf(_SC_CLK_TCK);
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream f(line.substr(close + 2));
    std::string field;
    double total = 0;
    for (int i = 3; i <= 15 && f >> field; i++)
        if (i == 14 || i == 15)
            total += std::atof(field.c_str()) * tick;
    return total;
}

// The children of a process (the peer's interface is a process of its own).
std::vector<pid_t> children_of(pid_t pid)
{
    std::vector<pid_t> out;
    if (DIR *proc = opendir("/proc")) {
        while (dirent *e = readdir(proc)) {
            pid_t p = (pid_t)std::atoi(e->d_name);
            if (p <= 0 || p == pid)
                continue;
            std::ifstream in("/proc/" + std::string(e->d_name) + "/stat");
            std::string line;
            std::getline(in, line);
            size_t close = line.rfind(')');
            std::istringstream f(close == std::string::npos ? "" : line.substr(close + 2));
            char state;
            pid_t parent = 0;
            if (f >> state >> parent && parent == pid)
                out.push_back(p);
        }
        closedir(proc);
    }
    return out;
}

// The processor time of a process and of its children, in ms. The process
// table is read again only while no child has been found, and then at most
// once a second: reading it at every look took as much of the processor as
// the measured program's drawing.
double processor_ms(pid_t pid)
{
    static pid_t known = -1;
    static std::vector<pid_t> children;
    static Clock::time_point looked{};
    auto now = Clock::now();
    if (pid != known || (children.empty() && now - looked >= std::chrono::seconds(1))) {
        known = pid;
        children = children_of(pid);
        looked = now;
    }
    double total = processor_ms_of(pid);
    for (pid_t c : children)
        total += processor_ms_of(c);
    return total;
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool intersects(const Rect &o) const
    {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
};

// ---- The documents.

std::string grid_folder()
{
    std::string folder = std::string(getenv("HOME")) + "/xwindow";
    mkdir(folder.c_str(), 0755);
    return folder;
}

// The grid as a patcher file, opened unlocked, with a key object that
// zooms the view to 1.5 on "z" and back to 1 on "x" (through thispatcher),
// below the grid.
std::string write_grid()
{
    std::string file = grid_folder() + "/grid.json";
    std::ostringstream j;
    j << R"({"patcher": {"rect": [0, 0, 1900, 1040], "locked": 0, "boxes": [)";
    for (int r = 0; r < k_rows; r++)
        for (int c = 0; c < k_columns; c++)
            j << (r || c ? ", " : "") << R"({"box": {"zunclass": "newobj", "id": "obj-)" << r * k_columns + c + 1
              << R"(", "text": "+ 1", "patching_rect": [)" << k_left + c * k_pitch_x << ", " << k_top + r * k_pitch_y
              << ", " << k_box_width << ", " << k_box_height << "]}}";
    const char *zoom = R"(, {"box": {"zunclass": "newobj", "id": "key", "text": "key", "patching_rect": [20, 990, 40, 20]}})"
                       R"(, {"box": {"zunclass": "newobj", "id": "in", "text": "if $i1 == 122 then zoomfactor 1.5",)"
                       R"( "patching_rect": [80, 990, 200, 20]}})"
                       R"(, {"box": {"zunclass": "newobj", "id": "out", "text": "if $i1 == 120 then zoomfactor 1.",)"
                       R"( "patching_rect": [300, 990, 200, 20]}})"
                       R"(, {"box": {"zunclass": "newobj", "id": "this", "text": "thispatcher",)"
                       R"( "patching_rect": [520, 990, 80, 20]}})";
    j << zoom << R"(], "lines": [)";
    bool first = true;
    for (int r = 0; r < k_rows; r++)
        for (int c = 1; c < k_columns; c++) {
            j << (first ? "" : ", ") << R"({"patchline": {"source": ["obj-)" << r * k_columns + c << R"(", 0],)"
              << R"( "destination": ["obj-)" << r * k_columns + c + 1 << R"(", 1]}})";
            first = false;
        }
    for (const char *l : {R"(["key", 0], "destination": ["in", 0])", R"(["key", 0], "destination": ["out", 0])",
                          R"(["in", 0], "destination": ["this", 0])", R"(["out", 0], "destination": ["this", 0])"})
        j << R"(, {"patchline": {"source": )" << l << "}}";
    j << "]}}";
    std::ofstream(file) << j.str();
    return file;
}

// The same grid for the peer.
std::string write_peer_grid()
{
    std::string file = grid_folder() + "/grid.pd";
    std::ofstream out(file);
    out << "#N canvas 0 0 1900 1040 12;\n";
    for (int r = 0; r < k_rows; r++)
        for (int c = 0; c < k_columns; c++)
            out << "#X obj " << k_left + c * k_pitch_x << " " << k_top + r * k_pitch_y << " + 1;\n";
    for (int r = 0; r < k_rows; r++)
        for (int c = 1; c < k_columns; c++)
            out << "#X connect " << r * k_columns + c - 1 << " 0 " << r * k_columns + c << " 1;\n";
    return file;
}

// The canvas rectangle of the box in column c and row r.
Rect box_rect(int c, int r)
{
    return {k_left + c * k_pitch_x, k_top + r * k_pitch_y, k_box_width, k_box_height};
}

// ---- The X server seen from outside.

struct Damage {
    Clock::time_point at;
    Rect area;
};

// The watcher's connections: one for the damage, the windows and the
// driving, one that RECORD delivers the requests of every client started
// after it on (the programs measured; no tool runs meanwhile).
class ScreenWatch {
public:
    explicit ScreenWatch(const std::string &display)
    {
        d = XOpenDisplay(display.c_str());
        data = XOpenDisplay(display.c_str());
        if (!d || !data)
            return;
        int error = 0, major = 0, minor = 0;
        if (!XDamageQueryExtension(d, &damageEvent, &error) || !XTestQueryExtension(d, &error, &error, &major, &minor) ||
            !XRecordQueryVersion(d, &major, &minor) || !XFixesQueryExtension(d, &error, &error))
            return;
        root = DefaultRootWindow(d);
        XSelectInput(d, root, SubstructureNotifyMask);
        XDamageCreate(d, root, XDamageReportRawRectangles);
        // The software cursor would draw itself into the updates.
        XFixesHideCursor(d, root);
        XRecordRange *range = XRecordAllocRange();
        range->core_requests.first = 1;
        range->core_requests.last = 127;
        range->ext_requests.ext_major.first = 128;
        range->ext_requests.ext_major.last = 255;
        range->ext_requests.ext_minor.first = 0;
        range->ext_requests.ext_minor.last = 65535;
        XRecordClientSpec clients = XRecordFutureClients;
        context = XRecordCreateContext(d, 0, &clients, 1, &range, 1);
        XFree(range);
        XSync(d, False);
        if (!context || !XRecordEnableContextAsync(data, context, &ScreenWatch::recorded, (XPointer)this))
            return;
        ok = true;
    }
    ~ScreenWatch()
    {
        if (d && context) {
            XRecordDisableContext(d, context);
            XRecordFreeContext(d, context);
            XSync(d, False);
        }
        if (data)
            XCloseDisplay(data);
        if (d)
            XCloseDisplay(d);
    }
    ScreenWatch(const ScreenWatch &) = delete;
    ScreenWatch &operator=(const ScreenWatch &) = delete;

    bool ready() const { return ok; }

    // Takes in what the server reports until the time point.
    void pump_until(Clock::time_point until)
    {
        for (;;) {
            drain();
            auto now = Clock::now();
            if (now >= until)
                return;
            pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {ConnectionNumber(data), POLLIN, 0}};
            int wait = (int)std::ceil(since(now, until));
            poll(fds, 2, std::min(wait, 5));
        }
    }
    void pump_for(Milliseconds span) { pump_until(Clock::now() + std::chrono::duration_cast<Clock::duration>(span)); }

    // The editor whose processor time tells whether it has caught up.
    void measure(pid_t pid) { measured = pid; }

    // The damage over area after from, once none has come for quiet and the
    // measured editor has been idle as long (or the timeout passed): the
    // time of the last (from itself without any). An editor busy with
    // steps it has not painted yet paints nothing meanwhile. Unless no
    // change is expected, a quiet screen counts only after a first update.
    Clock::time_point settle(const std::function<std::optional<Rect>()> &area, Clock::time_point from,
                             Milliseconds quiet, Milliseconds timeout = Milliseconds(30000),
                             bool changeExpected = true)
    {
        auto end = from + std::chrono::duration_cast<Clock::duration>(timeout);
        auto span = std::chrono::duration_cast<Clock::duration>(quiet);
        Clock::time_point last = from;
        std::vector<std::pair<Clock::time_point, double>> load;
        for (;;) {
            pump_for(Milliseconds(20));
            auto now = Clock::now();
            if (measured > 0)
                load.emplace_back(now, processor_ms(measured));
            std::optional<Rect> a = area();
            if (a)
                last = last_damage(*a, from).value_or(from);
            // Idle: at most a fifth of the quiet span taken over it (its
            // timers take a little; a step takes all of it).
            bool idle = measured <= 0;
            if (!idle && now - load.front().first >= span) {
                auto start = std::find_if(load.begin(), load.end(), [&](auto &l) { return now - l.first <= span; });
                idle = load.back().second - start->second <= Milliseconds(quiet).count() / 5;
            }
            if ((a && now - last >= span && (last > from || !changeExpected) && idle) || now >= end)
                return last;
        }
    }

    std::optional<Clock::time_point> last_damage(const Rect &area, Clock::time_point from) const
    {
        for (auto it = damage.rbegin(); it != damage.rend() && it->at >= from; ++it)
            if (it->area.intersects(area))
                return it->at;
        return std::nullopt;
    }

    // The screen updates over area after from: damage reports that follow
    // one another within 2 ms are one update.
    std::vector<Clock::time_point> updates(const Rect &area, Clock::time_point from) const
    {
        std::vector<Clock::time_point> out;
        Clock::time_point previous{};
        for (const Damage &dmg : damage) {
            if (dmg.at < from || !dmg.area.intersects(area))
                continue;
            if (out.empty() || dmg.at - previous > std::chrono::milliseconds(2))
                out.push_back(dmg.at);
            previous = dmg.at;
        }
        return out;
    }

    long requests_between(Clock::time_point from, Clock::time_point to) const
    {
        return std::count_if(requests.begin(), requests.end(),
                             [&](Clock::time_point t) { return t >= from && t <= to; });
    }

    // ---- Windows.

    // The first window whose name matches, searched down from the root.
    Window find(const std::regex &name)
    {
        return find_below(root, name, 0);
    }
    // A window's rectangle on the screen (empty when it is gone).
    std::optional<Rect> rect_of(Window w)
    {
        XWindowAttributes a;
        if (!w || !XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable)
            return std::nullopt;
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child);
        return Rect{x, y, a.width, a.height};
    }
    // The largest window inside w (the peer's canvas), or w.
    Window largest_inside(Window w)
    {
        Window best = w, rootw, parent, *children = nullptr;
        unsigned int n = 0;
        long area = 0;
        if (!XQueryTree(d, w, &rootw, &parent, &children, &n))
            return w;
        for (unsigned int i = 0; i < n; i++) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
                (long)a.width * a.height > area) {
                area = (long)a.width * a.height;
                best = children[i];
            }
        }
        if (children)
            XFree(children);
        return best == w ? w : largest_inside(best);
    }
    // When the top-level frame holding w (or w itself) was mapped, if seen.
    std::optional<Clock::time_point> mapped(Window w)
    {
        Window top = w;
        for (;;) {
            Window rootw, parent = 0, *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(d, top, &rootw, &parent, &children, &n))
                break;
            if (children)
                XFree(children);
            if (!parent || parent == root)
                break;
            top = parent;
        }
        for (auto &[window, at] : maps)
            if (window == top || window == w)
                return at;
        return std::nullopt;
    }

    // ---- Driving.

    void motion(int x, int y)
    {
        XTestFakeMotionEvent(d, 0, x, y, CurrentTime);
        XFlush(d);
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(d, 1, down, CurrentTime);
        XFlush(d);
    }
    void key(KeySym sym, bool down)
    {
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down, CurrentTime);
        XFlush(d);
    }
    // A key typed, with Control held when asked.
    void type(KeySym sym, bool control = false)
    {
        if (control)
            key(XK_Control_L, true);
        key(sym, true);
        key(sym, false);
        if (control)
            key(XK_Control_L, false);
    }
    void focus(Window w)
    {
        XSetInputFocus(d, w, RevertToParent, CurrentTime);
        XRaiseWindow(d, w);
        XFlush(d);
    }
    // Presses at from, drags in steps of (dx, dy) every interval and
    // releases where the last step ended (unless release is false); the
    // time of the last motion.
    Clock::time_point drag(int x, int y, int steps, int dx, int dy, Milliseconds interval, bool release = true)
    {
        motion(x, y);
        pump_for(Milliseconds(100));
        button(true);
        pump_for(Milliseconds(150));
        auto start = Clock::now();
        Clock::time_point last = start;
        for (int i = 1; i <= steps; i++) {
            pump_until(start + std::chrono::duration_cast<Clock::duration>(interval * i));
            motion(x + dx * i, y + dy * i);
            last = Clock::now();
            if (i == 1)
                firstMotion = last;
        }
        if (release) {
            pump_for(Milliseconds(50));
            button(false);
        }
        return last;
    }

    std::vector<Damage> damage;
    std::vector<Clock::time_point> requests;
    Clock::time_point firstMotion;

private:
    static void recorded(XPointer self, XRecordInterceptData *data)
    {
        if (data->category == XRecordFromClient)
            ((ScreenWatch *)self)->requests.push_back(Clock::now());
        XRecordFreeData(data);
    }

    void drain()
    {
        XRecordProcessReplies(data);
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            auto now = Clock::now();
            if (e.type == damageEvent + XDamageNotify) {
                auto *n = (XDamageNotifyEvent *)&e;
                damage.push_back({now, {n->area.x, n->area.y, n->area.width, n->area.height}});
            } else if (e.type == MapNotify) {
                maps.emplace_back(e.xmap.window, now);
            }
        }
    }

    Window find_below(Window w, const std::regex &name, int depth)
    {
        // The name as it is stored (the program's is UTF-8, which
        // XFetchName refuses), compared as bytes.
        XTextProperty title{};
        if (XGetWMName(d, w, &title) && title.value) {
            bool match = std::regex_search(std::string((const char *)title.value, title.nitems), name);
            XFree(title.value);
            XWindowAttributes a;
            if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable)
                return w;
        }
        if (depth >= 5)
            return 0;
        Window rootw, parent, *children = nullptr, found = 0;
        unsigned int n = 0;
        if (XQueryTree(d, w, &rootw, &parent, &children, &n))
            for (unsigned int i = 0; i < n && !found; i++)
                found = find_below(children[i], name, depth + 1);
        if (children)
            XFree(children);
        return found;
    }

    Display *d = nullptr;
    Display *data = nullptr;
    Window root = 0;
    int damageEvent = 0;
    XRecordContext context = 0;
    bool ok = false;
    pid_t measured = -1;
    std::vector<std::pair<Window, Clock::time_point>> maps;
};

// ---- The session: one server, window manager and watcher for every
// benchmark of the run.

struct Session {
    XServer x{false, k_screen};
    std::unique_ptr<WindowManager> wm;
    std::unique_ptr<ScreenWatch> watch;

    Session()
    {
        if (!x.started())
            return;
        wm = std::make_unique<WindowManager>(x);
        watch = std::make_unique<ScreenWatch>(x.display());
    }
    bool ready() const { return x.started() && wm && wm->started() && watch && watch->ready(); }
};

Session &session()
{
    static Session s;
    return s;
}

// Skips a benchmark that cannot run here, saying why.
bool usable(benchmark::State &state)
{
    for (const char *tool : {"Xvfb", "openbox", "wmctrl", "jq"})
        if (run_tool({"sh", "-c", std::string("command -v ") + tool}, "").status != 0) {
            state.SkipWithError((std::string(tool) + " is not installed (scripts/install-deps.sh installs it)").c_str());
            return false;
        }
    if (!k_program) {
        state.SkipWithError("the zun program is not built here");
        return false;
    }
    if (!session().ready()) {
        state.SkipWithError("no X server with DAMAGE, XTEST, RECORD and XFIXES, or no window manager");
        return false;
    }
    return true;
}

// ---- The program on the grid.

class ZunRun {
public:
    ZunRun()
    {
        std::string prefs = std::string(getenv("XDG_CONFIG_HOME")) + "/Zun";
        mkdir(prefs.c_str(), 0755);
        // The console stays closed, so that only the patcher's window shows.
        std::ofstream(prefs + "/zunpreferences.zunpref") << R"({"preferences": {"zunatstartup": 0}})";
        file = write_grid();
        ScreenWatch &w = *session().watch;
        w.pump_for(Milliseconds(50));
        start = Clock::now();
        // Another build's program (a copy beside this one, where it finds
        // its interfaces), to set its figures beside these.
        if (const char *other = getenv("ZUN_XWINDOW_PROGRAM")) {
            std::vector<std::string> env = environment_with_display(session().x.display());
            for (const std::string &e : gui_environment(session().x))
                if (e.rfind("DISPLAY=", 0) != 0)
                    env.push_back(e);
            pid = spawn_with({other, file}, env, -1);
        } else {
            program = start_program(session().x, {file});
            pid = program->pid();
        }
        w.measure(pid);
        auto found = [&]() -> std::optional<Rect> {
            if (!window)
                window = w.find(std::regex("^grid$"));
            return window ? w.rect_of(window) : std::nullopt;
        };
        painted = w.settle(found, start, quiet_period());
        if (window) {
            mappedAt = w.mapped(window).value_or(start);
            area = w.rect_of(window).value_or(Rect{});
        }
    }
    ~ZunRun()
    {
        if (program)
            program->stop(SIGTERM, std::chrono::seconds(20));
        else
            end_process(pid);
    }
    std::string output() const { return program ? program->output() : std::string(); }

    bool shown() const { return window != 0 && area.width > 0; }
    // The screen point of a canvas point.
    int screen_x(double cx) const { return area.x + (int)cx; }
    int screen_y(double cy) const { return area.y + k_menu_bar + (int)cy; }
    // Selects the boxes of the first columns with a rubber band from the
    // empty corner of the canvas; the time of the release.
    Clock::time_point select_columns(int columns)
    {
        ScreenWatch &w = *session().watch;
        int right = k_left + (columns - 1) * k_pitch_x + k_box_width + 3;
        int bottom = k_top + (k_rows - 1) * k_pitch_y + k_box_height + 3;
        w.drag(screen_x(5), screen_y(5), 4, (right - 5) / 4, (bottom - 5) / 4, Milliseconds(30), false);
        w.motion(screen_x(right), screen_y(bottom));
        w.pump_for(Milliseconds(60));
        auto released = Clock::now();
        w.button(false);
        return released;
    }
    void settle()
    {
        // Whatever came before may have asked for no repaint at all.
        session().watch->settle([&] { return std::optional<Rect>(area); }, Clock::now(), quiet_period(),
                                Milliseconds(30000), false);
    }

    std::string file;
    std::unique_ptr<Program> program;
    pid_t pid = -1;
    Clock::time_point start, painted, mappedAt;
    Window window = 0;
    Rect area;
};

// The running program, started again when a benchmark wants it fresh.
std::unique_ptr<ZunRun> &current_run()
{
    static std::unique_ptr<ZunRun> run;
    return run;
}

ZunRun *running(benchmark::State &state, bool fresh = false)
{
    std::unique_ptr<ZunRun> &run = current_run();
    if (fresh || !run || !run->shown()) {
        run.reset();
        run = std::make_unique<ZunRun>();
    }
    if (!run->shown()) {
        state.SkipWithError(("the patcher's window did not show; the program said: " + run->output() +
                             run_tool({"jq", "-c", ".patcher.boxes | length", run->file}, "").out)
                                .c_str());
        return nullptr;
    }
    return run.get();
}

// The boxes' patching rectangles as saved, by id.
std::vector<std::pair<std::string, std::vector<double>>> saved_rects(const std::string &file)
{
    ToolResult r = run_tool({"jq", "-r", ".patcher.boxes[].box | \"\\(.id) \\(.patching_rect | map(tostring) | join(\" \"))\"",
                             file},
                            "");
    std::vector<std::pair<std::string, std::vector<double>>> out;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id;
        std::vector<double> v(4);
        if (fields >> id >> v[0] >> v[1] >> v[2] >> v[3])
            out.emplace_back(id, v);
    }
    return out;
}

// Saves the patcher (Ctrl+S) and waits for the file to change.
bool save(ZunRun &run)
{
    struct stat before {};
    stat(run.file.c_str(), &before);
    ScreenWatch &w = *session().watch;
    // A key the window missed (a loaded machine) is typed again.
    for (int attempt = 0; attempt < 3; attempt++) {
        w.focus(run.window);
        w.pump_for(Milliseconds(100));
        w.type(XK_s, true);
        auto end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end) {
            w.pump_for(Milliseconds(50));
            struct stat now {};
            if (stat(run.file.c_str(), &now) == 0 &&
                (now.st_mtim.tv_sec != before.st_mtim.tv_sec || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec))
                return true;
        }
    }
    return false;
}

// ---- The benchmarks.

void FirstPaint(benchmark::State &state)
{
    if (!usable(state))
        return;
    double mapped = 0, painted = 0, updates = 0;
    for (auto _ : state) {
        ZunRun *run = running(state, true);
        if (!run)
            return;
        mapped += since(run->start, run->mappedAt);
        painted += since(run->start, run->painted);
        updates += (double)session().watch->updates(run->area, run->start).size();
        state.SetIterationTime(since(run->start, run->painted) / 1000);
    }
    state.counters["mapped_ms"] = benchmark::Counter(mapped, benchmark::Counter::kAvgIterations);
    state.counters["painted_ms"] = benchmark::Counter(painted, benchmark::Counter::kAvgIterations);
    // Screen updates over the window until it was complete.
    state.counters["updates"] = benchmark::Counter(updates, benchmark::Counter::kAvgIterations);
}

void RubberBand(benchmark::State &state)
{
    if (!usable(state))
        return;
    ZunRun *run = running(state);
    if (!run)
        return;
    ScreenWatch &w = *session().watch;
    double total = 0;
    for (auto _ : state) {
        auto released = run->select_columns(k_columns);
        auto last = w.settle([&] { return std::optional<Rect>(run->area); }, released, quiet_period());
        state.SetIterationTime(since(released, last) / 1000);
        total += since(released, last);
        // A click on the empty canvas clears the selection again.
        w.motion(run->screen_x(5), run->screen_y(5));
        w.button(true);
        w.button(false);
        run->settle();
    }
    state.counters["release_to_repaint_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}

void Zoom(benchmark::State &state)
{
    if (!usable(state))
        return;
    ZunRun *run = running(state);
    if (!run)
        return;
    ScreenWatch &w = *session().watch;
    w.focus(run->window);
    double in = 0, out = 0;
    for (auto _ : state) {
        double step[2] = {0, 0};
        for (int i = 0; i < 2; i++) {
            auto pressed = Clock::now();
            w.type(i == 0 ? XK_z : XK_x);
            auto last = w.settle([&] { return std::optional<Rect>(run->area); }, pressed, quiet_period());
            step[i] = since(pressed, last);
        }
        in += step[0];
        out += step[1];
        state.SetIterationTime((step[0] + step[1]) / 2000);
    }
    state.counters["zoom_in_ms"] = benchmark::Counter(in, benchmark::Counter::kAvgIterations);
    state.counters["zoom_back_ms"] = benchmark::Counter(out, benchmark::Counter::kAvgIterations);
}

int drag_steps()
{
    return brief() ? 60 : 300;
}

// Drags the selection from (x, y) by steps of 2 pixels to the right, 4 ms
// apart, and releases: updates a second and the lag.
struct DragFigures {
    double updatesPerSecond = 0, lag = 0, processorPerUpdate = 0;
    Clock::time_point lastMotion;
};

DragFigures drag_selection(const Rect &area, int x, int y, int steps, pid_t editor)
{
    ScreenWatch &w = *session().watch;
    DragFigures f;
    double before = processor_ms(editor);
    // The button goes up 50 ms after the last motion, whether or not the
    // editor has caught up.
    f.lastMotion = w.drag(x, y, steps, 2, 0, Milliseconds(4));
    auto last = w.settle([&] { return std::optional<Rect>(area); }, f.lastMotion, drag_quiet_period(),
                         Milliseconds(120000));
    std::vector<Clock::time_point> updates = w.updates(area, w.firstMotion);
    double span = since(w.firstMotion, last);
    f.updatesPerSecond = span > 0 ? updates.size() / (span / 1000) : 0;
    f.lag = since(f.lastMotion, last);
    // The quiet spell after the last update costs the editor next to nothing.
    f.processorPerUpdate = updates.empty() ? 0 : (processor_ms(editor) - before) / updates.size();
    return f;
}

void Drag(benchmark::State &state)
{
    if (!usable(state))
        return;
    double rate = 0, lag = 0, exact = 0, processor = 0;
    for (auto _ : state) {
        ZunRun *run = running(state);
        if (!run)
            return;
        run->select_columns(k_columns / 2);
        run->settle();
        const int steps = drag_steps();
        Rect press = box_rect(0, 0);
        DragFigures f = drag_selection(run->area, run->screen_x(press.x + press.width / 2),
                                       run->screen_y(press.y + press.height / 2), steps, run->pid);
        run->settle();
        rate += f.updatesPerSecond;
        lag += f.lag;
        processor += f.processorPerUpdate;
        state.SetIterationTime(f.lag / 1000);
        if (!save(*run)) {
            state.SkipWithError("the patcher was not saved after the drag");
            return;
        }
        // Every box of the first half stands 2 x steps to the right of its
        // place in the grid, every other where it was.
        int right = 0;
        for (auto &[id, r] : saved_rects(run->file)) {
            if (id.rfind("obj-", 0) != 0)
                continue;
            int i = std::atoi(id.c_str() + 4) - 1;
            Rect home = box_rect(i % k_columns, i / k_columns);
            double dx = i % k_columns < k_columns / 2 ? 2.0 * steps : 0.0;
            right += r[0] == home.x + dx && r[1] == home.y;
        }
        exact += right;
        // The next iteration starts from the grid again.
        current_run().reset();
    }
    state.counters["updates_per_s"] = benchmark::Counter(rate, benchmark::Counter::kAvgIterations);
    state.counters["lag_ms"] = benchmark::Counter(lag, benchmark::Counter::kAvgIterations);
    state.counters["boxes_in_place"] = benchmark::Counter(exact, benchmark::Counter::kAvgIterations);
    state.counters["processor_ms_per_update"] = benchmark::Counter(processor, benchmark::Counter::kAvgIterations);
}

void RequestsPerStep(benchmark::State &state)
{
    if (!usable(state))
        return;
    const int boxes = (int)state.range(0), columns = boxes / k_rows;
    const int steps = brief() ? 8 : 40;
    ScreenWatch &w = *session().watch;
    double perStep = 0;
    for (auto _ : state) {
        ZunRun *run = running(state);
        if (!run)
            return;
        run->select_columns(columns);
        run->settle();
        Rect press = box_rect(0, 0);
        // Steps far enough apart that each is painted before the next.
        auto last = w.drag(run->screen_x(press.x + press.width / 2), run->screen_y(press.y + press.height / 2),
                           steps, 2, 0, Milliseconds(brief() ? 40 : 60), false);
        auto settled = w.settle([&] { return std::optional<Rect>(run->area); }, last, quiet_period());
        double n = (double)w.requests_between(w.firstMotion, settled) / steps;
        perStep += n;
        state.SetIterationTime(since(w.firstMotion, settled) / 1000 / steps);
        w.button(false);
        run->settle();
        // Undo puts the boxes back; a click on the empty canvas clears the selection.
        w.type(XK_z, true);
        run->settle();
        w.motion(run->screen_x(5), run->screen_y(5));
        w.button(true);
        w.button(false);
        run->settle();
    }
    state.counters["requests_per_step"] = benchmark::Counter(perStep, benchmark::Counter::kAvgIterations);
}

// ---- The peer on the same grid.

class PeerRun {
public:
    PeerRun()
    {
        file = write_peer_grid();
        ScreenWatch &w = *session().watch;
        w.pump_for(Milliseconds(50));
        start = Clock::now();
        pid = spawn_with({"pd", "-noaudio", "-nomidi", "-stderr", file}, environment_with_display(session().x.display()),
                         -1);
        w.measure(pid);
        auto found = [&]() -> std::optional<Rect> {
            if (!window)
                window = w.find(std::regex("^grid\\.pd"));
            return window ? w.rect_of(window) : std::nullopt;
        };
        painted = w.settle(found, start, quiet_period());
        if (window) {
            mappedAt = w.mapped(window).value_or(start);
            area = w.rect_of(window).value_or(Rect{});
            canvas = w.rect_of(w.largest_inside(window)).value_or(area);
        }
    }
    ~PeerRun() { end_process(pid); }
    bool shown() const { return window != 0 && area.width > 0; }

    std::string file;
    pid_t pid = -1;
    Clock::time_point start, painted, mappedAt;
    Window window = 0;
    Rect area, canvas;
};

void PeerFirstPaint(benchmark::State &state)
{
    if (!usable(state))
        return;
    current_run().reset();
    double mapped = 0, painted = 0;
    for (auto _ : state) {
        PeerRun peer;
        if (!peer.shown()) {
            state.SkipWithError("the peer's window did not show");
            return;
        }
        mapped += since(peer.start, peer.mappedAt);
        painted += since(peer.start, peer.painted);
        state.SetIterationTime(since(peer.start, peer.painted) / 1000);
    }
    state.counters["mapped_ms"] = benchmark::Counter(mapped, benchmark::Counter::kAvgIterations);
    state.counters["painted_ms"] = benchmark::Counter(painted, benchmark::Counter::kAvgIterations);
}

void PeerDrag(benchmark::State &state)
{
    if (!usable(state))
        return;
    current_run().reset();
    ScreenWatch &w = *session().watch;
    double rate = 0, lag = 0, processor = 0;
    for (auto _ : state) {
        PeerRun peer;
        if (!peer.shown()) {
            state.SkipWithError("the peer's window did not show");
            return;
        }
        auto at = [&](int cx, int cy) { return std::make_pair(peer.canvas.x + cx, peer.canvas.y + cy); };
        w.focus(peer.window);
        w.pump_for(Milliseconds(200));
        w.type(XK_e, true);   // edit mode
        w.pump_for(Milliseconds(200));
        int right = k_left + (k_columns / 2 - 1) * k_pitch_x + 30, bottom = k_top + (k_rows - 1) * k_pitch_y + 22;
        auto [x0, y0] = at(5, 5);
        w.drag(x0, y0, 4, (right - 5) / 4, (bottom - 5) / 4, Milliseconds(30), false);
        auto [x1, y1] = at(right, bottom);
        w.motion(x1, y1);
        w.pump_for(Milliseconds(60));
        w.button(false);
        w.settle([&] { return std::optional<Rect>(peer.area); }, Clock::now(), quiet_period(), Milliseconds(30000),
                 false);
        auto [px, py] = at(k_left + 8, k_top + 9);
        DragFigures f = drag_selection(peer.area, px, py, drag_steps(), peer.pid);
        rate += f.updatesPerSecond;
        lag += f.lag;
        processor += f.processorPerUpdate;
        state.SetIterationTime(f.lag / 1000);
    }
    state.counters["updates_per_s"] = benchmark::Counter(rate, benchmark::Counter::kAvgIterations);
    state.counters["lag_ms"] = benchmark::Counter(lag, benchmark::Counter::kAvgIterations);
    state.counters["processor_ms_per_update"] = benchmark::Counter(processor, benchmark::Counter::kAvgIterations);
}

void register_all()
{
    auto common = [](benchmark::internal::Benchmark *b) {
        b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    };
    common(benchmark::RegisterBenchmark("XWindow/FirstPaint", FirstPaint));
    if (peer_installed())
        common(benchmark::RegisterBenchmark("XWindow/PeerFirstPaint", PeerFirstPaint));
    common(benchmark::RegisterBenchmark("XWindow/RubberBand", RubberBand));
    common(benchmark::RegisterBenchmark("XWindow/Zoom", Zoom));
    common(benchmark::RegisterBenchmark("XWindow/Drag", Drag));
    if (peer_installed())
        common(benchmark::RegisterBenchmark("XWindow/PeerDrag", PeerDrag));
    common(benchmark::RegisterBenchmark("XWindow/RequestsPerStep", RequestsPerStep)->Arg(50)->Arg(500)->Arg(1000));
}

[[maybe_unused]] const bool registered = (register_all(), true);

} // namespace

// The order of the window objects' native windows: the window manager's
// stacking list (_NET_CLIENT_LIST_STACKING on the root window) when one
// runs, the toolkit's desktop order without one; bringing a window to the
// front, putting one behind another, and the plain functions over all
// top-level windows; the windows' names for the window manager, and the
// toolkit's X events already read. The X library is opened on first use,
// only with a display.
#include "jpatcherlib/views/windows/jwind_internal.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <thread>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "core/kernel/base/console_runtime.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jgraphics_desktop.h"
#include "jpatcherlib/views/input/jpopupmenu.h"

namespace {

// The calls of the X library the window order needs, on a connection of
// its own that stays open for the process.
struct StackingX11 {
    void *lib = nullptr;
    Display *display = nullptr;
    decltype(&XDefaultRootWindow) root_window = nullptr;
    decltype(&XInternAtom) intern_atom = nullptr;
    decltype(&XGetWindowProperty) get_property = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XSendEvent) send_event = nullptr;
    decltype(&XFlush) flush = nullptr;
    decltype(&XChangeProperty) change_property = nullptr;
    decltype(&XSync) sync = nullptr;
    decltype(&XSetErrorHandler) set_error_handler = nullptr;

    StackingX11()
    {
        const char *name = std::getenv("DISPLAY");
        if (!name || !*name || !(lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL)))
            return;
        auto open = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(lib, "XOpenDisplay"));
        root_window = reinterpret_cast<decltype(root_window)>(dlsym(lib, "XDefaultRootWindow"));
        intern_atom = reinterpret_cast<decltype(intern_atom)>(dlsym(lib, "XInternAtom"));
        get_property = reinterpret_cast<decltype(get_property)>(dlsym(lib, "XGetWindowProperty"));
        free = reinterpret_cast<decltype(free)>(dlsym(lib, "XFree"));
        send_event = reinterpret_cast<decltype(send_event)>(dlsym(lib, "XSendEvent"));
        flush = reinterpret_cast<decltype(flush)>(dlsym(lib, "XFlush"));
        change_property = reinterpret_cast<decltype(change_property)>(dlsym(lib, "XChangeProperty"));
        sync = reinterpret_cast<decltype(sync)>(dlsym(lib, "XSync"));
        set_error_handler = reinterpret_cast<decltype(set_error_handler)>(dlsym(lib, "XSetErrorHandler"));
        if (open && root_window && intern_atom && get_property && free && send_event && flush && change_property &&
            sync && set_error_handler)
            display = open(name);
        // Without a window manager no client has named the window-manager
        // atoms yet, and the toolkit, which only looks them up, would set
        // properties of atom 0 on its windows.
        if (display)
            for (const char *atom : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE",
                                     "WM_STATE", "_NET_WM_PING"})
                intern_atom(display, atom, False);
        if (display)
            flush(display);
    }
    StackingX11(const StackingX11 &) = delete;
    StackingX11 &operator=(const StackingX11 &) = delete;

    // The root window's list property of 32-bit items of the type; false
    // without it.
    bool root_list(const char *name, Atom kind, std::vector<unsigned long> &out)
    {
        if (!display)
            return false;
        Atom prop = intern_atom(display, name, True);
        if (prop == None)
            return false;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (get_property(display, root_window(display), prop, 0, 65536, False, kind, &type, &format, &count, &after,
                         &data) != Success || !data)
            return false;
        bool ok = type == kind && format == 32;
        if (ok)
            out.assign((unsigned long *)data, (unsigned long *)data + count);
        free(data);
        return ok;
    }

    // The window manager's stacking list, bottom first; false without one.
    bool stacking(std::vector<unsigned long> &out) { return root_list("_NET_CLIENT_LIST_STACKING", XA_WINDOW, out); }

    // Asks the window manager to put the window directly below the sibling.
    void restack_below(unsigned long window, unsigned long sibling)
    {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = window;
        ev.xclient.message_type = intern_atom(display, "_NET_RESTACK_WINDOW", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 2;   // from a pager: the request is the user's
        ev.xclient.data.l[1] = (long)sibling;
        ev.xclient.data.l[2] = Below;
        send_event(display, root_window(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
        flush(display);
    }

    // Whether the window manager announces the atom among those it supports.
    bool supported(const char *name)
    {
        Atom wanted = intern_atom(display, name, True);
        std::vector<unsigned long> atoms;
        return wanted != None && root_list("_NET_SUPPORTED", XA_ATOM, atoms) &&
               std::find(atoms.begin(), atoms.end(), (unsigned long)wanted) != atoms.end();
    }

    // Whether the window carries the frame's extents the window manager sets.
    bool has_frame_extents(unsigned long window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        auto previous = set_error_handler([](Display *, XErrorEvent *) { return 0; });
        int got = get_property(display, window, intern_atom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                               XA_CARDINAL, &type, &format, &count, &after, &data);
        sync(display, False);
        set_error_handler(previous);
        bool ok = got == Success && data && type == XA_CARDINAL && format == 32 && count == 4;
        if (data)
            free(data);
        return ok;
    }

    // Asks the window manager for the frame it will give the window, before
    // the window is shown, and waits for its answer a short while; true once
    // the window carries it.
    bool request_frame_extents(unsigned long window)
    {
        static const bool offered = display && supported("_NET_REQUEST_FRAME_EXTENTS");
        if (!offered || !window)
            return false;
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = window;
        ev.xclient.message_type = intern_atom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
        ev.xclient.format = 32;
        send_event(display, root_window(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
        flush(display);
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        for (;;) {
            if (has_frame_extents(window))
                return true;
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Makes the window a dialog of the other one for the window manager
    // (WM_TRANSIENT_FOR), which keeps it with that window and above it.
    void set_transient(unsigned long window, unsigned long parent)
    {
        if (!display || !window || !parent)
            return;
        auto previous = set_error_handler([](Display *, XErrorEvent *) { return 0; });
        long value = (long)parent;
        change_property(display, window, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                        (const unsigned char *)&value, 1);
        sync(display, False);
        set_error_handler(previous);
    }

    // Names the window in UTF-8 as window managers and pagers read it. The
    // toolkit makes its windows on its own connection and may not have sent
    // the request yet, or the window may be gone already: the server's
    // refusal is waited for and ignored here, as the X library's default
    // answer to it ends the process. (A window named too early is named
    // again when it is shown.)
    void set_net_name(unsigned long window, const char *utf8, size_t length)
    {
        if (!display || !window)
            return;
        auto previous = set_error_handler([](Display *, XErrorEvent *) { return 0; });
        change_property(display, window, intern_atom(display, "_NET_WM_NAME", False),
                        intern_atom(display, "UTF8_STRING", False), 8, PropModeReplace, (const unsigned char *)utf8,
                        (int)length);
        sync(display, False);
        set_error_handler(previous);
    }
};

StackingX11 &stacking_x11()
{
    static StackingX11 x;
    return x;
}

bool s_activelock = false;

bool has_display()
{
    return !console_headless() && juce::MessageManager::getInstanceWithoutCreating() != nullptr;
}

ZunTopLevelWindow *ours(juce::Component *c)
{
    return dynamic_cast<ZunTopLevelWindow *>(c);
}

long index_in(const std::vector<ZunTopLevelWindow *> &order, t_object *w)
{
    for (size_t i = 0; i < order.size(); i++)
        if ((t_object *)order[i]->getJWind() == w)
            return (long)i;
    return -1;
}

} // namespace

std::vector<ZunTopLevelWindow *> jwind_stacking_order(void)
{
    std::vector<ZunTopLevelWindow *> desktop;
    if (!has_display())
        return desktop;
    auto &d = juce::Desktop::getInstance();
    for (int i = 0; i < d.getNumComponents(); i++)
        if (ZunTopLevelWindow *w = ours(d.getComponent(i)))
            desktop.push_back(w);
    std::vector<unsigned long> list;
    if (!stacking_x11().stacking(list))
        return desktop;
    std::vector<ZunTopLevelWindow *> order;
    for (unsigned long id : list)
        for (ZunTopLevelWindow *w : desktop)
            if ((unsigned long)(t_ptr_uint)w->getWindowHandle() == id)
                order.push_back(w);
    return order;
}

void jwind_native_sendbehind(ZunTopLevelWindow *w, ZunTopLevelWindow *other)
{
    std::vector<unsigned long> list;
    StackingX11 &x = stacking_x11();
    if (x.stacking(list))
        x.restack_below((unsigned long)(t_ptr_uint)w->getWindowHandle(),
                        (unsigned long)(t_ptr_uint)other->getWindowHandle());
    else
        w->toBehind(other);
}

void jwind_native_settitle(ZunTopLevelWindow *w, const juce::String &title)
{
    if (juce::ComponentPeer *peer = w->getPeer()) {
        juce::CharPointer_UTF8 utf8 = title.toUTF8();
        stacking_x11().set_net_name((unsigned long)(t_ptr_uint)peer->getNativeHandle(), utf8.getAddress(),
                                    utf8.sizeInBytes() - 1);
    }
}

void jwind_native_settransient(juce::Component &dialog, juce::Component *parent)
{
    juce::ComponentPeer *peer = dialog.getPeer();
    if (!parent) {
        auto order = jwind_stacking_order();
        for (auto it = order.rbegin(); it != order.rend() && !parent; ++it)
            if ((*it)->isVisible())
                parent = *it;
    }
    juce::ComponentPeer *over = parent ? parent->getPeer() : nullptr;
    if (!peer || !over)
        return;
    juce::Desktop::getMousePosition();   // the toolkit's requests reach the server first
    stacking_x11().set_transient((unsigned long)(t_ptr_uint)peer->getNativeHandle(),
                                 (unsigned long)(t_ptr_uint)over->getNativeHandle());
}

bool jwind_native_requestframe(ZunTopLevelWindow *w)
{
    juce::ComponentPeer *peer = w->getPeer();
    if (!peer)
        return false;
    // A round trip on the toolkit's own connection: the server has made the
    // window before the window manager hears of it.
    juce::Desktop::getMousePosition();
    return stacking_x11().request_frame_extents((unsigned long)(t_ptr_uint)peer->getNativeHandle());
}

void jwind_native_tofront(ZunTopLevelWindow *w)
{
    w->toFront(true);
}

bool jwind_has_windowmanager(void)
{
    std::vector<unsigned long> list;
    return stacking_x11().stacking(list);
}

namespace {

// Whether fd is a connection to an X server's local socket (its address,
// abstract or a path, ends in ".X11-unix/XN").
bool is_x11_connection(int fd)
{
    sockaddr_un peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, (sockaddr *)&peer, &length) != 0 || peer.sun_family != AF_UNIX ||
        length <= offsetof(sockaddr_un, sun_path))
        return false;
    std::string address(peer.sun_path, length - offsetof(sockaddr_un, sun_path));
    return address.find(".X11-unix/X") != std::string::npos;
}

} // namespace

void jwind_dispatch_pending_x11_events(void)
{
    if (!has_display())
        return;
    for (int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        if (is_x11_connection(fd))
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd);
}

namespace {

// The toolkit reads its X events when its connection has more to read; but
// every question it asks the server on that connection outside its event
// handling (where the pointer is: the tooltip window, open menus and the
// menu bar ask it from their timers many times a second) reads the events
// that arrived meanwhile into the X library's queue, where they wait, the
// connection showing nothing more, until the next event comes. A pointer
// moved along the open menu bar, a click on it, or a release would wait so,
// the longer the slower the program runs. This pump hands such events to
// the toolkit within a few milliseconds.
class PendingEventPump : public juce::Timer {
public:
    void timerCallback() override
    {
        if (fd_ < 0 || !registered(fd_)) {
            fd_ = -1;
            for (int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                if (is_x11_connection(fd))
                    fd_ = fd;
        }
        if (fd_ >= 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd_);
    }

private:
    static bool registered(int fd)
    {
        for (int f : juce::LinuxEventLoopInternal::getRegisteredFds())
            if (f == fd)
                return true;
        return false;
    }

    int fd_ = -1;
};

} // namespace

void jwind_x11_prepare(void)
{
    stacking_x11();
    static PendingEventPump pump;
    pump.startTimer(5);
}

bool jwind_getactivelock(void)
{
    return s_activelock;
}

t_object *jwind_getnext(t_object *w)
{
    auto order = jwind_stacking_order();
    long i = index_in(order, w);
    return i > 0 ? (t_object *)order[(size_t)i - 1]->getJWind() : nullptr;
}

t_object *jwind_getprev(t_object *w)
{
    auto order = jwind_stacking_order();
    long i = index_in(order, w);
    return i >= 0 && (size_t)i + 1 < order.size() ? (t_object *)order[(size_t)i + 1]->getJWind() : nullptr;
}

t_object *jwind_getbottomwindow(void)
{
    auto order = jwind_stacking_order();
    return order.empty() ? nullptr : (t_object *)order.front()->getJWind();
}

t_object *jwind_gettopwindow(void)
{
    auto order = jwind_stacking_order();
    return order.empty() ? nullptr : (t_object *)order.back()->getJWind();
}

t_object *jwind_getactive(void)
{
    if (!has_display())
        return nullptr;
    auto *w = ours(juce::TopLevelWindow::getActiveTopLevelWindow());
    return w ? (t_object *)w->getJWind() : nullptr;
}

long jwind_getcount(void)
{
    return has_display() ? juce::TopLevelWindow::getNumTopLevelWindows() : 0;
}

t_object *jwind_getat(long index)
{
    if (!has_display() || index < 0 || index >= juce::TopLevelWindow::getNumTopLevelWindows())
        return nullptr;
    auto *w = ours(juce::TopLevelWindow::getTopLevelWindow((int)index));
    return w ? (t_object *)w->getJWind() : nullptr;
}

void jwind_close_temporaries(void)
{
    jpopupmenu_closeall();
    if (has_display())
        for (int i = juce::Desktop::getInstance().getNumComponents() - 1; i >= 0; i--)
            if (auto *tip = dynamic_cast<juce::TooltipWindow *>(juce::Desktop::getInstance().getComponent(i)))
                tip->hideTip();
}

void jwind_setactivelock(long lock)
{
    s_activelock = lock != 0;
    for (long i = 0, n = jwind_getcount(); i < n; i++)
        if (auto *w = (t_jwind *)jwind_getat(i)) {
            if (w->window)
                w->window->setBroughtToFrontOnMouseClick(!s_activelock);
            if (w->owner)
                object_method(w->owner, gensym("invalidatetoolbar"));
        }
}

void jwind_setlockactivewindow(long lock)
{
    desktop_setactivewindowlocked(lock != 0);
}

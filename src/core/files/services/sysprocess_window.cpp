// Raising another program's window: the top-level window whose _NET_WM_PID
// is the process is asked to become active through the window manager
// (_NET_ACTIVE_WINDOW). The X library is opened only when a display is
// used, so headless runs never load it.
#include "core/files/services/sysprocess_internal.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <memory>

namespace {

// The few calls of the X library this needs, looked up when it is opened.
struct Xlib {
    void *lib = nullptr;
    decltype(&XOpenDisplay) open_display = nullptr;
    decltype(&XCloseDisplay) close_display = nullptr;
    decltype(&XDefaultRootWindow) root_window = nullptr;
    decltype(&XInternAtom) intern_atom = nullptr;
    decltype(&XQueryTree) query_tree = nullptr;
    decltype(&XGetWindowProperty) get_property = nullptr;
    decltype(&XSendEvent) send_event = nullptr;
    decltype(&XFlush) flush = nullptr;
    decltype(&XFree) free = nullptr;

    Xlib()
    {
        lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return;
        open_display = reinterpret_cast<decltype(open_display)>(dlsym(lib, "XOpenDisplay"));
        close_display = reinterpret_cast<decltype(close_display)>(dlsym(lib, "XCloseDisplay"));
        root_window = reinterpret_cast<decltype(root_window)>(dlsym(lib, "XDefaultRootWindow"));
        intern_atom = reinterpret_cast<decltype(intern_atom)>(dlsym(lib, "XInternAtom"));
        query_tree = reinterpret_cast<decltype(query_tree)>(dlsym(lib, "XQueryTree"));
        get_property = reinterpret_cast<decltype(get_property)>(dlsym(lib, "XGetWindowProperty"));
        send_event = reinterpret_cast<decltype(send_event)>(dlsym(lib, "XSendEvent"));
        flush = reinterpret_cast<decltype(flush)>(dlsym(lib, "XFlush"));
        free = reinterpret_cast<decltype(free)>(dlsym(lib, "XFree"));
    }
    ~Xlib()
    {
        if (lib)
            dlclose(lib);
    }
    bool usable() const
    {
        return open_display && close_display && root_window && intern_atom && query_tree && get_property &&
               send_event && flush && free;
    }
};

long window_pid(const Xlib &x, Display *d, Window w, Atom pid_atom)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    long pid = 0;
    if (x.get_property(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && count == 1 && format == 32)
        pid = long(*reinterpret_cast<unsigned long *>(data));
    if (data)
        x.free(data);
    return pid;
}

// A window of the process at the top level or one level below it (the
// window manager's frames hold the clients).
Window find_window(const Xlib &x, Display *d, Window parent, Atom pid_atom, long pid, int depth)
{
    Window root, up, *children = nullptr;
    unsigned int count = 0;
    if (!x.query_tree(d, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; i++) {
        if (window_pid(x, d, children[i], pid_atom) == pid)
            found = children[i];
        else if (depth > 0)
            found = find_window(x, d, children[i], pid_atom, pid, depth - 1);
    }
    if (children)
        x.free(children);
    return found;
}

} // namespace

bool sysprocess_raisewindow(long pid)
{
    Xlib x;
    if (!x.usable())
        return false;
    Display *d = x.open_display(nullptr);
    if (!d)
        return false;
    Window root = x.root_window(d);
    Window w = find_window(x, d, root, x.intern_atom(d, "_NET_WM_PID", False), pid, 1);
    if (w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = x.intern_atom(d, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2;   // from a pager: the window manager obeys at once
        e.xclient.data.l[1] = CurrentTime;
        x.send_event(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        x.flush(d);
    }
    x.close_display(d);
    return w != 0;
}

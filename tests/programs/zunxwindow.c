/* A stand-in for another program's window: one top-level X window titled by
   its argument, which says which process owns it (_NET_WM_PID), shown until
   the program is ended. The process tests launch it to be raised. A window
   manager that is still starting may miss the first mapping: the window is
   mapped again until the manager has framed it. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <unistd.h>

/* Waits up to ms for the window to be reparented into a frame. */
static int framed_within(Display *d, Window w, int ms)
{
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    for (int waited = 0; waited < ms; waited += 50) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == ReparentNotify && e.xreparent.window == w && e.xreparent.parent != DefaultRootWindow(d))
                return 1;
        }
        poll(&p, 1, 50);
    }
    return 0;
}

int main(int argc, char **argv)
{
    Display *d = XOpenDisplay(NULL);
    if (!d)
        return 1;
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 100, 0, 0, 0xffffff);
    unsigned long pid = (unsigned long)getpid();
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    (unsigned char *)&pid, 1);
    XStoreName(d, w, argc > 1 ? argv[1] : "zunxwindow");
    XSelectInput(d, w, StructureNotifyMask);
    XMapWindow(d, w);
    XFlush(d);
    for (int tries = 0; tries < 40 && !framed_within(d, w, 500); tries++) {
        XUnmapWindow(d, w);
        XMapWindow(d, w);
        XFlush(d);
    }
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
    }
}

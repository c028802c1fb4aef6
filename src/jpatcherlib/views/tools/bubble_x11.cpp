// A bubble's native window shaped through the X shape extension: cut to
// what it draws, and transparent to the pointer (an empty input shape).
// The X libraries are opened on
// first use, and only with a display, so headless runs never load them.
#include "jpatcherlib/views/tools/bubble_x11.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <dlfcn.h>

#include <cstdlib>
#include <vector>

namespace {

// The calls of the X libraries this needs and the program's own connection.
struct PointerPassX11 {
    void *x11 = nullptr, *xext = nullptr;
    Display *display = nullptr;
    decltype(&XShapeCombineRectangles) combine = nullptr;
    decltype(&XSync) sync = nullptr;
    decltype(&XSetErrorHandler) set_error_handler = nullptr;

    PointerPassX11()
    {
        const char *name = std::getenv("DISPLAY");
        if (!name || !*name || !(x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL)) ||
            !(xext = dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL)))
            return;
        auto open = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(x11, "XOpenDisplay"));
        sync = reinterpret_cast<decltype(sync)>(dlsym(x11, "XSync"));
        set_error_handler = reinterpret_cast<decltype(set_error_handler)>(dlsym(x11, "XSetErrorHandler"));
        combine = reinterpret_cast<decltype(combine)>(dlsym(xext, "XShapeCombineRectangles"));
        if (open && sync && set_error_handler && combine)
            display = open(name);
    }
    // The connection stays open for the process: the libraries stay loaded.
    PointerPassX11(const PointerPassX11 &) = delete;
    PointerPassX11 &operator=(const PointerPassX11 &) = delete;

    // A window gone meanwhile (or a server without the extension) is no
    // fault of the program's: the error is let pass.
    void shape(unsigned long window, int kind, XRectangle *rects, int count)
    {
        if (!display || !window)
            return;
        auto previous = set_error_handler([](Display *, XErrorEvent *) { return 0; });
        combine(display, (Window)window, kind, 0, 0, rects, count, ShapeSet, Unsorted);
        sync(display, False);
        set_error_handler(previous);
    }
};

PointerPassX11 &connection()
{
    static PointerPassX11 x;
    return x;
}

} // namespace

void x11_pass_pointer_through(unsigned long window)
{
    connection().shape(window, ShapeInput, nullptr, 0);
}

void x11_set_window_shape(unsigned long window, const std::vector<BubbleShapeRect> &rects)
{
    std::vector<XRectangle> out;
    out.reserve(rects.size());
    for (const BubbleShapeRect &r : rects)
        out.push_back({(short)r.x, (short)r.y, (unsigned short)r.width, (unsigned short)r.height});
    connection().shape(window, ShapeBounding, out.data(), (int)out.size());
}

// A bubble's native window shaped through the X shape extension: cut to
// what it draws, and transparent to the pointer (an empty input shape).
// Only with a display: headless, the toolkit has no connection.
#include "jpatcherlib/views/tools/bubble_x11.h"

#include <dlfcn.h>

// The toolkit's X connection, which made the bubbles' windows.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/extensions/shape.h>

#include <cstdlib>
#include <vector>

namespace {

// The shape extension's call, on the toolkit's own connection: its requests
// go in the order the toolkit made them, so a window made a moment ago
// exists when its shape is set.
struct BubbleShapeX11 {
    void *xext = nullptr;
    decltype(&XShapeCombineRectangles) combine = nullptr;

    BubbleShapeX11()
    {
        if ((xext = dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL)))
            combine = reinterpret_cast<decltype(combine)>(dlsym(xext, "XShapeCombineRectangles"));
    }
    // The library stays loaded for the process.
    BubbleShapeX11(const BubbleShapeX11 &) = delete;
    BubbleShapeX11 &operator=(const BubbleShapeX11 &) = delete;

    void shape(unsigned long window, int kind, XRectangle *rects, int count)
    {
        auto *system = juce::XWindowSystem::getInstanceWithoutCreating();
        ::Display *display = system ? system->getDisplay() : nullptr;
        if (!display || !window || !combine)
            return;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        combine(display, (Window)window, kind, 0, 0, rects, count, ShapeSet, Unsorted);
        juce::X11Symbols::getInstance()->xFlush(display);
    }
};

BubbleShapeX11 &connection()
{
    static BubbleShapeX11 x;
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

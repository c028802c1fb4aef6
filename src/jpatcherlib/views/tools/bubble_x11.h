// What the bubbles ask of the X server directly (C++ only, for the
// program's own views; not in the plug-in table). Main thread.
#pragma once

#include <vector>

// Lets the pointer pass through the native window to whatever lies below
// it: the toolkit only leaves the pointer's events out of a window that
// ignores clicks, and such a window under the pointer would still make the
// window below feel the pointer leave. Nothing without a display.
void x11_pass_pointer_through(unsigned long window);

// One rectangle of a window's shape, in the window's pixels.
struct BubbleShapeRect {
    int x, y, width, height;
};
// Cuts the native window to the rectangles, so that only what the bubble
// draws covers what lies below (no compositing is needed for the bubble's
// corners and the inside of its circle to show through). Nothing without a
// display.
void x11_set_window_shape(unsigned long window, const std::vector<BubbleShapeRect> &rects);

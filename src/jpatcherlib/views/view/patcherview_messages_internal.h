// The patcher view's messages that the box views' services send, in the
// shapes every view answers (the editing view and the tests' stand-in).
// Not offered to plug-ins; may change. C++ only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"

// "canvastoscreen" (double *x, double *y, int32_t *sx, int32_t *sy): the
// screen point of a canvas point; false when the view cannot tell (no
// editing component).
inline bool patcherview_canvastoscreen(t_object *view, double x, double y, int32_t &sx, int32_t &sy)
{
    sx = INT32_MIN;
    sy = INT32_MIN;
    if (view)
        object_method(view, gensym("canvastoscreen"), &x, &y, &sx, &sy);
    return sx != INT32_MIN;
}

// "boxcomponent" (box, juce::Component **out): the component showing the
// box in the view, or null.
inline juce::Component *patcherview_boxcomponent(t_object *view, t_object *box)
{
    juce::Component *c = nullptr;
    if (view)
        object_method(view, gensym("boxcomponent"), box, &c);
    return c;
}

// "patchercontentcomponent" (juce::Component **out): the view's content
// component, the one that receives the mouse, or null.
inline juce::Component *patcherview_contentcomponent(t_object *view)
{
    juce::Component *c = nullptr;
    if (view)
        object_method(view, gensym("patchercontentcomponent"), &c);
    return c;
}

// What the editing component asks of the tools it shows over a view and
// that live in their own files: the fading highlight over boxes, the
// disable screen and the box scaling tool; and what a view asks of its
// find: the search run again with its results. For the runtime's own
// layers, not offered to plug-ins; may change. C++ only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/base/types.h"
#include "core/kernel/seams/seam.h"
#include "jpatcherlib/patcher/geometry.h"

class PatcherComponent;

struct t_viewtools_seam {
    // Shows a highlight over the canvas rectangle of the component's view,
    // held until faded when hold is set, else fading by itself; returns
    // the highlight. Null: nothing is highlighted, null is returned.
    juce::Component *(*tinge)(PatcherComponent *c, const t_rect *rect, bool hold);
    // Lets a held highlight fade out. Null: it stays.
    void (*fadetinge)(juce::Component *tinge);
    // Puts a screen that swallows every click over the component, or takes
    // it away. Null: the view stays usable.
    void (*setdisabled)(PatcherComponent *c, bool disabled);
    // Shows the scaling tool over the selected boxes, or deletes the one
    // showing. Null: no scaling tool shows.
    void (*togglescale)(PatcherComponent *c);
};
inline constexpr const char *k_viewtools_seam_slots[] = {"tinge", "fadetinge", "setdisabled", "togglescale"};
ZUN_SEAM_DECLARE(viewtools, t_viewtools_seam)

struct t_viewfind_seam {
    // Runs the view's search again and gives its results in this patcher
    // (box ids; the view keeps them). Null: no results.
    void (*updatefind)(t_object *view, long *count, t_atom **results);
};
inline constexpr const char *k_viewfind_seam_slots[] = {"updatefind"};
ZUN_SEAM_DECLARE(viewfind, t_viewfind_seam)

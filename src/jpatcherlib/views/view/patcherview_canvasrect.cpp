// Which part of the canvas a patcher view shows, read and applied (its
// attribute "visiblecanvasrect" and the message "getvisiblecanvasrect"),
// the scrolling messages, the notices of both rectangles, the fading
// highlights over boxes (also for the find bar's Return key), and the
// editing component's focus, drag-and-drop state and disable screen.
#include "jpatcherlib/views/view/patcherview_internal.h"

#include <algorithm>
#include <vector>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/access/jpatcher_query.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/editing/viewtools_seam.h"

ZUN_SEAM_DEFINE(viewfind, t_viewfind_seam, k_viewfind_seam_slots)

namespace {

void notify_attribute(t_patcherview *x, const char *name)
{
    if (t_object *attr = object_attr_get((t_object *)x, gensym(name)))
        object_notify(x, gensym("attr_modified"), attr);
}

} // namespace

void patcherview_getvisiblecanvasrect(t_patcherview *x, t_rect *r)
{
    if (!r)
        return;
    *r = {0, 0, 0, 0};
    if (x && x->component && x->component->getViewport())
        *r = x->component->getVisibleCanvasRect();
}

// Zooms so that the rectangle fills the view (less the scroll bars it then
// needs), never below 1 when all of it would fit at more than 1, and puts
// its corner at the top left. A rectangle without area would zoom without
// end: it is refused.
t_err patcherview_setvisiblecanvasrect(t_patcherview *x, const t_rect *r)
{
    if (!r || r->width <= 0 || r->height <= 0)
        return -1;
    PatcherComponent *c = x->component;
    if (!c)
        return 0;
    PatcherViewport *viewport = c->getViewport();
    double span[4] = {0, 0, 0, 0};
    object_attr_getdouble_array((t_object *)x, gensym("viewspan"), 4, span);
    double w = viewport->getWidth(), h = viewport->getHeight(), t = viewport->getScrollBarThickness();
    double all = std::min(w / r->width, h / r->height);
    if (viewport->isHorizontalScrollBarShown() && (r->x > span[0] || span[0] + span[2] > r->x + r->width))
        h -= t;
    if (viewport->isVerticalScrollBarShown() && (r->y > span[1] || span[1] + span[3] > r->y + r->height))
        w -= t;
    double zoom = std::min(w / r->width, h / r->height);
    if (zoom < 1 && all > 1)
        zoom = 1;
    patcherview_set_zoomfactor((t_object *)x, zoom);
    int px = 0, py = 0;
    c->canvasToComponentPosition(c->getPatcherContentComponent(), r->x, r->y, px, py);
    viewport->setViewPosition(px, py);
    return 0;
}

void patcherview_scrollto(t_patcherview *x, t_pt *point, long animate)
{
    if (x && point && x->component)
        x->component->scrollViewportTo(point, animate != 0);
}

void patcherview_scrollviewtoshow(t_patcherview *x, t_rect *rect, long animate)
{
    if (x && rect && x->component)
        x->component->scrollViewportToShow(rect, animate != 0);
}

void patcherview_scrollselectedobjectsintoview(t_patcherview *x, long animate)
{
    if (x && x->component)
        x->component->scrollSelectedObjectsIntoView(animate != 0);
}

void patcherview_resizenotify(t_patcherview *x)
{
    notify_attribute(x, "rect");
}

void patcherview_visiblecanvasrectnotify(t_patcherview *x)
{
    notify_attribute(x, "visiblecanvasrect");
}

void *patcherview_tinge(t_patcherview *x, long count, t_atom *av, long scroll, long animate, long hold)
{
    if (!x || count == 0 || !av || !x->component || !x->patcher)
        return nullptr;
    std::vector<t_atom> boxes;
    for (long i = 0; i < count; i++) {
        t_object *o = jpatcher_boxfromatom(x->patcher, av + i);
        if (t_jbox *box = o ? jpatcher_getjboxfromobj(x->patcher, o) : nullptr) {
            boxes.emplace_back();
            atom_setobj(&boxes.back(), box);
        }
    }
    if (boxes.empty())
        return nullptr;
    t_rect span = {0, 0, 0, 0};
    jpatcher_boxspan(x->patcher, (t_object *)x, (long)boxes.size(), boxes.data(), &span);
    if (span.width <= 0 || span.height <= 0)
        return nullptr;
    juce::Component *highlight = x->component->tinge(&span, scroll != 0, animate != 0, hold != 0);
    return hold ? highlight : nullptr;
}

void patcherview_fadetinge(t_patcherview *x, juce::Component *highlight)
{
    if (x && x->component)
        x->component->fadeTinge(highlight);
}

// Each found box gets a highlight of its own, fading by itself.
void patcherview_findreturnkeypressed(t_patcherview *x)
{
    long count = 0;
    t_atom *results = nullptr;
    if (auto update = viewfind_seam().updatefind)
        update((t_object *)x, &count, &results);
    for (long i = 0; results && i < count; i++)
        patcherview_tinge(x, 1, results + i, 0, 1, 0);
}

t_ptr_int patcherview_dragactive(t_patcherview *x, long active)
{
    if (!x || !x->component)
        return 0;
    x->component->setDragAndDropActive(active != 0);
    return 0;
}

t_ptr_int patcherview_disableui(t_patcherview *x, long disable)
{
    if (x && x->component)
        x->component->setPatcherDisabled(disable != 0);
    return 0;
}

void patcherview_select(t_patcherview *x)
{
    if (x && x->component)
        x->component->grabKeyboardFocus();
}

// The web view component: making, placing, showing and hiding the native
// view of one box in one patcher view, and passing the box's operations on
// to its controller.
#include "jpatcherlib/web/box/MyWebComponent.h"

#include <algorithm>
#include <cmath>

#include "core/kernel/base/post.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"

namespace {

t_rect visible_canvas(t_object *view)
{
    t_rect r{};
    object_method(view, gensym("getvisiblecanvasrect"), &r);
    return r;
}

} // namespace

// The native view is made here only if the view is in a window already. Otherwise nativeWindow
// stays null, and a later placement, navigation or visibility change makes it.
MyWebComponent::MyWebComponent(t_jweb *b, t_object *v, juce::Component *)
    : juce::ComponentMovementWatcher(this), box(b), view(v)
{
    // Neither this component nor its children take clicks, so the mouse reaches what lies beneath
    // in the patcher view.
    setInterceptsMouseClicks(false, false);
    makeView();
}

MyWebComponent::~MyWebComponent()
{
    killItAll();
}

// ---- The native view.

void MyWebComponent::makeView()
{
    void *window = webnative_backend().window(view);
    if (!window)
        return;
    // Recorded before the placement below, which compares it with the current window and would
    // otherwise build the native view a second time.
    nativeWindow = window;
    createWebViewAndBundle();
    boxScreenRectChanged();
}

void MyWebComponent::createWebViewAndBundle()
{
    // The old page and the attachment to the top view go first. The next placement that finds a
    // top view attaches the box again.
    killItAll();
    t_webnative_callbacks cb = {box,
                                jweb_titlecallback,
                                jweb_resourcecallback,
                                jweb_historycallback,
                                jweb_errorcallback,
                                jweb_zunurlcallback,
                                jweb_gonecallback};
    native = webnative_backend().make(*this, cb);
    if (!native)
        object_error((t_object *)box, "error loading instance of cocoa bundle");
}

void MyWebComponent::attachTo(t_object *topview)
{
    // Placement calls this each time, so an unchanged top view must not attach the box again.
    if (attachedTopView == topview)
        return;
    if (attachedTopView)
        object_detach_byptr(box, attachedTopView);
    attachedTopView = topview;
    if (topview)
        object_attach_byptr(box, topview);
}

void MyWebComponent::killItAll()
{
    // nativeWindow keeps its value: placement in the same window then makes no new native view,
    // while navigate does.
    attachTo(nullptr);
    native.reset();
}

bool MyWebComponent::canShow() const
{
    return native || webnative_backend().window(view);
}

// ---- The box's operations.

void MyWebComponent::applyScrollbars()
{
    if (native)
        native->setScrollbars(box->w_scrollbars != 0);
}

void MyWebComponent::navigate(t_symbol *address)
{
    if (!address)
        return;
    // The helper ended since the page was made: this navigation starts a
    // new one.
    if (!native)
        makeView();
    if (!native)
        return;
    applyScrollbars();
    native->load(address->s_name);
    // Placed again after loading, as whether the page shows is decided there.
    boxScreenRectChanged();
}

void MyWebComponent::reload()
{
    if (native)
        native->reload();
}

void MyWebComponent::makeVisible()
{
    if (native && !native->isVisible())
        native->setVisible(true);
}

void MyWebComponent::makeInvisible()
{
    if (native && native->isVisible())
        native->setVisible(false);
}

void MyWebComponent::searchNext(const char *text)
{
    // Both directions share lastSearch: "foo" forward starts anew, "foo" backward then continues
    // from it, and "bar" starts anew again. Null is tested before the comparison, which needs a
    // real string.
    bool fresh = !hasLastSearch || !text || lastSearch != text;
    if (native && text)
        native->search(text, false, fresh);
    if (fresh && text) {
        lastSearch = text;
        hasLastSearch = true;
    }
}

void MyWebComponent::searchPrev(const char *text)
{
    bool fresh = !hasLastSearch || !text || lastSearch != text;
    if (native && text)
        native->search(text, true, fresh);
    if (fresh && text) {
        lastSearch = text;
        hasLastSearch = true;
    }
}

void MyWebComponent::copySelected()
{
    if (native)
        native->copySelected();
}

void MyWebComponent::recordMargins()
{
    t_rect canvas = visible_canvas(view), r{};
    jbox_get_rect_for_view((t_jbox *)box, view, &r);
    box->w_margins[0] = canvas.width - (r.x + r.width);
    box->w_margins[1] = canvas.height - (r.y + r.height);
}

// ---- Placement.

juce::RectangleList<int> MyWebComponent::visibleArea(juce::Component &c, bool includeSiblings)
{
    // Works outward from the component, in its own coordinates. A 100 by 100 component whose
    // parent shows only its upper 60 rows, with an opaque sibling over the left 30 columns, keeps
    // an area of 70 by 60.
    juce::RectangleList<int> area(c.getLocalBounds());
    juce::Component *child = &c;
    for (juce::Component *p = c.getParentComponent(); p && !area.isEmpty();
         child = p, p = p->getParentComponent()) {
        area.clipTo(c.getLocalArea(p, p->getLocalBounds()));
        if (!includeSiblings)
            continue;
        // Later children are drawn in front, so only those after the branch being climbed can
        // cover it.
        for (int i = p->getIndexOfChildComponent(child) + 1; i < p->getNumChildComponents(); i++) {
            juce::Component *s = p->getChildComponent(i);
            if (s->isVisible() && s->isOpaque())
                area.subtract(c.getLocalArea(p, s->getBounds()));
        }
    }
    return area;
}

void MyWebComponent::boxScreenRectChanged()
{
    // Resizing the box below can move this component and call back here; the flag ends that inner
    // call at once.
    if (placing)
        return;
    void *window = webnative_backend().window(view);
    if (!window)
        return;
    if (window != nativeWindow) {
        nativeWindow = window;
        createWebViewAndBundle();
        jbox_redraw((t_jbox *)box);
    }
    t_object *topview = patcherview_get_topview(view);
    if (!getTopLevelComponent() || !topview)
        return;
    // Done before the visibility test, so the box is a client of the top view even while that is
    // hidden. The lock test below reads attachedTopView.
    attachTo(topview);
    if (!patcherview_get_visible(topview))
        return;
    if (box->w_autosize) {
        // Filling the visible canvas to the right and below, at least 80 by 60.
        t_rect canvas = visible_canvas(view), r{};
        jbox_get_rect_for_view((t_jbox *)box, view, &r);
        t_rect sized = r;
        // With the canvas at 0 and 500 wide, a box at 100 with margin 50 becomes 350 wide; with
        // margin 400 the result would be 0, so it gets 80.
        sized.width = std::max(80.0, canvas.width - (r.x - canvas.x) - box->w_margins[0]);
        sized.height = std::max(60.0, canvas.height - (r.y - canvas.y) - box->w_margins[1]);
        if (sized.width != r.width || sized.height != r.height) {
            placing = true;
            jbox_set_rect_for_view((t_jbox *)box, view, &sized);
            placing = false;
        }
    }
    if (!native)
        return;
    // The native view takes one rectangle, the bounds of the visible area. A sibling covering just
    // the middle of the box therefore doesn't shrink it.
    juce::Rectangle<int> frame = visibleArea(*this, true).getBounds();
    if (frame.isEmpty()) {
        native->setVisible(false);
        return;
    }
    native->setFrame(frame);
    bool show = box->w_url == box->w_shownurl && patcherview_get_locked(attachedTopView) && !jweb_ishidden(box);
    native->setVisible(show);
}

void MyWebComponent::componentMovedOrResized(bool wasMoved, bool wasResized)
{
    if (wasMoved || wasResized)
        boxScreenRectChanged();
}

void MyWebComponent::componentPeerChanged()
{
    boxScreenRectChanged();
}

void MyWebComponent::componentVisibilityChanged()
{
    // Only for a component that has not yet had a window; a page torn down later is not remade by
    // a visibility change.
    if (!nativeWindow)
        makeView();
}

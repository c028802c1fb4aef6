// The frame of a patcher window: its layout (message bar, find bar, editing
// component, toolbar), the find bar shown without moving the boxes on the
// screen, the toolbar's visibility and state, and the obtrusive errors in
// the message bar with what clicks on it do. The patcher view makes it and
// calls it.
#include "jpatcherlib/views/frame/PatcherFrameComponent.h"

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/views/console/reveal_seam.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/editing/PatcherViewport.h"
#include "jpatcherlib/views/frame/PatcherToolbarComponent.h"

namespace {

// Stacks four components in resized(): the message bar and the find bar take their heights from
// the top, the toolbar from the bottom, and the editing component gets the rest. Methods that show
// or hide a part call resized() themselves, while a new height of the message bar arrives through
// componentMovedOrResized(). The error methods ask the patcher for the current error at each call,
// so none is kept here. The toolbar may be missing, so the methods that use it check for it first.
t_jpatcher *patcher_of(t_object *view)
{
    return view ? patcherview_get_patcher(view) : nullptr;
}

} // namespace

PatcherFrameComponent::PatcherFrameComponent(t_object *v) : view(v)
{
    setWantsKeyboardFocus(false);
    juce::Component *c = nullptr;
    // The view answers by writing its component through the pointer; c starts as null so that a
    // missing answer can be noticed.
    object_method(view, gensym("patchercomponent"), &c);
    jassert(c);
    editing = c;
    if (editing)
        addAndMakeVisible(c);
    // The find bar comes later: its place is held by a hidden stand-in.
    find = std::make_unique<juce::Component>("find");
    addChildComponent(find.get());
    toolbar = std::make_unique<PatcherToolbarComponent>(view);
    if (toolbar->getNumItems() > 0) {
        addChildComponent(toolbar.get());
        toolbar->setVisible(object_attr_getlong(view, gensym("toolbarvisible")) != 0);
    } else {
        // A toolbar without items is dropped, and the view's attribute is set to 0 to agree with
        // what the frame shows.
        toolbar.reset();
        object_attr_setlong(view, gensym("toolbarvisible"), 0);
    }
    messageBar = std::make_unique<MessageBarComponent>();
    messageBar->addListener(this);
    addAndMakeVisible(messageBar.get());
    messageBar->addComponentListener(this);
    notifyLocked();
}

PatcherFrameComponent::~PatcherFrameComponent()
{
    messageBar->removeListener(this);
    messageBar->removeComponentListener(this);
    // The editing component belongs to the view and may be deleted or placed in another parent by
    // now; it is detached only while it is still a child here.
    if (editing && editing->getParentComponent() == this)
        removeChildComponent(editing.getComponent());
}

bool PatcherFrameComponent::isFullScreen() const
{
    auto *w = dynamic_cast<juce::ResizableWindow *>(getTopLevelComponent());
    return w && w->isFullScreen();
}

void PatcherFrameComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const int f = find && find->isVisible() ? k_findHeight : 0;
    const int m = messageBar ? messageBar->getHeight() : 0;
    // In full screen the toolbar gets height 0 but keeps its visible flag, so it returns with the
    // next layout outside full screen.
    const int t = isToolbarVisible() && !isFullScreen() ? toolbarHeight : 0;
    // Only the width can change here. If it does, componentMovedOrResized() runs this method once
    // more, and that inner call finds the size already right, which ends the recursion.
    if (messageBar)
        messageBar->setSize(w, m);
    if (find)
        find->setBounds(0, m, w, f);
    // With h 600 and all three bars showing at 26 each, the editing component starts at 52 and is
    // 522 high.
    if (editing)
        editing->setBounds(0, f + m, w, h - t - f - m);
    if (toolbar)
        toolbar->setBounds(0, h - t, w, t);
}

void PatcherFrameComponent::componentMovedOrResized(juce::Component &c, bool, bool wasResized)
{
    if (&c == messageBar.get() && wasResized)
        resized();
}

void PatcherFrameComponent::setFindVisible(bool visible, bool)
{
    if (!find)
        return;
    auto *component = dynamic_cast<PatcherComponent *>(editing.getComponent());
    bool was = find->isVisible();
    // The scroll position is read before resized(), which may change it by giving the viewport a
    // new size.
    int x = component ? component->getViewport()->getViewPositionX() : 0;
    int y = component ? component->getViewport()->getViewPositionY() : 0;
    find->setVisible(visible);
    resized();
    if (was == visible || !component)
        return;
    t_pt to = {0, 0};
    // Showing the bar pushes the editing component down by 26, so the content must scroll 26
    // further: from y 100 to 126, and back to 100 when the bar is hidden.
    component->componentPositionToCanvas(component->getPatcherContentComponent(), x,
                                         visible ? y + k_findHeight : y - k_findHeight, to.x, to.y);
    component->scrollViewportTo(&to, false);
}

void PatcherFrameComponent::setToolbarVisible(bool visible)
{
    if (!toolbar)
        return;
    toolbar->setVisible(visible);
    resized();
}

bool PatcherFrameComponent::isToolbarVisible() const
{
    return toolbar && toolbar->isVisible();
}

int PatcherFrameComponent::getCurrentToolbarHeight() const
{
    return isToolbarVisible() ? toolbarHeight : 0;
}

void PatcherFrameComponent::setActive(bool flag)
{
    if (flag == active)
        return;
    active = flag;
    if (toolbar)
        toolbar->setActive(flag);
}

void PatcherFrameComponent::invalidateToolbar()
{
    if (toolbar)
        toolbar->updateToolbar();
}

void PatcherFrameComponent::toolbarChanged()
{
    if (toolbar)
        toolbar->toolbarChanged();
}

void PatcherFrameComponent::notifyLocked()
{
    if (!toolbar)
        return;
    toolbar->setStyle(juce::Toolbar::iconsOnly);
    resized();
}

void PatcherFrameComponent::updateObtrusiveErrors()
{
    t_jpatcher *p = patcher_of(view);
    if (!p || !messageBar)
        return;
    t_object *o = nullptr;
    const char *text = nullptr;
    // Both results start as null, so without an error the bar gets empty texts and shrinks to
    // height 0.
    jpatcher_get_obtrusiveerror(p, 0, &o, &text, nullptr, nullptr);
    t_symbol *cls = o ? object_classname(o) : nullptr;
    messageBar->setMessage(cls ? juce::String::fromUTF8(cls->s_name) : juce::String(),
                           text ? juce::String::fromUTF8(text) : juce::String());
}

void PatcherFrameComponent::messageBarClicked(MessageBarComponent *)
{
    t_jpatcher *p = patcher_of(view);
    if (!p)
        return;
    t_object *o = nullptr;
    jpatcher_get_obtrusiveerror(p, 0, &o, nullptr, nullptr, nullptr);
    t_object *holder = nullptr;
    // Without a patcher that holds the object there is no place to show it, and the click does
    // nothing.
    if (!o || object_obex_lookup(o, gensym("#P"), &holder) != ERR_NONE || !holder)
        return;
    if (holder == (t_object *)p) {
        if (!zgetfn(view, gensym("tinge")))
            return;
        t_atom a;
        atom_setobj(&a, o);
        // Scrolled to and animated, not held: the highlight fades by itself.
        object_method(view, gensym("tinge"), (void *)1, &a, (void *)1, (void *)1, (void *)0);
        return;
    }
    if (auto show = reveal_seam().object_show)
        show(1, &o);
}

void PatcherFrameComponent::messageBarClearButtonClicked(MessageBarComponent *)
{
    // The bar keeps its text until updateObtrusiveErrors() is called.
    if (t_jpatcher *p = patcher_of(view))
        jpatcher_clear_obtrusiveerror(p, 0);
}

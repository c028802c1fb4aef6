// The native top-level window of a window object: a document window with
// the native title bar that the window manager draws, placed by the
// cascade, titled and coloured from its owner, showing the owner's
// component, and telling the owner and the zun object about activation.
#include "jpatcherlib/views/windows/jwind_internal.h"
#include "jpatcherlib/views/view/patcherview_internal.h"

#include <cmath>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/window_seam.h"
#include "jpatcherlib/views/input/jkeys_toolkit.h"
#include "jpatcherlib/views/menus/sysmenu_runtime.h"

bool jwind_inside_titleset = false;

namespace {

signed char s_cascade[6];   // windows placed in each cascade slot

t_object *zun_object_here()
{
    return gensym("zun")->s_thing;
}

// The owner's long attribute, or the default when it has none.
long owner_long(t_object *owner, const char *name, long def)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!owner || object_attr_getvalueof(owner, gensym(name), &ac, &av) != 0 || ac < 1) {
        sysmem_freeptr(av);
        return def;
    }
    long v = atom_getlong(av);
    sysmem_freeptr(av);
    return v;
}

void show_menubar(long on)
{
    if (auto show = window_seam().menubar_show)
        show(on);
}

} // namespace

long jwind_settingtitle(void)
{
    return jwind_inside_titleset ? 1 : 0;
}

const signed char *jwind_cascade_counters(void)
{
    return s_cascade;
}

ZunTopLevelWindow::ZunTopLevelWindow(t_jwind *j, t_object *o, juce::Point<int> content_size)
    : juce::DocumentWindow("", juce::Colours::white, juce::DocumentWindow::allButtons, false), jwind(j), owner(o)
{
    setLookAndFeel(&patcherview_lookandfeel());
    setWantsKeyboardFocus(false);
    setUsingNativeTitleBar(true);
    setDropShadowEnabled(false);
    setResizable(true, false);
    setResizeLimits(50, 50, 32768, 32768);
    setBounds(0, 0, 800, 600);
    menu_bar = sysmenu_newbarmodel((t_object *)j);
    showMenuBar(sysmenu_barshown());
    if (content_size.x > 0 && content_size.y > 0)
        setContentSize(content_size.x, content_size.y);
    addToDesktop(getDesktopWindowStyleFlags());
    learnFrame();
    takeCascadeSlot();
    updateTitle();
    updateDirty();
    updateBackgroundColor();
}

ZunTopLevelWindow::~ZunTopLevelWindow()
{
    cancelPendingUpdate();
    setMenuBar(nullptr);   // the bar's component goes before its model
    setVisible(false);
    clearContentComponent();   // the owner's component is the owner's
    clearCanon();
    if (isOnDesktop())
        removeFromDesktop();
    setLookAndFeel(nullptr);
}

// Once the window manager has told the frame it will give the window, the
// toolkit places the window's client area where it is asked to: it reads
// the frame's extents after each move it makes, so one move after the
// answer makes every later one count them.
void ZunTopLevelWindow::learnFrame()
{
    if (!jwind_native_requestframe(this))
        return;
    juce::Rectangle<int> bounds = getBounds();
    placing = true;
    setBounds(bounds.translated(1, 0));
    setBounds(bounds);
    placing = false;
}

// The slot whose counter is lowest, the first on ties; the window's top-left
// corner goes 25 pixels further in for each slot, inside the work area and
// the native frame.
void ZunTopLevelWindow::takeCascadeSlot()
{
    int slot = 0;
    for (int i = 1; i < 6; i++)
        if (s_cascade[i] < s_cascade[slot])
            slot = i;
    juce::Rectangle<int> area;
    if (auto *display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;
    juce::BorderSize<int> frame;
    if (auto *peer = getPeer())
        if (auto f = peer->getFrameSizeIfPresent())
            frame = *f;
    int step = 25 * slot + 25;
    cascade_corner = {area.getX() + frame.getLeft() + step, area.getY() + frame.getTop() + step};
    placing = true;
    setTopLeftPosition(cascade_corner);
    placing = false;
    s_cascade[slot]++;
    cascade = slot;
}

void ZunTopLevelWindow::clearCanon()
{
    if (cascade != k_nocascade)
        s_cascade[cascade]--;
    cascade = k_nocascade;
}

void ZunTopLevelWindow::setName(const juce::String &name)
{
    jwind_inside_titleset = true;   // the menu update ignores what this causes
    juce::DocumentWindow::setName(name);
    jwind_native_settitle(this, name);
    jwind_inside_titleset = false;
}

void ZunTopLevelWindow::updateTitle()
{
    t_symbol *title = owner ? object_attr_getsym(owner, gensym("title")) : nullptr;
    setName(juce::String::fromUTF8(title ? title->s_name : ""));
    setProxyIcon();
}

// The dirty state is kept; the native title bar here has no modified mark.
void ZunTopLevelWindow::updateDirty()
{
    bool dirty = owner_long(owner, "dirty", 0) != 0;
    if (dirty != dirty_shown)
        dirty_shown = dirty;
}

juce::Colour ZunTopLevelWindow::getOwnerBackgroundColor() const
{
    long ac = 0;
    t_atom *av = nullptr;
    juce::Colour c = juce::Colours::white;
    if (owner && object_attr_getvalueof(owner, gensym("bgcolor"), &ac, &av) == 0 && ac >= 4)
        c = juce::Colour::fromFloatRGBA((float)atom_getfloat(av), (float)atom_getfloat(av + 1),
                                        (float)atom_getfloat(av + 2), (float)atom_getfloat(av + 3));
    sysmem_freeptr(av);
    if (!canHaveTransparentBackground())
        c = c.withAlpha(1.0f);
    return c;
}

void ZunTopLevelWindow::updateBackgroundColor()
{
    juce::Colour c = getOwnerBackgroundColor();
    if (full_screen && isFullScreen() && c.isOpaque() != getBackgroundColour().isOpaque()) {
        juce::DocumentWindow::setFullScreen(false);
        setBackgroundColour(c);
        juce::DocumentWindow::setFullScreen(true);
        return;
    }
    setBackgroundColour(c);
}

void ZunTopLevelWindow::paint(juce::Graphics &g)
{
    juce::Colour c = getOwnerBackgroundColor();
    g.fillAll(c);
    if (canHaveTransparentBackground() && c.isOpaque() != getBackgroundColour().isOpaque())
        triggerAsyncUpdate();
}

void ZunTopLevelWindow::handleAsyncUpdate()
{
    updateBackgroundColor();
}

void ZunTopLevelWindow::resized()
{
    juce::DocumentWindow::resized();
    if (owner)
        if (auto *content = getContentComponent()) {
            int bar = getHeight() - getContentRect().getHeight();
            content->setBounds(0, bar, getWidth(), getHeight() - bar);
        }
}

juce::Rectangle<int> ZunTopLevelWindow::getContentRect() const
{
    juce::Component *bar = getMenuBarComponent();
    int height = bar && bar->isVisible() ? bar->getHeight() : 0;
    return {getX(), getY(), getWidth(), std::max(0, getHeight() - height)};
}

void ZunTopLevelWindow::setContentRect(juce::Rectangle<int> r)
{
    setBounds(r.withHeight(r.getHeight() + getHeight() - getContentRect().getHeight()));
}

void ZunTopLevelWindow::setContentSize(int width, int height)
{
    setSize(width, height + getHeight() - getContentRect().getHeight());
}

void ZunTopLevelWindow::showMenuBar(bool on)
{
    juce::Rectangle<int> content = getContentRect();
    setMenuBar(on ? menu_bar.get() : nullptr);
    setContentRect(content);
}

bool ZunTopLevelWindow::keyPressed(const juce::KeyPress &key)
{
    unsigned int state = 0;
    bool control = x11_modifier_state(state) && toolkit_modifiers_from_x11_state(state).control;
    return sysmenu_keypressed(key, control, (t_object *)jwind) || juce::DocumentWindow::keyPressed(key);
}

// The window manager's own placing of a new window (framing it, mapping
// it) leaves its client area where the cascade put it; only a move away
// from there gives the slot up.
void ZunTopLevelWindow::moved()
{
    juce::DocumentWindow::moved();
    if (!placing && getPosition() != cascade_corner)
        clearCanon();
}

void ZunTopLevelWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    bool now = isActiveWindow();
    jwind->active = now;
    if (now)
        if (t_object *zun = zun_object_here())
            object_attr_setobj(zun, gensym("activewindow"), (t_object *)jwind);
    if (owner)
        object_method(owner, gensym("activate"), (void *)(t_ptr_int)(now ? -1 : 0));
}

int ZunTopLevelWindow::getDesktopWindowStyleFlags() const
{
    int flags = juce::DocumentWindow::getDesktopWindowStyleFlags();
    if (plain_border)
        flags |= k_plainborder;
    if (floating)
        flags |= k_floating;
    return flags;
}

// The close button and the save question belong to the window's closing.
void ZunTopLevelWindow::closeButtonPressed()
{
    jwind_close((t_object *)jwind);
}

void ZunTopLevelWindow::applyTitleBar()
{
    if (plain_border || full_screen) {
        setUsingNativeTitleBar(false);
        setTitleBarHeight(0);
        setTitleBarButtonsRequired(0, false);
        return;
    }
    setUsingNativeTitleBar(true);
    setTitleBarButtonsRequired((has_close ? closeButton : 0) | (has_zoom ? maximiseButton : 0) |
                                   (has_minimize ? minimiseButton : 0),
                               false);
}

void ZunTopLevelWindow::recreateDesktopWindow()
{
    if (!isOnDesktop())
        return;
    if (recreate_disabled) {
        recreate_pending = true;
        return;
    }
    juce::Rectangle<int> bounds = getBounds();
    bool visible = isVisible();
    if (owner)
        object_method(owner, gensym("recreate_invis"));
    setVisible(false);
    bool back_to_full = full_screen && isFullScreen();
    if (back_to_full)
        juce::DocumentWindow::setFullScreen(false);
    removeFromDesktop();
    updateBackgroundColor();
    applyTitleBar();
    addToDesktop(getDesktopWindowStyleFlags());
    jwind_native_settitle(this, getName());
    if (back_to_full)
        juce::DocumentWindow::setFullScreen(true);
    setVisible(visible);
    if (owner)
        object_method(owner, gensym("recreate_vis"));
    setBounds(bounds.expanded(1));
    setBounds(bounds);
}

void ZunTopLevelWindow::setRecreateDisabled(bool on)
{
    recreate_disabled = on;
    if (!on && recreate_pending) {
        recreate_pending = false;
        recreateDesktopWindow();
    }
}

void ZunTopLevelWindow::setFloating(bool on)
{
    if (floating == on)
        return;
    floating = on;
    recreateDesktopWindow();
    setTopmost(on);
}

void ZunTopLevelWindow::setPlainBorder(bool on)
{
    if (plain_border == on)
        return;
    plain_border = on;
    recreateDesktopWindow();
}

void ZunTopLevelWindow::setFullScreen(bool on)
{
    full_screen = on;
    if (on && !plain_border)
        recreateDesktopWindow();
    juce::DocumentWindow::setFullScreen(on);
    if (!plain_border && !on)
        recreateDesktopWindow();
    show_menubar(on ? 0 : 1);
}

void ZunTopLevelWindow::setMaximize(bool on)
{
    juce::DocumentWindow::setFullScreen(on);
}

// Floating and topmost windows stay above the others.
void ZunTopLevelWindow::setTopmost(bool on)
{
    if (getPeer())
        setAlwaysOnTop(on || floating);
}

void ZunTopLevelWindow::makeVisible()
{
    if (!owner)
        return;
    juce::Rectangle<int> bounds = getBounds();
    juce::Component *content = nullptr;
    object_method(owner, gensym("getcomponent"), &content);
    if (content)
        setContentNonOwned(content, false);
    setBounds(bounds);
    setVisible(true);
    jwind_native_settitle(this, getName());   // in case the window was named before the server had it
    toFront(true);
    setBroughtToFrontOnMouseClick(!jwind_getactivelock());
}

void ZunTopLevelWindow::makeInvisible()
{
    setVisible(false);
    jwind_checkactive((t_object *)jwind);
    clearContentComponent();
    clearCanon();
}

// Moves the window so that its title bar lies on a monitor's work area,
// toward the monitor whose top-left corner is nearest.
void ZunTopLevelWindow::moveIfOffDisplay()
{
    auto *peer = getPeer();
    if (!peer)
        return;
    juce::BorderSize<int> frame;
    if (auto f = peer->getFrameSizeIfPresent())
        frame = *f;
    int top = frame.getTop();
    if (!plain_border && top == 0)
        top = 20;
    juce::Rectangle<int> bar(getX() - frame.getLeft(), getY() - top, getWidth() + frame.getLeftAndRight(), top);
    juce::RectangleList<int> areas;
    const auto &displays = juce::Desktop::getInstance().getDisplays().displays;
    for (const auto &d : displays)
        areas.add(d.userArea);
    if (areas.containsRectangle(bar) || displays.isEmpty())
        return;
    juce::Rectangle<int> monitor;
    double nearest = 1e9;
    for (const auto &d : displays) {
        double dist = d.userArea.getTopLeft().toDouble().getDistanceFrom(bar.getTopLeft().toDouble());
        if (dist < nearest) {
            nearest = dist;
            monitor = d.userArea;
        }
    }
    int dx = 0, dy = 0;
    if (monitor.getRight() < bar.getRight())
        dx = monitor.getRight() - bar.getRight();
    if (bar.getX() < monitor.getX())
        dx = monitor.getX() - bar.getX();
    if (monitor.getBottom() < bar.getBottom())
        dy = monitor.getBottom() - (bar.getBottom() + getHeight() / 2);
    if (bar.getY() < monitor.getY())
        dy = monitor.getY() - bar.getY();
    setTopLeftPosition(getX() + dx, getY() + dy);
}

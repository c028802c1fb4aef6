// Popup menus over the toolkit's: the menu record with its own look-and-feel
// for colours and font, the one hover listener all menus share, and showing
// a menu modally at a screen point.
#include "jpatcherlib/views/input/jpopupmenu.h"
#include "jpatcherlib/views/input/jpopupmenu_toolkit.h"

#include "core/kernel/base/console_runtime.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/patcher/box/jbox_contextmenu.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/views/input/jmouse.h"
#include "jpatcherlib/views/windows/modal_loop.h"
#include "jpatcherlib/views/windows/jwind_internal.h"
#include "jpatcherlib/views/view/patcherview_messages_internal.h"

namespace {

// Passes the highlighted item on to the shared callback.
class JPopupMenuListener : public PopupMenuListener {
public:
    void mouseOverMenuItem(const juce::PopupMenu &, const juce::String &text, int id, bool active, bool ticked,
                           bool separator) override
    {
        if (hover_callback)
            hover_callback(hover_data, text.toRawUTF8(), id, active, ticked, separator);
    }
    void setCallback(t_jpopupmenu_itemcallback fn, void *data)
    {
        hover_callback = fn;
        hover_data = data;
    }

private:
    t_jpopupmenu_itemcallback hover_callback = nullptr;
    void *hover_data = nullptr;
};

// The listener of every menu, for the whole run.
JPopupMenuListener &the_listener()
{
    static JPopupMenuListener listener;
    return listener;
}

// Gives the keyboard focus to the newest window on the desktop: the menu
// just shown.
void focus_menu_window()
{
    juce::Desktop &desktop = juce::Desktop::getInstance();
    if (desktop.getNumComponents() > 0)
        if (juce::Component *c = desktop.getComponent(desktop.getNumComponents() - 1))
            if (juce::ComponentPeer *peer = c->getPeer())
                peer->grabFocus();
}

juce::String text_of(const char *utf8)
{
    return juce::String::fromUTF8(utf8 ? utf8 : "");
}

} // namespace

JPopupMenuLookAndFeel::JPopupMenuLookAndFeel(const juce::PopupMenu *menu_, const PopupMenuListeners *listeners_)
    : font(juce::LookAndFeel_V4::getPopupMenuFont()), menu(menu_), listeners(listeners_)
{
}

void JPopupMenuLookAndFeel::drawPopupMenuItemWithOptions(juce::Graphics &g, const juce::Rectangle<int> &area,
                                                         bool highlighted, const juce::PopupMenu::Item &item,
                                                         const juce::PopupMenu::Options &options)
{
    if (highlighted && item.itemID != reported && menu && listeners) {
        reported = item.itemID;
        listeners->highlightedItemChanged(*menu, item.itemID, item.text, item.isEnabled, item.isTicked,
                                          item.isSeparator);
    } else if (!highlighted && item.itemID == reported && reported != 0 && menu && listeners) {
        // The item reported lost its highlight. Another item that gains it
        // is drawn in the same repaint; only when none did is nothing
        // highlighted, which is told after the repaint.
        juce::WeakReference<juce::LookAndFeel> self(this);
        const int lost = reported;
        juce::MessageManager::callAsync([self, lost] {
            if (auto *laf = dynamic_cast<JPopupMenuLookAndFeel *>(self.get()))
                laf->reportNoneIfStill(lost);
        });
    }
    juce::LookAndFeel_V4::drawPopupMenuItemWithOptions(g, area, highlighted, item, options);
}

void JPopupMenuLookAndFeel::reportNoneIfStill(int lost)
{
    if (reported != lost || !menu || !listeners)
        return;
    reported = 0;
    listeners->highlightedItemChanged(*menu, 0, {}, false, false, false);
}

JPopupMenuLookAndFeel &jpopupmenu_lookandfeel(t_jpopupmenu *x)
{
    if (!x->menu_look_and_feel) {
        x->menu_look_and_feel = std::make_unique<JPopupMenuLookAndFeel>(&x->menu, &x->listeners);
        x->menu.setLookAndFeel(x->menu_look_and_feel.get());
    }
    return *x->menu_look_and_feel;
}

t_jpopupmenu *jpopupmenu_create(void)
{
    auto x = std::make_unique<t_jpopupmenu>();
    x->listeners.addPopupMenuListener(&the_listener());
    return x.release();   // the caller's, until jpopupmenu_destroy
}

long jpopupmenu_destroy(t_jpopupmenu *x)
{
    if (!x)
        return 0;
    x->listeners.removePopupMenuListener(&the_listener());
    x->menu.setLookAndFeel(nullptr);
    std::unique_ptr<t_jpopupmenu> owned(x);
    return 0;
}

void jpopupmenu_clear(t_jpopupmenu *x)
{
    if (x)
        x->menu.clear();
}

void jpopupmenu_setitemcallback(t_jpopupmenu_itemcallback fn, void *data)
{
    the_listener().setCallback(fn, data);
}

void jpopupmenu_setcolors(t_jpopupmenu *x, t_jrgba text, t_jrgba background, t_jrgba highlightedtext,
                          t_jrgba highlightedbackground)
{
    if (!x)
        return;
    JPopupMenuLookAndFeel &laf = jpopupmenu_lookandfeel(x);
    laf.setColour(juce::PopupMenu::textColourId, juce_color_from_jrgba(&text));
    laf.setColour(juce::PopupMenu::backgroundColourId, juce_color_from_jrgba(&background));
    laf.setColour(juce::PopupMenu::highlightedTextColourId, juce_color_from_jrgba(&highlightedtext));
    laf.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce_color_from_jrgba(&highlightedbackground));
}

void jpopupmenu_setheadercolor(t_jpopupmenu *x, t_jrgba *color)
{
    if (x && color)
        jpopupmenu_lookandfeel(x).setColour(juce::PopupMenu::headerTextColourId, juce_color_from_jrgba(color));
}

void jpopupmenu_setfont(t_jpopupmenu *x, t_jfont *font)
{
    const juce::Font *f = jfont_get_juce_font(font);
    if (x && f)
        jpopupmenu_lookandfeel(x).setPopupMenuFont(*f);
}

void jpopupmenu_additem(t_jpopupmenu *x, int itemid, const char *text, t_jrgba *textcolor, int checked,
                        int disabled, t_jsurface *icon)
{
    if (!x)
        return;
    juce::Image image = jgraphics_image_surface_get_juce_image(icon);
    if (textcolor)
        x->menu.addColouredItem(itemid, text_of(text), juce_color_from_jrgba(textcolor), !disabled, checked != 0,
                                image);
    else
        x->menu.addItem(itemid, text_of(text), !disabled, checked != 0, image);
}

void jpopupmenu_addsubmenu(t_jpopupmenu *x, const char *name, t_jpopupmenu *submenu, int disabled)
{
    if (x && submenu)
        x->menu.addSubMenu(text_of(name), submenu->menu, !disabled);
}

void jpopupmenu_addseperator(t_jpopupmenu *x)
{
    if (x)
        x->menu.addSeparator();
}

void jpopupmenu_addheader(t_jpopupmenu *x, const char *text)
{
    if (x)
        x->menu.addSectionHeader(text_of(text));
}

void jpopupmenu_addownerdrawitem(t_jpopupmenu *, int, t_object *)
{
}

// Shows the menu modally attached to the screen area.
static int popup_at(t_jpopupmenu *x, juce::Rectangle<int> area, int defitemid)
{
    if (!x || area.isEmpty() || console_headless() || !juce::MessageManager::getInstanceWithoutCreating())
        return 0;
    // Every shown menu draws through a look-and-feel of its own, which is
    // how the hover reports reach the listeners.
    jpopupmenu_lookandfeel(x);
    // The toolkit closes a menu at once while none of the program's windows
    // has the focus (a plug-in's clock may show one with no window open):
    // then the menu's own window takes the focus as soon as it is up.
    if (!juce::Process::isForegroundProcess())
        juce::MessageManager::callAsync(focus_menu_window);
    // A window shown just before may still have notices waiting that would
    // dismiss the menu at its first event.
    jwind_dispatch_pending_x11_events();
    return modal_loop_showmenu(x->menu,
                               juce::PopupMenu::Options().withTargetScreenArea(area).withItemThatMustBeVisible(defitemid));
}

int jpopupmenu_popup(t_jpopupmenu *x, t_pt screen, int defitemid)
{
    return popup_at(x, juce::Rectangle<int>((int)screen.x, (int)screen.y, 1, 1), defitemid);
}

juce::Rectangle<int> jpopupmenu_nearbox_area(t_object *box, t_object *view)
{
    t_rect r = {};
    int32_t sx, sy;
    if (!box || jbox_get_rect_for_view((t_jbox *)box, view, &r) != 0 ||
        !patcherview_canvastoscreen(view, r.x, r.y, sx, sy))
        return {};
    return {sx, sy, (int)r.width, (int)r.height};
}

juce::Rectangle<int> jpopupmenu_abovebox_area(t_object *box, t_object *view, int dx)
{
    t_rect r = {};
    int32_t sx, sy;
    if (!box || jbox_get_rect_for_view((t_jbox *)box, view, &r) != 0 ||
        !patcherview_canvastoscreen(view, r.x + dx, r.y, sx, sy))
        return {};
    int x = sx + dx;   // the offset counts again, in screen pixels
    t_rect display = {};
    jmonitor_getdisplayrect_forpoint(1, t_pt{(double)x, (double)sy}, &display);
    return {x, sy, (int)r.width, std::max(1, (int)(display.height - (sy - display.y)))};
}

int jpopupmenu_popup_nearbox(t_jpopupmenu *x, t_object *box, t_object *view, int defitemid)
{
    return popup_at(x, jpopupmenu_nearbox_area(box, view), defitemid);
}

int jpopupmenu_popup_abovebox(t_jpopupmenu *x, t_object *box, t_object *view, int dx, int defitemid)
{
    return popup_at(x, jpopupmenu_abovebox_area(box, view, dx), defitemid);
}

void jpopupmenu_closeall(void)
{
    juce::PopupMenu::dismissAllActiveMenus();
}

t_jpopupmenu *jpopupmenu_from_boxmenu(const t_boxmenu *m)
{
    t_jpopupmenu *x = jpopupmenu_create();
    if (!x || !m)
        return x;
    jpopupmenu_setcolors(x, m->text, m->background, m->highlightedtext, m->highlightedbackground);
    if (t_jfont *font = jfont_create(m->fontname ? m->fontname->s_name : nullptr, JGRAPHICS_FONT_SLANT_NORMAL,
                                     JGRAPHICS_FONT_WEIGHT_NORMAL, m->fontsize)) {
        jpopupmenu_setfont(x, font);
        jfont_destroy(font);
    }
    for (long i = 0; i < m->count; i++) {
        t_symbol *item = m->items[i];
        if (!item || item == gensym("---")) {
            jpopupmenu_addseperator(x);
            continue;
        }
        long flags = m->flags ? m->flags[i] : 0;
        jpopupmenu_additem(x, (int)(i + 1), item->s_name, nullptr, (flags & JBOX_CONTEXTMENU_TICKED) != 0,
                           (flags & JBOX_CONTEXTMENU_DISABLED) != 0, nullptr);
    }
    return x;
}

long jpopupmenu_boxmenu_popup(t_object *box, t_object *view, const t_boxmenu *m)
{
    t_jpopupmenu *x = jpopupmenu_from_boxmenu(m);
    long chosen = jpopupmenu_popup_nearbox(x, box, view, 0);
    jpopupmenu_destroy(x);
    return chosen;
}

// Popup menus walked unshown through the toolkit's items: ids, texts, ticks,
// disabled and coloured items, separators, headers and copied submenus; one
// look-and-feel per menu for colours and font together; the hover callback
// that all menus share; a menu shown without a display chooses nothing; the
// areas menus attach to near and above a box; a box's context menu.
#include "jpatcherlib/views/input/jpopupmenu.h"
#include "jpatcherlib/views/input/jpopupmenu_toolkit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/patcher/box/jbox_contextmenu.h"
#include "offscreen_view.h"
#include "paint_box.h"
#include "patcher_fixtures.h"

namespace {

struct MenuDeleter {
    void operator()(t_jpopupmenu *m) const { jpopupmenu_destroy(m); }
};
using Menu = std::unique_ptr<t_jpopupmenu, MenuDeleter>;

Menu make_menu()
{
    return Menu(jpopupmenu_create());
}

// The top-level items of a menu, as the toolkit holds them.
std::vector<juce::PopupMenu::Item> items_of(const t_jpopupmenu *m)
{
    std::vector<juce::PopupMenu::Item> items;
    for (juce::PopupMenu::MenuItemIterator it(m->menu); it.next();)
        items.push_back(it.getItem());
    return items;
}

TEST(PopupMenu, ItemsSeparatorsHeadersAndSubmenusAsTheToolkitHoldsThem)
{
    Menu m = make_menu(), sub = make_menu();
    t_jrgba red = {1, 0, 0, 1};
    jpopupmenu_additem(sub.get(), 21, "Inner", nullptr, 0, 0, nullptr);
    jpopupmenu_addheader(m.get(), "Section");
    jpopupmenu_additem(m.get(), 1, "Plain", nullptr, 0, 0, nullptr);
    jpopupmenu_additem(m.get(), 2, "Ticked", nullptr, 1, 0, nullptr);
    jpopupmenu_additem(m.get(), 3, "Greyed", nullptr, 0, 1, nullptr);
    jpopupmenu_additem(m.get(), 4, "R\xc3\xb6t", &red, 0, 0, nullptr);
    jpopupmenu_addseperator(m.get());
    jpopupmenu_addsubmenu(m.get(), "More", sub.get(), 0);
    jpopupmenu_addownerdrawitem(m.get(), 9, nullptr);
    jpopupmenu_additem(sub.get(), 22, "Too late", nullptr, 0, 0, nullptr);   // the submenu was copied

    struct Expected {
        int id;
        const char *text;
        bool enabled, ticked, separator, header, coloured;
    };
    const Expected expected[] = {
        {0, "Section", false, false, false, true, false}, {1, "Plain", true, false, false, false, false},
        {2, "Ticked", true, true, false, false, false},   {3, "Greyed", false, false, false, false, false},
        {4, "R\xc3\xb6t", true, false, false, false, true}, {0, "", false, false, true, false, false},
        {0, "More", true, false, false, false, false},
    };
    std::vector<juce::PopupMenu::Item> items = items_of(m.get());
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); i++) {
        SCOPED_TRACE(i);
        const juce::PopupMenu::Item &item = items[i];
        const Expected &e = expected[i];
        EXPECT_EQ(item.itemID, e.id);
        EXPECT_EQ(item.text.toStdString(), e.text);
        EXPECT_EQ(item.isSeparator, e.separator);
        EXPECT_EQ(item.isSectionHeader, e.header);
        EXPECT_EQ(item.isTicked, e.ticked);
        if (!e.separator && !e.header) {
            EXPECT_EQ(item.isEnabled, e.enabled);
        }
        EXPECT_EQ(item.colour, e.coloured ? juce::Colour(255, 0, 0) : juce::Colour());
    }
    ASSERT_NE(items.back().subMenu, nullptr);
    EXPECT_EQ(items.back().subMenu->getNumItems(), 1);

    jpopupmenu_clear(m.get());
    EXPECT_EQ(m->menu.getNumItems(), 0);
}

TEST(PopupMenu, ColoursAndFontShareOneLookAndFeel)
{
    Menu m = make_menu();
    EXPECT_EQ(m->menu_look_and_feel, nullptr);
    t_jrgba text = {1, 0, 0, 1}, back = {0, 1, 0, 1}, htext = {0, 0, 1, 1}, hback = {1, 1, 0, 1}, head = {0, 1, 1, 1};
    jpopupmenu_setcolors(m.get(), text, back, htext, hback);
    JPopupMenuLookAndFeel *laf = m->menu_look_and_feel.get();
    ASSERT_NE(laf, nullptr);
    t_jfont *font = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD, 23);
    jpopupmenu_setfont(m.get(), font);
    jpopupmenu_setheadercolor(m.get(), &head);
    EXPECT_EQ(m->menu_look_and_feel.get(), laf);
    EXPECT_EQ(laf->findColour(0x1000600), juce::Colour(255, 0, 0));
    EXPECT_EQ(laf->findColour(0x1000700), juce::Colour(0, 255, 0));
    EXPECT_EQ(laf->findColour(0x1000800), juce::Colour(0, 0, 255));
    EXPECT_EQ(laf->findColour(0x1000900), juce::Colour(255, 255, 0));
    EXPECT_EQ(laf->findColour(0x1000601), juce::Colour(0, 255, 255));
    EXPECT_TRUE(laf->getPopupMenuFont().isBold());
    EXPECT_FLOAT_EQ(laf->getPopupMenuFont().getHeight(), jfont_get_juce_font(font)->getHeight());
    jfont_destroy(font);
}

// What the shared callback was told.
struct Heard {
    std::string text;
    long id = -1, active = -1, ticked = -1, separator = -1;
};

void hear(void *data, const char *text, long id, long active, long ticked, long separator)
{
    *(Heard *)data = {text, id, active, ticked, separator};
}

TEST(PopupMenu, EveryMenuReportsHoversToTheOneCallback)
{
    Menu first = make_menu(), second = make_menu();
    jpopupmenu_additem(first.get(), 7, "Seven", nullptr, 1, 0, nullptr);
    Heard heard;
    jpopupmenu_setitemcallback(hear, &heard);   // set for the second menu's sake: the first reports there too
    // The menu's look-and-feel reports what it draws highlighted, once per change.
    juce::Image canvas(juce::Image::ARGB, 100, 20, true);
    juce::Graphics g(canvas);
    JPopupMenuLookAndFeel &laf = jpopupmenu_lookandfeel(first.get());
    const juce::PopupMenu::Item seven = items_of(first.get()).front();
    laf.drawPopupMenuItemWithOptions(g, {0, 0, 100, 20}, false, seven, {});
    EXPECT_EQ(heard.id, -1);
    laf.drawPopupMenuItemWithOptions(g, {0, 0, 100, 20}, true, seven, {});
    EXPECT_EQ(heard.id, 7);
    EXPECT_EQ(heard.text, "Seven");
    EXPECT_EQ(heard.active, 1);
    EXPECT_EQ(heard.ticked, 1);
    EXPECT_EQ(heard.separator, 0);
    heard.id = -1;
    laf.drawPopupMenuItemWithOptions(g, {0, 0, 100, 20}, true, seven, {});
    EXPECT_EQ(heard.id, -1);
    // The highlight moving on to another item in the same repaint is one
    // report; leaving every item is a report of id 0, once the repaint is over.
    jpopupmenu_additem(first.get(), 8, "Eight", nullptr, 0, 0, nullptr);
    const juce::PopupMenu::Item eight = items_of(first.get()).back();
    laf.drawPopupMenuItemWithOptions(g, {0, 0, 100, 20}, false, seven, {});
    laf.drawPopupMenuItemWithOptions(g, {0, 0, 100, 20}, true, eight, {});
    EXPECT_EQ(heard.id, 8);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(heard.id, 8);
    laf.drawPopupMenuItemWithOptions(g, {0, 0, 100, 20}, false, eight, {});
    EXPECT_EQ(heard.id, 8);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(heard.id, 0);
    EXPECT_EQ(heard.text, "");
    EXPECT_EQ(heard.active + heard.ticked + heard.separator, 0);
    jpopupmenu_setitemcallback(nullptr, nullptr);
}

TEST(PopupMenu, WithoutADisplayNothingIsChosenAndANullMenuIsRefused)
{
    if (getenv("DISPLAY") && *getenv("DISPLAY"))
        GTEST_SKIP() << "with a display the menu would be shown";
    Menu m = make_menu();
    jpopupmenu_additem(m.get(), 1, "One", nullptr, 0, 0, nullptr);
    EXPECT_EQ(jpopupmenu_popup(m.get(), t_pt{10, 10}, 1), 0);
    EXPECT_EQ(jpopupmenu_popup(nullptr, t_pt{10, 10}, 1), 0);
    EXPECT_EQ(jpopupmenu_destroy(nullptr), 0);
    jpopupmenu_closeall();
}

TEST(PopupMenu, NearABoxItsRectangleAboveItTheOffsetCountsTwice)
{
    Patcher p(patcher_json({paintbox_json("obj-1", 40, 30, 60, 20)}));
    OffscreenView view(p, 400, 300);
    t_object *box = (t_object *)box_with_id(p, "obj-1");
    juce::Component *content = view.component().getPatcherContentComponent();
    juce::Rectangle<int> near = jpopupmenu_nearbox_area(box, view);
    juce::Point<int> corner = content->localPointToGlobal(juce::Point<int>(40, 30));
    EXPECT_EQ(near, juce::Rectangle<int>(corner.x, corner.y, 60, 20));
    // At zoom 1 an offset of -60 moves the menu's left edge 120 pixels.
    EXPECT_EQ(jpopupmenu_abovebox_area(box, view, -60).getX(), near.getX() - 120);
    EXPECT_EQ(jpopupmenu_abovebox_area(box, view, -60).getY(), near.getY());
    // At zoom 2, scrolled back to the canvas origin, the corner is twice as far.
    view.set_zoom(2);
    t_pt origin = {0, 0};
    view.component().scrollViewportTo(&origin, false);
    EXPECT_EQ(jpopupmenu_nearbox_area(box, view).getPosition(),
              content->localPointToGlobal(juce::Point<int>()) + juce::Point<int>(80, 60));
    // A view that cannot place the box gives no area, and no menu shows.
    EXPECT_TRUE(jpopupmenu_nearbox_area(box, nullptr).isEmpty());
    Menu menu = make_menu();
    jpopupmenu_additem(menu.get(), 1, "one", nullptr, 0, 0, nullptr);
    EXPECT_EQ(jpopupmenu_popup_nearbox(menu.get(), box, nullptr, 1), 0);
}

TEST(PopupMenu, ABoxsContextMenuNumbersItsItemsSeparatorsIncluded)
{
    t_symbol *items[] = {gensym("one"), gensym("---"), gensym("two"), gensym("three")};
    long flags[] = {JBOX_CONTEXTMENU_TICKED, 0, JBOX_CONTEXTMENU_DISABLED, 0};
    t_boxmenu request = {items, flags, 4, nullptr, 10.5, {0, 0, 0, 1}, {0.9, 0.9, 0.9, 1}, {0, 0, 0, 1},
                         {0.98, 0.82, 0.05, 1}};
    Menu m(jpopupmenu_from_boxmenu(&request));
    std::vector<juce::PopupMenu::Item> shown = items_of(m.get());
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].itemID, 1);
    EXPECT_TRUE(shown[0].isTicked);
    EXPECT_TRUE(shown[1].isSeparator);   // the separator takes id 2
    EXPECT_EQ(shown[2].itemID, 3);
    EXPECT_FALSE(shown[2].isEnabled);
    EXPECT_EQ(shown[3].itemID, 4);
    EXPECT_EQ(shown[3].text.toStdString(), "three");
    // One look-and-feel with the colours and the 10.5 font.
    ASSERT_NE(m->menu_look_and_feel, nullptr);
    EXPECT_EQ(m->menu_look_and_feel->findColour(juce::PopupMenu::highlightedBackgroundColourId),
              juce::Colour(250, 209, 13));
    EXPECT_NEAR(m->menu_look_and_feel->getPopupMenuFont().getHeight(), 10.5, 3);
}

} // namespace

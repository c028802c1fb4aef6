// The cell components of kinds 1, 3, 4 and 5 with a recording client: a
// check box ticked by its value, its click framed by one begin and one end
// and the same state sending nothing, even when the client drops the table
// while it hears the value; a slider's moves sent unframed; a colour cell
// painted over its board, its picker's drags framed once and an unchanged
// picker sending nothing, one picker at a time; the indexed and plain menus
// and the font menu's items, ids and choices; the menu marks' pixels.
#include "jpatcherlib/views/dataview/tablecells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cell_fixture.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/seams/window_seam.h"
#include "jpatcherlib/views/colourpicker/ColourSelectorWithSwatches.h"
#include "jpatcherlib/views/colourpicker/JColourSelectorParts.h"
#include "jpatcherlib/views/dataview/CheckBoxCustomComponent.h"
#include "jpatcherlib/views/dataview/ColorCustomComponent.h"
#include "jpatcherlib/views/dataview/MenuCustomComponent.h"
#include "jpatcherlib/views/dataview/SliderCustomComponent.h"
#include "mouse_events.h"
#include "seam_scope.h"
#include "toolkit_loop.h"

namespace {

// The cells' menus answered by the test: the items seen, the id chosen.
struct MenuAnswer {
    // The fields are copied out of the toolkit's item, so a test can still read them after the
    // hook has returned and the menu is gone.
    struct Item {
        int id;
        std::string text;
        bool ticked, enabled, separator, header;
    };
    explicit MenuAnswer(int choose) : choose(choose)
    {
        // The hook holds this object's address, so a MenuAnswer must stay in place and outlive
        // every menu it answers. The destructor clears the hook and restores no earlier one, so
        // two of these must not overlap.
        tablecell_setmenuhook([this](juce::PopupMenu &menu, const juce::PopupMenu::Options &) {
            shown++;
            // Only the last menu is kept, while `shown` goes on counting all of them.
            items.clear();
            for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
                const juce::PopupMenu::Item &i = it.getItem();
                items.push_back({i.itemID, i.text.toStdString(), i.isTicked, i.isEnabled, i.isSeparator,
                                 i.isSectionHeader});
            }
            // The member is read when the menu opens, not when the hook is set, so a test can
            // assign `choose` between two menus and needs only one MenuAnswer.
            return this->choose;
        });
    }
    ~MenuAnswer() { tablecell_setmenuhook(nullptr); }
    const Item *find(const std::string &text) const
    {
        // The first item with this text wins. The pointer goes into `items`, so it is good only
        // until the next menu is shown, which clears the vector.
        for (const Item &i : items)
            if (i.text == text)
                return &i;
        return nullptr;
    }
    int choose;
    int shown = 0;
    std::vector<Item> items;
};

// The pickers shown by the test: what the script does while one is "up".
struct PickerScript {
    explicit PickerScript(std::function<void(JColourSelector &)> script)
    {
        // The script runs inside the call that shows the picker, so a test's whole picker session
        // is over when the cell's mouseDown or returnKeyPressed returns.
        JColourSelector::setShowHook([this, script](JColourSelector &picker, juce::Component *) {
            shown++;
            script(picker);
            // Whatever the script left queued is delivered here, before the cell's code goes on
            // after the picker, so late changes still fall inside the edit.
            run_messages();
            return 0;
        });
    }
    ~PickerScript() { JColourSelector::setShowHook(nullptr); }
    int shown = 0;
};

TEST(CheckBoxCell, ShowsItsValueAndSendsAClickFramedOnceAndTheSameStateNever)
{
    CellTable t(1);
    t.row.value = {L(5)};
    t.refresh();
    auto &box = t.cell<CheckBoxCustomComponent>();
    EXPECT_TRUE(box.getButton().getToggleState()) << "5 is ticked";
    // sent() hands over the lines recorded so far and starts afresh, which the later checks for an
    // empty list rely on. Here it shows that ticking the box by a refresh tells the client
    // nothing.
    EXPECT_EQ(t.sent(), Lines{});
    // The button goes from ticked to unticked, so the client hears 0 although the row held 5: a
    // click sends the new state and not a change of the old number.
    Click(box.getButton()).click({5, 5});
    EXPECT_FALSE(box.getButton().getToggleState());
    EXPECT_EQ(t.sent(), (Lines{"begin", "value L:0", "end"}));
    // The same state again, as a refresh or a toggle to it: nothing.
    box.getButton().setToggleState(false, juce::sendNotification);
    // The row now agrees with the button, which the click left off, so this refresh finds no state
    // to change.
    t.row.value = {L(0)};
    t.refresh();
    EXPECT_EQ(t.sent(), Lines{});
    // The return key does the work of a click: the button is off, so it goes on and 1 is sent in a
    // frame of its own.
    EXPECT_TRUE(box.returnKeyPressed());
    EXPECT_EQ(t.sent(), (Lines{"begin", "value L:1", "end"}));
}

TEST(CheckBoxCell, AClientThatDropsTheTableWhileItHearsTheValueStillHearsOneEnd)
{
    CellTable t(1);
    // The pointer is taken now because the callback needs it in the middle of the click, both to
    // find the patcher view and to delete the component.
    DataViewComponent *view = &t.view();
    t.row.on_value = [&] {
        // The client rebuilds its view: the table and its cells go.
        jdataview_patcherinvis(t.table, view->getPatcherView());
        // The cell that is just sending its value belongs to this view, so it no longer exists
        // when the callback returns to it.
        delete view;
        t.row.on_value = nullptr;
    };
    auto &box = t.cell<CheckBoxCustomComponent>();
    // The press may take the button away: it is released only while it is
    // there, as the toolkit's pointer does.
    juce::Component::SafePointer<juce::Component> button(&box.getButton());
    Click click(box.getButton());
    click.press({5, 5});
    if (button)
        click.release();
    // The end has to be sent without touching the deleted cell. If it were missing, the client
    // would be left with an open change; if it came twice, it would close one that was never
    // begun.
    EXPECT_EQ(t.sent(), (Lines{"begin", "value L:1", "end"}));
}

TEST(SliderCell, MovesAreSentWithoutTheFrameOfAChange)
{
    CellTable t(3, SliderCustomComponent::OPTION_UNITRANGE | SliderCustomComponent::OPTION_NOTEXTBOX);
    t.row.value = {F(0.25)};
    t.refresh();
    auto &cell = t.cell<SliderCustomComponent>();
    // The maximum of 1 comes from OPTION_UNITRANGE, and 0.25 lies inside that range, so the slider
    // shows it unclipped.
    EXPECT_DOUBLE_EQ(cell.getSlider().getMaximum(), 1.0);
    EXPECT_DOUBLE_EQ(cell.getSlider().getValue(), 0.25);
    run_messages();
    t.sent();   // the slider's own notice of the value read
    // A synchronous notification reaches the listeners before setValue returns, so the line can be
    // checked without running messages.
    cell.getSlider().setValue(0.75, juce::sendNotificationSync);
    EXPECT_EQ(t.sent(), (Lines{"value F:0.75"}));
}

TEST(ColourCell, PaintsItsColourOverTheBoardAndKeepsItForFewerThanThreeNumbers)
{
    struct Case {
        const char *what;
        std::vector<t_atom> value;
        bool translucent;
    };
    const Case cases[] = {
        {"three numbers: opaque", {F(1), F(0), F(0)}, false},
        {"alpha 0.5: the board shows through", {F(1), F(0), F(0), F(0.5)}, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Each case gets its own table, so a colour kept from the case before cannot make this one
        // pass.
        CellTable t(4);
        t.row.value = k.value;
        t.refresh();
        auto &cell = t.cell<ColorCustomComponent>();
        juce::Image shot = snapshot(cell);
        // Two neighbouring squares of the board, inside the frame.
        juce::Colour a = shot.getPixelAt(5, 5), b = shot.getPixelAt(15, 5);
        // Which of the two squares is grey depends on where the board starts, so the darker red
        // decides it and the test does not fix the pattern's phase.
        if (k.translucent) {
            // Half red over the board's grey 0xdd and over white.
            juce::Colour grey = a.getRed() < b.getRed() ? a : b, white = a.getRed() < b.getRed() ? b : a;
            // At alpha 0.5 over grey 221, red is (255 + 221) / 2 = 238 and green is (0 + 221) / 2,
            // about 110. Over white, red stays 255 and green is about 127. The tolerance of 2
            // absorbs rounding.
            EXPECT_NEAR(grey.getRed(), 238, 2);
            EXPECT_NEAR(grey.getGreen(), 110, 2);
            EXPECT_NEAR(white.getRed(), 255, 2);
            EXPECT_NEAR(white.getGreen(), 127, 2);
        } else {
            EXPECT_EQ(a, juce::Colours::red);
            EXPECT_EQ(b, juce::Colours::red);
        }
        // Read as a colour, these two numbers would turn the cell green with red 0, so a red of
        // 255 shows that the short list was ignored.
        t.row.value = {F(0), F(1)};
        t.refresh();
        EXPECT_EQ(cell.getColour().getRed(), 255) << "two numbers keep the colour";
    }
}

TEST(ColourCell, APickerDragSendsManyValuesInOneFrameAndAnUnchangedPickerNothing)
{
    CellTable t(4);
    t.row.value = {F(0), F(0), F(1), F(1)};
    t.refresh();
    auto &cell = t.cell<ColorCustomComponent>();
    {
        // The inner block ends this script before the next one is made. Its destructor clears the
        // hook, and if it ran later it would take away the hook of the drag below.
        PickerScript unchanged([](JColourSelector &) {});
        cell.mouseDown(mouse_event(cell, {5, 5}, {}));
        EXPECT_EQ(unchanged.shown, 1);
        EXPECT_EQ(t.sent(), Lines{});
    }
    PickerScript drag([](JColourSelector &picker) {
        ASSERT_NE(picker.getColourSpace(), nullptr);
        EXPECT_EQ(picker.getFlags(), ColorCustomComponent::k_pickerflags);
        Click c(*picker.getColourSpace());
        c.press({20, 20});
        for (float x : {40.0f, 60.0f, 80.0f}) {
            // Messages run before each move, so that a change queued by the last position can be
            // delivered by itself and is not merged with the next.
            run_messages();
            c.drag({x, 50});
        }
        c.release();
    });
    EXPECT_TRUE(cell.returnKeyPressed());
    Lines sent = t.sent();
    // Four lines are a begin, at least two values and an end, which proves that the drag sent more
    // than one value. It is an ASSERT because front() and back() need a list that is not empty.
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent.front(), "begin");
    EXPECT_EQ(sent.back(), "end");
    // Only value lines may stand between the first and the last, so no second frame can hide in
    // the middle.
    for (size_t i = 1; i + 1 < sent.size(); i++)
        EXPECT_EQ(sent[i].rfind("value F:", 0), 0u) << sent[i];
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "begin"), 1);
}

TEST(ColourCell, OnePickerAtATimeAndATableGoneWithItsPickerOpenEndsTheEditOnce)
{
    CellTable t(4);
    DataViewComponent *view = &t.view();
    auto *cell = &t.cell<ColorCustomComponent>();
    int calls = 0;
    PickerScript script([&](JColourSelector &picker) {
        // Were a second picker to open, it would run this same script again. The early return lets
        // the count record that without nesting further.
        if (++calls > 1)
            return;
        // The colour is changed and the messages are run before the view goes, so the edit has
        // already begun and there is an end to be owed.
        picker.setSV(0.5f, 0.5f);
        run_messages();
        // A second cell's picker while this one is open: none.
        ColorCustomComponent other(view, 0);
        other.mouseDown(mouse_event(other, {1, 1}, {}));
        EXPECT_TRUE(ColorCustomComponent::isPickerOpen());
        // The client drops its view while the picker is up.
        jdataview_patcherinvis(t.table, view->getPatcherView());
        // The hook still runs messages after this, with the picker alive and its cell deleted, so
        // a notice left in the queue must not reach the cell.
        delete view;
    });
    // `cell` dangles once this returns, so the checks below use only the table's record and the
    // static isPickerOpen().
    cell->mouseDown(mouse_event(*cell, {1, 1}, {}));
    EXPECT_EQ(calls, 1) << "the second picker opened";
    // The open state must be reset even though the cell that opened the picker is gone, or no
    // later cell could show one.
    EXPECT_FALSE(ColorCustomComponent::isPickerOpen());
    Lines sent = t.sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "begin");
    EXPECT_EQ(sent.back(), "end");
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "end"), 1);
}

TEST(MenuCell, AnIndexedMenuShowsItsItemOrNothingAndSetsTheIndexChosen)
{
    struct Case {
        long index;
        bool text;
    };
    // Index 2 names one of the five items, while 7 lies past the end and must leave the text area
    // blank.
    for (const Case &k : {Case{2, true}, Case{7, false}}) {
        SCOPED_TRACE(k.index);
        CellTable t(5, MenuCustomComponent::OPTION_INDEXED);
        t.row.menu = {S("zero"), S("one"), S("two"), S("three"), S("four")};
        t.row.value = {L(k.index)};
        t.refresh();
        auto &cell = t.cell<MenuCustomComponent>();
        juce::Image shot = snapshot(cell);
        // Only the first 80 columns count as text. The menu marks near the right edge have a
        // brightness of 100 / 255, about 0.39, and would pass for ink too. The snapshot must be at
        // least 80 wide, since a pixel outside the image reads as black.
        bool inked = false;
        for (int y = 0; y < shot.getHeight(); y++)
            for (int x = 0; x < 80; x++)
                inked = inked || shot.getPixelAt(x, y).getBrightness() < 0.5f;
        EXPECT_EQ(inked, k.text);
    }
    CellTable t(5, MenuCustomComponent::OPTION_INDEXED);
    t.row.menu = {S("zero"), S("one"), S("two"), S("three"), S("four")};
    // Item ids start at 1, because the toolkit returns 0 for a menu closed without a choice. Id 3
    // is therefore index 2, which is the number sent.
    MenuAnswer third(3);
    t.cell<MenuCustomComponent>().mouseDown(mouse_event(t.cell<MenuCustomComponent>(), {5, 5}, {}));
    EXPECT_EQ(third.items.size(), 5u);
    EXPECT_EQ(t.sent(), (Lines{"begin", "value L:2", "end"}));
}

TEST(MenuCell, ItemsOfThePlainMenuAndAOneItemMenuOpensNothing)
{
    CellTable t(5);
    // The separator uses up a position: "blue" is at index 2 and keeps id 3, so ids still map
    // straight back to the menu's entries.
    t.row.menu = {S("red"), S("-"), S("blue")};
    MenuAnswer blue(3);
    EXPECT_TRUE(t.cell<MenuCustomComponent>().returnKeyPressed());
    ASSERT_EQ(blue.items.size(), 3u);
    EXPECT_TRUE(blue.items[1].separator);
    EXPECT_EQ(blue.items[2].id, 3);
    EXPECT_EQ(t.sent(), (Lines{"begin", "value S:blue", "end"}));
    // The list is replaced without a refresh, so the cell has to ask for its items when it is
    // about to open and not rely on those of the first menu.
    t.row.menu = {S("only")};
    t.cell<MenuCustomComponent>().returnKeyPressed();
    EXPECT_EQ(blue.shown, 1) << "one item: no menu";
    EXPECT_EQ(t.sent(), Lines{});
}

// The font panel's lists, as the font panel keeps them.
struct FontLists {
    FontLists()
    {
        recent = dictionary_new();
        favourites = dictionary_new();
        // The functions below capture nothing and find the lists through this static pointer, so
        // only one FontLists may be alive at a time.
        s_lists = this;
        // Starting from a copy of the current seam leaves its other entries working; only the four
        // font panel calls are replaced.
        t_window_seam w = window_seam();
        w.fontpanel_addrecent = [](t_symbol *f) {
            // A null or empty name and a font already listed are passed over, so one font cannot
            // take two places, and two ids, in the menu.
            if (f && f != gensym("") && !dictionary_hasentry(s_lists->recent, f))
                dictionary_appendlong(s_lists->recent, f, 1);
        };
        w.fontpanel_addfavorite = [](t_symbol *f) { s_lists->added = f; };
        w.fontpanel_getrecent = [] { return s_lists->recent; };
        w.fontpanel_getfavorites = [] { return s_lists->favourites; };
        scope = std::make_unique<SeamScope<t_window_seam>>(window_seam_install, w);
    }
    ~FontLists()
    {
        // The former seam has to be back before the dictionaries are freed, or its functions would
        // hand out freed lists.
        scope.reset();
        object_free(recent);
        object_free(favourites);
    }
    static inline FontLists *s_lists = nullptr;
    t_dictionary *recent, *favourites;
    t_symbol *added = nullptr;
    std::unique_ptr<SeamScope<t_window_seam>> scope;
};

TEST(MenuCell, TheFontMenuListsRecentAndFavouriteFontsWithTheirIdsAndChoices)
{
    constexpr long options = MenuCustomComponent::OPTION_FONTMENU | MenuCustomComponent::OPTION_CLEAR;
    FontLists fonts;
    dictionary_appendlong(fonts.recent, gensym("Arial"), 1);
    dictionary_appendlong(fonts.favourites, gensym("Geneva"), 1);
    CellTable t(5, options);
    t.row.value = {S("Courier")};
    MenuAnswer clear(MenuCustomComponent::k_clear);
    t.cell<MenuCustomComponent>().popupMenu();
    struct Expected {
        const char *text;
        int id;
        bool ticked;
    };
    // Recent fonts count up from 3, after the two commands, and favourites from 1000. Courier is
    // put into neither list by this test, yet it is expected among the recent fonts as id 4,
    // ticked because it is the cell's value.
    const Expected expected[] = {{"Show Fonts", 1, false}, {"Clear", 2, false},     {"Arial", 3, false},
                                 {"Courier", 4, true},     {"Geneva", 1000, false}, {"Add \"Courier\" to Favorites", 2000, false}};
    for (const Expected &e : expected) {
        const MenuAnswer::Item *item = clear.find(e.text);
        ASSERT_NE(item, nullptr) << e.text;
        EXPECT_EQ(item->id, e.id) << e.text;
        EXPECT_EQ(item->ticked, e.ticked) << e.text;
    }
    // A separator stands before the item adding the font.
    auto add = std::find_if(clear.items.begin(), clear.items.end(), [](auto &i) { return i.id == 2000; });
    // The next line looks at the item before this one, which does not exist if `add` is the first.
    ASSERT_NE(add, clear.items.begin());
    EXPECT_TRUE((add - 1)->separator);
    EXPECT_EQ(t.sent(), (Lines{"begin", "value S:", "end"}));

    struct Choice {
        int id;
        Lines sent;
    };
    // With one favourite, 1000 is index 0 and 1999 would be index 999, beyond the list. Adding a
    // favourite changes the font panel and not the cell, so 2000 sends the frame alone.
    const Choice choices[] = {{1000, {"begin", "value S:Geneva", "end"}},
                              {3, {"begin", "value S:Arial", "end"}},
                              {2000, {"begin", "end"}},
                              {1999, {"begin", "end"}}};   // no such favourite: no value
    for (const Choice &c : choices) {
        SCOPED_TRACE(c.id);
        clear.choose = c.id;
        t.cell<MenuCustomComponent>().popupMenu();
        EXPECT_EQ(t.sent(), c.sent);
    }
    // The font added is the row's own value, although Geneva and Arial were sent before it.
    // Symbols are unique for each name, so comparing pointers is enough.
    EXPECT_EQ(fonts.added, gensym("Courier"));
}

TEST(MenuCell, AFontNameTooLongForTheAddItemIsCutOnACharacter)
{
    FontLists fonts;
    std::string name;
    // This makes 800 bytes, well beyond the 511 allowed for the whole item. The fixed words take 5
    // bytes before the name and 14 after it, which leaves the name at most 492.
    for (int i = 0; i < 400; i++)
        name += "\xc3\xa9";   // two bytes each
    CellTable t(5, MenuCustomComponent::OPTION_FONTMENU);
    t.row.value = {S(name.c_str())};
    MenuAnswer none(0);
    t.cell<MenuCustomComponent>().popupMenu();
    const MenuAnswer::Item *add = nullptr;
    for (const MenuAnswer::Item &i : none.items)
        if (i.id == MenuCustomComponent::k_addfavourite)
            add = &i;
    ASSERT_NE(add, nullptr);
    EXPECT_LE(add->text.size(), 511u);
    // A cut between the two bytes of a character would leave half of it behind, which is not valid
    // UTF-8.
    EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(add->text.c_str(), (int)add->text.size()));
    // The closing quote and the words after it are 14 bytes. They must survive whole, so it is the
    // name that gets shortened and not the finished text.
    EXPECT_EQ(add->text.substr(add->text.size() - 14), "\" to Favorites");
}

TEST(MenuCell, TheMarksOfAHundredByTwentyCellAreTheTwoSmallTriangles)
{
    CellTable t(5, 0, 100, 20);
    auto &cell = t.cell<MenuCustomComponent>();
    // The pixel positions below hold for this size only, so a cell of another size stops the test
    // here.
    ASSERT_EQ(cell.getWidth(), 100);
    ASSERT_EQ(cell.getHeight(), 20);
    juce::Image shot = snapshot(cell);
    // The colour is compared exactly, so the points tested lie well inside the triangles, away
    // from their smoothed edges.
    const juce::Colour mark(100, 100, 100);
    // Inside (90, 9) (96, 9) (93, 6) and (90, 11) (96, 11) (93, 14); the
    // row between them and the sides outside are white.
    for (juce::Point<int> p : {juce::Point<int>{93, 8}, {92, 8}, {94, 8}, {93, 11}, {92, 11}, {94, 11}})
        EXPECT_EQ(shot.getPixelAt(p.x, p.y), mark) << p.toString();
    // In order: the gap between the triangles, left and right of the upper one, above it, and
    // below the lower one.
    for (juce::Point<int> p : {juce::Point<int>{93, 10}, {88, 8}, {97, 8}, {93, 4}, {93, 15}})
        EXPECT_EQ(shot.getPixelAt(p.x, p.y), juce::Colours::white) << p.toString();
}

} // namespace

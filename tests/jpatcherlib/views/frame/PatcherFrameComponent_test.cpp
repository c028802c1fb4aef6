// The frame of a window view and its toolbar, without a display: the find
// bar's place shown without moving the boxes (and not twice), the message
// bar's clear button that counts only when released on it, a click on an
// error of a subpatcher shown through the reveal service, the toolbar's
// ids and item set from the description, buttons greyed in an inactive
// window until the mouse is over the toolbar, icons read from files (a
// missing or broken one shown as its name); and, on an X server, caption
// bubbles kept on the monitor.
#include "jpatcherlib/views/frame/PatcherFrameComponent.h"
#include "jpatcherlib/views/frame/PatcherToolbarComponent.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "gui_session.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/console/reveal_seam.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/windows/jwind.h"
#include "jpatcherlib/views/view/patcherview_internal.h"
#include "menu_fixture.h"
#include "mouse_events.h"
#include "patcher_fixtures.h"
#include "seam_scope.h"

namespace {

using namespace zun_test;

// A window view of the patcher (a window object holds it; without a
// display it has no native window), its frame laid out at 400 x 300.
class WindowView {
public:
    // The view gets the patcher as its only creation argument. frame() dereferences view->frame
    // unchecked, so the first test asserts that it is not null before using it.
    explicit WindowView(t_jpatcher *p)
    {
        // Both classes are registered before object_new_typed looks one up by name. This runs
        // again for each WindowView, also when one test builds two.
        jwind_initclass();
        patcherview_initclass();
        t_atom a;
        atom_setobj(&a, p);
        view = (t_patcherview *)object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a);
        if (view && view->frame)
            view->frame->setBounds(0, 0, 400, 300);
    }
    // Each test declares its Patcher before the WindowView, and locals are destroyed in reverse
    // order, so the view is freed while its patcher still exists.
    ~WindowView()
    {
        if (view)
            object_free(view);
    }
    PatcherFrameComponent &frame() const { return *view->frame; }
    t_patcherview *view = nullptr;
};

class Frame : public MenuTest {};

TEST_F(Frame, TheFindBarKeepsTheBoxesInPlaceAndShowsOnce)
{
    // Box b at y 1500 lies far below the 300 high frame, which leaves the canvas room to scroll by
    // the bar's height.
    Patcher p(patcher_json({testbox_json("a", 10, 10), testbox_json("b", 10, 1500)}));
    WindowView w(p);
    ASSERT_NE(w.view->frame, nullptr);
    auto *c = dynamic_cast<PatcherComponent *>(w.frame().getEditingComponent());
    ASSERT_NE(c, nullptr);
    double top = c->getVisibleCanvasRect().y;
    // A box stays put on screen when both numbers change alike. With the bar shown, the component
    // sits 26 lower and its visible area starts 26 further down, so a box at canvas y 100 is drawn
    // at 26 + (100 - 26) = 100, as before.
    struct Step {
        bool show;
        double top;      // the visible area's top afterwards, from the first
        int editingY;    // where the editing component sits
    };
    // Each state is set twice in a row: a second show must not add up to 52, and a second hide
    // must not scroll back past the first top.
    for (const Step &s : {Step{true, 26, 26}, Step{true, 26, 26}, Step{false, 0, 0}, Step{false, 0, 0}}) {
        w.frame().setFindVisible(s.show, false);
        EXPECT_EQ(c->getVisibleCanvasRect().y - top, s.top) << s.show;
        EXPECT_EQ(c->getY(), s.editingY) << s.show;
    }
}

TEST_F(Frame, TheClearButtonCountsOnlyWhenReleasedOnIt)
{
    Patcher p(patcher_json({testbox_json("a", 10, 10)}));
    WindowView w(p);
    object_method(w.view, gensym("vis"));
    t_object *o = jbox_get_object(jpatcher_get_firstobject((t_jpatcher *)p));
    // Two errors are queued so that clearing one can be told from clearing all: the bar shows the
    // older one, and the newer takes its place once that is cleared.
    jpatcher_error_obtrusive(p, o, "first");
    jpatcher_error_obtrusive(p, o, "second");
    MessageBarComponent *bar = w.frame().getMessageBar();
    EXPECT_EQ(bar->getMessage(), "first");
    EXPECT_EQ(bar->getClassName(), "zuntestbox");
    EXPECT_EQ(bar->getHeight(), 26);
    EXPECT_EQ(w.frame().getEditingComponent()->getY(), 26);

    // One Click object serves both gestures, each a press, its drags and a release.
    Click click(*bar);
    // The button's centre is half the bar's height of 26 in from the right edge, at (387, 13). The
    // other point is still on the bar but well off the button.
    const juce::Point<float> button{400 - 13, 13}, off{200, 13};
    // Leaving the button before the release cancels the clear: the message and the count of 2
    // stay.
    click.press(button);
    click.drag(off);
    EXPECT_FALSE(bar->isPressedInside());
    click.release();
    EXPECT_EQ(bar->getMessage(), "first");
    EXPECT_EQ(jpatcher_obtrusiveerror_count(p), 2);

    // Coming back onto the button before the release makes it count again, and exactly one error
    // goes, from 2 to 1.
    click.press(button);
    click.drag(off);
    click.drag(button);
    click.release();
    EXPECT_EQ(bar->getMessage(), "second");
    EXPECT_EQ(jpatcher_obtrusiveerror_count(p), 1);

    // Only one error is left, so this empties the list; the bar shrinks to no height and the
    // editing component moves back up to 0.
    jpatcher_clear_obtrusiveerror(p, 0);
    EXPECT_EQ(bar->getHeight(), 0);
    EXPECT_EQ(w.frame().getEditingComponent()->getY(), 0);
}

// Kept at file scope because record_show is installed as a plain function pointer and can carry no
// state of its own. The test clears it just before the click.
std::vector<t_object *> s_shown;

t_object *record_show(long count, t_object **objects)
{
    s_shown.assign(objects, objects + count);
    return nullptr;
}

TEST_F(Frame, AClickOnASubpatchersErrorShowsItsBoxThere)
{
    // The error is raised in the inner patcher, but the view and its message bar belong to the
    // outer one.
    Patcher outer(patcher_json({subbox_json("zuntestsub", "sub", "", patcher_json({testbox_json("in", 5, 5)}))}));
    auto *inner = (t_jpatcher *)object_method(jbox_get_object(jpatcher_get_firstobject((t_jpatcher *)outer)),
                                              gensym("subpatcher"), (void *)0, nullptr);
    ASSERT_NE(inner, nullptr);
    WindowView w(outer);
    object_method(w.view, gensym("vis"));
    t_object *o = jbox_get_object(jpatcher_get_firstobject(inner));
    jpatcher_error_obtrusive(inner, o, "inside");
    MessageBarComponent *bar = w.frame().getMessageBar();
    ASSERT_EQ(bar->getMessage(), "inside");
    // The current table is copied and only object_show replaced, so the other entries keep their
    // functions.
    t_reveal_seam reveal = reveal_seam();
    reveal.object_show = record_show;
    SeamScope<t_reveal_seam> scope(reveal_seam_install, reveal);
    s_shown.clear();
    // At x 20 the click lands on the message, far from the clear button at the right end, so it
    // shows the object and leaves the error in the bar.
    Click(*bar).click({20, 13});
    EXPECT_EQ(s_shown, (std::vector<t_object *>{o}));
    EXPECT_EQ(bar->getMessage(), "inside");
}

// The buttons of the view's toolbar, by item index.
std::vector<PatcherToolbarButton *> buttons(PatcherToolbarComponent *t)
{
    // Separators and spacers fail the cast and are left out, so an index here equals the item
    // index only on a toolbar made of buttons alone, as in the two tests that use it. A null
    // toolbar gives an empty vector, which their size checks catch.
    std::vector<PatcherToolbarButton *> out;
    for (int i = 0; t && i < t->getNumItems(); i++)
        if (auto *b = dynamic_cast<PatcherToolbarButton *>(t->getItemComponent(i)))
            out.push_back(b);
    return out;
}

TEST_F(Frame, TheToolbarsItemsFollowTheDescription)
{
    ASSERT_EQ(load(interface(R"("commands": [{"message": "a", "label": "A", "target": "rec"},
                                             {"message": "b", "label": "B", "target": "rec"}],
                                "toolbars": [{"commands": ["a", "-", "b", " ", "--", "a", "-"]},
                                             {"id": "none", "commands": []}])")),
              0);
    Patcher p;
    WindowView w(p);
    PatcherToolbarComponent *t = w.frame().getToolbar();
    ASSERT_NE(t, nullptr);
    juce::Array<int> all, defaults;
    t->getFactory()->getAllToolbarItemIds(all);
    t->getFactory()->getDefaultItemSet(defaults);
    // A command's id is its position in the list counted from 1, so "a" at places 1 and 6 has two
    // ids and "b" at place 3 has one. "-", " " and "--" become JUCE's ids for separator bar (-1),
    // spacer (-2) and flexible spacer (-3), which the full list holds once each, while the default
    // set repeats them in the order written.
    EXPECT_EQ(std::vector<int>(all.begin(), all.end()), (std::vector<int>{1, 3, 6, -1, -2, -3}));
    EXPECT_EQ(std::vector<int>(defaults.begin(), defaults.end()), (std::vector<int>{1, -1, 3, -2, -3, 6, -1}));
    EXPECT_EQ(t->getNumItems(), 7);
    EXPECT_TRUE(w.frame().isToolbarVisible());
    // The toolbar takes the bottom 26 of the frame's 300, which leaves 274 for the editing
    // component.
    EXPECT_EQ(t->getBounds(), juce::Rectangle<int>(0, 274, 400, 26));
    EXPECT_EQ(w.frame().getEditingComponent()->getHeight(), 274);

    // A toolbar without items is dropped, and the view says so.
    Patcher bare(R"({"boxes": [], "toolbarid": "none"})");
    WindowView v(bare);
    EXPECT_EQ(v.frame().getToolbar(), nullptr);
    EXPECT_EQ(object_attr_getlong(v.view, gensym("toolbarvisible")), 0);
}

TEST_F(Frame, AnInactiveWindowsButtonsWakeWhileTheMouseIsOverTheToolbar)
{
    MenuRecorder rec;
    // These answers decide which command is enabled: "b" stays grey in every step, even in an
    // active window, while "a" is enabled when the window is active or the mouse is inside.
    rec.answers = {{"a", 1}, {"b", 0}};
    ASSERT_EQ(load(interface(R"("commands": [{"message": "a", "label": "A", "target": "rec"},
                                             {"message": "b", "label": "B", "target": "rec"}],
                                "toolbars": [{"commands": ["a", "b"]}])")),
              0);
    Patcher p;
    WindowView w(p);
    PatcherToolbarComponent *t = w.frame().getToolbar();
    ASSERT_NE(t, nullptr);
    std::vector<PatcherToolbarButton *> b = buttons(t);
    ASSERT_EQ(b.size(), 2u);
    struct Step {
        bool active, inside, a, b;
    };
    for (const Step &s : {Step{false, false, false, false}, Step{false, true, true, false},
                          Step{false, false, false, false}, Step{true, false, true, false}}) {
        w.frame().setActive(s.active);
        t->setIsMouseInside(s.inside);
        // The buttons are read only after this update, which follows both state changes.
        t->updateToolbar();
        EXPECT_EQ(b[0]->isEnabled(), s.a) << s.active << s.inside;
        EXPECT_EQ(b[1]->isEnabled(), s.b) << s.active << s.inside;
    }
    EXPECT_TRUE(t->isRefreshing()) << "an active, visible toolbar follows its commands";
    // The mouse is already outside since the last step, so nothing else keeps the toolbar
    // refreshing.
    w.frame().setActive(false);
    EXPECT_FALSE(t->isRefreshing());
}

TEST_F(Frame, IconsComeFromFilesAndStandInAsTheirNames)
{
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the interface is loaded.
    std::ofstream(root + "/good.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>)";
    std::ofstream(root + "/broken.svg") << "not an image";
    auto icon = [&](const char *name) { return root + "/" + name; };
    ASSERT_EQ(load(interface(R"("commands": [
        {"message": "good", "label": "G", "icon": ")" + icon("good.svg") + R"(", "downicon": ")" + icon("good.svg") + R"("},
        {"message": "missing", "label": "M", "icon": "nosuchicon.svg"},
        {"message": "broken", "label": "B", "icon": ")" + icon("broken.svg") + R"("},
        {"message": "plain", "label": "P"}],
        "toolbars": [{"commands": ["good", "missing", "broken", "plain"]}])")),
              0);
    Patcher p;
    WindowView w(p);
    std::vector<PatcherToolbarButton *> b = buttons(w.frame().getToolbar());
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(dynamic_cast<juce::DrawableText *>(b[0]->getImage()), nullptr);
    EXPECT_NE(b[0]->getDownImage(), nullptr);
    struct Case {
        size_t index;
        std::string text;
    };
    for (const Case &c : {Case{1, "nosuchicon.svg"}, Case{2, icon("broken.svg")}, Case{3, "plain"}}) {
        auto *text = dynamic_cast<juce::DrawableText *>(b[c.index]->getImage());
        ASSERT_NE(text, nullptr) << c.text;
        EXPECT_EQ(text->getText().toStdString(), c.text);
        EXPECT_EQ(b[c.index]->getDownImage(), nullptr) << c.text;
    }
}

// ---- On an X server: caption bubbles.

class CaptionChecks : public ::testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running, so an ordinary run opens no caption
    // window.
    void SetUp() override
    {
        if (!in_window_checks())
            GTEST_SKIP() << "run by the Captions test on its own X server";
        // Creates the message manager on this thread, which JUCE then takes as its message thread,
        // before the body makes any component.
        juce::MessageManager::getInstance();
    }
};

TEST(Captions, StayOnTheMonitor)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    // The string must match the fixture and name of the test below, so rename them together.
    EXPECT_TRUE(window_checks_pass(x, "CaptionChecks.StayOnTheMonitor"));
}

TEST_F(CaptionChecks, StayOnTheMonitor)
{
    // The X server's screen is 1280 x 1024.
    struct Case {
        juce::Rectangle<int> below;   // the button's screen rectangle
        bool above;                   // the bubble flips above it
        bool atLeftEdge;              // the bubble starts at the monitor's left edge
    };
    // The first bubble has room and starts at 526 + 2 = 528. The second button ends at 1024, the
    // screen's bottom, so its bubble goes above and ends at 1000 - 2 = 998. The third button is
    // centred at x 2, where a centred bubble would start left of the screen, so it is held at 0.
    for (const Case &c : {Case{{600, 500, 26, 26}, false, false}, Case{{600, 1000, 26, 24}, true, false},
                          Case{{0, 500, 4, 26}, false, true}}) {
        ToolbarCaptionComponent caption("A caption wider than its button", true);
        caption.showBelowGlobalRect(c.below.getX(), c.below.getY(), c.below.getWidth(), c.below.getHeight());
        juce::Rectangle<int> r = caption.getBounds();
        if (c.above)
            EXPECT_EQ(r.getBottom(), c.below.getY() - 2) << r.toString();
        else
            EXPECT_EQ(r.getY(), c.below.getBottom() + 2) << r.toString();
        if (c.atLeftEdge)
            EXPECT_EQ(r.getX(), 0) << r.toString();
        else   // centred on the text, a few pixels narrower than the bubble
            EXPECT_NEAR(r.getCentreX(), c.below.getCentreX(), 3) << r.toString();
        int x = 0, y = 0, w = 0, h = 0;
        caption.showBelowGlobalRect(c.below.getX(), c.below.getY(), c.below.getWidth(), c.below.getHeight());
        // Gives back the button's rectangle as passed in, not the bubble's own place, also when
        // the bubble was flipped or shifted.
        caption.getShowBelowLocation(x, y, w, h);
        EXPECT_EQ(juce::Rectangle<int>(x, y, w, h), c.below);
    }
}

} // namespace

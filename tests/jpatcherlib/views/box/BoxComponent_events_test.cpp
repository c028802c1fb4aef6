// Box components turning the toolkit's events into box messages in a real
// view made offscreen: box-relative canvas points at any zoom, clicks that
// a locked view withholds (ignored boxes, context menus that answer, help
// clicks), Command-clicks in an unlocked view, drags reported as deltas with
// the cursor hidden, keys and their filter, file drags and hints.
#include "jpatcherlib/views/box/BoxComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/dataview/dataview_seam.h"
#include "event_box.h"
#include "mouse_events.h"
#include "offscreen_view.h"
#include "paint_box.h"
#include "patcher_fixtures.h"
#include "seam_scope.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"

namespace {

using Lines = std::vector<std::string>;
// Or-ed into the simulated clicks below. The box hears them in its own numbering: a plain press is
// reported as 16, the same press with k_command as 17.
constexpr int k_command = juce::ModifierKeys::commandModifier;
constexpr int k_alt = juce::ModifierKeys::altModifier;

// One logging box at canvas (10, 10), 60 x 20, in a view made offscreen
// with the lock asked for.
struct Scene {
    // Must stay declared before the view: members are built in this order and destroyed in
    // reverse, and the view is constructed from the patcher.
    Patcher patcher;
    OffscreenView view;
    // The extra text is spliced into the box's JSON after its other attributes, so it has to begin
    // with a comma, as in the "ignoreclick" scenes.
    Scene(bool locked, long flags = 0, const std::string &extra = "")
        : patcher(patcher_json({eventbox_json("obj-1", 10, 10, 60, 20, flags, extra)})), view(patcher, 400, 300)
    {
        view.set_locked(locked);
        // Comes last so that nothing heard while the view was built or locked is counted. The log
        // is shared by all scenes, so making a second one also drops the lines of the first.
        eventbox_log().clear();
    }
    t_jbox *jbox() { return box_with_id(patcher, "obj-1"); }
    EventBox *object() { return (EventBox *)jbox(); }
    BoxComponent &component() { return *view.component().boxComponentFromBox(jbox()); }
    // The component pixel of a canvas point.
    juce::Point<float> at(double cx, double cy)
    {
        // Whole pixels come back, relative to the component and not to the view. Tests that need
        // fractions of a pixel add them to the result.
        int x, y;
        view.component().canvasToComponentPosition(&component(), cx, cy, x, y);
        return {(float)x, (float)y};
    }
    void zoom(double factor)
    {
        // The zoom moves the canvas within the view, so the origin is scrolled back afterwards;
        // the other order would leave it displaced.
        view.set_zoom(factor);
        t_pt origin = {0, 0};
        view.component().scrollViewportTo(&origin, false);
    }
};

} // namespace

TEST(BoxComponentEvents, APressInALockedViewGivesBoxRelativeCanvasPointsAtAnyZoom)
{
    // The offset is in pixels while the box hears canvas units: 10 pixels right of the corner is
    // 10 at zoom 1 but 10 / 2 = 5 at zoom 2. The corner itself stays 0 0 at both.
    struct Case {
        double zoom;
        float right;      // pixels right of the box's corner
        Lines heard;
    } cases[] = {
        {1, 0, {"mousedown 0 0 16", "mouseup 0 0 16"}},
        {2, 0, {"mousedown 0 0 16", "mouseup 0 0 16"}},
        {1, 10, {"mousedown 10 0 16", "mouseup 10 0 16"}},
        {2, 10, {"mousedown 5 0 16", "mouseup 5 0 16"}},
    };
    for (const Case &c : cases) {
        Scene s(true);
        s.zoom(c.zoom);
        // The point is converted after the zoom, since the pixel of canvas (10, 10) depends on it.
        Click(s.component()).click(s.at(10, 10) + juce::Point<float>(c.right, 0));
        EXPECT_EQ(eventbox_log(), c.heard) << c.zoom << " " << c.right;
        EXPECT_EQ(object_attr_getlong(s.view, gensym("unlockedinteraction")), 0) << "cleared at the release";
    }
}

TEST(BoxComponentEvents, ALockedViewWithholdsIgnoredContextAndHelpClicks)
{
    // An ignored box hears nothing.
    {
        Scene s(true, 0, R"(, "ignoreclick": 1)");
        Click(s.component()).click(s.at(20, 20));
        EXPECT_EQ(eventbox_log(), Lines{});
    }
    // A right click is the context menu's: an answer ends the click.
    for (long answer : {1L, 0L}) {
        // A fresh scene for each answer, so the log starts empty both times.
        Scene s(true);
        s.object()->context = answer;
        Click(s.component(), true).click(s.at(20, 20));
        // With answer 1 this line is the whole log. With 0 the box declined the menu, and the
        // press and release follow as ordinary mouse messages.
        Lines heard = {"boxcontextmenu 10 10 160"};
        if (!answer)
            heard.insert(heard.end(), {"mousedown 10 10 160", "mouseup 10 10 160"});
        EXPECT_EQ(eventbox_log(), heard) << answer;
    }
    // With "helpinlockedpatchers" an Option-click opens help and nothing else.
    t_shell_seam shell = shell_seam();
    // Replaces one entry in a copy of the current seam, so the rest keep working. The preference
    // asked about reads 1 and any other name reads 0.
    shell.preference_get = [](t_symbol *name, t_atom *value) {
        atom_setlong(value, name == gensym("helpinlockedpatchers"));
        return true;
    };
    SeamScope<t_shell_seam> help(shell_seam_install, shell);
    Scene s(true);
    Click(s.component()).click(s.at(20, 20), k_alt);
    EXPECT_EQ(eventbox_log(), Lines{"help"});
}

TEST(BoxComponentEvents, AnUnlockedViewPassesOnlyCommandClicksTheBoxAccepts)
{
    Scene s(false);
    Click click(s.component());
    click.click(s.at(20, 20));
    EXPECT_EQ(eventbox_log(), Lines{}) << "a plain click edits";
    click.press(s.at(20, 20), k_command);
    // Has to be read between press and release: the attribute is 1 only while the accepted click
    // lasts.
    EXPECT_EQ(object_attr_getlong(s.view, gensym("unlockedinteraction")), 1);
    click.drag(s.at(25, 22));
    click.release();
    // Canvas (25, 22) less the box's corner (10, 10) gives 15 12. The release reports the point of
    // the last drag.
    EXPECT_EQ(eventbox_log(), (Lines{"mousedown 10 10 17", "mousedrag 15 12 17", "mouseup 15 12 17"}));
    EXPECT_EQ(object_attr_getlong(s.view, gensym("unlockedinteraction")), 0);
    // Outside the box's own hit test a Command-click edits as a plain one.
    eventbox_log().clear();
    // The box ends at canvas (70, 30), so this point lies outside it although the event is handed
    // straight to its component.
    click.click(s.at(80, 40), k_command);
    EXPECT_EQ(eventbox_log(), Lines{});
    EXPECT_EQ(object_attr_getlong(s.view, gensym("unlockedinteraction")), 0);
}

TEST(BoxComponentEvents, DragDeltasAreWholeNumbersWithTheCursorHidden)
{
    Scene s(true, BOXFLAG_MOUSEDRAGDELTA);
    BoxComponent &c = s.component();
    Click click(c);
    juce::Point<float> down = s.at(20, 20);
    click.press(down);
    EXPECT_TRUE(c.getMouseCursor() == juce::MouseCursor(juce::MouseCursor::NoCursor));
    // Each drag is placed from the press point, but the box hears the change since the previous
    // drag. 3.4 becomes 3, 3.2 is still 3 and sends nothing, and going to (0, 5) gives -3 5.
    click.drag(down + juce::Point<float>(3.4f, 0));
    click.drag(down + juce::Point<float>(3.2f, 0));   // the same pixel: no movement
    click.drag(down + juce::Point<float>(0, 5));
    click.release();
    // The release reports the press point, 10 10, and not 10 15 where the last drag ended.
    EXPECT_EQ(eventbox_log(), (Lines{"mousedown 10 10 16", "mousedragdelta 3 0 16", "mousedragdelta -3 5 16",
                                     "mouseup 10 10 16"}));
    EXPECT_FALSE(c.getMouseCursor() == juce::MouseCursor(juce::MouseCursor::NoCursor));
}

TEST(BoxComponentEvents, KeysGoToTheBoxAndItsFilterDropsOrRewritesThem)
{
    Scene s(true);
    BoxComponent &c = s.component();
    // The box's answer to the key message becomes the result of keyPressed, so 0 leaves the key
    // unused even though the box heard it.
    s.object()->key = 1;
    EXPECT_TRUE(c.keyPressed(juce::KeyPress('a', juce::ModifierKeys::shiftModifier, 'A')));
    s.object()->key = 0;
    EXPECT_FALSE(c.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(eventbox_log(), (Lines{"key 97 2 65", "key -3 0 0"}));

    // The box's filter answer decides: 0 drops the key, 1 keeps it as it is, 2 keeps it but
    // rewrites it to 'b'.
    struct Case {
        int filter;
        bool kept;
        juce::juce_wchar after;
    } cases[] = {{0, false, 'a'}, {1, true, 'a'}, {2, true, 'b'}};
    for (const Case &k : cases) {
        s.object()->filter = k.filter;
        // Built anew for each case because the filter may change the key in place.
        juce::KeyPress key('a', 0, 'a');
        EXPECT_EQ(c.keyPressedFilter(key), k.kept) << k.filter;
        EXPECT_EQ(key.getTextCharacter(), k.after) << k.filter;
    }

    // An unlocked view keeps keys for editing.
    Scene unlocked(false);
    // Constructing this scene cleared the log, so the empty log checked next speaks for the
    // unlocked box alone.
    EXPECT_FALSE(unlocked.component().keyPressed(juce::KeyPress('a', 0, 'a')));
    EXPECT_EQ(eventbox_log(), Lines{});
}

TEST(BoxComponentEvents, FileDragsReachOnlyABoxThatWantsTheFiles)
{
    juce::StringArray files{"/tmp/one.wav", "/tmp/two.aif"};
    Scene s(true);
    BoxComponent &c = s.component();
    EXPECT_FALSE(c.isInterestedInFileDrag(files));
    // An empty list is refused without asking the box: three questions are put in this test, but
    // only two "candropfiles" lines are logged.
    EXPECT_FALSE(c.isInterestedInFileDrag({}));
    s.object()->candrop = 1;
    EXPECT_TRUE(c.isInterestedInFileDrag(files));
    c.fileDragEnter(files, 4, 5);
    c.fileDragMove(files, 6, 7);
    // The drop ends the drag as well: "filedragexit" follows "dropfiles" with no separate exit
    // call. The 2 after the position is the number of files.
    c.filesDropped(files, 8, 9);
    EXPECT_EQ(eventbox_log(), (Lines{"candropfiles /tmp/one.wav /tmp/two.aif", "candropfiles /tmp/one.wav /tmp/two.aif",
                                     "filedragenter 4 5", "filedragmove 6 7", "dropfiles 8 9 2", "filedragexit"}));
}

TEST(BoxComponentEvents, HintsShowOnlyLockedAndNotDisabledEvenOnBoxesThatTakeNoClicks)
{
    const std::string hint = R"(, "hint": "turn me")";
    // Three scenes live side by side, each with a patcher and view of its own, so disabling the
    // hint in one leaves the others alone.
    Scene locked(true, 0, hint), unlocked(false, 0, hint), disabled(true, 0, hint);
    disabled.object()->hint_disabled = 1;
    EXPECT_EQ(locked.component().getTooltip(), "turn me");
    EXPECT_EQ(unlocked.component().getTooltip(), "");
    EXPECT_EQ(disabled.component().getTooltip(), "");
    locked.object()->hintdelay = 350;
    EXPECT_EQ(locked.component().getDelayBeforeTipAppears(), 350);

    // A box that ignores clicks is found only by the tooltip window's search.
    Scene ignored(true, 0, hint + R"(, "ignoreclick": 1)");
    PatcherComponent &pc = ignored.view.component();
    int x, y;
    // Canvas (30, 20) is inside the box, here turned into pixels of the whole view because the
    // search starts there.
    pc.canvasToComponentPosition(&pc, 30, 20, x, y);
    EXPECT_NE(pc.getComponentAt(x, y), &ignored.component());
    // The mode is static and so applies to every box component. It is switched off again before
    // the result is checked, so it cannot reach later tests.
    BoxComponent::setSpecialHitTestMode(true);
    juce::Component *found = pc.getComponentAt(x, y);
    BoxComponent::setSpecialHitTestMode(false);
    EXPECT_EQ(found, &ignored.component());
    EXPECT_EQ(ignored.component().getTooltip(), "turn me");
}

TEST(BoxComponentEvents, EnteringALockedBoxShowsItsAnnotationInTheClueWindow)
{
    // Static, so that the lambdas below can use it without capturing. It therefore outlives a run
    // of the test and is cleared first.
    static std::vector<std::string> clues;
    clues.clear();
    t_cluewindow_seam clue{};
    clue.showtext = [](t_symbol *heading, t_symbol *text, long usertext) {
        clues.push_back(std::string(heading->s_name) + " | " + text->s_name + " | " + std::to_string(usertext));
    };
    clue.clear = [] { clues.push_back("cleared"); };
    SeamScope<t_cluewindow_seam> scope(cluewindow_seam_install, clue);
    // The heading is the box's description, followed by its "varname" in brackets when it has one.
    struct Case {
        const char *extra;
        const char *shown;
    } cases[] = {
        {R"(, "annotation": "turns the gain", "varname": "knob")", "zuneventbox (knob) | turns the gain | 1"},
        {R"(, "annotation": "turns the gain")", "zuneventbox | turns the gain | 1"},   // its "description"
    };
    for (const Case &c : cases) {
        clues.clear();
        Scene s(true, 0, c.extra);
        juce::Point<float> in = s.at(20, 20);
        // The event carries no modifiers or buttons, hence the 0 that ends "mouseenter 10 10 0".
        s.component().mouseEnter(mouse_event(s.component(), in, {}));
        s.component().mouseExit(mouse_event(s.component(), in, {}));
        EXPECT_EQ(clues, (std::vector<std::string>{c.shown, "cleared"})) << c.extra;
        EXPECT_EQ(eventbox_log(), (Lines{"mouseenter 10 10 0", "mouseleave 10 10 0"})) << c.extra;
    }
    // Unlocked, the box's entry is the editing view's.
    clues.clear();
    Scene unlocked(false, 0, R"(, "annotation": "turns the gain")");
    // Neither the clue window nor the box hears of this entry, although the box has an annotation.
    unlocked.component().mouseEnter(mouse_event(unlocked.component(), unlocked.at(20, 20), {}));
    EXPECT_EQ(clues, std::vector<std::string>{});
    EXPECT_EQ(eventbox_log(), Lines{});
}

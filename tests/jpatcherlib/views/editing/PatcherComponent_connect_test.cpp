// Patch cords made with the pointer in a real unlocked view made offscreen:
// a drag from an outlet (or a right press on an inlet) joins the port it
// ends near (within 24 units, 1 in segmented mode; never the cord's own box
// nor, under "bglocked", a background box) in one undo step; Shift at the
// press inverts "segpatchcords", Shift at the release goes on with the next
// cord; clicks bend a segmented cord and Option takes the newest bend back;
// Command removes the bend point of a segment and inner segments drag in
// one step.
// A selected cord gets two handles (a stand-in of the handle component);
// dragging one moves or duplicates that end, and a move that does not join
// a new port leaves the cord as it was, with no undo step.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/cords/jpatchline_geometry.h"
#include "event_box.h"
#include "mouse_events.h"
#include "offscreen_view.h"
#include "paint_box.h"
#include "patcher_fixtures.h"
#include "seam_scope.h"

namespace {

// These flags are or-ed into the key argument of a made event: `k_shift | k_left` is a left press
// with Shift held. An argument of 0 has no button in it and makes a plain pointer move, as the
// handle test does before its press.
constexpr int k_shift = juce::ModifierKeys::shiftModifier;
constexpr int k_alt = juce::ModifierKeys::altModifier;
constexpr int k_command = juce::ModifierKeys::commandModifier;
constexpr int k_left = juce::ModifierKeys::leftButtonModifier;

// "segpatchcords" as a test sets it; other preferences are unset.
long s_segpatchcords = 0;
// Answers for the shell seam's preference lookup. False for another name means it has no stored
// value, and `value` is then left untouched. The number comes from a static, so a test that
// changes it has to put it back to 0 for the tests after it.
bool segpatchcords_only(t_symbol *name, t_atom *value)
{
    if (name != gensym("segpatchcords"))
        return false;
    atom_setlong(value, s_segpatchcords);
    return true;
}

// Flattens the points to x, y, x, y, so two points give four numbers and index 1 is the first
// point's y. On a pending cord the last pair is the free end that follows the pointer, not a bend.
std::vector<double> midpoints_of(t_jpatchline *l)
{
    std::vector<double> xy;
    long n = jpatchline_get_nummidpoints(l);
    // A cord without points still gets a buffer of one element, so `data()` is a real address,
    // while the count passed on stays 0 and nothing is added to the result.
    std::vector<t_pt> pts((size_t)std::max(n, 1L));
    jpatchline_get_midpoints(l, pts.data(), n);
    for (long i = 0; i < n; i++)
        xy.insert(xy.end(), {pts[i].x, pts[i].y});
    return xy;
}

// Boxes a (10, 10), b (10, 100) and c (200, 100), 60 x 20, one inlet and one
// outlet each, in an unlocked view; cords as the test asks.
struct Scene {
    Patcher patcher;
    // Declared after `patcher` because members are built in this order and the view is built from
    // the patcher; on destruction the view then goes first, while its patcher still exists.
    OffscreenView view;
    // The extra strings are pasted into the JSON as they are, so one that is not empty must begin
    // with a comma, as in `, "background": 1`. `bextra` reaches box b alone; `patcherextra`
    // follows the "locked" setting of the patcher.
    explicit Scene(const std::vector<std::string> &cords = {}, const std::string &bextra = "",
                   const std::string &patcherextra = "")
        : patcher(patcher_json({eventbox_json("a", 10, 10, 60, 20), eventbox_json("b", 10, 100, 60, 20, 0, bextra),
                                eventbox_json("c", 200, 100, 60, 20)},
                               cords, R"(, "locked": 0)" + patcherextra)),
          view(patcher, 600, 400)
    {
    }
    PatcherComponent &pc() { return view.component(); }
    t_jbox *jbox(const char *id) { return box_with_id(patcher, id); }
    // The lookup is dereferenced at once, so the id must name a box that has a component in this
    // view.
    BoxComponent &box(const char *id) { return *pc().boxComponentFromBox(jbox(id)); }
    juce::Component &canvas() { return *pc().getPatcherContentComponent(); }
    t_jpatchercontroller *controller() { return (t_jpatchercontroller *)jpatcher_get_controller(patcher); }
    // Turns a canvas point into the component's own coordinates. The conversion writes ints, so
    // the event lands on a whole pixel even when the canvas point is a fraction.
    juce::Point<float> at(juce::Component &c, double cx, double cy)
    {
        int x, y;
        pc().canvasToComponentPosition(&c, cx, cy, x, y);
        return {(float)x, (float)y};
    }
    // The canvas centre of a box's inlet or outlet.
    t_pt port(const char *id, bool outlet, long index = 0)
    {
        t_rect box{}, r{};
        jbox_get_patching_rect(jbox(id), &box);
        // The port's rectangle is relative to its box, hence the sum below. If a port of box a, at
        // (10, 10), had the rectangle x 0, y 16, width 10, height 4, its centre would be (10 + 0 +
        // 5, 10 + 16 + 2) = (15, 28).
        jbox_ioplacement(jbox(id), view, index, &r, nullptr, outlet);
        return {box.x + r.x + r.width / 2, box.y + r.y + r.height / 2};
    }
    // Takes the point in canvas coordinates whichever component gets the event, so one gesture can
    // be told to a box while it points far outside that box.
    juce::MouseEvent event(juce::Component &c, t_pt p, int keys) { return mouse_event(c, at(c, p.x, p.y), keys); }
    // A press on a's outlet, drags to the canvas point, and a release there,
    // as the toolkit delivers them: all to a's component.
    void dragFromOutlet(t_pt to, int pressKeys = 0, int releaseKeys = 0)
    {
        BoxComponent &a = box("a");
        a.mouseDown(event(a, port("a", true), pressKeys | k_left));
        t_pt from = port("a", true);
        a.mouseDrag(event(a, {(from.x + to.x) / 2, (from.y + to.y) / 2}, pressKeys | k_left));
        // The drag comes in two steps, halfway and then the end, so the target is reached by a
        // move and not first met at the release.
        a.mouseDrag(event(a, to, pressKeys | k_left));
        // The release carries its own keys, not those of the press: with `pressKeys` 0 and
        // `releaseKeys` Shift the cord starts plain and Shift counts at the release alone. A key
        // held throughout must be passed in both.
        a.mouseUp(event(a, to, releaseKeys | k_left));
    }
    // Press and release at one point with the same keys and no drag between. The event is made in
    // the canvas's coordinates but handed straight to the view's component.
    void canvasClick(t_pt p, int keys = 0)
    {
        pc().mouseDown(event(canvas(), p, keys | k_left));
        pc().mouseUp(event(canvas(), p, keys | k_left));
    }
    // Walks the patcher's own list, which holds a pending cord too: after a Shift release it gives
    // 2, one joined and one still being drawn. It is the number of finished cords only while
    // `getPendingLine()` is null.
    long cords()
    {
        long n = 0;
        for (t_jpatchline *l = jpatcher_get_firstline(patcher); l; l = jpatchline_get_nextline(l))
            n++;
        return n;
    }
    t_jpatchline *firstCord() { return jpatcher_get_firstline(patcher); }
    // The cord joining the two boxes, or null.
    t_jpatchline *cord(const char *from, const char *to)
    {
        // Gives the first match and ignores port numbers. Both ids must name existing boxes: a
        // missing one is looked up as null, which would equal the open end of a pending cord.
        for (t_jpatchline *l = firstCord(); l; l = jpatchline_get_nextline(l))
            if (jpatchline_get_box1(l) == jbox(from) && jpatchline_get_box2(l) == jbox(to))
                return l;
        return nullptr;
    }
};

bool joins(t_jpatchline *l, t_jbox *from, t_jbox *to)
{
    // The null test comes first, so an empty patcher makes the check fail instead of reading a
    // cord that is not there.
    return l && jpatchline_get_box1(l) == from && jpatchline_get_box2(l) == to;
}

} // namespace

TEST(PatcherComponentConnect, ADragFromAnOutletToAnInletConnectsThemInOneUndoStep)
{
    Scene s;
    s.dragFromOutlet(s.port("b", false));
    EXPECT_EQ(s.pc().getPendingLine(), nullptr);
    ASSERT_EQ(s.cords(), 1);
    t_jpatchline *cord = s.firstCord();
    EXPECT_TRUE(joins(cord, s.jbox("a"), s.jbox("b")));
    EXPECT_EQ(jpatchline_get_nummidpoints(cord), 0) << "the free end is gone";
    EXPECT_EQ(s.pc().lineselectcount(), 1) << "the new cord is selected";
    ASSERT_STREQ(jpatchercontroller_topundoname(s.controller()), "connect");   // the labels' key
    jpatchercontroller_undo(s.controller());
    EXPECT_EQ(s.cords(), 0);
    // Nothing is left after a single undo, so drawing the cord out added no step besides
    // "connect".
    EXPECT_FALSE(jpatchercontroller_canundo(s.controller()));
}

TEST(PatcherComponentConnect, ARightPressOnAnInletDrawsTheCordBackToAnOutlet)
{
    Scene s;
    BoxComponent &b = s.box("b");
    constexpr int k_right = juce::ModifierKeys::rightButtonModifier;
    b.mouseDown(s.event(b, s.port("b", false), k_right));
    t_jpatchline *pending = s.pc().getPendingLine();
    ASSERT_NE(pending, nullptr);
    // A cord drawn from an inlet is filled in from the other side: its destination is set and its
    // source is open, the reverse of a drag from an outlet.
    EXPECT_EQ(jpatchline_get_box1(pending), nullptr);
    EXPECT_EQ(jpatchline_get_box2(pending), s.jbox("b"));
    b.mouseDrag(s.event(b, s.port("c", true), k_right));
    // Read before the release, because it is the state of the drag that decides what the release
    // will join.
    EXPECT_EQ(s.pc().getMouseNearPlace(), HITTEST_OUTLET);
    b.mouseUp(s.event(b, s.port("c", true), k_right));
    ASSERT_EQ(s.cords(), 1);
    EXPECT_TRUE(joins(s.firstCord(), s.jbox("c"), s.jbox("b")));
    EXPECT_EQ(jpatchline_get_nummidpoints(s.firstCord()), 0);
}

TEST(PatcherComponentConnect, AFreshCordReleasedOnItsOwnBoxOrNowhereConnectsNothing)
{
    Scene s;
    // Cleared after the scene is built, so a flag found set later can come only from the gestures
    // below.
    jpatcher_set_dirty(s.patcher, 0);
    // The first point is a port within reach, refused because it is on the cord's own box. The
    // second is 140 units right of c and 180 below it, far out of reach. Both rounds use one
    // scene, so the second also shows that the first left nothing behind.
    for (t_pt to : {s.port("a", false), t_pt{400, 300}}) {
        s.dragFromOutlet(to);
        EXPECT_EQ(s.pc().getPendingLine(), nullptr);
        EXPECT_EQ(s.cords(), 0) << to.x << "," << to.y;
        EXPECT_FALSE(jpatchercontroller_canundo(s.controller()));
        EXPECT_EQ(jpatcher_get_dirty(s.patcher), 0) << "the cord drawn out and gone was never content";
    }
}

TEST(PatcherComponentConnect, ABoxIsATargetOnlyWithinReachOfThePointer)
{
    struct Case {
        bool segmented;
        double above;   // canvas units above b's top edge
        bool target;
    } cases[] = {{false, 23, true}, {false, 25, false}, {true, 0.5, true}, {true, 2, false}};
    for (const Case &c : cases) {
        Scene s;
        BoxComponent &a = s.box("a");
        // Pressed and not released, so the cord stays pending while the target is looked for.
        // Shift alone makes it segmented here, as the preference is not set.
        a.mouseDown(s.event(a, s.port("a", true), (c.segmented ? k_shift : 0) | k_left));
        ASSERT_NE(s.pc().getPendingLine(), nullptr);
        ASSERT_EQ(s.pc().getSegmentedConnecting(), c.segmented);
        // At x 30 the pointer is between b's sides (10 to 70), so its distance is purely vertical.
        // 23 above the top is y 77, inside the reach of 24; 25 above is y 75, outside. For a
        // segmented cord 99.5 is inside the reach of 1 and 98 is not.
        s.pc().updateHighlightedInletOrOutlet(30, 100 - c.above);
        EXPECT_EQ(s.pc().getMouseNearBox() == &s.box("b"), c.target) << c.above;
        EXPECT_EQ(s.pc().getMouseNearPlace(), c.target ? HITTEST_INLET : HITTEST_NOTHING) << c.above;
        s.pc().abandonPendingLine();
    }
}

TEST(PatcherComponentConnect, BackgroundBoxesAreNoTargetsWhileTheBackgroundIsLocked)
{
    struct Case {
        int bglocked;
        bool joined;
    } cases[] = {{0, true}, {1, false}};
    for (const Case &c : cases) {
        // Only b is in the background and the gesture is the same both times, so the row with 0
        // shows that the setting, and not the box being a background one, stops the join.
        Scene s({}, R"(, "background": 1)", R"(, "bglocked": )" + std::to_string(c.bglocked));
        s.dragFromOutlet(s.port("b", false));
        EXPECT_EQ(s.cords(), c.joined ? 1 : 0) << "bglocked " << c.bglocked;
    }
}

TEST(PatcherComponentConnect, ShiftAtThePressInvertsSegmentedCordsAndASegmentedCordSurvivesItsRelease)
{
    t_shell_seam shell = shell_seam();
    // One entry of a copy of the current table is replaced, so other shell calls still go where
    // they went; the scope keeps the changed table installed during the test.
    shell.preference_get = segpatchcords_only;
    SeamScope<t_shell_seam> scope(shell_seam_install, shell);
    struct Case {
        long preference;
        int keys;
        bool segmented;
    } cases[] = {{0, 0, false}, {0, k_shift, true}, {1, 0, true}, {1, k_shift, false}};
    for (const Case &c : cases) {
        // Set before the scene is made, so the value is in place whether the view reads it when
        // built or at the press.
        s_segpatchcords = c.preference;
        Scene s;
        BoxComponent &a = s.box("a");
        t_pt out = s.port("a", true);
        a.mouseDown(s.event(a, out, c.keys | k_left));
        EXPECT_EQ(s.pc().getSegmentedConnecting(), c.segmented) << c.preference << " " << c.keys;
        a.mouseUp(s.event(a, out, c.keys | k_left));
        // Released where it was pressed, a plain cord has no target and goes, while a segmented
        // one stays pending for further clicks. The result therefore equals `segmented`:
        // preference 1 with Shift gives a plain cord, and no pending line.
        EXPECT_EQ(s.pc().getPendingLine() != nullptr, c.segmented) << c.preference << " " << c.keys;
        // In the plain rows no cord is pending by now, so this call must also do with nothing to
        // abandon.
        s.pc().abandonPendingLine();
    }
    s_segpatchcords = 0;
}

TEST(PatcherComponentConnect, ClicksBendASegmentedCordAndOptionTakesTheNewestBendBack)
{
    Scene s;
    BoxComponent &a = s.box("a");
    t_pt out = s.port("a", true);
    a.mouseDown(s.event(a, out, k_shift | k_left));
    a.mouseUp(s.event(a, out, k_left));
    t_jpatchline *cord = s.pc().getPendingLine();
    ASSERT_NE(cord, nullptr);
    // The free end is stored as the last of the cord's points, so a pending cord with n points has
    // n - 1 bends.
    ASSERT_EQ(jpatchline_get_nummidpoints(cord), 1) << "the free end only";
    s.canvasClick({300, 300}, k_alt);
    EXPECT_EQ(jpatchline_get_nummidpoints(cord), 1) << "Option with only the free end removes nothing";
    s.canvasClick({300, 60});
    s.canvasClick({300, 80});
    // Each plain click on the canvas leaves a bend and keeps a free end: 1 point becomes 2, then
    // 3.
    EXPECT_EQ(jpatchline_get_nummidpoints(cord), 3) << "two bends and the free end";
    s.canvasClick({300, 300}, k_alt);
    std::vector<double> left = midpoints_of(cord);
    // An assertion, because the next line reads by index. Four numbers are the bend at (300, 60)
    // followed by the free end, so index 1 is the bend's y.
    ASSERT_EQ(left.size(), 4u);
    EXPECT_EQ(left[1], 60) << "the bend at 80 went, the one at 60 stays";
    // A click on an inlet finishes the cord with its bend.
    BoxComponent &c = s.box("c");
    c.mouseDown(s.event(c, s.port("c", false), k_left));
    c.mouseUp(s.event(c, s.port("c", false), k_left));
    EXPECT_EQ(s.pc().getPendingLine(), nullptr);
    ASSERT_EQ(s.cords(), 1);
    EXPECT_TRUE(joins(s.firstCord(), s.jbox("a"), s.jbox("c")));
    // Joining drops the free end and keeps the bend, so 2 points become 1.
    EXPECT_EQ(jpatchline_get_nummidpoints(s.firstCord()), 1);
}

TEST(PatcherComponentConnect, CommandEndsAPendingCordWithoutAConnection)
{
    Scene s;
    BoxComponent &a = s.box("a"), &c = s.box("c");
    // Command-press on a box.
    a.mouseDown(s.event(a, s.port("a", true), k_shift | k_left));
    a.mouseUp(s.event(a, s.port("a", true), k_left));
    // Over c's inlet a plain press would finish the cord, as in the test before. With Command the
    // cord has ended as soon as the press returns, before the release below.
    c.mouseDown(s.event(c, s.port("c", false), k_command | k_left));
    EXPECT_EQ(s.pc().getPendingLine(), nullptr);
    c.mouseUp(s.event(c, s.port("c", false), k_command | k_left));
    // Command-release on the canvas.
    a.mouseDown(s.event(a, s.port("a", true), k_shift | k_left));
    a.mouseUp(s.event(a, s.port("a", true), k_left));
    s.canvasClick({300, 300}, k_command);
    EXPECT_EQ(s.pc().getPendingLine(), nullptr);
    EXPECT_EQ(s.cords(), 0);
    // Two cords were begun and dropped, and neither left an undo step.
    EXPECT_FALSE(jpatchercontroller_canundo(s.controller()));
}

TEST(PatcherComponentConnect, AShiftReleaseOnATargetStartsTheNextSegmentedCordFromTheSamePort)
{
    Scene s;
    // The press is plain, so the first cord is not segmented; Shift at the release is what makes
    // the next one segmented, as checked below.
    s.dragFromOutlet(s.port("b", false), 0, k_shift);
    ASSERT_EQ(s.cords(), 2) << "the joined cord and the next one";
    t_jpatchline *next = s.pc().getPendingLine();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(jpatchline_get_box1(next), s.jbox("a"));
    EXPECT_EQ(jpatchline_get_outletnum(next), 0);
    EXPECT_EQ(jpatchline_get_box2(next), nullptr);
    EXPECT_TRUE(s.pc().getSegmentedConnecting());
    BoxComponent &c = s.box("c");
    c.mouseDown(s.event(c, s.port("c", false), k_left));
    c.mouseUp(s.event(c, s.port("c", false), k_left));
    EXPECT_EQ(s.pc().getPendingLine(), nullptr);
    // Still 2: the pending cord was already in the patcher's list, so finishing it joins that cord
    // instead of adding a third.
    EXPECT_EQ(s.cords(), 2);
}

TEST(PatcherComponentConnect, APendingCordEndsWhenTheViewLocksOrItsWindowIsDeactivated)
{
    for (bool lock : {true, false}) {
        Scene s;
        BoxComponent &a = s.box("a");
        a.mouseDown(s.event(a, s.port("a", true), k_shift | k_left));
        a.mouseUp(s.event(a, s.port("a", true), k_left));
        ASSERT_NE(s.pc().getPendingLine(), nullptr);
        if (lock)
            s.view.set_locked(true);
        else
            s.pc().patcherviewnotify_activate(0);
        EXPECT_EQ(s.pc().getPendingLine(), nullptr) << lock;
        // The cord must be gone from the patcher's list as well as no longer pending; otherwise
        // one with an open end would stay in the content.
        EXPECT_EQ(s.cords(), 0) << lock;
    }
}

// A cord a -> b over three bend points; its segment 2 runs down at x 150.
struct BentScene : Scene {
    // Three points make four segments: 0 from the outlet to (40, 50), 1 to (150, 50), 2 to (150,
    // 80) and 3 to the inlet. Segments 1 and 2 are inner ones, with a bend point at both ends.
    BentScene() : Scene({cord_json("a", 0, "b", 0, R"(, "midpoints": [40, 50, 150, 50, 150, 80])")}) {}
};

TEST(PatcherComponentConnect, CommandClickOnAnInnerSegmentRemovesTheBendPointBeforeIt)
{
    BentScene s;
    t_jpatchline *cord = s.firstCord();
    std::vector<double> before = midpoints_of(cord);
    ASSERT_EQ(before.size(), 6u);
    // Segment 0 (outlet to the first point) removes nothing.
    double sx = 0, sy = 0;
    jpatchline_getstartpoint(cord, &sx, &sy);
    s.canvasClick({before[0], (sy + before[1]) / 2}, k_command);
    EXPECT_EQ(midpoints_of(cord), before);
    // Segment 2 runs from point 1 to point 2: point 1 goes.
    s.canvasClick({150, 65}, k_command);
    std::vector<double> after = midpoints_of(cord);
    // The numbers at 2 and 3, the point (150, 50), are dropped. The points before and after it
    // keep their places, so the cord now runs straight between them.
    EXPECT_EQ(after, (std::vector<double>{before[0], before[1], before[4], before[5]}));
    jpatchercontroller_undo(s.controller());
    // The cord is fetched again instead of using `cord`, so the check does not depend on undo
    // keeping the same object.
    EXPECT_EQ(midpoints_of(s.firstCord()), before) << "one undo brings it back";
}

TEST(PatcherComponentConnect, DraggingAnInnerSegmentMovesItsTwoPointsInOneUndoStep)
{
    BentScene s;
    t_jpatchline *cord = s.firstCord();
    std::vector<double> before = midpoints_of(cord);
    juce::Component &canvas = s.canvas();
    s.canvasClick({150, 65});
    EXPECT_FALSE(jpatchercontroller_canundo(s.controller())) << "a click moves nothing";
    s.pc().mouseDown(s.event(canvas, {150, 65}, k_left));
    // The press itself selects the cord. If it had missed the segment, the drag below would be
    // some other gesture, so the test stops here.
    ASSERT_EQ(s.pc().lineselectcount(), 1);
    s.pc().mouseDrag(s.event(canvas, {160, 65}, k_left));
    // In all the pointer goes 20 right and 1 down from (150, 65). The 1 is there to be ignored:
    // both ends of the segment go from x 150 to 170 and keep their y of 50 and 80.
    s.pc().mouseDrag(s.event(canvas, {170, 66}, k_left));
    s.pc().mouseUp(s.event(canvas, {170, 66}, k_left));
    std::vector<double> after = midpoints_of(cord);
    EXPECT_EQ(after, (std::vector<double>{before[0], before[1], 170, before[3], 170, before[5]}))
        << "a plumb segment slides sideways only";
    ASSERT_STREQ(jpatchercontroller_topundoname(s.controller()), "movesegment");
    jpatchercontroller_undo(s.controller());
    EXPECT_EQ(midpoints_of(cord), before);
    // Two drag events went in, yet one undo emptied the history, so the moves were gathered into a
    // single step.
    EXPECT_FALSE(jpatchercontroller_canundo(s.controller())) << "one step";
}

TEST(PatcherComponentConnect, ASingleSelectedCordHasAHandleAtEachEnd)
{
    Scene s({cord_json("a", 0, "b", 0), cord_json("a", 0, "c", 0, R"(, "midpoints": [30, 60, 230, 60])")});
    PatchlineComponent *ab = s.pc().PatchlineComponentFromPatchline(s.cord("a", "b"));
    PatchlineComponent *ac = s.pc().PatchlineComponentFromPatchline(s.cord("a", "c"));
    // Asks the view for its handles at each call, since they change with the selection and a list
    // kept from before could point at old ones. Index 0 is the outlet end and the inlet end is the
    // number of bend points plus 1: 1 for the straight cord, 3 for the one with two bends.
    auto points = [&]() {
        std::vector<long> at;
        for (PatchlineHandleComponent *h : s.pc().getPatchlineHandleComponents()) {
            EXPECT_EQ(h->getParentComponent(), s.pc().getToolsLayer());
            at.push_back(h->getPointIndex());
        }
        return at;
    };
    s.pc().getSelectedLineSet().addToSelection(ab);
    EXPECT_EQ(points(), (std::vector<long>{0, 1}));
    s.pc().getSelectedLineSet().selectOnly(ac);
    EXPECT_EQ(points(), (std::vector<long>{0, 3})) << "the inlet end after two bend points";
    // The outlet's handle comes first in the list, so the second is the inlet's.
    PatchlineHandleComponent *inletEnd = s.pc().getPatchlineHandleComponents()[1];
    EXPECT_EQ(inletEnd->getBox(), s.jbox("c"));
    EXPECT_EQ(inletEnd->getIndex(), 0);
    s.pc().getSelectedLineSet().addToSelection(ab);
    EXPECT_EQ(points(), std::vector<long>{}) << "two cords: none";
    s.pc().clearSelection();
    EXPECT_EQ(points(), std::vector<long>{});
}

// Takes the inlet end (or the outlet end) of the bent cord a -> b by its
// handle, drags it and releases it at the canvas point.
struct Reconnect {
    const char *name;
    bool outletSide;
    int keys;
    // A function rather than a point, because port positions are known only once the row's scene
    // exists. It is a plain function pointer, so the lambdas given for it cannot capture anything.
    t_pt (*to)(Scene &);
    const char *from, *dest;   // the cords after: a joined pair, or none
    long cords;
    bool undoStep;
};

TEST(PatcherComponentConnect, ATakenCordEndMovesOrDuplicatesAndOtherwiseLeavesTheCordAsItWas)
{
    // In the Option row the named pair is the new cord and the count of 2 includes the untouched
    // original. In the rows without an undo step the named pair is the original itself.
    const Reconnect cases[] = {
        {"back on its inlet", false, 0, [](Scene &s) { return s.port("b", false); }, "a", "b", 1, false},
        {"on the empty canvas", false, 0, [](Scene &) { return t_pt{400, 350}; }, "a", "b", 1, false},
        {"on another inlet", false, 0, [](Scene &s) { return s.port("c", false); }, "a", "c", 1, true},
        {"duplicated onto another inlet", false, k_alt, [](Scene &s) { return s.port("c", false); }, "a", "c", 2,
         true},
        {"outlet end onto another outlet", true, 0, [](Scene &s) { return s.port("c", true); }, "c", "b", 1, true},
    };
    for (const Reconnect &c : cases) {
        Scene s({cord_json("a", 0, "b", 0,
                           R"(, "midpoints": [40, 50, 150, 50, 150, 80, 40, 80], "color": [1.0, 0.0, 0.0, 1.0])")});
        t_jpatchline *old = s.firstCord();
        std::vector<double> bends = midpoints_of(old);
        PatchlineComponent *line = s.pc().PatchlineComponentFromPatchline(old);
        s.pc().getSelectedLineSet().addToSelection(line);
        std::vector<PatchlineHandleComponent *> handles = s.pc().getPatchlineHandleComponents();
        ASSERT_EQ(handles.size(), 2u) << c.name;
        PatchlineHandleComponent *handle = handles[c.outletSide ? 0 : 1];
        // Checked before any event is sent, since a drag of the wrong end would test a different
        // row.
        ASSERT_EQ(handle->getIsOnOutletSide(), c.outletSide);
        // The pointer enters the handle, presses and drags away.
        t_pt end = s.port(c.outletSide ? "a" : "b", c.outletSide);
        juce::Component &canvas = s.canvas();
        // The events below are sent to the view with canvas positions, not to the handle, so the
        // view has to be told which handle the pointer is on.
        s.pc().setPatchlineHandleComponent(handle);
        s.pc().mouseMove(s.event(canvas, end, 0));
        s.pc().mouseDown(s.event(canvas, end, c.keys | k_left));
        // The pointer first goes to empty canvas, so a new cord is drawn out in every row,
        // including the one that then returns to its own inlet.
        s.pc().mouseDrag(s.event(canvas, {300, 250}, c.keys | k_left));
        ASSERT_NE(s.pc().getPendingLine(), nullptr) << c.name;
        EXPECT_EQ(s.pc().getReconnecting(), c.keys != k_alt) << c.name;
        EXPECT_EQ(handle->getLineComponent(), s.pc().PatchlineComponentFromPatchline(s.pc().getPendingLine()))
            << "the handle follows the new cord";
        t_pt to = c.to(s);
        s.pc().mouseDrag(s.event(canvas, to, c.keys | k_left));
        s.pc().mouseUp(s.event(canvas, to, c.keys | k_left));
        // The handle is let go before the selection, the cords or the scene change further, so the
        // view does not keep pointing at one that may have gone.
        s.pc().setPatchlineHandleComponent(nullptr);

        EXPECT_EQ(s.pc().getPendingLine(), nullptr) << c.name;
        EXPECT_EQ(s.cords(), c.cords) << c.name;
        auto cord = [&](const char *from, const char *to) { return s.cord(from, to); };
        // A moved end takes the bend points and colour along; a duplicate
        // leaves them on the original.
        t_jpatchline *looked = c.keys == k_alt ? cord("a", "b") : cord(c.from, c.dest);
        // In the Option row this is the duplicate while `looked` is the original, so both have to
        // exist; in the other rows they are the same cord.
        ASSERT_NE(cord(c.from, c.dest), nullptr) << c.name;
        ASSERT_NE(looked, nullptr) << c.name;
        t_jrgba colour{};
        jpatchline_get_color(looked, &colour);
        // The colour was given as pure red, and 1 and 0 are exact in floating point, so a plain
        // equality is enough.
        EXPECT_EQ(colour.red, 1) << c.name;
        EXPECT_EQ(colour.green, 0) << c.name;
        EXPECT_EQ(jpatchline_get_nummidpoints(looked), 4) << c.name;
        // Where nothing was joined, the coordinates must be equal and not just the number of
        // bends. There is no step to undo either, so the row ends here.
        if (!c.undoStep) {
            EXPECT_EQ(midpoints_of(looked), bends) << c.name;
            EXPECT_FALSE(jpatchercontroller_canundo(s.controller())) << c.name;
            continue;
        }
        // One undo brings back the cord as it was.
        jpatchercontroller_undo(s.controller());
        // One for both kinds of change: undoing a duplicate takes the count from 2 to 1, and
        // undoing a move keeps it at 1 with the end back on its old port.
        EXPECT_EQ(s.cords(), 1) << c.name;
        EXPECT_TRUE(joins(s.firstCord(), s.jbox("a"), s.jbox("b"))) << c.name;
        EXPECT_EQ(midpoints_of(s.firstCord()), bends) << c.name;
        EXPECT_FALSE(jpatchercontroller_canundo(s.controller())) << c.name << ": one step";
    }
}

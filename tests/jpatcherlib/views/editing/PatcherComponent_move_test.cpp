// Moving and sizing boxes in a real view made offscreen, unlocked: drags on
// a box move the selection (Shift keeping to an axis within 10 units, Option
// duplicating first once the pointer left the press by more than 3 pixels),
// cords among the moved boxes bend with them, a move out of view scrolls, a
// size keeps the aspect ratio where asked and lets the dragged edge take up
// what the class refuses, Shift scales a text box's font, and every gesture
// is one undo step. Also the edges of the initial window area.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/notify.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"
#include "jpatcherlib/patcher/cords/jpatchline_geometry.h"
#include "event_box.h"
#include "mouse_events.h"
#include "offscreen_view.h"
#include "paint_box.h"
#include "patcher_fixtures.h"

namespace {

constexpr int k_shift = juce::ModifierKeys::shiftModifier;
constexpr int k_alt = juce::ModifierKeys::altModifier;
constexpr int k_left = juce::ModifierKeys::leftButtonModifier;

// The keys the toolkit believes held, for as long as the holder lives (a
// move or size reads them as they are now, not from an event).
struct HeldKeys {
    // Taken by the default member initializer, which runs before the constructor's body overwrites
    // the toolkit's keys. The destructor puts this value back even when a failed ASSERT leaves the
    // test early, so held keys don't leak into the next test.
    juce::ModifierKeys before = juce::ModifierKeys::currentModifiers;
    explicit HeldKeys(int keys) { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(keys); }
    ~HeldKeys() { juce::ModifierKeys::currentModifiers = before; }
    // Changes the keys mid-gesture without touching the saved ones, so the destructor still
    // restores the state from before the holder was made.
    void set(int keys) { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(keys); }
};

// "zunsizingbox": a text box class (font attributes and a text field) that
// is never narrower than 50, with its sizing flags from "boxflags". It
// settles its size itself, so that its text does not fit the height.
struct SizingBox {
    t_jbox box;
};

// Edits the proposed rect in place and touches the width alone. A left-edge drag from 80 down to
// 20 wide comes back 50 wide with x unchanged, so it is up to the view to shift x and keep the
// right edge where it was.
long sizingbox_oksize(SizingBox *, t_rect *r, t_symbol *)
{
    r->width = std::max(r->width, 50.0);
    return 0;
}

// Declared ahead because the two functions need each other: the class takes the constructor's
// address, and the constructor allocates from the class.
void *sizingbox_new(t_symbol *, long argc, t_atom *argv);

t_class *sizingbox_class()
{
    // The lambda runs at the first call alone, so the class is made and registered once; later
    // calls return the same pointer.
    static t_class *c = [] {
        // The struct holds nothing beyond its t_jbox, so jbox_free can serve directly as the free
        // method. A field that owns memory would need a free method of its own.
        t_class *made = class_new("zunsizingbox", (method)sizingbox_new, (method)jbox_free, sizeof(SizingBox),
                                  nullptr, ATOMTYPE_GIMME, 0);
        jbox_initclass(made, BOXFLAG_TEXTFIELD);
        class_addmethod(made, (method)sizingbox_oksize, "oksize", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

void *sizingbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (SizingBox *)object_alloc(sizingbox_class());
    // The dictionary is looked for after the first atom, so with fewer than two atoms there is
    // none to search and d is null.
    t_dictionary *d = argc > 1 ? object_dictionaryarg(1, argv + 1) : nullptr;
    t_atom_long flags = 0;
    dictionary_getlong(d, gensym("boxflags"), &flags);
    // The text field flag is added whatever "boxflags" says, so a box made with flags 0 is still a
    // text box, which the font scaling and fixed height tests count on.
    jbox_new(&x->box, (long)flags | BOXFLAG_TEXTFIELD, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    jbox_ready(&x->box);
    return x;
}

std::string sizingbox_json(const std::string &id, double x, double y, double w, double h, long flags = 0)
{
    // Registers the class before its name goes into the JSON. Scene builds its patcher from these
    // strings, so the class exists by the time a box of it is to be made.
    sizingbox_class();
    return R"({"box": {"zunclass": "zunsizingbox", "id": ")" + id + R"(", "patching_rect": [)" + std::to_string(x) +
           ", " + std::to_string(y) + ", " + std::to_string(w) + ", " + std::to_string(h) +
           R"(], "fontsize": 12.0, "boxflags": )" + std::to_string(flags) + "}}";
}

// A view of 600 x 400 over the boxes and cords given, unlocked.
struct Scene {
    // The order of these two members matters: the view is built from the patcher, so the patcher
    // must be constructed first, and the view is destroyed before it.
    Patcher patcher;
    OffscreenView view;
    Scene(const std::vector<std::string> &boxes, const std::vector<std::string> &lines = {})
        : patcher(patcher_json(boxes, lines, R"(, "locked": 0)")), view(patcher, 600, 400)
    {
    }
    PatcherComponent &pc() { return view.component(); }
    t_jbox *boxOf(const char *id) { return box_with_id(patcher, id); }
    // Looked up anew at each call and dereferenced unchecked, so the id must name a box that has a
    // component in this view.
    BoxComponent &box(const char *id) { return *pc().boxComponentFromBox(boxOf(id)); }
    t_jpatchercontroller *controller() { return (t_jpatchercontroller *)jpatcher_get_controller(patcher); }
    // Reads one layout's rect from the box itself, in canvas units; pass "presentation_rect" for
    // the other layout.
    t_rect rect(const char *id, const char *which = "patching_rect")
    {
        t_rect r{};
        jbox_get_rect_for_sym(boxOf(id), gensym(which), &r);
        return r;
    }
    // Walks the patcher's own list of boxes rather than the view's components, so it shows whether
    // a duplicate was really added and whether undo took it out again.
    long boxCount()
    {
        long n = 0;
        for (t_jbox *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
            n++;
        return n;
    }
    // Sets the selection through the view's own call, without pointer events, so a test starts
    // from a known selection and nothing is pressed.
    void select(std::vector<const char *> ids)
    {
        std::vector<t_atom> av(ids.size());
        for (size_t i = 0; i < ids.size(); i++)
            atom_setobj(&av[i], boxOf(ids[i]));
        pc().setSelectedBoxes((long)av.size(), av.data());
    }
    // The pointer pressed on the box at a canvas point, dragged through
    // canvas offsets from there and released: each event is relative to
    // the box where it stands when the event comes, as the toolkit makes it.
    void drag(const char *id, double cx, double cy, const std::vector<juce::Point<double>> &offsets, int keys = 0)
    {
        BoxComponent &b = box(id);
        // Converts at the moment of the call, not once up front: the box moves during the drag, so
        // the same canvas point falls elsewhere within the box from one event to the next.
        auto here = [&](double x, double y) {
            int px, py;
            pc().canvasToComponentPosition(&b, x, y, px, py);
            return juce::Point<float>((float)px, (float)py);
        };
        // The left button is part of every event here; the keys given by the caller come on top.
        // These modifiers live in the events only, so a test of a key that the view reads as
        // currently held needs a HeldKeys as well.
        juce::ModifierKeys mods(keys | k_left);
        b.mouseDown(mouse_event(b, here(cx, cy), mods));
        // Stays at (0, 0) if there are no offsets, which makes the gesture a plain press and
        // release on the spot.
        juce::Point<double> last;
        for (juce::Point<double> o : offsets) {
            // The press point is converted again along with the pointer. Both shift equally when
            // the box has moved, so their difference remains the offset from the press, such as
            // (30, 6), however far the box has already followed.
            b.mouseDrag(mouse_event(b, here(cx + o.x, cy + o.y), mods, 1, juce::Time(1000), here(cx, cy)));
            last = o;
        }
        b.mouseUp(mouse_event(b, here(cx + last.x, cy + last.y), mods, 1, juce::Time(1050), here(cx, cy)));
    }
};

// Returns a copy of the points, so a list taken before a drag can be compared with one taken after
// it. There is room for 16 points; the cords here have two or three. A negative count gives an
// empty list.
std::vector<t_pt> bends(t_jpatchline *l)
{
    t_pt pts[16];
    long n = jpatchline_get_midpoints(l, pts, 16);
    return std::vector<t_pt>(pts, pts + std::max(0L, n));
}

// Finds the first cord that starts at the box, or null. The result is unambiguous only while a
// test gives a box no more than one outgoing cord.
t_jpatchline *cord_from(t_jpatcher *p, t_jbox *from)
{
    for (t_jpatchline *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l))
        if (jpatchline_get_box1(l) == from)
            return l;
    return nullptr;
}

} // namespace

TEST(PatcherComponentMove, ShiftKeepsADragWithinTenUnitsOfItsAxisAndEachDragIsOneUndoStep)
{
    struct Case {
        double dx, dy;
        bool shift;
        double wantdx, wantdy;
    } const cases[] = {
        {30, 6, true, 30, 0},      // near the horizontal: only right
        {30, 12, true, 30, 12},    // 10 or more off the axis: both ways
        {5, -30, true, 0, -30},    // near the vertical
        {-30, -9.5, true, -30, 0}, // the whole units count
        {30, 6, false, 30, 6},     // without Shift, free
    };
    for (const Case &c : cases) {
        // A new scene for each case, so the undo history starts empty and the last check can
        // demand that a single undo uses it up.
        Scene s({eventbox_json("a", 100, 100, 60, 20), eventbox_json("b", 300, 100, 60, 20)});
        s.select({"a", "b"});
        // Shift has to be set here as well as in the events, since the move reads the keys held
        // now. The holder goes at the end of the iteration, so the next case starts with the
        // former keys.
        HeldKeys held(c.shift ? k_shift | k_left : k_left);
        // In steps, as a hand drags: every offset counts from the press.
        s.drag("b", 320, 110, {{c.dx / 3, c.dy / 3}, {c.dx, c.dy}}, c.shift ? k_shift : 0);
        // The drag came in two steps, a third and then the whole. Were the steps added up, b would
        // end 40 to the right instead of 30. In the case (30, 12) the first step (10, 4) is near
        // the axis and the second is not, so the axis must be chosen afresh at each event, not
        // fixed at the first.
        std::string what = std::to_string(c.dx) + "," + std::to_string(c.dy);
        EXPECT_DOUBLE_EQ(s.rect("b").x, 300 + c.wantdx) << what;
        EXPECT_DOUBLE_EQ(s.rect("b").y, 100 + c.wantdy) << what;
        EXPECT_DOUBLE_EQ(s.rect("a").x, 100 + c.wantdx) << "the selection moves together " << what;
        EXPECT_DOUBLE_EQ(s.rect("b").width, 60) << what;
        EXPECT_FALSE(s.pc().isMovingBoxes());
        EXPECT_EQ(s.pc().getSizingMode(), SIZING_NONE);
        EXPECT_FALSE(s.box("b").getProperties().contains("start_x")) << "the start marks go at the end";
        // Both boxes stay selected after the drag.
        EXPECT_EQ(s.pc().boxselectcount(), 2) << what;
        // The step's name follows the number of boxes: two give "Move boxes", while a single one
        // gives "Move box" in the scrolling test. It is an ASSERT because the undo below makes
        // sense only if this step is on top.
        ASSERT_STREQ(jpatchercontroller_topundoname(s.controller()), "Move boxes") << what;
        EXPECT_EQ(jpatchercontroller_undo(s.controller()), 0);
        EXPECT_DOUBLE_EQ(s.rect("b").x, 300) << what;
        EXPECT_DOUBLE_EQ(s.rect("a").y, 100) << what;
        EXPECT_FALSE(jpatchercontroller_canundo(s.controller())) << "one step for the whole drag " << what;
    }
}

TEST(PatcherComponentMove, CordsAmongTheMovedBoxesBendWithThemAndOneUndoPutsAllBack)
{
    // Bend points are written flat, as x and y in turn, so these four numbers are the two points
    // (60, 150) and (200, 150).
    const std::string bent = R"(, "midpoints": [60.0, 150.0, 200.0, 150.0])";
    Scene s({eventbox_json("a", 40, 40, 60, 20), eventbox_json("b", 180, 240, 60, 20),
             eventbox_json("c", 400, 40, 60, 20)},
            {cord_json("a", 0, "b", 0, bent),
             cord_json("c", 0, "b", 0, R"(, "midpoints": [410.0, 150.0, 300.0, 180.0, 190.0, 200.0])")});
    // These pointers are read again after the drag and after the undo, so the test also relies on
    // a move changing the cords in place instead of replacing them.
    t_jpatchline *inner = cord_from(s.patcher, s.boxOf("a"));
    t_jpatchline *outer = cord_from(s.patcher, s.boxOf("c"));
    ASSERT_TRUE(inner && outer);
    // Bend points as the cords keep them (their first and last legs plumb).
    const std::vector<t_pt> innerBefore = bends(inner), outerBefore = bends(outer);
    ASSERT_EQ(innerBefore.size(), 2u);
    ASSERT_EQ(outerBefore.size(), 3u);
    // Compares exactly, with no tolerance, and treats a different number of points as a mismatch,
    // so a bend point lost or added during the move fails too.
    auto same = [](const std::vector<t_pt> &got, const std::vector<t_pt> &want, double dx, double dy) {
        if (got.size() != want.size())
            return false;
        for (size_t i = 0; i < got.size(); i++)
            if (got[i].x != want[i].x + dx || got[i].y != want[i].y + dy)
                return false;
        return true;
    };
    s.select({"a", "b"});
    // The second offset replaces the first, so the boxes move by (25, 15) in all: b goes from x
    // 180 to 205, not to 215.
    s.drag("a", 60, 50, {{10, 5}, {25, 15}});
    EXPECT_DOUBLE_EQ(s.rect("b").x, 205);
    EXPECT_TRUE(same(bends(inner), innerBefore, 25, 15)) << "the cord between moved boxes bends with them";
    // A cord to an unmoved box keeps its points; only its last leg stays
    // plumb over the moved box's inlet, as cords keep their ends.
    std::vector<t_pt> outerAfter = bends(outer);
    // An ASSERT, since the next lines index the points directly.
    ASSERT_EQ(outerAfter.size(), 3u);
    EXPECT_TRUE(same({outerAfter[0], outerAfter[1]}, {outerBefore[0], outerBefore[1]}, 0, 0));
    EXPECT_DOUBLE_EQ(outerAfter[2].y, outerBefore[2].y);
    // The cord's ends followed the boxes.
    double x, y;
    // The bottom edge of a goes from 60 to 75 with the move. The bound of 65 lies between the two,
    // so a start point left at the old place fails.
    jpatchline_getstartpoint(inner, &x, &y);
    EXPECT_GT(y, 65.0);

    // One undo must restore both boxes and the points of both cords, including the last leg of the
    // cord whose other box never moved.
    ASSERT_EQ(jpatchercontroller_undo(s.controller()), 0);
    EXPECT_DOUBLE_EQ(s.rect("a").x, 40);
    EXPECT_DOUBLE_EQ(s.rect("b").y, 240);
    EXPECT_TRUE(same(bends(inner), innerBefore, 0, 0)) << "undo puts the bend points back";
    EXPECT_TRUE(same(bends(outer), outerBefore, 0, 0));
    EXPECT_FALSE(jpatchercontroller_canundo(s.controller()));
}

TEST(PatcherComponentMove, AnOptionDragDuplicatesOnlyBeyondThreePixelsAndMovesTheCopiesInBothLayouts)
{
    // The two layouts place the box far apart, (100, 100) against (20, 300), so a move that
    // started from the wrong layout's position would show in the numbers.
    const std::string shown = R"(, "presentation": 1, "presentation_rect": [20, 300, 60, 20])";
    Scene s({eventbox_json("a", 100, 100, 60, 20, 0, shown)});
    s.select({"a"});
    // Within 3 pixels nothing happens but the release's help.
    s.drag("a", 120, 110, {{1, 1}, {2, 2}}, k_alt);
    // The furthest offset was (2, 2), about 2.8 pixels from the press and so still within the 3.
    EXPECT_EQ(s.boxCount(), 1);
    EXPECT_DOUBLE_EQ(s.rect("a").x, 100);
    EXPECT_FALSE(jpatchercontroller_canundo(s.controller())) << "no step recorded";

    s.select({"a"});
    // The first offset is again within 3 pixels; the second, (40, 30), is 50 away and sets off the
    // duplicate. The copy still moves by the whole offset from the press, not by what is left
    // after the threshold.
    s.drag("a", 120, 110, {{2, 2}, {40, 30}}, k_alt);
    ASSERT_EQ(s.boxCount(), 2);
    EXPECT_DOUBLE_EQ(s.rect("a").x, 100) << "the original stays";
    ASSERT_EQ(s.pc().boxselectcount(), 1);
    // The cast needs a selected item to exist, which the ASSERT just above makes sure of.
    auto *copy = (BoxComponent *)s.pc().getSelectedBoxSet().getSelectedItem(0);
    ASSERT_NE(copy->getBox(), s.boxOf("a")) << "the copy takes the selection";
    t_rect patching{}, presentation{};
    jbox_get_rect_for_sym(copy->getBox(), gensym("patching_rect"), &patching);
    jbox_get_rect_for_sym(copy->getBox(), gensym("presentation_rect"), &presentation);
    // 100 + 40 and 100 + 30; the same offset takes the presentation rect from (20, 300) to (60,
    // 330).
    EXPECT_DOUBLE_EQ(patching.x, 140);
    EXPECT_DOUBLE_EQ(patching.y, 130);
    // Each layout moves from where the box stood in it.
    EXPECT_DOUBLE_EQ(presentation.x, 60);
    EXPECT_DOUBLE_EQ(presentation.y, 330);
    // Duplicate and move are one step.
    ASSERT_EQ(jpatchercontroller_undo(s.controller()), 0);
    // The copied box is gone from the patcher after the undo, so the pointer to its component must
    // not be used from here on.
    EXPECT_EQ(s.boxCount(), 1);
    EXPECT_DOUBLE_EQ(s.rect("a").x, 100);
    EXPECT_FALSE(jpatchercontroller_canundo(s.controller()));
}

TEST(PatcherComponentMove, AMoveOutOfViewScrollsToTheBoxesAndOneInViewDoesNot)
{
    Scene s({eventbox_json("a", 100, 100, 60, 20)});
    PatcherViewport &vp = *s.pc().getViewport();
    t_atom a;
    atom_setobj(&a, s.boxOf("a"));
    s.pc().beginMoveBoxes(1, &a, "Move");
    // Ends at (300, 150) with the right edge at 360, well inside the 600 x 400 view, so there is
    // no reason to scroll.
    s.pc().moveBoxes(200, 50);
    s.pc().endMoveBoxes();
    EXPECT_FALSE(vp.isAnimating());
    EXPECT_EQ(vp.getViewPositionX(), 0);

    s.pc().beginMoveBoxes(1, &a, "Move");
    EXPECT_TRUE(s.pc().isMovingBoxes());
    // The call hands back an array of atoms that belongs to the caller, which is why it is freed
    // below once the box has been read from it.
    long count = 0;
    t_atom *current = nullptr;
    ASSERT_EQ(s.pc().getCurrentBoxes(&count, &current), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(atom_getobj(current), (t_object *)s.boxOf("a"));
    sysmem_freeptr(current);
    // The second move starts from (300, 150), where the first one ended, and takes the box to
    // (2200, 1350), far outside the view.
    s.pc().moveBoxes(1900, 1200);
    s.pc().endMoveBoxes();
    EXPECT_TRUE(vp.isAnimating()) << "scrolled, animated";
    // The visible rect must contain the box right after the move ends, even though the viewport
    // still reports an animation. The half unit allowed on the far sides takes up rounding.
    t_rect visible = s.pc().getVisibleCanvasRect();
    t_rect r = s.rect("a");
    EXPECT_GE(r.x, visible.x);
    EXPECT_LE(r.x + r.width, visible.x + visible.width + 0.5);
    EXPECT_GE(r.y, visible.y);
    EXPECT_LE(r.y + r.height, visible.y + visible.height + 0.5);
    // The caller passed only "Move"; the recorded name has the noun added for the single box.
    EXPECT_STREQ(jpatchercontroller_topundoname(s.controller()), "Move box");
}

TEST(AspectRatio, EachModeKeepsItsFixedEdgeOrCornerAndTheRatio)
{
    // In each case the size wanted is 120 x 60. For the top-left corner the pointer gives edges
    // 60, 90, 180, 140, which is 120 x 50; the height becomes 60 by moving the top to 80. For the
    // top edge the height of 60 asks for a width of 120, spread evenly about the middle at x 140,
    // hence 80 to 200.
    const t_rect start = {100, 100, 80, 40};   // 2:1
    struct Case {
        long mode;
        double dx, dy;   // the pointer's offset
        double l, t, r, b;
    } const cases[] = {
        {SIZING_TOPLEFT, -40, -10, 60, 80, 180, 140},       // bottom-right stays
        {SIZING_TOP, 0, -20, 80, 80, 200, 140},             // widens symmetrically
        {SIZING_TOPRIGHT, 40, -5, 100, 80, 220, 140},       // bottom-left stays
        {SIZING_RIGHT, 40, 0, 100, 90, 220, 150},           // heightens symmetrically
        {SIZING_BOTTOMRIGHT, 40, 5, 100, 100, 220, 160},    // top-left stays
        {SIZING_BOTTOM, 0, 20, 80, 100, 200, 160},
        {SIZING_BOTTOMLEFT, -40, 5, 60, 100, 180, 160},     // top-right stays
        {SIZING_LEFT, -40, 0, 60, 90, 180, 150},
    };
    for (const Case &c : cases) {
        double l = start.x, t = start.y, r = start.x + start.width, b = start.y + start.height;
        // Only the edges that the mode drags follow the pointer; the others keep their start
        // values, as the raw input that the function then corrects.
        if (c.mode == SIZING_TOPLEFT || c.mode == SIZING_BOTTOMLEFT || c.mode == SIZING_LEFT)
            l += c.dx;
        if (c.mode == SIZING_TOPRIGHT || c.mode == SIZING_RIGHT || c.mode == SIZING_BOTTOMRIGHT)
            r += c.dx;
        if (c.mode == SIZING_TOPLEFT || c.mode == SIZING_TOP || c.mode == SIZING_TOPRIGHT)
            t += c.dy;
        if (c.mode == SIZING_BOTTOMRIGHT || c.mode == SIZING_BOTTOM || c.mode == SIZING_BOTTOMLEFT)
            b += c.dy;
        // Works on the four edges in place. The ratio comes from the start rect, not from the
        // edges as dragged.
        constrainAspectRatio(c.mode, l, t, r, b, start);
        EXPECT_DOUBLE_EQ(l, c.l) << "mode " << c.mode;
        EXPECT_DOUBLE_EQ(t, c.t) << "mode " << c.mode;
        EXPECT_DOUBLE_EQ(r, c.r) << "mode " << c.mode;
        EXPECT_DOUBLE_EQ(b, c.b) << "mode " << c.mode;
        EXPECT_DOUBLE_EQ((r - l) / (b - t), 2) << "mode " << c.mode;
    }
    // A start without a width or height has no ratio to keep.
    for (const t_rect flat : {t_rect{10, 10, 0, 40}, t_rect{10, 10, 80, 0}})
        for (long mode = 0; mode <= 7; mode++) {
            // These edges are 65 x 84 and match no simple ratio, so a change by any mode would be
            // seen. A side of 0 can't be divided by, so the edges must come back exactly as given.
            double l = 5, t = 6, r = 70, b = 90;
            constrainAspectRatio(mode, l, t, r, b, flat);
            EXPECT_EQ(std::vector<double>({l, t, r, b}), std::vector<double>({5, 6, 70, 90})) << "mode " << mode;
        }
}

TEST(PatcherComponentSize, TheDraggedEdgeTakesUpWhatTheClassAllowsAndGrowyBoxesKeepTheirRatio)
{
    // Traced for the left edge: 60 to the right leaves 160 to 180, only 20 wide; the class raises
    // that to 50, and x becomes 130 so that the right edge stays at 180. For the growy box the
    // height of 60 asks for a width of 120 about the middle at 140, hence x 80.
    struct Case {
        const char *what;
        long flags, mode;
        double dx, dy;
        t_rect want;
    } const cases[] = {
        // 100 100 80 x 40 at the start; never narrower than 50.
        {"minimum width from the left keeps the right edge", 0, SIZING_LEFT, 60, 0, {130, 100, 50, 40}},
        {"minimum width from the right", 0, SIZING_RIGHT, -60, 0, {100, 100, 50, 40}},
        {"growy from the bottom widens symmetrically", BOXFLAG_GROWY, SIZING_BOTTOM, 0, 20, {80, 100, 120, 60}},
        {"a box that cannot grow in y keeps its y and height", 0, SIZING_BOTTOMRIGHT, 20, 30, {100, 100, 100, 40}},
        {"growboth sizes freely", BOXFLAG_GROWY | BOXFLAG_GROWBOTH, SIZING_TOPLEFT, -10, -20, {90, 80, 90, 60}},
        {"nogrow is not sized", BOXFLAG_NOGROW, SIZING_RIGHT, 40, 0, {100, 100, 80, 40}},
    };
    for (const Case &c : cases) {
        Scene s({sizingbox_json("a", 100, 100, 80, 40, c.flags)});
        t_atom a;
        atom_setobj(&a, s.boxOf("a"));
        s.pc().beginSizeBoxes(1, &a, c.mode);
        EXPECT_EQ(s.pc().getSizingMode(), c.mode);
        // Half the offset first, then the whole. Offsets count from the start of the sizing; if
        // they added up, the growy box would end 70 high instead of 60.
        s.pc().sizeBoxes(c.dx / 2, c.dy / 2);
        s.pc().sizeBoxes(c.dx, c.dy);
        s.pc().endSizeBoxes();
        t_rect r = s.rect("a");
        EXPECT_DOUBLE_EQ(r.x, c.want.x) << c.what;
        EXPECT_DOUBLE_EQ(r.y, c.want.y) << c.what;
        EXPECT_DOUBLE_EQ(r.width, c.want.width) << c.what;
        EXPECT_DOUBLE_EQ(r.height, c.want.height) << c.what;
        EXPECT_EQ(s.pc().getSizingMode(), SIZING_NONE);
        EXPECT_FALSE(s.pc().isSizingBoxes());
        // Checked in all cases, including the box that refuses to grow: a finished sizing records
        // its step even if the rect is unchanged. One box gives "sizebox", several give
        // "sizeboxes".
        ASSERT_STREQ(jpatchercontroller_topundoname(s.controller()), "sizebox") << c.what;
        ASSERT_EQ(jpatchercontroller_undo(s.controller()), 0);
        r = s.rect("a");
        EXPECT_EQ(std::vector<double>({r.x, r.y, r.width, r.height}), std::vector<double>({100, 100, 80, 40}))
            << c.what;
    }
}

TEST(PatcherComponentSize, ShiftScalesTheFontWithTheHeightAndReleasingShiftRestoresIt)
{
    Scene s({sizingbox_json("a", 100, 100, 80, 20), sizingbox_json("b", 100, 200, 80, 20)});
    s.select({"a", "b"});
    // No events are sent in this test; sizeBoxes gets bare offsets, so Shift can reach it only
    // through the keys held now.
    HeldKeys held(k_shift | k_left);
    s.pc().beginSizeSelectedBoxes(SIZING_RIGHT);
    s.pc().sizeBoxes(40, 0);   // 1.5 times as wide, so as high
    // From 80 x 20 to 120 x 30. The 10 units of added height are split above and below, so y goes
    // from 100 to 95, and the font goes from 12 to 18 by the same factor of 1.5.
    EXPECT_DOUBLE_EQ(s.rect("a").width, 120);
    EXPECT_DOUBLE_EQ(s.rect("a").height, 30);
    EXPECT_DOUBLE_EQ(s.rect("a").y, 95) << "the height follows symmetrically";
    EXPECT_DOUBLE_EQ(jbox_get_fontsize(s.boxOf("a")), 18);
    EXPECT_DOUBLE_EQ(jbox_get_fontsize(s.boxOf("b")), 18);
    s.pc().sizeBoxes(80, 0);   // twice: the font scales from where it is
    // The height goes from 30 to 40, and 18 times 40/30 is 24, the same as twice the original 12.
    // Scaling in steps therefore ends where a single step would.
    EXPECT_DOUBLE_EQ(s.rect("a").height, 40);
    EXPECT_DOUBLE_EQ(jbox_get_fontsize(s.boxOf("a")), 24);
    // The next call repeats the offset of 80, so whatever changes is due to Shift alone: the width
    // stays at 160 while the height and font return to their start values.
    held.set(k_left);
    s.pc().sizeBoxes(80, 0);   // Shift let go mid-drag
    EXPECT_DOUBLE_EQ(jbox_get_fontsize(s.boxOf("a")), 12);
    EXPECT_DOUBLE_EQ(s.rect("a").width, 160);
    EXPECT_DOUBLE_EQ(s.rect("a").height, 20) << "a text box keeps its height";
    held.set(k_shift | k_left);
    // Shift pressed again in the same gesture scales from the restored 12, so a factor of 1.5
    // gives 18 once more.
    s.pc().sizeBoxes(40, 0);
    EXPECT_DOUBLE_EQ(jbox_get_fontsize(s.boxOf("a")), 18);
    s.pc().endSizeBoxes();
    EXPECT_STREQ(jpatchercontroller_topundoname(s.controller()), "sizeboxes");
    ASSERT_EQ(jpatchercontroller_undo(s.controller()), 0);
    // The fonts must come back along with the rects in the same undo, for both boxes, although
    // they were changed several times on the way.
    EXPECT_DOUBLE_EQ(jbox_get_fontsize(s.boxOf("a")), 12);
    EXPECT_DOUBLE_EQ(jbox_get_fontsize(s.boxOf("b")), 12);
    EXPECT_DOUBLE_EQ(s.rect("b").width, 80);
    EXPECT_DOUBLE_EQ(s.rect("b").height, 20);
    EXPECT_FALSE(jpatchercontroller_canundo(s.controller()));
}

TEST(PatcherComponentSize, TheInitialWindowAreaIsTakenWithinTwoUnitsOfItsEdgesAndSizedToAtLeastFive)
{
    // The box lies far outside the 300 x 200 area, so no press in this test lands on it.
    Scene s({eventbox_json("a", 500, 500, 60, 20)});
    const double area[4] = {0, 0, 300, 200};
    object_attr_setdouble_array(s.patcher.get(), gensym("openrect"), 4, area);
    juce::Component &canvas = *s.pc().getPatcherContentComponent();
    auto at = [&](double cx, double cy) {
        int x, y;
        s.pc().canvasToComponentPosition(&canvas, cx, cy, x, y);
        return juce::Point<float>((float)x, (float)y);
    };
    // The right edge is at x 300 and the bottom at y 200. 298 and 302 are still on the right edge
    // and 304 is not. The last point has the bottom edge's y but lies beyond its right end, so it
    // takes hold of neither.
    struct Case {
        double x, y;
        bool width, height;
    } const cases[] = {
        {300, 100, true, false}, {298, 100, true, false}, {302, 100, true, false},  {304, 100, false, false},
        {300, 201, true, true},  {301, 202, false, true}, {150, 199, false, true},  {150, 197, false, false},
        {400, 200, false, false},  // past the far corner
    };
    for (const Case &c : cases) {
        // The device flag starts out true so that the check below proves the call wrote false to
        // it.
        bool width = false, height = false, device = true;
        bool on = s.pc().canSizeOpenRect(mouse_event(canvas, at(c.x, c.y), {}), width, height, device);
        EXPECT_EQ(width, c.width) << c.x << "," << c.y;
        EXPECT_EQ(height, c.height) << c.x << "," << c.y;
        EXPECT_EQ(on, c.width || c.height);
        EXPECT_FALSE(device);
    }
    // The right edge dragged far to the left stops at 5; one undo restores it.
    Click drag(canvas);
    // The press is on the right edge alone, so the 50 units of downward movement are ignored and
    // the height stays 200. The last point would make the width -50, which is raised to 5.
    drag.press(at(300, 100));
    drag.drag(at(100, 150));
    drag.drag(at(-50, 150));
    drag.release();
    double now[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(s.patcher.get(), gensym("openrect"), 4, now);
    EXPECT_EQ(std::vector<double>(now, now + 4), std::vector<double>({0, 0, 5, 200}));
    // The gesture belongs to the area's edge, so it must not select a box along the way.
    EXPECT_EQ(s.pc().boxselectcount(), 0);
    ASSERT_EQ(jpatchercontroller_undo(s.controller()), 0);
    object_attr_getdouble_array(s.patcher.get(), gensym("openrect"), 4, now);
    EXPECT_EQ(std::vector<double>(now, now + 4), std::vector<double>({0, 0, 300, 200}));
}

TEST(PatcherComponentMove, LockingTheViewEndsAMoveUnderWayAsOneUndoStep)
{
    Scene s({eventbox_json("a", 100, 100, 60, 20), eventbox_json("b", 300, 100, 60, 20)});
    s.select({"a", "b"});
    s.pc().beginMoveSelectedBoxes();
    s.pc().moveBoxes(50, 20);
    ASSERT_TRUE(s.pc().isMovingBoxes());
    // Nothing calls endMoveBoxes here; locking alone has to finish the move, clear the marks on
    // the boxes and record the step.
    s.view.set_locked(true);
    EXPECT_FALSE(s.pc().isMovingBoxes());
    EXPECT_FALSE(s.box("a").getProperties().contains("sizing_box"));
    EXPECT_DOUBLE_EQ(s.rect("a").x, 150);
    s.pc().moveBoxes(90, 90);   // nothing is under way any more
    // Still 300 + 50. Had the late call been obeyed, b would be at 390, and the undo step already
    // closed would no longer match the boxes.
    EXPECT_DOUBLE_EQ(s.rect("b").x, 350);
    ASSERT_STREQ(jpatchercontroller_topundoname(s.controller()), "Move boxes");
    ASSERT_EQ(jpatchercontroller_undo(s.controller()), 0);
    EXPECT_DOUBLE_EQ(s.rect("a").x, 100);
    EXPECT_DOUBLE_EQ(s.rect("b").y, 100);
    EXPECT_FALSE(jpatchercontroller_canundo(s.controller()));
}

namespace {

// A client of the view that keeps the move notices it is told.
struct MoveNotices {
    // Must stay the first member: the object is allocated and notified through a pointer to its
    // header, and the cast to MoveNotices relies on both having the same address.
    t_object ob;
    // Points to a vector owned by the test, which has to outlive the client's attachment to the
    // view.
    std::vector<std::string> *heard;
};

void movenotices_notify(MoveNotices *x, t_symbol *, t_symbol *msg, void *, void *)
{
    // Symbols are unique for their text, so comparing pointers is enough. Other notices are
    // dropped, which lets the test compare the whole list exactly.
    if (msg == gensym("startmoveboxes") || msg == gensym("endmoveboxes"))
        x->heard->push_back(msg->s_name);
}

// There is no constructor method because the test allocates the object itself and then sets the
// pointer to its list.
t_class *movenotices_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunmovenotices", nullptr, nullptr, sizeof(MoveNotices), nullptr, 0);
        class_addmethod(made, (method)movenotices_notify, "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

} // namespace

TEST(PatcherComponentSize, ASizingHandlePressSizesTheSelectionFromItsModeAtTheFirstDrag)
{
    // With both flags set the boxes size freely. An offset of (20, 20) therefore gives 100 x 60;
    // keeping the 2:1 ratio would not.
    Scene s({sizingbox_json("a", 100, 100, 80, 40, BOXFLAG_GROWY | BOXFLAG_GROWBOTH),
             sizingbox_json("b", 300, 100, 80, 40, BOXFLAG_GROWY | BOXFLAG_GROWBOTH)});
    std::vector<std::string> heard;
    auto *client = (MoveNotices *)object_alloc(movenotices_class());
    client->heard = &heard;
    // From here on the view's notices reach the client, so the list has to be set before this
    // line.
    object_attach_byptr(client, s.view);
    s.select({"a", "b"});
    juce::Component &canvas = *s.pc().getPatcherContentComponent();
    auto at = [&](double cx, double cy) {
        int x, y;
        s.pc().canvasToComponentPosition(&canvas, cx, cy, x, y);
        return juce::Point<float>((float)x, (float)y);
    };
    // As the handle at a's bottom-right corner calls: hit 4 with its mode.
    juce::ModifierKeys left(k_left);
    BoxComponent &a = s.box("a");
    // The hit and the mode are handed in directly, so no hit test decides them. The press only
    // remembers them; the first drag starts the sizing with that mode.
    s.pc().mouseDown(mouse_event(canvas, at(180, 140), left), &a, HITTEST_SIZINGHANDLE, SIZING_BOTTOMRIGHT, false);
    EXPECT_FALSE(s.pc().isSizingBoxes()) << "nothing before the first drag";
    s.pc().mouseDrag(mouse_event(canvas, at(190, 150), left, 1, juce::Time(1000), at(180, 140)), &a);
    EXPECT_TRUE(s.pc().isSizingBoxes());
    EXPECT_EQ(s.pc().getSizingMode(), SIZING_BOTTOMRIGHT);
    s.pc().mouseDrag(mouse_event(canvas, at(200, 160), left, 1, juce::Time(1000), at(180, 140)), &a);
    s.pc().mouseUp(mouse_event(canvas, at(200, 160), left, 1, juce::Time(1050), at(180, 140)), &a);
    EXPECT_FALSE(s.pc().isSizingBoxes());
    // The handle belongs to a, but b must grow by the same amount, since the sizing applies to the
    // selection.
    for (const char *id : {"a", "b"}) {
        EXPECT_DOUBLE_EQ(s.rect(id).width, 100) << id;
        EXPECT_DOUBLE_EQ(s.rect(id).height, 60) << id;
    }
    EXPECT_DOUBLE_EQ(s.rect("b").x, 300);
    EXPECT_EQ(s.pc().boxselectcount(), 2) << "a size keeps the selection";
    EXPECT_STREQ(jpatchercontroller_topundoname(s.controller()), "sizeboxes");
    EXPECT_EQ(heard, std::vector<std::string>{}) << "a size is no move";

    // A move tells the view's clients at its start and end.
    s.pc().beginMoveSelectedBoxes();
    // The list was checked to be empty just before this move, so the two notices expected below
    // can come only from its start and end.
    s.pc().moveBoxes(5, 5);
    s.pc().endMoveBoxes();
    EXPECT_EQ(heard, (std::vector<std::string>{"startmoveboxes", "endmoveboxes"}));
    // Detached before it is freed, so the view can't notify an object that no longer exists. The
    // checks above are EXPECTs, which don't return early, so these two lines are reached even when
    // one fails.
    object_detach_byptr(client, s.view);
    object_free(client);
}

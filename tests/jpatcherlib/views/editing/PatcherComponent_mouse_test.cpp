// Pointer handling of a real view made offscreen, unlocked: presses select
// (Shift adds, and takes away at the release what was selected before),
// the rubber band selects what it touches (inverted with Shift; cords with
// Option, never in presentation), presses on cords select them, the view's
// clients hear "startdrag" and "enddrag" around an edit, and drags beyond
// the visible area scroll by bounded steps. A locked canvas press edits
// nothing.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/kernel/objects/notify.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/cords/jpatchline_geometry.h"
#include "event_box.h"
#include "mouse_events.h"
#include "offscreen_view.h"
#include "paint_box.h"
#include "patcher_fixtures.h"

namespace {

constexpr int k_shift = juce::ModifierKeys::shiftModifier;
constexpr int k_alt = juce::ModifierKeys::altModifier;

// A client of the view that counts what it is told.
struct Listener {
    t_object ob;
    std::vector<std::string> *heard;
};

void listener_notify(Listener *x, t_symbol *s, t_symbol *msg, void *, void *)
{
    (void)s;
    if (msg == gensym("startdrag") || msg == gensym("enddrag"))
        x->heard->push_back(msg->s_name);
}

t_class *listener_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zundraglistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
        class_addmethod(made, (method)listener_notify, "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// Four boxes a (10, 10), b (100, 10), c (10, 100) and d (100, 100), 60 x 20,
// with a cord from a to c, in an unlocked view.
struct Scene {
    Patcher patcher;
    OffscreenView view;
    explicit Scene(const std::string &extra = "")
        : patcher(patcher_json({eventbox_json("a", 10, 10, 60, 20, 0, extra), eventbox_json("b", 100, 10, 60, 20, 0, extra),
                                eventbox_json("c", 10, 100, 60, 20), eventbox_json("d", 100, 100, 60, 20)},
                               {cord_json("a", 0, "c", 0)}, R"(, "locked": 0)")),
          view(patcher, 600, 400)
    {
    }
    PatcherComponent &pc() { return view.component(); }
    BoxComponent &box(const char *id) { return *pc().boxComponentFromBox(box_with_id(patcher, id)); }
    juce::Component &canvas() { return *pc().getPatcherContentComponent(); }
    juce::Point<float> at(juce::Component &c, double cx, double cy)
    {
        int x, y;
        pc().canvasToComponentPosition(&c, cx, cy, x, y);
        return {(float)x, (float)y};
    }
    // The ids of the selected boxes, in selection order, or sorted.
    std::vector<std::string> selected(bool sorted = false)
    {
        std::vector<std::string> ids;
        SelectedComponentSet &set = pc().getSelectedBoxSet();
        for (int i = 0; i < set.getNumSelected(); i++)
            ids.push_back(box_id(((BoxComponent *)set.getSelectedItem(i))->getBox()));
        if (sorted)
            std::sort(ids.begin(), ids.end());
        return ids;
    }
    // A click in the middle of a box.
    void click(const char *id, int keys = 0)
    {
        t_rect r{};
        jbox_get_rect_for_view(box_with_id(patcher, id), view, &r);
        Click(box(id)).click(at(box(id), r.x + 30, r.y + 10), keys);
    }
    // A rubber band on the canvas between two canvas points.
    void band(double x0, double y0, double x1, double y1, int keys = 0)
    {
        Click drag(canvas());
        drag.press(at(canvas(), x0, y0), keys);
        drag.drag(at(canvas(), (x0 + x1) / 2, (y0 + y1) / 2));
        drag.drag(at(canvas(), x1, y1));
        drag.release();
    }
};

using Ids = std::vector<std::string>;

} // namespace

TEST(PatcherComponentMouse, PressesSelectAndShiftTakesAwayOnlyWhatWasSelectedBefore)
{
    Scene s;
    std::vector<std::string> heard;
    auto *client = (Listener *)object_alloc(listener_class());
    client->heard = &heard;
    object_attach_byptr(client, s.view);

    s.click("a");
    EXPECT_EQ(s.selected(), Ids{"a"});
    EXPECT_EQ(heard, (std::vector<std::string>{"startdrag", "enddrag"}));
    s.click("b", k_shift);
    EXPECT_EQ(s.selected(), (Ids{"a", "b"}));
    // A Shift-press on a selected box and its release deselect it.
    Click shift(s.box("a"));
    shift.press(s.at(s.box("a"), 30, 15), k_shift);
    EXPECT_EQ(s.selected(), (Ids{"a", "b"})) << "still selected while pressed";
    shift.release();
    EXPECT_EQ(s.selected(), Ids{"b"});
    // A Shift-press that selected its box leaves it selected at the release.
    s.click("c", k_shift);
    EXPECT_EQ(s.selected(), (Ids{"b", "c"}));
    // A plain click makes its box the only one; a box never hears the clicks.
    s.click("d");
    EXPECT_EQ(s.selected(), Ids{"d"});
    EXPECT_EQ(object_attr_getlong(s.view, gensym("unlockedinteraction")), 0);
    for (const std::string &line : eventbox_log())
        EXPECT_EQ(line.find("mouse"), std::string::npos) << line;

    object_detach_byptr(client, s.view);
    object_free(client);
}

TEST(PatcherComponentMouse, TheRubberBandSelectsWhatItTouchesAndShiftInvertsExactlyThat)
{
    Scene s;
    s.band(0, 0, 120, 40);   // a and b
    EXPECT_EQ(s.selected(true), (Ids{"a", "b"}));
    EXPECT_FALSE(s.pc().getRubberBandShown()) << "the band goes at the release";
    s.click("a");
    s.click("c", k_shift);
    ASSERT_EQ(s.selected(), (Ids{"a", "c"}));
    s.band(0, 0, 120, 40, k_shift);   // inverts a and b, leaves c and d
    EXPECT_EQ(s.selected(true), (Ids{"b", "c"}));
    // A box touched only within its margin is not.
    s.band(71, 31, 98, 98);
    EXPECT_EQ(s.selected(), Ids{});
    // Cords join with Option.
    s.band(0, 0, 200, 200, k_alt);
    EXPECT_EQ(s.pc().lineselectcount(), 1);
    s.band(0, 0, 200, 200);
    EXPECT_EQ(s.pc().lineselectcount(), 0);
}

TEST(PatcherComponentMouse, InPresentationAnOptionBandSelectsNoCords)
{
    const std::string shown = R"(, "presentation": 1, "presentation_rect": [10, 10, 60, 20])";
    Scene s(shown);
    s.view.set_presentation(true);
    s.band(0, 0, 400, 300, k_alt);
    EXPECT_EQ(s.pc().lineselectcount(), 0);
    // Only the boxes in the presentation are selected.
    EXPECT_EQ(s.selected(true), (Ids{"a", "b"}));
}

TEST(PatcherComponentMouse, APressOnACordSelectsItAndShiftTogglesIt)
{
    Scene s;
    PatchlineComponent *cord = s.pc().getLineComponents().at(0);
    double x = 0, y = 0;
    jpatchline_getstartpoint(cord->getPatchline(), &x, &y);
    juce::Point<float> on = s.at(s.canvas(), x, y + 20);
    s.click("a");
    Click(s.canvas()).click(on);
    EXPECT_EQ(s.pc().lineselectcount(), 1);
    EXPECT_EQ(s.selected(), Ids{}) << "the boxes are deselected";
    EXPECT_TRUE(cord->isSelected());
    Click(s.canvas()).click(on, k_shift);
    EXPECT_EQ(s.pc().lineselectcount(), 0);
    // The cord under the pointer becomes the hover at a release away from it.
    Click(s.canvas()).click(s.at(s.canvas(), 300, 300));
    s.pc().mouseMove(mouse_event(s.canvas(), on, {}));
    EXPECT_EQ(s.pc().getMouseNearLine(), cord);
    EXPECT_EQ(s.pc().getMouseNearPlace(), HITTEST_PATCHLINE);
}

TEST(PatcherComponentMouse, FreeingAPressedBoxEndsItsClickBeforeItGoes)
{
    Scene s;
    std::vector<std::string> heard;
    auto *client = (Listener *)object_alloc(listener_class());
    client->heard = &heard;
    object_attach_byptr(client, s.view);
    Click press(s.box("a"));
    press.press(s.at(s.box("a"), 30, 15));
    ASSERT_TRUE(s.pc().isMouseDown());
    ASSERT_EQ(s.pc().getMouseNearBox(), &s.box("a"));
    object_free(jbox_get_object(box_with_id(s.patcher, "a")));
    EXPECT_FALSE(s.pc().isMouseDown());
    EXPECT_EQ(s.pc().getPressedComponent(), nullptr);
    EXPECT_EQ(s.pc().getMouseNearBox(), nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"startdrag", "enddrag"}));
    object_detach_byptr(client, s.view);
    object_free(client);
}

TEST(PatcherComponentMouse, ALockedCanvasPressEditsNothing)
{
    Scene s;
    s.click("a");
    s.view.set_locked(true);
    EXPECT_EQ(s.selected(), Ids{}) << "locking empties the selection";
    std::vector<std::string> heard;
    auto *client = (Listener *)object_alloc(listener_class());
    client->heard = &heard;
    object_attach_byptr(client, s.view);
    s.band(0, 0, 200, 200);
    EXPECT_EQ(s.selected(), Ids{});
    EXPECT_EQ(heard, std::vector<std::string>{});
    object_detach_byptr(client, s.view);
    object_free(client);
}

TEST(PatcherComponentMouse, DragsBeyondTheViewScrollByAFifthAtMostAHundredAndStayInRange)
{
    Scene s;
    PatcherViewport &vp = *s.pc().getViewport();
    // A content area much larger than the view.
    s.view.set_minimumviewspan(0, 0, 5000, 5000);
    s.pc().doUpdateBounds();
    int w = vp.getMaximumVisibleWidth(), h = vp.getMaximumVisibleHeight();
    struct Case {
        int startx, starty;   // view position before
        int x, y;             // the drag, relative to the viewport
        int wantx, wanty;
    } cases[] = {
        {0, 0, w + 250, 10, 50, 0},              // a fifth of 250
        {0, 0, w + 5000, h + 600, 100, 100},     // at most 100 forward
        {300, 300, -200, -40, 260, 292},         // back by a fifth
        {30, 0, -1000, 10, 0, 0},                // never below 0
        {0, 0, 100, 100, 0, 0},                  // inside: nothing
    };
    vp.enableDragAutoScroll(true);
    for (const Case &c : cases) {
        vp.setViewPosition(c.startx, c.starty);
        vp.mouseDrag(mouse_event(vp, {(float)c.x, (float)c.y}, juce::ModifierKeys::leftButtonModifier));
        EXPECT_EQ(vp.getViewPositionX(), c.wantx) << c.x << "," << c.y;
        EXPECT_EQ(vp.getViewPositionY(), c.wanty) << c.x << "," << c.y;
    }
    // Far beyond the far edge the position stops at the content's end.
    int maxx = vp.getViewedComponent()->getWidth() - w;
    vp.setViewPosition(maxx - 10, 0);
    vp.mouseDrag(mouse_event(vp, {(float)(w + 400), 10}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(vp.getViewPositionX(), maxx);
    vp.enableDragAutoScroll(false);
    vp.setViewPosition(0, 0);
    vp.mouseDrag(mouse_event(vp, {(float)(w + 400), 10}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(vp.getViewPositionX(), 0) << "only while enabled";
}

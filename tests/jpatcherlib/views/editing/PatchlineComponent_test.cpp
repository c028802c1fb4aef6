// Cord components in a real view made offscreen, with the cords' own
// painting: the hit square by zoom, a band holding a whole cord, the
// watchpoint badge's place, number size and hiding, the pulse's widths, and
// signal cords drawn thick in the patcher's signal colour under a dashed
// overlay, selected in their own colour under the halo, also when only
// "defpaintmethod" names the type.
#include "jpatcherlib/views/editing/PatchlineComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/seams/wiretap_seam.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"
#include "seam_scope.h"
#include "signal_box.h"
#include "jpatcherlib/graphics/jrgba.h"
#include "jpatcherlib/patcher/drawing_seam.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/cords/jpatchline_geometry.h"
#include "jpatcherlib/patcher/cords/jpatchline_paint.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/view/patcherview_jgraphics.h"

namespace {

t_drawing_seam with_view_contexts()
{
    t_drawing_seam t = drawing_seam();
    t.view_jgraphics = patcherview_get_jgraphics;
    return t;
}

// A watchpoint stand-in: an object with the "id" and "flags" the badge reads.
struct Watchpoint {
    t_object ob;
    t_atom_long id;
    t_atom_long flags;
};

t_class *watchpoint_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunwatchpoint", nullptr, nullptr, sizeof(Watchpoint), nullptr, 0);
        class_addattr(made, (t_object *)attr_offset_new("id", gensym("long"), 0, nullptr, nullptr,
                                                        (long)offsetof(Watchpoint, id)));
        class_addattr(made, (t_object *)attr_offset_new("flags", gensym("long"), 0, nullptr, nullptr,
                                                        (long)offsetof(Watchpoint, flags)));
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

t_wiretap_seam with_watchpoints()
{
    t_wiretap_seam t{};
    t.wiretap_new = [](void *, t_object *, t_object *, void *, t_object *, t_object *, long id, long flags) {
        auto *w = (Watchpoint *)object_alloc(watchpoint_class());
        w->id = id;
        w->flags = flags;
        return (t_object *)w;
    };
    return t;
}

struct Rgb {
    double r, g, b;
};

::testing::AssertionResult near(juce::Colour c, Rgb want, int tolerance = 6)
{
    int r = (int)std::lround(want.r * 255), g = (int)std::lround(want.g * 255), b = (int)std::lround(want.b * 255);
    if (std::abs(c.getRed() - r) <= tolerance && std::abs(c.getGreen() - g) <= tolerance &&
        std::abs(c.getBlue() - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << (int)c.getRed() << ", " << (int)c.getGreen() << ", "
                                         << (int)c.getBlue() << ") not (" << r << ", " << g << ", " << b << ")";
}

Rgb over(Rgb top, double alpha, Rgb under)
{
    return {top.r * alpha + under.r * (1 - alpha), top.g * alpha + under.g * (1 - alpha),
            top.b * alpha + under.b * (1 - alpha)};
}

constexpr Rgb k_white{1, 1, 1}, k_halo{0, 0.2, 0.8};

// Boxes "from" at (200, 10) and "to" at (200, 400), with a cord between
// them whose middle runs plumb at x = 48 from y = 100 to 300, in an
// unlocked view with a white editing background.
struct Scene {
    SeamScope<t_drawing_seam> contexts{drawing_seam_install, with_view_contexts()};
    SeamScope<t_wiretap_seam> watchpoints{wiretap_seam_install, with_watchpoints()};
    Patcher patcher;
    OffscreenView view;
    t_jpatchline *cord;
    explicit Scene(const char *type = "", const std::string &extra = R"(, "locked": 0)",
                   const std::string &line = R"(, "midpoints": [48, 100, 48, 300])")
        : patcher(patcher_json({sigbox_json("from", type, 10, 200), sigbox_json("to", "", 400, 200)},
                               {cord_json("from", 0, "to", 0, line)},
                               extra + R"(, "editing_bgcolor": [1, 1, 1, 1], "bgcolor": [1, 1, 1, 1])")),
          view(patcher, 600, 500), cord(jpatcher_getfirstline(patcher))
    {
    }
    PatcherComponent &pc() { return view.component(); }
    PatchlineComponent *component() { return pc().PatchlineComponentFromPatchline(cord); }
    juce::Image render() { return view.render(600, 500); }
};

} // namespace

TEST(PatchlineComponent, TheHitSquareIsThreeTimesTheZoomAndAtLeastOnePixel)
{
    Scene s;
    t_pt points[2];
    ASSERT_EQ(jpatchline_get_midpoints(s.cord, points, 2), 2);
    ASSERT_EQ(points[0].x, 48);
    // A square of side n touches a plumb line on a pixel edge from n + 1
    // places: 1 pixel at 0.25 (48 is world pixel 12), 6 at 2.
    struct Case {
        double zoom;
        int hits;
    } cases[] = {{0.25, 2}, {1, 4}, {2, 7}};
    for (const Case &c : cases) {
        s.pc().ZoomTo(c.zoom);
        PatchlineComponent *line = s.component();
        int wx, wy;
        s.pc().canvasToWorld(48, 200, wx, wy);
        juce::Point<int> p = line->getLocalPoint(s.pc().getCordsLayer(), juce::Point<int>(wx, wy));
        int hits = 0;
        for (int dx = -12; dx <= 12; dx++) {
            long segment = -1;
            if (line->hitTest(p.x + dx, p.y, &segment)) {
                hits++;
                EXPECT_EQ(segment, 1) << c.zoom;
            }
        }
        EXPECT_EQ(hits, c.hits) << c.zoom;
    }
}

TEST(PatchlineComponent, ABandHoldingTheWholeCordSelectsItWithoutAskingIt)
{
    Scene s;
    PatchlineComponent *line = s.component();
    juce::Rectangle<int> bounds = line->getBounds();
    // Inside the bounds by its margin, the cord touches no edge of a band one
    // pixel smaller than them, so asking it finds no hit ...
    juce::Rectangle<int> inner = bounds.reduced(1);
    EXPECT_FALSE(line->intersects(inner, nullptr));
    s.pc().selectWithin(false, true, &inner, false);
    EXPECT_EQ(s.pc().lineselectcount(), 0);
    // ... and a band holding all of them selects it.
    juce::Rectangle<int> holding = bounds.expanded(4);
    s.pc().selectWithin(false, true, &holding, false);
    EXPECT_EQ(s.pc().lineselectcount(), 1);
    EXPECT_TRUE(line->isSelected());
}

TEST(PatchlineComponent, TheBadgeSitsOnTheFirstLongSegmentAndHidesWithItsCordWhenLocked)
{
    struct Case {
        const char *what;
        std::string midpoints;
        double cx, cy;   // the centre on the canvas
    } cases[] = {
        {"no bend points", "", -1, -1},
        // Segments: start (203.5, 32) to (210, 40) is short in both extents,
        // (210, 40) to (210, 45) too, (210, 45) to (48, 45) reaches -162 only
        // against its sign, (48, 45) to (48, 300) is long.
        {"short first segments", "210, 40, 210, 45, 48, 45, 48, 300", 48, 172.5},
    };
    for (const Case &c : cases) {
        Scene s("", R"(, "locked": 0)", R"(, "midpoints": [)" + c.midpoints + "]");
        object_method(s.cord, gensym("addwiretap"), (void *)10, (void *)1);
        PatchlineBadgeComponent *badge = s.component()->getBadge();
        ASSERT_NE(badge, nullptr) << c.what;
        EXPECT_EQ(badge->getParentComponent(), s.pc().getPatchingToolsLayer());
        double x, y, w, h;
        badge->getBoundsCanvasRelative(x, y, w, h);
        double cx = c.cx, cy = c.cy;
        if (cx < 0) {
            double bx, by, bw, bh;
            s.component()->getBoundsCanvasRelative(bx, by, bw, bh);
            cx = bx + bw / 2;
            cy = by + bh / 2;
        } else {
            t_pt pts[8];
            long n = jpatchline_get_midpoints(s.cord, pts, 8);
            ASSERT_EQ(n, 4) << c.what;
            cx = (pts[2].x + pts[3].x) / 2;
            cy = (pts[2].y + pts[3].y) / 2;
        }
        EXPECT_DOUBLE_EQ(x, cx - 8) << c.what;
        EXPECT_DOUBLE_EQ(y, cy - 8) << c.what;
        EXPECT_EQ(w, 18);
        EXPECT_EQ(h, 18);
    }

    // Two digits are drawn at 12, one at 14.
    Scene s;
    object_method(s.cord, gensym("addwiretap"), (void *)10, (void *)1);
    EXPECT_EQ(s.component()->getBadge()->getText(), "10");
    EXPECT_EQ(s.component()->getBadge()->getFontSize(), 12.0f);
    object_method(s.cord, gensym("removewiretap"));
    EXPECT_EQ(s.component()->getBadge(), nullptr);
    object_method(s.cord, gensym("addwiretap"), (void *)7, (void *)1);
    EXPECT_EQ(s.component()->getBadge()->getFontSize(), 14.0f);

    // The monitor colour shows at the badge's middle, but not for a hidden
    // cord in a locked view.
    auto badge_middle = [&](Scene &scene) {
        PatchlineBadgeComponent *b = scene.component()->getBadge();
        juce::Point<int> m = scene.pc().getLocalPoint(b, juce::Point<int>(4, b->getHeight() / 2));
        return scene.render().getPixelAt(m.x, m.y);
    };
    EXPECT_TRUE(near(badge_middle(s), {234 / 255., 161 / 255., 88 / 255.}));
    jpatchline_set_hidden(s.cord, 1);
    s.view.set_locked(true);
    EXPECT_TRUE(near(badge_middle(s), k_white));
}

TEST(PatchlineComponent, APulsingCordStepsThroughSixWidthsEveryTick)
{
    Scene s;
    t_jrgba black = {0, 0, 0, 1};
    jpatchline_set_color(s.cord, &black);
    PatchlineComponent *line = s.component();
    object_method(s.cord, gensym("pulsate"), (void *)1);
    EXPECT_TRUE(line->isPulsing());
    // The coverage across the plumb middle: each pixel's share of the
    // phase's colour, from its green channel over white.
    auto width = [&]() {
        t_jrgba c;
        jpatchline_get_pulsecolor(s.cord, &c);
        int wx, wy;
        s.pc().canvasToWorld(48, 200, wx, wy);
        juce::Point<int> p = s.pc().getLocalPoint(s.pc().getCordsLayer(), juce::Point<int>(wx, wy));
        juce::Image image = s.render();
        double sum = 0;
        for (int dx = -6; dx <= 6; dx++)
            sum += (1 - image.getPixelAt(p.x + dx, p.y).getFloatGreen()) / (1 - c.green);
        return sum;
    };
    const double widths[] = {1, 2, 3, 4, 2, 1, 1};
    for (int tick = 0; tick < 7; tick++) {
        EXPECT_EQ(jpatchline_get_pulsephase(s.cord), tick % 6);
        EXPECT_NEAR(width(), widths[tick], 0.15) << "phase " << tick % 6;
        line->timerCallback();
    }
    object_method(s.cord, gensym("pulsate"), (void *)0);
    EXPECT_FALSE(line->isPulsing());
    EXPECT_EQ(jpatchline_get_pulsephase(s.cord), 0);
}

TEST(PatchlineComponent, SignalCordsAreThickWithADashedOverlayAndTheirOwnSelection)
{
    const Rgb blue{0, 0, 1}, red{1, 0, 0}, yellow{230 / 255., 191 / 255., 14 / 255.};
    // The middle's column of pixels and its neighbours, from y 150 to 250.
    struct Column {
        std::vector<juce::Colour> centre;
        juce::Colour left1, right1, left2, right2;
    };
    auto column = [](Scene &s) {
        Column c;
        juce::Image image = s.render();
        int wx, wy;
        s.pc().canvasToWorld(48, 150, wx, wy);
        juce::Point<int> p = s.pc().getLocalPoint(s.pc().getCordsLayer(), juce::Point<int>(wx, wy));
        for (int y = 0; y < 100; y++)
            c.centre.push_back(image.getPixelAt(p.x, p.y + y));
        c.left1 = image.getPixelAt(p.x - 1, p.y + 50);
        c.right1 = image.getPixelAt(p.x + 1, p.y + 50);
        c.left2 = image.getPixelAt(p.x - 2, p.y + 50);
        c.right2 = image.getPixelAt(p.x + 2, p.y + 50);
        return c;
    };
    // Along the middle the dashes repeat every 6 pixels, 3 of the base and 3
    // of the overlay (the pixels at their ends shared); the line is 3 wide.
    auto expect_cord = [&](const Column &c, Rgb base, Rgb dash, const char *what) {
        int bases = 0, dashes = 0;
        for (size_t y = 0; y + 6 < c.centre.size(); y++) {
            EXPECT_TRUE(near(c.centre[y], {c.centre[y + 6].getFloatRed(), c.centre[y + 6].getFloatGreen(),
                                           c.centre[y + 6].getFloatBlue()}, 10))
                << what << " period at " << y;
            bases += near(c.centre[y], base, 10) ? 1 : 0;
            dashes += near(c.centre[y], dash, 10) ? 1 : 0;
        }
        EXPECT_GE(bases, 25) << what;
        EXPECT_GE(dashes, 25) << what;
        EXPECT_FALSE(near(c.left1, k_white, 40)) << what;
        EXPECT_FALSE(near(c.right1, k_white, 40)) << what;
    };
    auto colour = [](t_jpatchline *l, const t_jrgba &c) { jpatchline_set_color(l, &c); };
    t_jrgba sig = {0, 0, 1, 1};

    for (const char *how : {"signal outlet", "defpaintmethod"}) {
        Scene s(std::string(how) == "signal outlet" ? "signal" : "");
        if (std::string(how) == "defpaintmethod")
            object_attr_setsym(s.cord, gensym("defpaintmethod"), gensym("signal"));
        object_attr_setjrgba(s.patcher.get(), gensym("default_sigplcolor"), &sig);
        colour(s.cord, {1, 0, 0, 1});
        Column plain = column(s);
        expect_cord(plain, blue, over(red, 0.75, blue), how);
        EXPECT_TRUE(near(plain.left2, k_white)) << how;
        EXPECT_TRUE(near(plain.right2, k_white)) << how;

        // Selected: the base in its colour, the overlay at full alpha, all
        // under the halo, which reaches beyond the line.
        s.pc().getSelectedLineSet().addToSelection(s.component());
        Column selected = column(s);
        expect_cord(selected, over(k_halo, 0.2, yellow), over(k_halo, 0.2, red), how);
        EXPECT_TRUE(near(selected.left2, over(k_halo, 0.2, k_white))) << how;
        EXPECT_TRUE(near(selected.right2, over(k_halo, 0.2, k_white))) << how;
    }
}

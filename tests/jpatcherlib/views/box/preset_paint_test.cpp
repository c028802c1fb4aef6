// The preset box painted by its box component in a real view made offscreen, the
// view's context reaching the box's "paint" as the program's start-up wires
// it: bubbles in the colours of their slots' states (a vertical gradient
// for clicked, current and stored slots, made for each row; the empty colour
// otherwise), the ring round the hovered bubble, and its label inside the
// bubble, beside it on the side with room, or cut with an ellipsis when it
// fits on neither side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "offscreen_view.h"
#include "patcher_fixtures.h"
#include "pattrstorage_standin.h"
#include "seam_scope.h"

#include "core/sched/qelem.h"
#include "jpatcherlib/patcher/box/jpreset.h"
#include "jpatcherlib/patcher/drawing_seam.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/views/view/patcherview_jgraphics.h"

namespace {

t_drawing_seam with_view_contexts()
{
    t_drawing_seam t = drawing_seam();
    t.view_jgraphics = patcherview_get_jgraphics;
    return t;
}

// A preset box of width x height at canvas (10, 10) with the attributes
// given (JSON members), painted by its component in an unlocked view.
struct Scene {
    SeamScope<t_drawing_seam> contexts{drawing_seam_install, with_view_contexts()};
    Patcher patcher;
    OffscreenView view;
    t_jpreset *x;
    juce::Image image;
    Scene(double width, double height, const std::string &attrs, const std::vector<std::string> &more = {})
        : patcher(boxes(width, height, attrs, more)), view(patcher, 400, 300),
          x((t_jpreset *)jbox_get_object(jpatcher_getboxfromid(patcher, gensym("obj-1"))))
    {
        view.set_locked(false);
        component()->notify_locked(false);
    }
    BoxComponent *component() { return view.component().boxComponentFromBox(&x->j_box); }
    static std::string boxes(double width, double height, const std::string &attrs, std::vector<std::string> more)
    {
        more.insert(more.begin(), R"({"box": {"zunclass": "preset", "id": "obj-1", "patching_rect": [10, 10, )" +
                                      std::to_string(width) + ", " + std::to_string(height) + "]" + attrs + "}}");
        return patcher_json(more);
    }
    // The box's redraw notices wait on the patcher's queue: the component is
    // marked for repainting here, as the view does on them.
    void render()
    {
        component()->repaint();
        image = view.render(140, 80);
    }
    // The pixel at (px, py) of the box.
    juce::Colour at(double px, double py) const { return image.getPixelAt(10 + (int)px, 10 + (int)py); }
    // The centre of bubble n.
    t_pt centre(long n)
    {
        long rows = 0, columns = 0;
        jpreset_calcrowsandcolumns(x, view, &rows, &columns);
        t_rect r;
        jpreset_getbubblerect(x, columns, n, &r);
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
};

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

::testing::AssertionResult near(juce::Colour c, Rgb want, int tolerance = 8)
{
    int r = (int)(want.r * 255 + .5), g = (int)(want.g * 255 + .5), b = (int)(want.b * 255 + .5);
    if (std::abs(c.getRed() - r) <= tolerance && std::abs(c.getGreen() - g) <= tolerance &&
        std::abs(c.getBlue() - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << (int)c.getRed() << ", " << (int)c.getGreen() << ", "
                                         << (int)c.getBlue() << ") not (" << r << ", " << g << ", " << b << ")";
}

// Pixels of the label: the text colour is pure red over a white body.
bool is_text(juce::Colour c)
{
    return c.getRed() - c.getGreen() > 60 && c.getRed() - c.getBlue() > 60;
}

// The box pixels of the label's text, as (x, y).
std::vector<std::pair<int, int>> text_pixels(const Scene &s, int width, int height)
{
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            if (is_text(s.at(x, y)))
                out.push_back({x, y});
    return out;
}

} // namespace

TEST(PresetPaint, BubblesTakeTheirStatesColoursWithOneGradientPerRowAndTheHoveredOneIsRinged)
{
    // Bubbles of 20 every 24 from 4: four columns, two rows.
    Scene s(100, 52, R"(, "bubblesize": 20, "spacing": 4, "margin": 4, "showtrack": 0)");
    t_jpreset *x = s.x;
    jpreset_store(x, 1);
    jpreset_store(x, 2);
    jpreset_store(x, 5);
    jpreset_execute(x, 2);                                  // current
    jpreset_mousedown(x, s.view, s.centre(3), 2);           // Shift: clicked until the release
    jpreset_mousemove(x, s.view, s.centre(6), 0);
    s.render();

    const Rgb clicked1{.68, .937, .658}, clicked2{.576, .733, .514}, active1{.79, .83, 1.}, active2{.55, .568, .82},
        stored1{.8, .8, .8}, stored2{.41, .41, .41}, empty{.83, .83, .83};
    struct Case {
        long bubble;
        Rgb top, bottom;   // the colours at the bubble's top and bottom
    } cases[] = {
        {1, stored1, stored2}, {2, active1, active2}, {3, clicked1, clicked2},
        {4, empty, empty},     {5, stored1, stored2}, {7, empty, empty},
    };
    for (const Case &c : cases) {
        t_pt m = s.centre(c.bubble);
        EXPECT_TRUE(near(s.at(m.x, m.y), mix(c.top, c.bottom, .5))) << "bubble " << c.bubble;
        // 4 pixels below the top and above the bottom of the 20-pixel bubble.
        EXPECT_TRUE(near(s.at(m.x, m.y - 6), mix(c.top, c.bottom, .2), 12)) << "bubble " << c.bubble << " top";
        EXPECT_TRUE(near(s.at(m.x, m.y + 6), mix(c.top, c.bottom, .8), 12)) << "bubble " << c.bubble << " bottom";
    }

    // The ring: 1 pixel out from bubble 6, as wide as the spacing, in the
    // circle colour (0.2 at 0.8 over the body); bubble 7 has none.
    const Rgb body{.94, .94, .94}, ring = mix(body, {.2, .2, .2}, .8);
    t_pt six = s.centre(6), seven = s.centre(7);
    EXPECT_TRUE(near(s.at(six.x - 12, six.y), ring)) << "left of the hovered bubble";
    EXPECT_TRUE(near(s.at(six.x, six.y + 12), ring)) << "below the hovered bubble";
    EXPECT_TRUE(near(s.at(seven.x + 12, seven.y), body)) << "beside a bubble not hovered";

    jpreset_mouseup(x, s.view, s.centre(3), 0);   // stores slot 3
    jpreset_mouseleave(x, s.view, s.centre(6), 0);
    s.render();
    t_pt three = s.centre(3);
    EXPECT_TRUE(near(s.at(three.x, three.y), mix(stored1, stored2, .5))) << "slot 3 stored on release";
    EXPECT_TRUE(near(s.at(six.x - 12, six.y), body)) << "no ring once the mouse left";
}

TEST(PresetPaint, TheHoveredSlotsLabelGoesInsideOrBesideItsBubble)
{
    const std::string colours = R"(, "textcolor": [1, 0, 0, 1], "bgcolor": [1, 1, 1, 1])";
    struct Case {
        const char *what;
        std::string attrs;
        long hovered;
        int from, to;   // the columns of the box the text must lie in
    } cases[] = {
        // Bubbles of 30: "1" fits inside the first, at 4 to 34.
        {"inside", R"(, "bubblesize": 30, "spacing": 4, "margin": 4)", 1, 4, 34},
        // Bubbles of 9 every 12 from 3: the label of bubble 1 (3 to 12) goes
        // to its right, from 15; that of bubble 8 (87 to 96) has no room to
        // the right and goes to its left, ending at 84.
        {"right", "", 1, 15, 30},
        {"left", "", 8, 70, 84},
    };
    for (const Case &c : cases) {
        Scene s(100, 40, colours + c.attrs);
        jpreset_mousemove(s.x, s.view, s.centre(c.hovered), 0);
        s.render();
        auto pixels = text_pixels(s, 100, 40);
        ASSERT_GT(pixels.size(), 5u) << c.what;
        for (auto [px, py] : pixels) {
            EXPECT_GE(px, c.from) << c.what << " at " << px << "," << py;
            EXPECT_LT(px, c.to) << c.what << " at " << px << "," << py;
        }
    }

    // With "showtrack" off no label is drawn.
    Scene off(100, 40, colours + R"(, "showtrack": 0)");
    jpreset_mousemove(off.x, off.view, off.centre(8), 0);
    off.render();
    EXPECT_TRUE(text_pixels(off, 100, 40).empty());
}

TEST(PresetPaint, ALabelThatFitsOnNeitherSideIsCutWithAnEllipsis)
{
    pattrstorage_class();
    pattrstorage_slots() = {2};
    pattrstorage_names() = {{2, "a name far too long for this box"}};
    Scene s(100, 40, R"(, "textcolor": [1, 0, 0, 1], "bgcolor": [1, 1, 1, 1], "pattrstorage": "keeper")",
            {R"({"box": {"zunclass": "pattrstorage", "id": "obj-2", "varname": "keeper"}})"});
    sched_dequeue();   // the link is made on the low-priority queue
    ASSERT_NE(s.x->j_pattr, nullptr);
    EXPECT_EQ(jpreset_getstate(s.x, 2), JPRESET_STATE_STORED);
    // Bubble 2 at 15 to 24: "2: a name far too long for this box" fits on
    // neither side, so it goes to the right, where there is more room, from
    // 27 to the box's width less 2.
    jpreset_mousemove(s.x, s.view, s.centre(2), 0);
    s.render();
    auto pixels = text_pixels(s, 100, 40);
    ASSERT_GT(pixels.size(), 20u);
    int left = 100, right = 0, top = 40, bottom = 0;
    for (auto [px, py] : pixels) {
        left = std::min(left, px);
        right = std::max(right, px);
        top = std::min(top, py);
        bottom = std::max(bottom, py);
    }
    EXPECT_GE(left, 27);
    EXPECT_LT(right, 98);
    EXPECT_GT(right, 85) << "the cut text fills its width";
    // It ends in dots: the last few columns hold nothing above the baseline's
    // neighbourhood, where letters would reach.
    for (auto [px, py] : pixels)
        if (px > right - 8) {
            EXPECT_GT(py, top + (bottom - top) / 2) << "at " << px << "," << py;
        }
}

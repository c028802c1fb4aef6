// The drawing demonstration box in an offscreen view: every sample but the
// two empty ones draws in its box, the gradient sample ramps down its box,
// numbers past the table keep the sample,
// "setpattern" takes floats only, a gradient needs two colour stops, and
// with autoscale the rectangle sample is a square of the box's size centred
// on its top-left corner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "offscreen_view.h"
#include "patcher_fixtures.h"
#include "core/sched/sysqelem.h"
#include "jpatcherlib/patcher/jpatcher_names.h"

namespace {

// One tester box of 60 x 60 at (20, 20) in a view of its own.
class Tester : public ::testing::Test {
protected:
    Tester()
        : patcher_(patcher_json({R"({"box": {"zunclass": "jgraphics_tester", "id": "obj-1",)"
                                 R"( "patching_rect": [20, 20, 60, 60]}})"})),
          view_(patcher_, 120, 120)
    {
        t_jbox *b = jpatcher_getboxfromid(patcher_, gensym("obj-1"));
        if (b)
            b->b_useimagebuffer = 0;   // each render paints the box afresh
        box_ = (t_object *)b;
    }
    void send(const char *message, std::vector<double> numbers = {}, bool floats = true)
    {
        std::vector<t_atom> av(numbers.size());
        for (size_t i = 0; i < numbers.size(); i++) {
            if (floats)
                atom_setfloat(&av[i], numbers[i]);
            else
                atom_setlong(&av[i], (t_atom_long)numbers[i]);
        }
        object_method_typed(box_, gensym(message), (long)av.size(), av.data(), nullptr);
    }
    void sample(long n) { send("int", {(double)n}, false); }
    ~Tester() override { g_zun_flushrate = flushrate_; }
    // The redraws asked for are done, as the main-thread tick does them (at
    // once: the tests' clock stands still), then the view is painted.
    juce::Image render()
    {
        g_zun_flushrate = -1;
        sysqelem_dequeue();
        return view_.render(120, 120);
    }
    // Pixels inside the box's frame that are not white.
    static int inked(const juce::Image &image)
    {
        int n = 0;
        for (int y = 22; y < 78; y++)
            for (int x = 22; x < 78; x++)
                n += image.getPixelAt(x, y) != juce::Colours::white;
        return n;
    }
    static bool same(const juce::Image &a, const juce::Image &b)
    {
        for (int y = 0; y < a.getHeight(); y++)
            for (int x = 0; x < a.getWidth(); x++)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    }

    double flushrate_ = g_zun_flushrate;
    Patcher patcher_;
    OffscreenView view_;
    t_object *box_ = nullptr;
};

TEST_F(Tester, EverySampleButTheEmptyOnesDrawsInItsBox)
{
    ASSERT_NE(box_, nullptr);
    ASSERT_EQ(object_classname(box_), gensym("jgraphics_tester"));
    EXPECT_EQ(inked(render()), 0) << "no sample selected";
    for (long n = 0; n < 30; n++) {
        sample(n);
        int ink = inked(render());
        if (n == 8 || n == 9)
            EXPECT_EQ(ink, 0) << n;
        else
            EXPECT_GT(ink, 20) << n;
    }
    t_atom other;
    atom_setsym(&other, gensym("circle"));
    object_method_typed(box_, gensym("paintmeth"), 1, &other, nullptr);
    EXPECT_EQ(inked(render()), 0) << "paintmeth of another name: no sample";
}

TEST_F(Tester, NumbersPastTheTableKeepTheSample)
{
    sample(17);
    juce::Image clock = render();
    for (long n : {30L, -1L, 1000L}) {
        sample(n);
        EXPECT_TRUE(same(render(), clock)) << n;
    }
}

TEST_F(Tester, APatternOfFloatsPaintsTheBoxAndOneOfIntegersNone)
{
    send("setpattern", {1.0, 0.0, 0.0});
    juce::Image red = render();
    EXPECT_EQ(red.getPixelAt(50, 50), juce::Colours::red);
    EXPECT_EQ(red.getPixelAt(21, 78), juce::Colours::red);
    send("setpattern", {1, 0, 0}, false);
    EXPECT_EQ(inked(render()), 0);
    // A gradient needs two stops.
    send("setpattern", {});
    t_atom av[5];
    atom_setsym(av, gensym("linear"));
    atom_setfloat(av + 1, 0);
    atom_setfloat(av + 2, 0);
    atom_setfloat(av + 3, 60);
    atom_setfloat(av + 4, 0);
    object_method_typed(box_, gensym("setpattern"), 5, av, nullptr);
    send("addcolorstop", {0, 1, 0, 0});
    EXPECT_EQ(inked(render()), 0) << "one stop: no gradient";
    send("addcolorstop", {1, 0, 0, 1});
    juce::Image ramp = render();
    EXPECT_GT(ramp.getPixelAt(22, 50).getRed(), 200);
    EXPECT_GT(ramp.getPixelAt(78, 50).getBlue(), 200);
    send("clearcolorstops");
    EXPECT_EQ(inked(render()), 0) << "no stops: no gradient";
}

TEST_F(Tester, WithAutoscaleTheRectangleIsTheBoxsSizeAroundItsCorner)
{
    sample(0);
    send("autoscale", {1}, false);
    juce::Image image = render();
    // The square's right and bottom sides run through the box's middle.
    EXPECT_NE(image.getPixelAt(50, 35), juce::Colours::white) << "the right side";
    EXPECT_NE(image.getPixelAt(35, 50), juce::Colours::white) << "the bottom side";
    EXPECT_EQ(image.getPixelAt(65, 65), juce::Colours::white) << "outside the square";
    EXPECT_EQ(image.getPixelAt(35, 35), juce::Colours::white) << "inside it";
}

} // namespace

namespace {

TEST_F(Tester, TheGradientSampleRunsFromWhiteAtTheTopToBlackAtTheBottom)
{
    // Its stops are added from the end: black at 1 first, then white at 0.
    sample(7);
    juce::Image image = render();
    // Outside the circle: the square's vertical ramp.
    EXPECT_GT(image.getPixelAt(24, 23).getBrightness(), 0.8f) << "the top";
    EXPECT_LT(image.getPixelAt(24, 76).getBrightness(), 0.2f) << "the bottom";
    EXPECT_LT(image.getPixelAt(76, 70).getBrightness(), image.getPixelAt(76, 30).getBrightness());
}

} // namespace

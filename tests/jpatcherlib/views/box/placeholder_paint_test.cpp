// Placeholder and inlet boxes painted by their components in a real view made
// offscreen, with the view's context reaching their "paint": a box of a
// missing interface class is hatched in the placeholder colour with its
// class's name in grey, which a box too small for the smallest size leaves
// out; an inlet box shows its number (here "i", in no holding box) in white
// once it is 14 units wide, and no number when it is narrower.
#include <gtest/gtest.h>

#include <string>

#include "jpatcherlib/patcher/drawing_seam.h"
#include "jpatcherlib/views/view/patcherview_jgraphics.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"
#include "seam_scope.h"

namespace {

t_drawing_seam with_view_contexts()
{
    t_drawing_seam t = drawing_seam();
    t.view_jgraphics = patcherview_get_jgraphics;
    return t;
}

std::string box_json(const char *cls, const char *id, double x, double y, double w, double h)
{
    return R"({"box": {"zunclass": ")" + std::string(cls) + R"(", "id": ")" + id + R"(", "patching_rect": [)" +
           std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(w) + ", " + std::to_string(h) +
           "]}}";
}

// Pixels of the image's area that pass the test.
template <class Test>
int count(const juce::Image &image, juce::Rectangle<int> area, Test test)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); y++)
        for (int x = area.getX(); x < area.getRight(); x++)
            n += test(image.getPixelAt(x, y)) ? 1 : 0;
    return n;
}

bool label_grey(juce::Colour c)
{
    int r = c.getRed(), g = c.getGreen(), b = c.getBlue();
    return std::abs(r - g) <= 3 && std::abs(g - b) <= 3 && r >= 135 && r <= 170;
}

bool hatch(juce::Colour c)
{
    return c.getRed() > c.getGreen() + 5 && c.getGreen() > c.getBlue() + 5;
}

bool white(juce::Colour c)
{
    return c.getRed() > 245 && c.getGreen() > 245 && c.getBlue() > 245;
}

struct Scene {
    SeamScope<t_drawing_seam> contexts{drawing_seam_install, with_view_contexts()};
    Patcher patcher;
    OffscreenView view;
    juce::Image image;
    explicit Scene(const std::vector<std::string> &boxes)
        : patcher(patcher_json(boxes, {}, R"(, "locked": 1)")), view(patcher, 400, 200)
    {
        image = view.render(400, 200);
    }
};

} // namespace

TEST(PlaceholderPaint, AMissingInterfaceClassIsHatchedAndLabelledWhenTheLabelFits)
{
    Scene s({box_json("nosuchui", "big", 10, 10, 160, 50), box_json("nosuchui", "small", 10, 100, 30, 10)});
    juce::Rectangle<int> big(10, 10, 160, 50), small(10, 100, 30, 10);
    EXPECT_GT(count(s.image, big, hatch), 50);
    EXPECT_GT(count(s.image, big, label_grey), 20);
    EXPECT_GT(count(s.image, small, hatch), 5);
    EXPECT_EQ(count(s.image, small, label_grey), 0);
}

TEST(PlaceholderPaint, InletBoxesShowTheirNumberFrom14UnitsWide)
{
    Scene s({box_json("inlet", "wide", 10, 10, 40, 40), box_json("inlet", "narrow", 100, 10, 12, 12)});
    // The white label lies inside the dot in the middle of the box.
    EXPECT_GT(count(s.image, {22, 22, 16, 16}, white), 3);
    EXPECT_EQ(count(s.image, {103, 13, 6, 6}, white), 0);
}

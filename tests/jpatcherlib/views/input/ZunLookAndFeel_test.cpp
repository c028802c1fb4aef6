// The application's look and feel offscreen: a tooltip's window is 8 pixels
// wider and 4 taller than its text, which wraps at 400 pixels and keeps
// short tips on one line; a column sorted forwards shows a triangle pointing
// up, sorted backwards one pointing down; toolbar buttons are outlined only
// under the pointer.
#include "jpatcherlib/views/input/ZunLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The widths of the dark runs of the triangle's rows, top to bottom.
std::vector<int> dark_rows(const juce::Image &image, int from_x)
{
    std::vector<int> widths;
    for (int y = 0; y < image.getHeight(); y++) {
        int n = 0;
        for (int x = from_x; x < image.getWidth(); x++)
            n += image.getPixelAt(x, y).getBrightness() < 0.5f;
        if (n)
            widths.push_back(n);
    }
    return widths;
}

juce::Image header_column(ZunLookAndFeel &look, int flags)
{
    juce::TableHeaderComponent header;
    juce::Image image(juce::Image::RGB, 100, 40, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::white);
    look.drawTableHeaderColumn(g, header, "", 1, 100, 40, false, false, flags);
    return image;
}

} // namespace

TEST(ZunLookAndFeel, TooltipsAreTheirTextWithABorderAndWrapAt400Pixels)
{
    ZunLookAndFeel look;
    struct Case {
        const char *tip;
        bool wraps;
    };
    for (Case c : {Case{"Short tip", false},
                   Case{"A long tip that goes on and on about what the object under the pointer does with the "
                        "messages at its inlets and what it sends out of its outlets afterwards.",
                        true}}) {
        juce::TextLayout layout = zunLookAndFeelLayoutTooltipText(c.tip);
        EXPECT_LE(layout.getWidth(), 400.0f) << c.tip;
        EXPECT_EQ(layout.getNumLines() > 1, c.wraps) << c.tip;
        juce::Rectangle<int> r = look.getTooltipBounds(c.tip, {100, 100}, {0, 0, 1280, 1024});
        EXPECT_EQ(r.getWidth(), (int)std::ceil(layout.getWidth()) + 8) << c.tip;
        EXPECT_EQ(r.getHeight(), (int)std::ceil(layout.getHeight()) + 4) << c.tip;
        EXPECT_TRUE(juce::Rectangle<int>(0, 0, 1280, 1024).contains(r));
    }
    // Near the bottom right the tip stays on the screen.
    juce::Rectangle<int> r = look.getTooltipBounds("Short tip", {1275, 1020}, {0, 0, 1280, 1024});
    EXPECT_TRUE(juce::Rectangle<int>(0, 0, 1280, 1024).contains(r));
}

TEST(ZunLookAndFeel, SortedColumnsPointUpForwardsAndDownBackwards)
{
    ZunLookAndFeel look;
    std::vector<int> up = dark_rows(header_column(look, juce::TableHeaderComponent::sortedForwards), 60);
    std::vector<int> down = dark_rows(header_column(look, juce::TableHeaderComponent::sortedBackwards), 60);
    ASSERT_GE(up.size(), 4u);
    ASSERT_GE(down.size(), 4u);
    EXPECT_LT(up.front(), up.back()) << "narrow at the top";
    EXPECT_GT(down.front(), down.back()) << "narrow at the bottom";
    EXPECT_TRUE(dark_rows(header_column(look, 0), 60).empty()) << "unsorted: no mark";
}

TEST(ZunLookAndFeel, ToolbarButtonsAreOutlinedOnlyUnderThePointer)
{
    ZunLookAndFeel look;
    juce::ToolbarButton item(1, "b", nullptr, nullptr);
    for (bool over : {false, true}) {
        juce::Image image(juce::Image::RGB, 30, 30, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        look.paintToolbarButtonBackground(g, 30, 30, over, false, item);
        EXPECT_EQ(image.getPixelAt(1, 15) == juce::Colour(0xffffffff), over) << over;
        EXPECT_EQ(image.getPixelAt(15, 15), juce::Colour(0xff000000));
    }
}

// Printing an editor's text: pages of as many lines as fit, lines ended by
// carriage returns, tab stops every four "m" widths from the margin, the
// last page answered with -1; drawn onto an image surface's context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/shell/legacy/legacy.h"
#include "jpatcherlib/graphics/jgraphics.h"

namespace {

// The leftmost dark column of the image's rows from y0 to y1, or -1.
int first_ink(t_jsurface *s, int y0, int y1)
{
    for (int x = 0; x < jgraphics_image_surface_get_width(s); x++)
        for (int y = y0; y < y1; y++) {
            t_jrgba c{};
            jgraphics_image_surface_get_pixel(s, x, y, &c);
            if (c.alpha > 0.5 && c.red < 0.5)
                return x;
        }
    return -1;
}

TEST(EditorPrinting, PagesOfLinesWithTabStopsFromTheMargin)
{
    std::string text;
    for (int i = 0; i < 25; i++)
        text += (i == 1 ? "\tx" : "x") + std::string("\r");
    t_edprint e{};
    e.e_text = text.c_str();
    e.e_length = (long)text.size();
    std::vector<long> pages;
    double tab = 0;
    int tabbed_at = -1, plain_at = -1;
    for (long page = 1; page != -1;) {
        t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 300, 200);
        t_jgraphics *g = jgraphics_create(s);
        jgraphics_set_source_rgba(g, 1, 1, 1, 1);
        jgraphics_paint(g);
        jgraphics_set_source_rgba(g, 0, 0, 0, 1);
        jgraphics_select_font_face(g, "Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL);
        jgraphics_set_font_size(g, 12);
        t_rect area = {0, 0, 300, 200};
        pages.push_back(page);
        ed_doprint(&e, &area, &page, g);
        if (pages.size() == 1) {
            tab = e.e_tabwidth;
            int line = (int)e.e_lineheight;
            plain_at = first_ink(s, 0, line);
            tabbed_at = first_ink(s, line, 2 * line);
        }
        jgraphics_destroy(g);
        jgraphics_surface_destroy(s);
        ASSERT_LT(pages.size(), 30u);
    }
    ASSERT_GT(tab, 10);
    long per_page = (long)((200 - 40) / e.e_lineheight);
    long expected = (25 + per_page - 1) / per_page;
    EXPECT_EQ((long)pages.size(), expected) << per_page << " lines a page";
    EXPECT_EQ(pages.back(), expected);
    EXPECT_NEAR(plain_at, 20, 2) << "the margin";
    EXPECT_NEAR(tabbed_at, 20 + tab, 2) << "the first tab stop";
    EXPECT_EQ(e.e_copy, nullptr) << "released after the last page";
    EXPECT_EQ(ed_isreturnchar(13), 1);
    EXPECT_EQ(ed_isreturnchar(10), 0);
}

} // namespace

// The web view component's placement: the page covers only the part of the
// box that can be seen, hides when nothing can, follows the lock, and a
// box sized to its view keeps the margins it had when that was switched on.
#include "web_fixture.h"

#include "core/kernel/containers/object_attr.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"

namespace {


// The last frame the component gave its page.
juce::Rectangle<int> last_frame()
{
    for (auto it = native_log().rbegin(); it != native_log().rend(); ++it)
        if (size_t at = it->find(" frame "); at != std::string::npos) {
            int x, y, w, h;
            if (sscanf(it->c_str() + at + 7, "%d %d %d %d", &x, &y, &w, &h) == 4)
                return {x, y, w, h};
        }
    return {};
}

void read(t_jweb *x, const char *url)
{
    t_atom a;
    atom_setsym(&a, gensym(url));
    object_method_typed(x, gensym("read"), 1, &a, nullptr);
}

TEST(MyWebComponent, APageCoversOnlyThePartOfItsBoxInView)
{
    // A box 200 high whose lower half lies past the bottom of a 400-high view.
    WebTest t(patcher_json({jweb_json("w", 20, 300, 300, 200)}), 600, 400);
    read(t.box("w"), "http://example.com/");
    MyWebComponent *c = t.component("w");
    ASSERT_NE(c, nullptr);
    juce::Rectangle<int> frame = last_frame();
    EXPECT_EQ(frame.getPosition(), juce::Point<int>(0, 0));
    EXPECT_EQ(frame.getWidth(), c->getWidth());
    EXPECT_LT(frame.getHeight(), 101);   // the visible half at most
    EXPECT_GT(frame.getHeight(), 80);
    EXPECT_TRUE(c->isNativeVisible());
}

TEST(MyWebComponent, AnOpaqueComponentInFrontCutsThePageOrHidesIt)
{
    WebTest t(patcher_json({jweb_json("w", 20, 20, 300, 200)}), 600, 400);
    read(t.box("w"), "http://example.com/");
    MyWebComponent *c = t.component("w");
    juce::Component cover;
    cover.setOpaque(true);
    juce::Component &view = t.view->component();
    // Over the lower half of the box, in front of everything in the view.
    juce::Rectangle<int> box = view.getLocalArea(c, c->getLocalBounds());
    cover.setBounds(box.withTrimmedTop(box.getHeight() / 2));
    view.addAndMakeVisible(cover);
    c->boxScreenRectChanged();
    EXPECT_EQ(last_frame(), juce::Rectangle<int>(0, 0, c->getWidth(), c->getHeight() - box.getHeight() / 2));
    EXPECT_TRUE(c->isNativeVisible());
    cover.setBounds(box.expanded(5));
    c->boxScreenRectChanged();
    EXPECT_FALSE(c->isNativeVisible());
    view.removeChildComponent(&cover);
    c->boxScreenRectChanged();
    EXPECT_TRUE(c->isNativeVisible());
}

TEST(MyWebComponent, AnAutosizedBoxKeepsItsMarginsAtLeastEightyWide)
{
    WebTest t(patcher_json({jweb_json("w", 50, 20, 500, 200)}), 600, 400);
    t_rect canvas{};
    object_method(*t.view, gensym("getvisiblecanvasrect"), &canvas);
    ASSERT_GT(canvas.width, 560);
    t_jbox *b = (t_jbox *)t.box("w");
    // A width margin of 10 when autosize is switched on.
    t_rect r{50, 20, canvas.width - 60, 200};
    jbox_set_rect_for_view(b, *t.view, &r);
    object_attr_setlong(t.box("w"), gensym("autosize"), 1);
    struct Case {
        int view_width;
        double box_width;   // null: the canvas less the left position and the margin
    } cases[] = {{800, 0}, {600, 0}, {130, 80}};
    for (const Case &k : cases) {
        t.view->component().setSize(k.view_width, 400);
        object_method(*t.view, gensym("getvisiblecanvasrect"), &canvas);
        t.component("w")->boxScreenRectChanged();
        jbox_get_rect_for_view(b, *t.view, &r);
        EXPECT_DOUBLE_EQ(r.width, k.box_width ? k.box_width : canvas.width - 50 - 10) << k.view_width;
        EXPECT_EQ(r.x, 50) << k.view_width;
    }
}

} // namespace

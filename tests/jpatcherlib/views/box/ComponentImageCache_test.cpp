// A box component buffered to an image in a real view made offscreen: a
// move alone shows the box at its new place from the image it has, while a
// new size or a repaint of the box paints it again.
#include "jpatcherlib/views/box/ComponentImageCache.h"

#include <gtest/gtest.h>

#include <functional>

#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "offscreen_view.h"
#include "paint_box.h"
#include "patcher_fixtures.h"

namespace {

bool green(juce::Colour c)
{
    return c.getRed() < 8 && c.getGreen() > 247 && c.getBlue() < 8;
}

TEST(ComponentImageCache, AMoveAloneKeepsTheImageAndAChangePaintsTheBoxAgain)
{
    struct Case {
        const char *change;
        std::function<void(t_jbox *, BoxComponent *)> apply;
        long paints;   // paints of the class the change costs
        int left;      // where the class's green begins, in view pixels
    } cases[] = {
        {"moved", [](t_jbox *b, BoxComponent *) { jbox_setrect(b, gensym("patching_rect"), 110, 10, 60, 20); }, 0,
         110},
        {"resized", [](t_jbox *b, BoxComponent *) { jbox_setrect(b, gensym("patching_rect"), 10, 10, 80, 20); }, 1,
         10},
        {"repainted", [](t_jbox *, BoxComponent *c) { c->repaint(); }, 1, 10},
    };
    for (const Case &c : cases) {
        Patcher p(patcher_json({paintbox_json("obj-1", 10, 10, 60, 20)}));
        auto *box = (PaintBox *)box_with_id(p, "obj-1");
        OffscreenView view(p, 400, 300);
        BoxComponent *component = view.component().boxComponentFromBox(&box->box);
        ASSERT_NE(dynamic_cast<ComponentImageCache *>(component->getCachedComponentImage()), nullptr);
        view.render(400, 300);
        long before = box->paints;
        c.apply(&box->box, component);
        juce::Image image = view.render(400, 300);
        EXPECT_EQ(box->paints - before, c.paints) << c.change;
        EXPECT_TRUE(green(image.getPixelAt(c.left + 2, 20))) << c.change;
        EXPECT_FALSE(green(image.getPixelAt(c.left - 2, 20))) << c.change;
    }
}

TEST(ComponentImageCache, TurningBufferingOnAgainKeepsTheImage)
{
    Patcher p(patcher_json({paintbox_json("obj-1", 10, 10, 60, 20)}));
    auto *box = (PaintBox *)box_with_id(p, "obj-1");
    OffscreenView view(p, 400, 300);
    BoxComponent *component = view.component().boxComponentFromBox(&box->box);
    view.render(400, 300);
    long before = box->paints;
    ComponentImageCache::setBuffered(*component, true);
    view.render(400, 300);
    EXPECT_EQ(box->paints, before);
    ComponentImageCache::setBuffered(*component, false);
    EXPECT_EQ(component->getCachedComponentImage(), nullptr);
    view.render(400, 300);
    EXPECT_EQ(box->paints, before + 1);
}

} // namespace

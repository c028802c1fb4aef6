// Box captions on a private X server: a box whose class answers
// "getcaptioninfo" shows one caption bubble below it when it asks
// ("showcaption"), kept when asked again for the same place and text, one
// for the whole program when another box asks, gone at "hidecaption".
// The checks run in a start of this program of its own with the server as
// display.
#include "jpatcherlib/views/box/BoxComponent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/kernel/objects/class.h"
#include "gui_session.h"
#include "jpatcherlib/views/frame/PatcherToolbarComponent.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "offscreen_view.h"
#include "paint_box.h"
#include "patcher_fixtures.h"

namespace {

using namespace zun_test;

// "zuncaptionbox": a caption of its id below its bottom half.
struct CaptionBox {
    t_jbox box;
};

void captionbox_getcaptioninfo(CaptionBox *x, char *text, long size, long *, long *y, long *, long *h)
{
    snprintf(text, (size_t)size, "caption of %s", x->box.b_id ? x->box.b_id->s_name : "?");
    *y = 10;
    *h = 10;
}

void *captionbox_new(t_symbol *, long argc, t_atom *argv);

t_class *captionbox_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zuncaptionbox", (method)captionbox_new, (method)jbox_free, sizeof(CaptionBox),
                                  nullptr, ATOMTYPE_GIMME, 0);
        jbox_initclass(made, 0);
        class_addmethod(made, (method)captionbox_getcaptioninfo, "getcaptioninfo", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

void *captionbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (CaptionBox *)object_alloc(captionbox_class());
    jbox_new(&x->box, 0, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    jbox_ready(&x->box);
    return x;
}

std::string captionbox_json(const std::string &id, double x, double y)
{
    captionbox_class();
    return R"({"box": {"zunclass": "zuncaptionbox", "id": ")" + id + R"(", "patching_rect": [)" + std::to_string(x) +
           ", " + std::to_string(y) + ", 60, 20]}}";
}

class CaptionChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!in_window_checks())
            GTEST_SKIP() << "run by the Caption test on its own X server";
    }
};

TEST(Caption, OnItsOwnServer)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    EXPECT_TRUE(window_checks_pass(x, "CaptionChecks.OneCaptionBelowTheBoxThatAsks"));
}

TEST_F(CaptionChecks, OneCaptionBelowTheBoxThatAsks)
{
    Patcher p(patcher_json({captionbox_json("a", 40, 40), captionbox_json("b", 200, 40)}));
    OffscreenView view(p, 400, 300);
    juce::Component window;
    window.setBounds(100, 100, 400, 300);
    window.addChildComponent(view.component());
    window.addToDesktop(0);
    window.setVisible(true);
    BoxComponent *a = view.component().boxComponentFromBox(box_with_id(p, "a"));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(BoxComponent::getCaption(), nullptr);
    jbox_show_caption(box_with_id(p, "a"));
    juce::Component *caption = BoxComponent::getCaption();
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->isOnDesktop());
    EXPECT_TRUE(caption->isVisible());
    auto *shown = dynamic_cast<ToolbarCaptionComponent *>(caption);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getText(), "caption of a");
    // Below the rectangle 10 down the box's component, 10 high, its width.
    const juce::Rectangle<int> box = a->getScreenBounds();
    EXPECT_EQ(caption->getY(), box.getY() + 10 + 10 + 2);
    EXPECT_NEAR(caption->getBounds().getCentreX(), box.getCentreX(), 3);
    jbox_show_caption(box_with_id(p, "a"));
    EXPECT_EQ(BoxComponent::getCaption(), caption) << "the same place and text: kept";
    jbox_show_caption(box_with_id(p, "b"));
    ASSERT_NE(BoxComponent::getCaption(), nullptr);
    EXPECT_EQ(dynamic_cast<ToolbarCaptionComponent *>(BoxComponent::getCaption())->getText(), "caption of b")
        << "one caption for the whole program";
    jbox_hide_caption(box_with_id(p, "b"));
    EXPECT_EQ(BoxComponent::getCaption(), nullptr);
    window.removeChildComponent(&view.component());
}

} // namespace

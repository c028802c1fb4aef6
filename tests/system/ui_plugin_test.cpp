// A box class of a plug-in, built against the API stub alone, shown in a
// real patcher view made offscreen: its figure arrives painted through the API (a
// layer included, drawn once and copied after), it hears the view messages
// it answers, and its context menu reaches the class back through the API.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console_capture.h"
#include "core/files/search/pathlist.h"
#include "jpatcherlib/patcher/box/jbox_contextmenu.h"
#include "jpatcherlib/patcher/drawing_seam.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"
#include "seam_scope.h"
#include "system/machoglue.h"

namespace {

constexpr long k_post = 0;

class UiPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        machoglue_setfolders(ZUN_FRAMEWORKS_DIR, "/nonexistent");
        machoglue_init();
        char leaf[MAX_FILENAME_CHARS];
        ASSERT_EQ(path_frompathname(ZUN_TEST_BUNDLES_DIR, &bundles, leaf), 0);
        path_addsearchpath(bundles, 0);
    }
    void TearDown() override { path_removepath(bundles); }

    short bundles = 0;
};

// The plug-in's box at canvas (10, 10), 60 x 20.
std::string guibox_json()
{
    return R"({"box": {"zunclass": "zunguibox", "id": "obj-1", "patching_rect": [10.0, 10.0, 60.0, 20.0]}})";
}

long count_of(const ConsoleCapture &cap, const std::string &text)
{
    std::vector<std::string> all = cap.texts(k_post);
    return (long)std::count(all.begin(), all.end(), text);
}

TEST_F(UiPlugin, ItsFigureIsPaintedThroughTheApiWithALayerDrawnOnce)
{
    ConsoleCapture cap;
    Patcher p(patcher_json({guibox_json()}));
    t_jbox *b = jpatcher_getboxfromid(p, gensym("obj-1"));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(jbox_getclassname(b), gensym("zunguibox")) << cap.last_text();
    b->b_useimagebuffer = 0;   // every render paints
    {
        OffscreenView view(p, 400, 300);   // locked: no frame or ports over the figure
        for (int paint = 0; paint < 2; paint++) {
            SCOPED_TRACE(paint);
            juce::Image image = view.render(120, 60);
            // The box spans pixels 10 to 69 by 10 to 29; the layer 14 to 65 by 14 to 25.
            EXPECT_EQ(image.getPixelAt(11, 20), juce::Colour(0xff0000ff));
            EXPECT_EQ(image.getPixelAt(20, 20), juce::Colour(0xffff0000));
            EXPECT_EQ(image.getPixelAt(60, 20), juce::Colour(0xff00ff00));
            EXPECT_EQ(image.getPixelAt(40, 27), juce::Colour(0xff0000ff));
            EXPECT_EQ(image.getPixelAt(40, 31), juce::Colour(0xffffffff));   // clipped to the box
        }
        EXPECT_EQ(count_of(cap, "zunguibox: layer drawn 1"), 1);
        EXPECT_EQ(count_of(cap, "zunguibox: layer drawn 2"), 0);
        // A zoom change remakes the layer, at the new size (seen from the
        // canvas origin, where the zoom's centring leaves it).
        view.set_zoom(2);
        t_pt origin = {0, 0};
        view.component().scrollViewportTo(&origin, false);
        juce::Image zoomed = view.render(240, 120);
        EXPECT_EQ(count_of(cap, "zunguibox: layer drawn 2"), 1);
        EXPECT_EQ(zoomed.getPixelAt(40, 40), juce::Colour(0xffff0000));
        EXPECT_EQ(zoomed.getPixelAt(120, 40), juce::Colour(0xff00ff00));
        EXPECT_EQ(zoomed.getPixelAt(22, 40), juce::Colour(0xff0000ff));
        // The view opened locked; its lock switch tells the box once.
        EXPECT_EQ(count_of(cap, "zunguibox: patcherview_notify_locked 1"), 1);
        view.set_locked(false);
    }
    // The view messages it answers, with the view's state.
    EXPECT_EQ(count_of(cap, "zunguibox: patcherview_notify_locked 0"), 1);
    EXPECT_EQ(count_of(cap, "zunguibox: patcherview_notify_locked 1"), 1);
    EXPECT_EQ(count_of(cap, "zunguibox: freepatcherview"), 1);
}

TEST_F(UiPlugin, ItsContextMenuIsShownAndTheChoiceGoesBackToIt)
{
    struct Shown {
        std::vector<std::string> items;
    };
    static Shown shown;
    shown = {};
    t_drawing_seam seam = drawing_seam();
    seam.boxmenu_popup = [](t_object *, t_object *, const t_boxmenu *menu) -> long {
        for (long i = 0; i < menu->count; i++)
            shown.items.push_back(menu->items[i]->s_name);
        return 3;
    };
    SeamScope<t_drawing_seam> popup(drawing_seam_install, seam);
    ConsoleCapture cap;
    Patcher p(patcher_json({guibox_json()}));
    t_jbox *b = jpatcher_getboxfromid(p, gensym("obj-1"));
    ASSERT_NE(b, nullptr);
    OffscreenView view(p, 400, 300);   // locked, as a view opens
    EXPECT_EQ((long)(t_ptr_int)object_method(b, gensym("boxcontextmenu"), (t_object *)view, nullptr, 0), 3);
    EXPECT_EQ(shown.items, (std::vector<std::string>{"Red", "---", "Green"}));
    EXPECT_TRUE(cap.contains(k_post, "zunguibox: chose 3")) << cap.last_text();
}

} // namespace

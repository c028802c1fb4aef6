// The picture box of the externals folder, loaded through the plug-in
// binding into patchers of this process: a picture found by name on the
// search path is drawn from the box's corner at its own size, or scaled to
// the box with "autofit"; a name that finds nothing says so and draws
// nothing; both attributes are saved.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "console_capture.h"
#include "core/kernel/containers/atomarray.h"
#include "core/files/search/pathlist.h"
#include "jpatcherlib/graphics/jgraphics.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"
#include "system/machoglue.h"
#include "test_folder.h"

namespace {

class Picture : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        machoglue_setfolders(ZUN_FRAMEWORKS_DIR, "/nonexistent");
        machoglue_init();
        char leaf[MAX_FILENAME_CHARS];
        ASSERT_EQ(path_frompathname(ZUN_EXTERNALS_DIR, &externals, leaf), 0);
        path_addsearchpath(externals, 0);
        // A 10 x 10 picture: red, with a blue bottom-right quarter.
        t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 10, 10);
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 10; x++)
                jgraphics_image_surface_set_pixel(s, x, y, x >= 5 && y >= 5 ? t_jrgba{0, 0, 1, 1} : t_jrgba{1, 0, 0, 1});
        ASSERT_EQ(jgraphics_image_surface_writepng(s, "zzpic.png", rootid, 72), ERR_NONE);
        jgraphics_surface_destroy(s);
        path_addsearchpath(rootid, 0);   // after the picture, which the folder's listing then holds
    }
    void TearDown() override
    {
        path_removepath(rootid);
        path_removepath(externals);
    }

    short externals = 0;
};

std::string pic_json(const char *id, int x, const char *pic, int autofit)
{
    return std::string(R"({"box": {"zunclass": "fpic", "id": ")") + id + R"(", "patching_rect": [)" +
           std::to_string(x) + R"(, 10, 40, 40], "pic": ")" + pic + R"(", "autofit": )" + std::to_string(autofit) +
           "}}";
}

TEST_F(Picture, APictureIsDrawnAtItsSizeOrFittedToTheBox)
{
    Patcher p(patcher_json({pic_json("own", 10, "zzpic.png", 0), pic_json("fit", 100, "zzpic.png", 1)}));
    t_jbox *own = jpatcher_getboxfromid(p, gensym("own"));
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(jbox_getclassname(own), gensym("fpic"));
    EXPECT_EQ(jbox_numinlets(own), 0);
    OffscreenView view(p, 200, 100);
    juce::Image image = view.render(200, 100);
    struct Probe {
        int x, y;
        juce::Colour expected;
    };
    const Probe probes[] = {
        {12, 12, juce::Colours::red},    {17, 17, juce::Colour(0xff0000ff)}, {30, 30, juce::Colours::white},
        {105, 15, juce::Colours::red},   {135, 45, juce::Colour(0xff0000ff)}, {115, 40, juce::Colours::red},
    };
    for (const Probe &pr : probes)
        EXPECT_EQ(image.getPixelAt(pr.x, pr.y).toString(), pr.expected.toString()) << pr.x << ", " << pr.y;
}

TEST_F(Picture, AMissingPictureSaysSoAndTheAttributesAreSaved)
{
    ConsoleCapture cap;
    Patcher p(patcher_json({pic_json("none", 10, "zznothere.png", 1)}));
    EXPECT_TRUE(cap.contains(1, "zznothere.png: can't find file"));
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(p, d);
    t_object *patcher = nullptr, *boxes = nullptr, *box = nullptr;
    t_atom first;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("patcher"), &patcher), ERR_NONE);
    ASSERT_EQ(dictionary_getatomarray((t_dictionary *)patcher, gensym("boxes"), &boxes), ERR_NONE);
    ASSERT_EQ(atomarray_getindex((t_atomarray *)boxes, 0, &first), ERR_NONE);
    ASSERT_EQ(dictionary_getdictionary((t_dictionary *)atom_getobj(&first), gensym("box"), &box), ERR_NONE);
    t_symbol *pic = nullptr;
    t_atom_long autofit = 0;
    EXPECT_EQ(dictionary_getsym((t_dictionary *)box, gensym("pic"), &pic), ERR_NONE);
    EXPECT_EQ(pic, gensym("zznothere.png"));
    EXPECT_EQ(dictionary_getlong((t_dictionary *)box, gensym("autofit"), &autofit), ERR_NONE);
    EXPECT_EQ(autofit, 1);
    object_free(d);
}

} // namespace

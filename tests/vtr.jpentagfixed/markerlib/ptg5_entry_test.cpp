// The flat entry functions as a plug-in calls them: set-up resets what was
// set before it, the codebook size and marker images, presence detection
// agreeing with full detection, and the homography after either.
#include "vtr.jpentagfixed/markerlib/ptg5_entry.h"

#include <gtest/gtest.h>

#include <vector>

#include "markerlib_fixture.h"
#include "ptg5_fixture.h"

using namespace ptg5_testing;

namespace {

struct Flat {
    Flat(int w, int h) { result = ::init_ptg5(w, h, 3); }
    ~Flat() { markerlib_testing::stdout_of([] { ::close_ptg5(); }); }
    int result;
};

} // namespace

TEST(Ptg5Entry, SetUpResetsSettingsMadeBeforeIt)
{
    ::pentag_set_setting_use_full_res(0);
    ::pentag_set_setting_repair_broken_border(0);
    ::ptg5_set_filtering_mode(1);
    ::ptg5_set_filter_parameters(4, 0, 0, 0, 0);
    ::ptg5_set_output_image_mode();
    Flat flat(320, 240);
    EXPECT_EQ(flat.result, 0);
    EXPECT_EQ(::pentag_get_setting_use_full_res(), 1);
    EXPECT_EQ(::pentag_get_setting_repair_broken_border(), 1);
    EXPECT_EQ(nmspce_ptg5::pentag_filtering_mode, 0);
    EXPECT_FLOAT_EQ(nmspce_ptg5::pentag_filtering_maxdev, 1.5f);
    EXPECT_EQ(nmspce_ptg5::output_debug_image_flag, 0);
}

TEST(Ptg5Entry, RefusedSetUpAnswersMinusOne)
{
    Flat flat(0, 240);
    EXPECT_EQ(flat.result, -1);
    std::vector<unsigned char> frame(320 * 240 * 3, 255);
    std::vector<int> ids(4, -7);
    int count = -1;
    EXPECT_EQ(::ptg5_find_marker_presence(frame.data(), 1, ids.data(), &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ids[0], -7);
}

TEST(Ptg5Entry, PresenceFindsWhatFullDetectionFinds)
{
    Flat flat(320, 240);
    EXPECT_EQ(::ptg5_set_codebook_size(1), 83);
    std::vector<unsigned char> image(4900);
    ASSERT_EQ(::ptg5_create_marker(60, 10, image.data()), 0);   // selects the 48-entry codebook again
    Frame f(320, 240);
    paste(f, image, 20, 30, 1);
    paste(f, marker_image(5), 150, 60, 2, 1);
    std::vector<Found> full = detect(f);
    std::vector<int> ids(1024, -7);
    int count = -1;
    EXPECT_EQ(::ptg5_find_marker_presence(f.pixels.data(), 0, ids.data(), &count), 0);
    ASSERT_EQ(count, int(full.size()));
    ASSERT_EQ(count, 1);   // marker 60 is past the 48-entry codebook
    EXPECT_EQ(ids[0], 5);
    EXPECT_EQ(ids[0], full[0].id);
    float h[9];
    ::ptg5_get_marker_homography(0, &h[0], &h[1], &h[2], &h[3], &h[4], &h[5], &h[6], &h[7], &h[8]);
    EXPECT_NEAR(h[2] / h[8], full[0].x[0], 0.01);   // (0, 0) lands on corner 0
    EXPECT_NEAR(h[5] / h[8], full[0].y[0], 0.01);
    ::ptg5_set_codebook_size(1);
    EXPECT_EQ(::ptg5_find_marker_presence(f.pixels.data(), 0, ids.data(), &count), 0);
    EXPECT_EQ(count, 2);
    ::ptg5_set_codebook_size(0);
}

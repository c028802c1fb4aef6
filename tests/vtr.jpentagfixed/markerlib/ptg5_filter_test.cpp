// The frame-to-frame filter and the switches: the running mean and its
// restart per coordinate, tracks opened, matched, aged and freed, two
// markers of one number, filtering modes, and the switch numbers with the
// two settings of the flat entry functions; results nested inside a larger
// marker dropped before filtering.
#include "vtr.jpentagfixed/markerlib/ptg5_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ptg5_fixture.h"
#include "vtr.jpentagfixed/markerlib/ptg5_entry.h"

using namespace nmspce_ptg5;
using namespace ptg5_testing;

namespace {

// Results of one frame held in arrays the filter stage rewrites.
struct Frame_results {
    std::vector<int> ids;
    std::vector<double> x[4], y[4], size;
    int count = 0;
    // A marker whose corner 0 is at (x, y), side pixels wide.
    void add(int id, double x0, double y0, double side = 50)
    {
        ids.push_back(id);
        const double dx[4] = {0, side, side, 0}, dy[4] = {0, 0, side, side};
        for (int j = 0; j < 4; ++j) {
            x[j].push_back(x0 + dx[j]);
            y[j].push_back(y0 + dy[j]);
        }
        size.push_back(side * side);
        ++count;
    }
    Ptg5Results arrays()
    {
        return Ptg5Results{ids.data(),
                           {x[0].data(), x[1].data(), x[2].data(), x[3].data()},
                           {y[0].data(), y[1].data(), y[2].data(), y[3].data()},
                           size.data(),
                           &count};
    }
    void filter() { pentag_filter_results(arrays()); }
};

// Filters one frame with the given markers; returns the frame's results.
Frame_results frame(std::initializer_list<std::tuple<int, double, double>> markers)
{
    Frame_results r;
    for (auto [id, x, y] : markers)
        r.add(id, x, y);
    r.filter();
    return r;
}

// Resets the filter and its settings before and after each test.
class Ptg5Filter : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        pentag_filter_reset();
        pentag_filtering_maxdev = 1.5f;
        pentag_filtering_mode = 0;
    }
};

} // namespace

TEST_F(Ptg5Filter, RegionalFilterAveragesAndRestarts)
{
    struct Step {
        float value, result;
        unsigned char count;
    };
    // From a restart at 10: plain means of up to 20 samples, then each new one weighs 1/21.
    const Step steps[] = {
        {10.0f, 10.0f, 1}, {11.0f, 10.5f, 2}, {12.0f, 11.0f, 3}, {13.6f, 13.6f, 1},   // 2.6 > 1.5 away
        {12.6f, 13.1f, 2}, {14.6f, 13.6f, 3},   // exactly 1.5 from the mean: averaged
    };
    unsigned char count = 0;
    float mean = 0;
    for (const Step &s : steps) {
        EXPECT_FLOAT_EQ(pentag_regional_filter(s.value, &count, &mean), s.result) << s.value;
        EXPECT_EQ(count, s.count) << s.value;
    }
    count = 19;
    mean = 0;
    pentag_regional_filter(1.0f, &count, &mean);
    EXPECT_EQ(count, 20);
    EXPECT_FLOAT_EQ(pentag_regional_filter(1.05f, &count, &mean), (20 * (1.0f / 20) + 1.05f) / 21);
    EXPECT_EQ(count, 20);
}

TEST_F(Ptg5Filter, FirstSightIsUnfilteredThenEachCoordinateOnItsOwn)
{
    Frame_results first = frame({{7, 100, 100}});
    EXPECT_EQ(first.x[0][0], 100);
    EXPECT_EQ(pentag_filter_storage[0].id, 7);
    EXPECT_EQ(pentag_filter_storage[0].frames_left, 5);
    // Corner 0's x moves 1 pixel (averaged), its y 2 pixels (restarted); the rest averaged.
    Frame_results second = frame({{7, 101, 102}});
    EXPECT_DOUBLE_EQ(second.x[0][0], 100.5);
    EXPECT_DOUBLE_EQ(second.y[0][0], 102);
    EXPECT_DOUBLE_EQ(second.x[1][0], 150.5);
    EXPECT_DOUBLE_EQ(second.y[2][0], 152);   // corner 2's y moved 2 as well
    EXPECT_EQ(pentag_filter_storage[0].corner[0].x_count, 2);
    EXPECT_EQ(pentag_filter_storage[0].corner[0].y_count, 1);
    // The homography row follows the filtered corners.
    const homography_s &H = pentag_internal_marker_homog[0];
    double X = 0, Y = 0;
    ASSERT_EQ(forward_homography(1, 0, &H, &X, &Y), 0);
    EXPECT_NEAR(X, second.x[1][0], 1e-9);
    EXPECT_NEAR(Y, second.y[1][0], 1e-9);
}

TEST_F(Ptg5Filter, TracksSurviveThreeMissingCallsButNotFour)
{
    struct Case {
        int missing;
        bool matched;
    };
    for (const Case &c : {Case{3, true}, Case{4, false}}) {
        pentag_filter_reset();
        frame({{9, 10, 10}});
        for (int i = 0; i < c.missing; ++i)
            frame({});
        Frame_results back = frame({{9, 11, 10}});
        EXPECT_DOUBLE_EQ(back.x[0][0], c.matched ? 10.5 : 11) << c.missing << " missing";
    }
}

TEST_F(Ptg5Filter, TwoMarkersOfOneNumberEachKeepTheirTrack)
{
    frame({{4, 10, 10}, {4, 200, 10}});   // no track yet: both open one
    EXPECT_EQ(pentag_filter_storage[0].id, 4);
    EXPECT_EQ(pentag_filter_storage[1].id, 4);
    Frame_results r = frame({{4, 201, 10}, {4, 11, 10}});
    EXPECT_DOUBLE_EQ(r.x[0][0], 200.5);   // matched to the track within 10 pixels
    EXPECT_DOUBLE_EQ(r.x[0][1], 10.5);
    Frame_results far = frame({{4, 100, 100}});   // near neither: a third track
    EXPECT_DOUBLE_EQ(far.x[0][0], 100);
    EXPECT_EQ(pentag_filter_storage[2].id, 4);
}

TEST_F(Ptg5Filter, OneTrackFiltersEveryResultOfItsNumber)
{
    frame({{4, 10, 10}});
    Frame_results r = frame({{4, 11, 10}, {4, 300, 300}});
    EXPECT_DOUBLE_EQ(r.x[0][0], 10.5);
    EXPECT_DOUBLE_EQ(r.x[0][1], 300);   // restarted through the same track
    EXPECT_EQ(pentag_filter_storage[1].id, -1);
}

TEST_F(Ptg5Filter, AllTracksInUseStoreNothingMore)
{
    Frame_results many;
    for (int i = 0; i < PTG5_FILTER_TRACKS + 5; ++i)
        many.add(i % 256, 60.0 * i, 0);
    many.filter();
    for (const pentag_filter_track &t : pentag_filter_storage)
        EXPECT_GE(t.id, 0);
    EXPECT_EQ(many.x[0][PTG5_FILTER_TRACKS + 4], 60.0 * (PTG5_FILTER_TRACKS + 4));
}

TEST_F(Ptg5Filter, OnlyModeOneFiltersDetections)
{
    DetectorHolder holder(320, 240);
    ::ptg5_set_filter_parameters(2.5f, 9, 9, 9, 9);
    EXPECT_FLOAT_EQ(pentag_filtering_maxdev, 2.5f);
    struct Case {
        char mode;
        double second_x;
    };
    for (const Case &c : {Case{2, 52}, Case{0, 52}, Case{1, 51}}) {
        pentag_filter_reset();
        nmspce_ptg5::ptg5_set_filtering_mode(c.mode);
        for (int x : {50, 52}) {
            Frame f(320, 240);
            paste(f, marker_image(3), x, 40, 2);
            std::vector<Found> found = detect(f);
            ASSERT_EQ(found.size(), 1u);
            if (x == 52) {
                EXPECT_NEAR(found[0].x[0], c.second_x, 0.01) << "mode " << int(c.mode);
            }
        }
    }
}

TEST_F(Ptg5Filter, SwitchesAndSettings)
{
    DetectorHolder holder(64, 64);   // set-up turns every switch on
    EXPECT_EQ(pentag_get_setting_use_full_res(), 1);
    EXPECT_EQ(pentag_get_setting_repair_broken_border(), 1);
    for (int number : {9, 14, -1}) {
        ::pentag_set_switch(number, 0);
        EXPECT_EQ(ptg5_fea1_find_full_res_on + quad_find_mode_broken_side_on +
                      quad_find_mode_border_chopping_side_on + quad_find_mode_missing_corner_on,
                  4)
            << number;
    }
    ::pentag_set_switch(10, 0);
    EXPECT_EQ(pentag_get_setting_use_full_res(), 0);
    pentag_set_setting_use_full_res(1);
    EXPECT_EQ(ptg5_fea1_find_full_res_on, 1);
    ::pentag_set_switch(11, 0);
    EXPECT_EQ(pentag_get_setting_repair_broken_border(), 1);   // switch 13 alone is read
    ::pentag_set_switch(13, 0);
    EXPECT_EQ(pentag_get_setting_repair_broken_border(), 0);
    EXPECT_EQ(quad_find_mode_border_chopping_side_on, 1);
    pentag_set_setting_repair_broken_border(0);
    ::pentag_set_switch(13, 1);
    EXPECT_EQ(pentag_get_setting_repair_broken_border(), 1);
    EXPECT_EQ(quad_find_mode_broken_side_on + quad_find_mode_border_chopping_side_on, 0);
    pentag_set_setting_repair_broken_border(1);
}

TEST(Ptg5Nested, AQuadInsideALargerMarkerIsNoMarkerOfItsOwn)
{
    struct Marker {
        int id;
        double x, y, side;
    };
    struct Case {
        std::vector<Marker> markers;
        std::vector<int> kept;   // the ids that stay, in order
    };
    const Case cases[] = {
        {{{23, 100, 100, 70}, {4, 120, 110, 45}}, {23}},              // the inner cells' quad
        {{{4, 120, 110, 45}, {23, 100, 100, 70}}, {23}},              // in either order
        {{{23, 100, 100, 70}, {23, 110, 110, 50}}, {23}},             // of the same number too
        {{{5, 10, 10, 40}, {6, 60, 10, 40}, {7, 10, 60, 60}}, {5, 6, 7}},   // side by side
        {{{5, 10, 10, 40}, {6, 45, 10, 40}}, {5, 6}},                 // touching, centres outside
        {{{9, 0, 0, 90}, {8, 10, 10, 70}, {3, 30, 30, 20}, {2, 200, 0, 30}}, {9, 2}},
    };
    for (const Case &c : cases) {
        Frame_results r;
        for (size_t m = 0; m < c.markers.size(); ++m) {
            r.add(c.markers[m].id, c.markers[m].x, c.markers[m].y, c.markers[m].side);
            pentag_internal_marker_homog[m] = homography_s{{double(c.markers[m].id)}};
        }
        pentag_drop_nested_results(r.arrays());
        ASSERT_EQ(r.count, int(c.kept.size()));
        for (int m = 0; m < r.count; ++m) {
            EXPECT_EQ(r.ids[size_t(m)], c.kept[size_t(m)]);
            EXPECT_EQ(pentag_internal_marker_homog[m].h[0], c.kept[size_t(m)]) << "its homography moves with it";
            const auto &kept = *std::find_if(c.markers.begin(), c.markers.end(),
                                             [&](const Marker &k) { return k.id == r.ids[size_t(m)]; });
            EXPECT_EQ(r.x[2][size_t(m)], kept.x + kept.side);
            EXPECT_EQ(r.size[size_t(m)], kept.side * kept.side);
        }
    }
}

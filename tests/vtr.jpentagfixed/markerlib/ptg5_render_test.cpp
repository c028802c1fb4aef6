// The detector on frames rendered with OpenCV: markers 0 to 47 in four
// turns, warped, blurred, noisy and saved as JPEG, must come back with the
// right number and corner 0 at the marker's own top-left; marker-free
// clutter must give nothing; a frame of 300 markers stops at the result
// limit; the quad of a marker's inner cells is not a second marker.
#include "vtr.jpentagfixed/markerlib/ptg5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "markerlib_fixture.h"
#include "ptg5_fixture.h"

using namespace markerlib_testing;
using namespace ptg5_testing;

namespace {

void write_marker_file(const ScratchFolder &folder, const std::string &name, int marker)
{
    std::vector<unsigned char> image = marker_image(marker);
    write_text(folder.file(name), "P5\n70 70\n255\n" + std::string(image.begin(), image.end()));
}

Grey frame_file(const ScratchFolder &folder, const std::string &name)
{
    Grey g = read_pgm(folder.file(name));
    EXPECT_FALSE(g.pixels.empty()) << name;
    return g;
}

} // namespace

TEST(Ptg5Rendered, MarkersAreFoundWithTheirNumberAndOwnTopLeft)
{
    ScratchFolder folder;
    for (int m = 0; m < 48; ++m)
        write_marker_file(folder, "marker_" + std::to_string(m) + ".pgm", m);
    constexpr int frames = 192;   // 48 markers in four turns
    std::istringstream truth(run_oracle("markers " + std::to_string(frames) + " 38 " + folder.path()));
    DetectorHolder holder(320, 240);
    ASSERT_EQ(holder.result, 0);
    int found = 0, wrong = 0;
    std::vector<double> errors;
    for (int i = 0; i < frames; ++i) {
        int id = -1;
        double x[4], y[4];
        truth >> id;
        for (int j = 0; j < 4; ++j)
            truth >> x[j] >> y[j];
        ASSERT_TRUE(truth) << "frame " << i;
        Grey g = frame_file(folder, "frame_" + std::to_string(i) + ".pgm");
        bool seen = false;
        for (const Found &r : detect(g.pixels.data())) {
            if (r.id != id) {
                ++wrong;
                continue;
            }
            double worst = 0;
            for (int j = 0; j < 4; ++j)
                worst = std::max(worst, distance(r.x[j], r.y[j], x[j], y[j]));
            if (!seen)
                errors.push_back(worst);
            seen = true;
        }
        found += seen;
    }
    std::sort(errors.begin(), errors.end());
    const double median = errors.empty() ? 99 : errors[errors.size() / 2];
    const double p95 = errors.empty() ? 99 : errors[errors.size() * 95 / 100];
    const auto within = std::count_if(errors.begin(), errors.end(), [](double e) { return e <= 1.5; });
    printf("rendered markers: %d of %d found, %d wrong numbers; worst corner error median %.2f px, "
           "95th percentile %.2f px, max %.2f px, %d within 1.5 px\n",
           found, frames, wrong, median, p95, errors.empty() ? 99 : errors.back(), int(within));
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(found, frames * 95 / 100);
    EXPECT_LE(median, 1.5);
}

TEST(Ptg5Rendered, MarkerFreeFramesGiveNothing)
{
    ScratchFolder folder;
    ASSERT_EQ(run_oracle("clutter 38 " + folder.path()), "100\n");
    DetectorHolder holder(320, 240);
    for (int i = 0; i < 100; ++i) {
        Grey g = frame_file(folder, "clutter_" + std::to_string(i) + ".pgm");
        std::vector<Found> found = detect(g.pixels.data());
        EXPECT_TRUE(found.empty()) << "clutter frame " << i << " gave marker " << found[0].id;
    }
}

TEST(Ptg5Rendered, ATiledFrameStopsAtTheResultLimit)
{
    ScratchFolder folder;
    // Markers whose white cells make one or two blobs: the quad finder's 1,000 quads then
    // hold more than 210 markers.
    const int tiles[] = {4, 8, 13, 17, 35, 43, 2, 10, 21, 23, 28, 33, 34, 41};
    for (int k = 0; k < 14; ++k)
        write_marker_file(folder, "tile_" + std::to_string(k) + ".pgm", tiles[k]);
    ASSERT_EQ(run_oracle("tiled 14 " + folder.path()), "1200 900\n");
    Grey g = frame_file(folder, "tiled.pgm");
    DetectorHolder holder(1200, 900);
    int count = 0;
    std::vector<Found> found = detect(g.pixels.data(), 0, &count);
    EXPECT_EQ(count, nmspce_ptg5::PTG5_MAX_RESULTS);
    for (const Found &r : found)
        EXPECT_NE(std::find(std::begin(tiles), std::end(tiles), r.id), std::end(tiles)) << r.id;
}

TEST(Ptg5Rendered, TheInnerQuadOfAMarkerIsNotASecondMarker)
{
    // Frame 23 of these (marker 23, about 64 pixels wide) once gave marker 4 as well, from the
    // quad of its inner cells, which shares the marker's right side.
    ScratchFolder folder;
    for (int m = 0; m < 24; ++m)
        write_marker_file(folder, "marker_" + std::to_string(m) + ".pgm", m);
    std::istringstream truth(run_oracle("markers 24 2 " + folder.path()));
    DetectorHolder holder(320, 240);
    ASSERT_EQ(holder.result, 0);
    for (int i = 0; i < 24; ++i) {
        int id = -1;
        double corner;
        truth >> id;
        for (int j = 0; j < 8; ++j)
            truth >> corner;
        ASSERT_TRUE(truth) << "frame " << i;
        Grey g = frame_file(folder, "frame_" + std::to_string(i) + ".pgm");
        for (const Found &r : detect(g.pixels.data()))
            EXPECT_EQ(r.id, id) << "frame " << i;
    }
}

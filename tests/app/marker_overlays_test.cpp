// The marker-tracking box in the real program, run headless: a patcher
// loads "vtr.jpentag30" from the program's search path, feeds it three
// colour frames holding markers 3 and 7 (the marker library's own images,
// warped by known homographies) and two overlay images, writes the drawn
// frames as PPM files and prints each overlay's found flag, centre and
// area through the box's attribute messages. The centres lie within 2
// pixels of the known ones, and the overlays' pixels match OpenCV's warp of
// each overlay by its marker's known homography.
#include "program.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "../vtr.jpentagfixed/markerlib/markerlib_fixture.h"
#include "vtr.jpentagfixed/markerlib/ptg5_marker.h"

namespace {

using namespace zun_test;
using markerlib_testing::run_oracle;
using markerlib_testing::ScratchFolder;

std::string box(const std::string &id, const std::string &text, int y)
{
    return R"({"box": {"zunclass": "newobj", "id": ")" + id + R"(", "text": ")" + text +
           R"(", "patching_rect": [10, )" + std::to_string(y) + ", 200, 22]}}";
}

std::string cord(const std::string &from, int outlet, const std::string &to, int inlet)
{
    return R"({"patchline": {"source": [")" + from + R"(", )" + std::to_string(outlet) + R"(], "destination": [")" +
           to + R"(", )" + std::to_string(inlet) + "]}}";
}

const char *const k_results[] = {"is_found1", "xcentre1", "ycentre1", "area1",
                                 "is_found2", "xcentre2", "ycentre2", "area2"};

// Three frames, each: both overlays, the frame, then the eight results, through a print box.
std::string patcher_for(const std::string &folder)
{
    std::string step = "t";
    for (int k = 7; k >= 0; --k)
        step += std::string(" get") + k_results[k];
    step += " b b b";
    const std::string boxes = box("load", "loadbang", 10) + "," + box("frames", "t b b b", 40) + "," +
                              box("step", step, 70) + "," +
                              box("frame", "zunruvfile read " + folder + "/frame_1.ppm " + folder + "/frame_2.ppm " +
                                               folder + "/frame_3.ppm", 100) + "," +
                              box("overlay1", "zunruvfile read " + folder + "/overlay_1.ppm", 130) + "," +
                              box("overlay2", "zunruvfile read " + folder + "/overlay_2.ppm", 160) + "," +
                              box("markers", "vtr.jpentag30 @tagid1 3 @tagid2 7", 190) + "," +
                              box("write", "zunruvfile write " + folder + "/out", 220) + "," +
                              box("print", "print", 250);
    std::string lines = cord("load", 0, "frames", 0);
    for (int k = 0; k < 3; ++k)
        lines += "," + cord("frames", k, "step", 0);
    lines += "," + cord("step", 10, "overlay2", 0) + "," + cord("step", 9, "overlay1", 0) + "," +
             cord("step", 8, "frame", 0);
    for (int k = 0; k < 8; ++k)
        lines += "," + cord("step", k, "markers", 0);
    lines += "," + cord("overlay1", 0, "markers", 1) + "," + cord("overlay2", 0, "markers", 2) + "," +
             cord("frame", 0, "markers", 0) + "," + cord("markers", 0, "write", 0) + "," +
             cord("markers", 2, "print", 0);
    return R"({"patcher": {"boxes": [)" + boxes + R"(], "lines": [)" + lines + "]}}";
}

void write_marker(const ScratchFolder &folder, int marker)
{
    std::vector<unsigned char> image(70 * 70);
    ASSERT_EQ(nmspce_ptg5::ptg5_create_marker(marker, 10, image.data()), 0);
    std::ofstream(folder.file("marker_" + std::to_string(marker) + ".pgm"), std::ios::binary)
        << "P5\n70 70\n255\n" << std::string(image.begin(), image.end());
}

// The known corners of each marker in each frame: (frame, marker) -> x0 y0 .. x3 y3.
std::map<std::pair<int, int>, std::vector<double>> corners_of(const std::string &scene)
{
    std::map<std::pair<int, int>, std::vector<double>> corners;
    std::istringstream in(scene);
    int t, m;
    while (in >> t >> m) {
        std::vector<double> c(8);
        for (double &v : c)
            in >> v;
        corners[{t, m}] = c;
    }
    return corners;
}

// What the print box printed for one result, in order: the value of each "NAME VALUE" line.
std::vector<double> printed(const std::string &output, const std::string &name)
{
    std::vector<double> values;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + " ", 0) == 0)
            values.push_back(std::stod(line.substr(name.size() + 1)));
    return values;
}

} // namespace

TEST_F(BundlesProgramTest, TheMarkerBoxDrawsOverlaysOntoTheirMarkersAndReportsThem)
{
    ScratchFolder folder;
    write_marker(folder, 3);
    write_marker(folder, 7);
    const auto corners = corners_of(run_oracle("overlayscene " + folder.path()));
    ASSERT_EQ(corners.size(), 6u);
    const std::string file = folder.file("markers.json");
    std::ofstream(file) << patcher_for(folder.path());
    Program zun({file});
    ASSERT_TRUE(zun.started());
    const auto wait = std::chrono::seconds(30);
    ASSERT_TRUE(zun.wait_for_line("zunruvfile: wrote " + folder.path() + "/out_3.ppm", wait)) << zun.output();
    // The third frame's results come after its picture.
    for (auto end = Clock::now() + wait; printed(zun.output(), "area2").size() < 3 && Clock::now() < end;)
        zun.wait_for_line("\x01", std::chrono::milliseconds(100));   // reads on for a while
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    const std::string &out = zun.output();
    EXPECT_NE(out.find("vtr.jpentag30: PTG-5 initialized."), std::string::npos) << out;
    EXPECT_EQ(out.find("No such object"), std::string::npos) << out;
    EXPECT_EQ(out.find("error 0x"), std::string::npos) << out;

    for (int k = 1; k <= 2; ++k) {
        const int marker = k == 1 ? 3 : 7;
        const auto found = printed(out, "is_found" + std::to_string(k));
        const auto xs = printed(out, "xcentre" + std::to_string(k)), ys = printed(out, "ycentre" + std::to_string(k));
        const auto areas = printed(out, "area" + std::to_string(k));
        ASSERT_EQ(found, (std::vector<double>{1, 1, 1})) << out;
        ASSERT_EQ(xs.size(), 3u);
        ASSERT_EQ(areas.size(), 3u);
        for (int t = 1; t <= 3; ++t) {
            const std::vector<double> &c = corners.at({t, marker});
            double lx = c[0], hx = c[0], ly = c[1], hy = c[1], area = 0;
            for (int j = 0; j < 4; ++j) {
                lx = std::min(lx, c[size_t(2 * j)]);
                hx = std::max(hx, c[size_t(2 * j)]);
                ly = std::min(ly, c[size_t(2 * j + 1)]);
                hy = std::max(hy, c[size_t(2 * j + 1)]);
                const int n = (j + 1) % 4;
                area += c[size_t(2 * j)] * c[size_t(2 * n + 1)] - c[size_t(2 * n)] * c[size_t(2 * j + 1)];
            }
            area = std::fabs(area) / 2;
            EXPECT_NEAR(xs[size_t(t - 1)], (lx + hx) / 2, 2) << "overlay " << k << " frame " << t;
            EXPECT_NEAR(ys[size_t(t - 1)], (ly + hy) / 2, 2) << "overlay " << k << " frame " << t;
            EXPECT_NEAR(areas[size_t(t - 1)], area, area * 0.05) << "overlay " << k << " frame " << t;
        }
    }

    std::istringstream check(run_oracle("overlaycheck " + folder.path()));
    int t, k, pixels, lines = 0;
    double share;
    while (check >> t >> k >> share >> pixels) {
        ++lines;
        EXPECT_GE(share, 0.98) << "overlay " << k << " in frame " << t << " (" << pixels << " pixels)";
        EXPECT_GT(pixels, 5000);
    }
    EXPECT_EQ(lines, 6);
    unlink(file.c_str());
}

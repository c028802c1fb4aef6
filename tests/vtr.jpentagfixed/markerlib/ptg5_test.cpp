// The detector pipeline and the code sampling: grey and colour frames,
// switch 10, sizes that are not multiples of 4, one result for a marker
// seen at several resolutions, the homography table, a code that decodes
// in two turns, the point fetch, the turns of a code, the two thresholds,
// the debug image and a detector whose set-up failed.
#include "vtr.jpentagfixed/markerlib/ptg5.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "markerlib_fixture.h"
#include "ptg5_fixture.h"
#include "vtr.jpentagfixed/markerlib/ptglfsr.h"

using namespace nmspce_ptg5;
using namespace ptg5_testing;
using markerlib_testing::read_text;
using markerlib_testing::ScratchFolder;

namespace {

// Marker 3 at (50, 40), 140 pixels wide, on a white 320 x 240 frame.
Frame one_marker(int width = 320, int height = 240, int x = 50, int y = 40, int turns = 0)
{
    Frame f(width, height);
    paste(f, marker_image(3), x, y, 2, turns);
    return f;
}

// Three bytes a pixel, whose sum is three times the grey value and whose bytes differ.
std::vector<unsigned char> colour_of(const Frame &f)
{
    std::vector<unsigned char> rgb(f.pixels.size() * 3);
    for (size_t i = 0; i < f.pixels.size(); ++i) {
        const int v = f.pixels[i];
        const int d = std::min({v, 255 - v, 20});
        rgb[3 * i] = static_cast<unsigned char>(v - d);
        rgb[3 * i + 1] = static_cast<unsigned char>(v);
        rgb[3 * i + 2] = static_cast<unsigned char>(v + d);
    }
    return rgb;
}

void expect_square(const Found &r, double x, double y, double side, double tolerance)
{
    const double cx[4] = {x, x + side, x + side, x}, cy[4] = {y, y, y + side, y + side};
    for (int j = 0; j < 4; ++j)
        EXPECT_LE(distance(r.x[j], r.y[j], cx[j], cy[j]), tolerance)
            << "corner " << j << " at " << r.x[j] << ", " << r.y[j];
}

} // namespace

TEST(Ptg5Detector, MarkerInEachTurnIsReportedOnceFromItsOwnTopLeft)
{
    DetectorHolder holder(320, 240);
    ASSERT_EQ(holder.result, 0);
    const double ox[4] = {50, 190, 190, 50}, oy[4] = {40, 40, 180, 180};
    for (int turns = 0; turns < 4; ++turns) {
        std::vector<Found> found = detect(one_marker(320, 240, 50, 40, turns));
        ASSERT_EQ(found.size(), 1u) << "turn " << turns;   // full, half and quarter passes merged
        EXPECT_EQ(found[0].id, 3);
        EXPECT_DOUBLE_EQ(found[0].size, 140.0 * 140.0);
        for (int j = 0; j < 4; ++j) {   // the marker's own top-left turns with it, clockwise
            EXPECT_NEAR(found[0].x[j], ox[(j + turns) % 4], 0.5) << "turn " << turns << " corner " << j;
            EXPECT_NEAR(found[0].y[j], oy[(j + turns) % 4], 0.5) << "turn " << turns << " corner " << j;
        }
    }
}

TEST(Ptg5Detector, ColourFramesAndSwitchTen)
{
    DetectorHolder holder(320, 240);
    const Frame grey = one_marker();
    const std::vector<unsigned char> rgb = colour_of(grey);
    std::vector<Found> from_grey = detect(grey);
    std::vector<Found> from_colour = detect(rgb.data(), 1);
    ASSERT_EQ(from_grey.size(), 1u);
    ASSERT_EQ(from_colour.size(), 1u);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(from_colour[0].x[j], from_grey[0].x[j]);
        EXPECT_EQ(from_colour[0].y[j], from_grey[0].y[j]);
    }
    // Switch 10 off: no full-resolution pass, the colour frame is sampled as sums of its bytes.
    pentag_set_switch(10, 0);
    for (const auto &[pixels, colour] : {std::pair{grey.pixels.data(), char(0)}, std::pair{rgb.data(), char(1)}}) {
        std::vector<Found> coarse = detect(pixels, colour);
        ASSERT_EQ(coarse.size(), 1u) << "colour " << int(colour);
        EXPECT_EQ(coarse[0].id, 3);
        expect_square(coarse[0], 50, 40, 140, 2.5);
    }
}

TEST(Ptg5Detector, SizesThatAreNotMultiplesOfFour)
{
    // The marker ends 10 pixels from the right and bottom borders, beside the column and row
    // that the coarse images leave out.
    for (auto [w, h] : {std::pair{323, 241}, std::pair{322, 243}, std::pair{165, 127}}) {
        DetectorHolder holder(w, h);
        Frame f(w, h);
        paste(f, marker_image(3), w - 80, h - 80);
        std::vector<Found> found = detect(f);
        ASSERT_EQ(found.size(), 1u) << w << " x " << h;
        EXPECT_EQ(found[0].id, 3);
        expect_square(found[0], w - 80, h - 80, 70, 0.5);
    }
}

TEST(Ptg5Detector, HomographiesCarryTheUnitSquareOntoTheResultCorners)
{
    DetectorHolder holder(320, 240);
    std::vector<Found> found = detect(one_marker(320, 240, 50, 40, 1));
    ASSERT_EQ(found.size(), 1u);
    float h[9];
    ptg5_get_marker_homography(0, &h[0], &h[1], &h[2], &h[3], &h[4], &h[5], &h[6], &h[7], &h[8]);
    const double u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
    for (int j = 0; j < 4; ++j) {
        const double w = h[6] * u[j] + h[7] * v[j] + h[8];
        EXPECT_NEAR((h[0] * u[j] + h[1] * v[j] + h[2]) / w, found[0].x[j], 0.01) << j;
        EXPECT_NEAR((h[3] * u[j] + h[4] * v[j] + h[5]) / w, found[0].y[j], 0.01) << j;
    }
    // An empty frame keeps row 0 of the last frame that had a result; 210 and -1 write nothing.
    Frame empty(320, 240);
    EXPECT_TRUE(detect(empty).empty());
    float again[9];
    ptg5_get_marker_homography(0, &again[0], &again[1], &again[2], &again[3], &again[4], &again[5], &again[6],
                               &again[7], &again[8]);
    EXPECT_TRUE(std::equal(h, h + 9, again));
    for (int position : {-1, 210}) {
        float untouched[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
        ptg5_get_marker_homography(position, &untouched[0], &untouched[1], &untouched[2], &untouched[3],
                                   &untouched[4], &untouched[5], &untouched[6], &untouched[7], &untouched[8]);
        EXPECT_TRUE(std::all_of(untouched, untouched + 9, [](float f) { return f == 7; })) << position;
    }
}

TEST(Ptg5Detector, ACodeDecodingInTwoTurnsGivesTwoResults)
{
    // Txid 171 (list entry 254) turned clockwise is two characters from txid 19 (marker 85):
    // a code one character from each reads as both once 171 is admitted.
    DetectorHolder holder(320, 240);
    ptg5_set_codebook_size(3);
    char bits[16], masked[16], checked[32], a[32];
    ptglfsr_decimal_to_binary_string(171, 8, bits);
    ptglfsr_add(bits, "00000101", masked);
    ptglfsr_multiply(masked, "1101010001011", checked);
    ptglfsr_multiply(checked, "101001", a);
    char b[32];
    ASSERT_EQ(ptg5_encode(85, b), 0);
    char t0[64], t1[64], t2[64], t3[64];
    rotate_code5(a, t0, t1, t2, t3);
    // Move a one character toward b's turned-back form.
    char back[64], u1[64], u2[64], u3[64];
    rotate_code5(b, back, u1, u2, u3);   // u1 undoes a clockwise turn
    std::string code = a;
    for (int i = 0; i < 25; ++i)
        if (code[size_t(i)] != u1[i]) {
            code[size_t(i)] = u1[i];
            break;
        }
    ASSERT_EQ(ptglfsr_hamming_dist(code.c_str(), a), 1);
    ASSERT_EQ(ptglfsr_hamming_dist(code.c_str(), u1), 1);
    Frame f(320, 240);
    paste(f, code_image(code), 50, 40, 2);
    pentag_coding_txid2markernum[171] = 254;
    std::vector<Found> found = detect(f);
    init_ptg5_coding(0);   // txid 171 out again
    ASSERT_EQ(found.size(), 2u);   // one quad, two turns, in the order of the turns
    const bool upright_first = found[0].id == 254;
    const Found &upright = found[upright_first ? 0 : 1], &turned = found[upright_first ? 1 : 0];
    EXPECT_EQ(upright.id, 254);
    EXPECT_EQ(turned.id, 85);
    expect_square(upright, 50, 40, 140, 0.5);
    for (int j = 0; j < 4; ++j) {   // read turned clockwise: its corner 0 is the drawing's bottom-left
        EXPECT_EQ(turned.x[j], upright.x[(j + 3) % 4]);
        EXPECT_EQ(turned.y[j], upright.y[(j + 3) % 4]);
    }
}

TEST(Ptg5Sampling, FetchReadsTheNearestPixelOrMinusOne)
{
    // 4 x 3 image, values 10 x row + column; H scales the unit square onto 4 x 3 pixels.
    unsigned char grey[12], rgb[36];
    for (int i = 0; i < 12; ++i) {
        grey[i] = static_cast<unsigned char>(10 * (i / 4) + i % 4);
        rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = grey[i];
    }
    const homography_s H{{4, 0, 0, 0, 3, 0, 0, 0, 1}};
    struct Case {
        double u, v;
        int grey;
    };
    const Case cases[] = {
        {0.0, 0.0, 0},          {0.1, 0.0, 0},       {0.125, 0.0, 1},   // x 0.5 rounds up
        {-0.3, 0.0, 0},         {-0.4, 0.0, -1},     {1.0, 0.0, -1},    // -0.7 truncates to 0, -1.1 to -1
        {0.75, 2.0 / 3.0, 23},  {0.5, 0.8, 22},      {0.0, 0.9, -1},
        {1e12, 0.0, -1},        {-1e12, 0.5, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pentag_quad_fetch_pixel(grey, 4, 3, 0, H, c.u, c.v), c.grey) << c.u << ", " << c.v;
        EXPECT_EQ(pentag_quad_fetch_pixel(rgb, 4, 3, 1, H, c.u, c.v), c.grey < 0 ? -1 : 3 * c.grey);
    }
    const homography_s behind{{1, 0, 0, 0, 1, 0, 0, 0, -1}};
    EXPECT_EQ(pentag_quad_fetch_pixel(grey, 4, 3, 0, behind, 0.5, 0.5), -1);
}

TEST(Ptg5Sampling, RotateCode5TurnsTheGrid)
{
    const char *source = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    char t0[64], t1[64], t2[64], t3[64];
    rotate_code5(source, t0, t1, t2, t3);
    EXPECT_STREQ(t0, source);
    EXPECT_STREQ(t1, "EJOTYDINSXCHMRWBGLQVAFKPU");   // counter-clockwise
    EXPECT_STREQ(t2, "YXWVUTSRQPONMLKJIHGFEDCBA");
    EXPECT_STREQ(t3, "UPKFAVQLGBWRMHCXSNIDYTOJE");   // clockwise
}

TEST(Ptg5Detector, DebugImageIsOffUntilAskedAndHoldsTheGreyFrame)
{
    ScratchFolder folder;
    struct InFolder {   // back to the old working folder however the test ends
        std::filesystem::path old = std::filesystem::current_path();
        explicit InFolder(const std::string &path) { std::filesystem::current_path(path); }
        ~InFolder() { std::filesystem::current_path(old); }
    } in_folder(folder.path());
    {
        DetectorHolder holder(64, 48);
        Frame f(64, 48, 90);
        f.at(3, 4) = 200;
        detect(f);
        EXPECT_FALSE(std::filesystem::exists("ptg5_debug_image.pgm"));
        ptg5_set_output_image_mode();
        detect(f);
        const std::string header = "P5\n#debug greyscale image\n64 48\n255\n";
        EXPECT_EQ(read_text("ptg5_debug_image.pgm"), header + std::string(f.pixels.begin(), f.pixels.end()));
        // Switch 10 off keeps a colour frame in colour: the file holds its grey mean.
        pentag_set_switch(10, 0);
        std::vector<unsigned char> rgb = colour_of(f);
        detect(rgb.data(), 1);
        EXPECT_EQ(read_text("ptg5_debug_image.pgm"), header + std::string(f.pixels.begin(), f.pixels.end()));
        ptg5_clear_output_image_mode();
        std::filesystem::remove("ptg5_debug_image.pgm");
        detect(f);
        EXPECT_FALSE(std::filesystem::exists("ptg5_debug_image.pgm"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 0);
    }
}

TEST(Ptg5Detector, FailedSetUpFindsNothingAndTouchesNoArray)
{
    Frame f = one_marker();
    std::string out;
    {
        DetectorHolder holder(5000, 10);   // wider than the edge stage takes
        EXPECT_EQ(holder.result, -1);
        int count = -1;
        EXPECT_TRUE(detect(f.pixels.data(), 0, &count).empty());
        EXPECT_EQ(count, 0);
    }
    int count = -1;
    EXPECT_TRUE(detect(f.pixels.data(), 0, &count).empty());   // after close
    EXPECT_EQ(count, 0);
    EXPECT_EQ(pentag_get_id(), 0);
}

namespace {

// A 70 x 70 marker whose data cells take value_of(code character, cell index).
template <typename F> std::vector<unsigned char> valued_cells(F value_of)
{
    std::vector<unsigned char> image(70 * 70, 0);
    for (int y = 10; y < 60; ++y)
        for (int x = 10; x < 60; ++x)
            image[size_t(y * 70 + x)] = static_cast<unsigned char>(value_of((y / 10 - 1) * 5 + x / 10 - 1));
    return image;
}

std::string code_of(int marker)
{
    char code[32];
    EXPECT_EQ(ptg5_encode(marker, code), 0);
    return code;
}

} // namespace

TEST(Ptg5Sampling, ThresholdsComeFromTheBorderAndTheBackground)
{
    // Background 120 and a black border: T1 = (2 x 480) / (3 x 8) = 40, T2 = 480 / 8 = 60.
    DetectorHolder holder(320, 240);
    struct Case {
        const char *name;
        std::vector<unsigned char> marker;
        std::vector<int> ids;
    };
    const std::string zero = code_of(0), four = code_of(4), nineteen = code_of(19);
    const Case cases[] = {
        // Cells of 41 and 40: a cell equal to the threshold reads "0", so T1 reads marker 0;
        // T2 would read all "0".
        {"equal reads 0", valued_cells([&](int k) { return zero[size_t(k)] == '1' ? 41 : 40; }), {0}},
        // Marker 4's white cells that marker 19 shares at 200, the rest at 50: T1 reads 4, and
        // T2, which would read 19 (one cell corrected), is never tried.
        {"T1 first",
         valued_cells([&](int k) { return four[size_t(k)] == '1' ? (nineteen[size_t(k)] == '1' ? 200 : 50) : 0; }),
         {4}},
        // The same cells at 70: above T2 too, so T1 reads 4 again.
        {"T2 not needed",
         valued_cells([&](int k) { return four[size_t(k)] == '1' ? (nineteen[size_t(k)] == '1' ? 200 : 70) : 0; }),
         {4}},
        // White cells at 30, below both thresholds: all "0" twice, nothing.
        {"below both", valued_cells([&](int k) { return zero[size_t(k)] == '1' ? 30 : 0; }), {}},
    };
    for (const Case &c : cases) {
        Frame f(320, 240, 120);
        paste(f, c.marker, 60, 40, 2);
        std::vector<int> ids;
        for (const Found &r : detect(f))
            ids.push_back(r.id);
        EXPECT_EQ(ids, c.ids) << c.name;
    }
}

// One frame through the compositor, on frames drawn from the marker
// library's own marker images: the background without markers, an overlay
// placed from the marker's own top-left corner, overlays sharing a marker
// and a marker seen twice, how the two switches land a pixel, the soft
// edge, the aspect correction, boxes cut by the frame's edges, a placement
// without inverse, and broken preconditions that draw nothing.
#include "vtr.jpentagfixed/pentag_process.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "marker_frames.h"
#include "vtr.jpentagfixed/markerlib/ptg5_entry.h"
#include "vtr.jpentagfixed/pentag.h"

using namespace marker_frames;

namespace {

constexpr int W = 200, H = 160;
constexpr int k_overlays = 4;
const Pixel k_red = {255, 255, 0, 0}, k_green = {255, 0, 255, 0}, k_blue = {255, 0, 0, 255},
            k_yellow = {255, 255, 255, 0};

std::string quiet(const std::function<void()> &f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// The compositor set up for W x H frames and four overlays, closed after the test.
class Compositor : public testing::Test {
protected:
    void SetUp() override
    {
        quiet([] { ASSERT_EQ(vek_pentag_init(W, H, 4, k_overlays), 0); });
        for (int i = 0; i < k_overlays; ++i) {
            vek_pentag_set_marker_id(i, -1);
            place(i, plain(8, 8, k_red));
        }
    }
    void TearDown() override { quiet([] { vek_pentag_close(); }); }

    // Overlay i drawn onto marker id with its image and placement.
    void overlay(int i, int id, const Frame &image, float xscaling = 1, float yscaling = 1, float xoffset = 0,
                 float yoffset = 0, float height = 0)
    {
        vek_pentag_set_marker_id(i, id);
        images[size_t(i)] = image;
        vek_pentag_set_overlay_image_parameters(i, height, xscaling, yscaling, xoffset, yoffset, image.width,
                                                image.height, 4);
    }
    void place(int i, const Frame &image) { overlay(i, -1, image); }

    Frame run(const Frame &frame, char live = 1)
    {
        Frame out(W, H, {1, 2, 3, 4});
        const unsigned char *pointers[k_overlays];
        for (int i = 0; i < k_overlays; ++i)
            pointers[i] = images[size_t(i)].data();
        quiet([&] { vek_pentag_process_overlay_images(out.data(), frame.data(), pointers, k_overlays, live); });
        return out;
    }

    static void switches(int antialiasing, int blending)
    {
        vek_pentag_use_antialiasing(antialiasing);
        vek_pentag_use_alphablending(blending);
    }

    std::vector<Frame> images = std::vector<Frame>(k_overlays, Frame(1, 1));
};

Frame with_marker(int id, const Quad &q, Pixel background = {255, 255, 255, 255})
{
    Frame f(W, H, background);
    draw_marker(f, id, q);
    return f;
}

Pixel at_marker(const Frame &f, const Quad &q, double u, double v)
{
    int x, y;
    at(q, u, v, &x, &y);
    return f.pixel(x, y);
}

// How many pixels of the frame carry the colour.
int count_of(const Frame &f, Pixel colour)
{
    int n = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            n += f.pixel(x, y) == colour;
    return n;
}

const Quad k_turned = {{136, 131, 50, 47}, {38, 120, 123, 41}};   // corner 0 at the screen's top-right
const Quad k_upright = square(50, 40, 80);

} // namespace

TEST_F(Compositor, WithoutMarkersTheOutputIsTheBackgroundOrTheFrame)
{
    Frame frame(W, H);
    for (size_t k = 0; k < frame.pixels.size(); ++k)
        frame.pixels[k] = static_cast<unsigned char>(k * 7 % 251);
    overlay(0, 3, plain(10, 10, k_red));
    vek_pentag_set_chromakey_color(10, 20, 30, 40);
    for (int i = 0; i < k_overlays; ++i)
        pPTG5->isDetected[i] = 1;
    Frame keyed = run(frame, 0);
    EXPECT_EQ(count_of(keyed, {40, 10, 20, 30}), W * H);
    for (int i = 0; i < k_overlays; ++i)
        EXPECT_EQ(pPTG5->isDetected[i], 0) << i;
    EXPECT_EQ(run(frame, 1).pixels, frame.pixels);
}

TEST_F(Compositor, AnOverlayStartsAtTheMarkersOwnTopLeft)
{
    const Pixel quarters[4] = {k_red, k_green, k_blue, k_yellow};
    overlay(1, 3, quadrants(40, 40, quarters));
    const Frame frame = with_marker(3, k_turned);
    const Frame out = run(frame);
    EXPECT_EQ(at_marker(out, k_turned, 0.15, 0.15), k_red);      // near corner 0
    EXPECT_EQ(at_marker(out, k_turned, 0.85, 0.15), k_green);    // the top row runs toward corner 1
    EXPECT_EQ(at_marker(out, k_turned, 0.15, 0.85), k_blue);     // the left column toward corner 3
    EXPECT_EQ(at_marker(out, k_turned, 0.85, 0.85), k_yellow);
    EXPECT_EQ(at_marker(out, k_turned, -0.08, 0.5), at_marker(frame, k_turned, -0.08, 0.5));
    int detected, xcentre, ycentre, size;
    vek_pentag_get_marker_status(1, &detected, &xcentre, &ycentre, &size);
    EXPECT_EQ(detected, 1);
    EXPECT_NEAR(xcentre, (47 + 136) / 2, 2);   // the centre of the box around the corners
    EXPECT_NEAR(ycentre, (38 + 123) / 2, 2);
    EXPECT_NEAR(size, area(k_turned), area(k_turned) * 0.05);
    vek_pentag_get_marker_status(0, &detected, &xcentre, &ycentre, &size);
    EXPECT_EQ(detected, 0);
}

TEST_F(Compositor, OverlaysOfOneMarkerAreDrawnInIndexOrder)
{
    struct Case {
        float scaling0;
        Pixel colour0;
        float scaling2;
        Pixel colour2;
        Pixel centre, edge;
    };
    const Case cases[] = {
        {1.0f, k_red, 0.5f, k_blue, k_blue, k_red},   // the small one on top, the large one round it
        {0.5f, k_blue, 1.0f, k_red, k_red, k_red},    // the large one covers the small one
    };
    const Frame frame = with_marker(7, k_upright);
    for (const Case &c : cases) {
        overlay(0, 7, plain(20, 20, c.colour0), c.scaling0, c.scaling0);
        overlay(2, 7, plain(20, 20, c.colour2), c.scaling2, c.scaling2);
        switches(0, 0);
        const Frame out = run(frame);
        EXPECT_EQ(at_marker(out, k_upright, 0.5, 0.5), c.centre) << c.scaling0;
        EXPECT_EQ(at_marker(out, k_upright, 0.1, 0.5), c.edge) << c.scaling0;
        EXPECT_EQ(pPTG5->isDetected[0], 1);
        EXPECT_EQ(pPTG5->isDetected[2], 1);
    }
}

TEST_F(Compositor, AMarkerSeenTwiceIsDrawnAtItsLaterResult)
{
    const Quad small = square(12, 30, 56), large = square(100, 20, 90);
    Frame frame(W, H);
    draw_marker(frame, 3, small);
    draw_marker(frame, 3, large);
    overlay(0, 3, plain(10, 10, k_green));
    const Frame out = run(frame);
    // The detector's order of the two, on the same frame again.
    int ids[1024], count = 0;
    std::vector<double> a(9 * 1024);
    ptg5_find_marker(imageIn->data, 1, ids, &a[0], &a[1024], &a[2048], &a[3072], &a[4096], &a[5120], &a[6144],
                     &a[7168], &a[8192], &count);
    ASSERT_EQ(count, 2);
    const double later = a[8192 + 1];
    const bool later_is_large = later > a[8192];
    EXPECT_EQ(pPTG5->sizeEstimate[0], int(later));
    EXPECT_EQ(at_marker(out, later_is_large ? large : small, 0.5, 0.5), k_green);
    EXPECT_NE(at_marker(out, later_is_large ? small : large, 0.5, 0.5), k_green);
}

TEST_F(Compositor, TheSwitchesDecideHowAnOverlayPixelLands)
{
    struct Case {
        int antialiasing, blending;
        unsigned char alpha;
        bool takes_alpha;    // the output's alpha byte becomes the overlay's
        float weight;        // of the overlay's colour against the old one
    };
    const Case cases[] = {
        {0, 0, 77, true, 1.0f},     // both off: the pixel lands whole, alpha included
        {0, 1, 0, false, 0.0f},     // blended with alpha 0: the output stays
        {0, 1, 255, false, 1.0f},   // with 255: the overlay's colour
        {0, 1, 128, false, 128.0f / 255},
        {1, 1, 255, false, 1.0f},   // well inside the edge the soft edge changes nothing
    };
    const Frame frame = with_marker(3, k_upright, {123, 255, 255, 255});
    for (const Case &c : cases) {
        overlay(0, 3, plain(16, 16, {c.alpha, 200, 100, 50}));
        switches(c.antialiasing, c.blending);
        const Frame out = run(frame);
        for (double u : {0.3, 0.5, 0.62}) {
            const Pixel old = at_marker(frame, k_upright, u, 0.5), got = at_marker(out, k_upright, u, 0.5);
            EXPECT_EQ(got[0], c.takes_alpha ? c.alpha : old[0]) << c.alpha;
            const unsigned char colour[3] = {200, 100, 50};
            for (int k = 1; k < 4; ++k)
                EXPECT_NEAR(got[size_t(k)], colour[k - 1] * c.weight + old[size_t(k)] * (1 - c.weight), 1.0)
                    << "alpha " << int(c.alpha) << " plane " << k << " at " << u;
        }
    }
}

TEST_F(Compositor, TheSoftEdgeRisesOverTwoAndAHalfPixels)
{
    // The marker's border is black, so the overlay's white shows its weight directly.
    overlay(0, 3, plain(16, 16, {255, 255, 255, 255}));
    switches(1, 0);
    const Frame frame = with_marker(3, k_upright);
    const Frame out = run(frame);
    const int y = 80;
    auto drawn = [&](int x) { return out.pixel(x, y) != frame.pixel(x, y); };
    int first = 40, last = 140;
    while (first < 60 && !drawn(first))
        ++first;
    while (last > 120 && !drawn(last))
        --last;
    ASSERT_TRUE(first >= 48 && first < 60 && last > 120 && last <= 132) << first << " " << last;
    EXPECT_LT(out.pixel(first, y)[1], 110) << "the border pixel keeps most of its old colour";
    EXPECT_EQ(out.pixel(first + 3, y)[1], 255) << "full weight 2.5 pixels inside";
    EXPECT_LT(out.pixel(last, y)[1], 110) << "and so at the far edge";
    EXPECT_EQ(out.pixel(last - 3, y)[1], 255);
    for (int x = first; x < first + 3; ++x) {
        EXPECT_LE(out.pixel(x, y)[1], out.pixel(x + 1, y)[1]);
        EXPECT_LE(out.pixel(last - (x - first), y)[1], out.pixel(last - (x - first) - 1, y)[1]);
    }
}

TEST_F(Compositor, TheAspectCorrectionLeavesNearlySquareImagesAlone)
{
    struct Case {
        int ow, oh, mode;
        double across, down;   // the span drawn, against a square image's
    };
    const Case cases[] = {
        {100, 98, 1, 1, 1}, {100, 98, -1, 1, 1}, {98, 100, 1, 1, 1},   // aspect 1.02: square
        {100, 70, 0, 1, 1}, {100, 70, 1, 0.7, 1}, {100, 70, -1, 1.43, 1},
        {70, 100, 1, 1, 0.7}, {70, 100, -1, 1, 1.43},
    };
    const Frame frame = with_marker(7, square(60, 40, 80));
    auto spans = [&](int ow, int oh, int mode, int *across, int *down) {
        vek_pentag_set_correct_aspect_ratio(mode);
        overlay(0, 7, plain(ow, oh, k_green));
        switches(0, 0);
        const Frame out = run(frame);
        *across = *down = 0;
        for (int x = 0; x < W; ++x)
            *across += out.pixel(x, 80) == k_green;
        for (int y = 0; y < H; ++y)
            *down += out.pixel(100, y) == k_green;
    };
    int square_across, square_down;
    spans(100, 100, 0, &square_across, &square_down);
    EXPECT_NEAR(square_across, 80, 2);
    for (const Case &c : cases) {
        int across, down;
        spans(c.ow, c.oh, c.mode, &across, &down);
        if (c.across == 1 && c.down == 1) {
            EXPECT_EQ(across, square_across) << c.ow << " x " << c.oh << " mode " << c.mode;
            EXPECT_EQ(down, square_down) << c.ow << " x " << c.oh << " mode " << c.mode;
        } else {
            EXPECT_NEAR(across, square_across * c.across, 2) << c.ow << " x " << c.oh << " mode " << c.mode;
            EXPECT_NEAR(down, square_down * c.down, 2) << c.ow << " x " << c.oh << " mode " << c.mode;
        }
    }
}

TEST_F(Compositor, TheFramesLastColumnAndRowAreNeverDrawn)
{
    const Quad corner = square(125, 88, 60);
    const Frame frame = with_marker(7, corner);
    overlay(0, 7, plain(10, 10, k_green), 1, 1, 0.6f, 0.6f);
    switches(0, 0);
    const Frame out = run(frame);
    EXPECT_EQ(out.pixel(W - 2, 140), k_green);
    EXPECT_EQ(out.pixel(W - 1, 140), frame.pixel(W - 1, 140));
    EXPECT_EQ(out.pixel(175, H - 2), k_green);
    EXPECT_EQ(out.pixel(175, H - 1), frame.pixel(175, H - 1));
}

TEST_F(Compositor, AnOverlayWhollyRightOfTheFrameHasACentreAndNoPixels)
{
    const Quad q = square(60, 40, 80);
    const Frame frame = with_marker(7, q);
    overlay(0, 7, plain(10, 10, k_green), 1, 1, 5.0f, 0);
    const Frame out = run(frame);
    EXPECT_EQ(out.pixels, frame.pixels);
    EXPECT_EQ(pPTG5->isDetected[0], 1);
    // Its box starts at W, as nothing lowers it, and ends at the overlay's right edge.
    EXPECT_NEAR(pPTG5->xCentre[0], (W + 60 + 6 * 80) / 2, 3);
    EXPECT_NEAR(pPTG5->yCentre[0], 80, 3);
}

TEST_F(Compositor, APlacementWithoutInverseIsNotDrawnThroughAnotherOne)
{
    // A marker turned by 30 degrees: an overlay of no width collapses onto its slanted centre
    // line, whose box is not empty.
    Quad turned;
    for (int j = 0; j < 4; ++j) {
        const double angle = 0.5236 + j * 1.5708 - 2.3562;
        turned.x[j] = 100 + 56 * std::cos(angle);
        turned.y[j] = 80 + 56 * std::sin(angle);
    }
    const Frame frame = with_marker(7, turned);
    overlay(0, 7, plain(10, 10, k_red));
    overlay(1, 7, plain(10, 10, k_blue), 0.0f, 1.0f);   // no width: its homography is singular
    switches(0, 0);
    const Frame out = run(frame);
    EXPECT_GT(count_of(out, k_red), 5000);
    EXPECT_EQ(count_of(out, k_blue), 0);
    EXPECT_EQ(pPTG5->isDetected[1], 1);
    EXPECT_NEAR(pPTG5->xCentre[1], 100, 3);   // its results are still recorded
    EXPECT_NEAR(pPTG5->yCentre[1], 80, 3);
    EXPECT_NEAR(pPTG5->sizeEstimate[1], area(turned), area(turned) * 0.05);
}

TEST_F(Compositor, BrokenPreconditionsDrawAndRecordNothing)
{
    struct Case {
        int count;
        bool out, frame, overlays;
        const char *said;
    };
    const Case cases[] = {
        {0, true, true, true, "0 < overlay_count && overlay_count <= pPTG5->markerNum"},
        {k_overlays + 1, true, true, true, "0 < overlay_count && overlay_count <= pPTG5->markerNum"},
        {1, false, true, true, "out != NULL"},
        {1, true, false, true, "frame != NULL"},
        {1, true, true, false, "overlay_images != NULL"},
    };
    Frame frame = with_marker(7, k_upright);
    overlay(0, 7, plain(10, 10, k_red));
    const unsigned char *pointers[k_overlays] = {images[0].data(), images[1].data(), images[2].data(),
                                                 images[3].data()};
    pPTG5->isDetected[0] = 5;
    for (const Case &c : cases) {
        Frame out(W, H, {1, 2, 3, 4});
        const std::string said = quiet([&] {
            vek_pentag_process_overlay_images(c.out ? out.data() : nullptr, c.frame ? frame.data() : nullptr,
                                              c.overlays ? pointers : nullptr, c.count, 1);
        });
        EXPECT_EQ(said, std::string("vtr.jpentag30: ") + c.said + "\n");
        EXPECT_EQ(count_of(out, {1, 2, 3, 4}), W * H) << c.said;
        EXPECT_EQ(pPTG5->isDetected[0], 5) << c.said;
    }
    quiet([] { vek_pentag_close(); });
    Frame out(W, H, {1, 2, 3, 4});
    EXPECT_EQ(quiet([&] { vek_pentag_process_overlay_images(out.data(), frame.data(), pointers, 1, 1); }),
              "vtr.jpentag30: pPTG5 != NULL\n");
    EXPECT_EQ(count_of(out, {1, 2, 3, 4}), W * H);
}

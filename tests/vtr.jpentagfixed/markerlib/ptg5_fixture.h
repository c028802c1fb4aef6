// What the detector's tests share: frames drawn from marker images, a
// holder that sets the detector up and releases it, and one detection's
// results as records.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vtr.jpentagfixed/markerlib/ptg5.h"
#include "vtr.jpentagfixed/markerlib/ptg5_coding.h"
#include "vtr.jpentagfixed/markerlib/ptg5_marker.h"

namespace ptg5_testing {

// A grey frame, one byte a pixel.
struct Frame {
    int width, height;
    std::vector<unsigned char> pixels;
    Frame(int w, int h, unsigned char background = 255) : width(w), height(h), pixels(size_t(w) * size_t(h), background) {}
    unsigned char &at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The 70 x 70 image of a marker number.
inline std::vector<unsigned char> marker_image(int marker)
{
    std::vector<unsigned char> image(70 * 70);
    EXPECT_EQ(nmspce_ptg5::ptg5_create_marker(marker, 10, image.data()), 0);
    return image;
}

// A 70 x 70 image of plain cells carrying any 25-character code.
inline std::vector<unsigned char> code_image(const std::string &code)
{
    std::vector<unsigned char> image(70 * 70, 0);
    for (int y = 10; y < 60; ++y)
        for (int x = 10; x < 60; ++x)
            image[size_t(y * 70 + x)] = code[size_t((y / 10 - 1) * 5 + x / 10 - 1)] == '1' ? 255 : 0;
    return image;
}

// Pastes a 70 x 70 image at (x, y), each pixel scale x scale, turned by `turns` quarter turns
// clockwise on screen.
inline void paste(Frame &f, const std::vector<unsigned char> &image, int x, int y, int scale = 1, int turns = 0)
{
    for (int r = 0; r < 70 * scale; ++r)
        for (int c = 0; c < 70 * scale; ++c) {
            int sr = r / scale, sc = c / scale, tr = sr, tc = sc;
            for (int t = 0; t < turns % 4; ++t) {   // one clockwise turn: (r, c) takes (69 - c, r)
                int nr = 69 - tc, nc = tr;
                tr = nr;
                tc = nc;
            }
            if (x + c >= 0 && x + c < f.width && y + r >= 0 && y + r < f.height)
                f.at(x + c, y + r) = image[size_t(tr * 70 + tc)];
        }
}

// One result of a detection.
struct Found {
    int id;
    double x[4], y[4];
    double size;
};

// Runs one detection over pixels (grey or three bytes a pixel).
inline std::vector<Found> detect(const unsigned char *pixels, char colour = 0, int *count_out = nullptr)
{
    constexpr int room = 1024;
    std::vector<int> ids(room, -7);
    std::vector<double> a(9 * room, -7.0);
    int count = -1;
    EXPECT_EQ(nmspce_ptg5::ptg5_find_marker(pixels, colour, ids.data(), &a[0], &a[room], &a[2 * room], &a[3 * room],
                                            &a[4 * room], &a[5 * room], &a[6 * room], &a[7 * room], &a[8 * room],
                                            &count),
              0);
    if (count_out)
        *count_out = count;
    std::vector<Found> found;
    for (int m = 0; m < count; ++m) {
        Found r{ids[size_t(m)], {}, {}, a[size_t(8 * room + m)]};
        for (int j = 0; j < 4; ++j) {
            r.x[j] = a[size_t(2 * j * room + m)];
            r.y[j] = a[size_t((2 * j + 1) * room + m)];
        }
        found.push_back(r);
    }
    // Entries past the count are untouched.
    for (int m = std::max(count, 0); m < room; ++m)
        if (ids[size_t(m)] != -7 || a[size_t(m)] != -7.0) {
            ADD_FAILURE() << "result arrays written past the count at " << m;
            break;
        }
    return found;
}

inline std::vector<Found> detect(const Frame &f) { return detect(f.pixels.data()); }

// Sets the detector up for a frame size and releases it after the test.
class DetectorHolder {
public:
    DetectorHolder(int width, int height, int depth = 3) { result = nmspce_ptg5::init_ptg5(width, height, depth); }
    ~DetectorHolder() { testing::internal::CaptureStdout(); nmspce_ptg5::close_ptg5(); testing::internal::GetCapturedStdout(); }
    DetectorHolder(const DetectorHolder &) = delete;
    DetectorHolder &operator=(const DetectorHolder &) = delete;
    int result;
};

inline double distance(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

} // namespace ptg5_testing

// The marker library's closed-form homography from the unit square onto
// four corners, as the detector computes it for every candidate, beside
// OpenCV's getPerspectiveTransform on the same corners (when OpenCV's C++
// library is installed; it is a yardstick here only, never linked into the
// library). Also the two four-point warps on a 640 x 480 frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "vtr.jpentagfixed/markerlib/homography.h"
#include "vtr.jpentagfixed/markerlib/warp.h"

#ifdef ZUN_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

struct Quad {
    double x[4], y[4];
};

// Convex quads in clockwise screen order, the same ones every run.
const std::vector<Quad> &quads()
{
    static const std::vector<Quad> made = [] {
        std::mt19937 rng(20261218);
        std::uniform_real_distribution<double> centre(100, 540), radius(10, 90), jitter(-0.5, 0.5);
        std::vector<Quad> q(1024);
        for (Quad &quad : q) {
            double cx = centre(rng), cy = centre(rng) * 0.75, r = radius(rng);
            for (int i = 0; i < 4; i++) {
                double a = (i + jitter(rng) * 0.5) * M_PI / 2;
                quad.x[i] = cx + r * std::cos(a);
                quad.y[i] = cy + r * std::sin(a);
            }
        }
        return q;
    }();
    return made;
}

void BM_find_forward_homography(benchmark::State &state)
{
    const std::vector<Quad> &q = quads();
    nmspce_ptg5::homography_s H;
    size_t i = 0;
    for (auto _ : state) {
        const Quad &c = q[i++ & 1023];
        nmspce_ptg5::find_forward_homography(c.x[0], c.y[0], c.x[1], c.y[1], c.x[2], c.y[2], c.x[3], c.y[3], 1, 1, &H);
        benchmark::DoNotOptimize(H);
    }
}
BENCHMARK(BM_find_forward_homography);

#ifdef ZUN_HAVE_OPENCV
void BM_cv_getPerspectiveTransform(benchmark::State &state)
{
    const std::vector<Quad> &q = quads();
    const cv::Point2f unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    size_t i = 0;
    for (auto _ : state) {
        const Quad &c = q[i++ & 1023];
        cv::Point2f corners[4];
        for (int k = 0; k < 4; k++)
            corners[k] = cv::Point2f(float(c.x[k]), float(c.y[k]));
        cv::Mat h = cv::getPerspectiveTransform(unit, corners);
        benchmark::DoNotOptimize(h.data);
    }
}
BENCHMARK(BM_cv_getPerspectiveTransform);
#endif

// Both warps of a 160 x 160 destination out of a 640 x 480 frame.
template <bool Fast> void BM_warp(benchmark::State &state)
{
    std::vector<unsigned char> frame(640 * 480), out(160 * 160);
    for (size_t i = 0; i < frame.size(); i++)
        frame[i] = (unsigned char)(i * 7 + i / 640);
    for (auto _ : state) {
        if (Fast)
            nmspce_ptg5::robbit_4point_fast(200, 100, 420, 130, 400, 360, 180, 330, frame.data(), 640, 480, out.data(),
                                            160, 160);
        else
            nmspce_ptg5::robbit_4point(200, 100, 420, 130, 400, 360, 180, 330, frame.data(), 640, 480, out.data(), 160,
                                       160);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 160 * 160);
}
BENCHMARK(BM_warp<false>)->Name("BM_robbit_4point");
BENCHMARK(BM_warp<true>)->Name("BM_robbit_4point_fast");

} // namespace

// The marker library's quad stages on 640 x 480 grey frames (edges, line
// grouping, quads with their completions, de-duplication), single-threaded,
// beside OpenCV's own quad search on the same frames (adaptive threshold,
// contours, polygon approximation keeping convex four-corner outlines);
// and the four-corner homography beside OpenCV's perspective transform.
// Each frame holds a dozen turned dark squares with a light inner square,
// as printed markers look, over a gentle shading with noise.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

#include "vtr.jpentagfixed/markerlib/featype0.h"
#include "vtr.jpentagfixed/markerlib/featype0_process.h"
#include "vtr.jpentagfixed/markerlib/featype1.h"
#include "vtr.jpentagfixed/markerlib/homography.h"

namespace {

constexpr int k_width = 640, k_height = 480, k_frames = 8, k_lines = 30000;

std::vector<cv::Point> turned_square(double cx, double cy, double half, double angle)
{
    std::vector<cv::Point> corners;
    for (int n = 0; n < 4; ++n) {
        double a = angle + n * M_PI / 2 + M_PI / 4;
        corners.emplace_back(int(std::lround(cx + half * std::sqrt(2.0) * std::cos(a))),
                             int(std::lround(cy + half * std::sqrt(2.0) * std::sin(a))));
    }
    return corners;
}

// The frames, drawn once with a fixed random sequence.
const std::vector<cv::Mat> &frames()
{
    static const std::vector<cv::Mat> all = [] {
        cv::RNG rng(20261218);
        std::vector<cv::Mat> v;
        for (int f = 0; f < k_frames; ++f) {
            cv::Mat frame(k_height, k_width, CV_8UC1);
            for (int y = 0; y < k_height; ++y)
                for (int x = 0; x < k_width; ++x)
                    frame.at<unsigned char>(y, x) = cv::saturate_cast<unsigned char>(170 + 40 * std::sin(x / 150.0 + f) +
                                                                                     rng.gaussian(4));
            for (int s = 0; s < 12; ++s) {
                double cx = 60 + (s % 4) * 170 + rng.uniform(-15.0, 15.0), cy = 70 + (s / 4) * 160 + rng.uniform(-15.0, 15.0);
                double half = rng.uniform(25.0, 50.0), angle = rng.uniform(0.0, M_PI / 2);
                cv::fillPoly(frame, std::vector<std::vector<cv::Point>>{turned_square(cx, cy, half, angle)}, 25);
                cv::fillPoly(frame, std::vector<std::vector<cv::Point>>{turned_square(cx, cy, half * 0.6, angle)}, 220);
            }
            v.push_back(frame);
        }
        return v;
    }();
    return all;
}

void BM_MarkerQuads(benchmark::State &state)
{
    using namespace nmspce_ptg5;
    init_featype0_find(k_width, k_height);
    init_featype0_process(k_width, k_height, 10, k_lines);
    init_featype1_find(k_width, k_height, k_lines);
    std::vector<line_s> lines(k_lines);
    std::vector<quad_s> quads(3000);
    size_t frame = 0;
    long found = 0;
    for (auto _ : state) {
        const cv::Mat &f = frames()[frame++ % k_frames];
        int n = featype0_find(f.data, k_width, k_height, nullptr, -1, lines.data(), 0, k_lines);
        int count = 0;
        featype1_find(lines.data(), n, nullptr, -1, quads.data(), &count);
        quad_remove_duplicates(quads.data(), count, 8.0f, 11.0f);
        for (int i = 0; i < count; ++i)
            found += quads[size_t(i)].valid;
        benchmark::DoNotOptimize(quads.data());
    }
    state.counters["quads/frame"] = benchmark::Counter(double(found) / double(state.iterations()));
    close_featype1_find();
    close_featype0_process();
    close_featype0_find();
}
BENCHMARK(BM_MarkerQuads)->Unit(benchmark::kMillisecond);

void BM_OpenCVQuads(benchmark::State &state)
{
    cv::setNumThreads(1);
    cv::Mat binary;
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Point> polygon;
    size_t frame = 0;
    long found = 0;
    for (auto _ : state) {
        const cv::Mat &f = frames()[frame++ % k_frames];
        cv::adaptiveThreshold(f, binary, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 7, 7);
        cv::findContours(binary, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
        for (const auto &contour : contours) {
            if (contour.size() < 40)
                continue;
            cv::approxPolyDP(contour, polygon, 0.05 * double(contour.size()), true);
            found += polygon.size() == 4 && cv::isContourConvex(polygon);
        }
    }
    state.counters["quads/frame"] = benchmark::Counter(double(found) / double(state.iterations()));
}
BENCHMARK(BM_OpenCVQuads)->Unit(benchmark::kMillisecond);

void BM_FindForwardHomography(benchmark::State &state)
{
    nmspce_ptg5::homography_s h;
    double jitter = 0;
    for (auto _ : state) {
        jitter = jitter > 1 ? 0 : jitter + 0.001;
        nmspce_ptg5::find_forward_homography(100 + jitter, 100, 220, 110, 210, 230 - jitter, 95, 215, 1, 1, &h);
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_FindForwardHomography);

void BM_GetPerspectiveTransform(benchmark::State &state)
{
    const cv::Point2f unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    float jitter = 0;
    for (auto _ : state) {
        jitter = jitter > 1 ? 0 : jitter + 0.001f;
        const cv::Point2f quad[4] = {{100 + jitter, 100}, {220, 110}, {210, 230 - jitter}, {95, 215}};
        cv::Mat h = cv::getPerspectiveTransform(unit, quad);
        benchmark::DoNotOptimize(h.data);
    }
}
BENCHMARK(BM_GetPerspectiveTransform);

} // namespace

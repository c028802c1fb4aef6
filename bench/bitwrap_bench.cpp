// Resampling a 640 x 480 four-plane image to 1280 x 960 with the default
// filter (the cubic with B = C = 1/3) through bitwrap_interp, beside OpenCV's
// cv::resize with cubic interpolation of the same image in the same run
// (single-threaded, as bitwrap_interp is), when OpenCV is installed.
// Instructions, one resize each:
//   valgrind --tool=callgrind --toggle-collect='*bitwrap_interp*' build/bench/bitwrap_bench --benchmark_filter=Bitwrap --benchmark_min_time=0.001
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "jpatcherlib/graphics/bitwrap/bitwrap.h"

#ifdef ZUN_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int k_sw = 640, k_sh = 480, k_dw = 1280, k_dh = 960;

// A picture with edges and gradients, the same for both.
std::vector<unsigned char> source_pixels()
{
    std::vector<unsigned char> p((size_t)k_sw * k_sh * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < k_sh; y++)
        for (int x = 0; x < k_sw; x++) {
            seed = seed * 1664525u + 1013904223u;
            unsigned char *q = &p[((size_t)y * k_sw + x) * 4];
            q[0] = (unsigned char)(x * 255 / k_sw);
            q[1] = (unsigned char)(((x / 16 + y / 16) & 1) ? 230 : 20);
            q[2] = (unsigned char)(seed >> 24);
            q[3] = 255;
        }
    return p;
}

void Bitwrap_Interp640x480To1280x960(benchmark::State &state)
{
    std::vector<unsigned char> src = source_pixels(), dst((size_t)k_dw * k_dh * 4);
    t_bitwrap s, d;
    bitwrap_set(&s, src.data(), k_sw, k_sh, k_sw * 4, 4, 8);
    bitwrap_set(&d, dst.data(), k_dw, k_dh, k_dw * 4, 4, 8);
    for (auto _ : state) {
        if (bitwrap_interp(&s, &d, bitwrap_filter_default(), 0) != 0)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(Bitwrap_Interp640x480To1280x960)->Unit(benchmark::kMillisecond);

#ifdef ZUN_HAVE_OPENCV
void OpenCV_ResizeCubic640x480To1280x960(benchmark::State &state)
{
    cv::setNumThreads(1);
    std::vector<unsigned char> pixels = source_pixels();
    cv::Mat src(k_sh, k_sw, CV_8UC4, pixels.data()), dst;
    for (auto _ : state) {
        cv::resize(src, dst, cv::Size(k_dw, k_dh), 0, 0, cv::INTER_CUBIC);
        benchmark::DoNotOptimize(dst.data);
    }
}
BENCHMARK(OpenCV_ResizeCubic640x480To1280x960)->Unit(benchmark::kMillisecond);
#endif

} // namespace

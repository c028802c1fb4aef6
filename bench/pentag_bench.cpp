// The overlay compositor on 640 x 480 frames with 30 markers: drawing the
// 30 overlays onto their markers (the compositor's step after detection,
// with its soft edge and alpha blending, and with both off) beside OpenCV's
// warpPerspective of the same overlays through the same homographies
// (nearest pixel, each into the box around its marker, one thread); and a
// whole frame of the video object, "matrix_calc" through the video
// extension's stand-in, beside the compositor's frame call alone on the
// same pixels. Detection itself is timed by ptg5_bench.
//
// Instruction counts of one frame of each, with ZUN_BENCH_ONCE set (one iteration a row):
//   ZUN_BENCH_ONCE=1 valgrind --tool=callgrind --toggle-collect='*once_*'
//       build/bench/pentag_bench --benchmark_filter=ROW
// (ROW one of the rows' names, e.g. 'DrawOverlays_OpenCV'), then callgrind_annotate; the
// warm-up frames and the scene run outside the counted calls.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/files/paths/path.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/kernel.h"
#include "ruvola/ruvola.h"
#include "system/machoglue.h"
#include "vtr.jpentagfixed/markerlib/homography.h"
#include "vtr.jpentagfixed/markerlib/ptg5_marker.h"
#include "vtr.jpentagfixed/pentag.h"
#include "vtr.jpentagfixed/pentag_process.h"

namespace {

constexpr int k_width = 640, k_height = 480, k_markers = 30, k_side = 64;

// Marker i's corners: a 6 x 5 grid of markers 80 pixels wide, each a little in perspective.
void corners_of(int i, double x[4], double y[4])
{
    const double left = 15 + 105 * (i % 6), top = 12 + 95 * (i / 6), d = 3 + i % 4;
    const double xs[4] = {left + d, left + 80, left + 80 - d, left}, ys[4] = {top, top + d, top + 80, top + 80 - d};
    for (int j = 0; j < 4; ++j) {
        x[j] = xs[j];
        y[j] = ys[j];
    }
}

nmspce_ptg5::homography_s homography_of(int i)
{
    double x[4], y[4];
    corners_of(i, x, y);
    nmspce_ptg5::homography_s H{};
    nmspce_ptg5::find_forward_homography(x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3], 1.0, 1.0, &H);
    return H;
}

// The frame: markers 0 to 29 on a light background, alpha, red, green, blue.
std::vector<unsigned char> frame_pixels()
{
    std::vector<unsigned char> frame(size_t(k_width) * k_height * 4, 230);
    std::vector<unsigned char> marker(70 * 70);
    for (int i = 0; i < k_markers; ++i) {
        nmspce_ptg5::ptg5_create_marker(i, 10, marker.data());
        nmspce_ptg5::homography_s H = homography_of(i), inverse{};
        nmspce_ptg5::find_inverse_homography(&H, &inverse);
        for (int y = 0; y < k_height; ++y)
            for (int x = 0; x < k_width; ++x) {
                double u, v;
                nmspce_ptg5::forward_homography(x + 0.5, y + 0.5, &inverse, &u, &v);
                if (u >= 0 && u < 1 && v >= 0 && v < 1)
                    memset(&frame[(size_t(y) * k_width + size_t(x)) * 4 + 1],
                           marker[size_t(int(v * 70)) * 70 + size_t(int(u * 70))], 3);
            }
    }
    return frame;
}

std::vector<unsigned char> overlay_pixels(int i)
{
    std::vector<unsigned char> overlay(size_t(k_side) * k_side * 4);
    for (int y = 0; y < k_side; ++y)
        for (int x = 0; x < k_side; ++x) {
            unsigned char *p = &overlay[(size_t(y) * k_side + size_t(x)) * 4];
            p[0] = 255;
            p[1] = static_cast<unsigned char>(4 * x);
            p[2] = static_cast<unsigned char>(4 * y);
            p[3] = static_cast<unsigned char>(8 * i);
        }
    return overlay;
}

// The compositor set up for the frame with the 30 overlays on markers 0 to 29.
struct Scene {
    std::vector<unsigned char> frame = frame_pixels(), out = std::vector<unsigned char>(frame.size());
    std::vector<std::vector<unsigned char>> overlays;
    std::vector<const unsigned char *> pointers;
    float F[k_markers][9];
    Scene()
    {
        vek_pentag_close();
        vek_pentag_init(k_width, k_height, 4, k_markers);
        for (int i = 0; i < k_markers; ++i) {
            overlays.push_back(overlay_pixels(i));
            vek_pentag_set_marker_id(i, i);
            vek_pentag_set_overlay_image_parameters(i, 0, 1, 1, 0, 0, k_side, k_side, 4);
            const nmspce_ptg5::homography_s H = homography_of(i);
            for (int k = 0; k < 9; ++k)
                F[i][k] = float(H.h[k]);
        }
        for (auto &o : overlays)
            pointers.push_back(o.data());
    }
};

Scene &scene()
{
    static Scene s;
    return s;
}

// One iteration a row when ZUN_BENCH_ONCE is set, for instruction counts.
void once(benchmark::internal::Benchmark *b)
{
    if (getenv("ZUN_BENCH_ONCE"))
        b->Iterations(1);
}

__attribute__((noinline)) void once_draw_compositor(Scene &s)
{
    for (int i = 0; i < k_markers; ++i)
        pentag_draw_overlay(s.out.data(), s.pointers[size_t(i)], i, s.F[i]);
}

// Arg 0: soft edge and blending, as the box runs; 1: both off; 2: the soft edge alone;
// 3: blending alone.
void BM_DrawOverlays_Compositor(benchmark::State &state)
{
    Scene &s = scene();
    vek_pentag_use_antialiasing(state.range(0) == 0 || state.range(0) == 2);
    vek_pentag_use_alphablending(state.range(0) == 0 || state.range(0) == 3);
    for (auto _ : state) {
        once_draw_compositor(s);
        benchmark::DoNotOptimize(s.out.data());
    }
    vek_pentag_use_antialiasing(1);
    vek_pentag_use_alphablending(1);
}
BENCHMARK(BM_DrawOverlays_Compositor)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->Apply(once);

__attribute__((noinline)) void once_draw_opencv(cv::Mat &out, const std::vector<cv::Mat> &sources,
                                                const std::vector<cv::Mat> &mappings, const std::vector<cv::Rect> &boxes)
{
    for (int i = 0; i < k_markers; ++i) {
        cv::Mat roi = out(boxes[size_t(i)]);
        cv::warpPerspective(sources[size_t(i)], roi, mappings[size_t(i)], roi.size(), cv::INTER_NEAREST,
                            cv::BORDER_TRANSPARENT);
    }
}

void BM_DrawOverlays_OpenCV(benchmark::State &state)
{
    Scene &s = scene();
    cv::setNumThreads(1);
    cv::Mat out(k_height, k_width, CV_8UC4, s.out.data());
    std::vector<cv::Mat> sources;
    std::vector<cv::Mat> mappings;
    std::vector<cv::Rect> boxes;
    for (int i = 0; i < k_markers; ++i) {
        sources.emplace_back(k_side, k_side, CV_8UC4, s.overlays[size_t(i)].data());
        double x[4], y[4];
        corners_of(i, x, y);
        const cv::Rect box = cv::Rect(cv::Point(int(*std::min_element(x, x + 4)), int(*std::min_element(y, y + 4))),
                                      cv::Point(int(*std::max_element(x, x + 4)), int(*std::max_element(y, y + 4))));
        // From the overlay's pixel centres onto the box's pixels: the unit square's H after
        // the overlay's scale and before the box's shift.
        cv::Mat H(3, 3, CV_64F);
        const nmspce_ptg5::homography_s h = homography_of(i);
        for (int k = 0; k < 9; ++k)
            H.at<double>(k / 3, k % 3) = h.h[k];
        const cv::Mat S = (cv::Mat_<double>(3, 3) << 1.0 / k_side, 0, 0.5 / k_side, 0, 1.0 / k_side, 0.5 / k_side, 0, 0, 1);
        const cv::Mat T = (cv::Mat_<double>(3, 3) << 1, 0, -box.x, 0, 1, -box.y, 0, 0, 1);
        mappings.push_back(T * H * S);
        boxes.push_back(box);
    }
    for (auto _ : state) {
        once_draw_opencv(out, sources, mappings, boxes);
        benchmark::DoNotOptimize(s.out.data());
    }
}
BENCHMARK(BM_DrawOverlays_OpenCV)->Unit(benchmark::kMicrosecond)->Apply(once);

// ---- A whole frame through the video object, beside the compositor's call alone.

struct VideoFrame {
    t_object *video = nullptr;
    void *frame = nullptr, *out = nullptr;
    std::vector<void *> overlays;
    t_linklist *inputs = nullptr, *outputs = nullptr;
    VideoFrame()
    {
        machoglue_setfolders(ZUN_FRAMEWORKS_DIR, "/nonexistent");
        machoglue_init();
        ruv_init();
        short externals = 0;
        char leaf[MAX_FILENAME_CHARS];
        path_frompathname(ZUN_EXTERNALS_DIR, &externals, leaf);
        path_addsearchpath(externals, 0);
        if (void *box = newinstance(gensym("vtr.jpentag30"), 0, nullptr))   // loads the bundle
            freeobject(static_cast<t_object *>(box));
        video = static_cast<t_object *>(ruv_object_new(gensym("vtr_jpentag30")));
        const Scene &s = scene();
        frame = matrix(k_width, k_height, s.frame.data());
        out = matrix(1, 1, nullptr);
        inputs = list();
        outputs = list();
        linklist_append(inputs, frame);
        linklist_append(outputs, out);
        for (int i = 0; i < k_markers; ++i) {
            overlays.push_back(matrix(k_side, k_side, s.overlays[size_t(i)].data()));
            linklist_append(inputs, overlays.back());
            char name[16];
            snprintf(name, sizeof name, "tagid%d", i + 1);
            object_attr_setlong(video, gensym(name), i);
        }
    }
    static t_linklist *list()
    {
        t_linklist *l = linklist_new();
        linklist_flags(l, ITEMFLAG_KEEP);
        return l;
    }
    static void *matrix(long w, long h, const unsigned char *pixels)
    {
        t_ruv_matrix_info info;
        ruv_matrix_info_default(&info);
        info.dim[0] = w;
        info.dim[1] = h;
        void *m = ruv_object_new(_ruv_sym_ruv_matrix, &info);
        char *data = nullptr;
        ruv_object_method(m, _ruv_sym_getdata, &data);
        if (pixels)
            memcpy(data, pixels, size_t(w) * size_t(h) * 4);
        return m;
    }
    t_ruv_err run() const { return t_ruv_err(t_ptr_int(ruv_object_method(video, _ruv_sym_matrix_calc, inputs, outputs))); }
};

VideoFrame &video_frame()
{
    static VideoFrame v;
    return v;
}

__attribute__((noinline)) t_ruv_err once_matrix_calc(const VideoFrame &v) { return v.run(); }

__attribute__((noinline)) void once_compositor_frame(unsigned char *out, const Scene &s)
{
    vek_pentag_process_overlay_images(out, s.frame.data(), s.pointers.data(), k_markers, 1);
}

void BM_Frame_MatrixCalc(benchmark::State &state)
{
    VideoFrame &v = video_frame();
    if (v.run() != 0) {
        state.SkipWithError("matrix_calc failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(once_matrix_calc(v));
    state.counters["found"] = double(object_attr_getlong(v.video, gensym("is_found30")) +
                                     object_attr_getlong(v.video, gensym("is_found1")));
}
BENCHMARK(BM_Frame_MatrixCalc)->Unit(benchmark::kMillisecond)->Apply(once);

void BM_Frame_CompositorAlone(benchmark::State &state)
{
    VideoFrame &v = video_frame();
    if (v.run() != 0) {   // sets the compositor up for the frame, with the object's settings
        state.SkipWithError("matrix_calc failed");
        return;
    }
    const Scene &s = scene();
    char *out = nullptr;
    ruv_object_method(v.out, _ruv_sym_getdata, &out);
    for (auto _ : state)
        once_compositor_frame(reinterpret_cast<unsigned char *>(out), s);
}
BENCHMARK(BM_Frame_CompositorAlone)->Unit(benchmark::kMillisecond)->Apply(once);

} // namespace

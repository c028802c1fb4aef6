// The marker detector at three resolutions on 640 x 480 grey frames,
// single-threaded, beside OpenCV's ArUco detector (DICT_5X5_50) and
// AprilTag (tag25h9, decimation 1), each with one thread. Every frame
// carries two markers of each family, turned and warped in perspective,
// blurred a little and noisy, so all three see the same pixels. Each
// benchmark reports its time a frame, the markers of its own family it
// found, and the mean of the worst corner error of each found marker.
#include <benchmark/benchmark.h>

#include <opencv2/aruco.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

extern "C" {
#include <apriltag/apriltag.h>
#include <apriltag/tag25h9.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "vtr.jpentagfixed/markerlib/ptg5.h"
#include "vtr.jpentagfixed/markerlib/ptg5_marker.h"

namespace {

constexpr int k_width = 640, k_height = 480, k_frames = 8;

enum Family { PTG5, ARUCO, APRILTAG };

using Corners = std::array<cv::Point2d, 4>;

struct Truth {
    Family family;
    int id;
    Corners corners;   // outer corners of the black border, pixel corners at whole numbers
};

struct Scene {
    cv::Mat frame;
    std::vector<Truth> truth;
};

// A marker image: black border square of `cells` cells inside one white cell, 10 pixels a cell.
cv::Mat marker_of(Family family, int id, int *cells)
{
    cv::Mat inner;
    if (family == PTG5) {
        inner.create(70, 70, CV_8UC1);
        nmspce_ptg5::ptg5_create_marker(id, 10, inner.data);
        *cells = 7;
    } else if (family == ARUCO) {
        cv::aruco::drawMarker(cv::aruco::getPredefinedDictionary(cv::aruco::DICT_5X5_50), id, 70, inner, 1);
        *cells = 7;
    } else {
        apriltag_family_t *tf = tag25h9_create();
        image_u8_t *im = apriltag_to_image(tf, uint32_t(id));
        cv::Mat tag(im->height, im->width, CV_8UC1, im->buf, size_t(im->stride));
        // The image has a one-pixel white ring around the 7 x 7 black-bordered tag.
        cv::resize(tag(cv::Rect(1, 1, im->width - 2, im->height - 2)), inner, cv::Size(70, 70), 0, 0, cv::INTER_NEAREST);
        // The library does not export image_u8_destroy; the image is two calloc'd blocks.
        free(im->buf);
        free(im);
        tag25h9_destroy(tf);
        *cells = 7;
    }
    cv::Mat padded;
    cv::copyMakeBorder(inner, padded, 10, 10, 10, 10, cv::BORDER_CONSTANT, 255);
    return padded;
}

Scene make_scene(cv::RNG &rng, int index)
{
    Scene s;
    cv::Mat acc(k_height, k_width, CV_32FC1);
    for (int y = 0; y < k_height; ++y)
        for (int x = 0; x < k_width; ++x)
            acc.at<float>(y, x) = float(175 + 30 * std::sin(x / 170.0 + index));
    for (int slot = 0; slot < 6; ++slot) {
        const Family family = Family(slot % 3);
        const int id = (index * 2 + slot / 3) % (family == ARUCO ? 50 : family == PTG5 ? 48 : 35);
        int cells = 7;
        cv::Mat marker = marker_of(family, id, &cells);
        const double side = rng.uniform(60.0, 110.0), half = side * 0.5 * 9.0 / 7.0;
        const double cx = 107 + 213 * (slot % 3) + rng.uniform(-15.0, 15.0);
        const double cy = 120 + 240 * (slot / 3) + rng.uniform(-15.0, 15.0);
        const double angle = rng.uniform(0.0, 2 * M_PI);
        std::vector<cv::Point2f> src = {{-0.5f, -0.5f}, {89.5f, -0.5f}, {89.5f, 89.5f}, {-0.5f, 89.5f}}, dst;
        const double ux[4] = {-1, 1, 1, -1}, uy[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            const double x = ux[k] * half + rng.uniform(-0.06, 0.06) * side, y = uy[k] * half + rng.uniform(-0.06, 0.06) * side;
            dst.emplace_back(float(cx + x * std::cos(angle) - y * std::sin(angle)),
                             float(cy + x * std::sin(angle) + y * std::cos(angle)));
        }
        cv::Mat m = cv::getPerspectiveTransform(src, dst), warped, mask;
        cv::Mat ones(marker.size(), CV_32FC1, cv::Scalar(1));
        cv::Mat markerf;
        marker.convertTo(markerf, CV_32FC1);
        cv::warpPerspective(markerf, warped, m, acc.size(), cv::INTER_LINEAR);
        cv::warpPerspective(ones, mask, m, acc.size(), cv::INTER_LINEAR);
        acc = acc.mul(1 - mask) + warped.mul(mask);
        std::vector<cv::Point2f> own = {{9.5f, 9.5f}, {79.5f, 9.5f}, {79.5f, 79.5f}, {9.5f, 79.5f}}, seen;
        cv::perspectiveTransform(own, seen, m);
        Truth t{family, id, {}};
        for (int k = 0; k < 4; ++k)
            t.corners[size_t(k)] = {seen[size_t(k)].x + 0.5, seen[size_t(k)].y + 0.5};
        s.truth.push_back(t);
    }
    cv::GaussianBlur(acc, acc, cv::Size(0, 0), 0.7);
    cv::Mat noise(acc.size(), CV_32FC1);
    rng.fill(noise, cv::RNG::NORMAL, 0, 3);
    acc += noise;
    acc.convertTo(s.frame, CV_8UC1);
    return s;
}

const std::vector<Scene> &scenes()
{
    static const std::vector<Scene> all = [] {
        cv::RNG rng(38);
        std::vector<Scene> v;
        for (int i = 0; i < k_frames; ++i)
            v.push_back(make_scene(rng, i));
        return v;
    }();
    return all;
}

// The worst corner distance of a found outline to the truth, under its best corner order.
double corner_error(const Corners &found, const Corners &truth)
{
    double best = 1e9;
    for (int dir : {1, -1})
        for (int shift = 0; shift < 4; ++shift) {
            double worst = 0;
            for (int k = 0; k < 4; ++k)
                worst = std::max(worst, cv::norm(found[size_t((shift + dir * k + 8) % 4)] - truth[size_t(k)]));
            best = std::min(best, worst);
        }
    return best;
}

// Scores one frame's detections of a family: markers matched by number, errors summed.
void score(const Scene &s, Family family, const std::vector<std::pair<int, Corners>> &found, int *matched,
           double *error_sum)
{
    for (const Truth &t : s.truth) {
        if (t.family != family)
            continue;
        for (const auto &[id, corners] : found)
            if (id == t.id) {
                ++*matched;
                *error_sum += corner_error(corners, t.corners);
                break;
            }
    }
}

void report(benchmark::State &state, int matched, double error_sum, int runs)
{
    state.counters["found"] = double(matched) / std::max(runs, 1);
    state.counters["of"] = 2.0 * k_frames;
    state.counters["corner_err_px"] = matched ? error_sum / matched : -1;
}

void BM_Ptg5ThreeResolutions(benchmark::State &state)
{
    nmspce_ptg5::init_ptg5(k_width, k_height, 3);
    std::vector<int> ids(1024);
    std::vector<double> a(9 * 1024);
    int matched = 0, runs = 0;
    double error_sum = 0;
    scenes();   // drawn before the clock runs
    for (auto _ : state) {
        for (const Scene &s : scenes()) {
            int count = 0;
            nmspce_ptg5::ptg5_find_marker(s.frame.data, 0, ids.data(), &a[0], &a[1024], &a[2048], &a[3072], &a[4096],
                                          &a[5120], &a[6144], &a[7168], &a[8192], &count);
            std::vector<std::pair<int, Corners>> found;
            for (int m = 0; m < count; ++m) {
                Corners c;
                for (int j = 0; j < 4; ++j)
                    c[size_t(j)] = {a[size_t(2 * j * 1024 + m)], a[size_t((2 * j + 1) * 1024 + m)]};
                found.emplace_back(ids[size_t(m)], c);
            }
            score(s, PTG5, found, &matched, &error_sum);
        }
        ++runs;
    }
    nmspce_ptg5::close_ptg5();
    report(state, matched, error_sum, runs);
    state.SetItemsProcessed(state.iterations() * k_frames);
}
BENCHMARK(BM_Ptg5ThreeResolutions)->Unit(benchmark::kMillisecond);

void BM_ArucoDetectMarkers(benchmark::State &state)
{
    cv::setNumThreads(1);
    auto dictionary = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_5X5_50);
    auto parameters = cv::aruco::DetectorParameters::create();
    int matched = 0, runs = 0;
    double error_sum = 0;
    scenes();   // drawn before the clock runs
    for (auto _ : state) {
        for (const Scene &s : scenes()) {
            std::vector<int> ids;
            std::vector<std::vector<cv::Point2f>> corners;
            cv::aruco::detectMarkers(s.frame, dictionary, corners, ids, parameters);
            std::vector<std::pair<int, Corners>> found;
            for (size_t m = 0; m < ids.size(); ++m) {
                Corners c;
                for (int j = 0; j < 4; ++j)   // pixel centres at whole numbers
                    c[size_t(j)] = {corners[m][size_t(j)].x + 0.5, corners[m][size_t(j)].y + 0.5};
                found.emplace_back(ids[m], c);
            }
            score(s, ARUCO, found, &matched, &error_sum);
        }
        ++runs;
    }
    report(state, matched, error_sum, runs);
    state.SetItemsProcessed(state.iterations() * k_frames);
}
BENCHMARK(BM_ArucoDetectMarkers)->Unit(benchmark::kMillisecond);

void BM_AprilTag25h9(benchmark::State &state)
{
    apriltag_family_t *tf = tag25h9_create();
    apriltag_detector_t *td = apriltag_detector_create();
    apriltag_detector_add_family(td, tf);
    td->nthreads = 1;
    td->quad_decimate = 1.0f;
    int matched = 0, runs = 0;
    double error_sum = 0;
    scenes();   // drawn before the clock runs
    for (auto _ : state) {
        for (const Scene &s : scenes()) {
            image_u8_t im{s.frame.cols, s.frame.rows, int(s.frame.step), s.frame.data};
            zarray_t *detections = apriltag_detector_detect(td, &im);
            std::vector<std::pair<int, Corners>> found;
            for (int m = 0; m < zarray_size(detections); ++m) {
                apriltag_detection_t *det = nullptr;
                zarray_get(detections, m, &det);
                Corners c;
                for (int j = 0; j < 4; ++j)   // pixel centres at whole numbers
                    c[size_t(j)] = {det->p[j][0] + 0.5, det->p[j][1] + 0.5};
                found.emplace_back(det->id, c);
            }
            apriltag_detections_destroy(detections);
            score(s, APRILTAG, found, &matched, &error_sum);
        }
        ++runs;
    }
    apriltag_detector_destroy(td);
    tag25h9_destroy(tf);
    report(state, matched, error_sum, runs);
    state.SetItemsProcessed(state.iterations() * k_frames);
}
BENCHMARK(BM_AprilTag25h9)->Unit(benchmark::kMillisecond);

} // namespace

// The detector pipeline: set-up and release, one frame's passes at full,
// half and quarter resolution into one candidate list, de-duplication,
// code sampling, the quads nested inside a larger marker dropped,
// filtering, and the homography table the compositor reads afterwards.
// Every buffer is sized at set-up; a frame allocates nothing.
#include "vtr.jpentagfixed/markerlib/ptg5_internal.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "vtr.jpentagfixed/markerlib/featype0_process.h"
#include "vtr.jpentagfixed/markerlib/ptg5_coding.h"

namespace nmspce_ptg5 {

// Set by init_ptg5 and read as the size of every incoming frame; close_ptg5 leaves them as they
// are.
int pentag_width = 0, pentag_height = 0;
homography_s pentag_internal_marker_homog[PTG5_MAX_RESULTS];
unsigned char output_debug_image_flag = 0;
// Governs two things: the grey conversion in working_image and the full-resolution pass. The half
// and quarter passes run either way.
unsigned char ptg5_fea1_find_full_res_on = 1;
unsigned char ptg5_fea1_find_three_resolutions = 1;

namespace {

constexpr int k_grid_size = 10;
constexpr size_t k_slack = 1000;   // bytes beyond each image
// In full-resolution pixels, since run_pass has scaled the quads of every pass before duplicates
// are compared.
constexpr float k_centre_tolerance = 8.0f, k_corner_tolerance = 11.0f;

// All buffers live here, so assigning a fresh Detector releases them together. ready becomes true
// only after every set-up step has succeeded, and ptg5_find_marker does nothing before that.
struct Detector {
    bool ready = false;
    std::vector<unsigned char> temp, half, quarter;
    std::vector<line_s> lines;
    std::vector<quad_s> quads;
    // The frame's results before the nested ones are dropped, so that the caller's arrays are
    // written only up to the count they end with.
    std::vector<int> ids;
    std::vector<double> values;   // x0, y0, x1, y1, x2, y2, x3, y3, size: PTG5_MAX_RESULTS each
};

Detector g_detector;

// Turns exhausted memory into a false result, so that init_ptg5 can report failure by its return
// value.
bool allocate(std::vector<unsigned char> &buffer, size_t bytes)
{
    try {
        buffer.assign(bytes, 0);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

bool set_up_stages(int width, int height)
{
    // Each call stands to the left of && ok, so a stage is still set up after an earlier one
    // failed; close_ptg5 closes all three together.
    bool ok = init_featype0_find(width, height) == 0;
    ok = init_featype0_process(width, height, k_grid_size, PTG5_MAX_LINES) == 0 && ok;
    ok = init_featype1_find(width, height, PTG5_MAX_LINES) == 0 && ok;
    try {
        g_detector.lines.assign(PTG5_MAX_LINES, line_s{});
        g_detector.quads.assign(PTG5_MAX_QUADS, quad_s{});
        g_detector.ids.assign(PTG5_MAX_RESULTS, 0);
        g_detector.values.assign(9 * size_t(PTG5_MAX_RESULTS), 0.0);
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    return ok;
}

// The working image: a colour frame turned to grey while switch 10 is on.
const unsigned char *working_image(const unsigned char *frame, char *colour)
{
    // With the switch off, a colour frame passes through unchanged and build_coarse_images
    // averages its channels instead.
    if (*colour != 1 || !ptg5_fea1_find_full_res_on)
        return frame;
    const size_t pixels = size_t(pentag_width) * size_t(pentag_height);
    unsigned char *grey = g_detector.temp.data();
    for (size_t i = 0; i < pixels; ++i)
        grey[i] = static_cast<unsigned char>((frame[3 * i] + frame[3 * i + 1] + frame[3 * i + 2]) / 3);
    *colour = 0;
    return grey;
}

// The debug image: the working image, or the grey mean of a colour one.
void write_debug_image(const unsigned char *image, char colour)
{
    const size_t pixels = size_t(pentag_width) * size_t(pentag_height);
    if (!colour) {
        pentag_debug_write_pgm("ptg5_debug_image.pgm", "debug greyscale image", image, pentag_width,
                               pentag_height);
        return;
    }
    std::vector<unsigned char> grey(pixels);
    for (size_t i = 0; i < pixels; ++i)
        grey[i] = static_cast<unsigned char>((image[3 * i] + image[3 * i + 1] + image[3 * i + 2]) / 3);
    pentag_debug_write_pgm("ptg5_debug_image.pgm", "debug greyscale image", grey.data(), pentag_width,
                           pentag_height);
}

// The half image from the working image, then the quarter image from the half.
void build_coarse_images(const unsigned char *image, char colour)
{
    // Halving rounds down, so an odd last row or column is ignored: a width of 641 gives 320
    // columns.
    const int w = pentag_width, hw = w / 2, hh = pentag_height / 2;
    const int bpp = colour ? 3 : 1;
    unsigned char *half = g_detector.half.data();
    for (int r = 0; r < hh; ++r)
        for (int c = 0; c < hw; ++c) {
            int sum = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const unsigned char *p = image + (size_t(2 * r + dy) * size_t(w) + size_t(2 * c + dx)) * bpp;
                    for (int b = 0; b < bpp; ++b)
                        sum += p[b];
                }
            // A colour block sums 2 * 2 * 3 = 12 bytes, at most 3060, so the int holds it and the
            // division by 12 gives one grey byte.
            half[size_t(r) * size_t(hw) + size_t(c)] = static_cast<unsigned char>(sum / (4 * bpp));
        }
    const int qw = w / 4, qh = pentag_height / 4;
    unsigned char *quarter = g_detector.quarter.data();
    for (int r = 0; r < qh; ++r)
        for (int c = 0; c < qw; ++c) {
            // Rows of the half image are hw apart, which can differ from 2 * qw: for w = 6, hw is
            // 3 but qw is 1.
            const unsigned char *p = half + size_t(2 * r) * size_t(hw) + size_t(2 * c);
            quarter[size_t(r) * size_t(qw) + size_t(c)] =
                static_cast<unsigned char>((p[0] + p[1] + p[hw] + p[hw + 1]) / 4);
        }
}

// One pass over an image of the given size; its new quads get res and full-resolution pixels.
void run_pass(const unsigned char *image, int width, int height, unsigned char res, int *quad_count)
{
    // A small frame can vanish when reduced: a width of 3 leaves a quarter width of 0.
    if (width < 1 || height < 1)
        return;
    // The stages keep the size of the previous pass, so both must be given this one before either
    // search runs.
    set_fea0_process_params(width, height, k_grid_size, PTG5_MAX_LINES);
    set_fea1_find_params(width, height);
    line_s *lines = g_detector.lines.data();
    const int n = featype0_find(image, width, height, nullptr, -1, lines, 0, PTG5_MAX_LINES);
    // Quads before this index belong to earlier passes and are already in full-resolution pixels;
    // scaling them again would move them.
    const int first = *quad_count;
    featype1_find(lines, n, nullptr, -1, g_detector.quads.data(), quad_count);
    // res 0, 1 and 2 give 1, 2 and 4. A quarter-image corner at x = 10 becomes 40, while area2
    // grows by 4 * 4 = 16.
    const float scale = float(1 << res);
    for (int i = first; i < *quad_count; ++i) {
        quad_s &q = g_detector.quads[size_t(i)];
        q.res = res;
        for (int j = 0; j < 4; ++j) {
            q.x[j] *= scale;
            q.y[j] *= scale;
        }
        q.centrex *= scale;
        q.centrey *= scale;
        q.area2 *= scale * scale;
    }
}

// Lays views over the nine columns of values, x and y alternating: x0 starts at 0, y0 at n, x1 at
// 2 * n and size at 8 * n. They point into g_detector and last only until it is reset.
Ptg5Results scratch_results(int *count)
{
    double *v = g_detector.values.data();
    const size_t n = PTG5_MAX_RESULTS;
    return Ptg5Results{g_detector.ids.data(), {v, v + 2 * n, v + 4 * n, v + 6 * n}, {v + n, v + 3 * n, v + 5 * n, v + 7 * n},
                       v + 8 * n, count};
}

// Keeps the order of the results and touches only the first count entries of each destination
// array.
void copy_results(const Ptg5Results &from, const Ptg5Results &to)
{
    const size_t n = size_t(*from.count);
    std::copy_n(from.ids, n, to.ids);
    for (int j = 0; j < 4; ++j) {
        std::copy_n(from.x[j], n, to.x[j]);
        std::copy_n(from.y[j], n, to.y[j]);
    }
    std::copy_n(from.size, n, to.size);
    *to.count = *from.count;
}

} // namespace

// Closes any earlier set-up first, so it can be called again for a new frame size. It also puts
// the switches, debug output and filtering back to their defaults, so callers must change those
// afterwards.
int init_ptg5(int width, int height, int depth)
{
    close_ptg5();
    pentag_width = width;
    pentag_height = height;
    ptg5_fea1_find_three_resolutions = 1;
    ptg5_fea1_find_full_res_on = 1;
    bool ok = width > 0 && height > 0 && depth > 0;
    const size_t pixels = ok ? size_t(width) * size_t(height) : 0;
    // Rounding down keeps the reduced images within these sizes: 641 x 481 has 308321 pixels, a
    // quarter of which is 77080, and the half image needs 320 * 240 = 76800.
    if (ok && !(allocate(g_detector.half, pixels / 4 + k_slack) &&
                allocate(g_detector.quarter, pixels / 16 + k_slack))) {
        printf("ERROR: Can't malloc memory\n");
        ok = false;
    }
    ok = ok && allocate(g_detector.temp, pixels * size_t(depth) + k_slack);
    ok = ok && set_up_stages(width, height);
    init_ptg5_coding(0);
    output_debug_image_flag = 0;
    pentag_filtering_mode = 0;
    pentag_filtering_maxdev = 1.5f;
    pentag_filter_reset();
    // After a failure, ptg5_find_marker returns with a count of 0 until a later set-up succeeds.
    g_detector.ready = ok;
    return ok ? 0 : -1;
}

void close_ptg5()
{
    // Must be read before the reset below, which clears both signs. The lines test catches a
    // set-up that failed after the stages were started; a second close finds neither and returns.
    const bool had_stages = g_detector.ready || !g_detector.lines.empty();
    g_detector = Detector{};
    if (!had_stages)
        return;
    close_featype0_find();
    close_featype0_process();
    close_featype1_find();
}

// The return value is 0 in every case; callers learn the outcome from count, which is zeroed
// before the other arguments are tested.
int ptg5_find_marker(const unsigned char *frame, char colour, int *ids, double *x0, double *y0, double *x1,
                     double *y1, double *x2, double *y2, double *x3, double *y3, double *size, int *count)
{
    if (!count)
        return 0;
    *count = 0;
    if (!g_detector.ready || !frame || !ids || !x0 || !y0 || !x1 || !y1 || !x2 || !y2 || !x3 || !y3 || !size)
        return 0;
    // colour may be cleared here, and the later steps must use the updated value because it tells
    // them how many bytes a pixel has.
    const unsigned char *image = working_image(frame, &colour);
    if (output_debug_image_flag)
        write_debug_image(image, colour);
    build_coarse_images(image, colour);
    int quad_count = 0;
    if (ptg5_fea1_find_full_res_on)
        run_pass(image, pentag_width, pentag_height, 0, &quad_count);
    run_pass(g_detector.half.data(), pentag_width / 2, pentag_height / 2, 1, &quad_count);
    run_pass(g_detector.quarter.data(), pentag_width / 4, pentag_height / 4, 2, &quad_count);
    // A marker can be found at more than one resolution, so duplicates are removed once all passes
    // have added to the list.
    quad_remove_duplicates(g_detector.quads.data(), quad_count, k_centre_tolerance, k_corner_tolerance);
    int found = 0;
    const Ptg5Results read = scratch_results(&found);
    // read.count points at found, so results added by sampling move the bound tested here and stop
    // the loop when the scratch arrays are full.
    for (int i = 0; i < quad_count && found < PTG5_MAX_RESULTS; ++i) {
        const quad_s &q = g_detector.quads[size_t(i)];
        if (q.valid == 1 && q.w_bbar == 0)
            pentag_sample_quad(image, colour, q, read);
    }
    // Runs on the scratch results, before the copy, so dropped entries never reach the caller's
    // arrays.
    pentag_drop_nested_results(read);
    const Ptg5Results results{ids, {x0, x1, x2, x3}, {y0, y1, y2, y3}, size, count};
    copy_results(read, results);
    // Filtering works on the caller's arrays, so it has to follow the copy.
    if (pentag_filtering_mode == 1)
        pentag_filter_results(results);
    return 0;
}

void ptg5_get_marker_homography(int position, float *h0, float *h1, float *h2, float *h3, float *h4, float *h5,
                                float *h6, float *h7, float *h8)
{
    // The bound is the size of the table, not the last frame's count; callers keep position below
    // that count to read a current entry. A position out of range leaves the outputs unchanged,
    // and null outputs are skipped.
    if (position < 0 || position >= PTG5_MAX_RESULTS)
        return;
    float *out[9] = {h0, h1, h2, h3, h4, h5, h6, h7, h8};
    for (int k = 0; k < 9; ++k)
        if (out[k])
            *out[k] = float(pentag_internal_marker_homog[position].h[k]);
}

void ptg5_set_output_image_mode() { output_debug_image_flag = 1; }

void ptg5_clear_output_image_mode() { output_debug_image_flag = 0; }

void pentag_debug_write_pgm(const char *path, const char *comment, const unsigned char *pixels, int width,
                            int height)
{
    const std::string target = path ? path : "";
    // The image is written beside the target and renamed over it at the end, so a failed write
    // leaves an earlier image in place.
    const std::string temp = target + ".tmp";
    FILE *f = fopen(temp.c_str(), "wb");
    if (!f) {
        printf("ERROR: can't open %s for writing\n", target.c_str());
        return;
    }
    // The comment text must stay on one line, since a line break would end the PGM comment and
    // spoil the header.
    fprintf(f, "P5\n#%s\n%d %d\n255\n", comment ? comment : "", width, height);
    const size_t bytes = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    bool ok = fwrite(pixels, 1, bytes, f) == bytes;
    // fclose flushes buffered bytes and can fail itself, so its result counts too; it stands first
    // so that the file is closed even after a short write.
    ok = fclose(f) == 0 && ok;
    if (!ok || rename(temp.c_str(), target.c_str()) != 0) {
        unlink(temp.c_str());
        printf("ERROR: can't write %s\n", target.c_str());
    }
}

int pentag_get_id() { return 0; }

} // namespace nmspce_ptg5

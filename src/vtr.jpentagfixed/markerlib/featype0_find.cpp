// The edge stage's sweeps: Sobel responses from three rotating 16-bit
// difference lines, local maxima in a seven-wide window, linking of the
// maxima into contours per polarity across gaps of one line, and the
// hand-over of each long contour to the fitter. The x sweep runs along
// rows and finds vertical contours, the y sweep along columns and finds
// horizontal ones; both share one body with the image read transposed.
// The detector calls it once per resolution pass.
#include "vtr.jpentagfixed/markerlib/featype0.h"
#include "vtr.jpentagfixed/markerlib/featype0_internal.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace nmspce_ptg5 {

// Turns a grey image into directed segments through a chain that featype0_find drives twice, first
// along rows and then along columns. Each sweep resets its two linkers, feeds one centre line at a
// time through response, maximum test and linking, and passes the finished contours to the fitter,
// which appends to the caller's list. Both sweeps write the same process-wide point, contour and
// table buffers, so a sweep's contours must be converted before the next one starts.
// init_featype0_find has to succeed first, and a failed call or close_featype0_find leaves later
// detections returning 0.
unsigned char fea0_find_debug_on = 0;

namespace {

// Compared with the full Sobel sum, whose weights add up to 4: a straight step of 20 grey levels
// gives 80 and is dropped, one of 21 gives 84 and passes.
constexpr int k_threshold = 80;
constexpr int k_min_chain = 7;
// Entries in a difference or response line; the longest accepted line has 4094 pixels, so every
// index up to length - 1 fits.
constexpr int k_scratch = 4096;
// Position 0 of a chain-index table sits at this entry, so positions -1 .. M fit.
constexpr int k_table_origin = 32;

enum Polarity { black_to_white = 0, white_to_black = 1 };

// The process-wide buffers, sized by init_featype0_find.
struct EdgeBuffers {
    // Set only after every allocation has succeeded; featype0_find refuses to run without it.
    bool ready = false;
    int width = 0, height = 0;
    std::vector<unsigned char> llf_sobelx, llf_sobely;
    std::vector<int> row_tables[6];   // last0, last2_0, this0, last1, last2_1, this1
    // One entry per pixel of the full frame for each polarity. A position yields at most one
    // point, and a contour needs at least one point, so neither these arrays nor the contour
    // arrays can overflow and link does no bounds check.
    std::vector<point_s> point[2];
    std::vector<point_s> temp_point;
    std::vector<chain_s> chain[2];
    std::vector<short> rowcol_storage[3];
};

EdgeBuffers g_edges;

// One polarity's tables and arrays during a sweep.
struct Linker {
    // Tables from position to contour index, -1 where the line has no point; they cover the
    // current line and the two before it.
    int *this_row, *last_row, *last2_row;
    point_s *points;
    chain_s *chains;
    int num_points = 0, num_chains = 0;

    // Returns the contour at the highest occupied position within two of p, not the nearest: with
    // entries at 8 and 12, p = 10 gets the one at 12. Reads from p - 2 to p + 2, which is why the
    // tables need an entry at position -1 when p is 1.
    int chain_near(const int *table, int p) const
    {
        for (int q = p + 2; q >= p - 2; --q)
            if (table[q] >= 0)
                return table[q];
        return -1;
    }

    // Appends the point at position p to the contour near it one or two lines back, or starts one.
    void link(int p, int x, int y)
    {
        int found = chain_near(last_row, p);
        // The line before last is tried only when the last line has nothing near, which lets a
        // contour survive one line without a maximum.
        if (found < 0)
            found = chain_near(last2_row, p);
        // Points of all contours are stored in order of discovery, so one contour's points are
        // generally not adjacent and must be followed through next.
        int index = num_points++;
        points[index] = point_s{x, y, -1};
        if (found < 0) {
            chains[num_chains] = chain_s{index, index, 1};
            found = num_chains++;
        } else {
            points[chains[found].last].next = index;
            chains[found].last = index;
            ++chains[found].num_points;
        }
        this_row[p] = found;
    }

    // Call once after each centre line. The oldest table becomes the current one with its old
    // entries still in it; scan_line clears each position before it may be written.
    void rotate()
    {
        int *old_last2 = last2_row;
        last2_row = last_row;
        last_row = this_row;
        this_row = old_last2;
    }
};

template <typename T> bool allocate(std::vector<T> &buffer, size_t size, const char *text)
{
    try {
        // Replaces the whole content with zeroed elements; only a failed allocation is caught, and
        // it is reported with the buffer's own text.
        buffer.assign(size, T{});
        return true;
    } catch (const std::bad_alloc &) {
        lf_fatal(text);
        return false;
    }
}

void release_all()
{
    // Assigning a fresh object frees the vectors and also clears ready and the sizes.
    g_edges = EdgeBuffers{};
}

// One sweep's view of the image: lines are rows (x sweep) or columns (y sweep).
struct SweepImage {
    const unsigned char *image;
    int width;
    bool transposed;
    int lines, length;

    int pixel(int line, int k) const { return transposed ? image[k * width + line] : image[line * width + k]; }
    int x_of(int line, int position) const { return transposed ? line : position; }
    int y_of(int line, int position) const { return transposed ? position : line; }
};

// Entry k holds pixel k minus pixel k - 2, so it belongs to the centre k - 1. The first two
// entries have no such pair and are zero.
void difference_line(const SweepImage &s, int line, short *d)
{
    d[0] = d[1] = 0;
    for (int k = 2; k < s.length; ++k)
        d[k] = short(s.pixel(line, k) - s.pixel(line, k - 2));
}

bool is_black_to_white(const short *resp, int c)
{
    // The response of centre c + o lies one entry higher. Centres below 1 count as 0, which also
    // keeps c = 1 with o = -3 from reading before the array.
    auto at = [&](int o) { return c + o >= 1 ? int(resp[c + o + 1]) : 0; };
    int v = at(0);
    // The test is strict except towards the previous position, so of two equal neighbours the
    // later one wins. For pixels 0, 0, 0, 255, 255 the centres 2 and 3 respond equally and centre
    // 3, the first bright pixel, is kept. Two maxima of one polarity are thus at least four
    // positions apart.
    return v > k_threshold && v > at(-3) && v > at(-2) && v >= at(-1) && v > at(1) && v > at(2) && v > at(3);
}

bool is_white_to_black(const short *resp, int c)
{
    auto at = [&](int o) { return c + o >= 1 ? int(resp[c + o + 1]) : 0; };
    int v = at(0);
    return v < -k_threshold && v < at(-3) && v < at(-2) && v <= at(-1) && v < at(1) && v < at(2) && v < at(3);
}

void write_gradient(const SweepImage &s, int line, const short *resp, unsigned char *gradient,
                    unsigned char *debug_image)
{
    for (int k = 2; k < s.length; ++k) {
        // Responses lie within -1020 to 1020; the shift by 3 brings them to -128 to 127, so the
        // sum fits a byte and 128 means no gradient.
        auto value = static_cast<unsigned char>((resp[k] >> 3) + 128);
        size_t at = size_t(s.y_of(line, k - 1)) * size_t(s.width) + size_t(s.x_of(line, k - 1));
        gradient[at] = value;
        if (debug_image)
            debug_image[at] = value;
    }
}

// With all_but_last set, the last row and the last column keep what they held.
void fill_debug(unsigned char *debug_image, int width, int height, bool all_but_last)
{
    if (!all_but_last) {
        memset(debug_image, 128, size_t(width) * size_t(height));
        return;
    }
    for (int y = 0; y + 1 < height; ++y)
        memset(debug_image + size_t(y) * size_t(width), 128, size_t(width - 1));
}

void paint_chains(const Linker &pol, int offset, bool black, unsigned char *debug_image, int width)
{
    for (int k = 0; k < pol.num_chains; ++k) {
        const chain_s &ch = pol.chains[k];
        if (ch.num_points < k_min_chain)
            continue;
        // Negative values wrap in the byte: contour 0 is painted 200 with offset 56 and 150 with
        // offset 106.
        auto value = static_cast<unsigned char>(black ? (k % 100) - offset : k % 100);
        int at = ch.first;
        // The point count ends the walk, since next is -1 at the last point.
        for (int i = 0; i < ch.num_points; ++i, at = pol.points[at].next)
            debug_image[pol.points[at].y * width + pol.points[at].x] = value;
    }
}

struct SweepSettings {
    bool transposed;
    unsigned char *debug_image;
    int debug_mode;
    line_s *lines;
    // Shared by both sweeps, so the second one appends after the first one's segments.
    int *count;
    int max_lines;
};

void reset_linkers(Linker pol[2], int length)
{
    for (int p = 0; p < 2; ++p) {
        int *base[3];
        for (int t = 0; t < 3; ++t) {
            base[t] = g_edges.row_tables[3 * p + t].data() + k_table_origin;
            // Fills positions -1 to length. scan_line writes only 1 to length - 5, so the margins
            // that chain_near can reach stay at -1 for the whole sweep.
            std::fill(base[t] - 1, base[t] + length + 1, -1);
        }
        // Each polarity's tables are stored as last, last2, this, while the linker takes this,
        // last, last2.
        pol[p] = Linker{base[2], base[0], base[1], g_edges.point[p].data(), g_edges.chain[p].data()};
    }
}

// Finds and links the points of one centre line from its response.
void scan_line(const SweepImage &s, int line, const short *resp, Linker pol[2], const SweepSettings &set, int mark_mode)
{
    bool mark = set.debug_image && set.debug_mode == mark_mode;
    // The maximum test reads up to entry c + 4, so the last usable centre is length - 5; a line
    // shorter than six pixels yields nothing.
    for (int c = 1; c <= s.length - 5; ++c) {
        pol[0].this_row[c] = -1;
        pol[1].this_row[c] = -1;
        int x = s.x_of(line, c), y = s.y_of(line, c);
        if (is_black_to_white(resp, c)) {
            pol[0].link(c, x, y);
            if (mark)
                set.debug_image[y * s.width + x] = 255;
        } else if (is_white_to_black(resp, c)) {
            pol[1].link(c, x, y);
            if (mark)
                set.debug_image[y * s.width + x] = 0;
        }
    }
}

// Gradients, maxima and linking over every centre line of the sweep.
void link_sweep(const SweepImage &s, Linker pol[2], const SweepSettings &set)
{
    const int gradient_mode = set.transposed ? 2 : 0;
    const int mark_mode = set.transposed ? 3 : 1;
    unsigned char *gradient = (set.transposed ? g_edges.llf_sobely : g_edges.llf_sobelx).data();
    if (set.debug_image && set.debug_mode == mark_mode)
        fill_debug(set.debug_image, s.width, s.transposed ? s.length : s.lines, true);
    short *d[3] = {g_edges.rowcol_storage[0].data(), g_edges.rowcol_storage[1].data(),
                   g_edges.rowcol_storage[2].data()};
    short resp[k_scratch];
    // A centre line needs a neighbour on both sides; with fewer than three lines the linkers stay
    // empty.
    if (s.lines < 3)
        return;
    difference_line(s, 0, d[0]);
    difference_line(s, 1, d[1]);
    for (int line = 1; line <= s.lines - 2; ++line) {
        difference_line(s, line + 1, d[2]);
        resp[0] = resp[1] = 0;
        // Weights 1, 2, 1 across three neighbouring lines; the sum is at most 1020 in size and
        // fits a short.
        for (int k = 2; k < s.length; ++k)
            resp[k] = short(d[0][k] + 2 * d[1][k] + d[2][k]);
        if (set.debug_mode == gradient_mode)
            write_gradient(s, line, resp, gradient, set.debug_image);
        scan_line(s, line, resp, pol, set, mark_mode);
        pol[0].rotate();
        pol[1].rotate();
        // Moves the two newer lines down and hands the oldest one's storage to the next line, so
        // each image line is differenced once a sweep.
        std::rotate(d, d + 1, d + 3);
    }
}

// Picks one contour by number for the fitter's debug output: in the x sweep 1012 gives mode 0 and
// 2012 mode 1 for contour 12, in the y sweep 3012 and 4012 do. Numbers count per polarity, so
// contour 12 of both is chosen.
int fitter_mode(int debug_mode, bool transposed, int k)
{
    int base = transposed ? 3000 : 1000;
    if (debug_mode == base + k)
        return 0;
    if (debug_mode == base + 1000 + k)
        return 1;
    return -1;
}

// Hands every contour of at least seven points to the fitter; returns the segments made.
int convert_polarity(const Linker &pol, bool reverse, const SweepImage &s, int height, const SweepSettings &set)
{
    int made = 0;
    for (int k = 0; k < pol.num_chains; ++k) {
        const chain_s &ch = pol.chains[k];
        if (ch.num_points < k_min_chain)
            continue;
        int mode = set.debug_image ? fitter_mode(set.debug_mode, set.transposed, k) : -1;
        // Horizontal contours, from the transposed sweep, are fitted as y over x, since their x
        // advances from line to line.
        made += chain2lines_thesis96_fast_float(pol.points, ch.first, ch.num_points, set.transposed ? 1 : 0,
                                                reverse ? 1 : 0, set.lines, set.count, set.debug_image, s.width,
                                                height, mode, set.max_lines);
    }
    return made;
}

void run_sweep(const unsigned char *image, int width, int height, const SweepSettings &set)
{
    SweepImage s{image, width, set.transposed, set.transposed ? width : height, set.transposed ? height : width};
    Linker pol[2];
    reset_linkers(pol, s.length);
    link_sweep(s, pol, set);
    if (fea0_find_debug_on) {
        printf(set.transposed ? "Generated sobely image\n" : "Generated sobelx image\n");
        if (!set.transposed)
            printf("Extracted %d black-to-white and %d white-to-black vertical contours\n", pol[0].num_chains,
                   pol[1].num_chains);
    }
    if (set.debug_image && set.debug_mode == (set.transposed ? 30 : 10)) {
        fill_debug(set.debug_image, width, height, false);
        paint_chains(pol[0], set.transposed ? 106 : 56, true, set.debug_image, width);
        paint_chains(pol[1], 0, false, set.debug_image, width);
    }
    // The x sweep's rising edges run upwards and the y sweep's falling edges leftwards, so
    // that the darker side is on the left of every segment.
    int b2w = convert_polarity(pol[0], !set.transposed, s, height, set);
    int w2b = convert_polarity(pol[1], set.transposed, s, height, set);
    if (fea0_find_debug_on)
        printf("%d black-to-white lines   %d white-to-black lines = total %d %s lines\n", b2w, w2b, b2w + w2b,
               set.transposed ? "horizontal" : "vertical");
}

} // namespace

// Lends the fitter's scratch points, or null when count is negative or above the pixel count given
// at initialisation. Every call returns the same storage, which the next init or close frees.
point_s *featype0_temp_points(int count)
{
    if (count < 0 || size_t(count) > g_edges.temp_point.size())
        return nullptr;
    return g_edges.temp_point.data();
}

int init_featype0_find(int width, int height)
{
    // Done before the size check, so a refused size also leaves the stage uninitialised.
    release_all();
    if (width < 1 || height < 1 || width > FEATYPE0_MAX_SIZE || height > FEATYPE0_MAX_SIZE)
        return -1;
    const size_t pixels = size_t(width) * size_t(height);
    const int span = std::max(width, height);
    // Must hold the origin plus positions up to span. The second term decides for spans below 24:
    // a span of 16 needs 56 entries, where the first would give 48.
    const size_t table = size_t(std::max(2 * span + 16, span + k_table_origin + 8));
    static const char *const table_texts[6] = {"Can't allocate last_row0_ptr", "Can't allocate last2_row0_ptr",
                                               "Can't allocate this_row0_ptr", "Can't allocate last_row1_ptr",
                                               "Can't allocate last2_row1_ptr", "Can't allocate this_row1_ptr"};
    bool ok = allocate(g_edges.llf_sobelx, pixels, "Can't allocate llf_sobelx") &&
              allocate(g_edges.llf_sobely, pixels, "Can't allocate llf_sobely");
    for (int t = 0; ok && t < 6; ++t)
        ok = allocate(g_edges.row_tables[t], table, table_texts[t]);
    ok = ok && allocate(g_edges.point[0], pixels, "Can't allocate point0") &&
         allocate(g_edges.point[1], pixels, "Can't allocate point1") &&
         allocate(g_edges.temp_point, pixels, "Can't allocate temp_point") &&
         allocate(g_edges.chain[0], pixels, "Can't allocate chain0") &&
         allocate(g_edges.chain[1], pixels, "Can't allocate chain1");
    for (int r = 0; ok && r < 3; ++r)
        ok = allocate(g_edges.rowcol_storage[r], k_scratch, "Can't allocate fea0_find_rowcol_storage");
    if (!ok) {
        release_all();
        return -1;
    }
    g_edges.ready = true;
    g_edges.width = width;
    g_edges.height = height;
    return 0;
}

void close_featype0_find()
{
    // Addresses are 64 bits wide: printed whole, never through an int.
    printf("llf_sobelx=0x%" PRIxPTR "   llf_sobely=0x%" PRIxPTR "\n",
           reinterpret_cast<uintptr_t>(g_edges.llf_sobelx.empty() ? nullptr : g_edges.llf_sobelx.data()),
           reinterpret_cast<uintptr_t>(g_edges.llf_sobely.empty() ? nullptr : g_edges.llf_sobely.data()));
    // Has to follow the printing, which reads the buffers' addresses.
    release_all();
}

int featype0_find(const unsigned char *image, int width, int height, unsigned char *debug_image, int debug_mode,
                  line_s *lines, int, int max_lines)
{
    // Each side is checked on its own: after initialisation for 640 x 480, a 480 x 640 image is
    // refused although its pixel count fits.
    if (!g_edges.ready || !image || !lines || width < 1 || height < 1 || width > g_edges.width ||
        height > g_edges.height)
        return 0;
    int count = 0;
    SweepSettings x_sweep{false, debug_image, debug_mode, lines, &count, max_lines};
    run_sweep(image, width, height, x_sweep);
    SweepSettings y_sweep{true, debug_image, debug_mode, lines, &count, max_lines};
    run_sweep(image, width, height, y_sweep);
    // Negating all three coefficients describes the same line, so c ends up non-negative. The end
    // points are untouched, and they alone carry the segment's direction.
    for (int i = 0; i < count; ++i)
        if (lines[i].c < 0) {
            lines[i].a = -lines[i].a;
            lines[i].b = -lines[i].b;
            lines[i].c = -lines[i].c;
        }
    if (debug_image && debug_mode == 4)
        draw_fea0s(debug_image, width, height, lines, count, 0, 0.0, 0.0);
    if (fea0_find_debug_on)
        printf("%d lines found\n", count);
    return count;
}

} // namespace nmspce_ptg5

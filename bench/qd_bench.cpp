// The QuickDraw-style layer's cost: one page of old-style drawing (filled
// and framed rectangles, lines with the pen, filled and framed ovals, wedges
// and rounded rectangles, each in a colour of its own) through the "qd"
// calls, beside the same page drawn with the drawing library's own calls,
// into a 1,024 x 768 image surface, side by side in one run. The difference
// is the layer's own cost: its state, the record conversions and the pen's
// offsets. Callgrind counts each page's instructions:
//
//     valgrind --tool=callgrind --toggle-collect='*Page*' build/bench/qd_bench \
//         --benchmark_filter=Page --benchmark_min_time=0.01
//
// On one page of 200 items: 147.4 million instructions through the layer,
// 149.3 million directly (0.99 times); 29.7 and 29.3 ms a page.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/kernel/objects/object.h"
#include "jpatcherlib/graphics/jgraphics.h"
#include "jpatcherlib/views/qd/qd.h"

namespace {

constexpr int k_width = 1024, k_height = 768;
constexpr int k_items = 200;

struct Item {
    Rect r;
    RGBColor colour;
    short x2, y2;
};

// The same shapes every run.
const std::vector<Item> &items()
{
    static const std::vector<Item> all = [] {
        unsigned state = 4321;
        auto next = [&state](int lo, int hi) {
            state = state * 1103515245u + 12345u;
            return (short)(lo + (int)((state >> 8) % (unsigned)(hi - lo)));
        };
        std::vector<Item> v(k_items);
        for (Item &i : v) {
            short top = next(0, k_height - 80), left = next(0, k_width - 80);
            i.r = {top, left, (short)(top + next(8, 80)), (short)(left + next(8, 80))};
            i.colour = {(unsigned short)next(0, 65535), (unsigned short)next(0, 65535), (unsigned short)next(0, 65535)};
            i.x2 = next(0, k_width);
            i.y2 = i.x2 % 3 == 0 ? i.r.top : next(0, k_height);   // a third straight across
        }
        return v;
    }();
    return all;
}

struct Surface {
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, k_width, k_height);
    t_jgraphics *g = jgraphics_create(s);
    ~Surface()
    {
        jgraphics_destroy(g);
        jgraphics_surface_destroy(s);
    }
};

void qd_page(t_qd *q)
{
    qd_PenSize(q, 2, 2);
    for (const Item &i : items()) {
        qd_RGBForeColor(q, &i.colour);
        qd_PaintRect(q, &i.r);
        qd_FrameRect(q, &i.r);
        qd_MoveTo(q, i.r.left, i.r.top);
        qd_LineTo(q, i.x2, i.y2);
        qd_PaintOval(q, &i.r);
        qd_FrameOval(q, &i.r);
        qd_PaintArc(q, &i.r, 45, 120);
        qd_FrameRoundRect(q, &i.r, 12, 12);
    }
}

// The page with the drawing library's calls, as the layer makes them.
void direct_page(t_jgraphics *g)
{
    const double pen = 2, o = pen / 2;
    for (const Item &i : items()) {
        t_jrgba c = {i.colour.red / 65535.0, i.colour.green / 65535.0, i.colour.blue / 65535.0, 1};
        jgraphics_set_source_rgba(g, c.red, c.green, c.blue, c.alpha);
        double x = i.r.left, y = i.r.top, w = i.r.right - i.r.left, h = i.r.bottom - i.r.top;
        jgraphics_rectangle_fill_fast(g, x, y, w, h);
        jgraphics_rectangle_draw_fast(g, x, y, w, h, pen);
        jgraphics_new_path(g);
        jgraphics_move_to(g, x + o, y + o);
        jgraphics_line_to(g, i.x2 + o, i.y2 + o);
        jgraphics_set_line_width(g, pen);
        jgraphics_set_line_cap(g, i.y2 == i.r.top ? JGRAPHICS_LINE_CAP_SQUARE : JGRAPHICS_LINE_CAP_ROUND);
        jgraphics_stroke(g);
        jgraphics_ellipse(g, x, y, w, h);
        jgraphics_fill(g);
        jgraphics_ellipse(g, x + o, y + o, w - pen, h - pen);
        jgraphics_set_line_width(g, pen);
        jgraphics_stroke(g);
        double a1 = 45 * 0.017453292519943295 + 4.71238898038469;
        jgraphics_ovalarc(g, x + w / 2, y + h / 2, w / 2, h / 2, a1, a1 + 120 * 0.017453292519943295);
        jgraphics_line_to(g, x + w / 2, y + h / 2);
        jgraphics_close_path(g);
        jgraphics_fill(g);
        jgraphics_rectangle_rounded(g, x + o, y + o, w - pen, h - pen, 12, 12);
        jgraphics_set_line_width(g, pen);
        jgraphics_stroke(g);
    }
}

void BM_QdPage(benchmark::State &state)
{
    Surface s;
    t_qd *q = qd_new(s.g);
    for (auto _ : state) {
        qd_page(q);
        benchmark::ClobberMemory();
    }
    object_free(q);
}
BENCHMARK(BM_QdPage)->Unit(benchmark::kMillisecond);

void BM_DirectPage(benchmark::State &state)
{
    Surface s;
    for (auto _ : state) {
        direct_page(s.g);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DirectPage)->Unit(benchmark::kMillisecond);

} // namespace

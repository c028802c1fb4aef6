// Drawing cost: 10,000 rounded rectangles filled and stroked, and 1,000
// paths of lines and curves filled and stroked, into a 1,920 x 1,080 ARGB
// surface, through the drawing library and directly through the toolkit's
// Graphics with the same outlines, side by side in one run. The difference
// is the library's own cost: states, sources and their brushes, mapping
// points through the user matrix.
#include <benchmark/benchmark.h>

#include <juce_graphics/juce_graphics.h>

#include <vector>

#include "jpatcherlib/graphics/jgraphics.h"

namespace {

// The ranges below are cut to this surface, so a change of size here moves the shapes with it and
// keeps their outlines inside.
constexpr int k_width = 1920, k_height = 1080;
// A path has 12 steps after its start point, and closing it adds a last straight side back to that
// point.
constexpr int k_rectangles = 10000, k_paths = 1000, k_path_points = 12;
constexpr float k_pi = juce::MathConstants<float>::pi;

// A small fixed random sequence, so that every run draws the same shapes.
struct Sequence {
    unsigned state = 12345;
    double next(double lo, double hi)
    {
        // Unsigned arithmetic wraps, so the sequence is the same on every platform with 32-bit
        // unsigned. The low 8 bits are dropped because the low bits of such a generator repeat
        // after few steps. From the seed, the first state is 3554416254, whose kept 16 bits are
        // 56342; next(0, 1) therefore gives about 0.86.
        state = state * 1103515245u + 12345u;
        // Dividing by 65535 makes both lo and hi reachable.
        return lo + (hi - lo) * ((state >> 8) & 0xFFFF) / 65535.0;
    }
};

struct Rounded {
    // oval is the full width and height of a corner's ellipse, not its radius: code that needs a
    // radius halves it.
    double x, y, w, h, oval;
    float fill[4], line[4];
};

struct Outline {
    struct Step {
        bool curve;
        double p[6];   // the end point of a line; two control points and the end of a curve
    };
    double x0, y0;
    std::vector<Step> steps;
    float fill[4], line[4];
};

void random_colour(Sequence &s, float *c)
{
    for (int i = 0; i < 3; i++)
        c[i] = (float)s.next(0, 1);
    // Alpha starts at 0.5, so no shape is invisible and nearly all have to be blended with what
    // lies beneath.
    c[3] = (float)s.next(0.5, 1);
}

const std::vector<Rounded> &rectangles()
{
    // Built once, on the first call, then shared by the library and toolkit runs, so both draw
    // identical data.
    static const std::vector<Rounded> all = [] {
        Sequence s;
        std::vector<Rounded> v(k_rectangles);
        for (Rounded &r : v) {
            // A braced list is evaluated from left to right, which fixes which draw becomes which
            // field; the arguments of an ordinary call would not promise that. The largest x is
            // 1860 and the largest width 60, which together just reach 1920.
            r = {s.next(0, k_width - 60), s.next(0, k_height - 60), s.next(10, 60), s.next(10, 60), s.next(4, 16), {}, {}};
            random_colour(s, r.fill);
            random_colour(s, r.line);
        }
        return v;
    }();
    return all;
}

const std::vector<Outline> &outlines()
{
    static const std::vector<Outline> all = [] {
        Sequence s;
        std::vector<Outline> v(k_paths);
        for (Outline &o : v) {
            o.x0 = s.next(100, k_width - 100);
            o.y0 = s.next(100, k_height - 100);
            for (int i = 0; i < k_path_points; i++) {
                // Exactly half of the 65536 possible draws, 0 to 32767, fall below 0.5 and make a
                // curve.
                Outline::Step step{s.next(0, 1) < 0.5, {}};
                // All six numbers are drawn for a line too, though it uses only the last two, so
                // each step takes seven draws whatever its kind.
                for (double &p : step.p)
                    p = s.next(-100, 100);
                // Points are offsets from the path's start, not from the previous point, so a path
                // cannot wander off: a start between 100 and 1820 with offsets up to 100 either
                // way keeps x within 0 to 1920. A curve stays inside the hull of its control
                // points.
                step.p[0] += o.x0, step.p[2] += o.x0, step.p[4] += o.x0;
                step.p[1] += o.y0, step.p[3] += o.y0, step.p[5] += o.y0;
                o.steps.push_back(step);
            }
            random_colour(s, o.fill);
            random_colour(s, o.line);
        }
        return v;
    }();
    return all;
}

// ---- Through the library.

void BM_Library_RoundedRectangles(benchmark::State &state)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, k_width, k_height);
    for (auto _ : state) {
        // A context is made and destroyed in each iteration, as the toolkit runs do with their
        // Graphics, so its set-up counts on both sides.
        t_jgraphics *g = jgraphics_create(s);
        jgraphics_set_line_width(g, 2);
        for (const Rounded &r : rectangles()) {
            jgraphics_rectangle_rounded(g, r.x, r.y, r.w, r.h, r.oval, r.oval);
            jgraphics_set_source_rgba(g, r.fill[0], r.fill[1], r.fill[2], r.fill[3]);
            // The fill keeps the path so that the stroke can use it again; the stroke then
            // consumes it, leaving the next shape an empty path.
            jgraphics_fill_preserve(g);
            jgraphics_set_source_rgba(g, r.line[0], r.line[1], r.line[2], r.line[3]);
            jgraphics_stroke(g);
        }
        jgraphics_destroy(g);
    }
    jgraphics_surface_destroy(s);
    state.SetItemsProcessed(state.iterations() * k_rectangles);
}

void BM_Library_Paths(benchmark::State &state)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, k_width, k_height);
    for (auto _ : state) {
        t_jgraphics *g = jgraphics_create(s);
        jgraphics_set_line_width(g, 2);
        for (const Outline &o : outlines()) {
            jgraphics_move_to(g, o.x0, o.y0);
            for (const Outline::Step &st : o.steps) {
                if (st.curve)
                    jgraphics_curve_to(g, st.p[0], st.p[1], st.p[2], st.p[3], st.p[4], st.p[5]);
                else
                    jgraphics_line_to(g, st.p[4], st.p[5]);
            }
            // Closing before the fill gives the stroke its last side and a join at the start
            // point.
            jgraphics_close_path(g);
            jgraphics_set_source_rgba(g, o.fill[0], o.fill[1], o.fill[2], o.fill[3]);
            jgraphics_fill_preserve(g);
            jgraphics_set_source_rgba(g, o.line[0], o.line[1], o.line[2], o.line[3]);
            jgraphics_stroke(g);
        }
        jgraphics_destroy(g);
    }
    jgraphics_surface_destroy(s);
    // An item is one shape, filled and stroked, so rates compare directly with the toolkit run.
    state.SetItemsProcessed(state.iterations() * k_paths);
}

// ---- Directly through the toolkit, with the same outlines: the rounded
// rectangle's corners are the same quarter ellipses the library draws.

juce::Colour colour_of(const float *c)
{
    return juce::Colour::fromFloatRGBA(c[0], c[1], c[2], c[3]);
}

void BM_Toolkit_RoundedRectangles(benchmark::State &state)
{
    juce::Image image(juce::Image::ARGB, k_width, k_height, true);
    juce::PathStrokeType stroke(2.0f);
    for (auto _ : state) {
        juce::Graphics g(image);
        for (const Rounded &r : rectangles()) {
            float x = (float)r.x, y = (float)r.y, w = (float)r.w, h = (float)r.h, o = (float)r.oval;
            juce::Path p;
            // Angles run clockwise from twelve o'clock, and each arc continues the current
            // subpath. With x 100, y 50, w 40, h 20 and o 8, the outline starts at (100, 54),
            // curves to (104, 50), runs to (136, 50), curves to (140, 54), and goes on round to
            // (100, 66), where closing returns it to the start.
            p.startNewSubPath(x, y + o / 2);
            p.addArc(x, y, o, o, 1.5f * k_pi, 2 * k_pi);
            p.lineTo(x + w - o / 2, y);
            p.addArc(x + w - o, y, o, o, 0, 0.5f * k_pi);
            p.lineTo(x + w, y + h - o / 2);
            p.addArc(x + w - o, y + h - o, o, o, 0.5f * k_pi, k_pi);
            p.lineTo(x + o / 2, y + h);
            p.addArc(x, y + h - o, o, o, k_pi, 1.5f * k_pi);
            p.closeSubPath();
            g.setColour(colour_of(r.fill));
            g.fillPath(p);
            g.setColour(colour_of(r.line));
            g.strokePath(p, stroke);
        }
    }
    state.SetItemsProcessed(state.iterations() * k_rectangles);
}

void BM_Toolkit_Paths(benchmark::State &state)
{
    juce::Image image(juce::Image::ARGB, k_width, k_height, true);
    juce::PathStrokeType stroke(2.0f);
    for (auto _ : state) {
        juce::Graphics g(image);
        for (const Outline &o : outlines()) {
            // A fresh path for each outline does what the consuming stroke does in the library
            // run.
            juce::Path p;
            p.startNewSubPath((float)o.x0, (float)o.y0);
            for (const Outline::Step &st : o.steps) {
                if (st.curve)
                    p.cubicTo((float)st.p[0], (float)st.p[1], (float)st.p[2], (float)st.p[3], (float)st.p[4],
                              (float)st.p[5]);
                else
                    p.lineTo((float)st.p[4], (float)st.p[5]);
            }
            p.closeSubPath();
            g.setColour(colour_of(o.fill));
            g.fillPath(p);
            g.setColour(colour_of(o.line));
            g.strokePath(p, stroke);
        }
    }
    state.SetItemsProcessed(state.iterations() * k_paths);
}

// For comparison only: the toolkit's own rounded rectangle (Bezier corners
// of the corner radius), a different and cheaper outline.
void BM_Toolkit_OwnRoundedRectangles(benchmark::State &state)
{
    juce::Image image(juce::Image::ARGB, k_width, k_height, true);
    for (auto _ : state) {
        juce::Graphics g(image);
        for (const Rounded &r : rectangles()) {
            juce::Rectangle<float> area((float)r.x, (float)r.y, (float)r.w, (float)r.h);
            g.setColour(colour_of(r.fill));
            // The toolkit wants the corner radius, so an oval of 16 becomes 8.
            g.fillRoundedRectangle(area, (float)r.oval / 2);
            g.setColour(colour_of(r.line));
            g.drawRoundedRectangle(area, (float)r.oval / 2, 2.0f);
        }
    }
    state.SetItemsProcessed(state.iterations() * k_rectangles);
}

}  // namespace

// Registered in pairs, so that the library's and the toolkit's times for the same shapes stand
// next to each other in the report.
BENCHMARK(BM_Library_RoundedRectangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Toolkit_RoundedRectangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Library_Paths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Toolkit_Paths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Toolkit_OwnRoundedRectangles)->Unit(benchmark::kMillisecond);

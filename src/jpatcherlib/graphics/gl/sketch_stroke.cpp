// Sketch strokes: smooth brush lines built point by point and drawn once,
// when they end. "sketch_stroke_basic2d" is a flat ribbon whose width,
// colours, outline and texture coordinate may vary along it;
// "sketch_stroke_line" a coloured line through space. The sketch keeps at
// most one open stroke and forwards "strokepoint" and "strokeparam" to it.
#include "jpatcherlib/graphics/gl/sketch_internal.h"
#include "jpatcherlib/graphics/gl/spline_curve_internal.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Gathers a stroke's points and turns them into OpenGL geometry when the stroke ends. Parameters
// and coordinates are written into one running template of channel values, and each added point is
// a copy of it, so a parameter must arrive before the points it should affect. Ending the stroke
// samples the spline curve, draws a ribbon or a line from the samples and frees the stroke. A
// channel of order 0 is constant and one of order 1 or more varies, and drawing chooses its path
// by that. sketch_stroke_init must run first, because it sets the class pointers that strokes are
// allocated from.
enum : long { k_closed = 1, k_outline = 2, k_outcolor_set = 4 };

// Channels of the two classes.
constexpr int k_x = 0, k_y = 1;
// Each number is the first channel of a group: fill takes 2 to 5 and outline 6 to 9, with alpha
// last, so fill alpha is 2 + 3 = 5.
constexpr int k2_fill = 2, k2_outline = 6, k2_scale = 10, k2_texture = 11, k2_channels = 13;
constexpr int kl_z = 2, kl_color = 3, kl_channels = 7;
constexpr int k_default_order = 3;

struct StrokeState {
    long flags = 0;
    long npoints = 0;
    long segments = 20;
    SplineCurve curve;
    // Holds the latest value of every channel between messages; its length equals that of
    // curve.order.
    std::vector<double> point_template;
};

struct t_sketch_stroke {
    // Must stay the first member, because the struct is passed around as a t_object pointer.
    t_object ob;
    bool basic2d;
    StrokeState state;   // made in place by the constructor, ended by the free method
};

t_class *s_basic2d_class = nullptr;
t_class *s_line_class = nullptr;

t_sketch_stroke *stroke_make(t_class *c, bool basic2d)
{
    auto *x = (t_sketch_stroke *)object_alloc(c);
    if (!x)
        return nullptr;
    x->basic2d = basic2d;
    // object_alloc runs no C++ constructors, so the state is constructed in place before its
    // vectors are touched.
    StrokeState *st = new (&x->state) StrokeState();   // ended by stroke_free, also on failure below
    try {
        int channels = basic2d ? k2_channels : kl_channels;
        // Every channel starts constant; the coordinates are then given a real order, and other
        // channels gain one through vary.
        st->curve.order.assign(channels, 0);
        st->point_template.assign(channels, 0.0);
        st->curve.order[k_x] = st->curve.order[k_y] = k_default_order;
        int color = basic2d ? k2_fill : kl_color;
        st->point_template[color + 3] = 1.0;
        if (basic2d) {
            st->flags = k_outline;
            st->point_template[k2_outline + 3] = 1.0;
            st->point_template[k2_scale] = 0.001;
        } else {
            st->curve.order[kl_z] = k_default_order;
        }
    } catch (const std::bad_alloc &) {
        // object_free leads to stroke_free, which destroys the state, so destroying it here as
        // well would do so twice.
        object_free(x);
        return nullptr;
    }
    return x;
}

void *stroke_basic2d_new(void)
{
    return stroke_make(s_basic2d_class, true);
}

void *stroke_line_new(void)
{
    return stroke_make(s_line_class, false);
}

void stroke_free(t_sketch_stroke *x)
{
    x->state.~StrokeState();
}

// Coordinates that are not supplied keep the previous point's values, since the template is not
// reset. After the point (1, 2), a lone 5 adds (5, 2).
void strokepoint(t_sketch_stroke *x, t_symbol *s, long ac, t_atom *av)
{
    StrokeState &st = x->state;
    int n = x->basic2d ? 2 : 3;
    for (int k = 0; k < n && k < ac; k++)
        st.point_template[k] = (double)(float)atom_getfloat(av + k);
    try {
        st.curve.points.push_back(st.point_template);
    } catch (const std::bad_alloc &) {
        // A failed push_back leaves the vector as it was, so skipping the count keeps npoints
        // equal to the number of stored points.
        return;
    }
    st.npoints++;
}

// Makes channels first .. first + count - 1 B-splines of channel 0's degree
// once the stroke has points, so that a change along the way interpolates.
void vary(StrokeState &st, int first, int count)
{
    // Before the first point a new value simply becomes the constant; afterwards the stored points
    // hold the old value, so the channel has to be interpolated.
    if (st.npoints <= 0)
        return;
    for (int ch = first; ch < first + count; ch++)
        st.curve.order[ch] = st.curve.order[k_x];
}

// Sets up to `room` template values from the atoms after the word; returns how many.
int set_values(StrokeState &st, int first, int room, long ac, const t_atom *av)
{
    // The first atom is the word itself, so "color 1 0" has two values: red and green change while
    // blue and alpha keep theirs.
    int n = (int)std::min<long>(room, ac - 1);
    for (int k = 0; k < n; k++)
        st.point_template[first + k] = atom_getfloat(av + 1 + k);
    return std::max(n, 0);
}

// Applies one named setting, chosen by the first atom, to the open stroke. Words shared by both
// classes are tested first, because the line class returns before the ribbon's own words. Unknown
// words are ignored.
void strokeparam(t_sketch_stroke *x, t_symbol *s, long ac, t_atom *av)
{
    if (ac < 1 || av[0].a_type != ATOMTYPE_SYMBOL)
        return;
    StrokeState &st = x->state;
    t_symbol *word = av[0].a_w.w_sym;
    int fill = x->basic2d ? k2_fill : kl_color;
    if (word == gensym("segments") || word == gensym("slices")) {
        if (ac > 1)
            st.segments = (long)atom_getlong(av + 1);
        // At least one segment is kept, so "segments 0" gives 1.
        st.segments = std::max(st.segments, 1L);
    } else if (word == gensym("order")) {
        long n = ac > 1 ? (long)atom_getlong(av + 1) : st.curve.order[k_x];
        n = std::clamp(n, 1L, (long)k_spline_max_order);
        // Channels at order 0 are skipped so that constants stay constant. With only x and y
        // varying, "order 1" changes those two and leaves the colours alone.
        for (int &o : st.curve.order)
            if (o >= 1)
                o = (int)n;
    } else if (word == gensym("color")) {
        if (set_values(st, fill, 4, ac, av) > 0)
            vary(st, fill, 4);
        // Until "outcolor" is given, the outline follows the fill. A later "outcolor" with fewer
        // than four values therefore keeps the fill's remaining components.
        if (x->basic2d && !(st.flags & k_outcolor_set))
            std::copy(&st.point_template[k2_fill], &st.point_template[k2_fill] + 4, &st.point_template[k2_outline]);
    } else if (word == gensym("alpha")) {
        // One value is set but all four channels are made varying, because drawing tests only the
        // first channel of a colour to decide for the whole group.
        if (set_values(st, fill + 3, 1, ac, av) > 0)
            vary(st, fill, 4);
    } else if (!x->basic2d) {
        return;   // the rest are the ribbon's
    } else if (word == gensym("outcolor")) {
        st.flags |= k_outcolor_set;
        set_values(st, k2_outline, 4, ac, av);
        vary(st, k2_outline, 4);
    } else if (word == gensym("scale")) {
        if (set_values(st, k2_scale, 1, ac, av) > 0)
            vary(st, k2_scale, 1);
    } else if (word == gensym("texture")) {
        if (set_values(st, k2_texture, 1, ac, av) > 0)
            vary(st, k2_texture, 1);
    } else if (word == gensym("closed")) {
        st.flags |= k_closed;
        // The curve's field is what the spline evaluation receives, while the flag makes the
        // ribbon leave out its end caps; both must be set together.
        st.curve.closed = true;
    } else if (word == gensym("outline")) {
        if (ac > 1) {
            if (atom_getlong(av + 1))
                st.flags |= k_outline;
            else
                st.flags &= ~k_outline;
        }
    }
}

// A channel's samples along the stroke: its own for a varying channel, its
// one value everywhere for a constant one.
struct Channels {
    // Held by reference, so the samples and the curve must outlive this object.
    const SplineSamples &samples;
    const SplineCurve &curve;
    bool varying(int ch) const { return curve.order[ch] >= 1; }
    double at(int ch, size_t i) const
    {
        const std::vector<double> &v = samples[ch];
        // The index is clamped to the last sample, so a varying channel with fewer samples than x
        // repeats its final value.
        return varying(ch) ? v[std::min(i, v.size() - 1)] : v[0];
    }
    void color(int ch, size_t i) const
    {
        glColor4f((float)at(ch, i), (float)at(ch + 1, i), (float)at(ch + 2, i), (float)at(ch + 3, i));
    }
};

struct Offset {
    double dx, dy;
};

// Returns one half-width offset per sample, perpendicular to the segment that starts there. N must
// be at least 2, which draw_ribbon checks. For a segment from (0, 0) to (1, 0) at scale 0.5, h is
// 0.25 and the offset (0, 0.25), which puts the left edge at y = 0.25 and the right at -0.25.
std::vector<Offset> ribbon_offsets(const Channels &c, size_t N)
{
    std::vector<Offset> d(N);
    double nx = 0.0, ny = 1.0;
    for (size_t i = 0; i + 1 < N; i++) {
        double h = c.at(k2_scale, c.varying(k2_scale) ? i : 0) * 0.5;
        double ex = c.at(k_x, i + 1) - c.at(k_x, i), ey = c.at(k_y, i + 1) - c.at(k_y, i);
        double len = std::sqrt(ex * ex + ey * ey);
        // A zero-length segment has no direction, so it reuses the last normal, or (0, 1) at the
        // start, and the division by zero is avoided.
        if (len != 0.0)
            nx = ey / len, ny = ex / len;
        d[i] = {h * nx, h * ny};
    }
    // No segment starts at the last sample, so it borrows the previous offset. With a varying
    // scale that is resized by the ratio of the two widths: from 0.2 to 0.1, k is 0.5.
    d[N - 1] = d[N - 2];
    if (c.varying(k2_scale)) {
        double prev = c.at(k2_scale, N - 2);
        double k = prev == 0.0 ? 0.0 : c.at(k2_scale, N - 1) / prev;
        d[N - 1] = {d[N - 1].dx * k, d[N - 1].dy * k};
    }
    return d;
}

void left_point(const Channels &c, size_t i, Offset o)
{
    glVertex3f((float)(c.at(k_x, i) - o.dx), (float)(c.at(k_y, i) + o.dy), 0.0f);
}

void right_point(const Channels &c, size_t i, Offset o)
{
    glVertex3f((float)(c.at(k_x, i) + o.dx), (float)(c.at(k_y, i) - o.dy), 0.0f);
}

// The strip's offset at sample i: the mean of the segments on either side.
Offset mean_offset(const std::vector<Offset> &d, size_t i)
{
    // The end samples have no neighbour on one side and use their own offset.
    if (i == 0 || i == d.size() - 1)
        return d[i];
    return {(d[i - 1].dx + d[i].dx) * 0.5, (d[i - 1].dy + d[i].dy) * 0.5};
}

// Draws the whole ribbon as a single strip in one constant fill colour. draw_ribbon asks for an
// outline here only when it shares that colour and texturing is off, so no second colour is set.
void draw_one_strip(const Channels &c, const std::vector<Offset> &d, size_t N, bool texture, bool outline)
{
    c.color(k2_fill, 0);
    auto tex = [&](size_t i, float v) {
        if (texture)
            glTexCoord2f((float)c.at(k2_texture, i), v);
    };
    glBegin(GL_TRIANGLE_STRIP);
    for (size_t i = 0; i < N; i++) {
        Offset o = mean_offset(d, i);
        tex(i, 0.0f);
        left_point(c, i, o);
        tex(i, 1.0f);
        right_point(c, i, o);
    }
    glEnd();
    if (!outline)
        return;
    glBegin(GL_LINE_LOOP);
    for (size_t i = 0; i < N; i++)
        right_point(c, i, mean_offset(d, i));
    // The left edge runs backwards so that the loop goes round the ribbon; running it forwards
    // would draw a line across it. The test before the decrement lets the unsigned index stop
    // after 0.
    for (size_t i = N; i-- > 0;)
        left_point(c, i, mean_offset(d, i));
    glEnd();
}

// Draws each segment as its own strip followed by its outline, so that colours can change along
// the way. Neighbouring segments use the same offset at their shared sample, so their edges meet.
void draw_segments(const Channels &c, const std::vector<Offset> &d, size_t N, bool texture, bool outline, bool closed,
                   int out)
{
    auto tex = [&](size_t i, float v) {
        if (texture)
            glTexCoord2f((float)c.at(k2_texture, i), v);
    };
    auto edge_vertex = [&](size_t i, bool left, float v) {
        if (c.varying(out))
            c.color(out, i);
        tex(i, v);
        left ? left_point(c, i, d[i]) : right_point(c, i, d[i]);
    };
    // Fill and outline alternate, and the current colour is OpenGL state, so constant colours are
    // set again on each pass.
    for (size_t i = 0; i + 1 < N; i++) {
        if (!c.varying(k2_fill))
            c.color(k2_fill, 0);
        glBegin(GL_TRIANGLE_STRIP);
        for (size_t k : {i, i + 1}) {
            if (c.varying(k2_fill))
                c.color(k2_fill, k);
            tex(k, 0.0f);
            left_point(c, k, d[k]);
            tex(k, 1.0f);
            right_point(c, k, d[k]);
        }
        glEnd();
        if (!outline)
            continue;
        if (!c.varying(out))
            c.color(out, 0);
        // An open ribbon gets a cap across its first sample; the matching one at the last sample
        // follows the loop. A closed ribbon has neither.
        if (i == 0 && !closed) {
            c.color(out, 0);
            glBegin(GL_LINES);
            left_point(c, 0, d[0]);
            right_point(c, 0, d[0]);
            glEnd();
        }
        glBegin(GL_LINES);
        edge_vertex(i, true, 0.0f);
        edge_vertex(i + 1, true, 0.0f);
        edge_vertex(i, false, 1.0f);
        edge_vertex(i + 1, false, 1.0f);
        glEnd();
    }
    if (outline && !closed) {
        c.color(out, c.varying(out) ? N - 1 : 0);
        glBegin(GL_LINES);
        left_point(c, N - 1, d[N - 1]);
        right_point(c, N - 1, d[N - 1]);
        glEnd();
        sketch_gl_report_error("YOWSER2");
    }
}

void draw_ribbon(t_sketch_stroke *x, const SplineSamples &samples)
{
    const StrokeState &st = x->state;
    Channels c{samples, st.curve};
    size_t N = samples[k_x].size();
    if (N < 2)
        return;
    bool texture = glIsEnabled(GL_TEXTURE_2D);
    bool outline = st.flags & k_outline, outcolor = st.flags & k_outcolor_set;
    // Without an explicit outline colour the outline reads the fill channels, so it also varies
    // along with the fill.
    int out = outcolor ? k2_outline : k2_fill;
    std::vector<Offset> d = ribbon_offsets(c, N);
    // A single strip suffices when the fill is constant and either no outline is wanted, or the
    // outline shares the fill colour and no texture is active.
    bool one_strip = !c.varying(k2_fill) && ((!texture && !(outline && outcolor)) || (texture && !outline));
    if (one_strip)
        draw_one_strip(c, d, N, texture, outline);
    else
        draw_segments(c, d, N, texture, outline, st.flags & k_closed, out);
}

void draw_line(t_sketch_stroke *x, const SplineSamples &samples)
{
    Channels c{samples, x->state.curve};
    c.color(kl_color, 0);
    glBegin(GL_LINE_STRIP);
    for (size_t i = 0; i < samples[k_x].size(); i++) {
        if (c.varying(kl_color))
            c.color(kl_color, i);
        glVertex3f((float)c.at(k_x, i), (float)c.at(k_y, i), (float)c.at(kl_z, i));
    }
    glEnd();
}

// Draws nothing when the evaluation reports failure. The stroke itself stays allocated; the sketch
// frees it afterwards.
void stroke_endstroke(t_sketch_stroke *x)
{
    SplineSamples samples;
    if (!spline_curve_evaluate(x->state.curve, x->state.segments, samples))
        return;
    if (x->basic2d)
        draw_ribbon(x, samples);
    else
        draw_line(x, samples);
}

t_class *stroke_class(const char *name, method mnew)
{
    // The size covers the whole struct, so object_alloc reserves room for the state built in
    // stroke_make.
    t_class *c = class_new(name, mnew, (method)stroke_free, sizeof(t_sketch_stroke), nullptr, 0);
    class_addmethod(c, (method)strokepoint, "strokepoint", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)strokeparam, "strokeparam", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)stroke_endstroke, "endstroke", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    return c;
}

// ---- The sketch's stroke messages.

void sketch_endstroke(t_sketch *x, t_symbol *s, long ac, t_atom *av)
{
    if (!x->stroke)
        return;
    // Comes before the stroke's drawing, which opens its own glBegin pairs; these may not be
    // nested inside another.
    sketch_glend(x);
    object_method(x->stroke, gensym("endstroke"));
    object_free(x->stroke);
    x->stroke = nullptr;
}

void sketch_beginstroke(t_sketch *x, t_symbol *s, long ac, t_atom *av)
{
    // A stroke still open is drawn and freed first, so beginning a new one never discards it.
    sketch_endstroke(x, s, 0, nullptr);
    t_symbol *type = ac > 0 && av[0].a_type == ATOMTYPE_SYMBOL ? av[0].a_w.w_sym : gensym("line");
    const char *name = type == gensym("basic2d") ? "sketch_stroke_basic2d" : "sketch_stroke_line";
    // May be null when creation fails; the handlers test for that, so later points are then
    // ignored.
    x->stroke = (t_object *)object_new_typed(gensym("nobox"), gensym(name), 0, nullptr);
}

void sketch_forward(t_sketch *x, t_symbol *s, long ac, t_atom *av)
{
    if (x->stroke)
        object_method(x->stroke, s, s, ac, av);   // the stroke takes the name, count and atoms
}

const t_sketch_message k_stroke_messages[] = {
    {"beginstroke", (method)sketch_beginstroke, ATOMTYPE_GIMME},
    {"endstroke", (method)sketch_endstroke, ATOMTYPE_GIMME},
    {"strokepoint", (method)sketch_forward, ATOMTYPE_GIMME},
    {"strokeparam", (method)sketch_forward, ATOMTYPE_GIMME},
};

} // namespace

std::span<const t_sketch_message> sketch_stroke_messages(void)
{
    return k_stroke_messages;
}

void sketch_stroke_init(void)
{
    // Both classes are registered together, so testing one pointer is enough to make repeated
    // calls harmless.
    if (s_basic2d_class)
        return;
    s_basic2d_class = stroke_class("sketch_stroke_basic2d", (method)stroke_basic2d_new);
    s_line_class = stroke_class("sketch_stroke_line", (method)stroke_line_new);
}

// Frees the open stroke without drawing it, unlike sketch_endstroke.
void sketch_stroke_drop(t_sketch *x)
{
    if (x->stroke)
        object_free(x->stroke);
    x->stroke = nullptr;
}

// The returned curve belongs to the stroke and is valid until that is freed. For a null stroke,
// *segments is left untouched. The cast is unchecked, so the object must be of one of the two
// stroke classes.
const SplineCurve *sketch_stroke_curve(t_object *stroke, long *segments)
{
    if (!stroke)
        return nullptr;
    auto *x = (t_sketch_stroke *)stroke;
    if (segments)
        *segments = x->state.segments;
    return &x->state.curve;
}

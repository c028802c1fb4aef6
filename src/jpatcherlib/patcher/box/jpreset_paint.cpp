// The preset box's painting: its bubbles in the colours of their slots'
// states, the ring round the hovered bubble and the hovered slot's label.
// The box component of a view calls "paint" after the box layer has drawn
// the frame and body; the box draws through the context the view paints
// with. Main thread.
#include <algorithm>
#include <string>

#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_paint.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/graphics/jgraphics_pattern.h"
#include "jpatcherlib/graphics/text/jtextlayout.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/box/jpreset_internal.h"
#include "jpatcherlib/patcher/drawing_seam.h"

namespace {

t_jpattern *gradient(double top, double bottom, const t_jrgba &from, const t_jrgba &to)
{
    t_jpattern *p = jgraphics_pattern_create_linear(0, top, 0, bottom);
    jgraphics_pattern_add_color_stop_rgba(p, 0, from.red, from.green, from.blue, from.alpha);
    jgraphics_pattern_add_color_stop_rgba(p, 1, to.red, to.green, to.blue, to.alpha);
    return p;
}

// The gradients of the clicked, current and stored states for one row of
// bubbles: every bubble of a row shares its top and bottom.
class RowGradients {
public:
    RowGradients(const t_jpreset *x, double top)
    {
        double bottom = top + x->j_bubblesize;
        m_states[JPRESET_STATE_CLICKED] = gradient(top, bottom, x->j_clicked1, x->j_clicked2);
        m_states[JPRESET_STATE_CURRENT] = gradient(top, bottom, x->j_active1, x->j_active2);
        m_states[JPRESET_STATE_STORED] = gradient(top, bottom, x->j_stored1, x->j_stored2);
    }
    ~RowGradients()
    {
        for (t_jpattern *p : m_states)
            jgraphics_pattern_destroy(p);
    }
    RowGradients(const RowGradients &) = delete;
    RowGradients &operator=(const RowGradients &) = delete;
    t_jpattern *of(long state) const { return m_states[state]; }

private:
    t_jpattern *m_states[3] = {nullptr, nullptr, nullptr};
};

// The hovered slot's number, and its name in a linked storage.
std::string label_text(t_jpreset *x)
{
    std::string text = std::to_string(x->j_hovered);
    if (x->j_pattr) {
        auto *name = (t_symbol *)object_method(x->j_pattr, gensym("slotname_get"), (void *)(t_ptr_int)x->j_hovered);
        if (name && *name->s_name)
            text += std::string(": ") + name->s_name;
    }
    return text;
}

// Where the label of the bubble goes in a box of width w and height h:
// inside the bubble when it fits, else beside it on the side with room, cut
// with an ellipsis when it fits on neither.
t_rect label_rect(const t_jpreset *x, const t_rect &bubble, double tw, double th, double w, double h, bool *cut)
{
    double bx = bubble.x, by = bubble.y, bs = bubble.width, spacing = x->j_spacing;
    bool no_room_right = tw + bx + bs + 5 > w - 2;
    double y = by + th > h ? h - th : by;
    *cut = false;
    if (tw < bs - 1 && th < bs - 2)
        return bubble;
    if (tw < bs && th < bs)
        return {no_room_right ? bx - bs - spacing : bx + bs + spacing, y, bs, bs};
    *cut = true;
    double lx = no_room_right ? bx - tw - spacing : bx + bs + spacing, width = tw;
    if (lx < 5) {
        bool more_right = bx < w - bx - bs;
        lx = more_right ? bx + bs + spacing : 2;
        width = more_right ? w - 2 - lx : bx - 2 - spacing;
    }
    return {lx, y, width, std::max(th, bs)};
}

void paint_label(t_jpreset *x, t_jgraphics *g, const t_rect &bubble, double w, double h)
{
    t_jfont *font = jbox_createfont((t_object *)x);
    if (!font)
        return;
    std::string text = label_text(x);
    double tw = 0, th = 0;
    jfont_text_measure(font, text.c_str(), &tw, &th);
    bool cut = false;
    t_rect r = label_rect(x, bubble, tw, th, w, h, &cut);
    t_jtextlayout *layout = jtextlayout_withbgcolor(g, &x->j_bgcolor);
    jtextlayout_settextcolor(layout, &x->j_textcolor);
    auto flags = (t_jgraphics_textlayout_flags)(cut ? JGRAPHICS_TEXTLAYOUT_NOWRAP | JGRAPHICS_TEXTLAYOUT_USEELLIPSIS : 0);
    jtextlayout_set(layout, text.c_str(), font, r.x, r.y, r.width, r.height, JGRAPHICS_TEXT_JUSTIFICATION_CENTERED,
                    flags);
    jtextlayout_draw(layout, g);
    jtextlayout_destroy(layout);
    jfont_destroy(font);
}

} // namespace

void jpreset_paint(t_jpreset *x, t_object *view)
{
    auto context = drawing_seam().view_jgraphics;
    t_jgraphics *g = context ? context(view) : nullptr;
    if (!x || !g)
        return;
    t_rect box = {0, 0, 0, 0};
    jbox_get_rect_for_view(&x->j_box, view, &box);
    long rows = 0, columns = 0;
    jpreset_calcrowsandcolumns(x, view, &rows, &columns);
    bool hovered = false;
    t_rect ring = {0, 0, 0, 0};
    for (long row = 0; row < rows; row++) {
        t_rect first;
        jpreset_getbubblerect(x, columns, row * columns + 1, &first);
        RowGradients gradients(x, first.y);
        for (long n = row * columns + 1; n <= (row + 1) * columns; n++) {
            t_rect r;
            jpreset_getbubblerect(x, columns, n, &r);
            long state = jpreset_getstate(x, n);
            if (state == JPRESET_STATE_EMPTY)
                jgraphics_set_source_jrgba(g, &x->j_emptycolor);
            else
                jgraphics_set_source(g, gradients.of(state));
            jgraphics_ellipse(g, r.x, r.y, r.width, r.height);
            jgraphics_fill(g);
            if (n != x->j_hovered)
                continue;
            jgraphics_set_source_jrgba(g, &x->j_circlecolor);
            jgraphics_set_line_width(g, x->j_spacing);
            jgraphics_ellipse(g, r.x - 1, r.y - 1, r.width + 2, r.height + 2);
            jgraphics_stroke(g);
            hovered = true;
            ring = r;
        }
    }
    if (hovered && x->j_showtrack)
        paint_label(x, g, ring, box.width, box.height);
}

// The inlet and outlet boxes' painting: a grey rounded square holding a
// rounded dot with a stem to the top edge (inlet) or the bottom edge
// (outlet), and, on boxes 14 units wide or more, the port's number ("i" or
// "o" outside a holding box). A box whose number changed asks the others of
// its class to repaint, so that every number stays current. The box
// component of a view calls "paint" with the context the view paints with.
// Main thread.
#include "jpatcherlib/patcher/box/jinlet.h"

#include <string>

#include "core/kernel/objects/object.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_paint.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/graphics/text/jtextlayout.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/drawing_seam.h"

namespace {

// Boxes narrower than this show no number.
constexpr double k_label_width = 14;

constexpr t_jrgba k_background = {164 / 255.0, 164 / 255.0, 164 / 255.0, 1};
constexpr t_jrgba k_inlet_fill = {108 / 255.0, 95 / 255.0, 70 / 255.0, 1};
constexpr t_jrgba k_outlet_fill = {0, 116 / 255.0, 127 / 255.0, 1};
constexpr t_jrgba k_label = {1, 1, 1, 1};

void paint_port(t_jinlet *x, t_object *view, bool inlet)
{
    long index = inlet ? jinlet_getindex(x) : joutlet_getindex(x);
    if (index != x->j_shownindex) {
        x->j_shownindex = index;
        jbox_redrawpeers(&x->j_box);
    }
    auto context = drawing_seam().view_jgraphics;
    t_jgraphics *g = context ? context(view) : nullptr;
    if (!g)
        return;
    t_rect r{};
    jbox_get_rect_for_view(&x->j_box, view, &r);
    jgraphics_save(g);
    jgraphics_scale(g, r.width, r.height);
    jgraphics_set_source_jrgba(g, &k_background);
    jgraphics_rectangle_rounded(g, 0, 0, 1, 1, 0.3, 0.3);
    jgraphics_fill(g);
    jgraphics_set_source_jrgba(g, inlet ? &k_inlet_fill : &k_outlet_fill);
    jgraphics_rectangle_rounded(g, 0.2, 0.2, 0.6, 0.6, 0.2, 0.2);
    jgraphics_fill(g);
    jgraphics_rectangle(g, 0.4, inlet ? 0 : 0.5, 0.2, 0.5);
    jgraphics_fill(g);
    jgraphics_restore(g);
    if (r.width < k_label_width)
        return;
    std::string label = index ? std::to_string(index) : (inlet ? "i" : "o");
    t_jfont *font = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD, 0.45 * r.width);
    t_jtextlayout *layout = jtextlayout_withbgcolor(g, &k_background);
    jtextlayout_set(layout, label.c_str(), font, 0.2 * r.width, 0.2 * r.width, 0.6 * r.width, 0.6 * r.width,
                    JGRAPHICS_TEXT_JUSTIFICATION_CENTERED, (t_jgraphics_textlayout_flags)0);
    jtextlayout_settextcolor(layout, &k_label);
    jtextlayout_draw(layout, g);
    jtextlayout_destroy(layout);
    jfont_destroy(font);
}

} // namespace

void jinlet_paint(t_jinlet *x, t_object *view)
{
    if (x)
        paint_port(x, view, true);
}

void joutlet_paint(t_jinlet *x, t_object *view)
{
    if (x)
        paint_port(x, view, false);
}

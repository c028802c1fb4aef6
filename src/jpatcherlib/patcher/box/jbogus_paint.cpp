// What the placeholders show and the help they open: a "juibogus" box is a
// grey frame hatched in the placeholder colour with its missing class's name
// in parentheses, fitted into the box; a "jbogus" object opens the help of
// the first word of its box's text. The box component of a view calls
// "paint" with the context the view paints with. Main thread.
#include "jpatcherlib/patcher/box/jbogus.h"

#include <cstdio>
#include <string>

#include "core/files/search/nametab.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_paint.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/graphics/text/jgraphics_text.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/drawing_seam.h"

namespace {

// The help name buffers' size.
constexpr size_t k_helpname_size = 256;

// The system font's name (preference "system_fontname"), Arial without one.
std::string system_fontname()
{
    t_atom a;
    auto get = shell_seam().preference_get;
    if (get && get(gensym("system_fontname"), &a) && atom_gettype(&a) == ATOMTYPE_SYMBOL)
        return atom_getsym(&a)->s_name;
    return "Arial";
}

} // namespace

void juibogus_paint(t_juibogus *x, t_object *view)
{
    auto context = drawing_seam().view_jgraphics;
    t_jgraphics *g = context && x ? context(view) : nullptr;
    if (!g)
        return;
    t_rect r{};
    jbox_get_rect_for_view(&x->u_box, view, &r);
    t_rect box = {0, 0, r.width, r.height};
    jgraphics_set_source_rgba(g, 0.8, 0.8, 0.8, 1.0);
    jgraphics_rectangle(g, box.x, box.y, box.width, box.height);
    jgraphics_stroke(g);
    t_jrgba hatch{};
    jbox_get_boguscolor(&x->u_box, &hatch);
    jgraphics_set_source_jrgba(g, &hatch);
    jgraphics_diagonal_line_fill(g, 5, box);
    std::string label = std::string("(") + (x->u_realclass ? x->u_realclass->s_name : "juibogus") + ")";
    const t_jrgba grey = {0.6, 0.6, 0.6, 1.0};
    jgraphics_textbox(g, label.c_str(), &box, &grey,
                      (t_jgraphics_text_justification)(JGRAPHICS_TEXT_JUSTIFICATION_LEFT | JGRAPHICS_TEXT_JUSTIFICATION_TOP),
                      system_fontname().c_str(), JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD, 0.1, 10, 24);
}

void jbogus_helpname(t_object *x, char *text)
{
    if (!text)
        return;
    t_object *box = nullptr;
    t_object *field = nullptr;
    if (x && object_obex_lookup(x, gensym("#B"), &box) == 0 && box)
        field = jbox_get_textfield((t_jbox *)box);
    const char *boxtext = field ? (const char *)object_method(field, gensym("getptr")) : nullptr;
    char word[k_helpname_size] = "";
    if (!boxtext || std::sscanf(boxtext, "%255s", word) != 1) {
        strncpy_zero(text, "jbogus", (long)k_helpname_size);
        return;
    }
    if (!nametab_helpname(text, gensym(word)))
        strncpy_zero(text, word, (long)k_helpname_size);
}

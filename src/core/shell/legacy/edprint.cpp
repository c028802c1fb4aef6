// Printing an editor's text: one page a call, laid out on a drawing context
// in its font, with a margin of 20 units, lines ended by carriage returns
// and tab stops every four "m" widths from the margin.
#include "core/shell/legacy/legacy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/kernel/memory/sysmem.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/graphics/text/jgraphics_text.h"

namespace {

// Used as the left margin; the page height gives up twice this, 40, when lines are counted.
constexpr double k_margin = 20;

// Measures for the whole printing, on page 1.
void edprint_begin(t_edprint *e, const t_rect *pagerect, t_jgraphics *g)
{
    // A printing dropped midway leaves its copy behind, and it is released here. This is why the
    // record must be zeroed before its first use.
    sysmem_freeptr(e->e_copy);
    long n = e->e_text ? e->e_length : 0;
    e->e_copy = sysmem_newptr(n + 1);
    if (e->e_copy) {
        if (n)
            memcpy(e->e_copy, e->e_text, (size_t)n);
        // The later pages find the end of the text with strlen, so they depend on this terminator.
        e->e_copy[n] = 0;
    }
    e->e_at = 0;
    double height = 0;
    jgraphics_text_measure(g, "mmmm", &e->e_tabwidth, &height);
    t_jgraphics_font_extents extents{};
    jgraphics_font_extents(g, &extents);
    e->e_lineheight = std::max(extents.height, extents.ascent + extents.descent);
    // The line height is a divisor just below, so it must end up above zero.
    if (e->e_lineheight <= 0)
        e->e_lineheight = height > 0 ? height : 1;
    // With a height of 792 and lines of 14, 752 / 14 gives 53 lines. At least one line a page
    // makes every call advance through the text.
    e->e_linesperpage = std::max(1L, (long)((pagerect->height - 40) / e->e_lineheight));
}

} // namespace

long ed_isreturnchar(long c)
{
    return c == 13 ? 1 : 0;
}

void ed_drawtextline(t_jgraphics *g, const char *text, long length, double x, double y, double margin,
                     double tabwidth)
{
    if (!g || !text)
        return;
    long start = 0;
    // The loop runs one step past the last character so that the run after the final tab is drawn
    // too.
    for (long i = 0; i <= length; i++) {
        if (i < length && text[i] != '\t')
            continue;
        if (i > start) {
            std::string run(text + start, (size_t)(i - start));
            double w = 0, h = 0;
            jgraphics_move_to(g, x, y);
            jgraphics_show_text(g, run.c_str());
            jgraphics_text_measure(g, run.c_str(), &w, &h);
            x += w;
        }
        // With margin 20 and tab width 40, x 50 moves to 60; an x already on the stop at 60 moves
        // on to 100. A width of zero would break fmod, so such tabs add nothing.
        if (i < length && tabwidth > 0)
            x += tabwidth - std::fmod(x - margin, tabwidth);
        start = i + 1;
    }
}

void ed_doprint(t_edprint *e, const t_rect *pagerect, long *page, t_jgraphics *g)
{
    if (!e || !pagerect || !page || !g)
        return;
    // Only page 1 measures and copies; later pages rely on the same record and on page 1's line
    // count.
    if (*page == 1)
        edprint_begin(e, pagerect, g);
    // Reached when the copy could not be allocated, or on a call for a later page after the last
    // one released it.
    if (!e->e_copy) {
        *page = -1;
        return;
    }
    long length = (long)strlen(e->e_copy);
    double margin = pagerect->x + k_margin, y = pagerect->y + e->e_lineheight;
    for (long line = 0; line < e->e_linesperpage && e->e_at < length; line++) {
        long end = e->e_at;
        while (end < length && !ed_isreturnchar((unsigned char)e->e_copy[end]))
            end++;
        ed_drawtextline(g, e->e_copy + e->e_at, end - e->e_at, margin, y, margin, e->e_tabwidth);
        y += e->e_lineheight;
        // Steps over the return: "ab", return, "cd" goes from 0 to 3 to 5. A return at the very
        // end adds no empty line.
        e->e_at = end < length ? end + 1 : end;
    }
    // Text that exactly fills the page ends here, without a blank page after it.
    if (e->e_at < length) {
        ++*page;
        return;
    }
    *page = -1;
    sysmem_freeptr(e->e_copy);
    e->e_copy = nullptr;
}

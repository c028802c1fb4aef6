// The box hit test: in an unlocked patching view a point in the inlet band
// tries the inlets and a point in the outlet band (which reaches 2 units
// below each outlet) the outlets; otherwise the body decides, through the
// class's own "hittest" when the view is locked.
#include "jpatcherlib/patcher/box/jbox_hittest.h"

#include <algorithm>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/mess.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/graphics/jgraphics_matrix.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"

namespace {

// A class's own body test: (object, view, box-relative point) → nonzero for a hit.
typedef long (*t_hittestfn)(t_object *x, t_object *view, t_pt pt);

// The first port of one side containing the point; -1 for none.
long port_at(t_jbox *b, t_object *view, double px, double py, long isoutlet)
{
    long n = isoutlet ? jbox_numoutlets(b) : jbox_numinlets(b);
    for (long i = 0; i < n; i++) {
        t_rect r{};
        double corner = 0;
        if (jbox_ioplacement(b, view, i, &r, &corner, isoutlet) != ERR_NONE)
            continue;
        if (isoutlet)
            r.height += 2.0;
        if (jgraphics_ptinroundedrect(px, py, r, corner, corner))
            return i;
    }
    return -1;
}

long body_hit(t_jbox *b, t_object *view, bool locked, const t_rect &rect, const t_jboxdrawparams &params, double px,
              double py)
{
    if (py < 0 || py > rect.height || px < 0 || px > rect.width)
        return JBOX_HITNOTHING;
    if (locked) {
        if (auto fn = (t_hittestfn)zgetfn(jbox_getobject(b), JSYM("hittest")))
            return fn(jbox_getobject(b), view, t_pt{px, py}) ? JBOX_HITBODY : JBOX_HITNOTHING;
    }
    return jgraphics_ptinroundedrect(px, py, {0, 0, rect.width, rect.height}, params.d_cornersize, params.d_cornersize)
               ? JBOX_HITBODY
               : JBOX_HITNOTHING;
}

}  // namespace

void jbox_hittest(t_jbox *b, t_object *view, double x, double y, long *code, long *index)
{
    if (code)
        *code = JBOX_HITNOTHING;
    if (index)
        *index = -1;
    if (!b)
        return;
    bool locked = view && (object_attr_getlong(view, ps_locked) || object_attr_getlong(view, ps_unlockedinteraction));
    bool presentation = view && object_attr_getlong(view, ps_presentation);
    t_rect rect{};
    jbox_getrect(b, presentation ? ps_presentation_rect : ps_patching_rect, &rect);
    double px = x - rect.x, py = y - rect.y;
    t_jboxdrawparams params{};
    jbox_getdrawparams(b, view, &params);
    if (!locked && !presentation) {
        float inletband = params.d_inletheight + params.d_inletvoffset;
        long hit = -1, hitcode = JBOX_HITNOTHING;
        if (py <= inletband) {
            hit = port_at(b, view, px, py, 0);
            hitcode = JBOX_HITINLET;
        } else if (py >= rect.height - params.d_outletheight - params.d_outletvoffset) {
            hit = port_at(b, view, px, py, 1);
            hitcode = JBOX_HITOUTLET;
        }
        if (hit >= 0) {
            if (code)
                *code = hitcode;
            if (index)
                *index = hit;
            return;
        }
    }
    long hitcode = body_hit(b, view, locked, rect, params, px, py);
    if (code)
        *code = hitcode;
}

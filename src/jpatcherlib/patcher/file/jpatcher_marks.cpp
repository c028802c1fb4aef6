// Box marks: the bit planes of marking operations over boxes and the mark
// flag of cords. A view's bulk update is a marking operation held open while
// the user drags (jpatcher.cpp); copying, saving a selection and collecting
// cords around boxes are short ones.
#include "jpatcherlib/patcher/file/jpatcher_marks.h"

#include "core/kernel/base/post.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"

// Keeps temporary marks as bits in each box's b_tempmarks, with p_tempmarks of the patcher naming
// the one bit now in use. p_markplanes records the bits that open operations hold, and p_markstack
// keeps the outer operations' bits until a pop brings them back. A new plane can still carry bits
// from an earlier operation, so callers push, clear, mark, test and then pop. Cords have a single
// flag without any nesting, so a second cord operation overwrites the first one's marks.
void jpatcher_box_pushtemp(t_jpatcher *x)
{
    if (!x || !x->p_markstack)
        return;
    uint32_t plane = 1;
    // Takes the lowest free bit: with planes 1 and 4 held (binary 101) the result is 2. When all
    // are held the shift ends at 0, which marks nothing and which a pop releases harmlessly.
    while (plane && (x->p_markplanes & plane))
        plane <<= 1;
    x->p_markstack->push_back(x->p_tempmarks);
    x->p_markplanes |= plane;
    x->p_tempmarks = plane;
}

void jpatcher_box_poptemp(t_jpatcher *x)
{
    if (!x || !x->p_markstack || x->p_markstack->empty())
        return;
    // The plane is released before p_tempmarks is overwritten, since that field is the only record
    // of which bit to free.
    x->p_markplanes &= ~x->p_tempmarks;
    x->p_tempmarks = x->p_markstack->back();
    x->p_markstack->pop_back();
}

void jpatcher_box_cleartemp(t_jpatcher *x)
{
    if (!x)
        return;
    for (t_jbox *b : jpatcher_boxvector(x))
        b->b_tempmarks &= ~x->p_tempmarks;
}

void jpatcher_box_marktemp(t_jpatcher *x, long argc, t_atom *argv)
{
    if (!x)
        return;
    if (!x->p_tempmarks) {
        zun::error("jpatcher_box_marktemp: not inside jpatcher_box_pushtemp!");
        return;
    }
    for (long i = 0; argv && i < argc; i++) {
        t_object *o = jpatcher_boxfromatom(x, argv + i);
        if (t_jbox *b = o ? jpatcher_getjboxfromobj(x, o) : nullptr)
            b->b_tempmarks |= x->p_tempmarks;
    }
}

void jpatcher_box_settemp(t_jpatcher *x, t_jbox *b, long flag)
{
    if (!x || !b)
        return;
    if (flag)
        b->b_tempmarks |= x->p_tempmarks;
    else
        b->b_tempmarks &= ~x->p_tempmarks;
}

long jpatcher_box_checktemp(t_jpatcher *x, t_jbox *b)
{
    return x && b ? (long)(b->b_tempmarks & x->p_tempmarks) : 0;
}

void jpatcher_patchline_marktemp(t_jpatcher *x, long argc, t_atom *argv)
{
    if (!x)
        return;
    for (long i = 0; argv && i < argc; i++) {
        if (argv[i].a_type != ATOMTYPE_OBJECT)
            continue;
        t_object *o = jpatcher_objectformoniker(x, argv[i].a_w.w_obj);
        // A moniker may lead to something other than a cord, so the class is checked before the
        // cast and the write.
        if (o && object_classname(o) == gensym("jpatchline"))
            ((t_jpatchline *)o)->pl_tempmark = 1;
    }
}

void jpatcher_patchline_cleartemp(t_jpatcher *x)
{
    for (t_jpatchline *l : jpatcher_linevector(x))
        l->pl_tempmark = 0;
}

void jbox_cleartemp(t_jbox *b, void *)
{
    if (b && b->b_patcher)
        b->b_tempmarks &= ~b->b_patcher->p_tempmarks;
}

void jbox_counttemp(t_jbox *b, long *count)
{
    if (b && b->b_patcher && count && (b->b_tempmarks & b->b_patcher->p_tempmarks))
        (*count)++;
}

void jpatchline_cleartemp(t_jpatchline *l, void *)
{
    if (l)
        l->pl_tempmark = 0;
}

void jpatchline_counttemp(t_jpatchline *l, long *count)
{
    if (l && count && l->pl_tempmark)
        (*count)++;
}

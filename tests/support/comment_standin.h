// A stand-in for the "comment" box of the externals folder, for the tests
// of libraries that cannot load bundles: the class "comment" (in "box") with
// the real text field (no box text, no frame, a body colour "bgcolor"),
// taking its text with jbox_settext and "textcolor" with four numbers, as
// the clue window uses it. The bundle itself is tested in tests/externals/.
#pragma once

#include <stddef.h>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"

struct CommentStandin {
    t_jbox box;
    t_jrgba bgcolor;
};

inline void commentstandin_getdrawparams(CommentStandin *x, t_object *, t_jboxdrawparams *params)
{
    params->d_borderthickness = 0;
    params->d_cornersize = 0;
    params->d_boxfillcolor = x->bgcolor;
}

inline void *commentstandin_new(t_symbol *, long argc, t_atom *argv);

inline t_class *commentstandin_class()
{
    constexpr long flags = BOXFLAG_NOFRAME | BOXFLAG_TEXTFIELD | BOXFLAG_DRAWBODY | BOXFLAG_FIXWIDTH;
    static t_class *c = [] {
        t_class *made = class_new("comment", (method)commentstandin_new, (method)jbox_free, sizeof(CommentStandin),
                                  nullptr, ATOMTYPE_GIMME, 0);
        jbox_initclass(made, flags);
        class_addattr(made, (t_object *)attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr,
                                                              0, offsetof(CommentStandin, bgcolor)));
        class_addmethod(made, (method)commentstandin_getdrawparams, "getdrawparams", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

inline void *commentstandin_new(t_symbol *, long argc, t_atom *argv)
{
    constexpr long flags = BOXFLAG_NOFRAME | BOXFLAG_TEXTFIELD | BOXFLAG_DRAWBODY | BOXFLAG_FIXWIDTH;
    auto *x = (CommentStandin *)object_alloc(commentstandin_class());
    if (!x)
        return nullptr;
    x->bgcolor = {1, 1, 1, 0};
    jbox_new(&x->box, flags, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    if (t_dictionary *d = argc > 1 ? object_dictionaryarg(argc - 1, argv + 1) : nullptr)
        attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

// A box class that paints a fixed figure, for the tests of box components
// and their layers. "zunpaintbox" (in "box") takes its creation flags from
// its box dictionary's "boxflags" (its inlet and one outlet are ports to
// draw) and answers "getdrawparams" with the
// border and body the test sets on the object. Its "paint" fills far beyond
// the box in pure green, so what shows of it is what the component's clip
// lets through; with "layer" set it draws through the layer "figure"
// instead (left half red, right half green), counting the redraws.
//
//     Patcher p(patcher_json({paintbox_json("obj-1", 10, 10, 60, 20)}));
//     auto *x = (PaintBox *)jpatcher_get_firstobject(p);
#pragma once

#include <string>

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_paint.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/views/box/jbox_layer.h"
#include "jpatcherlib/views/view/patcherview_jgraphics.h"

struct PaintBox {
    t_jbox box;
    t_jboxdrawparams params;   // what "getdrawparams" answers (set by the test)
    bool own_params;           // answer with params, else keep the patcher's
    bool layer;                // draw through the layer "figure"
    long layer_draws;          // times the layer was redrawn
    long paints;               // times "paint" ran
    bool painted_with_context; // the view had a context at the last paint
    t_err layer_paint_answer;  // the last jbox_paint_layer answer
};

inline void paintbox_paint(PaintBox *x, t_object *view)
{
    x->paints++;
    t_jgraphics *g = patcherview_get_jgraphics(view);
    x->painted_with_context = g != nullptr;
    if (!g)
        return;
    t_rect r = {};
    jbox_get_rect_for_view(&x->box, view, &r);
    if (!x->layer) {
        jgraphics_set_source_rgba(g, 0, 1, 0, 1);
        jgraphics_rectangle(g, -20, -20, r.width + 40, r.height + 40);
        jgraphics_fill(g);
        return;
    }
    t_symbol *name = gensym("figure");
    if (t_jgraphics *lg = jbox_start_layer((t_object *)x, view, name, 0, 0)) {
        x->layer_draws++;
        jgraphics_set_source_rgba(lg, 1, 0, 0, 1);
        jgraphics_rectangle(lg, 0, 0, r.width / 2, r.height);
        jgraphics_fill(lg);
        jgraphics_set_source_rgba(lg, 0, 1, 0, 1);
        jgraphics_rectangle(lg, r.width / 2, 0, r.width / 2, r.height);
        jgraphics_fill(lg);
        jbox_end_layer((t_object *)x, view, name);
    }
    x->layer_paint_answer = jbox_paint_layer((t_object *)x, view, name, 0, 0);
}

inline void paintbox_getdrawparams(PaintBox *x, t_object *, t_jboxdrawparams *p)
{
    if (x->own_params)
        *p = x->params;
}

inline void *paintbox_new(t_symbol *, long argc, t_atom *argv);

inline void paintbox_free(PaintBox *x)
{
    jbox_free(&x->box);
}

inline t_class *paintbox_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunpaintbox", (method)paintbox_new, (method)paintbox_free, sizeof(PaintBox),
                                  nullptr, ATOMTYPE_GIMME, 0);
        jbox_initclass(made, 0);
        class_addmethod(made, (method)paintbox_paint, "paint", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)paintbox_getdrawparams, "getdrawparams", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

inline void *paintbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (PaintBox *)object_alloc(paintbox_class());
    if (!x)
        return nullptr;
    t_dictionary *d = argc > 1 ? object_dictionaryarg(1, argv + 1) : nullptr;
    t_atom_long flags = 0;
    dictionary_getlong(d, gensym("boxflags"), &flags);
    jbox_new(&x->box, (long)flags | BOXFLAG_DRAWFIRSTIN, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    outlet_new(x, nullptr);
    jbox_ready(&x->box);
    return x;
}

// A box dictionary element of "boxes" for the painting class.
inline std::string paintbox_json(const std::string &id, double x, double y, double w, double h, long flags = 0)
{
    paintbox_class();
    return R"({"box": {"zunclass": "zunpaintbox", "id": ")" + id + R"(", "patching_rect": [)" + std::to_string(x) +
           ", " + std::to_string(y) + ", " + std::to_string(w) + ", " + std::to_string(h) +
           R"(], "boxflags": )" + std::to_string(flags) + "}}";
}

// A new patcher (the caller frees it) made from the JSON text of its patcher
// dictionary, as a patcher file's dictionary makes one.
inline t_jpatcher *new_patcher_from_json(const std::string &json)
{
    t_dictionary *d = dictionary_new();
    dictionary_deserializeblob(d, (long)json.size(), json.c_str());
    t_atom arg;
    atom_setobj(&arg, d);
    auto *p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &arg);
    object_free(d);
    return p;
}

// A patcher of count painting boxes of 40 x 20 in rows of columns, ids
// "obj-1" on, made as a patcher file's dictionary makes one.
inline t_jpatcher *paintbox_grid_patcher(int count, int columns)
{
    std::string json = R"({"boxes": [)";
    for (int i = 0; i < count; i++)
        json += (i ? ", " : "") +
                paintbox_json("obj-" + std::to_string(i + 1), 10 + (i % columns) * 48, 10 + (i / columns) * 43, 40, 20);
    json += "]}";
    return new_patcher_from_json(json);
}

// The patcher's box of that id, or null.
inline t_jbox *box_with_id(t_jpatcher *p, const char *id)
{
    for (t_jbox *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
        if (b->b_id == gensym(id))
            return b;
    return nullptr;
}

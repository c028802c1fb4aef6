// The inlet and outlet boxes of a subpatcher: each "inlet" box gives the box
// holding the patcher one inlet whose messages come out of the inlet box's
// outlet; each "outlet" box one outlet that sends what reaches the outlet
// box's inlet. The holding box orders its ports by the x of these boxes.
// Main thread.
#pragma once

#include "jpatcherlib/patcher/box/jbox.h"

struct binbuf;

// An inlet or outlet box: the box, its port on the patcher object, its
// comment (the port's help text), its patcher and the index it last showed.
typedef struct _jinlet {
    t_jbox j_box;
    void *j_port;                // the inlet (outlet) it added to the patcher object
    struct _string *j_comment;   // owned; empty at creation
    struct _jpatcher *j_patcher;
    long j_shownindex;
} t_jinlet;

// Make and register the classes "inlet" and "outlet" in "box" (patcher
// library start-up); safe to call twice.
ZUN_EXTERN void jinlet_initclass(void);
ZUN_EXTERN void joutlet_initclass(void);
// The 1-based position of the box's port among the holding box's inlets
// (outlets); 0 outside a holding box.
ZUN_EXTERN long jinlet_getindex(t_jinlet *x);
ZUN_EXTERN long joutlet_getindex(t_jinlet *x);
// The help text of the box's own ports into text (512 bytes): the comment in
// double quotes, else the class's fixed text.
ZUN_EXTERN void jinlet_assist(t_jinlet *x, void *b, long io, long index, char *text);
ZUN_EXTERN void joutlet_assist(t_jinlet *x, void *b, long io, long index, char *text);
// The boxes' "paint" with the view's context: the port drawn in the unit
// square of the box, its number once the box is 14 units wide
// (jinlet_paint.cpp).
ZUN_EXTERN void jinlet_paint(t_jinlet *x, t_object *view);
ZUN_EXTERN void joutlet_paint(t_jinlet *x, t_object *view);
// The creation object's "comlet": keeps the atoms as the comment of the next
// inlet or outlet box made from an old-format box message. 0.
ZUN_EXTERN t_err comlet_new(t_symbol *s, long argc, t_atom *argv);

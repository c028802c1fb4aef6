/* A plug-in class for the program's tests, built as the external bundle
   zuneditprobe.zno against the API stub library only. At load-bang its box
   "zuneditprobe" looks at the patcher it sits in through the API's entries:
   it posts the patching rectangle of every box that has a scripting name,
   the two ends and the midpoints of the patcher's first cord, the patcher's
   "hittest" answers for a few points in a view of its own (unlocked, then
   locked), the "boxspan" of the cord's two boxes, the cord's "route" answer
   with the midpoints it leaves, and finally has the patcher "write" itself
   to its file. Every line starts with "zuneditprobe: ". */
#include <stddef.h>
#include <stdio.h>

#include "core/kernel/kernel.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/patcher.h"

typedef struct {
    t_object ob;
} t_zuneditprobe;

/* A stand-in for a patcher view: the three view attributes that box
   queries and hit tests read. */
typedef struct {
    t_object ob;
    t_atom_long locked;
    t_atom_long presentation;
    t_atom_long unlockedinteraction;
} t_zuneditprobeview;

static t_class *s_zuneditprobe_class;
static t_class *s_zuneditprobeview_class;

static t_symbol *box_name(t_jbox *b)
{
    t_symbol *name = b ? jbox_get_varname(b) : NULL;
    return name && name->s_name[0] ? name : gensym("none");
}

static void post_rects(t_jpatcher *p)
{
    for (t_jbox *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
        t_rect r;
        t_symbol *name = jbox_get_varname(b);
        if (!name || !name->s_name[0] || jbox_get_patching_rect(b, &r) != 0)
            continue;
        post("zuneditprobe: %s rect %g %g %g %g", name->s_name, r.x, r.y, r.width, r.height);
    }
}

static void post_midpoints(t_jpatchline *l, const char *when)
{
    double v[16];
    long n = object_attr_getdouble_array(l, gensym("midpoints"), 16, v);
    char text[256] = "";
    size_t used = 0;
    for (long i = 0; i < n && used < sizeof text; i++)
        used += (size_t)snprintf(text + used, sizeof text - used, " %g", v[i]);
    post("zuneditprobe: %s midpoints%s", when, text);
}

static void post_cord(t_jpatchline *l)
{
    double sx = 0, sy = 0, ex = 0, ey = 0;
    jpatchline_get_startpoint(l, &sx, &sy);
    jpatchline_get_endpoint(l, &ex, &ey);
    post("zuneditprobe: cord %s %ld -> %s %ld from %g %g to %g %g", box_name(jpatchline_get_box1(l))->s_name,
         jpatchline_get_outletnum(l), box_name(jpatchline_get_box2(l))->s_name, jpatchline_get_inletnum(l), sx, sy,
         ex, ey);
    post_midpoints(l, "loaded");
}

static void post_hittest(t_jpatcher *p, t_zuneditprobeview *view, double x, double y)
{
    t_pt pt = {x, y};
    long code = 0, index = -1;
    t_jbox *box = NULL;
    long err = (long)(t_ptr_int)object_method(p, gensym("hittest"), view, &pt, &code, &box, &index);
    if (code == 2 || code == 3)
        post("zuneditprobe: hittest %s %g %g: %ld code %ld index %ld box %s",
             view->locked ? "locked" : "unlocked", x, y, err, code, index, box_name(box)->s_name);
    else
        post("zuneditprobe: hittest %s %g %g: %ld code %ld box %s", view->locked ? "locked" : "unlocked", x, y,
             err, code, box_name(box)->s_name);
}

static void post_boxspan(t_jpatcher *p, t_zuneditprobeview *view, t_jpatchline *l)
{
    t_atom boxes[2];
    t_rect r = {0, 0, 0, 0};
    atom_setobj(boxes, jpatchline_get_box1(l));
    atom_setobj(boxes + 1, jpatchline_get_box2(l));
    long err = (long)(t_ptr_int)object_method(p, gensym("boxspan"), view, (t_ptr_int)2, boxes, &r);
    post("zuneditprobe: boxspan %s %s: %ld %g %g %g %g", box_name(jpatchline_get_box1(l))->s_name,
         box_name(jpatchline_get_box2(l))->s_name, err, r.x, r.y, r.width, r.height);
}

static void post_route(t_jpatchline *l)
{
    t_atom rv;
    atom_setlong(&rv, 99);
    object_method_typed(l, gensym("route"), 0, NULL, &rv);
    post("zuneditprobe: route %ld", (long)atom_getlong(&rv));
    post_midpoints(l, "routed");
}

static void zuneditprobe_loadbang(t_zuneditprobe *x, long pass)
{
    (void)pass;
    t_object *patcher = NULL;
    if (object_obex_lookup(x, gensym("#P"), &patcher) != 0 || !patcher) {
        post("zuneditprobe: no patcher");
        return;
    }
    t_jpatcher *p = (t_jpatcher *)patcher;
    t_jpatchline *l = jpatcher_get_firstline(p);
    post_rects(p);
    if (!l) {
        post("zuneditprobe: no cord");
        return;
    }
    post_cord(l);
    t_zuneditprobeview *view = (t_zuneditprobeview *)object_alloc(s_zuneditprobeview_class);
    if (!view) {
        post("zuneditprobe: no view");
        return;
    }
    post_hittest(p, view, 110.5, 162);
    post_hittest(p, view, 110.5, 62.5);
    post_hittest(p, view, 30, 140);
    view->locked = 1;
    post_hittest(p, view, 110.5, 162);
    view->locked = 0;
    post_boxspan(p, view, l);
    object_free(view);
    post_route(l);
    post("zuneditprobe: write %ld", (long)(t_ptr_int)object_method(p, gensym("write")));
}

static void *zuneditprobe_new(t_symbol *s, long ac, t_atom *av)
{
    (void)s;
    (void)ac;
    (void)av;
    return object_alloc(s_zuneditprobe_class);
}

static void add_long_attr(t_class *c, const char *name, long offset)
{
    class_addattr(c, (t_object *)attr_offset_new(name, gensym("long"), 0, NULL, NULL, offset));
}

int main(void)
{
    t_class *view = class_new("zuneditprobeview", NULL, NULL, sizeof(t_zuneditprobeview), NULL, 0);
    add_long_attr(view, "locked", offsetof(t_zuneditprobeview, locked));
    add_long_attr(view, "presentation", offsetof(t_zuneditprobeview, presentation));
    add_long_attr(view, "unlockedinteraction", offsetof(t_zuneditprobeview, unlockedinteraction));
    class_register(gensym("nobox"), view);
    s_zuneditprobeview_class = view;

    t_class *c = class_new("zuneditprobe", (method)zuneditprobe_new, NULL, sizeof(t_zuneditprobe), NULL,
                           ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)zuneditprobe_loadbang, "loadbang", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_zuneditprobe_class = c;
    return 0;
}

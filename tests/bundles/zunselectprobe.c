/* A plug-in class for the window tests of selections and box pictures,
   built as the external bundle zunselectprobe.zno against the API stub
   library only. Its object "zunselectprobe ID..." names boxes of its
   patcher by id. Every 100 ms it looks in the home folder for two cue
   files, and removes the one it acts on:
   - "zunselectprobe-select": sets its patcher's first view's
     "selectedboxes" to the named boxes and writes what reading it gives
     back, "zunselectprobe: selected ID...";
   - "zunselectprobe-image": writes the view's "getboximage" of the first
     named box to "zunselectprobe-box.png" in the home folder and writes
     "zunselectprobe: wrote W H" with the picture's size.
   It writes "zunselectprobe: no view" in a patcher without a view. Each
   line is posted and written to standard output, where a test with a
   display reads it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/files/files.h"
#include "core/kernel/kernel.h"
#include "core/sched/clock.h"
#include "jpatcherlib/graphics/jgraphics.h"
#include "jpatcherlib/patcher/patcher.h"

enum { k_most = 8 };

typedef struct {
    t_object ob;
    void *clock;
    long count;
    t_atom ids[k_most];
} t_zunselectprobe;

typedef t_jsurface *(*t_boximagefn)(t_object *view, t_object *box, const t_rect *rect);

static t_class *s_zunselectprobe_class;

static void say(const char *line)
{
    post("%s", line);
    printf("%s\n", line);
    fflush(stdout);
}

/* Whether the cue file was there; it is gone afterwards. */
static int take_cue(const char *name)
{
    char path[1024];
    const char *home = getenv("HOME");
    if (!home || snprintf(path, sizeof path, "%s/%s", home, name) >= (int)sizeof path)
        return 0;
    return remove(path) == 0;
}

static t_jpatcher *patcher_of(t_zunselectprobe *x)
{
    t_object *patcher = NULL;
    if (object_obex_lookup(x, gensym("#P"), &patcher) != 0)
        return NULL;
    return (t_jpatcher *)patcher;
}

static t_jbox *box_of(t_jpatcher *p, t_symbol *id)
{
    for (t_jbox *b = p ? jpatcher_get_firstobject(p) : NULL; b; b = jbox_get_nextobject(b))
        if (jbox_get_id(b) == id)
            return b;
    return NULL;
}

static void select_boxes(t_zunselectprobe *x, t_object *view)
{
    long ac = 0;
    t_atom *av = NULL;
    char line[512] = "zunselectprobe: selected";
    size_t used = strlen(line);
    object_attr_setvalueof(view, gensym("selectedboxes"), x->count, x->ids);
    if (object_attr_getvalueof(view, gensym("selectedboxes"), &ac, &av) == 0) {
        for (long i = 0; i < ac && used < sizeof line; i++) {
            t_symbol *id = jbox_get_id((t_jbox *)atom_getobj(av + i));
            used += (size_t)snprintf(line + used, sizeof line - used, " %s", id ? id->s_name : "?");
        }
        sysmem_freeptr(av);
    }
    say(line);
}

static void write_box_image(t_zunselectprobe *x, t_object *view)
{
    char line[256], folder[1024], name[MAX_FILENAME_CHARS];
    const char *home = getenv("HOME");
    t_jbox *box = x->count > 0 ? box_of(patcher_of(x), atom_getsym(x->ids)) : NULL;
    t_boximagefn image = (t_boximagefn)zgetfn(view, gensym("getboximage"));
    t_rect r;
    t_jsurface *s;
    short path = 0;
    if (!box || !image || jbox_get_patching_rect(box, &r) != 0) {
        say("zunselectprobe: no box to picture");
        return;
    }
    s = image(view, (t_object *)box, &r);
    if (!s) {
        say("zunselectprobe: no picture");
        return;
    }
    snprintf(folder, sizeof folder, "%s", home ? home : "");
    if (path_frompathname(folder, &path, name) != 0 ||
        jgraphics_image_surface_writepng(s, "zunselectprobe-box.png", path, 72) != 0)
        say("zunselectprobe: the picture was not written");
    else {
        snprintf(line, sizeof line, "zunselectprobe: wrote %ld %ld", jgraphics_image_surface_get_width(s),
                 jgraphics_image_surface_get_height(s));
        say(line);
    }
    jgraphics_surface_destroy(s);
}

static void zunselectprobe_tick(t_zunselectprobe *x)
{
    int select = take_cue("zunselectprobe-select");
    int picture = !select && take_cue("zunselectprobe-image");
    if (select || picture) {
        t_object *view = jpatcher_get_firstview(patcher_of(x));
        if (!view)
            say("zunselectprobe: no view");
        else if (select)
            select_boxes(x, view);
        else
            write_box_image(x, view);
    }
    clock_delay(x->clock, 100);
}

static void *zunselectprobe_new(t_symbol *s, long argc, t_atom *argv)
{
    t_zunselectprobe *x = (t_zunselectprobe *)object_alloc(s_zunselectprobe_class);
    (void)s;
    if (!x)
        return NULL;
    for (long i = 0; i < argc && x->count < k_most; i++)
        if (atom_gettype(argv + i) == ATOMTYPE_SYMBOL)
            x->ids[x->count++] = argv[i];
    x->clock = clock_new(x, (method)zunselectprobe_tick);
    clock_delay(x->clock, 100);
    return x;
}

static void zunselectprobe_free(t_zunselectprobe *x)
{
    if (x->clock)
        object_free(x->clock);
}

int main(void)
{
    t_class *c = class_new("zunselectprobe", (method)zunselectprobe_new, (method)zunselectprobe_free,
                           sizeof(t_zunselectprobe), NULL, ATOMTYPE_GIMME, 0);
    class_register(gensym("box"), c);
    s_zunselectprobe_class = c;
    return 0;
}

/* A plug-in class for the window tests of editing, built as the external
   bundle zunsaveprobe.zno against the API stub library only. Its box
   "zunsaveprobe" looks at its patcher every 100 ms and, whenever the
   patcher is dirty, has it write itself to its file ("write"), so that a
   test can read what the user's edits made of the document. Each write
   posts and prints "zunsaveprobe: wrote"; a write that fails posts
   "zunsaveprobe: write failed N" once and the probe stops looking (a
   patcher without a file would otherwise ask for a name every 100 ms).
   Each line is posted and written to standard output, where a test with a
   display reads it. */
#include <stdio.h>

#include "core/kernel/kernel.h"
#include "core/sched/clock.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/patcher.h"

typedef struct {
    t_object ob;
    void *clock;
} t_zunsaveprobe;

static t_class *s_zunsaveprobe_class;

static void say(const char *line)
{
    post("%s", line);
    printf("%s\n", line);
    fflush(stdout);
}

static t_jpatcher *patcher_of(t_zunsaveprobe *x)
{
    t_object *patcher = NULL;
    if (object_obex_lookup(x, gensym("#P"), &patcher) != 0)
        return NULL;
    return (t_jpatcher *)patcher;
}

static void zunsaveprobe_tick(t_zunsaveprobe *x)
{
    t_jpatcher *p = patcher_of(x);
    if (p && jpatcher_get_dirty(p)) {
        long err = (long)(t_ptr_int)object_method(p, gensym("write"));
        if (err) {
            char line[64];
            snprintf(line, sizeof line, "zunsaveprobe: write failed %ld", err);
            say(line);
            return;
        }
        say("zunsaveprobe: wrote");
    }
    clock_delay(x->clock, 100);
}

static void *zunsaveprobe_new(t_symbol *s, long argc, t_atom *argv)
{
    t_zunsaveprobe *x = (t_zunsaveprobe *)object_alloc(s_zunsaveprobe_class);
    (void)s;
    (void)argc;
    (void)argv;
    if (!x)
        return NULL;
    x->clock = clock_new(x, (method)zunsaveprobe_tick);
    clock_delay(x->clock, 100);
    return x;
}

static void zunsaveprobe_free(t_zunsaveprobe *x)
{
    if (x->clock)
        object_free(x->clock);
}

int main(void)
{
    t_class *c = class_new("zunsaveprobe", (method)zunsaveprobe_new, (method)zunsaveprobe_free,
                           sizeof(t_zunsaveprobe), NULL, ATOMTYPE_GIMME, 0);
    class_register(gensym("box"), c);
    s_zunsaveprobe_class = c;
    return 0;
}

/* A plug-in class for the program's tests, built as the external bundle
   zunpasteprobe.zno against the API stub library only. At load-bang its box
   "zunpasteprobe FILE" puts the bytes of the file FILE (a path name) on the
   clipboard as text and pastes them into the patcher it sits in through the
   patcher's edit controller, as Edit > Paste does; then it posts
   "zunpasteprobe: N boxes" with the patcher's box count. */
#include <stdio.h>
#include <stdlib.h>

#include "core/kernel/kernel.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/patcher.h"

typedef struct {
    t_object ob;
    t_symbol *file;
} t_zunpasteprobe;

static t_class *s_zunpasteprobe_class;

/* The file's bytes in new memory (free), with their count; null when unread. */
static char *read_all(const char *name, long *length)
{
    FILE *f = fopen(name, "rb");
    char *bytes = NULL;
    *length = 0;
    if (!f)
        return NULL;
    if (fseek(f, 0, SEEK_END) == 0 && (*length = ftell(f)) > 0 && fseek(f, 0, SEEK_SET) == 0 &&
        (bytes = (char *)malloc((size_t)*length)) && fread(bytes, 1, (size_t)*length, f) != (size_t)*length) {
        free(bytes);
        bytes = NULL;
    }
    fclose(f);
    return bytes;
}

static void zunpasteprobe_loadbang(t_zunpasteprobe *x, long pass)
{
    t_object *patcher = NULL, *clip, *controller;
    long length = 0;
    char *bytes = read_all(x->file->s_name, &length);
    t_atom flags, rv;
    (void)pass;
    if (!bytes || object_obex_lookup(x, gensym("#P"), &patcher) != 0 || !patcher) {
        post("zunpasteprobe: nothing to paste");
        free(bytes);
        return;
    }
    clip = (t_object *)object_new(gensym("nobox"), gensym("clipboard"));
    if (clip) {
        object_method(clip, gensym("setdata"), (void *)(t_ptr_int)length, (void *)(t_ptr_int)1, bytes);
        object_free(clip);
    }
    free(bytes);
    controller = jpatcher_get_controller((t_jpatcher *)patcher);
    atom_setlong(&flags, 0);
    if (controller)
        object_method_typed(controller, gensym("paste"), 1, &flags, &rv);
    post("zunpasteprobe: %ld boxes", (long)jpatcher_get_count((t_jpatcher *)patcher));
}

static void *zunpasteprobe_new(t_symbol *s, long ac, t_atom *av)
{
    t_zunpasteprobe *x = (t_zunpasteprobe *)object_alloc(s_zunpasteprobe_class);
    (void)s;
    if (x)
        x->file = ac > 0 ? atom_getsym(av) : gensym("");
    return x;
}

int main(void)
{
    t_class *c = class_new("zunpasteprobe", (method)zunpasteprobe_new, NULL, sizeof(t_zunpasteprobe), NULL,
                           ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)zunpasteprobe_loadbang, "loadbang", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_zunpasteprobe_class = c;
    return 0;
}

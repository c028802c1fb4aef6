/* A plug-in class for the program's tests, built as the external bundle
   zunundoprobe.zno against the API stub library only. Its box
   "zunundoprobe FOLDER" edits the patcher it sits in through the patcher's
   edit controller at load-bang: it keeps the patcher's dictionary as
   FOLDER/before.json, creates a box, connects a cord to it, moves a box,
   retypes one (replacing it by a box of new text) and removes one, each
   one undo step, keeps edited.json, undoes every step and keeps
   undone.json, redoes every step and keeps redone.json, and finally has the
   patcher write itself. Every line it posts starts with "zunundoprobe: ". */
#include <stddef.h>
#include <stdio.h>

#include "core/files/paths/path.h"
#include "core/kernel/kernel.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/patcher.h"

typedef struct {
    t_object ob;
    t_symbol *folder;
} t_zunundoprobe;

static t_class *s_zunundoprobe_class;

static t_atom sym_atom(const char *text)
{
    t_atom a;
    atom_setsym(&a, gensym(text));
    return a;
}

/* The patcher's dictionary, as its file holds it, written to FOLDER/NAME
   without saving the patcher (its saved state stays the loaded one). */
static void keep(t_zunundoprobe *x, t_jpatcher *p, const char *name)
{
    char filename[MAX_FILENAME_CHARS];
    short path = 0;
    t_dictionary *d = dictionary_new();
    object_method(p, gensym("appendtodictionary"), d);   /* its "patcher" entry */
    long err = path_frompathname(x->folder->s_name, &path, filename);
    if (!err)
        err = dictionary_write(d, name, path);
    object_free(d);
    post("zunundoprobe: kept %s %ld", name, err);
}

/* A typed message to the controller; its handler's result is not needed. */
static void edit(t_object *c, const char *message, long argc, t_atom *argv)
{
    t_atom rv;
    object_method_typed(c, gensym(message), argc, argv, &rv);
}

static t_dictionary *box_dictionary(const char *id, const char *text, double x, double y)
{
    t_dictionary *d = dictionary_new();
    t_atom rect[4];
    atom_setfloat(rect, x);
    atom_setfloat(rect + 1, y);
    atom_setfloat(rect + 2, 80);
    atom_setfloat(rect + 3, 20);
    dictionary_appendsym(d, gensym("zunclass"), gensym("newobj"));
    if (id)
        dictionary_appendsym(d, gensym("id"), gensym(id));
    dictionary_appendsym(d, gensym("text"), gensym(text));
    dictionary_appendatoms(d, gensym("patching_rect"), 4, rect);
    return d;
}

static void make_edits(t_object *c, t_jpatcher *p)
{
    t_jbox *made = jpatchercontroller_createobject((t_jpatchercontroller *)c, box_dictionary(NULL, "print made", 300, 40), 0);
    post("zunundoprobe: created %s", made ? jbox_get_id(made)->s_name : "nothing");

    t_dictionary *cord = dictionary_new(), *inner = dictionary_new();
    t_atom end[2];
    end[0] = sym_atom("obj-1");
    atom_setlong(end + 1, 0);
    dictionary_appendatoms(inner, gensym("source"), 2, end);
    atom_setsym(end, made ? jbox_get_id(made) : gensym("none"));
    dictionary_appendatoms(inner, gensym("destination"), 2, end);
    dictionary_appenddictionary(cord, gensym("patchline"), (t_object *)inner);
    t_atom a;
    atom_setobj(&a, cord);
    edit(c, "newlines", 1, &a);
    object_free(cord);

    t_atom move[4];
    move[0] = sym_atom("patching_rect");
    atom_setfloat(move + 1, 10);
    atom_setfloat(move + 2, 20);
    move[3] = sym_atom("obj-2");
    edit(c, "moveboxes", 4, move);

    t_dictionary *replacement = dictionary_new(), *wrapped = dictionary_new();
    t_atom boxes;
    dictionary_appenddictionary(wrapped, gensym("box"), (t_object *)box_dictionary(NULL, "print retyped", 0, 0));
    atom_setobj(&boxes, wrapped);
    dictionary_appendatoms(replacement, gensym("boxes"), 1, &boxes);
    t_atom replace[2];
    atom_setobj(replace, replacement);
    replace[1] = sym_atom("obj-3");
    edit(c, "replace", 2, replace);
    object_free(replacement);

    t_atom gone = sym_atom("obj-4");
    edit(c, "removeobjects", 1, &gone);
    post("zunundoprobe: dirty after edits %ld", (long)jpatcher_get_dirty(p));
}

static long count_steps(t_object *c, const char *step, const char *can)
{
    long n = 0;
    while (object_method(c, gensym(can)) && n < 100) {
        object_method(c, gensym(step));
        n++;
    }
    return n;
}

static void zunundoprobe_loadbang(t_zunundoprobe *x, long pass)
{
    t_object *patcher = NULL;
    (void)pass;
    if (object_obex_lookup(x, gensym("#P"), &patcher) != 0 || !patcher) {
        post("zunundoprobe: no patcher");
        return;
    }
    t_jpatcher *p = (t_jpatcher *)patcher;
    t_object *c = jpatcher_get_controller(p);
    if (!c) {
        post("zunundoprobe: no controller");
        return;
    }
    keep(x, p, "before.json");
    make_edits(c, p);
    keep(x, p, "edited.json");
    post("zunundoprobe: undid %ld", count_steps(c, "undo", "canundo"));
    post("zunundoprobe: dirty after undo %ld", (long)jpatcher_get_dirty(p));
    keep(x, p, "undone.json");
    post("zunundoprobe: redid %ld", count_steps(c, "redo", "canredo"));
    keep(x, p, "redone.json");
    post("zunundoprobe: write %ld", (long)(t_ptr_int)object_method(p, gensym("write")));
}

static void *zunundoprobe_new(t_symbol *s, long argc, t_atom *argv)
{
    t_zunundoprobe *x = (t_zunundoprobe *)object_alloc(s_zunundoprobe_class);
    (void)s;
    if (x)
        x->folder = argc > 0 ? atom_getsym(argv) : gensym("");
    return x;
}

int main(void)
{
    t_class *c = class_new("zunundoprobe", (method)zunundoprobe_new, NULL, sizeof(t_zunundoprobe), NULL,
                           ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)zunundoprobe_loadbang, "loadbang", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_zunundoprobe_class = c;
    return 0;
}

/* A table client with cells for the window tests, built as the external
   bundle zuncelltest.zno against the API stub library only. Its box
   "zuncelltest" owns a table model of two rows, 1 and 2, with the columns
   "on" (check boxes, row 1 ticked at first) and "colour" (a colour swatch
   in each row, the client answering the editor kind row by row), and writes
   on standard output what its cells send: "zuncelltest: begin COLUMN ROW",
   "zuncelltest: on ROW VALUE", "zuncelltest: colour ROW R G B A" and
   "zuncelltest: end COLUMN ROW". Every 100 ms the box looks for the file
   "zuncelltest-color" in the home folder: the box that removes it sends
   its patcher's first view the message "color" (the view's colour command,
   reached through the API), writing "zuncelltest: color". */
#include "core/kernel/kernel.h"
#include "core/sched/clock.h"
#include "jpatcherlib/patcher/dataview/jdataview.h"
#include "jpatcherlib/patcher/patcher.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct t_zuncelltest {
    t_jbox box;
    t_jdataview *dv;
    t_clock *clock;
};

t_class *s_class;
long s_on[3] = {0, 1, 0};
double s_colour[3][4] = {{0, 0, 0, 1}, {0.2, 0.4, 0.8, 1}, {0.9, 0.3, 0.1, 1}};

long row_of(void *row)
{
    long n = (long)(intptr_t)row;
    return n == 1 || n == 2 ? n : 0;
}

void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
void say(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    printf("zuncelltest: ");
    vprintf(format, ap);
    printf("\n");
    fflush(stdout);
    va_end(ap);
}

void zuncelltest_getcellvalue(t_zuncelltest *, t_symbol *col, void *row, long *count, t_atom *atoms)
{
    long n = row_of(row);
    if (col == gensym("on") && *count >= 1) {
        atom_setlong(atoms, s_on[n]);
        *count = 1;
    } else if (col == gensym("colour") && *count >= 4) {
        for (int i = 0; i < 4; i++)
            atom_setfloat(atoms + i, s_colour[n][i]);
        *count = 4;
    } else {
        *count = 0;
    }
}

void zuncelltest_getcelltext(t_zuncelltest *, t_symbol *, void *, char *text, long size)
{
    if (size > 0)
        text[0] = 0;
}

void zuncelltest_kind(t_zuncelltest *, t_symbol *, void *, long *kind, long *options)
{
    *kind = 4;
    *options = 0;
}

void zuncelltest_on(t_zuncelltest *, t_symbol *, void *row, long argc, t_atom *argv)
{
    if (argc < 1)
        return;
    s_on[row_of(row)] = (long)atom_getlong(argv);
    say("on %ld %ld", row_of(row), s_on[row_of(row)]);
}

void zuncelltest_colour(t_zuncelltest *, t_symbol *, void *row, long argc, t_atom *argv)
{
    if (argc < 4)
        return;
    for (int i = 0; i < 4; i++)
        s_colour[row_of(row)][i] = atom_getfloat(argv + i);
    double *c = s_colour[row_of(row)];
    say("colour %ld %.3f %.3f %.3f %.3f", row_of(row), c[0], c[1], c[2], c[3]);
}

void zuncelltest_begin(t_zuncelltest *, t_symbol *col, void *row)
{
    say("begin %s %ld", col->s_name, row_of(row));
}

void zuncelltest_end(t_zuncelltest *, t_symbol *col, void *row)
{
    say("end %s %ld", col->s_name, row_of(row));
}

void zuncelltest_newpatcherview(t_zuncelltest *x, t_object *view)
{
    jdataview_patchervis(x->dv, view, nullptr);
}

void zuncelltest_freepatcherview(t_zuncelltest *x, t_object *view)
{
    jdataview_patcherinvis(x->dv, view);
}

// Whether the colour command was asked for: the request file, removed.
bool take_color_request()
{
    char path[1024];
    const char *home = getenv("HOME");
    if (!home || snprintf(path, sizeof path, "%s/zuncelltest-color", home) >= (int)sizeof path)
        return false;
    return remove(path) == 0;
}

void zuncelltest_tick(t_zuncelltest *x)
{
    if (take_color_request()) {
        if (t_object *view = jpatcher_get_firstview(jbox_get_patcher(&x->box))) {
            object_method_typed(view, gensym("color"), 0, nullptr, nullptr);
            say("color");
        }
    }
    clock_delay(x->clock, 100);
}

void *zuncelltest_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (t_zuncelltest *)object_alloc(s_class);
    if (!x)
        return nullptr;
    jbox_new(&x->box, BOXFLAG_NOFRAME | BOXFLAG_GROWBOTH, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    x->dv = jdataview_new();
    jdataview_setclient(x->dv, (t_object *)x);
    jdataview_setheight(x->dv, 24);
    t_jcolumn *on = jdataview_addcolumn(x->dv, gensym("on"), nullptr, 1);
    jcolumn_setlabel(on, gensym("on"));
    jcolumn_setwidth(on, 60);
    jcolumn_setcheckbox(on, gensym("seton"));
    jcolumn_setvaluemsg(on, gensym("seton"), gensym("begin"), gensym("end"));
    t_jcolumn *colour = jdataview_addcolumn(x->dv, gensym("colour"), nullptr, 1);
    jcolumn_setlabel(colour, gensym("colour"));
    jcolumn_setwidth(colour, 100);
    jcolumn_setrowcomponentmsg(colour, gensym("colourkind"));
    jcolumn_setvaluemsg(colour, gensym("setcolour"), gensym("begin"), gensym("end"));
    jdataview_addrow(x->dv, (void *)(intptr_t)1);
    jdataview_addrow(x->dv, (void *)(intptr_t)2);
    jbox_ready(&x->box);
    x->clock = clock_new(x, (method)zuncelltest_tick);
    clock_delay(x->clock, 100);
    return x;
}

void zuncelltest_free(t_zuncelltest *x)
{
    jbox_free(&x->box);
    object_free(x->clock);
    object_free(x->dv);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int main(void)
{
    t_class *c = class_new("zuncelltest", (method)zuncelltest_new, (method)zuncelltest_free, sizeof(t_zuncelltest),
                           nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    struct Code {
        const char *name;
        method fn;
    };
    const Code code[] = {
        {"getcellvalue", (method)zuncelltest_getcellvalue}, {"getcelltext", (method)zuncelltest_getcelltext},
        {"colourkind", (method)zuncelltest_kind},           {"seton", (method)zuncelltest_on},
        {"setcolour", (method)zuncelltest_colour},          {"begin", (method)zuncelltest_begin},
        {"end", (method)zuncelltest_end},                   {"newpatcherview", (method)zuncelltest_newpatcherview},
        {"freepatcherview", (method)zuncelltest_freepatcherview},
    };
    for (const Code &m : code)
        class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_class = c;
    return 0;
}

/* A plug-in table client for the program's tests, built as the external
   bundle zundvtest.zno against the API stub library only. On "bang" its box
   "zundvtest" makes a table model through the API's table group, with three
   columns ("name", "value" numeric, "label") and 1,000 rows of its own; it
   sorts by "value" descending and posts the rows at positions 0 to 4, sorts
   by "label" ascending and posts them again, deletes every third row (with a
   repeat and a stranger) and posts the count, then frees the model. Row i
   has the value (i * 37) % 1000 and the label "k" followed by (i * 613) % 1000. */
#include "core/kernel/kernel.h"
#include "jpatcherlib/patcher/dataview/jdataview.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int k_rows = 1000;

struct t_zundvtest {
    t_object ob;
};

struct t_dvrow {
    int index;
    int value;
    char label[16];
};

t_class *s_zundvtest_class;
t_dvrow s_rows[k_rows];

void zundvtest_getcelltext(t_zundvtest *, t_symbol *col, t_dvrow *row, char *text, long size)
{
    if (col == gensym("label"))
        snprintf(text, (size_t)size, "%s", row->label);
    else if (col == gensym("name"))
        snprintf(text, (size_t)size, "row%d", row->index);
    else
        snprintf(text, (size_t)size, "%d", row->value);
}

void zundvtest_getcellvalue(t_zundvtest *, t_symbol *, t_dvrow *row, long *count, t_atom *a)
{
    if (*count < 1)
        return;
    atom_setlong(a, row->value);
    *count = 1;
}

// Posts the rows standing at positions 0 to 4.
void post_top(t_jdataview *dv, const char *what)
{
    t_dvrow *top[5] = {};
    for (t_dvrow &r : s_rows) {
        long at = jdataview_row2id(dv, &r);
        if (at >= 0 && at < 5)
            top[at] = &r;
    }
    for (int i = 0; i < 5; i++)
        if (top[i])
            post("zundvtest: %s %d: row%d value %d label %s", what, i, top[i]->index, top[i]->value, top[i]->label);
}

void zundvtest_bang(t_zundvtest *x)
{
    t_jdataview *dv = jdataview_new();
    jdataview_setclient(dv, (t_object *)x);
    jdataview_addcolumn(dv, gensym("name"), nullptr, 0);
    jcolumn_setnumeric(jdataview_addcolumn(dv, gensym("value"), nullptr, 0), 1);
    jdataview_addcolumn(dv, gensym("label"), nullptr, 0);
    std::vector<void *> rows;
    for (int i = 0; i < k_rows; i++) {
        s_rows[i].index = i;
        s_rows[i].value = (i * 37) % 1000;
        snprintf(s_rows[i].label, sizeof s_rows[i].label, "k%d", (i * 613) % 1000);
        rows.push_back(&s_rows[i]);
    }
    jdataview_addrows(dv, (long)rows.size(), rows.data());
    post("zundvtest: %ld columns, %ld rows", jdataview_getnumcolumns(dv), jdataview_getnumrows(dv));
    jdataview_sort(dv, gensym("value"), 0);
    post_top(dv, "by value");
    jdataview_sort(dv, gensym("label"), 1);
    post_top(dv, "by label");
    std::vector<void *> gone;
    for (int i = 0; i < k_rows; i += 3)
        gone.push_back(&s_rows[i]);
    gone.push_back(&s_rows[3]);
    static t_dvrow stranger;
    gone.push_back(&stranger);
    jdataview_deleterows(dv, (long)gone.size(), gone.data());
    post("zundvtest: %ld rows left", jdataview_getnumrows(dv));
    object_free(dv);
}

void *zundvtest_new(t_symbol *, long, t_atom *)
{
    return object_alloc(s_zundvtest_class);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int main(void)
{
    t_class *c = class_new("zundvtest", (method)zundvtest_new, nullptr, sizeof(t_zundvtest), nullptr,
                           ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)zundvtest_bang, "bang", 0);
    class_addmethod(c, (method)zundvtest_getcelltext, "getcelltext", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)zundvtest_getcellvalue, "getcellvalue", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_zundvtest_class = c;
    return 0;
}

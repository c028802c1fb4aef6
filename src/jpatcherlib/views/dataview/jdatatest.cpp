// The "jdatatest" box: a fixed table of five columns that tries what the
// table model offers (custom painting, numeric sorting, a check box
// column, an editor chosen per row, per-cell colours, scrolling), with
// messages that add and change columns and rows. Its rows are the numbers
// 1, 2, ... used as row pointers; the check states, the values of column
// "five" and row 2's editability are shared by every such box.
#include "jpatcherlib/views/dataview/jdatatest.h"

#include <cstdint>
#include <cstdio>
#include <map>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_paint.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/dataview/jdataview.h"
#include "jpatcherlib/views/view/patcherview_jgraphics.h"

namespace {

// Answers a table model's questions about text, value, colour, editor and painting by comparing
// the column's symbol with fixed names and reading the row pointer as a number. Most answers are
// computed from the row number; the few that can be changed live in one shared store, so a change
// made in one box is what the others answer next. The table is built when the box is made, each
// special column naming the message the model is to send back, and those names must match the
// methods registered at class set-up. Patcher messages look a column up by name and pass the
// change on to the model.
constexpr long k_boxflags = 327;

// Holds only plain members, so the memory from object_alloc needs no constructors run. The box
// comes first so that a pointer to the whole also serves as a pointer to the box.
struct t_jdatatest {
    t_jbox j_box;
    t_outlet *j_outlet;
    t_jdataview *j_dv;
    t_linklist *j_list;   // made and never used
    long j_rows;          // the last row number used
};

t_class *s_class = nullptr;

// What every jdatatest box shares.
struct Shared {
    // Rows 1 to 4 start checked; a row with no entry counts as unchecked.
    std::map<long, long> checked = {{1, 1}, {2, 1}, {3, 1}, {4, 1}};
    long five[2] = {1, 0};   // the values of rows 1 and 3 of column "five"
    bool row2editable = false;
};

// The store is built at the first call and lives until the program ends, so it outlasts each box
// and keeps its state when all of them are freed.
Shared &shared()
{
    static Shared s;
    return s;
}

long row_number(void *row)
{
    return (long)(intptr_t)row;
}

// gensym gives one symbol for each text, so comparing pointers is enough.
bool is(t_symbol *name, const char *text)
{
    return name == gensym(text);
}

// ---- Answers to the model

void jdatatest_getcelltext(t_jdatatest *, t_symbol *col, void *row, char *text, long size)
{
    long n = row_number(row);
    if (is(col, "two")) {
        // The same number that jdatatest_getcellvalue answers, so the text shown and the value
        // agree: row 3 gives 6 in both.
        snprintf(text, (size_t)size, "%d", (int)(2 * n));
        return;
    }
    // Columns other than "one" and "three" are written as 0, and so are rows after 4: row 3 of
    // "one" reads "1--3", row 7 of "three" reads "3--0".
    const int column = is(col, "one") ? 1 : is(col, "three") ? 3 : 0;
    snprintf(text, (size_t)size, "%d--%d", column, n > 4 ? 0 : (int)n);
}

void jdatatest_getcellvalue(t_jdatatest *, t_symbol *col, void *row, long *count, t_atom *atoms)
{
    long n = row_number(row);
    // Columns without a value, and the rows of "five" without one, answer
    // no atom at all rather than one left unwritten.
    if (is(col, "two")) {
        atom_setlong(atoms, 2 * n);
    } else if (is(col, "four")) {
        // The count test comes first because operator[] would add an entry for a row that was
        // merely read.
        atom_setlong(atoms, shared().checked.count(n) ? shared().checked[n] : 0);
    } else if (is(col, "five") && (n == 1 || n == 3)) {
        // Rows 1 and 3 are kept at indices 0 and 1; the same mapping is used in jdatatest_value5
        // and must stay in step with it.
        atom_setlong(atoms, shared().five[n == 1 ? 0 : 1]);
    } else {
        *count = 0;
        return;
    }
    *count = 1;
}

// Rows other than 2 can always be edited, whatever the column.
long jdatatest_getcelleditable(t_jdatatest *, t_symbol *, void *row)
{
    if (row_number(row) != 2)
        return 1;
    // Asking has an effect: each question about row 2 flips the flag before answering, so the
    // first answer is 1, the next 0, then 1 again, counted over all the boxes together.
    shared().row2editable = !shared().row2editable;
    return shared().row2editable ? 1 : 0;
}

void jdatatest_getcellcolor(t_jdatatest *, t_symbol *col, void *, long odd, t_jrgba *c)
{
    // The starting colour serves "four", "five" and columns added later. Parts are given from 0 to
    // 255 and scaled to 0 to 1 at the end.
    double r = 239, g = 211, b = 225;
    if (is(col, "one"))
        r = g = b = 198;
    else if (is(col, "two"))
        r = 215, g = 232, b = 137;
    else if (is(col, "three"))
        r = 185, g = 206, b = 226;
    // Darkens odd rows by a tenth, leaving alpha alone: the 198 of column "one" becomes 0.9 * 198
    // / 255, about 0.70, against 0.78 in the other rows.
    const double k = odd ? 0.9 : 1.0;
    *c = {k * r / 255.0, k * g / 255.0, k * b / 255.0, 1.0};
}

// Paints a cell of column "three", which names this method in make_table: a light panel under a
// black cross, the same for each row.
void jdatatest_paint3(t_jdatatest *, t_object *view, t_symbol *, void *, double width, double height, long)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    // Without a graphics context for the view there is nothing to draw on.
    if (!g)
        return;
    jgraphics_set_source_rgba(g, 0.9, 0.9, 0.9, 1.0);
    // The panel keeps a margin of 5 on each side, so a cell of 100 by 20 gets one of 90 by 10.
    jgraphics_rectangle(g, 5, 5, width - 10, height - 10);
    jgraphics_fill(g);
    jgraphics_set_source_rgba(g, 0, 0, 0, 1.0);
    jgraphics_set_line_width(g, 1);
    // The fill has used up the rectangle's path, so the stroke below draws only these two
    // diagonals, both in one go.
    jgraphics_move_to(g, 1, 1);
    jgraphics_line_to(g, width - 1, height - 1);
    jgraphics_move_to(g, width - 1, 1);
    jgraphics_line_to(g, 1, height - 1);
    jgraphics_stroke(g);
}

void jdatatest_check4(t_jdatatest *, t_symbol *, void *row, long argc, t_atom *argv)
{
    // A message without a value changes nothing. A row not yet in the map, such as an added row 5,
    // gets its entry here.
    if (argc > 0)
        shared().checked[row_number(row)] = (long)atom_getlong(argv);
}

void jdatatest_rowcomp5(t_jdatatest *, t_symbol *, void *row, long *kind, long *options)
{
    // The row number itself is the kind, so rows 1 to 4 each show a different one, row 3 asking
    // for the slider; rows added later get 0. Options stay 0, so the slider keeps its text box.
    long n = row_number(row);
    *kind = n >= 1 && n <= 4 ? n : 0;
    *options = 0;
}

void jdatatest_value5(t_jdatatest *, t_symbol *, void *row, long argc, t_atom *argv)
{
    long n = row_number(row);
    // Only these two rows have a stored value; for them the message is logged even when it carries
    // no value. Other rows are logged and nothing is kept.
    if (n == 1 || n == 3) {
        post(n == 1 ? "row one value5" : "row three value5");
        if (argc > 0)
            shared().five[n == 1 ? 0 : 1] = (long)atom_getlong(argv);
        return;
    }
    post("some other value row %lx", (unsigned long)n);
}

void jdatatest_sortdata(t_jdatatest *, t_symbol *, void *) {}

long jdatatest_sort3(t_jdatatest *, void *a, void *b)
{
    // Orders two rows by number, answering -1, 0 or 1; comparing avoids the overflow a subtraction
    // could bring.
    return row_number(a) < row_number(b) ? -1 : row_number(a) > row_number(b) ? 1 : 0;
}

void jdatatest_getdrawparams(t_jdatatest *, t_object *, t_jboxdrawparams *params)
{
    // With both alphas at 0 the box's own border and fill are invisible.
    params->d_bordercolor.alpha = 0;
    params->d_boxfillcolor.alpha = 0;
}

// ---- Views

void jdatatest_newpatcherview(t_jdatatest *x, t_object *view)
{
    // Each view given to the model here is taken back in jdatatest_freepatcherview, so the two
    // calls stay paired for each view.
    jdataview_patchervis(x->j_dv, view, nullptr);
}

void jdatatest_freepatcherview(t_jdatatest *x, t_object *view)
{
    jdataview_patcherinvis(x->j_dv, view);
}

t_err jdatatest_notify(t_jdatatest *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    return jbox_notify(&x->j_box, s, msg, sender, data);
}

// ---- Messages

t_jcolumn *column_named(t_jdatatest *x, t_symbol *name)
{
    // Null when no column has the name; callers test for it, which makes a message with an unknown
    // name do nothing.
    return jdataview_getnamedcolumn(x->j_dv, name);
}

// Arguments go by position: name, label, width, least width, greatest width, and the column to
// insert before. With five columns and no arguments the new one is named and labelled "col 6",
// with widths 100, 50 and 200.
void jdatatest_addcolumn(t_jdatatest *x, t_symbol *, long argc, t_atom *argv)
{
    char made[32];
    snprintf(made, sizeof made, "col %d", (int)(jdataview_getnumcolumns(x->j_dv) + 1));
    // An argument that is missing or not a symbol falls back to the made name, for the name and
    // the label alike.
    auto sym = [&](long i) { return argc > i && atom_gettype(argv + i) == ATOMTYPE_SYMBOL ? atom_getsym(argv + i) : gensym(made); };
    auto num = [&](long i, long def) { return argc > i ? (long)atom_getlong(argv + i) : def; };
    t_symbol *before = argc > 5 && atom_gettype(argv + 5) == ATOMTYPE_SYMBOL ? atom_getsym(argv + 5) : nullptr;
    // The column is added hidden and shown only at the end, so it does not appear before its label
    // and widths are set.
    t_jcolumn *c = jdataview_addcolumn_hidden(x->j_dv, sym(0), before, 1);
    if (!c)
        return;
    jcolumn_setlabel(c, sym(1));
    jcolumn_setwidth(c, num(2, 100));
    jcolumn_setminwidth(c, num(3, 50));
    jcolumn_setmaxwidth(c, num(4, 200));
    jcolumn_setvisible(c, 1);
}

void jdatatest_addrow(t_jdatatest *x)
{
    // The number is raised before use: after the four rows made at the start, the first added row
    // is 5.
    jdataview_addrow(x->j_dv, (void *)(intptr_t)++x->j_rows);
}

void jdatatest_colname(t_jdatatest *x)
{
    // Changes the heading only; the column keeps the name "three", by which the answers above and
    // later lookups know it.
    if (t_jcolumn *c = column_named(x, gensym("three")))
        jcolumn_setlabel(c, gensym("oof!"));
}

void jdatatest_deletecolumn(t_jdatatest *x, t_symbol *name)
{
    if (t_jcolumn *c = column_named(x, name))
        jdataview_deletecolumn(x->j_dv, c);
}

// The column setters named by message: (column name, value).
template <void (*set)(t_jcolumn *, long)> void column_setter(t_jdatatest *x, t_symbol *name, long value)
{
    // The setter is a template argument, so each use is a plain function of its own that
    // class_addmethod can register.
    if (t_jcolumn *c = column_named(x, name))
        set(c, value);
}

void jdatatest_setcolumnresizable(t_jdatatest *, t_symbol *, long) {}

void jdatatest_editcell(t_jdatatest *x, t_symbol *name, long row)
{
    // The number in the message is the row pointer itself, counted from 1.
    jdataview_editcell(x->j_dv, name, (void *)(intptr_t)row);
}

void jdatatest_scrollstuff(t_jdatatest *x)
{
    double min, max, start, size;
    // The four numbers are printed only when the call answers 0, as they are not set beforehand;
    // each direction is tested on its own.
    if (jdataview_gethorizscrollvalues(x->j_dv, &min, &max, &start, &size) == 0)
        post("horiz %.2f %.2f %.2f %.2f", min, max, start, size);
    if (jdataview_getvertscrollvalues(x->j_dv, &min, &max, &start, &size) == 0)
        post("vert %.2f %.2f %.2f %.2f", min, max, start, size);
}

void jdatatest_setscroll(t_jdatatest *x, double horizontal, double vertical)
{
    double min, max, start, size;
    // The current values are read for the sake of the size, which is handed back unchanged so that
    // only the start moves.
    if (jdataview_gethorizscrollvalues(x->j_dv, &min, &max, &start, &size) == 0)
        jdataview_sethorizscrollvalues(x->j_dv, horizontal, size);
    if (jdataview_getvertscrollvalues(x->j_dv, &min, &max, &start, &size) == 0)
        jdataview_setvertscrollvalues(x->j_dv, vertical, size);
}

void jdatatest_bang(t_jdatatest *)
{
    post("test");
}

// A key over the box (the box protocol's "key"): not used.
long jdatatest_key(t_jdatatest *, t_object *, long, long, long)
{
    post("key!");
    return 0;
}

void jdatatest_boxmouse(const char *what, t_object *view)
{
    post("%s %lx", what, (unsigned long)(uintptr_t)view);
}

void jdatatest_boxmouseenter(t_jdatatest *, t_object *view)
{
    jdatatest_boxmouse("boxmouseenter", view);
}
void jdatatest_boxmousemove(t_jdatatest *, t_object *view)
{
    jdatatest_boxmouse("boxmousemove", view);
}
void jdatatest_boxmouseleave(t_jdatatest *, t_object *view)
{
    jdatatest_boxmouse("boxmouseleave", view);
}

// ---- Making and freeing

t_jcolumn *add_column(t_jdataview *dv, const char *name, const char *label)
{
    // A null "before" names no column to insert in front of, and the column is returned for
    // further settings.
    t_jcolumn *c = jdataview_addcolumn(dv, gensym(name), nullptr, 1);
    jcolumn_setlabel(c, gensym(label));
    return c;
}

void make_table(t_jdatatest *x)
{
    t_jdataview *dv = x->j_dv;
    jdataview_setclient(dv, (t_object *)x);
    jdataview_setcolumnheaderheight(dv, 40.0);
    add_column(dv, "one", "one");
    t_jcolumn *two = add_column(dv, "two", "two");
    // Sorting by number rests on jdatatest_getcellvalue, which answers an integer for this column;
    // as text, 10 would come before 2.
    jcolumn_setnumeric(two, 1);
    jcolumn_setinitiallysorted(two, 1);
    t_jcolumn *three = add_column(dv, "three", "three");
    // The name must be one registered in jdatatest_initclass, as with "check4", "rowcomp5" and
    // "value5" below.
    jcolumn_setcustompaint(three, gensym("paint3"));
    jcolumn_setsortable(three, 0);
    jcolumn_sethideable(three, 1);
    // The box's state is read through jdatatest_getcellvalue, and a change comes back to
    // jdatatest_check4.
    jcolumn_setcheckbox(add_column(dv, "four", "checked?"), gensym("check4"));
    t_jcolumn *five = add_column(dv, "five", "five");
    // For each row "rowcomp5" picks the kind of cell, and "value5" receives what that cell sends.
    jcolumn_setrowcomponentmsg(five, gensym("rowcomp5"));
    jcolumn_setvaluemsg(five, gensym("value5"), nullptr, nullptr);
    jcolumn_setdraggable(five, 0);
    jdataview_setoverridefocus(dv, 1);
    for (long row = 1; row <= 4; row++)
        jdataview_addrow(dv, (void *)(intptr_t)row);
    // Records the last number used, so that jdatatest_addrow goes on from 5 and does not repeat a
    // row pointer.
    x->j_rows = 4;
}

void *jdatatest_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    // Tested before anything is allocated, so there is nothing to release on this way out.
    if (!d)
        return nullptr;
    auto *x = (t_jdatatest *)object_alloc(s_class);
    if (!x)
        return nullptr;
    jbox_new(&x->j_box, k_boxflags, argc, argv);
    x->j_box.b_heldobject = (t_object *)x;
    x->j_outlet = outlet_new(x, nullptr);
    x->j_list = linklist_new();
    x->j_dv = jdataview_new();
    // Needs j_dv, and runs before the box is declared ready so that the table is complete by then.
    make_table(x);
    attr_dictionary_process(x, d);
    // The box may have no patcher, in which case there is nothing to listen to; jdatatest_free
    // makes the same test when it undoes this.
    if (t_jpatcher *p = jbox_get_patcher(&x->j_box))
        jpatcher_addboxlistener(p, (t_object *)x);
    jbox_ready(&x->j_box);
    return x;
}

void jdatatest_free(t_jdatatest *x)
{
    // Done before jbox_free, while the box can still be asked for its patcher, so that the patcher
    // keeps no pointer to a freed listener.
    if (t_jpatcher *p = jbox_get_patcher(&x->j_box))
        jpatcher_removeboxlistener(p, (t_object *)x);
    jbox_free(&x->j_box);
    object_free(x->j_dv);
    object_free(x->j_list);
}

} // namespace

void jdatatest_initclass(void)
{
    // s_class is set only at the end of the registration, and a set pointer means it has been
    // done.
    if (s_class)
        return;
    // The model's class must exist before a box can call jdataview_new.
    jdataview_initclass();
    t_class *c = class_new("jdatatest", (method)jdatatest_new, (method)jdatatest_free, sizeof(t_jdatatest), nullptr,
                           ATOMTYPE_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 320. 240.");
    struct Code {
        const char *name;
        method fn;
    };
    const Code code[] = {
        {"notify", (method)jdatatest_notify},
        {"newpatcherview", (method)jdatatest_newpatcherview},
        {"freepatcherview", (method)jdatatest_freepatcherview},
        {"getcelltext", (method)jdatatest_getcelltext},
        {"getcellvalue", (method)jdatatest_getcellvalue},
        {"getcelleditable", (method)jdatatest_getcelleditable},
        {"getcellcolor", (method)jdatatest_getcellcolor},
        {"paint3", (method)jdatatest_paint3},
        {"check4", (method)jdatatest_check4},
        {"rowcomp5", (method)jdatatest_rowcomp5},
        {"value5", (method)jdatatest_value5},
        {"sortdata", (method)jdatatest_sortdata},
        {"sort3", (method)jdatatest_sort3},
        {"getdrawparams", (method)jdatatest_getdrawparams},
        {"boxmouseenter", (method)jdatatest_boxmouseenter},
        {"boxmousemove", (method)jdatatest_boxmousemove},
        {"boxmouseleave", (method)jdatatest_boxmouseleave},
        {"key", (method)jdatatest_key},
    };
    // ATOMTYPE_CANT keeps these out of reach of patcher messages: they take C pointers and are
    // called by the program itself. The messages registered after them give their argument types
    // and can be sent by a user.
    for (const Code &m : code)
        class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jdatatest_addcolumn, "addcolumn", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jdatatest_addrow, "addrow", 0);
    class_addmethod(c, (method)jdatatest_colname, "colname", 0);
    class_addmethod(c, (method)jdatatest_deletecolumn, "deletecolumn", ATOMTYPE_SYMBOL, 0);
    class_addmethod(c, (method)column_setter<jcolumn_setvisible>, "setcolumnvisible", ATOMTYPE_SYMBOL, ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)column_setter<jcolumn_setdraggable>, "setcolumndraggable", ATOMTYPE_SYMBOL,
                    ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)column_setter<jcolumn_setsortable>, "setcolumnsortable", ATOMTYPE_SYMBOL, ATOMTYPE_LONG,
                    0);
    class_addmethod(c, (method)column_setter<jcolumn_sethideable>, "setcolumnhideable", ATOMTYPE_SYMBOL, ATOMTYPE_LONG,
                    0);
    class_addmethod(c, (method)column_setter<jcolumn_setwidth>, "setcolumnwidth", ATOMTYPE_SYMBOL, ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)jdatatest_setcolumnresizable, "setcolumnresizable", ATOMTYPE_SYMBOL, ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)jdatatest_editcell, "editcell", ATOMTYPE_SYMBOL, ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)jdatatest_scrollstuff, "scrollstuff", 0);
    class_addmethod(c, (method)jdatatest_setscroll, "setscroll", ATOMTYPE_FLOAT, ATOMTYPE_FLOAT, 0);
    class_addmethod(c, (method)jdatatest_bang, "bang", 0);
    class_register(gensym("box"), c);
    s_class = c;
}

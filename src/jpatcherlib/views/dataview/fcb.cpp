// The "fcb" box: a grid of numbers, 10 rows by 10 columns at first, shown
// as a table whose cells are edited, selected one at a time, grown by rows
// and columns and read and written by messages. Rows are the numbers 1 to
// the row count used as row pointers; columns are named "c 0", "c 1" ...
// Row and column numbers from messages, and those read back from column
// names, that lie outside the grid do nothing.
#include "jpatcherlib/views/dataview/jdatatest.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/dataview/jdataview.h"

namespace {

// Holds the grid in two flat arrays of one shape, the numbers and the selection marks, and answers
// the table model's questions from them. The model calls back by message name with a column symbol
// and a row pointer; these are turned into array indices, tested against the grid and only then
// used. Messages from the patcher work on the same arrays and then tell the model what to redraw
// or add. The grid grows before the model hears of a new row or column, and nothing makes it
// smaller.
constexpr long k_boxflags = 71;

// The memory comes from object_alloc, which runs no C++ constructors, so fcb_new constructs the
// two vectors in place and fcb_free destroys them by hand. The box stays the first member so that
// a pointer to the whole is also a pointer to the box.
struct t_fcb {
    t_jbox f_box;
    t_outlet *f_outlet;
    t_jdataview *f_dv;
    long f_rows;
    long f_columns;
    std::vector<double> f_values;    // row-major: row r, column c at r * f_columns + c
    std::vector<char> f_selected;    // the same shape
};

t_class *s_class = nullptr;

bool in_grid(const t_fcb *x, long row, long column)
{
    return row >= 0 && row < x->f_rows && column >= 0 && column < x->f_columns;
}

// Makes no test of its own: with 10 columns, row 0 column 12 would give 12, which is the cell of
// row 1 column 2. Callers ask in_grid first or loop within the counts.
size_t at(const t_fcb *x, long row, long column)
{
    return (size_t)(row * x->f_columns + column);
}

// The column number of a name "c N"; -1 for a name that gives none.
long column_of(t_symbol *name)
{
    int n = -1;
    // The first character is skipped whatever it is, and %d passes over the blank, so "c 7" gives
    // 7 and "c" alone gives -1. The test for an empty name keeps s_name + 1 inside the string.
    if (!name || !name->s_name[0] || sscanf(name->s_name + 1, "%d", &n) != 1)
        return -1;
    return n;
}

// Row pointer n is array row n - 1.
long row_of(void *row)
{
    // A null pointer becomes -1, which in_grid refuses.
    return (long)(intptr_t)row - 1;
}

// The inverse of row_of; the added 1 keeps array row 0 from becoming a null pointer.
void *row_pointer(long row)
{
    return (void *)(intptr_t)(row + 1);
}

t_symbol *column_name(long column)
{
    char name[32];
    snprintf(name, sizeof name, "c %ld", column);
    return gensym(name);
}

void add_column(t_fcb *x, long column)
{
    t_jcolumn *c = jdataview_addcolumn(x->f_dv, column_name(column), nullptr, 1);
    jcolumn_setlabel(c, column_name(column));
    jcolumn_setsortable(c, 0);
    jcolumn_sethideable(c, 0);
    jcolumn_setdraggable(c, 0);
    // Edits in the column arrive at fcb_setcellvalue under this name, so it must match the one
    // registered in fcb_initclass.
    jcolumn_setvaluemsg(c, gensym("setcellvalue"), nullptr, nullptr);
}

// Keeps at most one cell marked by clearing the whole grid first. The cell must lie in the grid,
// and the redraw is left to the caller.
void select_only(t_fcb *x, long row, long column)
{
    std::fill(x->f_selected.begin(), x->f_selected.end(), 0);
    x->f_selected[at(x, row, column)] = 1;
}

// ---- Answers to the model

void fcb_getcelltext(t_fcb *x, t_symbol *col, void *row, char *text, long size)
{
    long r = row_of(row), c = column_of(col);
    // Outside the grid the buffer stays as the caller passed it; inside, 20 is shown as "20.00".
    if (in_grid(x, r, c))
        snprintf(text, (size_t)size, "%.2f", x->f_values[at(x, r, c)]);
}

// Answers the integer 0 for each cell; the number on display comes from fcb_getcelltext.
void fcb_getcellvalue(t_fcb *, t_symbol *, void *, long *count, t_atom *atoms)
{
    atom_setlong(atoms, 0);
    *count = 1;
}

void fcb_getcellcolor(t_fcb *x, t_symbol *col, void *row, long, t_jrgba *colour)
{
    long r = row_of(row), c = column_of(col);
    // The selection colour wins over the stripes. Without it, array row 0 counts as row 1 and gets
    // 1.0, with red 0.9 in column 1; array row 1 gets 0.8, with red 0.7 there.
    if (in_grid(x, r, c) && x->f_selected[at(x, r, c)]) {
        *colour = {0.67, 0.67, 0.67, 1.0};
        return;
    }
    // Odd row numbers (counted from 1) are white, even ones light grey,
    // with less red in the odd columns.
    const double grey = (r + 1) & 1 ? 1.0 : 0.8;
    *colour = {(c & 1) ? grey - 0.1 : grey, grey, grey, 1.0};
}

void fcb_setcellvalue(t_fcb *x, t_symbol *col, void *row, long argc, t_atom *argv)
{
    long r = row_of(row), c = column_of(col);
    // Only a float atom is stored; an integer atom leaves the cell as it was.
    if (argc > 0 && atom_gettype(argv) == ATOMTYPE_FLOAT && in_grid(x, r, c))
        x->f_values[at(x, r, c)] = atom_getfloat(argv);
}

void fcb_selected(t_fcb *x, t_symbol *col, void *row)
{
    long r = row_of(row), c = column_of(col);
    if (!in_grid(x, r, c) || x->f_selected[at(x, r, c)])
        return;
    // Must be found before select_only wipes the old mark. The row is redrawn here only when the
    // selection moves within it; a move from another row asks for no redraw here.
    bool sameRow = false;
    for (long i = 0; i < x->f_columns; i++)
        sameRow = sameRow || x->f_selected[at(x, r, i)];
    select_only(x, r, c);
    if (sameRow)
        jdataview_redrawrow(x->f_dv, row);
}

// ---- Views

void fcb_newpatcherview(t_fcb *x, t_object *view)
{
    jdataview_patchervis(x->f_dv, view, nullptr);
}

void fcb_freepatcherview(t_fcb *x, t_object *view)
{
    jdataview_patcherinvis(x->f_dv, view);
}

t_err fcb_notify(t_fcb *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    return jbox_notify(&x->f_box, s, msg, sender, data);
}

// ---- Messages

// Grows the grid to rows by columns; the cells there keep their values and
// selection, the new ones are 0 and not selected.
void grow(t_fcb *x, long rows, long columns)
{
    // A new column count moves nearly every cell, so the arrays are rebuilt rather than resized:
    // going from 10 to 11 columns, row 1 column 0 moves from index 10 to 11.
    std::vector<double> values((size_t)(rows * columns), 0.0);
    std::vector<char> selected((size_t)(rows * columns), 0);
    // Runs over the old counts, so neither new count may be smaller than the old one, or the copy
    // would write past the new arrays.
    for (long r = 0; r < x->f_rows; r++)
        for (long c = 0; c < x->f_columns; c++) {
            values[(size_t)(r * columns + c)] = x->f_values[at(x, r, c)];
            selected[(size_t)(r * columns + c)] = x->f_selected[at(x, r, c)];
        }
    x->f_values.swap(values);
    x->f_selected.swap(selected);
    // The counts change only after the copy, because at() reads the old cells with the old column
    // count.
    x->f_rows = rows;
    x->f_columns = columns;
}

void fcb_addrow(t_fcb *x)
{
    grow(x, x->f_rows + 1, x->f_columns);
    // After grow the last array row is the new one: from 10 rows it is row 10, passed to the model
    // as pointer 11.
    jdataview_addrow(x->f_dv, row_pointer(x->f_rows - 1));
}

void fcb_addcolumn(t_fcb *x)
{
    grow(x, x->f_rows, x->f_columns + 1);
    add_column(x, x->f_columns - 1);
}

void fcb_deleterow(t_fcb *, long) {}
void fcb_deletecolumn(t_fcb *, long) {}

// Two numbers, row and column from 0, send out row, column and value and select the cell; a third
// number is stored in the cell instead, with no output and no change of selection.
void fcb_list(t_fcb *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 2)
        return;
    const long r = (long)atom_getlong(argv), c = (long)atom_getlong(argv + 1);
    if (!in_grid(x, r, c))
        return;
    if (argc == 2) {
        t_atom out[3];
        atom_setlong(out, r);
        atom_setlong(out + 1, c);
        atom_setfloat(out + 2, x->f_values[at(x, r, c)]);
        // Whatever the output sets off may send messages back to this box; row and column stay
        // valid because the grid never shrinks.
        outlet_list(x->f_outlet, nullptr, 3, out);
        select_only(x, r, c);
    } else {
        x->f_values[at(x, r, c)] = atom_getfloat(argv + 2);
    }
    jdataview_redrawrow(x->f_dv, row_pointer(r));
}

void fcb_setcell(t_fcb *x, t_symbol *s, long argc, t_atom *argv)
{
    // With at least three atoms fcb_list always takes its storing branch, so this message never
    // selects or outputs.
    if (argc >= 3)
        fcb_list(x, s, argc, argv);
}

void fcb_setscroll(t_fcb *x, long vertical, long horizontal)
{
    if (jdataview_setscrollvisible(x->f_dv, vertical, horizontal) == 0)
        post("scroller call succeeded");
    else
        post("scroller call problematic");
}

void fcb_bang(t_fcb *) {}

// ---- Making and freeing

void *fcb_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = (t_fcb *)object_alloc(s_class);
    if (!x)
        return nullptr;
    new (&x->f_values) std::vector<double>();
    new (&x->f_selected) std::vector<char>();
    jbox_new(&x->f_box, k_boxflags, argc, argv);
    x->f_box.b_heldobject = (t_object *)x;
    x->f_outlet = outlet_new(x, nullptr);
    // Zero counts make the first grow copy nothing out of the still empty vectors.
    x->f_rows = x->f_columns = 0;
    grow(x, 10, 10);
    // Row 3 column 4, for example, starts as 32.
    for (long r = 0; r < x->f_rows; r++)
        for (long c = 0; c < x->f_columns; c++)
            x->f_values[at(x, r, c)] = (double)(r * c) + 20.0;
    attr_dictionary_process(x, d);
    // The model is made and filled after the grid has its values, so a cell it asks about already
    // exists.
    x->f_dv = jdataview_new();
    jdataview_setclient(x->f_dv, (t_object *)x);
    jdataview_setcustomselectcolor(x->f_dv, 1);
    jdataview_setborderthickness(x->f_dv, 1);
    for (long c = 0; c < x->f_columns; c++)
        add_column(x, c);
    for (long r = 0; r < x->f_rows; r++)
        jdataview_addrow(x->f_dv, row_pointer(r));
    jbox_ready(&x->f_box);
    return x;
}

void fcb_free(t_fcb *x)
{
    jbox_free(&x->f_box);
    if (x->f_dv)
        object_free(x->f_dv);
    // The vectors go last, after the model that reads them through this client.
    x->f_values.~vector();
    x->f_selected.~vector();
}

} // namespace

void fcb_initclass(void)
{
    if (s_class)
        return;
    jdataview_initclass();
    t_class *c = class_new("fcb", (method)fcb_new, (method)fcb_free, sizeof(t_fcb), nullptr, ATOMTYPE_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
    struct Code {
        const char *name;
        method fn;
    };
    const Code code[] = {
        {"notify", (method)fcb_notify},
        {"newpatcherview", (method)fcb_newpatcherview},
        {"freepatcherview", (method)fcb_freepatcherview},
        {"getcelltext", (method)fcb_getcelltext},
        {"getcellvalue", (method)fcb_getcellvalue},
        {"getcellcolor", (method)fcb_getcellcolor},
        {"setcellvalue", (method)fcb_setcellvalue},
        {"selected", (method)fcb_selected},
    };
    // ATOMTYPE_CANT marks methods called from C with their own arguments, which a patcher message
    // cannot reach.
    for (const Code &m : code)
        class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)fcb_addrow, "addrow", 0);
    class_addmethod(c, (method)fcb_addcolumn, "addcolumn", 0);
    class_addmethod(c, (method)fcb_deleterow, "deleterow", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)fcb_deletecolumn, "deletecolumn", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)fcb_list, "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)fcb_setcell, "setcell", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)fcb_setscroll, "setscroll", ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)fcb_bang, "bang", 0);
    class_register(gensym("box"), c);
    s_class = c;
}

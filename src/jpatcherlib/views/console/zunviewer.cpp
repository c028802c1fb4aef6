// The console's table box "zunviewer": its class and attributes, its table
// model with the three columns, the batches of new rows, and its answers to
// the model (cell texts and values, tooltips, colours by kind, clues, the
// double-click that shows a row's poster, the container's size).
#include "jpatcherlib/views/console/zunviewer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <unordered_set>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/jrgba.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/views/console/jzunwindow_internal.h"
#include "jpatcherlib/views/console/reveal_seam.h"

namespace {

t_class *s_zunviewer_class = nullptr;
// The viewer made last, set at the end of zunviewer_new. Freeing that viewer sets it to null even
// if an older one still lives; freeing an older one leaves it alone.
t_zunviewer *s_current = nullptr;

// Box flags of the viewer: no frame, sized both ways, takes the focus.
constexpr long k_boxflags = BOXFLAG_NOFRAME | BOXFLAG_GROWBOTH | BOXFLAG_CANHILITE;
constexpr long k_classflags = BOXFLAG_COLOR | BOXFLAG_FONTATTRS | 0x100000;

struct Syms {
    t_symbol *order = gensym("order");
    t_symbol *object = gensym("object");
    t_symbol *message = gensym("message");
    t_symbol *empty = gensym("");
};

// The symbols are made on the first call, not while the library loads, so gensym does not run
// before something here needs a name.
const Syms &syms()
{
    static const Syms s;
    return s;
}

// The drain passes on whatever jzunwindow_viewer gave it, which may be null; rows then go to the
// viewer made last, and the callers still have to test the result for null.
t_zunviewer *viewer_or_current(t_zunviewer *x)
{
    return x ? x : s_current;
}

// Copies text into a buffer of size bytes, cut on a character boundary.
void copy_cut(const std::string &text, char *out, long size)
{
    if (!out || size <= 0)
        return;
    // One byte is held back for the terminating zero. With size 4 and the text "abé" (four bytes
    // in UTF-8) the limit is 3, which falls inside the "é", so the cut moves back to 2 and the
    // buffer holds "ab".
    size_t n = postrow_utf8_cut(text.c_str(), text.size(), (size_t)size - 1);
    memcpy(out, text.data(), n);
    out[n] = 0;
}

// ---- The client's answers

void zunviewer_getcelltext(t_zunviewer *, t_symbol *colname, t_postrow *row, char *text, long maxlen)
{
    if (!row)
        return;
    if (colname == syms().object)
        copy_cut(row->p_name ? row->p_name->s_name : "", text, maxlen);
    else if (colname == syms().message)
        copy_cut(row->p_text, text, maxlen);
}

// count goes both ways: on entry the room in a, on return the number of atoms written. The order
// column answers with a number; other columns set the count to 0 and have their text from
// zunviewer_getcelltext.
void zunviewer_getcellvalue(t_zunviewer *, t_symbol *colname, t_postrow *row, long *count, t_atom *a)
{
    if (!row || !count)
        return;
    if (colname != syms().order || *count < 1) {
        *count = 0;
        return;
    }
    atom_setlong(a, (t_atom_long)row->p_order);
    *count = 1;
}

void zunviewer_getcelltooltip(t_zunviewer *, t_symbol *colname, t_postrow *row, t_rect *cell, char *text,
                              long maxlen)
{
    // Emptied before any test, so that each early return leaves an empty tooltip and not what the
    // buffer held before.
    if (text && maxlen > 0)
        text[0] = 0;
    if (!row || colname != syms().message || !cell)
        return;
    t_jfont *font = jfont_create(jzunwindow_fontname()->s_name, JGRAPHICS_FONT_SLANT_NORMAL,
                                 JGRAPHICS_FONT_WEIGHT_NORMAL, jzunwindow_fontsize());
    double width = 0, height = 0;
    if (font) {
        jfont_text_measure(font, row->p_text.c_str(), &width, &height);
        jfont_destroy(font);
    }
    // A tooltip is given when the message does not fit its cell less 4 pixels: in a cell 250 wide,
    // a text measuring 247 gets one and a text of 246 does not. Without a font the width stays 0,
    // so there is none.
    if (width > cell->width - 4)
        copy_cut(row->p_text, text, maxlen);
}

void zunviewer_getcellmenu(t_zunviewer *, t_symbol *, t_postrow *, long *, t_atom *, char **) {}

t_object *zunviewer_getrowobject(t_zunviewer *, t_postrow *row)
{
    return (t_object *)row;
}

// Kinds 1, 2 and 3 have a colour of their own; other kinds alternate between the two plain
// colours. Odd rows of a coloured kind are darkened by division: with z_darken at 0.07 a component
// of 1 becomes about 0.935 and 0.75 about 0.701. Alpha is left as it is.
void zunviewer_getrowcolor(t_zunviewer *x, t_postrow *row, long odd, t_jrgba *c)
{
    if (!row || !c)
        return;
    const t_jrgba *kinds[] = {nullptr, &x->z_frgba3, &x->z_frgba4, &x->z_frgba5};
    // This test also guards the index into kinds, whose entry 0 is null and must not be
    // dereferenced.
    if (row->p_kind < 1 || row->p_kind > 3) {
        *c = odd ? x->z_frgba : x->z_brgba;
        return;
    }
    *c = *kinds[row->p_kind];
    if (odd) {
        double d = 1 + x->z_darken;
        c->red /= d;
        c->green /= d;
        c->blue /= d;
    }
}

void zunviewer_selected(t_zunviewer *, t_symbol *, t_postrow *) {}

void zunviewer_doubleclick(t_zunviewer *, t_symbol *, t_postrow *row)
{
    // The row holds its poster weakly, so the pointer is taken through the liveness check. A freed
    // poster, a row without one or an empty seam slot makes the double-click do nothing.
    t_object *o = postrow_object(row);
    if (auto show = reveal_seam().object_show; o && show)
        show(1, &o);
}

void zunviewer_columnclue(t_zunviewer *, t_jcolumn *c, long, t_symbol **name, t_symbol **text, char *isclue)
{
    if (!c)
        return;
    *name = gensym("zunwindow");
    *text = jcolumn_getname(c);
    *isclue = 1;
}

void zunviewer_cellclue(t_zunviewer *, t_symbol *colname, t_postrow *row, t_symbol **name, t_symbol **text,
                        char *isclue, char *usertext)
{
    if (!row)
        return;
    *usertext = 0;
    *isclue = 0;
    // The clue names the poster while it lives and is empty afterwards, whereas the cell itself
    // goes on showing the name stored in the row.
    if (colname == syms().object) {
        *name = gensym("Name of Object Posting Message");
        *text = postrow_object(row) ? row->p_name : syms().empty;
    } else if (colname == syms().message) {
        *name = gensym("Message");
        *text = gensym(row->p_text.c_str());
    } else if (colname == syms().order) {
        *name = gensym("zunwindow");
        *text = gensym("ordercell");
        *isclue = 1;
    }
}

long zunviewer_containersizechange(t_zunviewer *x, double cw, double ch, double *width, double *height, long right,
                                   long bottom)
{
    jdataview_containersizechange((t_object *)x, cw, ch, width, height, right, bottom);
    return 1;
}

void zunviewer_newpatcherview(t_zunviewer *x, t_object *view)
{
    if (x->z_dv)
        jdataview_patchervis(x->z_dv, view, (t_object *)x);
}

void zunviewer_freepatcherview(t_zunviewer *x, t_object *view)
{
    if (x->z_dv)
        jdataview_patcherinvis(x->z_dv, view);
}

t_err zunviewer_notify(t_zunviewer *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    return jbox_notify(&x->z_box, s, msg, sender, data);
}

// The attribute keeps the fraction but the model gets whole pixels: 14.6 is stored as 14.6 and
// passed on as 14. Without an argument the old height stays and an error is returned.
t_err zunviewer_setrowheight(t_zunviewer *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_GENERIC;
    x->z_rowheight = atom_getfloat(av);
    if (x->z_dv)
        jdataview_setheight(x->z_dv, (long)x->z_rowheight);
    return ERR_NONE;
}

// ---- Making and freeing

void make_columns(t_jdataview *dv)
{
    struct Column {
        const char *name;
        const char *label;
        long width, min, max;
        bool hideable, hidden, numeric;
    };
    // The names are the keys by which the cell answers tell columns apart, so they must match
    // those in Syms. The order column starts hidden, and the message column is the one that cannot
    // be hidden.
    static const Column columns[] = {
        {"order", "#", 35, 20, 100, true, true, true},
        {"object", "Object", 50, 35, 500, true, false, false},
        {"message", "Message", 250, 35, 2000, false, false, false},
    };
    for (const Column &k : columns) {
        t_symbol *name = gensym(k.name);
        t_jcolumn *c = k.hidden ? jdataview_addcolumn_hidden(dv, name, nullptr, 1)
                                : jdataview_addcolumn(dv, name, nullptr, 1);
        jcolumn_setlabel(c, gensym(k.label));
        jcolumn_setwidth(c, k.width);
        jcolumn_setminwidth(c, k.min);
        jcolumn_setmaxwidth(c, k.max);
        jcolumn_sethideable(c, k.hideable);
        jcolumn_setnumeric(c, k.numeric);
        jcolumn_setcellcluemsg(c, gensym("cellclue"));
    }
}

// Copies the font, row height and selection colour out of the box, so it has to run after the
// attributes are read. When it returns null the viewer still exists and keeps rows without showing
// them, which is why z_dv is tested before use throughout.
t_jdataview *make_model(t_zunviewer *x)
{
    t_jdataview *dv = jdataview_new();
    if (!dv)
        return nullptr;
    jdataview_setusecharheightfont(dv, 1);
    jdataview_setclient(dv, (t_object *)x);
    jdataview_setautosizeright(dv, 1);
    jdataview_setautosizebottom(dv, 1);
    jdataview_setautosizerightcolumn(dv, 1);
    jdataview_setfontname(dv, x->z_box.b_fontname);
    jdataview_setfontsize(dv, x->z_box.b_fontsize);
    jdataview_setheight(dv, (long)x->z_rowheight);
    jdataview_setselectcolor(dv, &x->z_frgba2);
    jdataview_setdragenabled(dv, 0);
    jdataview_setcanselectmultiple(dv, 1);
    jdataview_setcolumnheadercluemsg(dv, gensym("columnclue"));
    jdataview_setenabledeletekey(dv, 1);
    jdataview_setusesystemfont(dv, 0);
    jdataview_setscrollvisible(dv, 1, 0);
    make_columns(dv);
    return dv;
}

void *zunviewer_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = (t_zunviewer *)object_alloc(s_zunviewer_class);
    if (!x)
        return nullptr;
    // object_alloc runs no C++ constructors, so the vectors are constructed in place here, before
    // any code can use them; zunviewer_free destroys them by hand to match.
    new (&x->z_rows) std::vector<t_postrow *>();
    new (&x->z_batch) std::vector<t_postrow *>();
    jbox_new(&x->z_box, k_boxflags, argc, argv);
    x->z_box.b_heldobject = (t_object *)x;
    // These defaults come before attr_dictionary_process, so that values saved in the dictionary
    // replace them. Set later, they would overwrite the saved ones.
    x->z_darken = 0.07;
    x->z_brgba = {1, 1, 1, 1};
    x->z_frgba = {0.96, 0.96, 0.96, 1};
    x->z_frgba2 = {0.65, 0.67, 0.75, 1};
    x->z_frgba3 = {1, 0.75, 0.74, 1};
    x->z_frgba4 = {1, 0.87, 0.70, 1};
    x->z_frgba5 = {0.76, 0.87, 1, 1};
    x->z_rowheight = 14;
    attr_dictionary_process(x, d);
    x->z_dv = make_model(x);
    x->z_batch.reserve(ZUNVIEWER_BATCH);
    jbox_ready(&x->z_box);
    s_current = x;
    return x;
}

// The list is emptied before the first row is freed, because freeing a row calls back into the
// console through jzunwindow_rowfreed. Code reached from there finds an empty list and no pointers
// to freed rows.
void free_rows(std::vector<t_postrow *> &rows)
{
    std::vector<t_postrow *> doomed;
    doomed.swap(rows);
    for (t_postrow *r : doomed)
        object_free(r);
}

void zunviewer_free(t_zunviewer *x)
{
    // Done first, so that a call with a null viewer made during the teardown no longer reaches
    // this one.
    if (s_current == x)
        s_current = nullptr;
    jbox_free(&x->z_box);
    // The model goes before the rows, since it was handed pointers to them. z_batch holds a second
    // pointer to rows that z_rows owns, so it is just cleared; freeing through both would free a
    // row twice.
    if (x->z_dv)
        object_free(x->z_dv);
    x->z_dv = nullptr;
    x->z_batch.clear();
    free_rows(x->z_rows);
    x->z_rows.~vector();
    x->z_batch.~vector();
}

// Describes four consecutive doubles at the offset, in the order red, green, blue, alpha. The
// default text repeats the numbers written in zunviewer_new, so a changed colour has to be changed
// in both places.
void add_colour(t_class *c, const char *name, size_t offset, const char *value)
{
    class_addattr(c, (t_object *)attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr,
                                                       (method)jgraphics_attr_setrgba, 0, (long)offset));
    class_attr_addattr_parse(c, name, "paint", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, name, "default", gensym("float64"), 0, value);
}

void add_attributes(t_class *c)
{
    class_addattr(c, (t_object *)attr_offset_new("dv", gensym("object"), ATTRFLAG_NOSET | ATTRFLAG_USER_NOSET,
                                                 nullptr, nullptr, offsetof(t_zunviewer, z_dv)));
    add_colour(c, "brgba", offsetof(t_zunviewer, z_brgba), "1. 1. 1. 1.");
    add_colour(c, "frgba", offsetof(t_zunviewer, z_frgba), "0.96 0.96 0.96 1.");
    add_colour(c, "frgba2", offsetof(t_zunviewer, z_frgba2), "0.65 0.67 0.75 1.");
    add_colour(c, "frgba3", offsetof(t_zunviewer, z_frgba3), "1. 0.75 0.74 1.");
    add_colour(c, "frgba4", offsetof(t_zunviewer, z_frgba4), "1. 0.87 0.70 1.");
    add_colour(c, "frgba5", offsetof(t_zunviewer, z_frgba5), "0.76 0.87 1. 1.");
    class_addattr(c, (t_object *)attr_offset_new("rowheight", gensym("float64"), 0, nullptr,
                                                 (method)zunviewer_setrowheight, offsetof(t_zunviewer, z_rowheight)));
    class_attr_addattr_parse(c, "rowheight", "default", gensym("float64"), 0, "14");
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
}

void add_messages(t_class *c)
{
    struct Message {
        const char *name;
        method fn;
    };
    // Each function is called with untyped C arguments, so nothing checks its parameters against
    // what the sender passes. A changed signature here must be matched where the message is sent.
    const Message messages[] = {
        {"notify", (method)zunviewer_notify},
        {"newpatcherview", (method)zunviewer_newpatcherview},
        {"freepatcherview", (method)zunviewer_freepatcherview},
        {"containersizechange", (method)zunviewer_containersizechange},
        {"getcelltext", (method)zunviewer_getcelltext},
        {"getcellvalue", (method)zunviewer_getcellvalue},
        {"getcelltooltip", (method)zunviewer_getcelltooltip},
        {"getcellmenu", (method)zunviewer_getcellmenu},
        {"getrowobject", (method)zunviewer_getrowobject},
        {"getrowcolor", (method)zunviewer_getrowcolor},
        {"selected", (method)zunviewer_selected},
        {"doubleclick", (method)zunviewer_doubleclick},
        {"columnclue", (method)zunviewer_columnclue},
        {"cellclue", (method)zunviewer_cellclue},
    };
    for (const Message &m : messages)
        class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
}

} // namespace

void zunviewer_initclass(void)
{
    if (s_zunviewer_class)
        return;
    postrow_initclass();
    jdataview_initclass();
    t_class *c = class_new("zunviewer", (method)zunviewer_new, (method)zunviewer_free, sizeof(t_zunviewer), nullptr,
                           ATOMTYPE_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, k_classflags);
    add_attributes(c);
    add_messages(c);
    class_register(gensym("box"), c);
    s_zunviewer_class = c;
}

t_zunviewer *zunviewer_current(void)
{
    return s_current;
}

// The row enters two lists: z_rows, which owns it, and z_batch, which waits to be handed to the
// model. A caller that needs the row on screen at once must force a flush; the drain does so at
// the end of each pass.
t_postrow *zunviewer_addrow(t_zunviewer *x, t_object *object, t_symbol *name, const char *text, long kind)
{
    x = viewer_or_current(x);
    if (!x)
        return nullptr;
    t_postrow *row = postrow_new((t_object *)x, object, name, text, kind);
    if (!row)
        return nullptr;
    // Replaces the process-wide count given by postrow_new with the row's place in this viewer's
    // list, starting from 0, and again from 0 after zunviewer_clearall.
    row->p_order = (long)x->z_rows.size();
    x->z_rows.push_back(row);
    x->z_batch.push_back(row);
    if ((long)x->z_batch.size() >= ZUNVIEWER_BATCH)
        zunviewer_flushrows(x, 0);
    return row;
}

void zunviewer_appendtorow(t_zunviewer *x, t_postrow *row, const char *text)
{
    x = viewer_or_current(x);
    // The row may still be in the batch and unknown to the model, so the batch is handed over
    // before a redraw of that row is asked for.
    if (x)
        zunviewer_flushrows(x, 1);
    postrow_append(row, text);
    if (x && x->z_dv)
        jdataview_redrawrow(x->z_dv, row);
}

// Without force a batch below ZUNVIEWER_BATCH is left to grow, so that many rows reach the model
// in one call.
void zunviewer_flushrows(t_zunviewer *x, long force)
{
    x = viewer_or_current(x);
    if (!x || x->z_batch.empty() || (!force && (long)x->z_batch.size() < ZUNVIEWER_BATCH))
        return;
    // The batch is taken out before the model is called, so rows added during those calls start a
    // new batch and are not lost or added twice. Without a model the batch is dropped, but its
    // rows stay in z_rows and are freed with it.
    std::vector<t_postrow *> batch;
    batch.swap(x->z_batch);
    x->z_batch.reserve(ZUNVIEWER_BATCH);
    if (!x->z_dv)
        return;
    // The early return on an empty batch makes back() valid here. Showing the last row keeps the
    // newest line in view.
    jdataview_addrows(x->z_dv, (long)batch.size(), (void **)batch.data());
    jdataview_showrow(x->z_dv, batch.back());
}

// rows is an array of distinct rows ended by a null, the form zunviewer_displayrows returns. The
// rows are freed, but the array stays the caller's.
void zunviewer_deleterows(t_zunviewer *x, void **rows)
{
    if (!x || !rows || !rows[0])
        return;
    long count = 0;
    while (rows[count])
        count++;
    // A set keeps the two passes below linear in the number of rows, where searching the array for
    // each row would be slow for a large selection in a long list.
    std::unordered_set<void *> doomed(rows, rows + count);
    auto gone = [&](t_postrow *r) { return doomed.count(r) != 0; };
    x->z_rows.erase(std::remove_if(x->z_rows.begin(), x->z_rows.end(), gone), x->z_rows.end());
    // A row that is still waiting has to leave the batch too, or the next flush would hand the
    // model a freed row.
    x->z_batch.erase(std::remove_if(x->z_batch.begin(), x->z_batch.end(), gone), x->z_batch.end());
    if (x->z_dv) {
        jdataview_deleterows(x->z_dv, count, rows);
        jdataview_selectnone(x->z_dv);
    }
    // Freed last, when neither the lists nor the model refer to the rows any more.
    for (long i = 0; i < count; i++)
        object_free(rows[i]);
}

void zunviewer_clearall(t_zunviewer *x)
{
    if (!x)
        return;
    // The model lets go of its rows before free_rows frees them.
    if (x->z_dv) {
        jdataview_selectall(x->z_dv);
        jdataview_clear(x->z_dv);
    }
    x->z_batch.clear();
    free_rows(x->z_rows);
}

// Lists the rows in the order the model shows them, which sorting can make different from z_rows.
// Rows still in the batch are not included. The caller frees the array with sysmem_freeptr; null
// means there are no rows or no memory.
void **zunviewer_displayrows(t_zunviewer *x)
{
    long n = x && x->z_dv ? jdataview_getnumrows(x->z_dv) : 0;
    if (n <= 0)
        return nullptr;
    // One cleared slot more than there are rows gives the ending null: 3 rows take 4 pointers.
    auto **rows = (void **)sysmem_newptrclear((n + 1) * (long)sizeof(void *));
    if (!rows)
        return nullptr;
    for (long i = 0; i < n; i++)
        rows[i] = jdataview_id2row(x->z_dv, i);
    return rows;
}

// The three settings are independent: a null name, or a size or row height of 0 or less, leaves
// that one as it is. Box and model each keep their own font, so both are told.
void zunviewer_setfont(t_zunviewer *x, t_symbol *name, double size, long rowheight)
{
    if (!x)
        return;
    if (name) {
        jbox_set_fontname(&x->z_box, name);
        if (x->z_dv)
            jdataview_setfontname(x->z_dv, name);
    }
    if (size > 0) {
        jbox_set_fontsize(&x->z_box, size);
        if (x->z_dv)
            jdataview_setfontsize(x->z_dv, size);
    }
    if (rowheight > 0) {
        t_atom a;
        atom_setfloat(&a, (double)rowheight);
        // Set through the attribute, so that zunviewer_setrowheight stores the height and passes
        // it to the model in one place.
        object_attr_setvalueof((t_object *)x, gensym("rowheight"), 1, &a);
    }
}

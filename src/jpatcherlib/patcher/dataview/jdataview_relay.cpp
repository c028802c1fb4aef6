// The table model asking its client: the cell relays (text, value, units,
// menus, clues, colours, clicks), the container size, the font panel and the
// column header clue. A relay sends only when the client, the row and the
// column name exist and answers 0 when it sent, -1 when not, unless noted.
#include "jpatcherlib/patcher/dataview/jdataview_internal.h"

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"

namespace {

// Passes questions about cells to dv->client as messages named by jdv_syms(), with pointers
// through which the client writes its answers. can_send is the shared gate and send_cell adds the
// sending, while send_if_bound asks instead whether the client binds the message. Row colour,
// editability and container size have their own defaults for a client that does not take part.
// Nothing is cached here, so a repeated question reaches the client again. The clue and font panel
// functions end in hooks that may be absent.
bool can_send(t_jdataview *dv, t_symbol *colname, void *row)
{
    return dv->client && colname && row;
}

// Sends the client a message by name; 0, or -1 when it could not be sent.
template <typename... A> long send_cell(t_jdataview *dv, t_symbol *msg, t_symbol *colname, void *row, A... args)
{
    if (!can_send(dv, colname, row))
        return -1;
    // The client method's own result is dropped, so 0 means only that the message went out, not
    // that the client filled anything in.
    object_method(dv->client, msg, colname, row, args...);
    return 0;
}

// Run before sending, so that the caller reads an empty text when nothing is sent or the client
// writes nothing. A null buffer or a maxlen of 0 is left alone.
void clear_text(char *text, long maxlen)
{
    if (text && maxlen > 0)
        text[0] = 0;
}

} // namespace

long jdataview_getcelltext(t_jdataview *dv, t_symbol *colname, void *row, char *text, long maxlen)
{
    clear_text(text, maxlen);
    return send_cell(dv, jdv_syms().getcelltext, colname, row, text, maxlen);
}

// When the answer is -1, numatoms and a are untouched, so the caller must not read them unless it
// preset them.
long jdataview_getcellvalue(t_jdataview *dv, t_symbol *colname, void *row, long *numatoms, t_atom *a)
{
    return send_cell(dv, jdv_syms().getcellvalue, colname, row, numatoms, a);
}

long jdataview_getcelltextlength(t_jdataview *dv, t_symbol *colname, void *row, long *length)
{
    *length = 0;
    // A client without the message is singled out here, so a caller can tell an unknown length
    // (-1) from an empty cell (0 with a length of 0).
    if (!can_send(dv, colname, row) || object_getmethod(dv->client, jdv_syms().getcelltextlength) == (method)method_false)
        return -1;
    return send_cell(dv, jdv_syms().getcelltextlength, colname, row, length);
}

long jdataview_getcellunits(t_jdataview *dv, t_symbol *colname, void *row, char *text, long maxlen)
{
    clear_text(text, maxlen);
    return send_cell(dv, jdv_syms().getcellunits, colname, row, text, maxlen);
}

long jdataview_setcellunits(t_jdataview *dv, t_symbol *colname, void *row, t_symbol *units)
{
    return send_cell(dv, jdv_syms().setcellunits, colname, row, units);
}

long jdataview_getcellunitsyms(t_jdataview *dv, t_symbol *colname, void *row, long *argc, t_atom **argv)
{
    return send_cell(dv, jdv_syms().getcellunitsyms, colname, row, argc, argv);
}

long jdataview_getcellmenu(t_jdataview *dv, t_symbol *colname, void *row, long *argc, t_atom *argv, char **enabled)
{
    return send_cell(dv, jdv_syms().getcellmenu, colname, row, argc, argv, enabled);
}

long jdataview_getcelltooltip(t_jdataview *dv, t_symbol *colname, void *row, t_rect *cellrect, char *text, long maxlen)
{
    clear_text(text, maxlen);
    return send_cell(dv, jdv_syms().getcelltooltip, colname, row, cellrect, text, maxlen);
}

void jdataview_getcellicon(t_jdataview *dv, t_symbol *colname, void *row, t_object **surface)
{
    send_cell(dv, jdv_syms().getcellicon, colname, row, surface);
}

// Answers 0 whether or not the message was sent, so the caller must preset count, types and alloc
// and judge by them.
long jdataview_getcellfiletypes(t_jdataview *dv, t_symbol *colname, void *row, long *count, t_fourcc **types, char *alloc)
{
    send_cell(dv, jdv_syms().getcellfiletypes, colname, row, count, types, alloc);
    return 0;
}

// Null can mean either that nothing was sent or that the client itself answered null.
t_symbol *jdataview_getcellfilterval(t_jdataview *dv, t_symbol *colname, void *row)
{
    if (!can_send(dv, colname, row))
        return nullptr;
    return (t_symbol *)object_method(dv->client, jdv_syms().getcellfilterval, colname, row);
}

// Answers 0 even when nothing was sent, and text is not cleared first, so the caller must preset
// it.
long jdataview_getcelldescription(t_jdataview *dv, t_symbol *colname, void *row, char *text)
{
    send_cell(dv, jdv_syms().getcelldescription, colname, row, text);
    return 0;
}

// Cells count as editable by default: 1 is returned when the question cannot be sent or the client
// does not bind it.
long jdataview_getcelleditable(t_jdataview *dv, t_symbol *colname, void *row)
{
    if (!can_send(dv, colname, row) || !jdv_client_has(dv, jdv_syms().getcelleditable))
        return 1;
    return (long)(t_ptr_int)object_method(dv->client, jdv_syms().getcelleditable, colname, row);
}

void jdataview_getrowcolor(t_jdataview *dv, void *row, long isoddrow, t_jrgba *c)
{
    // A client that binds the message takes over the colour completely. Otherwise rows alternate:
    // isoddrow 0 gives rowcolor1 and any other value gives rowcolor2.
    if (row && jdv_client_has(dv, jdv_syms().getrowcolor)) {
        object_method(dv->client, jdv_syms().getrowcolor, row, isoddrow, c);
        return;
    }
    *c = isoddrow ? dv->rowcolor2 : dv->rowcolor1;
}

// There is no default here, so c keeps the caller's colour if the client does not write one.
// jdataview_colorbycell tells whether the client binds the message at all.
void jdataview_getcellcolor(t_jdataview *dv, t_symbol *colname, void *row, long isoddrow, t_jrgba *c)
{
    if (dv->client)
        object_method(dv->client, jdv_syms().getcellcolor, colname, row, isoddrow, c);
}

long jdataview_colorbycell(t_jdataview *dv)
{
    return jdv_client_has(dv, jdv_syms().getcellcolor) ? 1 : 0;
}

double jdataview_getcellindent(t_jdataview *dv, t_symbol *colname, void *row)
{
    t_jcolumn *c = jdataview_getnamedcolumn(dv, colname);
    // With a spacing of zero the indent is zero at any level, so the client is not asked.
    if (!c || c->indentspacing == 0.0 || !can_send(dv, colname, row))
        return 0.0;
    auto level = (long)(t_ptr_int)object_method(dv->client, jdv_syms().getcellindentlevel, colname, row);
    // The client gives a level and the column gives the width of one step: level 2 with a spacing
    // of 16.0 gives 32.0.
    return (double)level * c->indentspacing;
}

t_object *jdataview_getrowobject(t_jdataview *dv, void *row)
{
    if (!dv->client)
        return nullptr;
    return (t_object *)object_method(dv->client, jdv_syms().getrowobject, row);
}

namespace {

// A click-like message sent only to a client that binds it.
long send_if_bound(t_jdataview *dv, t_symbol *msg, t_symbol *colname, void *row)
{
    // Only the binding is checked. A null column name or row is passed on, so the client's handler
    // must cope with it.
    if (!jdv_client_has(dv, msg))
        return -1;
    object_method(dv->client, msg, colname, row);
    return 0;
}

} // namespace

long jdataview_selected(t_jdataview *dv, t_symbol *colname, void *row)
{
    return send_if_bound(dv, jdv_syms().selected, colname, row);
}

long jdataview_selectedrow(t_jdataview *dv, void *row)
{
    if (!row || !jdv_client_has(dv, jdv_syms().selectedrow))
        return -1;
    object_method(dv->client, jdv_syms().selectedrow, row);
    return 0;
}

long jdataview_doubleclick(t_jdataview *dv, t_symbol *colname, void *row)
{
    return send_if_bound(dv, jdv_syms().doubleclick, colname, row);
}

long jdataview_contextualclick(t_jdataview *dv, t_symbol *colname, void *row)
{
    return send_if_bound(dv, jdv_syms().contextualclick, colname, row);
}

// ---- Container size, font panel, header clue

long jdataview_containersize(t_jdataview *dv, double cw, double ch, double *width, double *height)
{
    // With neither side following the container, 0 tells the caller that width and height were not
    // written.
    if (!dv->autosizeright && !dv->autosizebottom)
        return 0;
    if (jdv_client_has(dv, jdv_syms().containersizechange)) {
        // Doubles never travel as raw words: the method is called by its own prototype.
        using t_sizefn = long (*)(t_object *, double, double, double *, double *, long, long);
        auto fn = (t_sizefn)zgetfn(dv->client, jdv_syms().containersizechange);
        return fn(dv->client, cw, ch, width, height, dv->autosizeright, dv->autosizebottom);
    }
    // Without a client handler, only the sides that follow the container are written. If just
    // autosizeright is set, *width becomes cw and *height keeps the caller's value.
    if (dv->autosizeright)
        *width = cw;
    if (dv->autosizebottom)
        *height = ch;
    return 1;
}

// Its parameters match the prototype that jdataview_containersize calls, with box in the client's
// place, so a box class can bind it as its handler.
long jdataview_containersizechange(t_object *box, double cw, double ch, double *width, double *height, long right,
                                   long bottom)
{
    t_rect r;
    jbox_get_patching_rect((t_jbox *)box, &r);
    // The top left corner stays put and the far edge moves to the container's edge: with cw 500
    // and r.x 120 the width becomes 380. A side that does not follow keeps its present size.
    double w = right ? cw - r.x : r.width;
    double h = bottom ? ch - r.y : r.height;
    if (right)
        *width = w;
    if (bottom)
        *height = h;
    t_size size = {w, h};
    jbox_set_patching_size((t_jbox *)box, &size);
    return 1;
}

void jdataview_updatefontpanelforclient(t_jdataview *dv, long show)
{
    if (!dv->client)
        return;
    long count = 0;
    t_atom *list = nullptr;
    t_object *target = nullptr;
    object_method(dv->client, jdv_syms().getfonttarget, &count, &list, &target);
    // Without a count and a list there is no target to set, and the panel is left as it is.
    if (!count || !list)
        return;
    if (auto set = fontpanel_seam().settarget)
        set(count, list, target, show);
    // The client allocates the list and this function frees it, even with no panel hook installed.
    // The panel can therefore use the list only during the call above.
    sysmem_freeptr(list);
}

namespace {

// These three helpers do nothing when the matching hook is not installed, so callers need no
// check.
void clue_clear(void)
{
    if (auto clear = cluewindow_seam().clear)
        clear();
}

void clue_message(t_symbol *category, t_symbol *key)
{
    if (auto show = cluewindow_seam().showmessage)
        show(category, key);
}

void clue_text(t_symbol *headline, t_symbol *text, long usertext)
{
    if (auto show = cluewindow_seam().showtext)
        show(headline, text, usertext);
}

} // namespace

void jdataview_columnheadermouse(t_jdataview *dv, t_jcolumn *c, long event)
{
    // Event 2, or a missing column, removes the clue without asking the client.
    if (event == 2 || !c) {
        clue_clear();
        return;
    }
    t_symbol *name = nullptr;
    t_symbol *text = nullptr;
    char isclue = 0;
    if (dv->client && dv->columnheadercluemsg)
        object_method(dv->client, dv->columnheadercluemsg, c, event, &name, &text, &isclue);
    // A client that names nothing gets the general column header clue. A name without text shows
    // nothing new.
    if (!name) {
        clue_message(jdv_syms().jdataview, jdv_syms().columnheader);
        return;
    }
    if (!text)
        return;
    if (isclue)
        clue_message(name, text);
    else
        clue_text(name, text, 0);
}

// The console's commands and the messages its window sends it: cut, copy,
// clear, select all, save, sort by time, reveal and inspect a row's poster,
// clear all, each with its enabler for "updatecommand"; saving the rows as
// text, the file types of saving, dropped files, the font panel's font, and
// the box of the selected row's poster.
#include "jpatcherlib/views/console/jzunwindow_internal.h"

#include <cstring>
#include <string>

#include "core/files/paths/path.h"
#include "core/files/paths/path_file.h"
#include "core/files/search/patcherload_seam.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/object_call.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/data/clipboard.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/console/fontpanelclient_seam.h"
#include "jpatcherlib/views/console/postrow.h"
#include "jpatcherlib/views/console/reveal_seam.h"
#include "jpatcherlib/views/console/zunviewer.h"

namespace {

// The same type is offered in the type list, given as the default and passed when the file is
// written; the three uses have to agree.
constexpr t_fourcc k_text_type = 0x54455854;   // 'TEXT'

// The commands reach the rows through here and take null as "nothing to do", since the console can
// exist without a table. Ask again for each command and do not keep the pointer: the table goes
// away with its patcher.
t_jdataview *model_of(t_jzunwindow *x)
{
    t_zunviewer *v = jzunwindow_viewer(x);
    return v ? v->z_dv : nullptr;
}

long selected_count(t_jzunwindow *x)
{
    t_jdataview *dv = model_of(x);
    // Without a table the count is 0, which turns off cut, copy, clear, reveal and inspect through
    // their enablers.
    return dv ? jdataview_selectedrowcount(dv) : 0;
}

// The first selected row, or null.
t_postrow *first_selected(t_jzunwindow *x)
{
    t_jdataview *dv = model_of(x);
    void **rows = dv ? jdataview_getselectedrows(dv) : nullptr;
    if (!rows)
        return nullptr;
    auto *row = (t_postrow *)rows[0];
    // Only the array belongs to the caller; the row stays the table's, so it is to be used at once
    // and not freed.
    sysmem_freeptr(rows);
    return row;
}

// The text of the rows as "copy" and "saveto" make it, or "" for none.
std::string rows_text(t_jzunwindow *x, void **rows)
{
    // The rows array stays the caller's to free. The text comes back in memory of its own, copied
    // into the string and released here; it stays null, and the result empty, when there is no
    // table or no rows.
    t_jdataview *dv = model_of(x);
    char *text = nullptr;
    if (dv && rows)
        jdataview_gettextinrows(dv, rows, (char *)": ", &text);
    std::string out = text ? text : "";
    if (text)
        sysmem_freeptr(text);
    return out;
}

// ---- Enablers

long has_selection(t_jzunwindow *x, t_symbol *)
{
    return selected_count(x) > 0;
}

long always(t_jzunwindow *, t_symbol *)
{
    return 1;
}

long one_with_poster(t_jzunwindow *x, t_symbol *)
{
    // The count is tested first, so the row is looked up only when exactly one is selected. With
    // two rows selected the answer is 0, even if both have a poster.
    return selected_count(x) == 1 && postrow_hasobject(first_selected(x));
}

// ---- Commands: each answers with the result atom 1.

t_err answered(t_atom *rv)
{
    // A null rv is allowed; cmd_cut relies on that for its first half.
    if (rv)
        atom_setlong(rv, 1);
    return ERR_NONE;
}

t_err cmd_copy(t_jzunwindow *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    t_jdataview *dv = model_of(x);
    void **rows = dv ? jdataview_getselectedrows(dv) : nullptr;
    // With nothing selected the clipboard keeps what it held, and the command still answers 1.
    if (rows) {
        std::string text = rows_text(x, rows);
        sysmem_freeptr(rows);
        // The clipboard object is only a means to hand over the text: made for this one copy and
        // freed right after.
        if (auto *clip = (t_clipboard *)object_new(gensym("nobox"), gensym("clipboard"))) {
            clipboard_setdata(clip, (long)text.size(), 1, text.c_str());
            object_free(clip);
        }
    }
    return answered(rv);
}

t_err cmd_clr(t_jzunwindow *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    t_jdataview *dv = model_of(x);
    if (void **rows = dv ? jdataview_getselectedrows(dv) : nullptr) {
        // The model gave rows, so there is a viewer as well. Deleting takes the rows out of the
        // table but leaves the array, which is freed next.
        zunviewer_deleterows(jzunwindow_viewer(x), rows);
        sysmem_freeptr(rows);
    }
    return answered(rv);
}

t_err cmd_cut(t_jzunwindow *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    // The copy must come first, as clearing deletes the rows it reads. It gets no result atom, so
    // the answer is set once, by cmd_clr.
    cmd_copy(x, s, ac, av, nullptr);
    return cmd_clr(x, s, ac, av, rv);
}

t_err cmd_selectall(t_jzunwindow *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    if (t_jdataview *dv = model_of(x))
        jdataview_selectall(dv);
    return answered(rv);
}

// The window of the console's view: "save" and "saveas" go there, and its
// saving asks the console for the file types and sends "saveto".
t_err to_window(t_jzunwindow *x, const char *message, t_atom *rv)
{
    t_object *view = x->z_patcher ? jpatcher_get_firstview((t_jpatcher *)x->z_patcher) : nullptr;
    t_object *wind = view ? (t_object *)object_method(view, gensym("getwind")) : nullptr;
    // A view that gives no window is asked for its holder in its place.
    if (!wind && view)
        wind = (t_object *)object_method(view, gensym("getholder"));
    // The target is first asked whether it has the message, so one that cannot save is left alone.
    // The answer is 1 all the same: it means the command was handled, not that a file was written.
    if (wind && zgetfn(wind, gensym(message)))
        object_method(wind, gensym(message));
    return answered(rv);
}

t_err cmd_windsave(t_jzunwindow *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    return to_window(x, "save", rv);
}

t_err cmd_windsaveas(t_jzunwindow *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    return to_window(x, "saveas", rv);
}

t_err cmd_sortbytime(t_jzunwindow *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    if (t_jdataview *dv = model_of(x)) {
        jdataview_sort(dv, gensym("order"), 1);
        jdataview_redrawcell(dv, nullptr, nullptr);
    }
    return answered(rv);
}

t_err cmd_reveal(t_jzunwindow *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    t_object *o = postrow_object(first_selected(x));
    // Both can be missing: the row may have no object to show, and the slot may be empty. Either
    // way nothing is shown and the command still answers. The 1 is the length of the array, here
    // the single object o.
    if (auto show = reveal_seam().object_show; o && show)
        show(1, &o);
    return answered(rv);
}

t_err cmd_dialog(t_jzunwindow *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    t_object *o = postrow_object(first_selected(x));
    if (auto inspect = reveal_seam().object_inspect; o && inspect)
        inspect(o);
    return answered(rv);
}

t_err cmd_zunclearall(t_jzunwindow *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    zunviewer_clearall(jzunwindow_viewer(x));
    return answered(rv);
}

t_err cmd_showfontpanel(t_jzunwindow *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    // The console passes itself as the window, the same identity that jzunwindow_makepatcher uses
    // with setfontinfo and jzunwindow_fontinfochanged with getfontinfo.
    if (auto show = fontpanelclient_seam().show)
        show((t_object *)x);
    return answered(rv);
}

t_err cmd_hidefontpanel(t_jzunwindow *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    if (auto hide = fontpanelclient_seam().hide)
        hide((t_object *)x);
    return answered(rv);
}

// ---- Messages

long jzunwindow_updatecommand(t_jzunwindow *x, t_symbol *command, long *state)
{
    if (state)
        *state = 1;
    // Passes the question on to the enabler registered with the command in jzunwindow_addcommands;
    // state is always 1 and says nothing about whether the command is enabled.
    return object_commandenabled((t_object *)x, command);
}

long jzunwindow_caninspect(t_jzunwindow *)
{
    return 1;
}

// Asked with the window's view in place of the console: nothing of the
// first argument is read.
t_err jzunwindow_gettypelist(void *, long *count, t_fourcc **types)
{
    if (!count || !types)
        return ERR_GENERIC;
    *types = (t_fourcc *)sysmem_newptr((long)sizeof(t_fourcc));
    // The array is handed over to the caller, who frees it. The count is set only after the
    // allocation has succeeded.
    if (!*types)
        return ERR_OUT_OF_MEM;
    (*types)[0] = k_text_type;
    *count = 1;
    return ERR_NONE;
}

t_err jzunwindow_getdefext(void *, char *ext)
{
    // Writes five bytes, the terminating zero included, so the caller's buffer must have room for
    // them.
    if (ext)
        strcpy(ext, ".txt");
    return ERR_NONE;
}

t_err jzunwindow_getdeftype(void *, t_fourcc *type)
{
    if (type)
        *type = k_text_type;
    return ERR_NONE;
}

t_err jzunwindow_saveto_message(t_jzunwindow *x, char *filename, short path)
{
    return jzunwindow_saveto(x, filename, path);
}

t_ptr_int jzunwindow_dropfiles(t_jzunwindow *, t_object *, double, double, long count, t_atom *av)
{
    auto drop = patcherload_seam().dropload;
    // Each item is handled alone: one that is not a symbol, is empty or lies in a folder that
    // cannot be found is skipped, and the rest still go on. Of three items with a number in the
    // middle, the first and third are passed on.
    for (long i = 0; i < count && av; i++) {
        if (atom_gettype(av + i) != ATOMTYPE_SYMBOL)
            continue;
        const char *name = atom_getsym(av + i)->s_name;
        char filename[MAX_FILENAME_CHARS];
        short path = 0;
        if (!*name || path_frompathname(name, &path, filename) != 0)
            continue;   // its folder does not exist
        if (drop)
            drop(filename, path);
    }
    // Says that the drop was taken, even when no item could be opened.
    return 1;
}

void jzunwindow_fontinfochanged(t_jzunwindow *x)
{
    t_symbol *name = nullptr;
    double size = 0;
    long face = 0;
    auto get = fontpanelclient_seam().getfontinfo;
    // Without a font panel or a choice for this window the font stays. The face is not passed on,
    // as the console keeps a name and a size only; a null name or a size of 0 leaves that part
    // unchanged in jzunwindow_setfont.
    if (get && get((t_object *)x, &name, &size, &face))
        jzunwindow_setfont(x, name, size);
}

t_err get_selectedboxes(t_jzunwindow *x, t_attr *, long *ac, t_atom **av)
{
    t_object *o = postrow_object(first_selected(x));
    t_object *box = nullptr;
    // No selected poster, or a poster without a box, is an error and not an empty list. This comes
    // before atom_alloc, so the caller has nothing to free after it.
    if (!o || object_obex_lookup(o, gensym("#B"), &box) != ERR_NONE || !box)
        return ERR_GENERIC;
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc))
        return ERR_OUT_OF_MEM;
    atom_setobj(*av, box);
    return ERR_NONE;
}

} // namespace

t_err jzunwindow_saveto(t_jzunwindow *x, const char *filename, short path)
{
    // Tested apart from an empty table: without a table no file is touched and the error is
    // posted, while an empty table goes on to write an empty file.
    if (!jzunwindow_viewer(x)) {
        zun::error("zunwindow: cannot save %s: the Zun Window has no table", filename ? filename : "");
        return ERR_GENERIC;
    }
    // These are the table's rows and not the selection, so saving does not depend on what is
    // selected. The array is freed here once its text has been made.
    void **rows = zunviewer_displayrows(jzunwindow_viewer(x));
    std::string text = rows_text(x, rows);
    if (rows)
        sysmem_freeptr(rows);
    // Written whole through a file beside it, or not at all; an empty
    // console writes an empty file.
    long err = path_writefile(filename, path, text.c_str(), (long)text.size(), k_text_type);
    if (err) {
        // The error is both posted and returned: the user sees the line in the console, and the
        // caller learns that the save failed.
        zun::error("zunwindow: could not save %s (error %ld)", filename ? filename : "", err);
        return (t_err)err;
    }
    return ERR_NONE;
}

// Called by jzunwindow_initclass before the class is registered. A new command needs a function
// that ends in answered and an enabler; a name without a row in the table cannot be reached as a
// command.
void jzunwindow_addcommands(t_class *c)
{
    struct Command {
        const char *name;
        method fn;
        method enabler;
    };
    const Command commands[] = {
        {"cut", (method)cmd_cut, (method)has_selection},
        {"copy", (method)cmd_copy, (method)has_selection},
        {"clr", (method)cmd_clr, (method)has_selection},
        {"selectall", (method)cmd_selectall, (method)always},
        {"windsaveas", (method)cmd_windsaveas, (method)always},
        {"windsave", (method)cmd_windsave, (method)always},
        {"sortbytime", (method)cmd_sortbytime, (method)always},
        {"reveal", (method)cmd_reveal, (method)one_with_poster},
        {"dialog", (method)cmd_dialog, (method)one_with_poster},
        {"zunclearall", (method)cmd_zunclearall, (method)always},
        {"showfontpanel", (method)cmd_showfontpanel, (method)always},
        {"hidefontpanel", (method)cmd_hidefontpanel, (method)always},
    };
    // The table is gone when this function returns, but the names in it are string literals and
    // live as long as the program.
    for (const Command &k : commands)
        class_addcommand(c, k.fn, k.enabler, nullptr, k.name);
    // ATOMTYPE_CANT means the arguments arrive as plain C values with no type check, so each
    // function's parameters must match exactly what the senders pass.
    class_addmethod(c, (method)jzunwindow_updatecommand, "updatecommand", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jzunwindow_caninspect, "caninspect", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jzunwindow_gettypelist, "gettypelist", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jzunwindow_getdefext, "getdefext", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jzunwindow_getdeftype, "getdeftype", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jzunwindow_saveto_message, "saveto", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jzunwindow_dropfiles, "dropfiles", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jzunwindow_fontinfochanged, "fontinfochanged", ATOMTYPE_CANT, 0);
    // Read only, and worked out anew by the getter at each reading. The offset of 0 names no
    // field, as the getter supplies the value.
    class_addattr(c, (t_object *)attr_offset_new("selectedboxes", gensym("object"),
                                                 ATTRFLAG_NOSET | ATTRFLAG_USER_NOSET, (method)get_selectedboxes,
                                                 nullptr, 0));
}

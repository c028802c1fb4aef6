// Patcher state and the small patcher messages: relations and class names,
// file and title names, plain-value setters of colours and grid, messages
// kept for old-format files, the old-format font record, and evaluating
// old-format patcher text into a patcher. The class's attributes read and
// set through these (jpatcher_class.cpp).
#include "jpatcherlib/patcher/file/jpatcher_state.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/kernel/base/fontinfo.h"
#include "core/kernel/base/lockout.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/files/paths/path.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/binbuf_eval.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/defer.h"
#include "jpatcherlib/patcher/box/jbox_save.h"
#include "jpatcherlib/patcher/file/jpatcher_depend.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/file/jpatcher_coll.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"

namespace {

// The grid size new patchers take.
double s_defaultgrid[2] = {15, 15};

t_symbol *empty()
{
    // Stands in for "no name" in the getters below, so their callers receive a symbol they can
    // read instead of null.
    return JSYM("");
}

// A null symbol and a symbol with no characters both count as no text, so callers need no null
// test of their own.
bool has_text(t_symbol *s)
{
    return s && *s->s_name;
}

// The folder's path name of a disk folder, else empty.
std::string folder_name(t_jpatcher *x)
{
    char buffer[2048] = "";
    // Only a negative p_path is turned into a folder name. Zero, a positive value or a failed
    // conversion all end as empty text, which callers must be ready for.
    if (x->p_path >= 0 || path_topathname((short)x->p_path, "", buffer) != 0)
        return "";
    return buffer;
}

// The atoms as one text, at most 511 bytes.
std::string atoms_text(long argc, t_atom *argv)
{
    long size = 0;
    char *text = nullptr;
    std::string out;
    // The text is copied into out because atom_gettext allocates its own buffer, which is freed
    // below whether or not the call succeeded.
    if (argc > 0 && argv && atom_gettext(argc, argv, &size, &text, 0) == ERR_NONE && text)
        out = text;
    sysmem_freeptr(text);
    if (out.size() > 511)
        out.resize(511);
    return out;
}

// Runs later from the queue, put there by jpatcher_dispose. A patcher that sits in a box is
// disposed of through that box: the owning patcher deletes it, or it is freed directly when it
// belongs to none. Only a patcher without a box is freed itself. Nothing may touch x after any of
// these branches.
void dodispose(t_jpatcher *x, t_symbol *, short, t_atom *)
{
    if (t_jbox *b = x->p_box) {
        if (b->b_patcher)
            jpatcher_deleteobj(b->b_patcher, b);
        else
            object_free(b);
        return;
    }
    object_free(x);
}

void getname(t_jpatcher *x, t_symbol **name)
{
    if (name)
        *name = x->p_name;
}

// Answers null for every patcher, including one inside a box; jpatcher_getparentpatcher is what
// the rest of this code uses to climb.
void getparent(t_jpatcher *, t_object **parent)
{
    if (parent)
        *parent = nullptr;
}

void getvnewobj(t_jpatcher *x, t_jbox **box)
{
    if (box)
        *box = x->p_box;
}

// Accepts its two numbers and changes nothing, so text that sends the message can still be
// evaluated.
void origin(t_jpatcher *, long, long)
{
}

// Changes no setting; it only sends the same notice that jpatcher_setgridsize sends after a
// change.
void snaptogrid_notify(t_jpatcher *x)
{
    jpatcher_patchernotify(x, ps_snaptogrid);
}

void filename_message(t_jpatcher *x, t_symbol *name, long path)
{
    jpatcher_filename(x, name, (short)path);
}

t_err write_message(t_jpatcher *x)
{
    return jpatcher_write(x);
}

t_err writeas_message(t_jpatcher *x)
{
    return jpatcher_writeas(x);
}

} // namespace

// ---- Relations and names.

long jpatcher_containedwithin(t_jpatcher *x, t_symbol *classname, long immediate)
{
    // Tests the box around x, then the box around each enclosing patcher. With immediate set, the
    // step yields null and the walk ends after x's own box. For a patcher two levels deep, a match
    // on the outer box gives 1 normally and 0 with immediate. A null x gives 0.
    for (t_jpatcher *p = x; p; p = immediate ? nullptr : jpatcher_getparentpatcher(p)) {
        if (p->p_box && jbox_getclassname(p->p_box) == classname)
            return 1;
        // A patcher without a box is the top of the chain, so there is nothing further to compare.
        if (!p->p_box)
            break;
    }
    return 0;
}

t_symbol *jpatcher_getzunclass(t_jpatcher *x)
{
    return x ? object_classname(x) : nullptr;
}

t_symbol *jpatcher_getparentclass(t_jpatcher *x)
{
    t_jpatcher *parent = jpatcher_getparentpatcher(x);
    return parent ? object_classname(parent) : nullptr;
}

long jpatcher_getnumviews(t_jpatcher *x)
{
    // A patcher whose view list was never made counts as having no views.
    return x && x->p_views ? linklist_getsize(x->p_views) : 0;
}

long jpatcher_getnumwindowviews(t_jpatcher *x)
{
    long n = 0;
    static t_symbol *const getholder = gensym("getholder");
    for (long i = 0, count = jpatcher_getnumviews(x); i < count; i++) {
        auto *view = (t_object *)linklist_getindex(x->p_views, i);
        // A view is asked for its holder only if it has the method; other views are left out of
        // the count.
        if (!view || !zgetfn(view, getholder))
            continue;
        auto *holder = (t_object *)object_method(view, getholder);
        // The holder's class decides: a view held by anything other than a jwind does not count as
        // a window view.
        if (holder && object_classname(holder) == JSYM("jwind"))
            n++;
    }
    return n;
}

t_symbol *jpatcher_getfilepath(t_jpatcher *x)
{
    if (!x)
        return empty();
    bool named = has_text(x->p_filename);
    // With a disk folder the answer is folder plus file name, or the folder alone when the patcher
    // has no file name. If the conversion fails, the bare file name is used as below.
    if (x->p_path < 0) {
        char buffer[2048] = "";
        if (path_topathname((short)x->p_path, named ? x->p_filename->s_name : "", buffer) == 0)
            return gensym(buffer);
    }
    return named ? x->p_filename : empty();
}

t_symbol *jpatcher_getsavefilepath(t_jpatcher *x)
{
    t_symbol *path = jpatcher_getfilepath(x);
    // A patcher with no path of its own takes that of the nearest enclosing patcher that has one.
    // If no parent is found, x becomes null, jpatcher_getfilepath answers the empty symbol and the
    // loop ends.
    while (!has_text(path) && x && x->p_box) {
        x = jpatcher_getparentpatcher(x);
        path = jpatcher_getfilepath(x);
    }
    return path;
}

t_symbol *jpatcher_getpathname(t_jpatcher *x)
{
    return x ? gensym(folder_name(x).c_str()) : empty();
}

t_symbol *jpatcher_getfilename(t_jpatcher *x)
{
    if (!x)
        return empty();
    return has_text(x->p_filename) ? x->p_filename : x->p_title;
}

t_symbol *jpatcher_getrealfilepath(t_jpatcher *x)
{
    if (!x)
        return empty();
    // The first name with text wins: the file name, then the source file name, then the title.
    t_symbol *name = has_text(x->p_filename) ? x->p_filename
                     : has_text(x->p_sourcefilename) ? x->p_sourcefilename
                                                     : x->p_title;
    return gensym((folder_name(x) + "/" + name->s_name).c_str());
}

t_symbol *jpatcher_getfulltitle(t_jpatcher *x)
{
    if (!x)
        return empty();
    static t_symbol *const titleassoc = gensym("titleassoc");
    // The associated object may override the title. It is checked for being alive and for having
    // the method before it is called, as the pointer alone does not prove either.
    if (x->p_assoc && object_isalive(x->p_assoc) && zgetfn(x->p_assoc, titleassoc)) {
        char *text = nullptr;
        object_method(x->p_assoc, titleassoc, x, &text);
        // The object hands over an allocated text that is freed here once gensym has made a symbol
        // of it. If it leaves text null, the patcher's own title is used, and its name when the
        // title is empty.
        if (text) {
            t_symbol *s = gensym(text);
            sysmem_freeptr(text);
            return s;
        }
    }
    return has_text(x->p_title) ? x->p_title : x->p_name;
}

long jpatcher_getpresentation(t_jpatcher *x)
{
    if (!x)
        return 0;
    // The first view decides when there is one; p_presentation is read only for a patcher with no
    // views.
    if (t_object *view = jpatcher_get_firstview(x))
        return (long)object_attr_getlong(view, ps_presentation);
    return x->p_presentation;
}

void jpatcher_setpresentation(t_jpatcher *x, long flag)
{
    if (!x)
        return;
    long n = jpatcher_getnumviews(x);
    // Mirrors jpatcher_getpresentation: without views the field holds the state, reduced to 0 or
    // 1. With views, every view is set and the field is not written here.
    if (n == 0) {
        x->p_presentation = flag ? 1 : 0;
        return;
    }
    for (long i = 0; i < n; i++)
        if (auto *view = (t_object *)linklist_getindex(x->p_views, i))
            object_attr_setlong(view, ps_presentation, flag);
}

long jpatcher_isdefaultcolor(t_jpatcher *x, t_symbol *attrname)
{
    t_jrgba def{};
    if (!x || !attrname || !jpatcher_defaultcolor(x, attrname, &def))
        return 0;
    // A colour attribute must read back as exactly four atoms in the order red, green, blue,
    // alpha; any failure or other count answers 0.
    long ac = 0;
    t_atom *av = nullptr;
    long same = 0;
    if (object_attr_getvalueof((t_object *)x, attrname, &ac, &av) == ERR_NONE && ac == 4) {
        const double v[4] = {def.red, def.green, def.blue, def.alpha};
        same = 1;
        // Both sides are narrowed to float before comparing. A component of 0.1 kept in single
        // precision reads back as about 0.1000000015, which would differ from the double 0.1
        // although it is the same colour.
        for (long i = 0; same && i < 4; i++)
            same = (float)atom_getfloat(av + i) == (float)v[i];
    }
    sysmem_freeptr(av);
    return same;
}

// ---- Settings with plain values.

void jpatcher_setbgcolor(t_jpatcher *x, const t_jrgba *color)
{
    if (!x || !color)
        return;
    x->p_bgcolor = *color;
    // The value and the dirty mark are set before the notice goes out, so a listener that reads
    // the patcher back sees the new state. The setters below keep the same order.
    x->p_dirty = 1;
    jpatcher_patchernotify(x, ps_bgcolor);
}

void jpatcher_setbglocked(t_jpatcher *x, long way)
{
    if (!x)
        return;
    x->p_bglocked = way ? 1 : 0;
    x->p_dirty = 1;
    jpatcher_patchernotify(x, ps_bglocked);
}

void jpatcher_setgridsize(t_jpatcher *x, double width, double height)
{
    if (!x)
        return;
    // Fractions are dropped before the comparison, so asking for 20.7 by 20.7 on a 20 by 20 grid
    // returns early, with no dirty mark and no notice.
    double w = std::trunc(width), h = std::trunc(height);
    if (w == x->p_gridsize.width && h == x->p_gridsize.height)
        return;
    // Each side is taken on its own and must exceed 1 after truncation, so 2 is the smallest size
    // accepted: 1.9 becomes 1 and leaves the width as it was, while a valid height still applies.
    if (w > 1)
        x->p_gridsize.width = w;
    if (h > 1)
        x->p_gridsize.height = h;
    x->p_dirty = 1;
    jpatcher_patchernotify(x, ps_snaptogrid);
}

void jpatcher_setopenrect(t_jpatcher *x, const t_rect *r)
{
    if (!x || !r)
        return;
    x->p_openrect = {(float)r->x, (float)r->y, (float)r->width, (float)r->height};
    x->p_dirty = 1;
    jpatcher_patchernotify(x, ps_redraw);
}

void jpatcher_get_boguscolor(t_jrgba *color)
{
    if (color)
        *color = g_jpatcher_boguscolor;
}

void jpatcher_setdefaultgridsize(double x, double y)
{
    // Unlike jpatcher_setgridsize this keeps fractions, so 1.5 is stored as given; values of 1 or
    // less leave that side alone.
    if (x > 1)
        s_defaultgrid[0] = x;
    if (y > 1)
        s_defaultgrid[1] = y;
}

void jpatcher_getdefaultgridsize(double *x, double *y)
{
    if (x)
        *x = s_defaultgrid[0];
    if (y)
        *y = s_defaultgrid[1];
}

// ---- Messages.

void jpatcher_dispose(t_jpatcher *x)
{
    // Freeing is put at the low-priority queue's end, so the patcher is not destroyed while the
    // message that asked for it is still running on it.
    if (x)
        defer_low(x, (method)dodispose, nullptr, 0, nullptr);
}

void jpatcher_path(t_jpatcher *x)
{
    // The outlet is found through the object bound to this symbol. Nothing is sent unless
    // something live is bound there and the patcher has a file name.
    t_object *bound = gensym("g_thispatcher_out2")->s_thing;
    if (!x || !bound || !object_isalive(bound) || !has_text(x->p_filename))
        return;
    // The empty case returns before a separator is added, so a lone separator is never sent as if
    // it were a folder.
    std::string folder = folder_name(x);
    if (folder.empty())
        return;
    char buffer[2048];
    std::snprintf(buffer, sizeof buffer - 1, "%s", folder.c_str());
    path_finalseparator(buffer, path_getstyle(buffer));
    // The folder is sent as the message name itself, with no arguments.
    outlet_anything((t_outlet *)bound, gensym(buffer), 0, nullptr);
}

void jpatcher_patcher(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x)
        return;
    // No atoms give an empty name. As in jpatcher_setname, the patcher is not marked dirty,
    // whereas jpatcher_settitle does mark it.
    x->p_name = gensym(atoms_text(argc, argv).c_str());
    jpatcher_patchernotify(x, ps_title);
}

void jpatcher_objectname(t_jpatcher *x, t_symbol *name)
{
    auto *b = (t_jbox *)g_zun_newest_box;
    // The newest box is a global shared by all patchers, so it is named only if it is still alive
    // and belongs to x.
    if (x && b && object_isalive(b) && b->b_patcher == x && name)
        jbox_setname(b, name);
}

void jpatcher_background(t_jpatcher *x)
{
    if (t_jbox *b = jpatcher_getfirstobject(x))
        object_attr_setlong(b, ps_background, 1);
}

void jpatcher_noclick(t_jpatcher *x)
{
    // The last new object may have been freed since it was noted, so it is checked before its box
    // is looked up.
    t_jbox *b = x && x->p_lastnewobject && object_isalive(x->p_lastnewobject)
                    ? jpatcher_getjboxfromobj(x, x->p_lastnewobject)
                    : nullptr;
    if (b)
        object_attr_setlong(b, ps_ignoreclick, 1);
}

void jpatcher_setdspchain(t_jpatcher *x, t_object *chain)
{
    if (!x)
        return;
    // The old chain is told to let go before the new one is stored and told to take hold, which
    // keeps the two calls paired. The old chain may already be gone, hence the check; a null chain
    // just detaches.
    if (x->p_dspchain && object_isalive(x->p_dspchain))
        object_method(x->p_dspchain, gensym("derefpatcher"), x);
    x->p_dspchain = chain;
    if (chain)
        object_method(chain, gensym("refpatcher"), x);
}

void jpatcher_setname(t_jpatcher *x, t_symbol *name)
{
    if (!x || !name)
        return;
    x->p_name = name;
    jpatcher_patchernotify(x, ps_title);
}

void jpatcher_settitle(t_jpatcher *x, t_symbol *title)
{
    if (!x || !title)
        return;
    x->p_title = title;
    x->p_dirty = 1;
    jpatcher_patchernotify(x, ps_title);
}

void jpatcher_applytolines(t_jpatcher *x, method fn, void *a, void *b, void *c)
{
    if (!fn)
        return;
    // fn is called through a cast, so it must really take the cord and three pointers and return
    // nothing that matters. The compiler cannot check this; the same holds for boxes below.
    for (t_jpatchline *l : jpatcher_linevector(x))
        ((void (*)(t_jpatchline *, void *, void *, void *))fn)(l, a, b, c);
}

void jpatcher_applytoboxes(t_jpatcher *x, method fn, void *a, void *b, void *c)
{
    if (!fn)
        return;
    for (t_jbox *box : jpatcher_boxvector(x))
        ((void (*)(t_jbox *, void *, void *, void *))fn)(box, a, b, c);
}

// ---- Old-format text.

void jpatcher_getboxfont(t_jpatcher *x, long fontnumber, double *size, t_symbol **name)
{
    t_oldfont *f = x ? x->p_oldfont : nullptr;
    // Without a font record, or with its number at -1, only the name is looked up and *size is
    // left untouched, so the caller should set a size beforehand.
    if (!f || f->f_number == -1) {
        if (name)
            *name = fontinfo_getname(fontnumber);
        return;
    }
    if (size)
        *size = fontinfo_getsize((long)f->f_size);
    if (!name)
        return;
    *name = f->f_name;
    // For the numbers -100 and 0 the name registered for fontnumber is preferred, and the record's
    // own name serves when none is registered. For other numbers the record's name stands.
    if (f->f_number == -100 || f->f_number == 0) {
        t_symbol *registered = fontinfo_getname(fontnumber);
        *name = has_text(registered) ? registered : f->f_name;
    }
}

void jpatcher_clearsetfont(t_jpatcher *x)
{
    // The number -1 marks the record as unset, which is what jpatcher_getboxfont tests; the other
    // fields stay as they were.
    if (x && x->p_oldfont)
        x->p_oldfont->f_number = -1;
}

void jpatcher_clearlinecount(t_jpatcher *x)
{
    if (x)
        x->p_oldlinecount = 0;
}

long jpatcher_getlinecount(t_jpatcher *x)
{
    return x ? x->p_oldlinecount : 0;
}

void jpatcher_preventwindow(t_jpatcher *x)
{
    // Binds the patcher to both symbols; jpatcher_unpreventwindow clears only #PO, so the caller
    // has to save and restore the other binding, as jpatcher_pastefrombinbuf does.
    jpatcher_sym_poundp()->s_thing = (t_object *)x;
    JSYM("#PO")->s_thing = (t_object *)x;
}

void jpatcher_unpreventwindow(t_jpatcher *)
{
    JSYM("#PO")->s_thing = nullptr;
}

t_err jpatcher_pastefrombinbuf(t_jpatcher *x, t_binbuf *b, long intothis)
{
    if (!x || !b)
        return ERR_NONE;
    short savedpath = path_getdefault();
    // Evaluation runs with the patcher's folder as the default one; the previous default is put
    // back at the end.
    if (x->p_path < 0)
        path_setdefault((short)x->p_path, 0);
    t_atom args[10];
    for (int i = 0; i < 10; i++) {
        // The three bytes hold the sign, one digit and the final zero, so the index must stay
        // below 10.
        char name[3] = {'#', (char)('0' + i), 0};
        atom_setsym(args + i, gensym(name));
    }
    t_symbol *patcher = JSYM("patcher");
    // Both bindings are saved before they are pointed at x, so an evaluation started while another
    // patcher is bound hands that patcher back afterwards.
    t_object *savedpatcher = patcher->s_thing;
    t_object *savedp = jpatcher_sym_poundp()->s_thing;
    patcher->s_thing = (t_object *)x;
    // Font and line count are reset before evaluation so nothing left from an earlier text
    // applies, and again afterwards so nothing from this text remains.
    jpatcher_clearsetfont(x);
    jpatcher_clearlinecount(x);
    if (intothis)
        jpatcher_preventwindow(x);
    else
        jpatcher_sym_poundp()->s_thing = (t_object *)x;
    binbuf_make(b, 10, args, nullptr);
    if (intothis)
        jpatcher_unpreventwindow(x);
    // This must follow the evaluation, since messages in the text reach x through the binding. It
    // also undoes what jpatcher_preventwindow did to this symbol.
    jpatcher_sym_poundp()->s_thing = savedp;
    patcher->s_thing = savedpatcher;
    jpatcher_clearsetfont(x);
    jpatcher_clearlinecount(x);
    path_setdefault(savedpath, 0);
    return ERR_NONE;
}

// ---- Class set-up.

void jpatcher_state_addmessages(t_class *c)
{
    // Each argument type list ends with 0. Entries marked ATOMTYPE_CANT are called from code with
    // raw C arguments that are not type-checked, so a function's parameters must match what its
    // callers pass.
    class_addmethod(c, (method)jpatcher_dirty, "dirty", 0);
    class_addmethod(c, (method)jpatcher_clean, "clean", 0);
    class_addmethod(c, (method)write_message, "write", 0);
    class_addmethod(c, (method)writeas_message, "writeas", 0);
    class_addmethod(c, (method)jpatcher_dispose, "dispose", 0);
    class_addmethod(c, (method)jpatcher_path, "path", 0);
    class_addmethod(c, (method)jpatcher_getlinecount, "getlinecount", 0);
    class_addmethod(c, (method)jpatcher_background, "background", 0);
    class_addmethod(c, (method)jpatcher_noclick, "noclick", 0);
    class_addmethod(c, (method)origin, "origin", ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)jpatcher_setbglocked, "setbglock", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)getname, "getname", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_setname, "setname", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_settitle, "settitle", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)getparent, "getparent", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)getvnewobj, "getvnewobj", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_setdspchain, "setdspchain", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_objectname, "objectname", ATOMTYPE_SYMBOL, 0);
    class_addmethod(c, (method)jpatcher_patcher, "patcher", ATOMTYPE_GIMME, 0);
    // The short name runs the same function as "patcher", so either one sets the patcher's name.
    class_addmethod(c, (method)jpatcher_patcher, "p", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)snaptogrid_notify, "snaptogrid_notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_dumpboxes, "dumpboxes", 0);
    class_addmethod(c, (method)jpatcher_appendtodictionary, "appendtodictionary", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_savetohandle, "savetohandle", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_notifypreview, "notifypreview", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_gethub, "gethub", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)filename_message, "filename", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_updatepathids, "updatepathids", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_filechanged, "filechanged", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_pupdate, "pupdate", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_updatedependencies, "updatedependencies", 0);
    class_addmethod(c, (method)jpatcher_setcoll, "setcoll", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_frontcoll, "frontcoll", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_classupdate, "classupdate", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_replace, "replace", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpatcher_baglines, "baglines", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_restorelines, "restorelines", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_freelinesconnectedto, "freelinesconnectedto", ATOMTYPE_CANT, 0);
}

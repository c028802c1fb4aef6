// The edit controller's commands that bring boxes into a patcher or take
// them out: creating from dictionaries, pasting (the clipboard, a file, at a
// point), duplicating, replacing (also by a prototype), committing typed
// text, copying, cutting and removing. Every creating command ends with one
// post-processing pass over the boxes the patcher logged as new, which
// records how to remove them and places, selects and shows them.
#include "jpatchercontroller_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/files/io/filedialog.h"
#include "core/files/io/filetype.h"
#include "core/files/search/locatefile.h"
#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/patcher.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/data/clipboard.h"
#include "jpatcherlib/patcher/edit/edit_seam.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller_newbox.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/file/jpatcher_state.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_build.h"
#include "jpatcherlib/patcher/jpatcher_geometry.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/access/jpatcher_query.h"

namespace {

t_atom long_atom(t_atom_long v)
{
    t_atom a{};
    atom_setlong(&a, v);
    return a;
}

t_atom obj_atom(void *o)
{
    t_atom a{};
    atom_setobj(&a, o);
    return a;
}

// Compares class-name symbols. The post-processing pass asks this to decide whether a lone new box
// may open straight into text editing.
bool is_textbox(t_object *b)
{
    t_symbol *c = object_classname(b);
    return c == jpc_syms().newobj || c == jpc_syms().message || c == jpc_syms().comment;
}

// A null view, or one without the attribute, reads as false.
bool view_flag(t_object *view, t_symbol *attr)
{
    return view && jpc_hasattr(view, attr) && object_attr_getlong(view, attr) != 0;
}

// Holds the patcher's new-object log open for a command.
class NewObjectLog {
public:
    // With keep set the destructor leaves the log open, so the new boxes can still be read after
    // the command returns. Whoever asked for that must end the log, as
    // jpatchercontroller_createobject does.
    NewObjectLog(t_jpatchercontroller *x, bool keep = false) : m_x(x), m_keep(keep)
    {
        jpatcher_beginlognewobjects(x->c_patcher);
    }
    ~NewObjectLog()
    {
        if (!m_keep)
            jpatcher_endlognewobjects(m_x->c_patcher);
    }
    // Copying is ruled out because a second holder would end the same log twice.
    NewObjectLog(const NewObjectLog &) = delete;
    NewObjectLog &operator=(const NewObjectLog &) = delete;

private:
    t_jpatchercontroller *m_x;
    bool m_keep;
};

// Sets the patcher's placement offset for a paste and puts it back to 0, 0.
void place_at(t_jpatchercontroller *x, double px, double py)
{
    // The offset stays in the patcher until it is set again. Callers put it back only after the
    // post-processing pass, because JPC_NEWOBJ_TOOFFSET reads it there.
    jpatcher_setoffset(x->c_patcher, px, py);
}

// Moves the boxes by a recording "moveboxes".
void move_boxes(t_jpatchercontroller *x, long n, t_atom *boxes, t_symbol *which, double dx, double dy)
{
    // A move by nothing is skipped, so boxes already in place add no command to undo.
    if (dx != 0 || dy != 0)
        jpatchercontroller_moveboxes(x, n, boxes, which, dx, dy);
}

// The comparisons are strict, so rectangles that only share an edge do not intersect: one ending
// at x 10 and one starting at x 10 are apart. The collision search depends on this when it puts
// its test rectangle right against an obstacle.
bool intersects(const t_rect &a, const t_rect &b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Step 9 of the pass: placing and showing the new boxes in the acting view.
void place_in_view(t_jpatchercontroller *x, t_object *view, long flags, long n, t_atom *boxes)
{
    t_symbol *which = jpc_viewrect(view);
    t_rect span{};
    jpatcher_boxspan(x->c_patcher, view, n, boxes, &span);
    if (flags & JPC_NEWOBJ_VISIBLE) {
        t_rect visible{};
        object_method(view, jpc_syms().getvisiblecanvasrect, &visible);
        // The pointer leads into the controller, so a reset here also holds for later pastes. When
        // either coordinate has run too far, both go back to 15: with a visible rectangle from x 0
        // to 600 the limit is 550, and an offset of 555 starts the cascade again.
        double *off = x->c_pasteoffset;
        if (off[0] > visible.x + visible.width - 50 || off[1] > visible.y + visible.height - 50)
            off[0] = off[1] = 15;
        // Boxes that already show in part stay where they are. Otherwise the span's corner goes to
        // the visible corner plus the paste offset: with the span at 50, 60, the visible corner at
        // 400, 300 and an offset of 15, 15, the move is 365, 255 and the boxes land at 415, 315.
        if (!intersects(span, visible)) {
            double dx = visible.x - span.x + off[0], dy = visible.y - span.y + off[1];
            move_boxes(x, n, boxes, which, dx, dy);
            // The span has to follow the boxes, since the offset and scroll steps below work from
            // it.
            span.x += dx;
            span.y += dy;
        }
    }
    // Moves the span's top left corner onto the placement offset and keeps the boxes' distances
    // from one another. With an offset of 200, 100 and a span at 215, 130 the move is -15, -30.
    if (flags & JPC_NEWOBJ_TOOFFSET) {
        t_pt pt{};
        jpatcher_getoffset(x->c_patcher, &pt);
        move_boxes(x, n, boxes, which, pt.x - span.x, pt.y - span.y);
    }
    if (flags & JPC_NEWOBJ_SCROLL)
        object_method(view, jpc_syms().scrollviewtoshow, &span, (long)1);
    // Runs last, so the corner in c_position wins over the moves above. It is given to the boxes
    // one by one, so several boxes end up on the same corner.
    if (flags & JPC_NEWOBJ_POSITION)
        jpatchercontroller_assignboxposition(x, n, boxes, which, x->c_position[0], x->c_position[1]);
}

// Records "removeobjects" with the boxes' monikers.
long record_removal(t_jpatchercontroller *x, t_jundo_commandgroup *group, long n, const t_atom *boxes)
{
    // The command names boxes by moniker atoms rather than by the pointers in the list. Objects
    // held in those atoms pass to the recorded command, so nothing is freed here.
    std::vector<t_atom> monikers;
    for (long i = 0; i < n; i++)
        monikers.push_back(jpc_moniker_atom(x, (t_object *)atom_getobj(boxes + i)));
    // Recording inserts in front, so undo takes the new boxes out before it runs what the group
    // already held, such as the copies of the boxes they replaced.
    return jpc_record(group, nullptr, jpc_syms().removeobjects, (long)monikers.size(), monikers.data());
}

// ---- Handlers.

long jpatchercontroller_newobjects_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    // The first atom holds the flags and the rest say what to create, so a single atom leaves
    // nothing to do.
    if (!x || argc < 2)
        return -1;
    long flags = (long)atom_getlong(argv);
    static t_symbol *const one = gensym("insertobject"), *const many = gensym("insertobjects");
    // Two atoms mean flags plus one object, which picks the singular name for the undo step.
    JpcTransaction t(x, argc == 2 ? one : many, JpcTransaction::LOCALIZED);
    // The log has to be open before the first box is made, because the pass finds the new boxes
    // through it and not through the return values. c_keepnewobjects leaves it open for
    // jpatchercontroller_createobject.
    NewObjectLog log(x, x->c_keepnewobjects != 0);
    for (long i = 1; i < argc; i++) {
        t_atom rv{};
        jpatcher_newobject(x->c_patcher, jpc_syms().newobjects, 1, argv + i, &rv);
    }
    // One pass handles the whole batch, so selection, span and removal cover the boxes together.
    // The result is -1 when nothing was logged.
    long result = jpatchercontroller_processnewobjects(x, t.group(), x->c_view, flags);
    t.close();
    return result;
}

long jpatchercontroller_removeobjects_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc < 1)
        return -1;
    static t_symbol *const one = gensym("removeobject"), *const many = gensym("removeobjects");
    const char *name = jpc_localizedname(argc == 1 ? one : many);
    // Asked before the transaction opens, so a refusal leaves no undo step and takes nothing out.
    // One box in use by the debugger stops the whole command.
    if (jpatchercontroller_checkdebugstack(x, argc, argv, name) != 0)
        return -1;
    JpcTransaction t(x, name);
    // Cords named in the list go first, through their own command, while the boxes they join are
    // still in the patcher.
    std::vector<t_jpatchline *> cords = jpc_cords(x, argc, argv);
    if (!cords.empty()) {
        std::vector<t_atom> atoms = jpc_atoms(cords);
        jpatchercontroller_removelines(x, (long)atoms.size(), atoms.data());
    }
    std::vector<t_atom> boxes = jpc_atoms(jpc_boxes(x, argc, argv));
    // The boxes are saved into the group before they are removed, since afterwards there would be
    // nothing left to copy. If saving fails they stay in the patcher.
    if (!boxes.empty() && jpatchercontroller_saveboxes(x, t.group(), (long)boxes.size(), boxes.data()) == 0)
        jpatcher_remove(x->c_patcher, jpc_syms().remove, (long)boxes.size(), boxes.data());
    return t.close();
}

long jpatchercontroller_copyboxes_imp(t_jpatchercontroller *x, t_symbol *s, long argc, t_atom *argv)
{
    if (!x)
        return -1;
    // A new copy starts the paste cascade again: the next paste lands 15, 15 from the originals,
    // the one after that 30, 30.
    x->c_pasteoffset[0] = x->c_pasteoffset[1] = 0;
    t_dictionary *d = nullptr;
    if (jpatchercontroller_copytodictionary(x, argc, argv, &d) != 0)
        return -1;
    auto *clip = (t_clipboard *)object_new(jpc_syms().nobox, jpc_syms().clipboard);
    t_err err = -1;
    if (clip) {
        // Two messages share this handler, and the selector alone tells whether the clipboard text
        // is compressed.
        err = clipboard_fromdictionary_compress(clip, d, s == gensym("copycompressed"));
        object_free(clip);
    }
    // The dictionary from jpatchercontroller_copytodictionary belongs to the caller, so it is
    // freed whether or not the clipboard took it.
    object_free(d);
    return err;
}

long jpatchercontroller_cutboxes_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x)
        return -1;
    static t_symbol *const key = gensym("cut");
    // The removal opens its own transaction while this one is still open.
    JpcTransaction t(x, key, JpcTransaction::COMMAND);
    jpatchercontroller_copyboxes_imp(x, gensym("copy"), argc, argv);
    jpatchercontroller_removeobjects(x, argc, argv);
    return t.close();
}

long jpatchercontroller_paste_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x)
        return -1;
    // The flags are optional. A message without a leading integer pastes with none set, so the
    // boxes are neither selected nor scrolled to.
    long flags = argc > 0 && atom_gettype(argv) == ATOMTYPE_LONG ? (long)atom_getlong(argv) : 0;
    static t_symbol *const key = gensym("paste");
    JpcTransaction t(x, key, JpcTransaction::COMMAND);
    auto *clip = (t_clipboard *)object_new(jpc_syms().nobox, jpc_syms().clipboard);
    if (!clip)
        return -1;
    // Advanced before the paste so that the first one is already shifted. The value is used only
    // while c_offsetdisabled is zero; jpatchercontroller_pasteat sets its own point instead.
    x->c_pasteoffset[0] += 15;
    x->c_pasteoffset[1] += 15;
    long result = -1;
    // JSON is preferred when the clipboard offers both forms, and the binbuf form serves as the
    // fallback. With neither, the result stays -1.
    if (clipboard_hasdatatype(clip, CLIPBOARD_TYPE_JSON)) {
        t_dictionary *d = nullptr;
        if (clipboard_todictionary(clip, &d) == 0 && d) {
            result = jpatchercontroller_pastefromdictionary(x, d, flags);
            object_free(d);
        }
    } else if (clipboard_hasdatatype(clip, CLIPBOARD_TYPE_BINBUF)) {
        t_binbuf *b = binbuf_new();
        long count = 0;
        if (b && clipboard_tobinbuf(clip, b, &count) == 0)
            result = jpatchercontroller_pastefrombinbuf(x, b, count, flags);
        if (b)
            object_free(b);
    }
    object_free(clip);
    t.close();
    return result;
}

long jpatchercontroller_duplicateboxes_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x)
        return -1;
    static t_symbol *const key = gensym("dup");
    JpcTransaction t(x, key, JpcTransaction::COMMAND);
    // The copy goes through a dictionary of its own, so duplicating leaves the clipboard and the
    // paste cascade as they were.
    t_dictionary *d = nullptr;
    long result = jpatchercontroller_copytodictionary(x, argc, argv, &d);
    if (result == 0 && d) {
        // With the cascading offset disabled, paste_content leaves the 15, 15 set here alone. The
        // earlier setting is kept in was and put back afterwards, because a caller may have
        // disabled it already.
        long was = jpatchercontroller_disableoffset(x, 1);
        if (!was)
            place_at(x, 15, 15);
        result = jpatchercontroller_pastefromdictionary(x, d, JPC_NEWOBJ_FRONT | JPC_NEWOBJ_SELECT);
        place_at(x, 0, 0);
        jpatchercontroller_disableoffset(x, was);
        object_free(d);
    }
    t.close();
    return result;
}

long jpatchercontroller_replaceboxes_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc < 1)
        return -1;
    // The atoms are optional flags, then the object to build from, then the boxes to replace. Once
    // the flags are stepped over, at least one object and one box must remain.
    long flags = 0;
    if (atom_gettype(argv) == ATOMTYPE_LONG) {
        flags = (long)atom_getlong(argv);
        argc--;
        argv++;
    }
    if (argc < 2 || atom_gettype(argv) != ATOMTYPE_OBJECT)
        return -1;
    static t_symbol *const key = gensym("replace");
    JpcTransaction t(x, key, JpcTransaction::LOCALIZED);
    // Skips the first atom, which is the new content, and saves just the old boxes. This must come
    // before the replacement takes them out of the patcher.
    long result = jpatchercontroller_saveboxes(x, t.group(), argc - 1, argv + 1);
    if (result == 0) {
        NewObjectLog log(x);
        jpatcher_replace(x->c_patcher, jpc_syms().replace, argc, argv);
        // Gives -1 when the replacement logged no new box, which is what triggers the clearing of
        // the group below.
        result = jpatchercontroller_processnewobjects(x, t.group(), x->c_view, flags);
    }
    // A replacement that made no box changed nothing: the copies recorded to
    // make the old boxes again would make second ones on undo.
    t_object *item = nullptr;
    while (result != 0 && jundo_commandgroup_pop(t.group(), &item) == 0)
        object_free(item);
    t.close();
    return result;
}

long jpatchercontroller_pastereplaceboxes_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x)
        return -1;
    static t_symbol *const key = gensym("pastereplace");
    JpcTransaction t(x, key, JpcTransaction::COMMAND);
    auto *clip = (t_clipboard *)object_new(jpc_syms().nobox, jpc_syms().clipboard);
    t_dictionary *d = nullptr;
    long result = -1;
    if (clip && clipboard_todictionary(clip, &d) == 0 && d) {
        // Builds the atom layout jpatchercontroller_replaceboxes_imp expects: flags, content, then
        // the boxes. With no boxes given, that handler returns -1 and nothing is replaced.
        std::vector<t_atom> av{long_atom(JPC_NEWOBJ_SCROLL | JPC_NEWOBJ_SELECT), obj_atom(d)};
        av.insert(av.end(), argv, argv + argc);
        result = jpatchercontroller_replaceboxes_imp(x, jpc_syms().replace, (long)av.size(), av.data());
        object_free(d);
    }
    if (clip)
        object_free(clip);
    t.close();
    return result;
}

long jpatchercontroller_entertext_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc < 2)
        return -1;
    // The atoms are the box, the fixed-width flag and an optional string object. A cord has no
    // text to enter, so it is turned away.
    t_object *b = jpatchercontroller_boxfromatom(x, argv);
    if (!b || jpc_iscord(b))
        return -1;
    long fixwidth = (long)atom_getlong(argv + 1);
    auto *text = argc > 2 && atom_gettype(argv + 2) == ATOMTYPE_OBJECT ? (t_string *)atom_getobj(argv + 2) : nullptr;
    // A stable atom: the box may be replaced by the one its text makes.
    t_atom box = obj_atom(b);
    // Normally the saved state dates from when editing began. Text that arrives without an editing
    // session has its state saved here, before the text changes.
    if (!x->c_savebox)
        jpatchercontroller_beginentertext(x, &box);
    // The first text of a new box: the box and its text are one step, and a
    // new box left empty goes without one.
    if (jpatchercontroller_discardnewbox(x, b, text ? string_getptr(text) : nullptr)) {
        jundo_commandgroup_free(x->c_savebox);
        jundo_commandgroup_free(x->c_savetext);
        x->c_savebox = x->c_savetext = nullptr;
        return 0;
    }
    // Settled before the transaction opens, because the answer chooses its name and, further down,
    // whether undo removes the box or brings back its earlier state.
    bool inserting = jpatchercontroller_takebackinsertion(x, b);
    static t_symbol *const typing = gensym("typing"), *const insertobject = gensym("insertobject");
    JpcTransaction t(x, inserting ? insertobject : typing, JpcTransaction::LOCALIZED);
    {
        // Opened before the text is set, since entering text may swap the box for another one. The
        // size of the log is how the branches below tell whether that happened.
        NewObjectLog log(x);
        // Without a string the box keeps its text and just gets "enter"; an empty string still
        // replaces the text.
        if (text)
            object_method(b, jpc_syms().settext, string_getptr(text));
        object_method(b, jpc_syms().enter);
        if (inserting) {
            // Undo removes the box, the one its text made or the box itself.
            if (jpatcher_getnewobjectssize(x->c_patcher) > 0) {
                jpatchercontroller_processnewobjects(x, t.group(), x->c_view, fixwidth ? JPC_NEWOBJ_FIXWIDTH : 0);
            } else {
                record_removal(x, t.group(), 1, &box);
                if (fixwidth)
                    jpatchercontroller_dofixwidth((t_jbox *)b, x->c_view);
            }
        } else if (jpatcher_getnewobjectssize(x->c_patcher) > 0) {
            // Undo removes the new box, then makes the old one with its cords.
            jpc_record_item(t.group(), (t_object *)x->c_savebox);
            // The group now owns the saved item, so the pointer is cleared to keep the cleanup at
            // the end from freeing it again.
            x->c_savebox = nullptr;
            jpatchercontroller_processnewobjects(x, t.group(), x->c_view, fixwidth ? JPC_NEWOBJ_FIXWIDTH : 0);
        } else {
            jpc_record_item(t.group(), (t_object *)x->c_savetext);
            x->c_savetext = nullptr;
            if (fixwidth)
                jpatchercontroller_dofixwidth((t_jbox *)b, x->c_view);
        }
    }
    long result = t.close();
    // Frees whatever was not handed to the transaction: at most one of the two saved groups is
    // used. Clearing both pointers makes the next entry save afresh.
    jundo_commandgroup_free(x->c_savebox);
    jundo_commandgroup_free(x->c_savetext);
    x->c_savebox = x->c_savetext = nullptr;
    return result;
}

long jpatchercontroller_disableoffset_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    // A message without an argument turns the cascading offset back on.
    return jpatchercontroller_disableoffset(x, argc > 0 ? (long)atom_getlong(argv) : 0);
}

// One row of the message table. The shared signature lets a single loop add the handlers to the
// class.
struct Entry {
    long (*fn)(t_jpatchercontroller *, t_symbol *, long, t_atom *);
    const char *name;
};

// "copy" and "copycompressed" lead to the same function, which tells them apart by the selector it
// receives.
const Entry k_handlers[] = {
    {jpatchercontroller_newobjects_imp, "newobjects"},
    {jpatchercontroller_removeobjects_imp, "removeobjects"},
    {jpatchercontroller_copyboxes_imp, "copy"},
    {jpatchercontroller_copyboxes_imp, "copycompressed"},
    {jpatchercontroller_cutboxes_imp, "cut"},
    {jpatchercontroller_paste_imp, "paste"},
    {jpatchercontroller_duplicateboxes_imp, "duplicate"},
    {jpatchercontroller_replaceboxes_imp, "replace"},
    {jpatchercontroller_pastereplaceboxes_imp, "pastereplace"},
    {jpatchercontroller_entertext_imp, "entertext"},
    {jpatchercontroller_disableoffset_imp, "disableoffset"},
};

// Reads a patcher file into the patcher at the placement offset already set.
long paste_file(t_jpatchercontroller *x, const char *filename, short path, t_fourcc type)
{
    // JPC_NEWOBJ_TOOFFSET brings the pasted boxes to the requested point wherever they lay in the
    // file.
    const long flags = JPC_NEWOBJ_FRONT | JPC_NEWOBJ_SCROLL | JPC_NEWOBJ_TOOFFSET | JPC_NEWOBJ_SELECT;
    if (type == FOURCC('J', 'S', 'O', 'N')) {
        t_dictionary *d = nullptr;
        if (dictionary_read(filename, path, &d) == 0 && d) {
            t_object *patcher = nullptr;
            // The boxes sit in the file's inner "patcher" dictionary. That one belongs to d and
            // goes with it, so it is not freed separately.
            if (dictionary_getdictionary(d, jpc_syms().patcher, &patcher) == 0 && patcher)
                jpatchercontroller_pastefromdictionary(x, (t_dictionary *)patcher, flags);
            object_free(d);
        }
        return 0;
    }
    t_binbuf *b = binbuf_new();
    if (b && binbuf_read(b, filename, path, type == FOURCC('z', 'u', 'n', 'b')) == 0)
        jpatchercontroller_pastefrombinbuf(x, b, 1, flags);
    if (b)
        object_free(b);
    return 0;
}

} // namespace

void jpatchercontroller_create_addto(t_class *c)
{
    for (const Entry &e : k_handlers)
        class_addmethod(c, (method)e.fn, e.name, ATOMTYPE_GIMME, 0);
}

// ---- The post-processing pass.

long jpatchercontroller_processnewobjects(t_jpatchercontroller *x, t_jundo_commandgroup *group, t_object *view,
                                          long flags)
{
    if (!x)
        return -1;
    // During undo or redo the pass neither sets the presentation attribute nor changes the front
    // order, but it still records the removal when given a group, and it scrolls to the boxes even
    // if the flags don't ask for it.
    bool replaying = jpc_replaying(x);
    if (replaying)
        flags |= JPC_NEWOBJ_SCROLL;
    long n = 0;
    t_atom *boxes = nullptr;
    // Stays -1 unless boxes were logged and their removal was recorded, so a call without a group
    // gives -1 as well.
    long result = -1;
    if (jpatcher_getnewobjects(x->c_patcher, &n, &boxes) == 0 && n > 0) {
        // Editing starts by itself only for a single new text box. Two boxes made together, or one
        // of another class, go through the normal selection.
        bool autoedit = x->c_autoeditnextbox && n == 1 && is_textbox((t_object *)atom_getobj(boxes));
        if (view) {
            if (view_flag(view, jpc_syms().presentation) && !replaying) {
                t_atom on = long_atom(-1);
                jpatchercontroller_setattr(x, n, boxes, jpc_syms().presentation, 1, &on);
            }
            // Skipped for a box about to open for editing and in a locked view. The new boxes
            // become the view's whole selection.
            if ((flags & JPC_NEWOBJ_SELECT) && !autoedit && !view_flag(view, jpc_syms().locked) &&
                jpc_hasattr(view, jpc_syms().selectedboxes))
                object_attr_setvalueof(view, jpc_syms().selectedboxes, n, boxes);
        }
        if ((flags & JPC_NEWOBJ_FRONT) && !replaying)
            jpatcher_bringtofront(x->c_patcher, gensym("bringtofront"), n, boxes);
        if (group)
            result = record_removal(x, group, n, boxes);
        // Widths are fixed before the boxes are placed, so the span measured for placement already
        // has the final sizes. The null view makes this apply to the patching rectangle.
        for (long i = 0; (flags & JPC_NEWOBJ_FIXWIDTH) && i < n; i++)
            jpatchercontroller_dofixwidth((t_jbox *)atom_getobj(boxes + i), nullptr);
        // The prototype name serves one pass: it is cleared once given to the new boxes, so the
        // next boxes don't inherit it.
        if ((flags & JPC_NEWOBJ_PROTONAME) && x->c_protoname) {
            for (long i = 0; i < n; i++)
                jbox_set_prototypename((t_jbox *)atom_getobj(boxes + i), x->c_protoname);
            x->c_protoname = nullptr;
        }
        if (view && (flags & (JPC_NEWOBJ_SCROLL | JPC_NEWOBJ_TOOFFSET | JPC_NEWOBJ_VISIBLE | JPC_NEWOBJ_POSITION)))
            place_in_view(x, view, flags, n, boxes);
        // Runs after placement, since it has to test the spot where the boxes ended up.
        if (flags & JPC_NEWOBJ_AVOID)
            jpatchercontroller_movetoavoidcollision(x, n, boxes, view);
        if (view && autoedit) {
            jpatchercontroller_notenewbox(x, (t_jbox *)atom_getobj(boxes), group);
            object_method(view, jpc_syms().begineditbox, n, boxes);
        }
    }
    sysmem_freeptr(boxes);
    // Cleared even when no box was made, so a failed creation doesn't pass the request on to a
    // later box.
    x->c_autoeditnextbox = 0;
    return result;
}

long jpatchercontroller_movetoavoidcollision(t_jpatchercontroller *x, long argc, t_atom *argv, t_object *view)
{
    if (!x)
        return -1;
    t_symbol *which = jpc_viewrect(view);
    t_rect span{};
    jpatcher_boxspan(x->c_patcher, view, argc, argv, &span);
    // The margin leaves a gap of 3 on every side of the group as a whole, not around its single
    // boxes.
    t_rect widened = {span.x - 3, span.y - 3, span.width + 6, span.height + 6};
    std::vector<t_jbox *> mine = jpc_boxes(x, argc, argv);
    std::vector<t_jbox *> others;
    // The moved boxes themselves are left out, or the group would collide with itself.
    for (t_jbox *b : jpatcher_boxvector(x->c_patcher))
        if (std::find(mine.begin(), mine.end(), b) == mine.end())
            others.push_back(b);
    if (others.empty())
        return 0;
    t_rect test = widened;
    double dx = 0;
    // Searches to the right only. Each turn takes the span of the boxes in the way and puts the
    // test rectangle at its right edge. A box in the way ends beyond the test rectangle's left
    // edge, so the position grows with every turn and the loop ends.
    for (;;) {
        std::vector<t_atom> hits;
        for (t_jbox *b : others) {
            t_rect r{};
            jbox_get_rect_for_sym(b, which, &r);
            if (intersects(r, test))
                hits.push_back(obj_atom(b));
        }
        if (hits.empty())
            break;
        t_rect hitspan{};
        jpatcher_boxspan(x->c_patcher, view, (long)hits.size(), hits.data(), &hitspan);
        test.x = hitspan.x + hitspan.width;
        // For a group from x 100 to 150 the test rectangle starts at 97. An obstacle from 120 to
        // 180 moves it to 180, so dx is 83 and the group starts at 183, with the gap of 3 kept.
        dx = test.x - widened.x;
        // When no free place lies within 500 the boxes stay where they are, overlap included, and
        // the call still returns 0.
        if (dx > 500)
            return 0;
    }
    if (dx != 0)
        jpatchercontroller_moveboxes(x, argc, argv, which, dx, 0);
    return 0;
}

long jpatchercontroller_assignboxposition(t_jpatchercontroller *x, long argc, t_atom *argv, t_symbol *which,
                                          double px, double py)
{
    // Reads each rectangle first so that the size survives and only the corner changes. The
    // rectangle is set directly, not through the "moveboxes" command.
    for (t_jbox *b : jpc_boxes(x, argc, argv)) {
        t_rect r{};
        jbox_get_rect_for_sym(b, which, &r);
        r.x = px;
        r.y = py;
        jbox_set_rect_for_sym(b, which, &r);
    }
    return 0;
}

long jpatchercontroller_checkdebugstack(t_jpatchercontroller *x, long argc, t_atom *argv, const char *text)
{
    for (t_jbox *b : jpc_boxes(x, argc, argv)) {
        t_object *o = jbox_get_object(b);
        // The check is on the object behind the box. The first one found on the debugger's stack
        // is reported and ends the search.
        if (o && msg_stack_contains_object(o)) {
            object_error(o, "%s: object in use by debugger", text ? text : "");
            return -1;
        }
    }
    return 0;
}

void jpatchercontroller_dofixwidth(t_jbox *b, t_object *view)
{
    // Boxes without a "bfixwidth" method are left as they are.
    if (!b || !zgetfn((t_object *)b, jpc_syms().bfixwidth))
        return;
    // The same message takes either a view or the name of a rectangle, so without a view the
    // patching rectangle is named outright.
    if (view)
        object_method(b, jpc_syms().bfixwidth, view);
    else
        object_method(b, jpc_syms().bfixwidth, jpc_syms().patching_rect);
}

// ---- Public functions.

long jpatchercontroller_newobjects(t_jpatchercontroller *x, long flags, long argc, t_atom *argv)
{
    std::vector<t_atom> av{long_atom(flags)};
    // With no objects the handler receives the flags alone and returns -1.
    if (argv && argc > 0)
        av.insert(av.end(), argv, argv + argc);
    return jpatchercontroller_newobjects_imp(x, jpc_syms().newobjects, (long)av.size(), av.data());
}

long jpatchercontroller_removeobjects(t_jpatchercontroller *x, long argc, t_atom *argv)
{
    return jpatchercontroller_removeobjects_imp(x, jpc_syms().removeobjects, argc, argv);
}

long jpatchercontroller_copyboxes(t_jpatchercontroller *x, long argc, t_atom *argv, long compress)
{
    return jpatchercontroller_copyboxes_imp(x, gensym(compress ? "copycompressed" : "copy"), argc, argv);
}

long jpatchercontroller_cutboxes(t_jpatchercontroller *x, long argc, t_atom *argv)
{
    return jpatchercontroller_cutboxes_imp(x, gensym("cut"), argc, argv);
}

long jpatchercontroller_paste(t_jpatchercontroller *x)
{
    t_atom flags = long_atom(JPC_NEWOBJ_FRONT | JPC_NEWOBJ_SCROLL | JPC_NEWOBJ_SELECT | JPC_NEWOBJ_VISIBLE);
    return jpatchercontroller_paste_imp(x, gensym("paste"), 1, &flags);
}

long jpatchercontroller_pasteat(t_jpatchercontroller *x, double px, double py)
{
    if (!x)
        return -1;
    place_at(x, px, py);
    // Disabled after the point is set, so that paste_content neither replaces it with the
    // cascading offset nor clears it before the pass has used it.
    long was = jpatchercontroller_disableoffset(x, 1);
    t_atom flags = long_atom(JPC_NEWOBJ_FRONT | JPC_NEWOBJ_SCROLL | JPC_NEWOBJ_TOOFFSET | JPC_NEWOBJ_SELECT);
    long result = jpatchercontroller_paste_imp(x, gensym("paste"), 1, &flags);
    jpatchercontroller_disableoffset(x, was);
    place_at(x, 0, 0);
    return result;
}

long jpatchercontroller_duplicateboxes(t_jpatchercontroller *x, long argc, t_atom *argv)
{
    return jpatchercontroller_duplicateboxes_imp(x, gensym("duplicate"), argc, argv);
}

long jpatchercontroller_replaceboxes(t_jpatchercontroller *x, t_dictionary *d, long argc, t_atom *argv, long flags)
{
    std::vector<t_atom> av{long_atom(flags), obj_atom(d)};
    if (argv && argc > 0)
        av.insert(av.end(), argv, argv + argc);
    return jpatchercontroller_replaceboxes_imp(x, jpc_syms().replace, (long)av.size(), av.data());
}

long jpatchercontroller_pastereplaceboxes(t_jpatchercontroller *x, long argc, t_atom *argv)
{
    return jpatchercontroller_pastereplaceboxes_imp(x, gensym("pastereplace"), argc, argv);
}

long jpatchercontroller_entertext(t_jpatchercontroller *x, t_atom *box, long fixwidth, const char *text)
{
    if (!box)
        return -1;
    t_string *s = text ? string_new(text) : nullptr;
    // Without text the third atom is left out, which the handler takes as committing the box
    // without setting new text. The string object is owned here and freed after the call.
    std::vector<t_atom> av{*box, long_atom(fixwidth)};
    if (s)
        av.push_back(obj_atom(s));
    long result = jpatchercontroller_entertext_imp(x, jpc_syms().entertext, (long)av.size(), av.data());
    if (s)
        object_free(s);
    return result;
}

t_jbox *jpatchercontroller_createobject(t_jpatchercontroller *x, t_dictionary *d, long flags)
{
    if (!x || !d)
        return nullptr;
    t_dictionary *wrapper = dictionary_new();
    if (!wrapper) {
        object_free(d);
        return nullptr;
    }
    // From here d belongs to the wrapper and is freed with it, so the caller must not free or use
    // it after the call.
    dictionary_appenddictionary(wrapper, jpc_syms().box, (t_object *)d);
    t_atom a = obj_atom(wrapper);
    long keep = x->c_keepnewobjects;
    // Makes the "newobjects" handler leave its log open. Otherwise the log would be closed on
    // return and the box just made could not be looked up.
    x->c_keepnewobjects = 1;
    jpatchercontroller_newobjects(x, flags, 1, &a);
    long n = 0;
    t_atom *boxes = nullptr;
    t_jbox *made = nullptr;
    if (jpatcher_getnewobjects(x->c_patcher, &n, &boxes) == 0 && n > 0)
        made = (t_jbox *)atom_getobj(boxes);
    sysmem_freeptr(boxes);
    // The earlier setting is put back and the log, left open on purpose, is ended here. If nothing
    // was made the result is null.
    x->c_keepnewobjects = keep;
    jpatcher_endlognewobjects(x->c_patcher);
    object_free(wrapper);
    return made;
}

t_err jpatchercontroller_copytodictionary(t_jpatchercontroller *x, long argc, t_atom *argv, t_dictionary **d)
{
    // Cleared first, so that after a refusal the caller finds null and not a stale pointer. On
    // success the caller owns the dictionary.
    if (d)
        *d = nullptr;
    if (!x || !d || argc <= 0 || !argv)
        return -1;
    *d = dictionary_new();
    if (!*d)
        return -1;
    // Cords named in the list are dropped here; which cords get copied depends on the boxes alone.
    std::vector<t_atom> boxes = jpc_atoms(jpc_boxes(x, argc, argv));
    jpatcher_appendboxestodictionary(x->c_patcher, *d, (long)boxes.size(), boxes.data());
    long n = 0;
    t_atom *lines = nullptr;
    // Takes the cords with both ends among these boxes. A cord leading to a box outside the list
    // would have nothing to connect to when pasted.
    jpatcher_getfullyconnectedlines(x->c_patcher, (long)boxes.size(), boxes.data(), &n, &lines);
    jpatcher_appendlinestodictionary(x->c_patcher, *d, n, lines);
    sysmem_freeptr(lines);
    return 0;
}

// The shared body of the two paste forms.
template <typename Paste>
static t_err paste_content(t_jpatchercontroller *x, const char *name, long flags, Paste paste)
{
    if (!x)
        return -1;
    JpcTransaction t(x, name);
    // When the offset is disabled, the caller has set its own placement and also puts it back.
    if (!x->c_offsetdisabled)
        place_at(x, x->c_pasteoffset[0], x->c_pasteoffset[1]);
    t_err err;
    {
        NewObjectLog log(x);
        err = paste();
        // Runs inside the block, while the log is still open, and its result is dropped: the
        // caller gets what the paste itself returned.
        jpatchercontroller_processnewobjects(x, t.group(), x->c_view, flags);
    }
    t.close();
    if (!x->c_offsetdisabled)
        place_at(x, 0, 0);
    return err;
}

t_err jpatchercontroller_pastefromdictionary(t_jpatchercontroller *x, t_dictionary *d, long flags)
{
    return paste_content(x, "pastefromdictionary", flags, [&] { return jpatcher_pastefromdictionary(x->c_patcher, d); });
}

t_err jpatchercontroller_pastefrombinbuf(t_jpatchercontroller *x, t_binbuf *b, long count, long flags)
{
    paste_content(x, "pastefrombinbuf", flags, [&] { return jpatcher_pastefrombinbuf(x->c_patcher, b, count); });
    return 0;
}

long jpatchercontroller_pastefileat(t_jpatchercontroller *x, t_symbol *name, double px, double py)
{
    if (!x || !name)
        return -1;
    char filename[2048];
    // The name has to leave room for its ending zero, so 2047 characters is the longest accepted.
    if (std::strlen(name->s_name) >= sizeof filename)
        return -1;
    // The search works on a writable copy, because a symbol's text is shared and must not be
    // changed.
    strncpy_zero(filename, name->s_name, (long)sizeof filename);
    t_fourcc types[6];
    short ntypes = 0;
    typelist_make(types, TYPELIST_PATCHERS, &ntypes);
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(filename, &path, &type, types, ntypes) != 0)
        return -1;
    place_at(x, px, py);
    long was = jpatchercontroller_disableoffset(x, 1);
    paste_file(x, filename, path, type);
    jpatchercontroller_disableoffset(x, was);
    place_at(x, 0, 0);
    return 0;
}

long jpatchercontroller_pastefileintoobject(t_jpatchercontroller *, t_object *o, t_symbol *name)
{
    if (!o)
        return -1;
    long index = 0;
    // object_subpatcher moves index on with each call and gives null after the last one, so an
    // object without subpatchers ends the loop at once and the result is 0.
    while (t_object *sub = (t_object *)object_subpatcher(o, &index, nullptr)) {
        auto *p = (t_jpatcher *)sub;
        // A patcher without a controller is passed over, since jpatchercontroller_pastefileat
        // returns at once for a null one.
        if (jpatcher_ispatcher(sub))
            jpatchercontroller_pastefileat((t_jpatchercontroller *)jpatcher_get_controller(p), name, 0, 0);
    }
    return 0;
}

long jpatchercontroller_applyboxprototype(t_jpatchercontroller *x, t_jbox *b, t_symbol *name, long flags)
{
    if (!x || !b || !name)
        return -1;
    t_symbol *cls = object_classname(b);
    // The dictionary form of a prototype is tried first, the older binbuf form only when that
    // gives nothing. Either lookup may be unset.
    t_dictionary *d = edit_seam().prototype_getdictionary ? edit_seam().prototype_getdictionary(cls, name) : nullptr;
    if (!d && edit_seam().prototype_getbinbuf) {
        if (t_binbuf *bb = edit_seam().prototype_getbinbuf(cls, name)) {
            t_atom none{};
            // A binbuf can't be handed to the replacement directly, so it is pasted into a
            // temporary patcher and its first box is written to a dictionary. If the paste makes
            // no box, d stays null and the call fails below.
            if (auto *tmp = (t_jpatcher *)jpatcher_new(gensym("jpatcher"), 0, &none)) {
                jpatcher_pastefrombinbuf(tmp, bb, 0);
                if (t_jbox *first = jpatcher_getfirstobject(tmp)) {
                    t_atom one = obj_atom(first);
                    d = dictionary_new();
                    jpatcher_appendboxestodictionary(tmp, d, 1, &one);
                }
                object_free(tmp);
            }
            object_free(bb);
        }
    }
    if (!d)
        return -1;
    char text[256];
    // A long name is cut to fit the 256 bytes and still ends with a zero.
    std::snprintf(text, sizeof text, "%s (%s)", jpc_localizedname(gensym("applyprototype")), name->s_name);
    t_atom box = obj_atom(b);
    long result;
    {
        // Gives the undo step the prototype's name, while the replacement opens its own
        // transaction within it. The block closes this one before the dictionary is freed.
        JpcTransaction t(x, text);
        result = jpatchercontroller_replaceboxes(x, d, 1, &box, flags);
    }
    object_free(d);
    return result == 0 ? 0 : -1;
}

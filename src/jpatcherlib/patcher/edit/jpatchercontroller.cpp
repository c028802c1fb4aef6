// The edit controller's class, its transactions and history, and the
// recording functions that its commands use to write their inverses. A
// recorded command is a message to the controller itself that names boxes
// and cords only by moniker, id or dictionary, so that it stays valid after
// the boxes it names were freed and made again.
#include "jpatchercontroller_internal.h"

#include <set>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/data/clipboard.h"
#include "jpatcherlib/patcher/edit/edit_seam.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller_newbox.h"
#include "jpatcherlib/patcher/file/jpatcher_depend.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"

// Keeps a stack of open transactions on the controller and makes one undo step of everything
// recorded in the outermost one. A command opens a transaction, calls the save functions below to
// write messages that would restore the present state, makes its change and closes; an inner group
// becomes one entry of the group around it. Recording therefore has to come before the change,
// because the save functions read the live boxes, cords and attributes. Undo, redo and cancel send
// those messages back to the controller. Around all of them the patcher's dirty mark is held and
// put back, and then the history decides it.
ZUN_SEAM_DEFINE(edit, t_edit_seam, k_edit_seam_slots)

namespace {

t_class *s_controller_class = nullptr;

// Builds the undo history and the transaction stack along with the object. If either cannot be
// made, the object is freed through its class, so the free method below may run with one of the
// two still null.
void *controller_new_object(t_jpatcher *patcher)
{
    auto *x = (t_jpatchercontroller *)object_alloc(s_controller_class);
    if (!x)
        return nullptr;
    x->c_patcher = patcher;
    x->c_undo = jundo_new((t_object *)x);
    x->c_transactions = linklist_new();
    if (!x->c_undo || !x->c_transactions) {
        object_free(x);
        return nullptr;
    }
    return x;
}

// Releases the transaction stack, the history and the two groups that beginentertext keeps outside
// both. The patcher and the view are borrowed pointers and are left alone.
void controller_free_object(t_jpatchercontroller *x)
{
    if (x->c_transactions)
        object_free(x->c_transactions);
    x->c_transactions = nullptr;
    jundo_free(x->c_undo);
    x->c_undo = nullptr;
    jundo_commandgroup_free(x->c_savebox);
    jundo_commandgroup_free(x->c_savetext);
    x->c_savebox = x->c_savetext = nullptr;
}

// Gives null for a null atom and for an atom of another type, so a caller can pass the result on
// as "no object" without testing the type itself.
t_object *as_object(const t_atom *a)
{
    return a && atom_gettype(a) == ATOMTYPE_OBJECT ? (t_object *)atom_getobj(a) : nullptr;
}

// Typed-message faces of the transaction and history functions.
long begintransaction_mess(t_jpatchercontroller *x, const char *name)
{
    return jpatchercontroller_begintransaction(x, name);
}

// ATOMTYPE_CANT binds the functions with their plain C signatures and no argument checking, so a
// caller that sends these messages must pass exactly the arguments the function takes. It also
// keeps them from being sent by a message typed in a patch.
void add_history_messages(t_class *c)
{
    class_addmethod(c, (method)begintransaction_mess, "begintransaction", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatchercontroller_endtransaction, "endtransaction", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatchercontroller_canceltransaction, "canceltransaction", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatchercontroller_canundo, "canundo", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatchercontroller_canredo, "canredo", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatchercontroller_topundoname, "topundoname", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatchercontroller_topredoname, "topredoname", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatchercontroller_topserialnumber, "topserialnumber", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatchercontroller_undo, "undo", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatchercontroller_redo, "redo", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatchercontroller_copyjundo, "copyjundo", ATOMTYPE_CANT, 0);
}

// {"box": the box's own dictionary plus its place in the drawing order}.
t_dictionary *box_with_order(t_jbox *b, t_jbox *next)
{
    t_dictionary *outer = dictionary_new();
    t_dictionary *inner = outer ? dictionary_new() : nullptr;
    if (!inner) {
        if (outer)
            object_free(outer);
        return nullptr;
    }
    // The box writes itself through its own method, looked up by name; a box without that method
    // still gets a dictionary, holding just its place in the order.
    static t_symbol *const append = gensym("appendtodictionary");
    if (method fn = zgetfn((t_object *)b, append))
        ((void (*)(t_object *, t_dictionary *))fn)((t_object *)b, inner);
    // The place is recorded relative to the following box, not as an index, so it holds when other
    // boxes have come or gone. With boxes A, B, C, saving B writes orderbefore with C's id, and
    // saving C, which has none after it, writes orderfront 1.
    if (next)
        dictionary_appendsym(inner, jpc_syms().orderbefore, next->b_id);
    else
        dictionary_appendlong(inner, jpc_syms().orderfront, 1);
    // The outer dictionary owns the inner one from here, so whoever holds the result frees the
    // outer one alone.
    dictionary_appenddictionary(outer, jpc_syms().box, (t_object *)inner);
    return outer;
}

// Changes made through the controller leave the patcher's own dirty mark as
// it was: the serial number of the top undo step decides instead, so that
// undoing back to the saved state reads as clean.
void hold_dirty(t_jpatchercontroller *x)
{
    x->c_helddirty = x->c_patcher ? x->c_patcher->p_dirty : 0;
}

void restore_dirty(t_jpatchercontroller *x)
{
    if (x->c_patcher)
        x->c_patcher->p_dirty = (char)x->c_helddirty;
}

} // namespace

// The table is filled once, on first use, and shared from then on. Symbols are unique per name, so
// the rest of the code compares these pointers instead of strings.
const JpcSyms &jpc_syms()
{
    static const JpcSyms s = [] {
        // Zeroed first, so a field added to JpcSyms without a line here reads as null, not as
        // garbage.
        JpcSyms y{};
        y.patching_rect = gensym("patching_rect");
        y.presentation_rect = gensym("presentation_rect");
        y.presentation = gensym("presentation");
        y.locked = gensym("locked");
        y.selectedboxes = gensym("selectedboxes");
        y.selectedlines = gensym("selectedlines");
        y.newobjects = gensym("newobjects");
        y.removeobjects = gensym("removeobjects");
        y.newlines = gensym("newlines");
        y.removelines = gensym("removelines");
        y.setboxrect = gensym("setboxrect");
        y.setzorder = gensym("setzorder");
        y.setattr = gensym("setattr");
        y.setpatcherattr = gensym("setpatcherattr");
        y.entertext = gensym("entertext");
        y.moveboxes = gensym("moveboxes");
        y.sizeboxes = gensym("sizeboxes");
        y.restoredependencies = gensym("restoredependencies");
        y.adddependency = gensym("adddependency");
        y.removedependency = gensym("removedependency");
        y.setdependency = gensym("setdependency");
        y.midpoints = gensym("midpoints");
        y.background = gensym("background");
        y.hidden = gensym("hidden");
        y.ignoreclick = gensym("ignoreclick");
        y.bfixwidth = gensym("bfixwidth");
        y.getptr = gensym("getptr");
        y.settext = gensym("settext");
        y.enter = gensym("enter");
        y.box = gensym("box");
        y.patchline = gensym("patchline");
        y.orderbefore = gensym("orderbefore");
        y.orderfront = gensym("orderfront");
        y.id = gensym("id");
        y.jpatchline = gensym("jpatchline");
        y.empty = gensym("");
        y.getvisiblecanvasrect = gensym("getvisiblecanvasrect");
        y.scrollviewtoshow = gensym("scrollviewtoshow");
        y.begineditbox = gensym("begineditbox");
        y.remove = gensym("remove");
        y.replace = gensym("replace");
        y.fromdictionary = gensym("fromdictionary");
        y.fromdictionary_compress = gensym("fromdictionary_compress");
        y.todictionary = gensym("todictionary");
        y.tobinbuf = gensym("tobinbuf");
        y.clipboard = gensym("clipboard");
        y.nobox = gensym("nobox");
        y.newobj = gensym("newobj");
        y.message = gensym("message");
        y.comment = gensym("comment");
        y.patcher = gensym("patcher");
        y.boxes = gensym("boxes");
        y.lines = gensym("lines");
        return y;
    }();
    return s;
}

// ---- Shared helpers.

const char *jpc_commandname(t_symbol *command)
{
    // The slot is tested before the call because it may be empty; an empty slot, a null command
    // and an unknown command all end in the same unnamed transaction.
    const char *label = edit_seam().command_label && command ? edit_seam().command_label(command) : nullptr;
    return label ? label : "";
}

const char *jpc_localizedname(t_symbol *key)
{
    const char *text = edit_seam().transaction_text && key ? edit_seam().transaction_text(key) : nullptr;
    // Falls back in steps: the localised text, then the key's own name, then an empty name for a
    // null key. The result is never null.
    return text ? text : key ? key->s_name : "";
}

// When the transaction cannot be opened the group stays null. The save functions refuse a null
// group with -1, so a command that goes on after a failed opening makes its change without
// recording it.
JpcTransaction::JpcTransaction(t_jpatchercontroller *x, t_symbol *key, int how) : m_x(x)
{
    m_open = (how == COMMAND ? jpatchercontroller_begintransaction_command(x, key)
                             : jpatchercontroller_begintransaction_localized(x, key)) == 0;
    // Borrowed from the controller's stack: closing the transaction either hands the group on or
    // frees it, so it must not be used after close().
    m_group = m_open ? jpatchercontroller_toptransaction(x) : nullptr;
}

JpcTransaction::JpcTransaction(t_jpatchercontroller *x, const char *literal) : m_x(x)
{
    m_open = jpatchercontroller_begintransaction(x, literal) == 0;
    m_group = m_open ? jpatchercontroller_toptransaction(x) : nullptr;
}

t_err JpcTransaction::close()
{
    // The flag is cleared before ending, so a second close() returns the stored result and does
    // not pop a transaction that belongs to someone else.
    if (m_open) {
        m_open = false;
        m_result = jpatchercontroller_endtransaction(m_x);
    }
    return m_result;
}

// Adds one inverse message to the group. Pushing puts it in front of those already there, so a
// group replays in the reverse of the order in which it was recorded; the save functions rely on
// this.
t_err jpc_record(t_jundo_commandgroup *group, const char *name, t_symbol *message, long argc, t_atom *argv)
{
    if (!group || !message)
        return -1;
    t_jundo_command *c = jundo_command_new(name, message, argc, argv);
    return c ? jundo_commandgroup_push(group, (t_object *)c) : -1;
}

t_err jpc_record_item(t_jundo_commandgroup *group, t_object *item)
{
    return jundo_commandgroup_push(group, item);
}

bool jpc_iscord(t_object *o)
{
    return o && object_classname(o) == jpc_syms().jpatchline;
}

// Atoms that name nothing are dropped, so the result can be shorter than argc and its positions
// need not match those of argv. A null controller, a null list or a count of 0 or less gives an
// empty vector.
std::vector<t_object *> jpc_resolve(t_jpatchercontroller *x, long argc, const t_atom *argv)
{
    std::vector<t_object *> out;
    for (long i = 0; x && argv && i < argc; i++)
        if (t_object *o = jpatchercontroller_boxfromatom(x, argv + i))
            out.push_back(o);
    return out;
}

// Whatever resolves and is not a cord is taken to be a box. Order is kept, and so are duplicates:
// a box named twice comes out twice.
std::vector<t_jbox *> jpc_boxes(t_jpatchercontroller *x, long argc, const t_atom *argv)
{
    std::vector<t_jbox *> out;
    for (t_object *o : jpc_resolve(x, argc, argv))
        if (!jpc_iscord(o))
            out.push_back((t_jbox *)o);
    return out;
}

std::vector<t_jpatchline *> jpc_cords(t_jpatchercontroller *x, long argc, const t_atom *argv)
{
    std::vector<t_jpatchline *> out;
    for (t_object *o : jpc_resolve(x, argc, argv))
        if (jpc_iscord(o))
            out.push_back((t_jpatchline *)o);
    return out;
}

t_atom jpc_moniker_atom(t_jpatchercontroller *x, t_object *o)
{
    t_atom a{};
    // A box is named by its id, which it keeps when undo makes it again: a
    // symbol costs nothing to record, where a moniker is a dictionary.
    t_jbox *b = o && !jpc_iscord(o) && x ? jpatcher_getjboxfromobj(x->c_patcher, o) : nullptr;
    // Cords, and boxes without a usable id, fall back to a moniker.
    if (b && b->b_id && b->b_id != jpc_syms().empty)
        atom_setsym(&a, b->b_id);
    else
        atom_setobj(&a, jpatchercontroller_monikerforobject(x, o));
    return a;
}

// Picks the rectangle that the view is showing: the presentation one if its "presentation"
// attribute is set. No view, or an object without that attribute, counts as patching mode.
t_symbol *jpc_viewrect(t_object *view)
{
    if (view && jpc_hasattr(view, jpc_syms().presentation) && object_attr_getlong(view, jpc_syms().presentation))
        return jpc_syms().presentation_rect;
    return jpc_syms().patching_rect;
}

// True while the history is running recorded commands. Undo and redo have then already held the
// dirty mark, so transactions opened by the replayed commands must leave it alone: if it was 0 at
// the start and a command has set it to 1, holding it again would keep the 1.
bool jpc_replaying(t_jpatchercontroller *x)
{
    return x && (jundo_insideundo(x->c_undo) || jundo_insideredo(x->c_undo));
}

bool jpc_hasattr(t_object *o, t_symbol *attr)
{
    return o && object_attr_get(o, attr) != nullptr;
}

// A recorded command owns the objects in its atoms, so a value that holds
// objects it does not own (a box's text field, a view) is not recorded.
static bool holds_objects(long n, const t_atom *value)
{
    for (long i = 0; i < n; i++)
        if (atom_gettype(value + i) == ATOMTYPE_OBJECT)
            return true;
    return false;
}

// ---- The class.

void jpatchercontroller_initclass(void)
{
    // Makes repeated calls harmless, which matters because each new controller calls this first.
    if (s_controller_class)
        return;
    // The history's classes must exist before any controller is made, since its constructor
    // creates a history at once.
    jundo_initclass();
    jpc_syms();
    t_class *c = class_new("jpatchercontroller", (method)controller_new_object, (method)controller_free_object,
                           sizeof(t_jpatchercontroller), nullptr, 0);
    class_obexoffset_set(c, (long)offsetof(t_jpatchercontroller, c_obex));
    add_history_messages(c);
    // Recorded commands reach the controller as messages by name, so the class needs a method for
    // each message name that the save functions write; otherwise the step could not be replayed.
    jpatchercontroller_commands_addto(c);
    jpatchercontroller_create_addto(c);
    class_register(jpc_syms().nobox, c);
    // Set last, so the guard at the top sees the class only when it is complete and registered.
    s_controller_class = c;
}

t_jpatchercontroller *jpatchercontroller_new(t_jpatcher *patcher)
{
    jpatchercontroller_initclass();
    return (t_jpatchercontroller *)controller_new_object(patcher);
}

void jpatchercontroller_free(t_jpatchercontroller *x)
{
    if (x)
        object_free(x);
}

// ---- Transactions.

t_err jpatchercontroller_begintransaction(t_jpatchercontroller *x, const char *name)
{
    if (!x)
        return -1;
    t_jundo_commandgroup *g = jundo_commandgroup_new(name);
    if (!g)
        return -1;
    // Just the outermost transaction holds the dirty mark and announces the beginning. An inner
    // one must not, because the mark may already have been changed by the command around it.
    if (linklist_getsize(x->c_transactions) == 0) {
        if (!jpc_replaying(x))
            hold_dirty(x);
        jpatcher_notifybegintransaction(x->c_patcher, x->c_view);
    }
    jpatchercontroller_pushtransaction(x, g);
    return 0;
}

t_err jpatchercontroller_begintransaction_command(t_jpatchercontroller *x, t_symbol *command)
{
    return jpatchercontroller_begintransaction(x, jpc_commandname(command));
}

t_err jpatchercontroller_begintransaction_localized(t_jpatchercontroller *x, t_symbol *key)
{
    return jpatchercontroller_begintransaction(x, jpc_localizedname(key));
}

t_jundo_commandgroup *jpatchercontroller_toptransaction(t_jpatchercontroller *x)
{
    // The top of the stack is index 0, and an empty list gives null, which the callers read as "no
    // transaction open".
    return x ? (t_jundo_commandgroup *)linklist_getindex(x->c_transactions, 0) : nullptr;
}

void jpatchercontroller_pushtransaction(t_jpatchercontroller *x, t_jundo_commandgroup *group)
{
    if (x && group)
        linklist_insertindex(x->c_transactions, group, 0);
}

t_jundo_commandgroup *jpatchercontroller_poptransaction(t_jpatchercontroller *x)
{
    t_jundo_commandgroup *g = jpatchercontroller_toptransaction(x);
    // Chucking takes the group out of the list without freeing it, so from here the caller owns
    // it.
    if (g)
        linklist_chuckindex(x->c_transactions, 0);
    return g;
}

t_err jpatchercontroller_endtransaction(t_jpatchercontroller *x)
{
    // Popped before anything else, so that the next look at the top finds the enclosing
    // transaction, or null if this was the outermost.
    t_jundo_commandgroup *g = jpatchercontroller_poptransaction(x);
    if (!g)
        return -1;
    bool outermost = jpatchercontroller_toptransaction(x) == nullptr;
    // Put back before the history is consulted below. During a replay this is left to undo or
    // redo, which took the held value.
    if (outermost && !jpc_replaying(x))
        restore_dirty(x);
    // Nothing was recorded, so the group is dropped and counts as success: a command that changed
    // nothing leaves no empty step in the history.
    if (jundo_commandgroup_numcommands(g) == 0) {
        jundo_commandgroup_free(g);
        return 0;
    }
    // The enclosing group takes ownership and counts this one as a single entry. An outer group
    // with 2 commands that receives an inner one with 3 then has 3 entries, and one undo reverses
    // all 5 commands.
    if (!outermost)
        return jundo_commandgroup_push(jpatchercontroller_toptransaction(x), (t_object *)g);
    t_err err = jundo_pushcommand(x->c_undo, jundo_getcurrentcontext(x->c_undo), (t_object *)g);
    // Must follow the push, because the dirty state is judged from the top step, which is the new
    // one just now.
    jpatcher_updatedirty(x->c_patcher);
    jpatcher_notifyendtransaction(x->c_patcher, x->c_view);
    return err;
}

// Reverses what the top transaction has done so far by running its recorded inverses, then throws
// the group away, so nothing of it reaches the history. Gives -1 when no transaction is open.
t_err jpatchercontroller_canceltransaction(t_jpatchercontroller *x)
{
    t_jundo_commandgroup *g = jpatchercontroller_toptransaction(x);
    if (!g)
        return -1;
    // Still on the stack while it runs: what the replayed commands record
    // nests in it and is discarded with it.
    jundo_commandgroup_execute(g, (t_object *)x);
    linklist_chuckobject(x->c_transactions, g);
    jundo_commandgroup_free(g);
    // Running the inverses can itself mark the patcher dirty, so the held mark is put back after
    // them. Inside an outer transaction it stays as it is until that one ends.
    if (!jpatchercontroller_toptransaction(x) && !jpc_replaying(x))
        restore_dirty(x);
    return 0;
}

// ---- History.

t_err jpatchercontroller_undo(t_jpatchercontroller *x)
{
    if (!x)
        return -1;
    jpatchercontroller_forgetnewbox(x);
    // Held here because transactions opened during the replay do not hold it themselves. The order
    // matters: hold, replay, restore, and then let the history, which has moved by one step,
    // decide whether the patcher is dirty.
    hold_dirty(x);
    t_err err = jundo_undo(x->c_undo);
    restore_dirty(x);
    jpatcher_updatedirty(x->c_patcher);
    return err;
}

t_err jpatchercontroller_redo(t_jpatchercontroller *x)
{
    if (!x)
        return -1;
    jpatchercontroller_forgetnewbox(x);
    // The same bracket as in undo, for the same reason.
    hold_dirty(x);
    t_err err = jundo_redo(x->c_undo);
    restore_dirty(x);
    jpatcher_updatedirty(x->c_patcher);
    return err;
}

long jpatchercontroller_canundo(t_jpatchercontroller *x)
{
    return x ? jundo_canundo(x->c_undo) : 0;
}

long jpatchercontroller_canredo(t_jpatchercontroller *x)
{
    return x ? jundo_canredo(x->c_undo) : 0;
}

const char *jpatchercontroller_topundoname(t_jpatchercontroller *x)
{
    // The second argument chooses the side of the history: 0 for undo here, 1 for redo in the next
    // function.
    return x ? jundo_topname(x->c_undo, 0) : nullptr;
}

const char *jpatchercontroller_topredoname(t_jpatchercontroller *x)
{
    return x ? jundo_topname(x->c_undo, 1) : nullptr;
}

t_atom_long jpatchercontroller_topserialnumber(t_jpatchercontroller *x)
{
    return x ? jundo_topserialnumber(x->c_undo, 0) : 0;
}

void jpatchercontroller_copyjundo(t_jpatchercontroller *x)
{
    if (!x || !x->c_undo)
        return;
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    jundo_appendtodictionary(x->c_undo, d);
    // The clipboard object is a short-lived handle, and both it and the dictionary are freed right
    // away, so "fromdictionary" has to take what it needs before it returns.
    if (t_object *clip = (t_object *)object_new(jpc_syms().nobox, jpc_syms().clipboard)) {
        object_method(clip, jpc_syms().fromdictionary, d);
        object_free(clip);
    }
    object_free(d);
}

// ---- Settings.

void jpatchercontroller_setpatcherview(t_jpatchercontroller *x, t_object *view)
{
    // Stored without taking ownership and handed to the transaction notifications, so it must be
    // replaced or cleared before the view is freed.
    if (x)
        x->c_view = view;
}

void jpatchercontroller_setautoeditnextbox(t_jpatchercontroller *x)
{
    if (x)
        x->c_autoeditnextbox = 1;
}

void jpatchercontroller_setkeepnewobjects(t_jpatchercontroller *x, long flag)
{
    if (x)
        x->c_keepnewobjects = flag;
}

void jpatchercontroller_setprotoname(t_jpatchercontroller *x, t_symbol *name)
{
    if (x)
        x->c_protoname = name;
}

void jpatchercontroller_setposition(t_jpatchercontroller *x, double px, double py)
{
    if (x) {
        x->c_position[0] = px;
        x->c_position[1] = py;
    }
}

// Returns the former flag so that callers can nest: keep the result of disabling, do the work,
// then pass the kept value back. An inner caller that found it at 1 thus leaves it at 1.
long jpatchercontroller_disableoffset(t_jpatchercontroller *x, long flag)
{
    if (!x)
        return 0;
    long was = x->c_offsetdisabled;
    x->c_offsetdisabled = flag;
    return was;
}

// ---- Box lists and monikers.

t_object *jpatchercontroller_boxfromatom(t_jpatchercontroller *x, const t_atom *a)
{
    return x && a ? jpatcher_boxfromatom(x->c_patcher, a) : nullptr;
}

t_object *jpatchercontroller_objectformoniker(t_jpatchercontroller *x, t_object *moniker)
{
    return x ? jpatcher_objectformoniker(x->c_patcher, moniker) : nullptr;
}

t_dictionary *jpatchercontroller_monikerforobject(t_jpatchercontroller *x, t_object *o)
{
    return x ? jpatcher_monikerforobject(x->c_patcher, o) : nullptr;
}

// ---- Recording.

t_err jpatchercontroller_savelines(t_jpatchercontroller *x, t_jundo_commandgroup *group, long argc, t_atom *argv)
{
    if (!x || !group)
        return -1;
    t_atom *dicts = nullptr;
    // No cords to save, or none that could be turned into dictionaries, is not an error: 0 is
    // returned and the group stays as it was.
    if (argc <= 0 || jpatcher_linestodictionaries(x->c_patcher, argc, argv, &dicts) != 0)
        return 0;
    std::vector<t_atom> kept;
    for (long i = 0; i < argc; i++)
        if (atom_gettype(dicts + i) == ATOMTYPE_OBJECT)
            kept.push_back(dicts[i]);
    // Frees the array alone. The dictionaries live on through the copied atoms and pass to the
    // recorded command, so they must not be freed here.
    sysmem_freeptr(dicts);
    if (kept.empty())
        return 0;
    return jpc_record(group, nullptr, jpc_syms().newlines, (long)kept.size(), kept.data());
}

t_err jpatchercontroller_saveboxes(t_jpatchercontroller *x, t_jundo_commandgroup *group, long argc, t_atom *argv)
{
    // Unlike savelines, an empty list is an error here, and so is one that names no box.
    if (!x || !group || argc <= 0 || !argv)
        return -1;
    std::vector<t_jbox *> chosen = jpc_boxes(x, argc, argv);
    if (chosen.empty())
        return -1;
    // The cords are recorded first because the group replays backwards: they need their boxes to
    // exist before they can be joined again.
    long nlines = 0;
    t_atom *lines = nullptr;
    t_err err = jpatcher_getsemiconnectedlines(x->c_patcher, argc, argv, &nlines, &lines);
    if (nlines > 0)
        jpatchercontroller_savelines(x, group, nlines, lines);
    sysmem_freeptr(lines);

    // A set makes the test in the loop quick and removes duplicates, so a box named twice in the
    // list is saved once.
    std::set<t_jbox *> marked(chosen.begin(), chosen.end());
    std::vector<t_jbox *> all = jpatcher_boxvector(x->c_patcher);
    std::vector<t_atom> atoms(1);
    atom_setlong(&atoms[0], JPC_NEWOBJ_FRONT | JPC_NEWOBJ_SELECT);
    // Runs from the end of the drawing order to its start, so that each "orderbefore" refers to a
    // box that is already there. With A, B, C and both A and B chosen, B is written as before C
    // and then A as before B. The decrement inside the test ends the unsigned count at 0 and skips
    // an empty list.
    for (size_t i = all.size(); i-- > 0;) {
        if (!marked.count(all[i]))
            continue;
        t_dictionary *d = box_with_order(all[i], i + 1 < all.size() ? all[i + 1] : nullptr);
        if (!d)
            continue;
        atoms.emplace_back();
        atom_setobj(&atoms.back(), d);
    }
    // Inserted in front of the cords' "newlines": replay makes the boxes first.
    jpc_record(group, nullptr, jpc_syms().newobjects, (long)atoms.size(), atoms.data());
    // Reports how the cord lookup went; the boxes are recorded even when it failed.
    return err;
}

// Writes pairs of ids, a box and the one now after it. For B and C out of A, B, C that is four
// atoms: B, C, C and the empty symbol, which stands for "nothing after it". It must run before the
// order is changed, since it reads the present neighbours.
t_err jpatchercontroller_savezorders(t_jpatchercontroller *x, t_jundo_commandgroup *group, long argc, t_atom *argv)
{
    if (!x || !group)
        return -1;
    std::vector<t_jbox *> boxes = jpc_boxes(x, argc, argv);
    std::vector<t_atom> pairs;
    for (t_jbox *b : boxes) {
        t_jbox *next = jbox_get_nextobject(b);
        pairs.emplace_back();
        atom_setsym(&pairs.back(), b->b_id);
        pairs.emplace_back();
        atom_setsym(&pairs.back(), next ? next->b_id : jpc_syms().empty);
    }
    if (pairs.empty())
        return 0;
    return jpc_record(group, nullptr, jpc_syms().setzorder, (long)pairs.size(), pairs.data());
}

// Records one command per box, so each stands by itself. A box at 10, 20 that is 100 wide and 22
// high gives seven atoms: the rectangle's name, 1, the box, then 10, 20, 100, 22.
t_err jpatchercontroller_dosaveboxrects(t_jpatchercontroller *x, t_jundo_commandgroup *group, t_symbol *which,
                                        long argc, t_atom *argv)
{
    if (!x || !group || !which)
        return -1;
    for (t_jbox *b : jpc_boxes(x, argc, argv)) {
        t_rect r{};
        // A box that cannot give this rectangle is passed over, and the others are still saved.
        if (jbox_get_rect_for_sym(b, which, &r) != 0)
            continue;
        t_atom av[7];
        atom_setsym(av, which);
        atom_setlong(av + 1, 1);
        av[2] = jpc_moniker_atom(x, (t_object *)b);
        atom_setfloat(av + 3, r.x);
        atom_setfloat(av + 4, r.y);
        atom_setfloat(av + 5, r.width);
        atom_setfloat(av + 6, r.height);
        jpc_record(group, nullptr, jpc_syms().setboxrect, 7, av);
    }
    return 0;
}

t_err jpatchercontroller_saveboxrect(t_jpatchercontroller *x, t_jundo_commandgroup *group, long argc, t_atom *argv)
{
    if (argc < 1 || !argv)
        return -1;
    // The first atom is either the rectangle's name or a view whose mode decides it; the boxes
    // follow. An atom of any other type ends up as a null view and so as patching_rect.
    t_symbol *which = atom_gettype(argv) == ATOMTYPE_SYMBOL ? atom_getsym(argv) : jpc_viewrect(as_object(argv));
    return jpatchercontroller_dosaveboxrects(x, group, which, argc - 1, argv + 1);
}

t_err jpatchercontroller_savebothboxrects(t_jpatchercontroller *x, t_jundo_commandgroup *group, long argc,
                                          t_atom *argv)
{
    t_err err = jpatchercontroller_dosaveboxrects(x, group, jpc_syms().patching_rect, argc, argv);
    if (err == 0)
        err = jpatchercontroller_dosaveboxrects(x, group, jpc_syms().presentation_rect, argc, argv);
    return err;
}

t_err jpatchercontroller_saveboxrects(t_jpatchercontroller *x, t_symbol *which, long argc, t_atom *argv)
{
    // Opens its own transaction, so it can be called alone for a single undo step or within
    // another one, where it nests. If no box was saved, closing drops the empty group.
    JpcTransaction t(x, gensym("saveboxrects"), JpcTransaction::LOCALIZED);
    jpatchercontroller_dosaveboxrects(x, t.group(), which, argc, argv);
    return t.close();
}

t_err jpatchercontroller_savetext(t_jpatchercontroller *x, t_jundo_commandgroup *group, t_atom *box)
{
    t_object *b = jpatchercontroller_boxfromatom(x, box);
    if (!b || jpc_iscord(b) || !group)
        return -1;
    t_object *field = jbox_get_textfield((t_jbox *)b);
    if (!field)
        return -1;
    auto *text = (const char *)object_method(field, jpc_syms().getptr);
    t_atom av[3];
    av[0] = jpc_moniker_atom(x, b);
    atom_setlong(av + 1, 0);
    // The text goes in a string object, which the command owns and frees with itself; a symbol
    // would stay in the symbol table for good. A null text is recorded as an empty one.
    atom_setobj(av + 2, string_new(text ? text : ""));
    return jpc_record(group, nullptr, jpc_syms().entertext, 3, av);
}

t_err jpatchercontroller_saveattr(t_jpatchercontroller *x, t_jundo_commandgroup *group, long argc, t_atom *argv,
                                  t_symbol *attrname)
{
    if (!x || !group || !argv || !attrname || argc <= 0)
        return -1;
    // Resolves boxes and cords alike, which is how the midpoints of cords are saved through this
    // function. Objects that lack the attribute are skipped without an error.
    for (t_object *o : jpc_resolve(x, argc, argv)) {
        long n = 0;
        t_atom *value = nullptr;
        if (!jpc_hasattr(o, attrname) || object_attr_getvalueof(o, attrname, &n, &value) != 0)
            continue;
        if (holds_objects(n, value)) {
            sysmem_freeptr(value);
            continue;
        }
        std::vector<t_atom> av(2);
        atom_setsym(&av[0], attrname);
        // The count tells the reader where the values end and the object's name begins. Midpoints
        // of four numbers give seven atoms: the name, 4, the four numbers and the moniker.
        atom_setlong(&av[1], n);
        av.insert(av.end(), value, value + n);
        av.push_back(jpc_moniker_atom(x, o));
        // Freed after its atoms were copied into the vector; they are plain values, since those
        // holding objects were turned away above.
        sysmem_freeptr(value);
        jpc_record(group, nullptr, jpc_syms().setattr, (long)av.size(), av.data());
    }
    return 0;
}

t_err jpatchercontroller_savepatcherattr(t_jpatchercontroller *x, t_jundo_commandgroup *group, t_symbol *attrname)
{
    if (!x || !group || !attrname)
        return -1;
    long n = 0;
    t_atom *value = nullptr;
    if (object_attr_getvalueof((t_object *)x->c_patcher, attrname, &n, &value) != 0)
        return -1;
    // With a single value there is nothing else to save, so one that holds objects is reported as
    // -1, where saveattr skips it and goes on.
    if (holds_objects(n, value)) {
        sysmem_freeptr(value);
        return -1;
    }
    std::vector<t_atom> av(2);
    atom_setsym(&av[0], attrname);
    atom_setlong(&av[1], n);
    av.insert(av.end(), value, value + n);
    sysmem_freeptr(value);
    return jpc_record(group, nullptr, jpc_syms().setpatcherattr, (long)av.size(), av.data());
}

t_err jpatchercontroller_savelinemidpoints(t_jpatchercontroller *x, long argc, t_atom *argv)
{
    JpcTransaction t(x, gensym("movelines"), JpcTransaction::LOCALIZED);
    jpatchercontroller_saveattr(x, t.group(), argc, argv, jpc_syms().midpoints);
    return t.close();
}

t_err jpatchercontroller_savedependencies(t_jpatchercontroller *x, t_jundo_commandgroup *group)
{
    if (!x || !group)
        return -1;
    t_dictionary *d = dictionary_new();
    t_err err = jpatcher_savedependencies(x->c_patcher, d);
    // On failure the dictionary is still owned here and is freed; once recorded below, it belongs
    // to the command.
    if (err != 0) {
        object_free(d);
        return err;
    }
    t_atom a;
    atom_setobj(&a, d);
    return jpc_record(group, "Restore Dependencies", jpc_syms().restoredependencies, 1, &a);
}

// Takes two snapshots before a box's text is edited: one that can make the whole box again with
// its cords, and one that restores just its text and rectangles. They stay on the controller,
// outside the transaction stack, until replaced here or freed with it.
t_err jpatchercontroller_beginentertext(t_jpatchercontroller *x, t_atom *box)
{
    if (!x)
        return -1;
    // Drops the snapshots of an earlier edit that are still held, so at most one pair exists.
    jundo_commandgroup_free(x->c_savebox);
    jundo_commandgroup_free(x->c_savetext);
    x->c_savebox = jundo_commandgroup_new("savebox");
    x->c_savetext = jundo_commandgroup_new("savetext");
    jpatchercontroller_saveboxes(x, x->c_savebox, 1, box);
    // Rectangles before text, so that replay enters the text first and then sets both rectangles,
    // overriding any size the new text gave the box.
    jpatchercontroller_savebothboxrects(x, x->c_savetext, 1, box);
    // The result is that of the text alone: -1 for a box without a text field, though both groups
    // exist by then.
    return jpatchercontroller_savetext(x, x->c_savetext, box);
}

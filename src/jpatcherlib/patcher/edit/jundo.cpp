// The undo object and its commands and command groups. The edit controller
// records each finished user action here as one step; undo and redo execute
// a step with the controller as target while everything the controller
// records meanwhile is gathered into the matching step of the other stack.
#include "jpatcherlib/patcher/edit/jundo.h"

#include <cstring>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Each pointer stays null until its class is registered. The init functions use that as their
// "already done" test, and is_group compares an item's class with s_group_class.
t_class *s_jundo_class = nullptr;
t_class *s_command_class = nullptr;
t_class *s_group_class = nullptr;

struct UndoSyms {
    t_symbol *execute = gensym("execute");
    t_symbol *getname = gensym("getname");
    t_symbol *appendtodictionary = gensym("appendtodictionary");
    t_symbol *serialnumber = gensym("serialnumber");
    t_symbol *name = gensym("name");
    t_symbol *message = gensym("message");
    t_symbol *argv = gensym("argv");
    t_symbol *command = gensym("command");
    t_symbol *commandgroup = gensym("commandgroup");
    t_symbol *commands = gensym("commands");
    t_symbol *undo = gensym("undo");
    t_symbol *undostack = gensym("undostack");
    t_symbol *redostack = gensym("redostack");
};

// The table is built on the first call rather than at program load, so no gensym call here runs
// during static initialisation. jundo_initclass makes that first call if nothing else has.
const UndoSyms &syms()
{
    static const UndoSyms s;
    return s;
}

char *copy_text(const char *text)
{
    if (!text)
        return nullptr;
    // The extra byte holds the terminator: "Move" has length 4 and takes 5 bytes.
    long n = (long)std::strlen(text) + 1;
    char *copy = sysmem_newptr(n);
    if (copy)
        std::memcpy(copy, text, (size_t)n);
    return copy;
}

void replace_text(char **field, const char *text)
{
    // The copy is made before the old text is freed, so the caller may pass the field's own text,
    // as returned by a getname call. If the copy cannot be made, the field ends up null and the
    // old name is gone.
    char *copy = copy_text(text);
    sysmem_freeptr(*field);
    *field = copy;
}

bool is_group(t_object *item)
{
    return item && s_group_class && object_class(item) == s_group_class;
}

// Commands and groups keep the number at different offsets. Going through the attribute lets the
// same call serve both without asking which kind the item is.
t_atom_long item_serial(t_object *item)
{
    return object_attr_getlong(item, syms().serialnumber);
}

void item_setserial(t_object *item, t_atom_long serial)
{
    object_attr_setlong(item, syms().serialnumber, serial);
}

// Sent as a message because a step may be a command or a group. The text belongs to the item, so
// it must be copied before the item is freed, as replay_group does through jundo_commandgroup_new.
const char *item_name(t_object *item)
{
    return (const char *)object_method(item, syms().getname);
}

// No field is set here. jundo_command_new fills in the argument fields just when there are
// arguments, so the code counts on object_alloc giving zeroed memory.
void *command_new_object(void)
{
    return object_alloc(s_command_class);
}

void command_free_object(t_jundo_command *x)
{
    sysmem_freeptr(x->c_name);
    x->c_name = nullptr;
    // The command owns the objects in its atoms, so they go before the array that points to them.
    // An object atom holding null is skipped.
    for (long i = 0; i < x->c_argc; i++)
        if (atom_gettype(x->c_argv + i) == ATOMTYPE_OBJECT && atom_getobj(x->c_argv + i))
            object_free(atom_getobj(x->c_argv + i));
    sysmem_freeptr(x->c_argv);
    x->c_argv = nullptr;
    x->c_argc = 0;
}

void *group_new_object(void)
{
    auto *x = (t_jundo_commandgroup *)object_alloc(s_group_class);
    if (!x)
        return nullptr;
    x->g_items = linklist_new();
    if (!x->g_items) {
        // This runs group_free_object on the half-made group, which is why that function tests
        // g_items for null.
        object_free(x);
        return nullptr;
    }
    return x;
}

void group_free_object(t_jundo_commandgroup *x)
{
    sysmem_freeptr(x->g_name);
    x->g_name = nullptr;
    if (x->g_items)
        object_free(x->g_items);  // frees every item
    x->g_items = nullptr;
}

void *jundo_new_object(t_object *owner)
{
    auto *x = (t_jundo *)object_alloc(s_jundo_class);
    if (!x)
        return nullptr;
    x->u_owner = owner;
    // jundo_commandgroup_new calls jundo_initclass again, which returns at once because
    // s_jundo_class is already set whenever an undo object is being allocated.
    x->u_undostack = jundo_commandgroup_new("undostack");
    x->u_redostack = jundo_commandgroup_new("redostack");
    // Numbering starts at 1 because jundo_topserialnumber answers 0 for an empty stack.
    x->u_nextserial = 1;
    // One stack may exist without the other here; jundo_free_object frees whichever was made.
    if (!x->u_undostack || !x->u_redostack) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void jundo_free_object(t_jundo *x)
{
    if (x->u_undostack)
        object_free(x->u_undostack);
    if (x->u_redostack)
        object_free(x->u_redostack);
    x->u_undostack = x->u_redostack = nullptr;
}

void add_serial_attribute(t_class *c, long offset)
{
    class_addattr(c, (t_object *)attr_offset_new("serialnumber", gensym("long"), 0, nullptr, nullptr, offset));
}

// A list of the group's items taken before any of them runs: an item may
// record into the very group being executed (a cancelled transaction does).
std::vector<t_object *> snapshot(t_jundo_commandgroup *x)
{
    // The vector holds bare pointers and owns nothing, so an item must stay alive until the walk
    // reaches it. Items added to the group meanwhile are not visited.
    long n = linklist_getsize(x->g_items);
    std::vector<t_object *> items((size_t)n);
    if (n > 0)
        n = linklist_makearray(x->g_items, (void **)items.data(), n);
    items.resize((size_t)(n > 0 ? n : 0));
    return items;
}

// The group made for a replayed step: same name and serial number.
t_jundo_commandgroup *replay_group(t_object *step)
{
    t_jundo_commandgroup *g = jundo_commandgroup_new(item_name(step));
    // Keeping the number means that a step with serial 5 is still 5 after being undone and after
    // being redone.
    if (g)
        g->g_serial = item_serial(step);
    return g;
}

} // namespace

void jundo_command_initclass(void)
{
    if (s_command_class)
        return;
    t_class *c = class_new("jundo_command", (method)command_new_object, (method)command_free_object,
                           sizeof(t_jundo_command), nullptr, 0);
    // ATOMTYPE_CANT marks a method whose arguments are raw C pointers: it is called through
    // object_method and cannot be reached by a typed message. The same three names are registered
    // for groups, so callers can treat both kinds of item alike.
    class_addmethod(c, (method)jundo_command_execute, "execute", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jundo_command_getname, "getname", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jundo_command_appendtodictionary, "appendtodictionary", ATOMTYPE_CANT, 0);
    add_serial_attribute(c, (long)offsetof(t_jundo_command, c_serial));
    class_register(gensym("nobox"), c);
    s_command_class = c;
}

void jundo_commandgroup_initclass(void)
{
    if (s_group_class)
        return;
    t_class *c = class_new("jundo_commandgroup", (method)group_new_object, (method)group_free_object,
                           sizeof(t_jundo_commandgroup), nullptr, 0);
    class_addmethod(c, (method)jundo_commandgroup_execute, "execute", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jundo_commandgroup_getname, "getname", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jundo_commandgroup_appendtodictionary, "appendtodictionary", ATOMTYPE_CANT, 0);
    add_serial_attribute(c, (long)offsetof(t_jundo_commandgroup, g_serial));
    class_register(gensym("nobox"), c);
    s_group_class = c;
}

void jundo_initclass(void)
{
    if (s_jundo_class)
        return;
    t_class *c = class_new("jundo", (method)jundo_new_object, (method)jundo_free_object, sizeof(t_jundo), nullptr,
                           0);
    class_register(gensym("nobox"), c);
    // Set before the other two classes are registered, so a nested call to this function would
    // stop at the guard above.
    s_jundo_class = c;
    jundo_command_initclass();
    jundo_commandgroup_initclass();
    syms();
}

// ---- Commands.

t_jundo_command *jundo_command_new(const char *name, t_symbol *message, long argc, t_atom *argv)
{
    jundo_initclass();
    auto *x = (t_jundo_command *)command_new_object();
    if (!x)
        return nullptr;
    x->c_name = copy_text(name);
    x->c_message = message;
    if (argc > 0 && argv) {
        x->c_argv = (t_atom *)sysmem_newptr((long)sizeof(t_atom) * argc);
        if (!x->c_argv) {
            // c_argc is still 0 at this point, so freeing the command does not touch the objects
            // in the caller's atoms; they remain the caller's.
            object_free(x);
            return nullptr;
        }
        std::memcpy(x->c_argv, argv, sizeof(t_atom) * (size_t)argc);
        // The count is set after the atoms are in place, since the free function walks c_argv up
        // to c_argc.
        x->c_argc = argc;
    }
    return x;
}

void jundo_command_free(t_jundo_command *x)
{
    if (x)
        object_free(x);
}

void jundo_command_setname(t_jundo_command *x, const char *name)
{
    if (x)
        replace_text(&x->c_name, name);
}

const char *jundo_command_getname(t_jundo_command *x)
{
    return x ? x->c_name : nullptr;
}

t_symbol *jundo_command_getmessage(t_jundo_command *x)
{
    return x ? x->c_message : nullptr;
}

t_err jundo_command_getargs(t_jundo_command *x, long *argc, t_atom **argv)
{
    if (!x || !argc || !argv)
        return -1;
    *argc = x->c_argc;
    *argv = x->c_argv;
    return 0;
}

t_err jundo_command_execute(t_jundo_command *x, t_object *target)
{
    if (!x || !target || !x->c_message)
        return -1;
    t_atom result;
    // The target is given the command's own atoms, not a copy, so the command must outlive the
    // call. Undo and redo therefore free a step after it has run. Whatever the message answers in
    // result is dropped; the error code is passed on.
    return object_method_typed(target, x->c_message, x->c_argc, x->c_argv, &result);
}

t_err jundo_command_appendtodictionary(t_jundo_command *x, t_dictionary *d)
{
    if (!x || !d)
        return -1;
    t_dictionary *sub = dictionary_new();
    if (!sub)
        return -1;
    // A missing name or message is written as empty text, so both keys are present in every dump.
    dictionary_appendstring(sub, syms().name, x->c_name ? x->c_name : "");
    dictionary_appendsym(sub, syms().message, x->c_message ? x->c_message : gensym(""));
    // The dump only refers to the objects the command owns.
    dictionary_appendatoms_flags(sub, syms().argv, x->c_argc, x->c_argv, DICTIONARY_ENTRY_REFERENCE);
    return dictionary_appenddictionary(d, syms().command, (t_object *)sub);
}

// ---- Groups.

t_jundo_commandgroup *jundo_commandgroup_new(const char *name)
{
    jundo_initclass();
    auto *x = (t_jundo_commandgroup *)group_new_object();
    if (x)
        x->g_name = copy_text(name);
    return x;
}

void jundo_commandgroup_free(t_jundo_commandgroup *x)
{
    if (x)
        object_free(x);
}

void jundo_commandgroup_setname(t_jundo_commandgroup *x, const char *name)
{
    if (x)
        replace_text(&x->g_name, name);
}

const char *jundo_commandgroup_getname(t_jundo_commandgroup *x)
{
    return x ? x->g_name : nullptr;
}

long jundo_commandgroup_numcommands(t_jundo_commandgroup *x)
{
    return x ? linklist_getsize(x->g_items) : 0;
}

long jundo_commandgroup_getsize(t_jundo_commandgroup *x)
{
    return jundo_commandgroup_numcommands(x);
}

t_err jundo_commandgroup_getindex(t_jundo_commandgroup *x, long index, t_object **item)
{
    if (!item)
        return -1;
    *item = x ? (t_object *)linklist_getindex(x->g_items, index) : nullptr;
    return *item ? 0 : -1;
}

t_err jundo_commandgroup_getcommand(t_jundo_commandgroup *x, long index, t_object **item)
{
    return jundo_commandgroup_getindex(x, index, item);
}

t_err jundo_commandgroup_push(t_jundo_commandgroup *x, t_object *item)
{
    if (!x || !item)
        return -1;
    // Pushing puts the newest first and appending puts it last: pushing A then B gives B, A, while
    // appending them gives A, B. Stacks are built with push, message queues with append.
    linklist_insertindex(x->g_items, item, 0);
    return 0;
}

t_err jundo_commandgroup_append(t_jundo_commandgroup *x, t_object *item)
{
    if (!x || !item)
        return -1;
    return linklist_append(x->g_items, item) < 0 ? -1 : 0;
}

t_err jundo_commandgroup_pop(t_jundo_commandgroup *x, t_object **item)
{
    if (item)
        *item = nullptr;
    // A null item pointer is refused before anything is removed; otherwise the removed step would
    // have no owner.
    if (!x || !item || linklist_getsize(x->g_items) == 0)
        return -1;
    *item = (t_object *)linklist_getindex(x->g_items, 0);
    // Chucking unlinks the item without freeing it, so the caller now owns it.
    linklist_chuckindex(x->g_items, 0);
    return 0;
}

t_err jundo_commandgroup_getargsiftopmatches(t_jundo_commandgroup *x, t_symbol *message, long *argc, t_atom **argv)
{
    if (!x || !message || linklist_getsize(x->g_items) == 0)
        return -1;
    t_object *last = nullptr;
    // The top meant here is the last item, the one most recently appended, not the front that pop
    // takes. With no match the call still answers 0 and leaves argc and argv untouched, so a
    // caller must preset them to tell the cases apart.
    linklist_last(x->g_items, (void **)&last);
    if (last && !is_group(last)) {
        auto *c = (t_jundo_command *)last;
        if (c->c_message == message && argc && argv) {
            *argc = c->c_argc;
            *argv = c->c_argv;
        }
    }
    return 0;
}

long jundo_commandgroup_funall_break(t_jundo_commandgroup *x, long (*fun)(t_object *item, void *arg), void *arg)
{
    if (!x || !fun)
        return 0;
    for (t_object *item : snapshot(x)) {
        // A nonzero result from inside a nested group is returned through each level, so it ends
        // the whole walk and not just that group.
        long stop = is_group(item) ? jundo_commandgroup_funall_break((t_jundo_commandgroup *)item, fun, arg)
                                   : fun(item, arg);
        if (stop)
            return stop;
    }
    return 0;
}

t_err jundo_commandgroup_execute(t_jundo_commandgroup *x, t_object *target)
{
    if (!x || !target)
        return -1;
    // Results of the items are not looked at: one that fails does not keep the later ones from
    // running, and the group still answers 0.
    for (t_object *item : snapshot(x))
        object_method(item, syms().execute, target);
    return 0;
}

t_err jundo_commandgroup_appendtodictionary(t_jundo_commandgroup *x, t_dictionary *d)
{
    if (!x || !d)
        return -1;
    t_dictionary *sub = dictionary_new();
    if (!sub)
        return -1;
    dictionary_appendstring(sub, syms().name, x->g_name ? x->g_name : "");
    std::vector<t_atom> entries;
    for (t_object *item : snapshot(x)) {
        t_dictionary *one = dictionary_new();
        if (!one)
            continue;
        // Each item writes itself under its own key, "command" or "commandgroup", so a reader can
        // tell the kinds apart and nested groups recurse.
        object_method(item, syms().appendtodictionary, one);
        t_atom a;
        atom_setobj(&a, one);
        entries.push_back(a);
    }
    // The array owns the per-item dictionaries made here.
    dictionary_appendatoms(sub, syms().commands, (long)entries.size(), entries.data());
    return dictionary_appenddictionary(d, syms().commandgroup, (t_object *)sub);
}

// ---- The undo object.

t_jundo *jundo_new(t_object *owner)
{
    jundo_initclass();
    return (t_jundo *)jundo_new_object(owner);
}

void jundo_free(t_jundo *x)
{
    if (x)
        object_free(x);
}

t_jundo_commandgroup *jundo_getundostack(t_jundo *x, t_jundo_context context)
{
    if (!x)
        return nullptr;
    // Any other context gives null, which the group functions accept and turn into -1 or an empty
    // answer. Push, pop and the top queries rely on this for their range check.
    return context == 0 ? x->u_undostack : context == 1 ? x->u_redostack : nullptr;
}

t_jundo_context jundo_getcurrentcontext(t_jundo *x)
{
    // This is 1 just while an undo runs. During a redo it stays 0, because the swapped-in undo
    // stack is then the one that gathers the steps.
    return x ? x->u_context : 0;
}

long jundo_insideundo(t_jundo *x)
{
    return x ? x->u_insideundo : 0;
}

long jundo_insideredo(t_jundo *x)
{
    return x ? x->u_insideredo : 0;
}

t_err jundo_pushcommand(t_jundo *x, t_jundo_context context, t_object *item)
{
    t_jundo_commandgroup *stack = jundo_getundostack(x, context);
    if (!stack || !item)
        return -1;
    // A step recorded during an undo must go to context 1. Pushed to context 0 it would count as a
    // fresh edit and empty the redo stack, which at that moment is the group gathering the replay.
    if (context == 0 && !x->u_insideredo) {
        // A fresh edit: the redo history no longer leads anywhere.
        linklist_clear(x->u_redostack->g_items);
        // With u_nextserial at 4, the step gets 4 and the next one will get 5. Steps moved by undo
        // or redo skip this and keep their number.
        item_setserial(item, x->u_nextserial++);
    }
    return jundo_commandgroup_push(stack, item);
}

t_err jundo_popcommand(t_jundo *x, t_jundo_context context, t_object **item)
{
    return jundo_commandgroup_pop(jundo_getundostack(x, context), item);
}

// Pops the latest step, runs it against the owner, and turns what the owner records meanwhile into
// the step that redoes it. If running items A then B makes the owner push a then b, the new group
// holds b, a, so a redo reverses them in the right order.
t_err jundo_undo(t_jundo *x)
{
    t_object *step = nullptr;
    if (jundo_popcommand(x, 0, &step) != 0)
        return -1;
    t_jundo_commandgroup *replay = replay_group(step);
    if (!replay) {
        // The step goes back to the front directly, not through jundo_pushcommand, which would
        // clear the redo history and renumber it.
        jundo_commandgroup_push(x->u_undostack, step);
        return -1;
    }
    t_jundo_commandgroup *redo = x->u_redostack;
    // The replay group stands in for the redo stack, so an ordinary push to context 1 lands inside
    // it instead of becoming a separate step.
    x->u_redostack = replay;
    x->u_context = 1;
    x->u_insideundo = 1;
    object_method(step, syms().execute, x->u_owner);
    object_free(step);
    x->u_insideundo = 0;
    x->u_context = 0;
    // The real stack must be back before the push below, or the group would be pushed into itself.
    // The push happens even when nothing was recorded, so an empty step can result.
    x->u_redostack = redo;
    return jundo_pushcommand(x, 1, (t_object *)replay);
}

t_err jundo_redo(t_jundo *x)
{
    t_object *step = nullptr;
    if (jundo_popcommand(x, 1, &step) != 0)
        return -1;
    t_jundo_commandgroup *replay = replay_group(step);
    if (!replay) {
        jundo_commandgroup_push(x->u_redostack, step);
        return -1;
    }
    t_jundo_commandgroup *undo = x->u_undostack;
    // The mirror of undo: the context stays 0 and the replay group takes the place of the undo
    // stack.
    x->u_undostack = replay;
    x->u_insideredo = 1;
    object_method(step, syms().execute, x->u_owner);
    object_free(step);
    x->u_undostack = undo;
    // Pushed while u_insideredo is still 1. Were the flag cleared first, this would count as a
    // fresh edit: the remaining redo steps would be lost and the step would get a new serial
    // number.
    t_err err = jundo_pushcommand(x, 0, (t_object *)replay);
    x->u_insideredo = 0;
    return err;
}

long jundo_canundo(t_jundo *x)
{
    return x && jundo_commandgroup_numcommands(x->u_undostack) > 0 ? 1 : 0;
}

long jundo_canredo(t_jundo *x)
{
    return x && jundo_commandgroup_numcommands(x->u_redostack) > 0 ? 1 : 0;
}

t_object *jundo_topcommand(t_jundo *x, t_jundo_context context)
{
    t_object *item = nullptr;
    // The step stays on the stack and still belongs to it. For a bad context or an empty stack,
    // getindex sets item to null.
    jundo_commandgroup_getindex(jundo_getundostack(x, context), 0, &item);
    return item;
}

const char *jundo_topname(t_jundo *x, t_jundo_context context)
{
    t_object *top = jundo_topcommand(x, context);
    return top ? item_name(top) : nullptr;
}

t_atom_long jundo_topserialnumber(t_jundo *x, t_jundo_context context)
{
    t_object *top = jundo_topcommand(x, context);
    return top ? item_serial(top) : 0;
}

t_err jundo_appendtodictionary(t_jundo *x, t_dictionary *d)
{
    if (!x || !d)
        return -1;
    t_dictionary *sub = dictionary_new();
    t_dictionary *undo = dictionary_new();
    t_dictionary *redo = dictionary_new();
    if (!sub || !undo || !redo) {
        // Any of the three may be missing, so those that were made are freed and d is left
        // untouched.
        for (t_dictionary *each : {sub, undo, redo})
            if (each)
                object_free(each);
        return -1;
    }
    // Each stack is a group and writes itself under "commandgroup", so a stack's name ends up at
    // undo, undostack, commandgroup, name.
    jundo_commandgroup_appendtodictionary(x->u_undostack, undo);
    jundo_commandgroup_appendtodictionary(x->u_redostack, redo);
    dictionary_appenddictionary(sub, syms().undostack, (t_object *)undo);
    dictionary_appenddictionary(sub, syms().redostack, (t_object *)redo);
    return dictionary_appenddictionary(d, syms().undo, (t_object *)sub);
}

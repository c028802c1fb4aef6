// Change notifications and the redraw queue. Every notification of a patcher
// passes through one first-in first-out queue of that patcher: issued on the
// main thread it is delivered at once, after whatever other threads queued
// before it; issued elsewhere it waits for the patcher's queue element at
// the next pass of the main-thread queue. A queued notification records the
// liveness serial of its box or cord, so one whose object was freed
// meanwhile is never delivered; the patcher's own bookkeeping for a freed
// box (its name, the new-object log, its cords) still runs, by pointer only.
#include "jpatcherlib/patcher/jpatcher_notify.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "core/kernel/seams/builtins_seam.h"
#include "core/kernel/threads/systhread.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/qelem.h"
#include "core/sched/sysqelem.h"
#include "core/sched/defer.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "core/kernel/objects/liveness_runtime.h"

enum JNoteKind : char { NOTE_PATCHER, NOTE_BOX, NOTE_LINE };

// One notification waiting for the main thread.
struct JNote {
    JNoteKind kind;
    t_symbol *key;
    void *object;        // the patcher, box or cord
    uint64_t serial;     // its liveness serial when queued
    t_symbol *varname;   // a box's scripting name when queued
};

struct JNoteQueue {
    std::mutex lock;
    std::deque<JNote> notes;
    std::atomic<size_t> count{0};   // read without the lock to skip an empty queue
    bool draining = false;          // main thread only: a flush is delivering
};

void jpatchline_updateforbox(t_jpatchline *l, t_jbox *moved, bool resort);

namespace {

// ---- Delivery to the views.

struct ViewCall {
    t_symbol *message;
    t_atom atoms[2];
};

void call_view(void *view, void *arg)
{
    auto *call = (ViewCall *)arg;
    object_method_typed(view, call->message, 2, call->atoms, nullptr);
}

// Deliveries and the view list's changes both happen on the main thread,
// so a patcher no view shows (every patcher of a headless load) is passed by
// on its count alone, without taking the list's lock.
bool has_views(t_jpatcher *x)
{
    return x->p_views && __atomic_load_n(&x->p_views->l_count, __ATOMIC_RELAXED) > 0;
}

void tell_views(t_jpatcher *x, t_symbol *message, t_symbol *key, void *object)
{
    if (!has_views(x))
        return;
    ViewCall call{message, {}};
    atom_setsym(call.atoms, key);
    atom_setobj(call.atoms + 1, object);
    linklist_funall(x->p_views, call_view, &call);
}

// One atom marks a connection, none a disconnection.
void pvars_deferred(void *ob, t_symbol *name, short argc, t_atom *)
{
    auto *x = (t_jpatcher *)ob;
    const t_builtins_seam &builtins = builtins_seam();
    auto fn = argc > 0 ? builtins.pvar_connectsym : builtins.pvar_disconnectsym;
    if (!fn || !x->p_pvars)
        return;
    for (long i = 0, n = linklist_getsize(x->p_pvars); i < n; i++)
        if (auto *pvar = (t_object *)linklist_getindex(x->p_pvars, i))
            fn(pvar, name);
}

// The patcher variables of the name hear of it after the naming is complete.
void queue_pvars(t_jpatcher *x, t_symbol *name, bool connect)
{
    const t_builtins_seam &builtins = builtins_seam();
    if (!(connect ? builtins.pvar_connectsym : builtins.pvar_disconnectsym))
        return;
    t_atom marker;
    atom_setlong(&marker, 1);
    defer_low(x, (method)pvars_deferred, name, connect ? 1 : 0, connect ? &marker : nullptr);
}

void dopatchernotify(t_jpatcher *x, t_symbol *key)
{
    tell_views(x, ps_patchernotify, key, x);
}

void dolinenotify(t_jpatcher *x, t_jpatchline *l, t_symbol *key)
{
    tell_views(x, ps_linenotify, key, l);
}

// The box notification: the patcher's bookkeeping, the views, the cords.
// A box freed while its notification waited gets the bookkeeping only.
void doboxnotify(t_jpatcher *x, t_jbox *b, t_symbol *key, bool alive, t_symbol *queuedname)
{
    t_symbol *name = alive ? b->b_varname : queuedname;
    bool named = name && name != JSYM("");
    if (key == ps_free && x->p_newobjects)
        linklist_chuckobject(x->p_newobjects, b);
    if (key == ps_varname_unset || key == ps_free) {
        if (named) {
            object_notify(x, ps_varname_unset, name);
            if (jpatcher_getnamedbox(x, name) == b)
                jpatcher_names_remove(x, name);
            queue_pvars(x, name, false);
        }
    } else if (key == ps_varname_set && alive && named) {
        jpatcher_names_store(x, name, b);
        queue_pvars(x, name, true);
        object_notify(x, ps_varname_set, name);
    }
    if (!alive) {
        if (key == ps_free)
            jpatcher_freeconnectedlines(x, b);
        return;
    }
    tell_views(x, ps_boxnotify, key, b);
    if (!x->p_lines)
        return;
    if (key == ps_free) {
        jpatcher_freeconnectedlines(x, b);
    } else if (key == ps_patching_rect) {
        if (x->p_bulkupdate)
            b->b_tempmarks |= x->p_tempmarks;
        else
            jpatcher_updateconnectedlines(x, b);
    }
}

// A box or cord notification tells of a change to what the patcher saves,
// unless it only asks for repainting, focus or watchpoints.
bool changes_content(t_symbol *key)
{
    static t_symbol *const display_only[] = {ps_redraw, ps_redrawcontents, ps_grabfocus, ps_opaque,
                                             ps_useimagebuffer, gensym("addwiretap"), gensym("removewiretap")};
    for (t_symbol *s : display_only)
        if (key == s)
            return false;
    return true;
}

// A cord with one end only is being drawn out in a view: it is no content
// until it joins its second port (the controller's edit marks that).
bool pending_cord(const JNote &n, bool alive)
{
    auto *l = (t_jpatchline *)n.object;
    return n.kind == NOTE_LINE && alive && (!l->pl_box1 || !l->pl_box2);
}

void deliver(t_jpatcher *x, const JNote &n, bool alive)
{
    // Patcher notifications are not counted: the patcher's setters mark it
    // themselves, and its file name, views and errors are not its content.
    if (!x->p_dirty && n.kind != NOTE_PATCHER && !x->p_freeing && changes_content(n.key) && !pending_cord(n, alive))
        x->p_dirty = 1;
    switch (n.kind) {
    case NOTE_PATCHER:
        dopatchernotify(x, n.key);
        break;
    case NOTE_BOX:
        doboxnotify(x, (t_jbox *)n.object, n.key, alive, n.varname);
        break;
    case NOTE_LINE:
        if (alive)
            dolinenotify(x, (t_jpatchline *)n.object, n.key);
        break;
    }
}

// A notification delivered on the main thread that would change nothing: a
// patcher no view shows hears only the patcher's bookkeeping of a box (its
// name, its cords, its freeing) and marks itself changed once.
bool unheard(t_jpatcher *x, JNoteKind kind, t_symbol *key)
{
    if (has_views(x))
        return false;
    if (kind == NOTE_PATCHER)
        return true;
    if (kind == NOTE_BOX &&
        (key == ps_free || key == ps_varname_set || key == ps_varname_unset || key == ps_patching_rect))
        return false;
    return x->p_dirty || x->p_freeing || !changes_content(key);
}

bool pop_note(JNoteQueue *q, JNote *n)
{
    std::lock_guard<std::mutex> guard(q->lock);
    if (q->notes.empty())
        return false;
    *n = q->notes.front();
    q->notes.pop_front();
    q->count.fetch_sub(1);
    return true;
}

t_symbol *varname_of(JNoteKind kind, void *object)
{
    return kind == NOTE_BOX ? ((t_jbox *)object)->b_varname : nullptr;
}

// Out of line, so that a notification nobody hears returns at once.
[[gnu::noinline]] void deliver_now(t_jpatcher *x, JNoteKind kind, t_symbol *key, void *object)
{
    deliver(x, JNote{kind, key, object, 0, varname_of(kind, object)}, true);
}

[[gnu::noinline]] void queue_note(t_jpatcher *x, JNoteKind kind, t_symbol *key, void *object)
{
    {
        std::lock_guard<std::mutex> guard(x->p_notes->lock);
        x->p_notes->notes.push_back(JNote{kind, key, object, liveness_serial(object), varname_of(kind, object)});
        x->p_notes->count.fetch_add(1);
    }
    qelem_front(x->p_noteqelem);
}

void notify(t_jpatcher *x, JNoteKind kind, t_symbol *key, void *object)
{
    if (!x || !key || !object || !x->p_notes)
        return;
    if (!systhread_ismainthread()) {
        queue_note(x, kind, key, object);
        return;
    }
    // What other threads queued comes first.
    if (x->p_notes->count.load() != 0)
        jpatcher_flushnotifications(x);
    if (!unheard(x, kind, key))
        deliver_now(x, kind, key, object);
}

} // namespace

void jpatcher_notes_new(t_jpatcher *x)
{
    x->p_notes = new JNoteQueue;
    x->p_noteqelem = qelem_new(x, (method)jpatcher_flushnotifications);
}

void jpatcher_notes_free(t_jpatcher *x)
{
    qelem_free(x->p_noteqelem);
    x->p_noteqelem = nullptr;
    delete x->p_notes;
    x->p_notes = nullptr;
}

void jpatcher_flushnotifications(t_jpatcher *x)
{
    if (!x || !x->p_notes || x->p_notes->count.load() == 0 || x->p_notes->draining)
        return;
    // What a delivery sets off is delivered at once, within the flush that
    // runs it, as the consequence of that one notification.
    JNoteQueue *q = x->p_notes;
    q->draining = true;
    JNote n{};
    while (pop_note(q, &n))
        deliver(x, n, liveness_check(n.object, n.serial));
    q->draining = false;
}

void jpatcher_patchernotify(t_jpatcher *x, t_symbol *key)
{
    notify(x, NOTE_PATCHER, key, x);
}

void jpatcher_boxnotify(t_jpatcher *x, t_jbox *b, t_symbol *key)
{
    notify(x, NOTE_BOX, key, b);
}

void jpatcher_linenotify(t_jpatcher *x, t_jpatchline *l, t_symbol *key)
{
    notify(x, NOTE_LINE, key, l);
}

void jpatcher_viewnotify(t_jpatcher *)
{
}

void jpatcher_redraw(t_jpatcher *x)
{
    jpatcher_patchernotify(x, ps_redraw);
}

void jpatcher_updatedirty(t_jpatcher *x)
{
    for (t_jpatcher *p = x; p; p = jpatcher_getparentpatcher(p)) {
        jpatcher_patchernotify(p, ps_dirty);
        if (p->p_path)
            break;
    }
}

void jpatcher_deleteobj(t_jpatcher *x, t_jbox *b)
{
    if (!x || !b)
        return;
    jpatcher_boxnotify(x, b, ps_free);
    object_free(b);
}

t_err jpatcher_remove(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc <= 0 || !argv || msg_debug_canstep())
        return ERR_GENERIC;
    for (long i = 0; i < argc; i++) {
        t_object *o = jpatcher_boxfromatom(x, argv + i);
        t_jbox *b = o ? jpatcher_getjboxfromobj(x, o) : nullptr;
        if (b && (t_object *)b == o && b->b_patcher == x)
            jpatcher_deleteobj(x, b);
    }
    return ERR_NONE;
}

t_err jpatcher_grabfocus(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc <= 0 || !argv)
        return ERR_GENERIC;
    if (auto *b = (t_jbox *)atom_getobj(argv))
        jpatcher_boxnotify(x, b, ps_grabfocus);
    return ERR_NONE;
}

void jpatcher_freeconnectedlines(t_jpatcher *x, t_jbox *b)
{
    for (t_jpatchline *l : jpatcher_cordsofbox(x, b))
        object_free(l);
}

void jpatcher_updateconnectedlines(t_jpatcher *x, t_jbox *b)
{
    for (t_jpatchline *l : jpatcher_cordsofbox(x, b))
        jpatchline_updateforbox(l, b, l->pl_box2 == b);
}

void jpatcher_updatelines(t_jpatcher *x)
{
    for (t_jpatchline *l : jpatcher_linevector(x))
        jpatcher_linenotify(x, l, ps_linechanged);
}

void jpatcher_redrawqfn(t_jpatcher *x)
{
    for (t_jbox *b : jpatcher_boxvector(x))
        jbox_boxnotifyredrawifspooled(b);
}

void jbox_boxnotifyredrawifspooled(t_jbox *b)
{
    if (!b || !b->b_patcher)
        return;
    char pending = __atomic_exchange_n(&b->b_redrawpending, (char)0, __ATOMIC_RELAXED);
    if (pending)
        jpatcher_boxnotify(b->b_patcher, b, (pending & 1) ? ps_redrawcontents : ps_redraw);
}

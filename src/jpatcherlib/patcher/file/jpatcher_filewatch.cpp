// File watching for patchers: one manager per watched file holds the file
// layer's watcher and the list of clients (one client per patcher of that
// file), filed in a process-wide table by the file's key. The patcher's file
// name setter makes its client; the save mutes it while it tells the others.
#include "jpatcherlib/patcher/file/jpatcher_filewatch.h"

#include <cstdio>
#include <string>

#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/linklist.h"
#include "core/files/paths/filewatcher.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/defer.h"

// The manager lives as long as it has clients: the first client for a file makes it and the last
// one to go frees it. While m_pending is set, a notification is running and the manager must not
// be freed.
struct _filewatchermanager {
    t_object m_ob;
    t_filewatcher *m_watcher;   // the file layer's watcher, owned
    char m_started;
    t_linklist *m_clients;      // not owned
    t_linklist *m_pending;      // clients made while notifying; null otherwise
    t_symbol *m_key;
};

struct _filewatcherclient {
    t_object c_ob;
    t_filewatchermanager *c_manager;
    t_object *c_owner;          // the patcher
    // While set, this client passes no change on to its owner.
    char c_muted;
};

namespace {

t_class *s_manager_class = nullptr;
t_class *s_client_class = nullptr;
t_hashtab *s_managers = nullptr;   // key -> manager, values not owned

// This also runs on a manager that manager_new gives up half made, hence the tests for null. The
// watcher is stopped before it is freed, and the key leaves the table so that no later lookup
// finds a dead manager.
void manager_free(t_filewatchermanager *x)
{
    if (x->m_clients)
        object_free(x->m_clients);
    x->m_clients = nullptr;
    if (x->m_watcher) {
        if (x->m_started)
            filewatcher_stop(x->m_watcher);
        object_free(x->m_watcher);
    }
    x->m_watcher = nullptr;
    if (s_managers && x->m_key)
        hashtab_chuckkey(s_managers, x->m_key);
}

t_linklist *keep_list()
{
    t_linklist *l = linklist_new();
    // The list must not free its items: the clients belong to their patchers, and dropping a list
    // only forgets them.
    if (l)
        linklist_flags(l, ITEMFLAG_KEEP);
    return l;
}

t_filewatchermanager *manager_new(t_symbol *key, short path, const char *name)
{
    filewatchermanager_initclass();
    auto *x = (t_filewatchermanager *)object_alloc(s_manager_class);
    if (!x)
        return nullptr;
    x->m_key = key;
    x->m_clients = keep_list();
    x->m_watcher = filewatcher_new((t_object *)x, path, name);
    if (!x->m_clients || !x->m_watcher) {
        object_free(x);
        return nullptr;
    }
    // The manager is filed only once its list and watcher both exist, so a lookup never gives an
    // incomplete one.
    hashtab_store(s_managers, key, (t_object *)x);
    return x;
}

// A manager whose clients all went while it notified goes afterwards,
// outside its watcher's call, unless a new client came meanwhile.
void manager_collect(t_filewatchermanager *x, t_symbol *, short, t_atom *)
{
    // Asked again here, because between the deferral and this call a new client may have joined,
    // or another notification may be running.
    if (!x->m_pending && !linklist_getsize(x->m_clients))
        object_free(x);
}

// The manager tells every client; clients made meanwhile join afterwards.
void manager_filechanged(t_filewatchermanager *x, char *, long)
{
    // From here until it is cleared, the list sends new clients to the side, so that a patcher
    // reloaded by this change does not hear of the same change again.
    x->m_pending = keep_list();
    static t_symbol *const filechanged = gensym("filechanged");
    long n = linklist_getsize(x->m_clients);
    for (long i = 0; i < n; i++)
        if (auto *client = (t_object *)linklist_getindex(x->m_clients, i))
            object_method(client, filechanged);
    t_linklist *pending = x->m_pending;
    // Cleared before the merge, which ends the notification: later clients join m_clients
    // directly. The waiting ones are then moved from the front, so they keep their order.
    x->m_pending = nullptr;
    while (pending && linklist_getsize(pending)) {
        linklist_append(x->m_clients, linklist_getindex(pending, 0));
        linklist_chuckindex(pending, 0);
    }
    if (pending)
        object_free(pending);
    // Clients freed during the notification left the manager alone, so an empty one is dealt with
    // here.
    if (!linklist_getsize(x->m_clients))
        defer_low(x, (method)manager_collect, nullptr, 0, nullptr);
}

void client_filechanged(t_filewatcherclient *x)
{
    static t_symbol *const filechanged = gensym("filechanged");
    // The client does not own its patcher, so it checks that the patcher still exists before
    // sending to it.
    if (!x->c_muted && x->c_owner && object_isalive(x->c_owner))
        object_method(x->c_owner, filechanged);
}

void client_free(t_filewatcherclient *x)
{
    t_filewatchermanager *m = x->c_manager;
    // A client that never got a manager has nothing to undo.
    if (!m)
        return;
    // The client may be in either list, depending on whether it was made during a notification, so
    // it is taken out of both.
    linklist_chuckobject(m->m_clients, x);
    if (m->m_pending)
        linklist_chuckobject(m->m_pending, x);
    // During a notification the manager is still in use further up the call, so freeing it is left
    // to manager_filechanged.
    if (!m->m_pending && !linklist_getsize(m->m_clients))
        object_free(m);
}

} // namespace

void filewatchermanager_initclass(void)
{
    if (s_manager_class)
        return;
    filewatcher_init();
    t_class *c = class_new("filewatchermanager", nullptr, (method)manager_free, sizeof(t_filewatchermanager),
                           nullptr, 0);
    class_addmethod(c, (method)manager_filechanged, "filechanged", ATOMTYPE_CANT, 0);
    s_managers = hashtab_new(0);
    // The table refers to managers without owning them; they take themselves out when freed.
    hashtab_flags(s_managers, ITEMFLAG_KEEP);
    s_manager_class = c;
}

void filewatcherclient_initclass(void)
{
    if (s_client_class)
        return;
    t_class *c = class_new("filewatcherclient", nullptr, (method)client_free, sizeof(t_filewatcherclient), nullptr,
                           0);
    class_addmethod(c, (method)client_filechanged, "filechanged", ATOMTYPE_CANT, 0);
    s_client_class = c;
}

// Folder and name together identify the file: path -3 and "a.zunpat" give "-3-a.zunpat", so equal
// names in different folders stay apart. A null name counts as empty.
t_symbol *filewatchermanager_key(short path, const char *name)
{
    char key[768];
    std::snprintf(key, sizeof key, "%ld-%s", (long)path, name ? name : "");
    return gensym(key);
}

t_filewatcherclient *filewatcherclient_new(t_object *owner, short path, const char *name)
{
    filewatchermanager_initclass();
    filewatcherclient_initclass();
    t_symbol *key = filewatchermanager_key(path, name);
    t_object *found = nullptr;
    // Patchers of the same file share one manager, and so one watcher; only the first makes it.
    auto *m = hashtab_lookup(s_managers, key, &found) == ERR_NONE ? (t_filewatchermanager *)found
                                                                   : manager_new(key, path, name);
    if (!m)
        return nullptr;
    auto *x = (t_filewatcherclient *)object_alloc(s_client_class);
    if (!x) {
        // A manager made just now for this client would have no one left to free it, so it goes
        // too; one that has other clients stays.
        if (!linklist_getsize(m->m_clients))
            object_free(m);
        return nullptr;
    }
    x->c_manager = m;
    x->c_owner = owner;
    // The new client is not yet watching: the caller starts it with filewatcherclient_start.
    linklist_append(m->m_pending ? m->m_pending : m->m_clients, x);
    return x;
}

t_symbol *filewatcherclient_getkey(t_filewatcherclient *x)
{
    return x && x->c_manager ? x->c_manager->m_key : nullptr;
}

// Starting acts on the shared manager, so it serves every client of the file, and a second start
// does nothing.
void filewatcherclient_start(t_filewatcherclient *x)
{
    t_filewatchermanager *m = x ? x->c_manager : nullptr;
    if (!m || m->m_started)
        return;
    filewatcher_start(m->m_watcher);
    // The watcher's own state is copied, so a start that did not take leaves 0 and can be tried
    // again.
    m->m_started = m->m_watcher->w_started ? 1 : 0;
}

// Starts are not counted: a single stop ends the watching for all clients of the file until one of
// them starts it again.
void filewatcherclient_stop(t_filewatcherclient *x)
{
    t_filewatchermanager *m = x ? x->c_manager : nullptr;
    if (!m || !m->m_started)
        return;
    filewatcher_stop(m->m_watcher);
    m->m_started = 0;
}

void filewatcherclient_triggerfilechanged(t_filewatcherclient *x)
{
    t_filewatchermanager *m = x ? x->c_manager : nullptr;
    // A stopped watcher is left alone, so nothing is triggered while a save has it paused.
    if (m && m->m_started)
        filewatcher_forceupdate(m->m_watcher);
}

void filewatcherclient_notifyotherclients(t_filewatcherclient *x)
{
    t_filewatchermanager *m = x ? x->c_manager : nullptr;
    if (!m)
        return;
    // Muting this client lets the ordinary notification run for the whole list while the patcher
    // that has just saved does not reload itself. The manager is called directly, so this works
    // whether or not the watcher is running.
    x->c_muted = 1;
    manager_filechanged(m, nullptr, 0);
    x->c_muted = 0;
}

long filewatchermanager_count(void)
{
    // The table exists only after the first client or manager class setup; before that the count
    // is 0.
    return s_managers ? hashtab_getsize(s_managers) : 0;
}

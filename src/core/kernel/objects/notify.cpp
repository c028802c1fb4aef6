// Attachment and notification: the clients of each registration, the index
// from a client to the registrations it is attached to (so a freed client
// is dropped everywhere), and delivery to self, clients and box.
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/notify_internal.h"
#include "core/kernel/objects/register_internal.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <vector>

#include "core/kernel/objects/class.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/obex_internal.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/objects/liveness_runtime.h"

namespace {

constexpr long k_client_slots = 13;

// Clients are keys of their table: hash tables key by address.
t_symbol *client_key(const void *client)
{
    return (t_symbol *)client;
}

// The registrations each client is attached to. Changed only inside the
// global timer region, like the client tables themselves.
using ClientIndex = std::unordered_map<const void *, std::vector<t_reg_object *>>;

ClientIndex &client_index()
{
    static ClientIndex index;
    return index;
}

void index_add(const void *client, t_reg_object *r)
{
    client_index()[client].push_back(r);
    // Freeing looks a client up in the index only when it carries the mark.
    liveness_mark(client, LIVENESS_MARK_CLIENT);
}

void index_remove(const void *client, t_reg_object *r)
{
    ClientIndex &index = client_index();
    auto it = index.find(client);
    if (it == index.end())
        return;
    std::erase(it->second, r);
    if (it->second.empty())
        index.erase(it);
}

// A client as seen when the walk began: its serial tells it from a newer
// object that took its address after it was freed.
struct ClientRef {
    t_object *client;
    uint64_t serial;
};

void collect_client(t_hashtab_entry *e, void *arg)
{
    auto *out = (std::vector<ClientRef> *)arg;
    out->push_back({e->value, liveness_serial(e->value)});
}

std::vector<ClientRef> clients_of(t_reg_object *r)
{
    std::vector<ClientRef> clients;
    if (r && r->r_clients)
        hashtab_funall(r->r_clients, collect_client, &clients);
    return clients;
}

void tell_clients(const std::vector<ClientRef> &clients, t_notify_args *args)
{
    for (const ClientRef &c : clients) {
        if (liveness_check(c.client, c.serial))
            object_obex_notify_fn(c.client, args);
    }
}

void forget_clients(t_reg_object *r, const std::vector<ClientRef> &clients)
{
    for (const ClientRef &c : clients)
        index_remove(c.client, r);
    t_hashtab *table = r->r_clients;
    r->r_clients = nullptr;
    object_free(table);
}

void notify_clients(t_object *sender, t_notify_args *args)
{
    std::vector<ClientRef> clients;
    {
        TimerRegion region;
        clients = clients_of(reg_object_findbyptr(sender));
    }
    tell_clients(clients, args);
}

// A box object's notifications reach its box too (user-interface objects
// are their own boxes). m is the sender's extension record, read after
// anything that was told before the box.
void forward_to_box(t_object *sender, t_mobex *m, t_symbol *msg, void *data)
{
    t_class *c = ob_class(sender);
    if (!(c->c_flags & CLASS_FLAG_BOX) || (c->c_flags & CLASS_FLAG_UIOBJECT))
        return;
    t_object *box = m ? m->m_box : nullptr;
    if (box && box != sender)
        object_notify(box, msg, data);
}

bool has_client(t_reg_object *r, const void *client)
{
    t_object *found = nullptr;
    return hashtab_lookup(r->r_clients, client_key(client), &found) == ERR_NONE;
}

} // namespace

// ---- attaching ----

void *object_attach(t_symbol *name_space, t_symbol *name, void *client)
{
    if (!client)
        return nullptr;
    TimerRegion region;
    t_reg_object *r = object_findregistered_regob(name_space, name);
    if (!r)
        return nullptr;
    t_object *o = r->r_object;
    if (client == o) {
        object_obex_autostimulate_set(o, 1);
        return o;
    }
    if (!r->r_clients) {
        r->r_clients = hashtab_new(k_client_slots);
        if (!r->r_clients)
            return nullptr;
        hashtab_flags(r->r_clients, ITEMFLAG_KEEP | ITEMFLAG_SILENT);
    }
    if (!has_client(r, client)) {
        hashtab_storeflags(r->r_clients, client_key(client), (t_object *)client, ITEMFLAG_KEEP);
        index_add(client, r);
    }
    object_obex_has_clients_set(o, 1);
    return o;
}

t_err object_detach(t_symbol *name_space, t_symbol *name, void *client)
{
    if (!client)
        return ERR_GENERIC;
    TimerRegion region;
    t_reg_object *r = object_findregistered_regob(name_space, name);
    if (!r)
        return ERR_GENERIC;
    t_object *o = r->r_object;
    if (client == o) {
        object_obex_autostimulate_set(o, 0);
        return ERR_NONE;
    }
    if (!r->r_clients) {
        object_obex_has_clients_set(o, 0);
        return ERR_GENERIC;
    }
    if (hashtab_chuckkey(r->r_clients, client_key(client)) == ERR_NONE)
        index_remove(client, r);
    if (hashtab_getsize(r->r_clients) == 0)
        object_obex_has_clients_set(o, 0);
    return ERR_NONE;
}

t_err object_attach_byptr(void *client, void *x)
{
    t_symbol *name_space = nullptr, *name = nullptr;
    if (!x || object_findregisteredbyptr(&name_space, &name, x) != ERR_NONE) {
        zun::error("object_attach_byptr: %s is not registered. trying to attach %s",
                   object_classname(x)->s_name, object_classname(client)->s_name);
        return ERR_GENERIC;
    }
    return object_attach(name_space, name, client) ? ERR_NONE : ERR_GENERIC;
}

t_err object_detach_byptr(void *client, void *x)
{
    t_symbol *name_space = nullptr, *name = nullptr;
    if (!x || object_findregisteredbyptr(&name_space, &name, x) != ERR_NONE)
        return ERR_GENERIC;
    object_detach(name_space, name, client);
    return ERR_NONE;
}

t_err object_attach_byptr_register(void *client, void *x, t_symbol *name_space)
{
    if (x && !object_obex_registered_get(x))
        object_register(name_space, nullptr, x);
    return object_attach_byptr(client, x);
}

void object_detach_all(t_object *client)
{
    if (!client)
        return;
    TimerRegion region;
    ClientIndex &index = client_index();
    auto it = index.find(client);
    if (it == index.end())
        return;
    std::vector<t_reg_object *> regs = std::move(it->second);
    index.erase(it);
    for (t_reg_object *r : regs) {
        hashtab_chuckkey(r->r_clients, client_key(client));
        if (hashtab_getsize(r->r_clients) == 0)
            object_obex_has_clients_set(r->r_object, 0);
    }
}

// ---- notifying ----

t_err object_notify(void *sender, t_symbol *msg, void *data)
{
    if (!sender || !object_isalive(sender))
        return ERR_GENERIC;
    t_mobex *m = obex_mobex_of(sender);
    if (!m)
        return ERR_NONE;
    uint32_t flags = std::atomic_ref<uint32_t>(m->m_flags).load();
    t_notify_args args = {msg, m->m_name, (t_object *)sender, data};
    // A receiver may free the sender; nothing of it is read after that. With
    // no flags nobody is called before the box, so there is nothing to check.
    uint64_t serial = flags ? liveness_serial(sender) : 0;
    if (flags & OBEX_FLAG_AUTOSTIMULATE)
        object_obex_notify_fn(sender, &args);
    if ((flags & OBEX_FLAG_HAS_CLIENTS) && liveness_check(sender, serial))
        notify_clients((t_object *)sender, &args);
    // With no flags nothing ran since the record was read.
    if (!flags)
        forward_to_box((t_object *)sender, m, msg, data);
    else if (liveness_check(sender, serial))
        forward_to_box((t_object *)sender, object_mobex_get(sender), msg, data);
    return ERR_NONE;
}

method object_obex_notify_get(void *x)
{
    // The cache is written without a lock: a race only looks the method up twice.
    t_mobex *m = object_mobex_get(x);
    if (m) {
        method cached = std::atomic_ref<method>(m->m_notify).load(std::memory_order_relaxed);
        if (cached != OBEX_NOTIFY_UNKNOWN)
            return cached;
    }
    static t_symbol *const notify = gensym("notify");
    method fn = object_getmethod(x, notify);
    if (fn == (method)method_false)
        fn = nullptr;
    if (m)
        std::atomic_ref<method>(m->m_notify).store(fn, std::memory_order_relaxed);
    return fn;
}

void object_obex_notify_fn(void *receiver, t_notify_args *args)
{
    if (!receiver || !args)
        return;
    auto fn = (t_notifyfn)object_obex_notify_get(receiver);
    if (fn)
        fn(receiver, args->n_name, args->n_msg, args->n_sender, args->n_data);
}

// ---- the end of a registration ----

void reg_object_clients_free(t_reg_object *r)
{
    std::vector<ClientRef> clients;
    {
        TimerRegion region;
        if (!r->r_clients)
            return;
        clients = clients_of(r);
        forget_clients(r, clients);
    }
    t_notify_args args = {gensym("free"), r->r_name, r->r_object, nullptr};
    tell_clients(clients, &args);
}

void reg_object_clients_drop(t_reg_object *r)
{
    TimerRegion region;
    if (r->r_clients)
        forget_clients(r, clients_of(r));
}

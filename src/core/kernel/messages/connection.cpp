// Named connections: a server and its clients meet under a name bound to a
// small kernel object of the class "connection". Clients keep the chain in a
// link field of their own; the connection holds only the head and the
// function that follows the links. Used on the main thread.
#include "core/kernel/messages/connection.h"

#include <string>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

t_messlist *s_connection_messlist = nullptr;   // the class variable of "connection"

typedef void *(*fn_client)(void *client, void *server, void *data);

void connection_classsetup(void *)
{
    c_new(gensym("connection"), as_method(connection_free), sizeof(t_connection), 1, 0);
}

bool is_connection(const t_object *x)
{
    return s_connection_messlist && object_isalive(x) &&
           ob_class(x) == (t_class *)s_connection_messlist[0].m_sym;
}

// The connection bound to the name, or null.
t_connection *connection_find(t_symbol *name)
{
    t_symbol *s = connection_name(name);
    if (!s || !is_connection(s->s_thing))
        return nullptr;
    return (t_connection *)s->s_thing;
}

// Calls every client's method for the message with (client, server, data).
// The successor is taken before each call, so that a client may leave the
// connection while it is being called.
void clients_send(t_connection *x, t_symbol *message, void *data)
{
    void *client = x->c_first;
    while (client) {
        void **link = nullptr;
        void *next = x->c_next(client, &link);
        ((fn_client)getfn((t_object *)client, message))(client, x->c_server, data);
        client = next;
    }
}

// Puts the client at the end of the chain; a client already in it stays
// where it is, as a second entry would close the chain into a loop.
void clients_append(t_connection *x, void *client)
{
    if (!x->c_first) {
        x->c_first = client;
        return;
    }
    for (void *c = x->c_first;;) {
        if (c == client)
            return;
        void **link = nullptr;
        void *next = x->c_next(c, &link);
        if (!next) {
            *link = client;
            return;
        }
        c = next;
    }
}

// Unlinks the client wherever it is in the chain; its own link is cleared so
// that it may join again.
void clients_remove(t_connection *x, void *client)
{
    if (!x->c_next)
        return;
    void **previous = &x->c_first;
    for (void *c = x->c_first; c;) {
        void **link = nullptr;
        void *next = x->c_next(c, &link);
        if (c == client) {
            *previous = next;
            *link = nullptr;
        } else {
            previous = link;
        }
        c = next;
    }
}

} // namespace

t_symbol *connection_name(t_symbol *name)
{
    if (!name || !name->s_name)
        return nullptr;
    std::string text(name->s_name);
    if ((long)text.size() > CONNECTION_NAME_MAX)
        text.resize(CONNECTION_NAME_MAX);
    text += ".connect";
    return gensym(text.c_str());
}

t_connection *connection_new(t_symbol *s)
{
    if (!s)
        return nullptr;
    auto *x = (t_connection *)obj_new(&s_connection_messlist, as_method(connection_classsetup));
    if (!x)
        return nullptr;
    x->c_name = s;
    x->c_server = nullptr;
    x->c_first = nullptr;
    x->c_next = nullptr;
    s->s_thing = (t_object *)x;
    return x;
}

void connection_free(t_connection *x)
{
    if (x && x->c_name && x->c_name->s_thing == (t_object *)x)
        x->c_name->s_thing = nullptr;
}

void *connection_client(void *client, t_symbol *name, t_symbol *classname, t_connection_next nextfn)
{
    if (!client || !nextfn)
        return nullptr;
    t_connection *x = connection_find(name);
    if (!x)
        x = connection_new(connection_name(name));
    if (!x)
        return nullptr;
    if (x->c_server && object_classname(x->c_server) != classname)
        return (void *)-1;
    x->c_next = nextfn;
    clients_append(x, client);
    return x->c_server;
}

void connection_server(void *server, t_symbol *name)
{
    if (!server)
        return;
    t_connection *x = connection_find(name);
    if (!x) {
        if ((x = connection_new(connection_name(name))))
            x->c_server = (t_object *)server;
        return;
    }
    static t_symbol *freeserver = gensym("freeserver");
    static t_symbol *newserver = gensym("newserver");
    if (x->c_server)
        clients_send(x, freeserver, nullptr);
    x->c_server = (t_object *)server;
    clients_send(x, newserver, nullptr);
}

void connection_send(void *server, t_symbol *name, t_symbol *message, void *data)
{
    t_connection *x = connection_find(name);
    if (!x || !server || x->c_server != (t_object *)server || !message)
        return;
    clients_send(x, message, data);
}

void connection_delete(void *object, t_symbol *name)
{
    t_connection *x = connection_find(name);
    if (!x || !object)
        return;
    if (x->c_server != (t_object *)object) {
        clients_remove(x, object);
        return;
    }
    if (!x->c_first) {
        object_free(x);
        return;
    }
    static t_symbol *freeserver = gensym("freeserver");
    clients_send(x, freeserver, nullptr);
    x->c_server = nullptr;
}

// Named connections: a server object and any number of client objects that
// find one another by a name instead of by cords. Clients chain themselves
// through a link field of their own; the server can call every client.
#pragma once

#include "core/base/types.h"

// Gives the client that follows the given one and stores at *link the
// address of the given client's own link field.
typedef void *(*t_connection_next)(void *client, void ***link);

// A connection, bound to its name's symbol while it exists.
struct connection {
    struct messlist *c_messlist;  // short header: method list and check word
    t_ptr_uint c_magic;
    t_symbol *c_name;             // the name followed by ".connect"
    t_object *c_server;           // or null
    void *c_first;                // first client, or null
    t_connection_next c_next;     // set anew by each joining client
};
typedef struct connection t_connection;

// Longest part of a name that counts; longer names share a connection.
constexpr long CONNECTION_NAME_MAX = 247;

// Joins a client; returns the current server (null when there is none), or
// (void *)-1 when the server is not of the class classname.
ZUN_EXTERN void *connection_client(void *client, t_symbol *name, t_symbol *classname,
                                   t_connection_next nextfn);
// Makes the object the server, telling the clients "freeserver" about the old
// server and "newserver" about the new one.
ZUN_EXTERN void connection_server(void *server, t_symbol *name);
// Calls every client's method for message with (client, server, data).
ZUN_EXTERN void connection_send(void *server, t_symbol *name, t_symbol *message, void *data);
// Takes the server or a client out of the connection.
ZUN_EXTERN void connection_delete(void *x, t_symbol *name);

ZUN_EXTERN t_connection *connection_new(t_symbol *s);
ZUN_EXTERN void connection_free(t_connection *x);
ZUN_EXTERN t_symbol *connection_name(t_symbol *name);

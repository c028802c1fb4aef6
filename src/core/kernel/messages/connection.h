// Named connections: a server object and any number of client objects that
// find one another by a name instead of by cords. Clients chain themselves
// through a link field of their own; the server can call every client.
// Main thread only. The connection record belongs to the kernel; servers and
// clients stay their owners'.
#pragma once

#include "core/kernel/base/types.h"

// Gives the client that follows the given one and stores at *link the
// address of the given client's own link field.
typedef void *(*t_connection_next)(void *client, void ***link);

// A connection, bound to its name's symbol while it exists.
struct connection {
    struct messlist *c_messlist;  // short header: method list and check word
    t_ptr_uint c_magic;           // OBJECT_MAGIC while alive
    t_symbol *c_name;             // the name followed by ".connect"
    t_object *c_server;           // or null
    void *c_first;                // first client, or null
    t_connection_next c_next;     // set anew by each joining client
};
typedef struct connection t_connection;

// Longest part of a name that counts; longer names share a connection.
ZUN_CONSTANT(long, CONNECTION_NAME_MAX, 247);

// Joins a client; returns the current server (null when there is none), or
// (void *)-1 when the server is not of the class classname.
ZUN_EXTERN void *connection_client(void *client, t_symbol *name, t_symbol *classname,
                                   t_connection_next nextfn);
// Makes the object the server, telling the clients "freeserver" about the old
// server and "newserver" about the new one (making the connection first when
// there is none).
ZUN_EXTERN void connection_server(void *server, t_symbol *name);
// Calls every client's method for message with (client, server, data),
// when server is the connection's server.
ZUN_EXTERN void connection_send(void *server, t_symbol *name, t_symbol *message, void *data);
// Takes the server or a client out of the connection; a server leaving
// tells the clients "freeserver", and a connection left empty is freed.
ZUN_EXTERN void connection_delete(void *x, t_symbol *name);

// A connection bound to the symbol s (a name made by connection_name); null
// for null or when memory runs out.
ZUN_EXTERN t_connection *connection_new(t_symbol *s);
// The class's free method: unbinds the connection from its symbol.
ZUN_EXTERN void connection_free(t_connection *x);
// The symbol a name's connection is bound to: the name (cut at
// CONNECTION_NAME_MAX bytes) followed by ".connect"; null for null.
ZUN_EXTERN t_symbol *connection_name(t_symbol *name);

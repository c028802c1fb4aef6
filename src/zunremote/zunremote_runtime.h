// The remote-object protocol's framing, for the runtime's server and client:
// one message is a text line ("remote ", optional "flags N " and
// "content-length N ", "message NAME", the atoms as quoted text and a zero
// byte, "\r\n") and an optional block of raw bytes with its own "\r\n".
// Both sides write with zunremote_sendmessage and read with
// zunremote_readmessage over a connection object ("write", "readline", "read").
#pragma once

#include "core/kernel/base/types.h"

// Writes one message; content goes only when both length (> 0) and bytes
// are given. 0, or -1 when the header is too long or any write falls short.
// The thread that owns the connection.
t_err zunremote_sendmessage(t_object *connection, t_symbol *name, long ac, const t_atom *av, long flags,
                            long contentlength, const char *content);
// Reads one message on this thread. Every out argument but name may be
// null; atoms and content come in new memory that the caller frees with
// sysmem_freeptr. 0, or -1 when the connection failed or the line is not a
// message (the out arguments then hold nothing to free).
t_err zunremote_doreadmessage(t_object *connection, t_symbol **name, long *ac, t_atom **av, long *flags,
                              long *contentlength, char **content);
// As zunremote_doreadmessage; on the main thread the process's own server
// goes on serving requests while the reply is awaited.
t_err zunremote_readmessage(t_object *connection, t_symbol **name, long *ac, t_atom **av, long *flags,
                            long *contentlength, char **content);

// What the remote-object server offers plug-ins: the content bytes that came
// with the request running now, and the address of the peer's server.
#pragma once

#include "core/kernel/base/types.h"

// The content of the request that runs now: 0 with its length and bytes
// (owned by the server, valid while the request runs), or -1 (length 0,
// null bytes) when none runs or an argument is missing. Main thread.
ZUN_EXTERN t_err zunserver_getcontent(long *length, char **content);
// The peer's server address (for remote_object_new_typed and friends);
// without a server, one is started from the command line's "/szs ARG"
// first. Null when there is none. Main thread.
ZUN_EXTERN t_symbol *zunserver_getremoteurl(void);

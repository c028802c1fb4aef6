// What the file layer asks of the remote-object layer above it: the search
// path's remote synchroniser tells a peer runtime of the folders added to or
// removed from the search path, and accepts such changes from a peer only
// when that layer has checked the peer. For the runtime's own layers, not
// offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "core/kernel/base/types.h"

struct t_remote_seam {
    // Whether the peer whose request the synchroniser is handling was
    // checked by the remote layer. Null: no peer is, so every request from a
    // peer is refused.
    long (*peer_checked)(t_object *sync);
    // The URL of the remote-object server (started on first use). Null, or a
    // null result: there is no server, so nothing is sent.
    t_symbol *(*server_url)(void);
    // The remote object of that id on the server, or null. Null: none, so
    // nothing is sent.
    t_object *(*remote_get)(t_symbol *url, t_symbol *id);
    // Sends the remote object a message; its result in *rv. Null: nothing is sent.
    t_err (*remote_send)(t_object *remote, t_symbol *msg, long ac, t_atom *av, t_atom *rv);
};
inline constexpr const char *k_remote_seam_slots[] = {"peer_checked", "server_url", "remote_get", "remote_send"};
ZUN_SEAM_DECLARE(remote, t_remote_seam)

// The remote-object layer's answers to the file layer's remote seam: the
// search path's synchroniser reaches the peer's server through the client,
// and accepts a peer's changes only inside a request from a checked peer
// (every accepted connection runs as this user).
#include "zunremote/zunremote_seam_internal.h"

#include "zunremote/remoteobject.h"
#include "zunremote/zunserver.h"
#include "zunremote/zunserver_internal.h"

namespace {

long peer_checked(t_object *)
{
    return zunserver_requestrunning();
}

t_object *remote_get(t_symbol *url, t_symbol *id)
{
    return url && id ? remote_object_get(url->s_name, id, 0, nullptr) : nullptr;
}

t_err remote_send(t_object *remote, t_symbol *msg, long ac, t_atom *av, t_atom *rv)
{
    return remote_object_method_typed(remote, msg, ac, av, rv, 0, nullptr);
}

constexpr t_remote_seam k_answers = {
    peer_checked,
    zunserver_getremoteurl,
    remote_get,
    remote_send,
};

} // namespace

const t_remote_seam *zunremote_remote_answers(void)
{
    return &k_answers;
}

// The remote-object layer's start-up step and its init and free pair. The
// program's start-up names this step in its own table.
#include "zunremote/zunremote_library_runtime.h"

#include "zunremote/connection_internal.h"
#include "zunremote/remoteobject_internal.h"
#include "zunremote/zunremote_seam_internal.h"
#include "zunremote/zunserver_internal.h"

void zunremote_init(void)
{
    tcpconnection_initclass();
    namedpipeconnection_initclass();
    zunserver_initclass();
    remoteobject_initclass();
    remote_seam_install(zunremote_remote_answers());
}

namespace {

const t_zun_step k_startup[] = {
    {"zunremote_init", zunremote_init},
};

} // namespace

ZUN_LIBRARY_DEFINE(remote, k_startup, {})

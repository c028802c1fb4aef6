// The zun object's remote-object server messages: "startzunserver" makes
// the process's server and starts it on a port or a local socket name,
// "stopzunserver" frees it.
#include "core/shell/zun.h"

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/shell/startup.h"
#include "core/shell/zun_settings_internal.h"
#include "zunremote/zunserver_runtime.h"

namespace {

// Nothing happens while a server runs or without an argument; only the
// first argument counts.
long zun_startzunserver(t_zun *, t_symbol *, long ac, t_atom *av)
{
    if (zunserver_getinstance() || ac < 1 || !av)
        return 0;
    if (t_zunserver *server = zunserver_new())
        zunserver_start(server, 1, av);
    return 0;
}

long zun_stopzunserver(t_zun *)
{
    if (t_zunserver *server = zunserver_getinstance())
        object_free(server);
    return 0;
}

} // namespace

void zun_server_addmethods(t_class *c)
{
    class_addmethod(c, as_method(zun_startzunserver), "startzunserver", ATOMTYPE_GIMME, 0);
    class_addmethod(c, as_method(zun_stopzunserver), "stopzunserver", 0);
    zunserver_setcommandline(&g_zunapp_commandline, &g_zunapp_nocmdline);
}

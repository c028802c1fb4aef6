// The zun object's remote-object server messages: "startzunserver" makes
// the process's server and starts it on a port or a local socket name,
// "stopzunserver" frees it, and "handleremotesend" lets a peer reach the
// receive objects of a name.
#include "core/shell/zun/zun.h"

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/startup.h"
#include "core/sched/scheduler.h"
#include "core/shell/zun/zun_settings_internal.h"
#include "internals/hubs/hubs.h"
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

// (name, message, arguments...): delivers the message to the receivers of
// the name through its hub, as a send object of this thread would; a name
// bound to anything else, or to nothing, and a message that is no word are
// left alone.
long zun_handleremotesend(t_zun *, t_symbol *, long ac, t_atom *av)
{
    if (ac < 2 || !av || atom_gettype(av) != ATOMTYPE_SYMBOL || atom_gettype(av + 1) != ATOMTYPE_SYMBOL)
        return 0;
    auto *hub = static_cast<t_object *>(atom_getsym(av)->s_thing);
    if (!hub || !object_isalive(hub) || !through_is(hub))
        return 0;
    through_scheduler_sendit(reinterpret_cast<t_through *>(hub), scheduler_get(), nullptr, 0, atom_getsym(av + 1),
                             ac - 2, av + 2);
    return 0;
}

} // namespace

void zun_server_addmethods(t_class *c)
{
    class_addmethod(c, as_method(zun_startzunserver), "startzunserver", ATOMTYPE_GIMME, 0);
    class_addmethod(c, as_method(zun_stopzunserver), "stopzunserver", 0);
    class_addmethod(c, as_method(zun_handleremotesend), "handleremotesend", ATOMTYPE_GIMME, 0);
    zunserver_setcommandline(&g_zunapp_commandline, &g_zunapp_nocmdline);
}

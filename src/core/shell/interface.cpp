// The interface description at start-up and what the menus ask of the
// shell: the fixed ids of Quit, About and Preferences, the command
// enabling before a menu shows, reports to a patcher's menu bar, the
// platform's own commands, and the check marks of overdrive and probing.
#include "core/shell/interface_internal.h"

#include <cstdio>

#include "core/files/search/pathlist.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/events/appevents.h"
#include "core/shell/zun/zun.h"
#include "jpatcherlib/views/windows/jwind.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"
#include "jpatcherlib/views/menus/sysmenu_runtime.h"

namespace {

// The flag's address is given out twice, through the symbol and through the accessor below, so it
// must stay one char that lives as long as the program.
char s_snaptogrid = 0;

constexpr uint32_t k_minimize_all = 0x6D696E61;   // 'mina'

t_object *owner_of(t_object *window)
{
    // Liveness is checked before the message is sent, so a null or freed window has a null owner.
    return window && object_isalive(window) ? (t_object *)object_method(window, gensym("getassoc")) : nullptr;
}

} // namespace

char *interface_snaptogrid_flag(void)
{
    return &s_snaptogrid;
}

void interface_init(void)
{
    // The symbol holds the address of a plain char cast to an object pointer: read it as a char
    // and never send it messages. It is bound before the folder lookup, so it holds even when the
    // folder is missing.
    gensym("g_zun_snaptogrid")->s_thing = (t_object *)&s_snaptogrid;
    short folder = 0;
    if (path_sysnameinpath("interfaces", &folder) != 0) {
        printf("no interfaces folder, you are in serious trouble!\n");
        fflush(stdout);
        return;
    }
    // The fixed ids are given by command name, after the description has been read.
    jmenu_init();
    jmenu_interface_fromfile("zuninterface.json", folder);
    jmenu_command_setid(gensym("quit"), k_sysmenu_cmd_quit);
    jmenu_command_setid(gensym("about"), k_sysmenu_cmd_about);
    jmenu_command_setid(gensym("preferences"), k_sysmenu_cmd_prefs);
}

long interface_process(long id, t_object *window)
{
    return jmenu_process(id, window);
}

t_object *interface_gettopwindow(void)
{
    t_object *zun = zun_object();
    return zun ? object_attr_getobj(zun, gensym("activewindow")) : nullptr;
}

void interface_setmenus_default(void)
{
    jmenu_command_enableall_fortarget(gensym("owner"), 0);
    jmenu_command_enableall_fortarget(gensym("window"), 0);
}

void interface_setmenus_forwindow(t_object *window, t_sysmenu *menu)
{
    // The menu code's own target window, when it has one, takes precedence over the argument.
    // Either may already be freed, and a dead one is treated as no window.
    t_object *w = jmenu_gettargetwind() ? jmenu_gettargetwind() : window;
    if (w && !object_isalive(w))
        w = nullptr;
    // A null menu still updates the command states and stops after that; a menu with no jmenu
    // behind it changes nothing at all.
    t_jmenu *m = menu ? (t_jmenu *)sysmenu_getreference(menu, k_jmenu_reference) : nullptr;
    if (menu && !m)
        return;
    t_object *owner = nullptr;
    if (!w) {
        interface_setmenus_default();
    } else {
        // Everything aimed at a window is switched on first, then "close" and "selectwindow" are
        // narrowed for this one. In the other order the blanket call would overwrite them.
        jmenu_command_enableall_fortarget(gensym("window"), 1);
        owner = owner_of(w);
        jmenu_command_enable(gensym("close"), jwind_canclose(w));
        jmenu_command_enable(gensym("selectwindow"), w != jwind_gettopwindow());
    }
    if (!m)
        return;
    // The menu's own update runs after the general enabling, so it can override it. It must accept
    // a null owner.
    if (method update = zgetfn((t_object *)m, gensym("update")))
        update(m, owner);
    if (m->m_name == gensym("windowmenu") || m->m_name == gensym("windowsubmenu"))
        jmenu_command_invalidate(gensym("window"), nullptr, nullptr);
}

void interface_menubar_process(long id)
{
    t_object *bar = gensym("menubar")->s_thing;
    t_jmenuitem *item = jmenuitem_fromid((uint32_t)id);
    // The symbol may still point at a bar that has been freed, hence the liveness test before the
    // message.
    if (!bar || !item || !object_isalive(bar))
        return;
    object_method(bar, gensym("windowmenuindex"), (void *)(t_ptr_int)item->i_index);
}

void SendCommandProcessEvent(uint32_t code)
{
    t_appevent e = {};
    e.e_kind = APPEVENT_COMMAND;
    e.e_command = (long)code;
    // Any answer but "not handled" ends it here, so a handler can replace the built-in minimizing.
    if (app_eventhandler(nullptr, &e, nullptr) != APPEVENT_NOTHANDLED)
        return;
    // What the platform does with its own commands when nothing took them.
    if (code == k_minimize_all)
        for (long i = jwind_getcount() - 1; i >= 0; i--)
            if (t_object *w = jwind_getat(i))
                object_method_typed(w, gensym("minimize"), 0, nullptr, nullptr);
}

void probe_enable(long on)
{
    // The value is reduced to 0 or 1 before the cast, since 256 would become 0 in a char. The
    // check mark is set even without a zun object.
    if (t_object *zun = zun_object())
        object_attr_setchar(zun, gensym("probeenable"), (char)(on ? 1 : 0));
    jmenu_command_setstate(gensym("probeenable"), on ? 1 : 0);
}

void zun_refreshall(void)
{
    // Counting down keeps the remaining indexes valid if a window leaves the list while it
    // refreshes.
    for (long i = jwind_getcount() - 1; i >= 0; i--)
        if (t_object *w = jwind_getat(i))
            object_method_typed(w, gensym("refresh"), 0, nullptr, nullptr);
}

void filepreferences_update(void)
{
}

void interface_overdrive_changed(long on, long locked)
{
    jmenu_command_setstate(gensym("overdrive"), on);
    // Locked is the inverse of enabled: locked 1 disables the command, while its check mark still
    // shows the state.
    jmenu_command_enable(gensym("overdrive"), locked ? 0 : 1);
}

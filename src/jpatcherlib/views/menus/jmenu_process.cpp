// Choosing: a command id leads to its command, which is sent to the
// receiver its target names for the window (toggles with their new state
// and "optionsdirty", inverse messages, enumerated items with their text);
// pop-up menus for a window; and the updates before a menu shows, which ask
// the receivers through "updatecommand".
#include "jpatcherlib/views/menus/jmenu_internal.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"

#include <cstring>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object_call.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/views/menus/sysmenu_runtime.h"

namespace {

t_symbol *empty()
{
    static t_symbol *const e = gensym("");
    return e;
}

t_object *owner_of(t_object *window)
{
    return window && object_isalive(window) ? (t_object *)object_method(window, gensym("getassoc")) : nullptr;
}

// The receiver of a command for the window.
t_object *receiver_of(t_jcommand *c, t_object *window)
{
    if (c->c_target == gensym("window"))
        return window;
    if (c->c_target == gensym("owner"))
        return owner_of(window);
    return c->c_target->s_thing;
}

// Holds the target window for the length of a call; a call inside it
// overwrites it, and the end of either clears it.
struct TargetWindow {
    explicit TargetWindow(t_object *w) { jmenu_state().target_window = w; }
    ~TargetWindow() { jmenu_state().target_window = nullptr; }
};

long ask_updatecommand(t_object *o, method fn, t_symbol *name)
{
    long flag = 0;   // the answerer may set it (a view: that it handled the command)
    return (long)(t_ptr_int)fn(o, name, &flag);
}

// Whether the item is still the menu's item at k after an answerer ran,
// which may have regenerated the menu: a freed item's id left the table for
// good (ids are never handed out again), and items without an id are known
// by their place.
bool still_there(t_jmenu *m, size_t k, t_jmenuitem *i, uint32_t id)
{
    if (k >= m->m_items.size() || m->m_items[k].get() != i)
        return false;
    return !id || jmenuitem_fromid(id) == i;
}

void set_enabled(t_jmenu *m, size_t k, t_jmenuitem *i, uint32_t id, long answer)
{
    if (answer != -1 && still_there(m, k, i, id))
        jmenuitem_enable(i, answer != 0);
}

void update_item(t_jmenu *m, size_t k, t_object *o)
{
    t_jmenuitem *i = m->m_items[k].get();
    const uint32_t id = i->i_id;
    switch (i->i_kind) {
    case JMENUITEM_COMMAND:
        if (m->m_flags & JMENU_GENERATED || !i->i_command)
            return;
        if (i->i_textchanged) {
            sysmenu_settext(i->i_platform, i->i_index, i->i_command->c_label->s_name);
            i->i_textchanged = 0;
        }
        set_enabled(m, k, i, id, jcommand_getenable(i->i_command, o));
        return;
    case JMENUITEM_SUBMENU: {
        if (!o)
            return;
        if (i->i_command && i->i_command->c_target == gensym("owner")) {
            // A receiver that cannot answer is told so, and disables the item.
            method fn = getfn(o, gensym("updatecommand"));
            set_enabled(m, k, i, id, fn ? (ask_updatecommand(o, fn, i->i_command->c_name) != 0) : 0);
            return;
        }
        t_jcommand *enabler = i->i_submenu ? jcommand_lookup(i->i_submenu->m_enabler) : nullptr;
        if (enabler && enabler->c_target == gensym("owner")) {
            method fn = zgetfn(o, gensym("updatecommand"));
            set_enabled(m, k, i, id, fn ? (ask_updatecommand(o, fn, enabler->c_name) != 0) : 0);
        }
        return;
    }
    default:
        return;
    }
}

// Runs a chosen platform command id for the window whose bar or key it
// was, else for the front window (the zun object's "activewindow").
void run_platform_command(uint32_t id, t_object *window)
{
    t_object *zun = gensym("zun")->s_thing;
    if (!window && zun)
        window = object_attr_getobj(zun, gensym("activewindow"));
    jmenu_process((long)id, window);
}

} // namespace

bool jmenu_answers(t_object *receiver, t_symbol *message)
{
    if (!receiver || !message || !object_isalive(receiver))
        return false;
    void *attr = nullptr;
    long get = 0;
    return class_mess(ob_class(receiver), message) || object_attr_method(receiver, message, &attr, &get);
}

long jmenu_send(t_object *receiver, t_symbol *message, long ac, t_atom *av)
{
    if (!receiver || !object_isalive(receiver))
        return -1;
    t_messlist *m = class_mess(ob_class(receiver), message);
    if (m && m->m_type[0] == ATOMTYPE_CANT) {
        // Not callable by message: its words as they are.
        void *w[2] = {nullptr, nullptr};
        for (long k = 0; k < ac && k < 2; k++)
            w[k] = av[k].a_type == ATOMTYPE_SYMBOL ? (void *)av[k].a_w.w_sym : (void *)(t_ptr_int)atom_getlong(av + k);
        return (long)(t_ptr_int)object_method(receiver, message, w[0], w[1]);
    }
    t_atom rv;
    return object_method_typed(receiver, message, ac, av, &rv) == 0 ? 0 : -1;
}

void jmenu_install_platform_commands(void)
{
    sysmenu_setcommandhandler(run_platform_command);
}

long jmenu_process(long id, t_object *window)
{
    t_jcommand *c = jcommand_fromid((uint32_t)id);
    return c ? jmenu_command_process(c, id, window) : -1;
}

long jmenu_command_process(t_jcommand *c, long id, t_object *window)
{
    if (!c)
        return -1;
    t_jmenuitem *item = jmenuitem_fromid((uint32_t)id);
    char text[SYSMENU_TEXTMAX] = "";
    if (item && item->i_menu)
        jmenuitem_gettext(item, text);
    t_object *receiver = receiver_of(c, window);
    if (!receiver)
        return -1;
    TargetWindow target(window);
    t_atom av[2];
    if (c->c_flags & JCOMMAND_TOGGLE) {
        if (!item)
            return 0;
        atom_setlong(av, jmenuitem_getcheck(item) ? 0 : 1);
        jmenu_send(receiver, c->c_name, 1, av);
        if (!(c->c_flags & JCOMMAND_NOTOPTION))
            jmenu_send(gensym("zun")->s_thing, gensym("optionsdirty"), 0, nullptr);
    } else if (c->c_enummsg != empty()) {
        atom_setsym(av, gensym(text));
        atom_setlong(av + 1, id);
        jmenu_send(receiver, c->c_name, 2, av);
    } else {
        bool inverted = c->c_invmsg != empty() && c->c_invlabel != empty() && !strcmp(text, c->c_invlabel->s_name);
        atom_setlong(av, id);
        jmenu_send(receiver, inverted ? c->c_invmsg : c->c_name, 1, av);
    }
    return 0;
}

long jmenu_popup(t_jmenu *m, t_object *window, long x, long y, t_symbol *name)
{
    if (!m)
        return 0;
    short under = 0;
    if (t_jcommand *c = name ? jcommand_lookup(name) : nullptr)
        for (const auto &i : m->m_items)
            if (i->i_command == c && i->i_platform == m->m_platform) {
                under = i->i_index;
                break;
            }
    t_jmenu_state &s = jmenu_state();
    if (window) {
        s.target_window = window;
        s.popup_target = owner_of(window);
    }
    uint32_t chosen = sysmenu_cmdid_popup(m->m_platform, (short)y, (short)x, under);
    long result = chosen ? jmenu_process((long)chosen, window) : 0;
    s.popup_target = nullptr;
    s.target_window = nullptr;
    return chosen ? result : 0;
}

t_object *jmenu_gettargetwind(void)
{
    // A menu of a window's bar being built acts on that window too.
    t_object *w = jmenu_state().target_window;
    return w ? w : sysmenu_menuwindow();
}

void jmenu_cleartargetwind(t_object *window)
{
    t_jmenu_state &s = jmenu_state();
    if (window && s.target_window == window)
        s.target_window = nullptr;
}

// ---- Updating.

long jcommand_getenable(t_jcommand *c, t_object *o)
{
    if (!c)
        return -1;
    t_object *answerer = c->c_target == gensym("owner") ? o : c->c_target->s_thing;
    if (!answerer || !object_isalive(answerer))
        return -1;
    method fn = zgetfn(answerer, gensym("updatecommand"));
    return fn ? ask_updatecommand(answerer, fn, c->c_name) : -1;
}

void jmenu_update(t_jmenu *m, t_object *o)
{
    if (!m)
        return;
    t_object *popup = jmenu_state().popup_target;
    t_object *who = popup ? popup : o;
    // An answer may change the menu's items (a generator's): each item is
    // taken again by its place, and one that went is not touched.
    for (size_t k = 0; k < m->m_items.size(); k++)
        update_item(m, k, who);
}

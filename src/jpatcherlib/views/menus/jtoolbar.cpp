// Toolbars: the description's lists of commands and menus that window views
// show as buttons; an item stands for a command (a menu for its default
// command), its click runs the command or pops the menu up, and its status
// is asked through "updatecommand".
#include "jpatcherlib/views/menus/jmenu_internal.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"

#include <new>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Both class pointers stay null until jtoolbar_initclasses runs; jtoolbar_fromdictionary tests the
// first and gives null before then.
t_class *s_toolbar_class = nullptr;
t_class *s_item_class = nullptr;

// Every toolbar made, for the tables' replacements and the reset: a toolbar
// made later under a used id wins look-ups, and the earlier one stays.
std::vector<t_jtoolbar *> &toolbars_made()
{
    static std::vector<t_jtoolbar *> made;
    return made;
}

// Gives back the references item_new took; either pointer can be null, as for a name that matched
// nothing.
void item_free(t_jtoolbaritem *i)
{
    jcommand_release(i->ti_command);
    jmenu_release(i->ti_menu);
}

void toolbar_free(t_jtoolbar *t)
{
    for (t_jtoolbaritem *i : t->t_items)
        object_free(i);
    // The vector was built by placement new in memory from object_alloc, so its destructor has to
    // be called by hand.
    t->t_items.~vector();
}

t_jtoolbaritem *item_new(t_symbol *name)
{
    auto *i = (t_jtoolbaritem *)object_alloc(s_item_class);
    if (!i)
        return nullptr;
    i->ti_name = name;
    i->ti_command = jcommand_lookup(name);
    i->ti_menu = nullptr;
    // A command wins over a menu of the same name. A menu found here with default command "open"
    // yields both pointers: the menu for pop-ups, "open" for plain clicks and status.
    if (!i->ti_command)
        if ((i->ti_menu = jmenu_lookup(name)))
            i->ti_command = i->ti_menu->m_defaultcommand ? jcommand_lookup(i->ti_menu->m_defaultcommand) : nullptr;
    jcommand_retain(i->ti_command);
    jmenu_retain(i->ti_menu);
    return i;
}

} // namespace

void jtoolbar_initclasses(void)
{
    t_class *c = class_new("toolbar", nullptr, (method)toolbar_free, sizeof(t_jtoolbar), nullptr, 0);
    class_register(gensym("nobox"), c);
    s_toolbar_class = c;
    c = class_new("toolbaritem", nullptr, (method)item_free, sizeof(t_jtoolbaritem), nullptr, 0);
    class_register(gensym("nobox"), c);
    s_item_class = c;
}

t_jtoolbar *jtoolbar_fromdictionary(t_dictionary *d)
{
    if (!d || !s_toolbar_class)
        return nullptr;
    t_symbol *id = gensym("");
    dictionary_getsym(d, gensym("id"), &id);
    auto *t = (t_jtoolbar *)object_alloc(s_toolbar_class);
    if (!t)
        return nullptr;
    new (&t->t_items) std::vector<t_jtoolbaritem *>();
    t->t_id = id ? id : gensym("");
    long ac = 0;
    t_atom *av = nullptr;
    jmenu_platform_getatomarray(d, gensym("commands"), &ac, &av);
    // A name that matches neither a command nor a menu still gets an item, with both pointers
    // null; its click returns 0.
    for (long k = 0; k < ac; k++)
        if (t_jtoolbaritem *i = item_new(av[k].a_type == ATOMTYPE_SYMBOL ? av[k].a_w.w_sym : gensym("")))
            t->t_items.push_back(i);
    sysmem_freeptr(av);
    toolbars_made().push_back(t);
    hashtab_store(jmenu_state().toolbars, t->t_id, (t_object *)t);
    return t;
}

void jtoolbar_freeall(void)
{
    // The ids go first, so that no look-up can reach a toolbar while the list's toolbars are being
    // freed.
    hashtab_clear(jmenu_state().toolbars);
    for (t_jtoolbar *t : toolbars_made())
        object_free(t);
    toolbars_made().clear();
}

t_jtoolbar *jtoolbar_lookup(t_symbol *id)
{
    return (t_jtoolbar *)jmenu_table_lookup(jmenu_state().toolbars, id);
}

void jtoolbar_funall(t_jtoolbar *t, void (*fn)(t_jtoolbaritem *item, void *arg), void *arg)
{
    if (!t || !fn)
        return;
    // The callback must not add or remove items of this toolbar: that would invalidate the running
    // iteration.
    for (t_jtoolbaritem *i : t->t_items)
        fn(i, arg);
}

long jtoolbaritem_processclick(t_jtoolbaritem *i, t_object *window, long popup, long x, long y)
{
    if (!i)
        return 0;
    if (i->ti_menu && popup)
        return jmenu_popup(i->ti_menu, window, x, y, i->ti_name);
    // The id is that of the command's newest menu item, whose check mark decides what a toggle
    // sends: checked sends 0, unchecked 1. A toggle without such an item sends nothing.
    if (i->ti_command)
        return jmenu_command_process(i->ti_command, (long)i->ti_command->c_id, window);
    return 0;
}

t_err jtoolbaritem_getstatus(t_jtoolbaritem *i, t_object *o, long *state, long *enabled)
{
    if (!i || !i->ti_command)
        return 0;
    if (enabled) {
        long answer = jcommand_getenable(i->ti_command, o);
        // With no opinion (-1) the caller's value stays, so it must be set beforehand; an answer
        // of 5 becomes 1.
        if (answer != -1)
            *enabled = answer ? 1 : 0;
    }
    // Read after the question, since an answerer such as view_lock_enabled sets the command's
    // state while answering.
    if (state)
        *state = i->ti_command->c_state;
    return 0;
}

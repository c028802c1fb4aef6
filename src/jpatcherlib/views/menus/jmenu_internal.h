// What the command and menu system's files share: the process-wide tables,
// the classes, references kept by the tables and small helpers. Not offered
// to plug-ins and may change; included only by the menus' own files and
// their tests.
#pragma once

#include <stdint.h>

#include <vector>

#include "core/kernel/containers/hashtab.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"

struct dictionary;

// The module's state. The five tables are hash tables of 59 slots that keep
// a reference to each value (values are never freed by the table itself).
struct t_jmenu_state {
    t_hashtab *commands = nullptr;      // command name -> command
    t_hashtab *command_ids = nullptr;   // command id -> command
    t_hashtab *item_ids = nullptr;      // command id -> menu item (not referred to)
    t_hashtab *menus = nullptr;         // menu name -> menu
    t_hashtab *toolbars = nullptr;      // toolbar id -> toolbar
    struct dictionary *interface = nullptr;   // the "interface" entry of the file
    t_jmenubar *bar = nullptr;          // the application's bar
    uint32_t next_itemid = 1;           // ids are never handed out twice
    short next_menuid = 256;
    t_object *target_window = nullptr;  // while a command runs or a pop-up shows
    t_object *popup_target = nullptr;   // the pop-up window's owner, while it shows
    std::vector<t_jcommand *> commands_made;   // every command not freed
    std::vector<t_object *> watchers;          // folder watchers, for the rest of the run
};

t_jmenu_state &jmenu_state(void);
// The classes, made by jmenu_init.
t_class *jmenu_command_class(void);
t_class *jmenu_menu_class(void);

// A command id as a key of the id tables.
inline t_symbol *jmenu_idkey(uint32_t id)
{
    return (t_symbol *)(uintptr_t)id;
}

// Stores a command or menu under the key, taking a reference; a value the key
// held is released (it lives on while something else refers to it).
void jmenu_store_command(t_hashtab *t, t_symbol *key, t_jcommand *c);
void jmenu_store_menu(t_hashtab *t, t_symbol *key, t_jmenu *m);
// Takes the key's value out of the table and releases it.
void jmenu_remove_command(t_hashtab *t, t_symbol *key);
void jmenu_remove_menu(t_hashtab *t, t_symbol *key);
// The value under the key, or null.
void *jmenu_table_lookup(t_hashtab *t, t_symbol *key);

// The next native menu id.
short jmenu_next_menuid(void);
// Appends an item to the menu's list and its platform menu (or the Zun menu
// after Preferences merged); the item joins the id tables when it is a command item.
t_jmenuitem *jmenu_appenditem(t_jmenu *m, std::unique_ptr<t_jmenuitem> item, const char *text);
// A new item of the kind for the command, enabled, its shortcut copied.
std::unique_ptr<t_jmenuitem> jmenuitem_new(long kind, t_jcommand *c);
// Frees a removed item: its id leaves both id tables, its references go.
void jmenuitem_free(std::unique_ptr<t_jmenuitem> item);
// The index of the item in its menu's list, or -1.
long jmenu_itemposition(const t_jmenu *m, const t_jmenuitem *i);
// Sends a command's message to a receiver: typed, or as raw words to a
// method that cannot be called by message. The method's result, or -1 when
// the receiver has no such method.
long jmenu_send(t_object *receiver, t_symbol *message, long ac, t_atom *av);
// Whether the object answers the message (a method or a settable attribute).
bool jmenu_answers(t_object *receiver, t_symbol *message);
// Forgets a menu in every command's list of menus (the menu goes).
void jmenu_forget_menu(t_jmenu *m);
// Drops a folder submenu from every command's list of menus.
void jcommand_dropmenu(t_jcommand *c, t_jmenu *m);
// Adds the menu to the command's list, once.
void jcommand_addmenu(t_jcommand *c, t_jmenu *m);

// The command attribute filter and the command's attributes, made by jcommand_new.
void jcommand_addattributes(t_jcommand *c, long ac, t_atom *av);
// The class's free method of menus and commands.
void jmenu_free(t_jmenu *m);
void jcommand_free(t_jcommand *c);

// The command and menu system for the runtime's own layers: the records of
// commands, menus and their items, the menu bar and toolbars; reading the
// interface description; choosing, popping up and updating items; changing
// them by command name; enumerated (generated) items and folder listings.
// Commands, menus and the bar live for the whole run: tables, items, the
// bar and toolbar items each hold a reference, so a command or menu that a
// later one of the same name replaces in the tables lives on while anything
// still refers to it. For the runtime alone, not offered to plug-ins (see
// jmenu.h for theirs); may change. C++ only. Main thread only.
#pragma once

#include <stdint.h>

#include <memory>
#include <vector>

#include "core/kernel/base/types.h"
#include "jpatcherlib/views/menus/jmenu.h"
#include "jpatcherlib/views/menus/sysmenu.h"

struct dictionary;
struct hashtab;
struct _jmenu;

// A menu shortcut: Command and the key, with further modifiers.
struct t_jshortcut {
    int32_t key;          // the key character; 9 for Delete
    int16_t kind;         // 1 a Command-key shortcut, 0 none
    int16_t modifiers;    // 1 Shift, 2 Option, 4 Control
    int16_t glyph;        // SYSMENU_GLYPH_DELETE for Delete, else 0
};

// Command flags.
enum : int32_t {
    JCOMMAND_TOGGLE = 1,       // the item toggles: it sends its new state
    JCOMMAND_NOTOPTION = 2,    // a toggle that sends no "optionsdirty"
    JCOMMAND_SUBMENU = 8,      // generated items go into a submenu of their own
    JCOMMAND_CHECKED = 16,     // new items start checked
};

// A command: class "command" in "nobox", with an extension for the
// attributes that move check marks.
struct _jcommand {
    t_object c_ob;
    void *c_obex;
    t_symbol *c_name;          // the name and the message sent
    t_symbol *c_label;         // the menu text
    t_symbol *c_target;        // "window", "owner" or the name of the receiver
    t_symbol *c_invmsg;        // sent while the item shows the inverse label
    t_symbol *c_invlabel;
    t_symbol *c_enummsg;       // not empty: the command is enumerated
    t_symbol *c_enumtarget;    // whose bound object generates the items
    t_symbol *c_icon;
    t_symbol *c_downicon;
    t_symbol *c_downcaption;
    t_symbol *c_caption;
    t_symbol *c_cluename;      // the clue's key; the name when empty
    int32_t c_flags;           // JCOMMAND_*
    t_jshortcut c_shortcut;
    int16_t c_state;           // 1: new items start checked
    char c_navkey;             // 0 for none
    uint32_t c_id;             // the id of the command's newest item, or its fixed id
    int32_t c_refs;            // references held; freed at 0
    std::vector<struct _jmenu *> c_menus;   // every menu that lists the command, each once
};
typedef struct _jcommand t_jcommand;

// Menu flags.
enum : int32_t {
    JMENU_GENERATED = 1,       // a generated submenu: never enumerated, its items not updated
    JMENU_FOLDER = 2,          // a generated folder submenu
};

// Kinds of menu items.
enum : long {
    JMENUITEM_COMMAND = 1,
    JMENUITEM_SUBMENU = 2,
    JMENUITEM_SEPARATOR = 3,
};

// One item of a menu, owned by its menu.
struct t_jmenuitem {
    long i_kind;               // JMENUITEM_*
    struct _jmenu *i_menu;     // the menu that holds it
    struct _jmenu *i_submenu;  // the menu it leads to (referred to), or null
    t_jcommand *i_command;     // the command it stands for (referred to), or null
    uint32_t i_id;             // its command id; 0 for submenu items
    long i_enabled;
    t_jshortcut i_shortcut;
    t_sysmenu *i_platform;     // the platform menu that shows it (the Zun menu when merged), or null
    short i_index;             // its 1-based place there
    short i_textchanged;       // its text was changed: the next update brings the label back
    long i_placeholder;        // a generated placeholder, or it holds a generated submenu
    void *i_data;              // what a generator attaches (the Window menu: the window)
};

// A menu: class "menu" in "nobox".
struct _jmenu {
    t_object m_ob;
    void *m_obex;
    t_symbol *m_name;          // the key of the menus-by-name table
    t_symbol *m_label;         // the title
    t_symbol *m_enabler;       // the command that enables a submenu item leading here
    t_symbol *m_icon;
    t_symbol *m_downicon;
    t_symbol *m_downcaption;
    t_symbol *m_caption;
    t_symbol *m_defaultcommand;   // a toolbar button's command; null for none
    char m_navkey;
    int32_t m_flags;           // JMENU_*
    t_sysmenu *m_platform;     // carries the menu back under 'jmen'
    int32_t m_appmenupos;      // after merging Preferences: where the menu's later entries go in the Zun menu
    int32_t m_refs;
    std::vector<std::unique_ptr<t_jmenuitem>> m_items;
};
typedef struct _jmenu t_jmenu;

// The menu bar: class "jmenubar".
struct _jmenubar {
    t_object b_ob;
    t_symbol *b_id;
    std::vector<t_jmenu *> b_menus;   // referred to
};
typedef struct _jmenubar t_jmenubar;

// A toolbar item: class "toolbaritem".
struct _jtoolbaritem {
    t_object ti_ob;
    t_symbol *ti_name;
    t_jcommand *ti_command;    // referred to, or null
    t_jmenu *ti_menu;          // referred to, or null
};
typedef struct _jtoolbaritem t_jtoolbaritem;

// A toolbar: class "toolbar".
struct _jtoolbar {
    t_object t_ob;
    t_symbol *t_id;
    std::vector<t_jtoolbaritem *> t_items;   // owned
};
typedef struct _jtoolbar t_jtoolbar;

// An enumeration record: class "jenum".
struct _jenum {
    t_object e_ob;
    t_symbol *e_name;
    short e_path;
    uint32_t e_type;
    void *e_extra;
};
typedef struct _jenum t_jenum;

// The tag under which a platform menu carries its menu.
constexpr uint32_t k_jmenu_reference = 0x6A6D656E;   // 'jmen'

// ---- The interface description.
// Reads the file of the folder: -1 when it cannot be found, nothing read
// unless its type is 'JSON' or 'TEXT'; else the reader's result.
t_err jmenu_interface_fromfile(const char *name, short path);
t_err jmenu_interface_fromjsonfile(const char *name, short path);
// Builds commands, menus, the bar and toolbars, in that order; 0.
t_err jmenu_interface_fromdictionary(struct dictionary *d);
// The "interface" dictionary kept from the file, or null.
struct dictionary *jmenu_interface_getdictionary(void);
// A symbol or number under the key, else under its "%s_mac" form; 0 when
// found (*out stays the empty symbol or 0 otherwise).
t_err jmenu_platform_getsym(struct dictionary *d, t_symbol *key, t_symbol **out);
t_err jmenu_platform_getlong(struct dictionary *d, t_symbol *key, t_atom_long *out);
// A list under the first of the key's "%s_runtime", "%s_runtime_mac", plain
// and "%s_mac" forms: its elements' names as symbols (elements with no text
// skipped), in a new block the caller frees with sysmem_freeptr; 0 when found.
t_err jmenu_platform_getatomarray(struct dictionary *d, t_symbol *key, long *ac, t_atom **av);
// Frees every command, menu, toolbar and the bar and empties the tables, so
// that another description can be read (tests).
void jmenu_reset(void);

// ---- Commands.
t_jcommand *jcommand_fromdictionary(struct dictionary *d);
// A new command stored under its name. Absent texts are the empty symbol,
// absent icons and captions null; an empty shortcut text means none. A name
// already stored is reported ("jcommand_new: duplicate command for NAME" on
// standard output) and the new command wins look-ups.
t_jcommand *jcommand_new(t_symbol *name, t_symbol *label, t_symbol *target, t_symbol *enumtarget,
                         t_symbol *enummsg, t_symbol *invmsg, t_symbol *invlabel, t_symbol *shortcut, long flags,
                         char navkey, t_symbol *icon, t_symbol *downicon, t_symbol *caption, t_symbol *downcaption,
                         t_symbol *cluename, long attrcount, t_atom *attrs);
t_jcommand *jcommand_lookup(t_symbol *name);
t_jcommand *jcommand_fromid(uint32_t id);
// Gives the command a fixed id when no command holds it; 0.
t_err jmenu_command_setid(t_symbol *name, uint32_t id);
// Parses a shortcut text ("shift", "alt" or "opt", "ctrl" anywhere; "del"
// anywhere: Delete; otherwise its last character).
void jmenu_parseshortcut(const char *text, t_jshortcut *sc);
// An empty text (or null) removes the shortcut.
void jcommand_setshortcut(t_jcommand *c, t_symbol *text);
// Shows the command's clue in the clue window (cleared when it has none).
void jcommand_showclue(t_jcommand *c, t_symbol *heading);
void jmenu_showcmdclue(long id);
// Sets an attribute of the command (neither users nor messages can),
// moving its check mark among the command's items; -1 when it has none.
t_err jcommand_setattr(t_jcommand *c, t_symbol *name, long ac, t_atom *av);
// The command's references (every table and item holding it takes one).
void jcommand_retain(t_jcommand *c);
void jcommand_release(t_jcommand *c);

// ---- Toolbars.
t_jtoolbar *jtoolbar_lookup(t_symbol *id);
void jtoolbar_funall(t_jtoolbar *t, void (*fn)(t_jtoolbaritem *item, void *arg), void *arg);
long jtoolbaritem_processclick(t_jtoolbaritem *item, t_object *window, long popup, long x, long y);
t_err jtoolbaritem_getstatus(t_jtoolbaritem *item, t_object *o, long *state, long *enabled);

// ---- Menus and the bar.
t_jmenu *jmenu_fromdictionary(struct dictionary *d);
t_jmenu *jmenu_new(t_symbol *name, t_symbol *label, t_symbol *enabler, t_symbol *icon, t_symbol *downicon,
                   t_symbol *caption, t_symbol *downcaption, t_symbol *defaultcommand, char navkey, long ac,
                   t_atom *av);
t_jmenu *jmenu_lookup(t_symbol *name);
void jmenu_addsymarray(t_jmenu *m, long ac, t_atom *av);
// The new item, or null for an enumerated command (its items are generated).
t_jmenuitem *jmenu_add(t_jmenu *m, t_jcommand *c);
t_jmenuitem *jmenu_addsubmenu(t_jmenu *m, t_jmenu *sub, t_jcommand *c);
void jmenu_addseparator(t_jmenu *m);
void jmenu_retain(t_jmenu *m);
void jmenu_release(t_jmenu *m);
t_jmenubar *jmenubar_fromdictionary(struct dictionary *d, t_symbol *id, t_symbol *listkey);
t_jmenubar *jmenubar_new(t_symbol *id, long ac, t_atom *av);
void jmenubar_addmenu(t_jmenubar *b, t_jmenu *m);
// The application's menu bar, or null before the description is read.
t_jmenubar *jmenubar_get(void);

// ---- Choosing.
// Sends the command of the id for the window: its result, -1 when no
// command has the id.
long jmenu_process(long id, t_object *window);
// 0, or -1 when there is no receiver.
long jmenu_command_process(t_jcommand *c, long id, t_object *window);
// The chosen command's result, or 0 when nothing was chosen.
long jmenu_popup(t_jmenu *m, t_object *window, long x, long y, t_symbol *name);
t_object *jmenu_gettargetwind(void);
// Adds the commands the interface gives patcher views ("lock") to the view
// class's command table; nothing before the class is set up.
void jmenu_addviewcommands(void);
// Hands the commands chosen from the bar or by their shortcuts to
// jmenu_process for the front window (the zun object's "activewindow").
void jmenu_install_platform_commands(void);
void jmenu_cleartargetwind(t_object *window);

// ---- Updating and changing items.
void jmenu_update(t_jmenu *m, t_object *o);
// -1 (no opinion), 0 (disabled) or non-zero (enabled).
long jcommand_getenable(t_jcommand *c, t_object *o);
void jcommand_enable(t_jcommand *c, long flag);
// By name: 0, or -1 for an unknown command.
t_err jmenu_command_enable(t_symbol *name, long flag);
void jmenu_command_enableall_fortarget(t_symbol *target, long flag);
t_err jmenu_command_settext(t_symbol *name, t_symbol *text);
t_err jmenu_command_invert(t_symbol *name, long flag);
// The item at the 1-based index; an index no item has changes nothing.
void jmenu_checkitem(t_jmenu *m, long index, long check);
void jmenu_enableitem(t_jmenu *m, long index, long enable);
void jmenu_markitem(t_jmenu *m, long index, long mark);
t_jmenuitem *jmenuitem_fromid(uint32_t id);
void jmenuitem_enable(t_jmenuitem *i, long flag);
void jmenuitem_check(t_jmenuitem *i, long check);
long jmenuitem_getcheck(t_jmenuitem *i);
void jmenuitem_setmark(t_jmenuitem *i, long mark);
// The text into buf (SYSMENU_TEXTMAX bytes).
void jmenuitem_gettext(t_jmenuitem *i, char *buf);
void jmenuitem_settext(t_jmenuitem *i, const char *text);
void jmenuitem_setshortcut(t_jmenuitem *i, const t_jshortcut *sc);
void jmenuitem_setcmdid(t_jmenuitem *i, uint32_t id);
void jmenuitem_delete(t_jmenuitem *i);

// ---- Clearing.
// Removes the command's items from the menu (placeholders of commands with
// generated submenus stay) and renumbers the rest.
void jmenu_clearcommands(t_jmenu *m, t_jcommand *c);
void jmenuitem_removesubmenu(t_jmenuitem *i);
void jmenu_clearitems(t_jmenu *m);
void jmenu_reindexitems(t_jmenu *m);

// ---- Enumerated items.
void jmenu_enumerate(t_jmenu *m, t_jcommand *c);
void jmenu_command_invalidate(t_symbol *name, t_jmenu *m, t_object *owner);
void jmenu_clearenums(t_jmenu *m, t_jcommand *c);
uint32_t jmenu_addenum(t_jmenu *m, t_jcommand *c, const char *text);
uint32_t jmenu_addenum2(t_jmenu *m, t_jcommand *c, const char *text, t_jmenuitem **item);
// Skips an entry when it answers non-zero.
typedef long (*t_jmenu_enumfilter)(uint32_t type, const char *name, short path);
// Lists a folder: flags 1 subfolders as submenus, 2 suffixes of the listed
// types removed, 4 "..." appended; typeflags as typelist_make's; table
// (when given) gets an enumeration record under each item's id. Links to
// folders are not followed, and folders deeper than 16 are not listed.
void jmenu_enumerate_path(t_jmenu *m, t_jcommand *c, short path, long flags, t_jmenu_enumfilter filter,
                          long typeflags, struct hashtab *table);
// The file behind an item; 0, or -1 when the table holds no record for it.
t_err jmenu_enumerate_getfile(struct hashtab *table, uint32_t id, uint32_t *type, char *name, short *path,
                              void **extra);
// An item maker: the text of the item at the index (MAX_FILENAME_CHARS) and
// what the table keeps for it (*object, or null); 0 past the last item.
typedef long (*t_jmenu_enumdata)(long index, void *data, char *text, t_object **object);
// Replaces the command's items in the menu with one per index the maker
// answers, from 0 on; table (when given) keeps each item's object under its
// id. flags: none yet.
void jmenu_enumerate_data(t_jmenu *m, t_jcommand *c, long flags, t_jmenu_enumdata maker, void *data,
                          struct hashtab *table);
t_jenum *jenum_new(uint32_t type, const char *name, short path, void *extra);
// Watches the folder: a change regenerates the command in all its menus.
void jcommand_watchpath(t_jcommand *c, short path, long word);

// What the object defaults' files share: the class, the entries' attribute
// names, the kept start-up dictionaries and the folders found by name. Not
// offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/base/types.h"
#include "core/kernel/seams/seam.h"

struct dictionary;
struct t_defaults_seam;

namespace defaults {

// The answers to the kernel's defaults seam (class registration, object
// creation).
const t_defaults_seam *kernel_answers(void);
// The shell seam's slots that defaults.h does not answer as they are.
void shell_setdefaultvalue(t_object *x, void *change);
bool shell_comparevalue(t_object *x, t_symbol *attrname, long ac, t_atom *av);

// The "defaults" class, made on first use; null when it cannot be made.
t_class *defaults_class(void);
// The class's prototype dictionary: each entry's registered default.
struct dictionary *registered(void);
// The entry of that name in the defaults object (its own attribute), or null.
t_object *entry(t_object *x, t_symbol *entryname);
// The entry's "value" atom into *value; false when it has none.
bool entry_value(t_object *entry, t_atom *value);
// Stores the atoms as the entry's value without telling anyone.
void entry_store(t_object *entry, long ac, t_atom *av);
// Adds an entry made by defaults_define, replacing one of the same name.
void add_entry(t_object *x, t_object *entry);
// Whether start-up is restoring the defaults file (its sets are not changes).
extern bool g_restoring;
// Whether an entry of the Object Defaults object was set (tests clear it).
extern bool g_dirty;
// A name that may become a file name: not empty, no '/', ':' or control
// characters, not "." or "..", at most 200 bytes.
bool plain_name(const char *name);
// The folder of that name on the search path (the application's folders
// included): true with its path identifier.
bool find_folder(const char *name, short *path);

} // namespace defaults

// The menus' side of the skins: the menu that lists them is rebuilt after a
// skin is saved. For the runtime's own layers; may change.
struct t_skinmenu_seam {
    // Rebuilds the menu of the command ("loadskin"). Null: there are no
    // menus yet; nothing to rebuild.
    void (*rebuild)(t_symbol *command);
};
inline constexpr const char *k_skinmenu_seam_slots[] = {"rebuild"};
ZUN_SEAM_DECLARE(skinmenu, t_skinmenu_seam)

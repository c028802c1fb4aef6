// The editing seam: what the edit controller asks of the interface layers
// above the patchers (the command table of the menus, the localised
// transaction texts of the patcher view) and of the shell (stored box
// prototypes). Each slot says what happens while it is empty. For the
// runtime's own layers, not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "core/kernel/base/types.h"

struct binbuf;
struct dictionary;

struct t_edit_seam {
    // The label of the interface command registered under the symbol, or
    // null when there is no such command. Null: no commands; a transaction
    // named by a command has the empty name.
    const char *(*command_label)(t_symbol *command);
    // The text of the key in the "transactions" table of the localised
    // interface texts, or null when the table lacks it. Null: no table; a
    // transaction named by a key is named by the key itself.
    const char *(*transaction_text)(t_symbol *key);
    // A new dictionary (the caller frees it) of the prototype of that name
    // for the class, or null. Null: no prototypes are stored.
    struct dictionary *(*prototype_getdictionary)(t_symbol *classname, t_symbol *name);
    // The same prototype in the old message form as a new buffer the caller
    // frees, or null. Null: no prototypes are stored.
    struct binbuf *(*prototype_getbinbuf)(t_symbol *classname, t_symbol *name);
    // 1 when the class has a stored prototype of that name, else 0. Null: no
    // prototypes are stored (0).
    long (*prototype_contains)(t_symbol *classname, t_symbol *name);
};
inline constexpr const char *k_edit_seam_slots[] = {"command_label", "transaction_text", "prototype_getdictionary",
                                                   "prototype_getbinbuf", "prototype_contains"};
ZUN_SEAM_DECLARE(edit, t_edit_seam)

// The keyboard-shortcut table: entries of a key atom and a message text,
// filled by the zun object's "shortcut" messages and asked by key. Entries
// are never replaced or removed; the first of a key answers. Declared in
// fontmap.h.
#include "core/shell/settings/fontmap.h"

#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/symbol.h"

namespace {

struct Shortcut {
    t_atom key;
    t_symbol *text;
};

std::vector<Shortcut> &shortcuts()
{
    static std::vector<Shortcut> table;
    return table;
}

// Numbers compare as floats, so that 5 and 5.0 are the same key.
bool same_key(const t_atom &a, const t_atom &b)
{
    bool na = a.a_type == ATOMTYPE_LONG || a.a_type == ATOMTYPE_FLOAT;
    bool nb = b.a_type == ATOMTYPE_LONG || b.a_type == ATOMTYPE_FLOAT;
    if (na && nb)
        return atom_getfloat(&a) == atom_getfloat(&b);
    return atom_equal(&a, &b) != 0;
}

} // namespace

void shortcut_addentry(void *, t_symbol *, long ac, t_atom *av)
{
    if (ac < 2 || !av)
        return;
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(ac - 1, av + 1, &size, &text, 0) == ERR_NONE && text)
        shortcuts().push_back({av[0], gensym(text)});   // the atoms joined by single blanks
    sysmem_freeptr(text);
}

long shortcut_interrogate(const char *text, t_symbol **result)
{
    if (!text || !*text || shortcuts().empty())
        return 0;
    long ac = 0;
    t_atom *av = nullptr;
    if (atom_setparse(&ac, &av, text) != ERR_NONE || ac < 1) {
        sysmem_freeptr(av);
        return 0;
    }
    t_atom first = av[0];
    sysmem_freeptr(av);
    for (const Shortcut &s : shortcuts()) {
        if (same_key(s.key, first)) {
            if (result)
                *result = s.text;
            return 1;
        }
    }
    return 0;
}

// Patcher-scoped defaults: for each name, the atoms stored per patcher (and
// the global entry), found by walking from a patcher up its parents through
// the patcher seam. Plug-ins and the patcher layer call it.
#include "core/sched/patcher_default.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/seams/patcher_seam.h"

namespace {

// Name -> patcher -> a copy of its atoms. Lives to the end of the process.
using Atoms = std::vector<t_atom>;
using PerPatcher = std::unordered_map<t_object *, Atoms>;

std::mutex s_lock;

std::unordered_map<t_symbol *, PerPatcher> &defaults()
{
    static std::unordered_map<t_symbol *, PerPatcher> table;
    return table;
}

// The atoms the patcher sees under the name, or null; with the lock held.
const Atoms *find(t_object *patcher, t_symbol *name)
{
    auto table = defaults().find(name);
    if (table == defaults().end())
        return nullptr;
    const PerPatcher &entries = table->second;
    for (t_object *p = patcher == PATCHER_DEFAULT_GLOBAL ? nullptr : patcher; p; p = patcher_parent(p)) {
        auto e = entries.find(p);
        if (e != entries.end())
            return &e->second;
    }
    auto global = entries.find(PATCHER_DEFAULT_GLOBAL);
    return global != entries.end() ? &global->second : nullptr;
}

} // namespace

t_err patcher_setdefault(t_object *patcher, t_symbol *name, long ac, const t_atom *av)
{
    if (!name || (ac > 0 && !av))
        return ERR_GENERIC;
    Atoms copy(av, av + std::max(0L, ac));
    std::lock_guard<std::mutex> guard(s_lock);
    defaults()[name][patcher] = std::move(copy);
    return ERR_NONE;
}

t_err patcher_getdefault(t_object *patcher, t_symbol *name, long *ac, t_atom *av)
{
    std::lock_guard<std::mutex> guard(s_lock);
    const Atoms *found = find(patcher, name);
    if (!found)
        return ERR_GENERIC;
    if (ac)
        *ac = (long)found->size();
    if (av)
        std::copy(found->begin(), found->end(), av);
    return ERR_NONE;
}

t_err patcher_getdefault_atoms(t_object *patcher, t_symbol *name, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_GENERIC;
    std::lock_guard<std::mutex> guard(s_lock);
    const Atoms *found = find(patcher, name);
    if (!found)
        return ERR_GENERIC;
    return copyatoms((long)found->size(), found->data(), ac, av);
}

t_err patcher_removedefault(t_object *patcher, t_symbol *name)
{
    std::lock_guard<std::mutex> guard(s_lock);
    auto table = defaults().find(name);
    if (table == defaults().end() || !table->second.erase(patcher))
        return ERR_GENERIC;
    if (table->second.empty())
        defaults().erase(table);
    return ERR_NONE;
}

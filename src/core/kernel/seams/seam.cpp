// The list of the runtime's seams, which the start-up check walks to find a
// slot left empty although the program has the library that fills it.
#include "core/kernel/seams/seam.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Filled while static objects are made, before main; read afterwards.
std::mutex &list_lock()
{
    static std::mutex lock;
    return lock;
}

std::vector<t_seam_info> &seam_list()
{
    static std::vector<t_seam_info> list;
    return list;
}

} // namespace

bool seam_list_add(const t_seam_info &info)
{
    std::lock_guard<std::mutex> guard(list_lock());
    seam_list().push_back(info);
    return true;
}

void seam_list_each(void (*fn)(const t_seam_info &info, void *arg), void *arg)
{
    std::vector<t_seam_info> copy;
    {
        std::lock_guard<std::mutex> guard(list_lock());
        copy = seam_list();
    }
    for (const t_seam_info &info : copy)
        fn(info, arg);
}

bool seam_slot_filled(const t_seam_info &info, size_t index)
{
    const void *table = info.installed();
    if (!table || index >= info.count)
        return false;
    void (*slot)(void) = nullptr;
    memcpy(&slot, static_cast<const char *>(table) + index * sizeof slot, sizeof slot);
    return slot != nullptr;
}

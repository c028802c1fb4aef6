// The seams between the runtime's libraries. Where a lower library must ask
// something of a higher one (or of one beside it that comes later), it
// declares one table of function slots per service it asks for, and the
// library that answers installs its table there at start-up. Every table has
// the same shape: a struct of slots, each written with what happens while it
// is null, the slots' names beside it, an install call and an accessor. For
// the runtime's own layers, not offered to plug-ins; may change. C++ only.
//
// A seam is declared in the asking library's header (`patcher_seam.h`):
//
//     struct t_patcher_seam {
//         // The patcher that holds the object. Null: no object is in a patcher.
//         t_object *(*getpatcher)(t_object *x);
//     };
//     inline constexpr const char *k_patcher_seam_slots[] = {"getpatcher"};
//     ZUN_SEAM_DECLARE(patcher, t_patcher_seam)
//
// and defined once in one of its files with ZUN_SEAM_DEFINE(patcher,
// t_patcher_seam, k_patcher_seam_slots). Callers read `patcher_seam().slot`
// and do what the slot's comment says when it is null.
#pragma once

#include <atomic>
#include <cstddef>

// One seam's table in force: a table of null slots until one is installed.
template <class Table>
class Seam {
public:
    // Installs the table (null: none, so every slot acts as null). The table
    // is kept, not copied: it must live as long as it is installed (a static
    // table). Returns the table it replaces.
    const Table *install(const Table *table) { return table_.exchange(table, std::memory_order_acq_rel); }
    // The table in force, never null. Any thread.
    const Table &get() const
    {
        const Table *t = table_.load(std::memory_order_acquire);
        return t ? *t : empty_;
    }
    // The installed table, or null.
    const Table *installed() const { return table_.load(std::memory_order_acquire); }

private:
    std::atomic<const Table *> table_{nullptr};
    static constexpr Table empty_{};
};

// What the seam list knows of one seam: its name, its slots' names and the
// table installed now (null: none).
struct t_seam_info {
    const char *name;
    const char *const *slots;
    size_t count;
    const void *(*installed)(void);
};

// Adds a seam to the list (ZUN_SEAM_DEFINE does it when the program starts);
// returns true. Any seam whose accessor the program links is listed.
bool seam_list_add(const t_seam_info &info);
// Calls fn for each listed seam, in the order they were listed.
void seam_list_each(void (*fn)(const t_seam_info &info, void *arg), void *arg);
// Whether slot `index` of the seam's installed table is filled; false when no
// table is installed.
bool seam_slot_filled(const t_seam_info &info, size_t index);

// The install call and the accessor of a seam, declared in its header.
#define ZUN_SEAM_DECLARE(name, Table)                                            \
    /* Installs the table (see Seam::install); returns the one it replaces. */ \
    const Table *name##_seam_install(const Table *table);                       \
    /* The table in force: null slots until one is installed. Any thread. */   \
    const Table &name##_seam(void);

// The seam itself, defined once in a file of the asking library.
#define ZUN_SEAM_DEFINE(name, Table, slotnames)                                                        \
    static_assert(sizeof(Table) == sizeof(slotnames) / sizeof(slotnames[0]) * sizeof(void (*)(void)), \
                  #Table ": one name per slot, and only function slots");                              \
    namespace {                                                                                         \
    Seam<Table> s_##name##_seam;                                                                        \
    const bool s_##name##_seam_listed = seam_list_add(                                                  \
        {#name, slotnames, sizeof(slotnames) / sizeof(slotnames[0]),                                    \
         [] { return static_cast<const void *>(s_##name##_seam.installed()); }});                      \
    }                                                                                                   \
    const Table *name##_seam_install(const Table *table)                                                \
    {                                                                                                   \
        (void)s_##name##_seam_listed;                                                                   \
        return s_##name##_seam.install(table);                                                          \
    }                                                                                                   \
    const Table &name##_seam(void)                                                                      \
    {                                                                                                   \
        return s_##name##_seam.get();                                                                   \
    }

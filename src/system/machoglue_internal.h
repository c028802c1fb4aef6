// The plug-in API binding's table and its test seams, not offered to
// plug-ins and free to change. The table itself is generated at build time
// (scripts/gen_zunapi.py); this header must stay free of the runtime's own
// headers, because the generated file declares the table's functions with
// types of its own.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// The number of groups, bound in order.
#define MACHOGLUE_GROUP_COUNT 28

// An entry: its name, and the runtime function of that name (null while the
// runtime has none: the stub's slot then stays at its trap).
typedef struct _machoglue_entry {
    const char *name;
    void (*fn)(void);
} t_machoglue_entry;

// A group: its number (1 to 28), name, entry count and entries in binding order.
typedef struct _machoglue_group {
    long number;
    const char *name;
    long count;
    const t_machoglue_entry *entries;
} t_machoglue_group;

// The table, in binding order.
extern const t_machoglue_group g_machoglue_groups[MACHOGLUE_GROUP_COUNT];
// The link routines machoglue_link1_basic ... machoglue_link28_parameter, in
// binding order; each binds its group through machoglue_link.
extern void (*const g_machoglue_links[MACHOGLUE_GROUP_COUNT])(void);
// Binds a group's entries that have a runtime function: "fset_" and the
// entry's name is looked up in the stub library and called with the address.
void machoglue_link(const t_machoglue_group *group);

#ifdef __cplusplus
} // extern "C"

#include <memory>
#include <string>

// The stub library found by machoglue_get: where it is and, once loaded,
// the dynamic loader's handle.
struct t_machoglue_bundle {
    std::string path;
    void *handle = nullptr;
};

// Looks for the stub library (the file name) in the program's private
// Frameworks folder, then in the system-wide one; null when neither has it.
// Does not load it.
std::unique_ptr<t_machoglue_bundle> machoglue_get(const char *name);
// The bundle stored by machoglue_init, null before it and after machoglue_close.
const t_machoglue_bundle *machoglue_bundle(void);
#endif

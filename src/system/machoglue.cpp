// The plug-in API binding: finds the stub library, loads it, calls its
// "abi_set" and then, group by group, the setter of every entry whose
// runtime function exists; unloads it at shutdown. The program's own
// start-up and shutdown sequences call machoglue_init and machoglue_close.
#include "system/machoglue.h"
#include "system/machoglue_runtime.h"
#include "system/machoglue_internal.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The folders searched, when a test names them.
std::string s_private_folder;
std::string s_system_folder;
// The stub library found at start-up, loaded or not; null when none was found.
std::unique_ptr<t_machoglue_bundle> s_machoglue_bundle;
// The stub's "zunapi_bind" (entries, count, index of the first in the stub's
// order), or null when it has none: its setters are then called one by one.
using t_stub_bind = void (*)(const t_machoglue_entry *, long, long);
t_stub_bind s_bind = nullptr;

// The folder of the running executable.
std::string program_folder()
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string exe(path, (size_t)n);
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

// The program's private Frameworks folder: beside its executable's folder.
std::string private_folder()
{
    return s_private_folder.empty() ? program_folder() + "/../Frameworks" : s_private_folder;
}

std::string system_folder()
{
    return s_system_folder.empty() ? std::string(ZUN_INSTALL_PREFIX) + "/lib/zun/Frameworks" : s_system_folder;
}

bool is_file(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The index in the stub's order of the group's first entry: the groups'
// entries in turn are the stub's entries in its order. -1 for a group that
// is not the table's.
long group_first(const t_machoglue_group *group)
{
    long first = 0;
    for (const t_machoglue_group &g : g_machoglue_groups) {
        if (&g == group)
            return first;
        first += g.count;
    }
    return -1;
}

} // namespace

std::unique_ptr<t_machoglue_bundle> machoglue_get(const char *name)
{
    if (!name)
        return nullptr;
    for (const std::string &folder : {private_folder(), system_folder()}) {
        std::string path = folder + "/" + name;
        if (is_file(path)) {
            auto bundle = std::make_unique<t_machoglue_bundle>();
            bundle->path = path;
            return bundle;
        }
    }
    return nullptr;
}

const t_machoglue_bundle *machoglue_bundle(void)
{
    return s_machoglue_bundle.get();
}

void machoglue_setfolders(const char *private_folder, const char *system_folder)
{
    s_private_folder = private_folder ? private_folder : "";
    s_system_folder = system_folder ? system_folder : "";
}

void machoglue_init(void)
{
    machoglue_close();
    s_machoglue_bundle = machoglue_get(MACHOGLUE_STUB_NAME);
    if (!s_machoglue_bundle)
        return;
    void *handle = dlopen(s_machoglue_bundle->path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return;   // found but not loaded: released at shutdown all the same
    s_machoglue_bundle->handle = handle;
    if (auto abi_set = reinterpret_cast<int (*)(int)>(dlsym(handle, "abi_set")))
        abi_set(1);
    s_bind = reinterpret_cast<t_stub_bind>(dlsym(handle, "zunapi_bind"));
    for (auto link : g_machoglue_links)
        link();
}

void machoglue_link(const t_machoglue_group *group)
{
    void *handle = s_machoglue_bundle ? s_machoglue_bundle->handle : nullptr;
    if (!handle || !group)
        return;
    // A stub that binds a whole group at once spares a symbol look-up for
    // each of its entries; it binds exactly what the setters would.
    if (s_bind) {
        s_bind(group->entries, group->count, group_first(group));
        return;
    }
    // "fset_" and a name of at most 48 characters; a start binds about 1,600
    // entries, so the name is copied in place rather than formatted.
    char setter[64] = "fset_";
    constexpr size_t k_prefix = 5;
    for (long i = 0; i < group->count; i++) {
        const t_machoglue_entry &entry = group->entries[i];
        if (!entry.fn)
            continue;   // no runtime function yet: the stub keeps its trap
        size_t n = std::min(std::strlen(entry.name), sizeof setter - 1 - k_prefix);
        std::memcpy(setter + k_prefix, entry.name, n);
        setter[k_prefix + n] = 0;
        if (auto set = reinterpret_cast<void (*)(void *)>(dlsym(handle, setter)))
            set(reinterpret_cast<void *>(entry.fn));
    }
}

void machoglue_close(void)
{
    if (!s_machoglue_bundle)
        return;
    s_bind = nullptr;
    if (s_machoglue_bundle->handle)
        dlclose(s_machoglue_bundle->handle);
    s_machoglue_bundle.reset();
}

const t_binding_seam *machoglue_binding_answers(void)
{
    static const t_binding_seam table = {machoglue_init, machoglue_close};
    return &table;
}

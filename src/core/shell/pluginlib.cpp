// The maker's plug-in support folder: the location file read, and bundles
// opened there as folders with their information file. Nothing here loads
// code.
#include "core/shell/pluginlib.h"
#include "core/shell/pluginlib_internal.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/kernel/memory/sysmem.h"

namespace {

// Both strings are private copies that pluginlib_setplaces can swap at run time. Each look-up
// reads them afresh, so a change takes effect at the next call and the caller's buffers need not
// outlive it.
std::string s_locationfile = PLUGINLIB_LOCATIONFILE;
std::string s_fixedfolder = PLUGINLIB_FIXEDFOLDER;

bool is_folder(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The bundle in the folder (an empty folder: the root), or null when it is
// no bundle there.
t_pluginlib_bundle *open_bundle(const std::string &folder, const char *name)
{
    // With an empty folder and the name "A.bundle" this gives "/A.bundle", directly under the
    // root.
    std::string path = folder + "/" + name;
    std::string plist = path + "/Contents/Info.plist";
    // Lengths are tested with >= to leave room for the ending zero, so each path may have at most
    // 2047 characters and the copies below never cut one short.
    if (path.size() >= sizeof(t_pluginlib_bundle::b_folder) || plist.size() >= sizeof(t_pluginlib_bundle::b_plist) ||
        !is_folder(path) || !is_file(plist))
        return nullptr;
    auto *b = (t_pluginlib_bundle *)sysmem_newptrclear(sizeof(t_pluginlib_bundle));
    if (!b)
        return nullptr;
    snprintf(b->b_folder, sizeof b->b_folder, "%s", path.c_str());
    snprintf(b->b_plist, sizeof b->b_plist, "%s", plist.c_str());
    return b;
}

} // namespace

void pluginlib_setplaces(const char *locationfile, const char *fixedfolder)
{
    s_locationfile = locationfile ? locationfile : PLUGINLIB_LOCATIONFILE;
    s_fixedfolder = fixedfolder ? fixedfolder : PLUGINLIB_FIXEDFOLDER;
}

long pluginlib_getlocation(char *folder)
{
    if (!folder)
        return 0;
    folder[0] = 0;
    std::unique_ptr<FILE, int (*)(FILE *)> f(fopen(s_locationfile.c_str(), "r"), fclose);
    if (!f)
        return 0;
    // A file that opens but holds nothing still answers 1, with an empty folder.
    if (!fgets(folder, PLUGINLIB_MAXLOCATION, f.get()))
        folder[0] = 0;
    // Without a newline strcspn gives the text's length, so the write only repeats the ending
    // zero.
    folder[strcspn(folder, "\n")] = 0;
    return 1;
}

t_pluginlib_bundle *pluginlib_find(const char *name)
{
    // The name must be a single path component, since it is appended to a folder as it stands.
    if (!name || !*name || strchr(name, '/') || !strcmp(name, "..") || !strcmp(name, "."))
        return nullptr;
    char folder[PLUGINLIB_MAXLOCATION];
    bool located = pluginlib_getlocation(folder) != 0;
    t_pluginlib_bundle *b = open_bundle(folder, name);
    // The fixed folder is tried only after a location file that did open named a folder without
    // this bundle.
    if (!b && located)
        b = open_bundle(s_fixedfolder, name);
    return b;
}

void pluginlib_free(t_pluginlib_bundle *bundle)
{
    if (bundle)
        sysmem_freeptr(bundle);
}

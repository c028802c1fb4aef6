// Stand-ins for services not built yet: each does the least the shell needs
// until its subsystem replaces the call. The shell's other files call them.
#include "core/shell/shell_seams.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/kernel/base/post.h"
#include "core/files/paths/path.h"

namespace {

std::atomic<t_dropload> s_dropload{nullptr};

} // namespace

// ---- files and loading ----

long seam_dropload(const char *name, short path)
{
    if (t_dropload load = s_dropload.load())
        return load(name, path);
    char full[MAX_PATH_CHARS] = "", native[MAX_PATH_CHARS] = "";
    if (path_topathname(path, name, full) != 0 ||
        path_nameconform(full, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        snprintf(native, sizeof native, "%s", name ? name : "");
    zun::error("%s: can't open: no loader for this kind of file yet", native);
    return 0;
}

t_dropload seam_dropload_set(t_dropload fn)
{
    return s_dropload.exchange(fn);
}


// ---- graphics and the legacy layer ----

void seam_cursor_show(long) {}
void seam_cursor_move(long, long) {}
void seam_boxcolor_setcolor(long, long, long, long, long) {}

long seam_boxcolor_getcolor(long, long *)
{
    return 0;
}


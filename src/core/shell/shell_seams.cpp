// Stand-ins for services of subsystems not built yet: each does the least
// the shell needs until its subsystem replaces the call. The shell's other
// files call them.
#include "core/shell/shell_seams.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "core/kernel/base/post.h"
#include "core/files/paths/path.h"

namespace {

std::atomic<t_dropload> s_dropload{nullptr};

std::mutex s_grid_lock;
double s_grid_width = 15;
double s_grid_height = 15;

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


// ---- kernel and built-in objects ----

void seam_menubar_initclass(void) {}

t_object *seam_overflow_owner(void)
{
    return nullptr;
}

// ---- windows, menus and interface ----

void seam_refreshall(void) {}
void seam_jwind_setactivelock(long) {}
void seam_jwind_close_temporaries(void) {}

long seam_interface_process(long, t_object *)
{
    return -1;
}

void seam_jmenu_showcmdclue(long) {}
void seam_menubar_show(long) {}

// ---- graphics and the legacy layer ----

void seam_cursor_show(long) {}
void seam_cursor_move(long, long) {}
void seam_gridsize_get(double *width, double *height)
{
    std::lock_guard<std::mutex> guard(s_grid_lock);
    if (width)
        *width = s_grid_width;
    if (height)
        *height = s_grid_height;
}

void seam_gridsize_set(double width, double height)
{
    std::lock_guard<std::mutex> guard(s_grid_lock);
    if (width > 1)
        s_grid_width = width;
    if (height > 1)
        s_grid_height = height;
}

void seam_boxcolor_setcolor(long, long, long, long, long) {}

long seam_boxcolor_getcolor(long, long *)
{
    return 0;
}

void seam_fontpanel_addfavorite(t_symbol *) {}

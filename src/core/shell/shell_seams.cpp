// Stand-ins for services of subsystems not built yet: each does the least
// the shell needs until its subsystem replaces the call. The shell's other
// files call them.
#include "core/shell/shell_seams.h"

#include <mutex>

namespace {

std::mutex s_grid_lock;
double s_grid_width = 15;
double s_grid_height = 15;

} // namespace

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

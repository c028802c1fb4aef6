// The shell's start-up and shutdown steps and its init and free pair. The
// program's start-up and shutdown tables (startup.cpp) name these steps
// among those of the libraries below.
#include "core/shell/shell_library_runtime.h"

#include <unistd.h>

#include <cstdio>

#include "core/documents/jpatcher_preparse.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/defaults_seam.h"
#include "core/kernel/seams/shell_seam.h"
#include "core/shell/about/sysinfo.h"
#include "core/shell/settings/defaults.h"
#include "core/shell/settings/defaults_internal.h"
#include "core/shell/dialogs/dialog_answers_internal.h"
#include "core/shell/events/appevents.h"
#include "core/shell/settings/fontmap.h"
#include "core/shell/interface_internal.h"
#include "core/shell/legacy/legacy.h"
#include "core/shell/menus/filemenus.h"
#include "core/shell/menus/filemenus_internal.h"
#include "jpatcherlib/views/menus/sysmenu.h"
#include "core/shell/onecopy.h"
#include "core/shell/prototypes/prototype.h"
#include "core/shell/prototypes/prototype_internal.h"
#include "core/shell/binding_seam.h"
#include "core/shell/events/plug.h"
#include "core/shell/settings/preferences.h"
#include "core/shell/startup.h"
#include "core/shell/zun/zun.h"
#include "core/shell/zun/zun_settings_internal.h"
#include "core/shell/toolkit/drawing_answers_internal.h"
#include "jpatcherlib/patcher/drawing_seam.h"

namespace {

void machoglue_init_step(void)
{
    if (auto bind = binding_seam().machoglue_init)
        bind();
}

void plug_options_step(void)
{
    plug_setoptions(1, 1, 0);
}

// The zun object, then the libraries below read the shell's state through it.
void m_obj_init_step(void)
{
    // The kernel's classes exist from here: the document read ahead can be
    // parsed while the rest of the start-up runs.
    jpatcher_preparse_kernelready();
    m_obj_init();
    shell_seam_install(zun_shell_answers());
    defaults_seam_install(defaults::kernel_answers());   // before the classes with defaults register
    // Tests of the whole program answer file dialogs from their answers file
    // also without a display (with one, the display's dialogs come behind).
    if (const t_filedialog_seam *answers = dialog_answers_filedialogs(nullptr))
        filedialog_seam_install(answers);
}

void getappname_step(void)
{
    sysinfo_getappname();
}

// The font-name maps, which old-format patchers read their fonts through.
void fontmap_step(void)
{
    fontmap_init();
}

// The drawing library's answers to the patchers, built by the shell.
void drawing_seam_step(void)
{
    drawing_seam_install(drawing_graphics_answers());
}

void sleep_step(void)
{
    zun_sleep_set(2);
}

void cluewindow_step(void)
{
    if (preferences_getchar("cluewindow_startup"))
        if (t_object *zun = zun_object())
            object_method_typed(zun, gensym("showclue"), 0, nullptr, nullptr);
}

// The prototypes' table, which the edit controller asks from here.
void prototype_step(void)
{
    prototype_init5();
    prototype_edit_seam_install();
}

// The interface description; the menus exist from here, so the skins' menu
// can be rebuilt.
void interface_init_step(void)
{
    static const t_skinmenu_seam skins = {skinmenu_rebuild};
    skinmenu_seam_install(&skins);
    interface_init();
}

void machoglue_close_step(void)
{
    if (auto unbind = binding_seam().machoglue_close)
        unbind();
}

// The process ends here: objects and patchers still open go with it, and
// nothing of the toolkit's own teardown runs after this point.
void end_of_process_step(void)
{
    fflush(nullptr);
    _exit(0);
}

const t_zun_step k_startup[] = {
    {"gestalt", nullptr},               // no system selector registry on this platform
    {"machoglue_init", machoglue_init_step},
    {"plug_setoptions", plug_options_step},
    {"sysinfo_acquire", sysinfo_acquire}, // system information
    {"m_obj_init", m_obj_init_step},
    {"sysinfo_getappname", getappname_step}, // the application's name
    {"fontmap_init", fontmap_step},
    {"boxcolor_init", boxcolor_init},   // legacy box colours and their file
    {"drawing_seam", drawing_seam_step},
    {"preferences_startup", preferences_startup},
    {"onecopy_init", onecopy_init},
    {"defaults_startup", defaults_startup},
    {"sysmenu_init", sysmenu_init},     // native menus
    {"interface_init", interface_init_step}, // the interface description
    {"prototype_init5", prototype_step}, // object prototypes
    {"kernel_init", kernel_init},
    {"sleep", sleep_step},
    {"cluewindow", cluewindow_step},
    {"app_setup", app_setup},
};

const t_zun_step k_shutdown[] = {
    {"preferences_shutdown", preferences_shutdown},
    {"defaults_shutdown", defaults_shutdown},
    {"recent_save", recent_save},       // writes nothing: nothing enters the list
    {"sysinfo_shutdown", sysinfo_shutdown}, // nothing to release
    {"unload scrap", nullptr},          // the toolkit keeps no local clipboard copy
    {"machoglue_close", machoglue_close_step},
    {"end of process", end_of_process_step},
};

} // namespace

ZUN_LIBRARY_DEFINE(shell, k_startup, k_shutdown)

// The start-up and shutdown sequences: two tables of named steps run in
// order. A subsystem joins by filling its entry; an entry whose subsystem is
// not built yet has no function and is only announced to the observer. Each
// seam is installed here by one line, in the step where the library that
// answers it is ready. The program's ZunApplication and every test program
// call them.
#include "core/shell/startup.h"
#include "core/shell/binding_seam.h"
#include "core/shell/startup_internal.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "core/kernel/base/charset.h"
#include "core/kernel/threads/critical.h"
#include "core/kernel/seams/files_seam.h"
#include "core/kernel/seams/shell_seam.h"
#include "core/kernel/base/kernutils.h"
#include "core/kernel/base/post.h"
#include "core/kernel/base/quittask.h"
#include "core/kernel/threads/systhread.h"
#include "core/files/io/filedialog.h"
#include "core/files/io/filedialog_seam.h"
#include "core/files/search/loader.h"
#include "core/documents/documents.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path.h"
#include "core/files/paths/path_file.h"
#include "core/files/paths/path_runtime.h"
#include "core/files/search/patcherload_seam.h"
#include "core/files/search/pathcache.h"
#include "core/files/search/pathlist.h"
#include "core/files/collectives/xpcoll.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/common_symbols.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/patcher.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/sched.h"
#include "core/sched/sched_runtime.h"
#include "core/sched/sysqelem.h"
#include "core/shell/ae.h"
#include "core/shell/appevents.h"
#include "core/shell/ouch.h"
#include "core/shell/plug.h"
#include "core/shell/preferences.h"
#include "core/shell/shell_seams.h"
#include "core/shell/tick.h"
#include "core/shell/zun.h"
#include "core/shell/zun_settings_internal.h"
#include "core/shell/toolkit/clipboard_toolkit_internal.h"
#include "core/shell/toolkit/drawing_answers_internal.h"
#include "core/shell/toolkit/filedialog_toolkit_internal.h"
#include "internals/builtin_runtime.h"
#include "core/sched/defer.h"
#include "internals/operators/operators.h"
#include "core/kernel/messages/proxy.h"
#include "core/sched/schedule.h"
#include "core/sched/itmlib/itm.h"
#include "jpatcherlib/patcher/jpatcher_api.h"
#include "jpatcherlib/patcher/jpatcher_runtime.h"
#include "midisystem/sysmidi.h"
#include "midisystem/sysmidi_runtime.h"

char *g_zunapp_commandline = nullptr;
char g_zunapp_nocmdline = 0;

namespace {

struct t_step {
    const char *name;
    void (*fn)(void);   // null: the subsystem is not part of the program yet
};

bool s_started = false;
bool s_timer_on = true;
std::atomic<t_zun_stepobserver> s_observer{nullptr};

void run_sequence(const char *sequence, const t_step *steps, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        t_zun_stepobserver observe = s_observer.load();
        if (observe && !observe(sequence, steps[i].name))
            continue;
        if (steps[i].fn)
            steps[i].fn();
    }
}

// ---- start-up steps of this subsystem and the ones that wrap a call ----

void machoglue_init_step(void)
{
    if (auto bind = binding_seam().machoglue_init)
        bind();
}

void plug_options_step(void)
{
    plug_setoptions(1, 1, 0);
}

void critical_regions_step(void)
{
    critical_new(&g_timer_critical);
    critical_new(&g_clock_critical);
}

void mess_init_step(void)
{
    mess_init();
    common_symbols_init();
}

// The object system, then the steps of the layers above that belong with
// it; none of them is part of the program yet: the offscreen drawing
// service's classes (graphics), the class table of reference pages
// (documentation), the "picture" class (built-in objects) and the parameter
// layer's tables.
void obex_init_step(void)
{
    obex_init();   // it reports its own failures; start-up goes on
}

// The operator boxes, then the libraries below reach the built-in objects.
void obj2_init_step(void)
{
    obj2_init();
    builtins_seam_install(builtin_builtins_answers());
}

// The zun object, then the libraries below read the shell's state through it.
void m_obj_init_step(void)
{
    m_obj_init();
    shell_seam_install(zun_shell_answers());
}

void fileformat_init_step(void)
{
    fileformat_init();
    filekind_initclass();
}

// The kernel reads and writes its files through the file layer from the
// start of the path table's making, which reads the search-path file.
void path_init_step(void)
{
    files_seam_install(path_files_answers());
    path_init();
}

// The scheduler, then freed objects give up their clocks and queued calls
// through it; the MIDI system is reached through its seam from the
// scheduler's MIDI step on.
void sched_init_step(void)
{
    sched_init();
    purge_seam_install(sched_purge_answers());
    midi_seam_install(sysmidi_midi_answers());
}

void charset_init_step(void)
{
    charset_init();
}

void sched_start_step(void)
{
    if (s_timer_on)
        sched_start();
}

// Deferred calls, then the kernel's lines and calls of other threads reach
// the main thread through them.
void defer_init_step(void)
{
    defer_init();
    sched_seam_install(sched_sched_answers());
}

void post_init_step(void)
{
    post_init();
}

void sysexception_step(void)
{
    sysexception_set();
}

void path_setdefault_step(void)
{
    path_setdefault(path_getapppath(), 0);
}

// The file layer opens patcher files through the documents library.
const t_patcherload_seam k_patcherload = {fileload_type, intload_type};

// The patcher library, then the seams it answers (the kernel's questions
// about patchers; the drawing library's answers to the patchers, built by
// the shell), then the documents library that loads patcher files and the
// seam through which the file layer asks it to.
void patchers_and_loading_step(void)
{
    jpatcher_api_init();
    patcher_seam_install(jpatcher_patcher_answers());
    drawing_seam_install(drawing_graphics_answers());
    documents_init();
    patcherload_seam_install(&k_patcherload);
}

void startup_extensions_step(void)
{
    get_zunversion();
    startup_load("extensions");
}

void startup_init_step(void)
{
    startup_load("init");
}

void xpcoll_init_step(void)
{
    xpcoll_init();
}

void sleep_step(void)
{
    zun_sleep_set(2);
}

void cluewindow_step(void)
{
    if (preferences_getchar("cluewindow_startup"))
        if (t_object *zun = zun_object())
            object_method(zun, gensym("showclue"));
}

// The Part's list, in its order. A null function marks a subsystem that is
// not part of the program yet: its later issue fills the entry.
const t_step k_startup[] = {
    {"path_getappfileref", nullptr},        // files: the application's file reference
    {"gestalt", nullptr},                   // no system selector registry on this platform
    {"machoglue_init", machoglue_init_step},
    {"plug_setoptions", plug_options_step},
    {"sysinfo_acquire", nullptr},           // shell: system information
    {"systhread_init", systhread_init},
    {"critical_new", critical_regions_step},
    {"mess_init", mess_init_step},
    {"utils_init", utils_init},
    {"obex_init", obex_init_step},
    {"m_obj_init", m_obj_init_step},
    {"msg_stack_init", msg_stack_init},
    {"obj2_init", obj2_init_step},               // built-in objects: operators
    {"sysinfo_getappname", nullptr},        // shell: application name
    {"fileformat_init", fileformat_init_step},
    {"path_init", path_init_step},
    {"get_zunversion", nullptr},            // files: version from the bundle
    {"xpcoll_init", xpcoll_init_step},
    {"fontinfo_init", nullptr},             // kernel: font numbers and names
    {"fontmap_init", nullptr},              // shell: font map
    {"proxy_init", proxy_init},
    {"sched_init", sched_init_step},
    {"fileutils_init", fileutils_init},
    {"boxcolor_init", nullptr},             // shell: legacy box colours
    {"charset_init", charset_init_step},
    {"xmltree_init", nullptr},              // documentation: XML trees
    {"jpatcher_api_init", patchers_and_loading_step},         // patcher library and its views
    {"preferences_startup", preferences_startup},
    {"onecopy_init", nullptr},              // shell: "onecopy"
    {"key_initclass", nullptr},             // built-in objects: "key"
    {"keyup_initclass", nullptr},           // built-in objects: "keyup"
    {"itm_initclass", itm_initclass},       // timing library: transports
    {"startup_load extensions", startup_extensions_step},
    {"startup_load init", startup_init_step},
    {"path_buildcache", path_buildcache},
    {"defaults_startup", nullptr},          // shell: object defaults
    {"sched_midiinit", sched_midiinit},
    {"sched_start", sched_start_step},
    {"defer_init", defer_init_step},
    {"sysmenu_init", nullptr},              // shell: native menus
    {"interface_init", nullptr},            // shell: interface description
    {"prototype_init5", nullptr},           // shell: object prototypes
    {"post_init", post_init_step},
    {"bitwrap_init", nullptr},              // graphics: resampling kernels
    {"internals_initclass", nullptr},       // built-in objects: the menu-bar classes
    {"globalsymbol_initclass", nullptr},    // kernel: "globalsymbol"
    {"sysexception_set", sysexception_step},
    {"single_open", single_open},
    {"path_setdefault", path_setdefault_step},
    {"kernel_init", kernel_init},
    {"sleep", sleep_step},
    {"cluewindow", cluewindow_step},
    {"app_setup", app_setup},
};

// ---- shutdown steps ----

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

const t_step k_shutdown[] = {
    {"obex_shutdown", nullptr},             // documentation and the parameter layer: their tables
    {"preferences_shutdown", preferences_shutdown},
    {"defaults_shutdown", nullptr},         // shell: object defaults
    {"swatches_shutdown", nullptr},         // boxes: colour swatches
    {"fontpanel_shutdown", nullptr},        // windows: font lists
    {"fileutils_saveprefs", fileutils_saveprefs},
    {"path_saveprefpaths", path_saveprefpaths},
    {"recent_save", nullptr},               // nothing
    {"sched_close", sched_close},
    {"jwind_close_temporaries", nullptr},   // windows: popup menus and the like
    {"path_deletetempfiles", path_deletetempfiles},
    {"quittask_exec", quittask_exec},
    {"sysinfo_shutdown", nullptr},          // nothing
    {"xpcoll_close", xpcoll_close},
    {"bitwrap_quit", nullptr},              // graphics: resampling kernels
    {"unload scrap", nullptr},              // the toolkit keeps no local clipboard copy
    {"machoglue_close", machoglue_close_step},
    {"end of process", end_of_process_step},
};

} // namespace

long zun_startup(void)
{
    if (s_started)
        return 0;
    s_started = true;
    run_sequence("startup", k_startup, sizeof k_startup / sizeof k_startup[0]);
    return 0;
}

void zun_shutdown(void)
{
    if (!s_started)
        return;
    run_sequence("shutdown", k_shutdown, sizeof k_shutdown / sizeof k_shutdown[0]);
}

ZUN_SEAM_DEFINE(binding, t_binding_seam, k_binding_seam_slots)

t_zun_stepobserver zun_sequence_observe(t_zun_stepobserver fn)
{
    return s_observer.exchange(fn);
}

void zun_startup_display(void)
{
    filedialog_seam_install(filedialog_toolkit_answers());
    clipboard_seam_install(clipboard_toolkit_answers());
}

void zun_startup_timer(long on)
{
    s_timer_on = on != 0;
}

void kernel_init(void)
{
    // A single application runs its own collective in place of opening
    // documents that the platform hands it.
    if (single_check())
        single_checkappforfiles();
    else
        ae_init();
}

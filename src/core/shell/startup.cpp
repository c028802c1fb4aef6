// The start-up and shutdown sequences: two tables of named steps run in
// order. Each line names a step of one library's list (the lists are in each
// library's *_library.cpp, and each library's init runs its own list), so
// that a test program that starts a few libraries by their inits starts
// exactly their part of what the program starts; a line of a library not
// part of the program yet is only announced to the observer. Each seam is
// installed by a step of the library that answers it, where that library
// is ready. The program's ZunApplication and the test programs of the shell
// and the program call them.
#include "core/shell/startup.h"
#include "core/shell/startup_internal.h"

#include <atomic>

#include "core/documents/documents_library_runtime.h"
#include "core/files/files_library_runtime.h"
#include "core/files/io/filedialog_seam.h"
#include "core/files/collectives/xpcoll.h"
#include "core/kernel/kernel_library_runtime.h"
#include "core/sched/sched_library_runtime.h"
#include "core/shell/events/ae.h"
#include "core/shell/binding_seam.h"
#include "core/shell/dialogs/dialog_answers_internal.h"
#include "core/shell/shell_library_runtime.h"
#include "core/shell/toolkit/clipboard_toolkit_internal.h"
#include "core/shell/toolkit/filedialog_toolkit_internal.h"
#include "core/xml/xml_library_runtime.h"
#include "internals/builtins_library_runtime.h"
#include "jpatcherlib/graphics/graphics_library_runtime.h"
#include "jpatcherlib/patcher/data/clipboard_seam.h"
#include "jpatcherlib/patcher/patcher_library_runtime.h"
#include "jpatcherlib/views/views_library_runtime.h"
#include "jpatcherlib/web/web_library_runtime.h"
#include "midisystem/midi_library_runtime.h"
#include "parameter/parameter_library_runtime.h"
#include "zunremote/zunremote_library_runtime.h"

char *g_zunapp_commandline = nullptr;
char g_zunapp_nocmdline = 0;

namespace {

constexpr t_zun_startup_library kernel = zun_kernel_library;
constexpr t_zun_startup_library sched = zun_sched_library;
constexpr t_zun_startup_library files = zun_files_library;
constexpr t_zun_startup_library xml = zun_xml_library;
constexpr t_zun_startup_library web = zun_web_library;
constexpr t_zun_startup_library graphics = zun_graphics_library;
constexpr t_zun_startup_library patcher = zun_patcher_library;
constexpr t_zun_startup_library views = zun_views_library;
constexpr t_zun_startup_library parameter = zun_parameter_library;
constexpr t_zun_startup_library builtins = zun_builtins_library;
constexpr t_zun_startup_library documents = zun_documents_library;
constexpr t_zun_startup_library midi = zun_midi_library;
constexpr t_zun_startup_library remote = zun_remote_library;
constexpr t_zun_startup_library shell = zun_shell_library;
// A library not part of the program yet: its line is only announced.
constexpr t_zun_startup_library later = nullptr;

// Every library whose steps the tables name, lowest first.
const t_zun_startup_library k_libraries[] = {kernel, sched, files, xml, web, graphics, patcher,
                                             views, parameter, builtins, documents, midi, remote, shell};

// The start-up, in its fixed order. A line marked k_within runs as part of
// the named step above it and is not announced on its own.
const t_zun_startup_line k_startup[] = {
    {files, "path_getappfileref"},
    {shell, "gestalt"},
    {shell, "machoglue_init"},
    {shell, "plug_setoptions"},
    {shell, "sysinfo_acquire"},
    {kernel, "systhread_init"},
    {kernel, "critical_new"},
    {kernel, "mess_init"},
    {kernel, "utils_init"},
    {kernel, "obex_init"},
    {graphics, "sketch_init", k_within},   // the offscreen GL drawing class
    {shell, "m_obj_init"},
    {builtins, "qnew_init", k_within},
    {kernel, "dll_initclass", k_within},
    {graphics, "fontconfig_ahead", k_within},   // the fonts' configuration, built on a thread of its own
    {parameter, "parameter_init", k_within},    // the parameter layer, before any class follows the host's colours
    {kernel, "msg_stack_init"},
    {builtins, "obj2_init"},
    {shell, "sysinfo_getappname"},
    {files, "fileformat_init"},
    {files, "path_init"},
    {files, "get_zunversion"},
    {files, "xpcoll_init"},
    {kernel, "fontinfo_init"},
    {shell, "fontmap_init"},
    {kernel, "proxy_init"},
    {sched, "sched_init"},
    {midi, "midi_seam", k_within},   // the MIDI system is reached through the scheduler's seam
    {files, "fileutils_init"},
    {shell, "boxcolor_init"},
    {kernel, "charset_init"},
    {xml, "xmltree_init"},
    {patcher, "jpatcher_api_init"},
    {views, "mgraphics_initclass", k_within},   // drawing by messages
    {views, "qd_initclass", k_within},          // the old drawing layer
    {views, "jgraphics_tester_initclass", k_within},   // the drawing demonstration box
    {patcher, "textfield_initclass", k_within},   // the text fields of boxes
    {views, "boxlayer_initclass", k_within},   // the box components' cached layers
    {views, "patcherview_initclass", k_within},   // the patcher views
    {views, "jwind_initclass", k_within},      // the window objects
    {views, "window_seam", k_within},          // the windows' services
    {views, "localize_init", k_within},        // the interface labels
    {views, "edit_seam", k_within},            // the names of undoable edits
    {views, "dataview_seam", k_within},        // table models on screen
    {views, "jdatatest_initclass", k_within},  // the table test boxes "jdatatest" and "fcb"
    {views, "fcb_initclass", k_within},
    {views, "jzunwindow_initclass", k_within}, // the console's classes
    {shell, "drawing_seam", k_within},
    {documents, "documents_init", k_within},
    {web, "jweb_history_init", k_within},  // the web classes: the history entry
    {shell, "preferences_startup"},
    {shell, "onecopy_init"},
    {builtins, "key_initclass"},
    {builtins, "keyup_initclass"},
    {sched, "itm_initclass"},
    {documents, "startup_load extensions"},
    {documents, "startup_load init"},
    {files, "path_buildcache"},
    {shell, "defaults_startup"},
    {midi, "sched_midiinit"},
    {sched, "sched_start"},
    {sched, "defer_init"},
    {shell, "sysmenu_init"},
    {shell, "interface_init"},
    {shell, "prototype_init5"},
    {kernel, "post_init"},
    {graphics, "bitwrap_init"},
    {builtins, "internals_initclass"},
    {remote, "zunremote_init", k_within},   // the remote-object classes
    {builtins, "ezquery_initclass", k_within},   // the class-name catalogue of completion
    {kernel, "globalsymbol_initclass"},
    {kernel, "sysexception_set"},
    {files, "single_open"},
    {files, "path_setdefault"},
    {shell, "kernel_init"},
    {shell, "sleep"},
    {shell, "cluewindow"},
    {views, "zunwindow_atstartup", k_within}, // the console, when it was open at the last quit
    {shell, "app_setup"},
};

const t_zun_startup_line k_shutdown[] = {
    {later, "obex_shutdown"},            // documentation and the parameter layer: their tables
    {parameter, "parameter_free", k_within},   // the host's colours and the layer's region
    {shell, "preferences_shutdown"},
    {shell, "defaults_shutdown"},
    {views, "swatches_shutdown"},        // the colour pickers' swatches, when they changed
    {patcher, "jnewobj_closedatabase", k_within},   // the class-name catalogue of completion
    {later, "fontpanel_shutdown"},       // windows: font lists
    {files, "fileutils_saveprefs"},
    {files, "path_saveprefpaths"},
    {shell, "recent_save"},
    {sched, "sched_close"},
    {views, "jwind_close_temporaries"},  // windows: popup menus and the like
    {files, "path_deletetempfiles"},
    {kernel, "quittask_exec"},
    {shell, "sysinfo_shutdown"},
    {files, "xpcoll_close"},
    {graphics, "bitwrap_quit"},
    {shell, "unload scrap"},
    {shell, "machoglue_close"},
    {shell, "end of process"},
};

bool s_started = false;
std::atomic<t_zun_stepobserver> s_observer{nullptr};

// The step a line names in its library's list, or null (a library not part
// of the program yet, or a name its list lacks, which the start-up's tests
// rule out).
const t_zun_step *line_step(const t_zun_startup_line &line, std::span<const t_zun_step> t_zun_library::*list)
{
    return line.library ? zun_library_step(line.library().*list, line.step) : nullptr;
}

void run_sequence(const char *sequence, std::span<const t_zun_startup_line> lines,
                  std::span<const t_zun_step> t_zun_library::*list)
{
    bool skipped = false;
    for (const t_zun_startup_line &line : lines) {
        if (!line.within) {
            t_zun_stepobserver observe = s_observer.load();
            skipped = observe && !observe(sequence, line.step);
        }
        if (skipped)
            continue;
        if (const t_zun_step *step = line_step(line, list); step && step->fn)
            step->fn();
    }
}

} // namespace

long zun_startup(void)
{
    if (s_started)
        return 0;
    s_started = true;
    // Their steps run here, in the program's order: a library's own init
    // does nothing more afterwards.
    for (t_zun_startup_library lib : k_libraries)
        lib().started = true;
    run_sequence("startup", k_startup, &t_zun_library::startup);
    return 0;
}

void zun_shutdown(void)
{
    if (!s_started)
        return;
    for (t_zun_startup_library lib : k_libraries)
        lib().freed = true;
    run_sequence("shutdown", k_shutdown, &t_zun_library::shutdown);
}

std::span<const t_zun_startup_library> zun_startup_libraries(void)
{
    return k_libraries;
}

std::span<const t_zun_startup_line> zun_startup_lines(void)
{
    return k_startup;
}

std::span<const t_zun_startup_line> zun_shutdown_lines(void)
{
    return k_shutdown;
}

ZUN_SEAM_DEFINE(binding, t_binding_seam, k_binding_seam_slots)

t_zun_stepobserver zun_sequence_observe(t_zun_stepobserver fn)
{
    return s_observer.exchange(fn);
}

void zun_startup_display(void)
{
    filedialog_seam_install(dialog_answers_filedialogs(filedialog_toolkit_answers()));
    clipboard_seam_install(clipboard_toolkit_answers());
}

void zun_startup_timer(long on)
{
    zun_sched_starttimer(on);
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

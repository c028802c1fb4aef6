// Entry point of the test programs, compiled once per library: a define
// names the library whose tests the program runs (ZUN_TEST_LIBRARY_KERNEL,
// ..._SCHED, ..._FILES, ..._GRAPHICS, ..._PATCHER, ..._VIEWS, ..._BUILTINS,
// ..._DOCUMENTS, ..._MIDI, ..._XML, ..._WEB, ..._REMOTE, ..._PARAMETER, ..._MARKERLIB, ..._PENTAG), and the entry point starts that library and
// those below it by their init pairs, in dependency order, then frees them
// in reverse order after the tests: the layers above stay unstarted, so the
// tests see the seams they ask through as null. ZUN_TEST_LIBRARY_PROGRAM
// runs the program's whole start-up instead (the shell's, the program's and
// the plug-in binding's tests). The marker library stands on no runtime
// library and starts nothing, nor do the
// plug-in's records over it. Each gives the program a private home
// (private_home.h) and leaves the scheduler's timer thread unstarted.
#include <gtest/gtest.h>

#include <iterator>

#include "private_home.h"

// What each library starts: itself and the libraries it uses.
#if defined(ZUN_TEST_LIBRARY_DOCUMENTS)
#define ZUN_STARTS_DOCUMENTS 1
#endif
#if defined(ZUN_TEST_LIBRARY_BUILTINS) || defined(ZUN_STARTS_DOCUMENTS)
#define ZUN_STARTS_BUILTINS 1
#endif
#if defined(ZUN_TEST_LIBRARY_MIDI)
#define ZUN_STARTS_MIDI 1
#endif
#if defined(ZUN_TEST_LIBRARY_VIEWS)
#define ZUN_STARTS_VIEWS 1
#endif
#if defined(ZUN_TEST_LIBRARY_PARAMETER)
#define ZUN_STARTS_PARAMETER 1
#endif
#if defined(ZUN_TEST_LIBRARY_PATCHER) || defined(ZUN_STARTS_BUILTINS) || defined(ZUN_STARTS_MIDI) || \
    defined(ZUN_STARTS_VIEWS) || defined(ZUN_STARTS_PARAMETER)
#define ZUN_STARTS_PATCHER 1
#endif
#if defined(ZUN_TEST_LIBRARY_GRAPHICS) || defined(ZUN_STARTS_PATCHER)
#define ZUN_STARTS_GRAPHICS 1
#endif
#if defined(ZUN_TEST_LIBRARY_WEB)
#define ZUN_STARTS_WEB 1
#endif
#if defined(ZUN_TEST_LIBRARY_XML) || defined(ZUN_STARTS_WEB)
#define ZUN_STARTS_XML 1
#endif
#if defined(ZUN_TEST_LIBRARY_REMOTE)
#define ZUN_STARTS_REMOTE 1
#endif
#if defined(ZUN_TEST_LIBRARY_FILES) || defined(ZUN_STARTS_XML) || defined(ZUN_STARTS_PATCHER) || \
    defined(ZUN_STARTS_GRAPHICS) || defined(ZUN_STARTS_REMOTE)
#define ZUN_STARTS_FILES 1
#endif
#if defined(ZUN_TEST_LIBRARY_SCHED) || defined(ZUN_STARTS_FILES)
#define ZUN_STARTS_SCHED 1
#endif
#if defined(ZUN_TEST_LIBRARY_KERNEL) || defined(ZUN_STARTS_SCHED)
#define ZUN_STARTS_KERNEL 1
#endif

#if defined(ZUN_TEST_LIBRARY_PROGRAM)
#include "core/shell/startup.h"
#elif !defined(ZUN_STARTS_KERNEL) && !defined(ZUN_TEST_LIBRARY_MARKERLIB) && !defined(ZUN_TEST_LIBRARY_PENTAG)
#error "test_main.cpp: define ZUN_TEST_LIBRARY_<library> for the library whose tests the program runs"
#endif
#if defined(ZUN_STARTS_KERNEL)
#include "core/kernel/kernel_library_runtime.h"
#endif
#if defined(ZUN_STARTS_SCHED)
#include "core/sched/sched_library_runtime.h"
#endif
#if defined(ZUN_STARTS_FILES)
#include "core/files/files_library_runtime.h"
#endif
#if defined(ZUN_STARTS_XML)
#include "core/xml/xml_library_runtime.h"
#endif
#if defined(ZUN_STARTS_WEB)
#include "jpatcherlib/web/web_library_runtime.h"
#endif
#if defined(ZUN_STARTS_GRAPHICS)
#include "jpatcherlib/graphics/graphics_library_runtime.h"
#endif
#if defined(ZUN_STARTS_PATCHER)
#include "jpatcherlib/patcher/patcher_library_runtime.h"
#endif
#if defined(ZUN_STARTS_VIEWS)
#include "jpatcherlib/views/views_library_runtime.h"
#endif
#if defined(ZUN_STARTS_PARAMETER)
#include "parameter/parameter_library_runtime.h"
#endif
#if defined(ZUN_STARTS_BUILTINS)
#include "internals/builtins_library_runtime.h"
#endif
#if defined(ZUN_STARTS_DOCUMENTS)
#include "core/documents/documents_library_runtime.h"
#endif
#if defined(ZUN_STARTS_MIDI)
#include "midisystem/midi_library_runtime.h"
#endif
#if defined(ZUN_STARTS_REMOTE)
#include "zunremote/zunremote_library_runtime.h"
#endif

namespace {

#if defined(ZUN_TEST_LIBRARY_MARKERLIB) || defined(ZUN_TEST_LIBRARY_PENTAG)

int run_tests()
{
    return RUN_ALL_TESTS();
}

#elif !defined(ZUN_TEST_LIBRARY_PROGRAM)

struct LibraryPair {
    void (*init)(void);
    void (*free)(void);
};

// In dependency order, lowest first.
const LibraryPair k_started[] = {
#if defined(ZUN_STARTS_KERNEL)
    {zun_kernel_init, zun_kernel_free},
#endif
#if defined(ZUN_STARTS_SCHED)
    {zun_sched_init, zun_sched_free},
#endif
#if defined(ZUN_STARTS_FILES)
    {zun_files_init, zun_files_free},
#endif
#if defined(ZUN_STARTS_XML)
    {zun_xml_init, zun_xml_free},
#endif
#if defined(ZUN_STARTS_WEB)
    {zun_web_init, zun_web_free},
#endif
#if defined(ZUN_STARTS_GRAPHICS)
    {zun_graphics_init, zun_graphics_free},
#endif
#if defined(ZUN_STARTS_PATCHER)
    {zun_patcher_init, zun_patcher_free},
#endif
#if defined(ZUN_STARTS_VIEWS)
    {zun_views_init, zun_views_free},
#endif
#if defined(ZUN_STARTS_PARAMETER)
    {zun_parameter_init, zun_parameter_free},
#endif
#if defined(ZUN_STARTS_BUILTINS)
    {zun_builtins_init, zun_builtins_free},
#endif
#if defined(ZUN_STARTS_DOCUMENTS)
    {zun_documents_init, zun_documents_free},
#endif
#if defined(ZUN_STARTS_MIDI)
    {zun_midi_init, zun_midi_free},
#endif
#if defined(ZUN_STARTS_REMOTE)
    {zun_remote_init, zun_remote_free},
#endif
};

int run_tests()
{
#if defined(ZUN_STARTS_SCHED)
    zun_sched_starttimer(0);   // tests drive the scheduler's time by hand
#endif
    for (const LibraryPair &lib : k_started)
        lib.init();
    int result = RUN_ALL_TESTS();
    for (auto lib = std::rbegin(k_started); lib != std::rend(k_started); ++lib)
        lib->free();
    return result;
}

#else

int run_tests()
{
    zun_startup_timer(0);   // tests drive the scheduler's time by hand
    zun_startup();
    return RUN_ALL_TESTS();
}

#endif

} // namespace

int main(int argc, char **argv)
{
    PrivateHome home;
    ::testing::InitGoogleTest(&argc, argv);
    return run_tests();
}

// The program's entry: catches the quit signals before anything else, joins
// the plug-in API binding to the shell's start-up and shutdown sequences,
// then hands control to the shell's toolkit application.
#include "core/shell/toolkit/zunapplication_toolkit.h"
#include "system/system_library_runtime.h"

namespace {

void catch_quit_signals(int, char **, char **)
{
    ZunApplication::catchQuitSignals();
}

// Before anything else, so that a quit signal in the program's first moments
// still leads to an orderly shutdown, once start-up has ended: the
// executable's pre-initialisers run as soon as the loader has placed the
// libraries, before any library's own initialisers.
[[gnu::section(".preinit_array"), gnu::used]] void (*const s_quit_signals_caught)(int, char **, char **) =
    catch_quit_signals;

// Installed before main runs, so before start-up's first step.
[[maybe_unused]] const bool s_binding_joined = (zun_system_init(), true);

} // namespace

START_JUCE_APPLICATION(ZunApplication)

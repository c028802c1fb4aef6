// The program's entry: joins the plug-in API binding to the shell's start-up
// and shutdown sequences, then hands control to the shell's toolkit
// application.
#include "core/shell/toolkit/zunapplication_toolkit.h"
#include "system/system_library_runtime.h"

namespace {

// Installed before main runs, so before start-up's first step.
[[maybe_unused]] const bool s_binding_joined = (zun_system_init(), true);

} // namespace

START_JUCE_APPLICATION(ZunApplication)

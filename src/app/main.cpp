// The program's entry: hands control to the shell's toolkit application.
#include "core/shell/ZunApplication.h"

START_JUCE_APPLICATION(ZunApplication)

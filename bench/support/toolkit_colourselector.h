// The toolkit's own colour selector, compiled for the benchmarks alone
// (support/toolkit_colourselector.cpp).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_gui_extra/misc/juce_ColourSelector.h>

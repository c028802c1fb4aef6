// The toolkit's own colour selector, the yardstick of the picker's
// benchmark. The program builds without the toolkit's module of extra
// components, so its one source file is compiled here, for the benchmark
// alone.
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_gui_extra/misc/juce_ColourSelector.h>
#include <juce_gui_extra/misc/juce_ColourSelector.cpp>

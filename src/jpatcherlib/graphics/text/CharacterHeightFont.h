// Toolkit fonts for components that draw text with the toolkit directly (the
// tables on screen): a face matched through the program's own font
// configuration, sized either by the toolkit's full height or by the height
// of its characters, as the drawing library's fonts are. C++ only, for the
// program's own views; not in the plug-in table. Main thread.
#pragma once

#include <juce_graphics/juce_graphics.h>

// Style bits of these fonts: the toolkit's own (1 bold, 2 italic, 4 underlined).

// A font whose size is applied as the height of its characters (the
// face's ascender and descender over its em square scale it up to the
// toolkit's full height). The toolkit's font class is final: this makes one.
juce::Font CharacterHeightFont(const juce::String &name, float size, int style);

// An ordinary font of the name: size is the toolkit's full height. An empty
// or unknown name gets the configuration's face for it, as every font of
// the drawing library does.
juce::Font jfont_toolkit_font(const juce::String &name, float size, int style);

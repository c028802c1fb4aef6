// The toolkit application object (C++ only: the program's own, not part of
// the plug-in interface): it joins the command line, runs the runtime's
// start-up on the main thread and shuts the runtime down at quit.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZunApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Zun"; }
    const juce::String getApplicationVersion() override { return JUCE_APPLICATION_VERSION_STRING; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String &commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override { quit(); }
};

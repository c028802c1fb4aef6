// The toolkit application of the program (C++ only): it joins the command
// line, runs the start-up, makes the application object with its timer,
// opens the file the command line names, and at the end of the message loop
// runs the shutdown. The program's entry hands control to it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZunApplication : public juce::JUCEApplication {
public:
    ZunApplication() = default;
    ~ZunApplication() override {}

    const juce::String getApplicationName() override { return "Zun Runtime"; }
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }

    // Catches SIGINT, SIGTERM and SIGHUP from now on, keeping them until start-up
    // has ended; the program's entry calls it before anything else.
    static void catchQuitSignals();

    void initialise(const juce::String &commandLine) override;
    void shutdown() override;
    // A second launch: opens the file its command line names.
    void anotherInstanceStarted(const juce::String &commandLine) override;
    // The system asks to quit: the zun object's "quit" decides.
    void systemRequestedQuit() override;

    // Opens the file that the whole command line names (surrounding blanks
    // and one pair of enclosing quotes removed; a relative name counts from
    // the working folder) like a dropped file; otherwise writes "Zun: unable
    // to open [%s]" to standard output.
    static void processCommandLine(const juce::String &commandLine);
};

// The toolkit application: start-up, the application object and the command
// line in initialise; shutdown after the message loop ends. Without a display
// (or with one that cannot be opened, which it says) the program runs headless (the console mirrors to standard output, alerts
// answer with their defaults), and SIGINT, SIGTERM or SIGHUP ask the zun object to
// quit so that shutdown runs in order, even when they come during start-up.
#include "core/shell/toolkit/zunapplication_toolkit.h"

#include "core/kernel/base/console.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/documents/jpatcher_preparse.h"
#include "core/shell/events/commandline.h"
#include "core/shell/dialogs/dialog.h"
#include "core/shell/toolkit/dialog_toolkit_internal.h"
#include "core/shell/toolkit/mainloop_internal.h"
#include "core/shell/startup.h"
#include "core/shell/startup_internal.h"
#include "core/shell/zun/zun.h"
#include "core/shell/quit.h"
#include "core/shell/zunapplication.h"
#include "core/kernel/base/console_runtime.h"
#include "jpatcherlib/graphics/graphics_library_runtime.h"

namespace {

void ask_to_quit(void);

int modal_count()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

// Windows refuse to close while a menu or dialog is modal (the attempt
// closes a menu), which would drop a quit the system asked for: the quit
// is asked again once nothing is modal any more.
void quit_after_modal()
{
    juce::Timer::callAfterDelay(100, [] {
        if (modal_count() > 0)
            quit_after_modal();
        else
            ask_to_quit();
    });
}

// Every way of quitting goes through the zun object's "quit".
void ask_to_quit(void)
{
    const bool modal = juce::MessageManager::getInstanceWithoutCreating() && modal_count() > 0;
    if (t_object *zun = zun_object())
        typedmess(zun, gensym("quit"), 0, nullptr);
    if (!g_zun_quit && modal)
        quit_after_modal();
}

} // namespace

const juce::String ZunApplication::getApplicationVersion()
{
    return ZUN_VERSION_STRING;
}

void ZunApplication::catchQuitSignals()
{
    mainloop_catch_quit_signals();
}

void ZunApplication::initialise(const juce::String &commandLine)
{
    zun_savecommandline(commandLine.toRawUTF8());
    zun_preparsecommandline(commandLine.toRawUTF8());
    if (console_display_unreachable())
        zun::error("cannot open display %s: running without windows", getenv("DISPLAY"));
    if (console_headless())
        jfont_defer_toolkit_font_list();
    if (zun_startup() != 0) {
        jpatcher_preparse_discard();
        quit();
        return;
    }
    if (!console_headless()) {
        dialog_setbackend(dialog_toolkit_ask);
        dialog_settextbackend(dialog_toolkit_edittext);
        zun_startup_display();
    }
    zunapplication_init();
    processCommandLine(commandLine);
    jpatcher_preparse_discard();   // a document that was not opened after all
    // Only now: a quit asked for during start-up (the signal was kept since
    // the program began) goes through the zun object once it is all there.
    mainloop_watch_quit_signals(ask_to_quit);
}

void ZunApplication::shutdown()
{
    zunapplication_destroyeventtimer(zunapplication_get());
    zun_shutdown();
}

void ZunApplication::anotherInstanceStarted(const juce::String &commandLine)
{
    processCommandLine(commandLine);
}

void ZunApplication::systemRequestedQuit()
{
    ask_to_quit();
}

void ZunApplication::processCommandLine(const juce::String &commandLine)
{
    zun_opencommandline(commandLine.toRawUTF8());
}

// The toolkit application. The runtime has no windows or documents of its
// own yet: the program brings the kernel up, reports the command line and
// ends cleanly.
#include "ZunApplication.h"

#include "core/base/post.h"
#include "core/shell/startup.h"

void ZunApplication::initialise(const juce::String &commandLine)
{
    juce::Thread::setCurrentThreadName("main");
    zun_startup();
    if (commandLine.isNotEmpty())
        post("cmd line %s", commandLine.toRawUTF8());
    post("Zun Runtime %s started", getApplicationVersion().toRawUTF8());
    quit();
}

void ZunApplication::shutdown()
{
    zun_shutdown();
}

// The one table of the settings only the user may change, and the stretches
// in which the user's own settings are read. Plug-in code loads from the
// search folders and, when allowed, from collectives; help files are
// patchers that run: whatever could make the program load or run more than
// the user chose goes through here. The search-path messages, the zun
// object's preferences and options ask it.
#include "core/files/search/userchoice_runtime.h"

#include <atomic>
#include <cstring>

#include "core/kernel/base/post.h"

namespace {

struct UserSetting {
    const char *name;   // the message, option or preference that changes it
    const char *what;   // what it widens, for the refusal
};

// The user's own roads to these settings each open a stretch: the
// preferences file read at start-up (preferences_startup) and the saved
// search-path entries (path_readprefpaths); the preferences windows and the
// command line, when they come to set one, are to do the same. Every other
// road (a message from a document, pasted text, a collective, a start-up
// folder's message file or a remote peer, or code) finds no stretch open.
// A later setting of this kind (a Security preference, another list of
// folders code or patchers come from) belongs in the table.
constexpr UserSetting k_user_settings[] = {
    {"collectivenativecode", "the loading of native code from collectives"},
    {"setsearchpath", "the search path"},
    {"setsearchpath_nonrecursive", "the search path"},
    {"usesearchpath", "the search path"},
    {"sethelppath", "the help path"},
    {"setactionpath", "the action path"},
};

// Opened and closed on the main thread; read also by a message that reaches
// the zun object on the timer thread in overdrive.
std::atomic<long> s_depth{0};

const UserSetting *guarded(const char *setting)
{
    if (!setting)
        return nullptr;
    for (const UserSetting &s : k_user_settings)
        if (!strcmp(s.name, setting))
            return &s;
    return nullptr;
}

} // namespace

long userchoice_stretch(long open)
{
    long before = s_depth.load();
    if (open)
        s_depth.store(before + 1);
    else if (before > 0)
        s_depth.store(before - 1);
    return before;
}

bool userchoice_isopen(void)
{
    return s_depth > 0;
}

bool userchoice_mayset(const char *setting)
{
    const UserSetting *s = guarded(setting);
    if (!s || userchoice_isopen())
        return true;
    zun::error("%s: refused: only the user's preferences, windows and command line change %s", s->name, s->what);
    return false;
}

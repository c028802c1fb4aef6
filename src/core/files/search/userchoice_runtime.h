// The settings only the user may change: those that widen what may load or
// run (the Security preferences, the search, help and action paths). They
// change only inside a stretch that reads what the user chose (the
// preferences file, the saved search entries, the preferences windows, the
// command line), never by a message from a document, pasted text, a
// collective, a start-up folder's text file or a remote peer. Not offered
// to plug-ins; may change. C++ only.
#pragma once

// Opens (open nonzero) or closes one stretch of the user's own settings;
// returns the depth before. Stretches nest. Main thread.
long userchoice_stretch(long open);
// Whether a stretch of the user's own settings is open. Main thread.
bool userchoice_isopen(void);
// Whether the setting of that name (a message, option or preference of the
// zun object) may change now: true for a setting anyone may change
// and, inside a stretch, for the user's own; otherwise the refusal is
// posted, one line naming the setting, and false returned. Any thread.
bool userchoice_mayset(const char *setting);

// One stretch of the user's own settings for a scope's length.
class UserChoice {
public:
    UserChoice() { userchoice_stretch(1); }
    ~UserChoice() { userchoice_stretch(0); }
    UserChoice(const UserChoice &) = delete;
    UserChoice &operator=(const UserChoice &) = delete;
};

// The user's choice of search folders, for the runtime's other libraries:
// the zun object's search-path messages take effect only inside a stretch
// that reads what the user chose (the saved entries, the command line, the
// file preferences window), never from a document, pasted text or a
// collective. Not offered to plug-ins; may change. C++ only.
#pragma once

// Opens (open nonzero) or closes one stretch of the user's own settings;
// returns the depth before. Stretches nest. Main thread.
long path_userchoice(long open);
// Whether a stretch of the user's own settings is open. Main thread.
bool path_isuserchoice(void);

// One stretch of the user's own settings for a scope's length.
class PathUserChoice {
public:
    PathUserChoice() { path_userchoice(1); }
    ~PathUserChoice() { path_userchoice(0); }
    PathUserChoice(const PathUserChoice &) = delete;
    PathUserChoice &operator=(const PathUserChoice &) = delete;
};

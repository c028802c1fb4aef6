// Helpers shared by the search-list, file-name cache, look-up and folder
// watching files of the file layer. Not offered to plug-ins; may change.
#pragma once

#include <mutex>
#include <string>

#include "core/files/search/pathlist.h"
#include "core/kernel/threads/critical.h"

// The search-path lock: held while a list or the file-name cache changes
// and while a look-up walks them. Recursive, so that a change may call
// another. The global region is entered first: a cache change frees kernel
// objects, which enters it, and deferred calls, which run inside it, look
// files up; taken in one order they cannot wait on each other.
std::recursive_mutex &path_listlock(void);
class PathListLock {
public:
    PathListLock() : region_(), guard_(path_listlock()) {}

private:
    struct Region {
        Region() { critical_enter(nullptr); }
        ~Region() { critical_exit(nullptr); }
        Region(const Region &) = delete;
        Region &operator=(const Region &) = delete;
    };
    Region region_;
    std::lock_guard<std::recursive_mutex> guard_;
};

// Builds the search list (and, for a single application, the support list)
// from the start-up folders: the support folder with its subfolders (its
// "images" folders left out), the application folder, and the user's data
// folder; then binds the list symbols. path_init calls it.
void path_startuplists(short app, short support, short contents, bool single);
// Frees every list (tests that build the start-up lists from a fixture).
void path_freealllists(void);
// The user's data folder ($XDG_DATA_HOME/Zun, else ~/.local/share/Zun) as a
// platform path; empty when no home is known.
std::string path_userdatafolder(void);

// Makes the "path_watch" class with its one instance and the remote
// synchroniser's class; later calls do nothing. path_init calls it.
void path_watch_init(void);
// The "path_watch" instance that owns the search list's folder watchers,
// made on first use; null when it cannot be made.
t_object *path_watch_instance(void);
// What the search list tells the remote synchroniser when a folder added by
// name joins or leaves it (nothing when there is none).
void pathsync_notifyadded(short path, short recursive);
void pathsync_notifyremoved(short path);

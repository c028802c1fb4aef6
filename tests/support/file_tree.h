// Helpers for tests of the search lists, the file-name cache and the folder
// watchers: making folders and files under a test folder, the identifier of
// a folder, and waiting for a watcher's report to reach the main thread.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/files/paths/filewatcher.h"
#include "core/files/paths/path.h"
#include "core/sched/qelem.h"

// Makes the folder and the folders above it.
inline void make_dirs(const std::string &path)
{
    for (size_t at = 1; at <= path.size(); at++)
        if (at == path.size() || path[at] == '/')
            mkdir(path.substr(0, at).c_str(), 0755);
}

inline void write_text(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The file's whole contents; empty when it cannot be read.
inline std::string read_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The identifier of an existing folder, 0 when it is none.
inline short folder_id(const std::string &path)
{
    short id = 0;
    char name[MAX_FILENAME_CHARS] = "";
    if (path_frompathname(path.c_str(), &id, name) != 0 || name[0])
        return 0;
    return id;
}

// True once the watcher's check is waiting in the main-thread queue (the
// notice thread has reported a change); gives up after two seconds.
inline bool wait_for_report(const t_filewatcher *w)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        qelem_critical_enter();
        bool queued = w && w->w_qelem && w->w_qelem->q_queued;
        qelem_critical_exit();
        if (queued)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Launching, finding and watching other programs: posix_spawn without a
// shell, a session of the child's own, a reaper for each launched child (so
// an ended child never counts as running), paths and ids from /proc, and
// the "sysprocesswatcher" class that polls a process until it ends.
#include "core/files/services/sysprocess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "core/files/services/sysprocess_internal.h"
#include "core/kernel/memory/sysmem.h"

extern char **environ;

namespace {

// The children launched here: id -> whether its reaper has seen it end.
// Reapers and callers on any thread reach it, so it is always locked.
struct Launched {
    std::mutex lock;
    std::map<long, bool> ended;
};

Launched &launched()
{
    static Launched table;
    return table;
}

// The program a path names: the file itself, or a bundle folder's
// Contents/Linux/NAME (NAME the folder's name without its extension).
std::string executable_of(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return {};
    if (!S_ISDIR(st.st_mode))
        return path;
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string leaf = folder.substr(folder.find_last_of('/') + 1);
    std::string name = leaf.substr(0, leaf.find_last_of('.') == 0 ? std::string::npos : leaf.find_last_of('.'));
    return folder + "/Contents/Linux/" + name;
}

void reap(long pid)
{
    int status;
    while (waitpid(pid_t(pid), &status, 0) < 0 && errno == EINTR) {
    }
    std::lock_guard<std::mutex> g(launched().lock);
    launched().ended[pid] = true;
}

// A live process that is not a zombie.
bool process_lives(long pid)
{
    if (pid <= 0 || (kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t close = line.rfind(')');
    return close == std::string::npos || line.size() < close + 3 || line[close + 2] != 'Z';
}

// The application path of a process: its executable, cut at "/Contents".
std::string application_path(long pid)
{
    char buf[4096];
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string p(buf, size_t(n));
    size_t cut = p.find("/Contents");
    return cut == std::string::npos ? p : p.substr(0, cut);
}

bool same_file(const std::string &a, const std::string &b)
{
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

long sysprocess_launch(const char *path, const char *arguments)
{
    if (!path || !*path)
        return 0;
    std::string exe = executable_of(path);
    if (exe.empty() || access(exe.c_str(), X_OK) != 0)
        return 0;
    std::string arg = arguments ? arguments : "";
    char *argv[3] = {exe.data(), arg.empty() ? nullptr : arg.data(), nullptr};
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);   // out of this program's process group
    // Our descriptors are close-on-exec, but the toolkit's and libraries'
    // may not be: the child gets standard input, output and error only.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    int r = posix_spawn(&pid, exe.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (r != 0)
        return 0;
    {
        std::lock_guard<std::mutex> g(launched().lock);
        launched().ended[pid] = false;
    }
    std::thread(reap, long(pid)).detach();
    return pid;
}

long sysprocess_isrunning(long pid)
{
    {
        std::lock_guard<std::mutex> g(launched().lock);
        auto it = launched().ended.find(pid);
        if (it != launched().ended.end()) {
            if (!it->second)
                return 1;
            launched().ended.erase(it);
            return 0;
        }
    }
    return process_lives(pid) ? 1 : 0;
}

long sysprocess_activate(long pid)
{
    if (!sysprocess_isrunning(pid))
        return -1;
    const char *display = getenv("DISPLAY");
    if (!display || !*display)
        return 0;
    return sysprocess_raisewindow(pid) ? 0 : -1;
}

long sysprocess_getcurrentid(void)
{
    return long(getpid());
}

long sysprocess_getpath(long pid, char **path)
{
    if (!path)
        return -1;
    *path = nullptr;
    std::string p = pid > 0 ? application_path(pid) : std::string();
    if (p.empty() || p.size() >= 512)
        return -1;
    *path = sysmem_newptr(long(p.size() + 1));
    if (!*path)
        return -1;
    memcpy(*path, p.c_str(), p.size() + 1);
    return 0;
}

long sysprocess_getid(const char *path)
{
    struct stat st;
    if (!path || stat(path, &st) != 0)
        return 0;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        long pid = atol(name.c_str());
        std::string app = application_path(pid);
        if (!app.empty() && same_file(app, path) && process_lives(pid))
            return pid;
    }
    return 0;
}

// The command line: the copy kept for the remote-object server and the file
// it names, opened like a dropped file. ZunApplication calls it.
#include "core/shell/events/commandline.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/documents/jpatcher_preparse.h"
#include "core/documents/lowload.h"
#include "core/files/paths/path.h"
#include "core/shell/startup.h"

namespace {

// Longest file name the loader is handed.
constexpr size_t k_max_filename = 511;

// Blanks go first, then one pair of quotes, so blanks inside the quotes survive: a tab followed by
// "/a/b c" in quotes gives /a/b c.
std::string trimmed(const char *text)
{
    std::string s = text ? text : "";
    const char *blanks = " \t\r\n";
    size_t first = s.find_first_not_of(blanks);
    // Blank text has to leave here, as substr would throw on npos.
    if (first == std::string::npos)
        return "";
    s = s.substr(first, s.find_last_not_of(blanks) - first + 1);
    // The size test keeps a lone quote from counting as both ends.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    return s;
}

// An empty name stays empty, which callers test for. With /home as working folder, x/y becomes
// /home/x/y; if getcwd fails the name stays relative.
std::string absolute(const std::string &name)
{
    if (name.empty() || name[0] == '/')
        return name;
    char cwd[MAX_PATH_CHARS];
    if (!getcwd(cwd, sizeof cwd))
        return name;
    return std::string(cwd) + "/" + name;
}

} // namespace

void zun_savecommandline(const char *utf8)
{
    // Cleared even when the command line turns out empty.
    g_zunapp_nocmdline = 0;
    if (!utf8 || !*utf8)
        return;
    size_t length = strlen(utf8);
    char *copy = sysmem_newptr((long)length + 1);
    if (!copy)
        return;
    memcpy(copy, utf8, length + 1);
    g_zunapp_commandline = copy;
    cpost("cmd line %s\n", copy);
}

long zun_opencommandline(const char *utf8)
{
    std::string text = trimmed(utf8);
    std::string full = absolute(text);
    short path = 0;
    char name[MAX_FILENAME_CHARS] = "";
    // The length is tested before the path is resolved.
    if (!full.empty() && full.size() < MAX_PATH_CHARS && path_frompathname(full.c_str(), &path, name) == 0 &&
        *name && strlen(name) <= k_max_filename) {
        // The loader's result is ignored: 1 means handed over.
        dropload(name, path);
        return 1;
    }
    cpost("Zun: unable to open [%s]\n", text.c_str());
    return 0;
}

void zun_preparsecommandline(const char *utf8)
{
    std::string full = absolute(trimmed(utf8));
    if (!full.empty())
        jpatcher_preparse_start(full.c_str());
}

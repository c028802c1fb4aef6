// Start-up folders and the version word: at start-up everything in the
// folders "extensions" and then "init" is loaded (plug-in code, patchers and
// message files that set the system up), and the program's version is read
// into the version word that plug-ins ask for. The shell's start-up sequence
// calls these once, on the main thread.
#include "core/documents/startup_load.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/kernel/base/kernutils.h"
#include "core/files/paths/fileref.h"
#include "core/files/io/filetype.h"
#include "core/files/search/loader.h"
#include "core/documents/lowload.h"
#include "core/files/search/nametab.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/objects/symbol.h"

char g_zun_singleplay = 0;

namespace {

constexpr short k_unreadable_version = 1120;

// The string value of a key in a property list's text; empty when absent.
std::string plist_string(const std::string &file, const char *key)
{
    std::ifstream in(file);
    if (!in)
        return "";
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    size_t k = all.find(std::string("<key>") + key + "</key>");
    size_t a = k == std::string::npos ? k : all.find("<string>", k);
    size_t b = a == std::string::npos ? a : all.find("</string>", a);
    if (b == std::string::npos)
        return "";
    return all.substr(a + 8, std::min<size_t>(b - a - 8, 255));
}

bool is_plugin_type(t_fourcc type)
{
    return type == FOURCC('?', '?', '?', '?') || type == FOURCC('i', 'L', 'a', 'F') ||
           type == FOURCC('i', 'L', 'a', 'X');
}

bool is_startup_file_type(t_fourcc type)
{
    return type == FOURCC('J', 'S', 'O', 'N') || type == FOURCC('T', 'E', 'X', 'T') ||
           type == FOURCC('z', 'u', 'n', 'b');
}

// One item of a start-up folder. Its report would go to the start-up status
// window, which this program does not show.
void load_item(const char *name, short folder, t_fourcc type)
{
    if (is_plugin_type(type)) {
        t_symbol *classname = nullptr;
        nametab_objectname(name, &classname);
        // The start-up folders lie in the program's and the user's own folders.
        external_load_userchosen(name, folder, classname ? classname : gensym(name));
    } else if (is_startup_file_type(type)) {
        startupfile(name, folder, type);
    }
}

} // namespace

short zunversion_fromstring(const char *text, long singleplay)
{
    int major = 0, minor = 0, fix = 0, build = 0;
    if (!text || sscanf(text, "%d . %d . %d b %d", &major, &minor, &fix, &build) < 1)
        return k_unreadable_version;
    if (fix >= 10)
        fix = 0;
    long word = major * 256 + minor * 16 + fix;
    if (singleplay)
        word += 0x4000;
    return (short)word;
}

void get_zunversion(void)
{
    char folder[MAX_PATH_CHARS] = "", native[MAX_PATH_CHARS] = "";
    std::string version;
    if (path_topathname(path_getapppath(), "", folder) == 0 &&
        path_nameconform(folder, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) == 0)
        version = plist_string(std::string(native) + "/Info.plist", "CFBundleVersion");
    g_zun_version = version.empty() ? k_unreadable_version : zunversion_fromstring(version.c_str(), g_zun_singleplay);
}

void startup_load(const char *name)
{
    short folder = 0;
    if (!name || path_sysnameinpath(name, &folder) != 0)
        return;
    t_folderstate *listing = path_openfolder(folder);
    if (!listing)
        return;
    char item[MAX_FILENAME_CHARS];
    t_fourcc type = 0;
    while (path_foldernextfile(listing, &type, item, 0))
        load_item(item, folder, type);
    path_closefolder(listing);
}

// The version word: the program's bundle describes its version in the
// information dictionary of its contents folder, as plug-in bundles do; the
// start-up reads it once into the word that plug-ins ask for.
#include "core/files/paths/zunversion.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/files/paths/path.h"
#include "core/kernel/memory/kernutils.h"

char g_zun_singleplay = 0;

namespace {

constexpr short k_unreadable_version = 1120;

// The string value of a key in a property list's text (at most 255
// characters); empty when absent.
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

// The contents folder as a native path name; empty when there is none.
std::string contents_folder()
{
    char folder[MAX_PATH_CHARS] = "", native[MAX_PATH_CHARS] = "";
    short contents = path_contentspath();
    if (!contents || path_topathname(contents, "", folder) != 0 ||
        path_nameconform(folder, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        return "";
    return native;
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
    std::string folder = contents_folder();
    std::string version = folder.empty() ? "" : plist_string(folder + "/Info.plist", "CFBundleVersion");
    g_zun_version = version.empty() ? k_unreadable_version : zunversion_fromstring(version.c_str(), g_zun_singleplay);
}

// The version word: the program's bundle describes its version in the
// information dictionary of its contents folder, as plug-in bundles do; the
// start-up reads it once into the word that plug-ins ask for. The shell reads
// the dictionary's other strings (the application's name, the short version).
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

// The string value of a key in a property list's text (at most max
// bytes); empty when absent.
std::string plist_string(const std::string &file, const char *key, size_t max = 255)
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
    return all.substr(a + 8, std::min<size_t>(b - a - 8, max));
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

long plist_getstring(const char *file, const char *key, char *out, long size)
{
    if (!out || size < 1)
        return -1;
    *out = 0;
    if (!file || !key)
        return -1;
    std::string text = plist_string(file, key, std::string::npos);
    if (text.empty())
        return -1;
    snprintf(out, (size_t)size, "%s", text.c_str());
    return 0;
}

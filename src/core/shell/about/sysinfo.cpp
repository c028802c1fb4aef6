// The system information and the application's names, read once at
// start-up, and the application's string lists. The names come from the
// program's information dictionary, the Info.plist of its contents folder
// (the parent of the executable's folder), and are normalised to precomposed
// form. The string lists live here, beside the names that every program
// gathers at start-up, so that the kernel's reference to sysres_getstring
// finds them wherever the shell is.
#include "core/shell/about/sysinfo.h"

#include <dlfcn.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/files/paths/zunversion.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/about/sysinfo_internal.h"

char g_system_version[65] = "";
char g_zun_appfilename[512] = "";
char g_zun_appname[256] = "";

namespace {

bool s_acquired = false;

// The executable's path name; empty when it cannot be read.
std::string executable_path()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return "";
    buf[n] = 0;
    return buf;
}

std::string last_component(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder above the executable's, where the information dictionary lies.
std::string contents_folder(const std::string &exe)
{
    size_t slash = exe.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "";
    size_t up = exe.find_last_of('/', slash - 1);
    return up == std::string::npos ? "" : exe.substr(0, up);
}

// The text in precomposed form (NFC). ASCII is already; other text goes
// through GLib's normaliser, opened only then, and stays as it was when
// GLib is missing or the text is no valid UTF-8.
std::string precomposed(const std::string &text)
{
    bool ascii = true;
    for (unsigned char c : text)
        ascii = ascii && c < 0x80;
    if (ascii)
        return text;
    static void *glib = dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    using Normalize = char *(*)(const char *, long, int);
    using Free = void (*)(void *);
    auto normalize = glib ? reinterpret_cast<Normalize>(dlsym(glib, "g_utf8_normalize")) : nullptr;
    auto release = glib ? reinterpret_cast<Free>(dlsym(glib, "g_free")) : nullptr;
    const int k_compose = 1;   // G_NORMALIZE_DEFAULT_COMPOSE: canonical composition, NFC
    char *nfc = normalize && release ? normalize(text.c_str(), -1, k_compose) : nullptr;
    if (!nfc)
        return text;
    std::string out = nfc;
    release(nfc);
    return out;
}

// The string lists by number: copies owned here until the process ends.
struct Lists {
    std::mutex lock;
    std::map<short, std::vector<unsigned char>> byNumber;
};

Lists &lists()
{
    static Lists *l = new Lists;   // read by assistance texts until the process ends
    return *l;
}

} // namespace

void utf8_copy_whole(char *out, size_t size, const char *text)
{
    if (!out || !size)
        return;
    size_t n = text ? strlen(text) : 0;
    if (n >= size) {
        n = size - 1;
        // Back off continuation bytes (10xxxxxx) to the start of the
        // character that did not fit.
        while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80)
            n--;
    }
    if (n)
        memcpy(out, text, n);
    out[n] = 0;
}

void sysinfo_copyappname(const char *exe, const char *plist)
{
    utf8_copy_whole(g_zun_appfilename, sizeof g_zun_appfilename, precomposed(last_component(exe ? exe : "")).c_str());
    char name[4096] = "";
    if (!plist || plist_getstring(plist, "CFBundleExecutable", name, sizeof name) != 0 || !*name)
        snprintf(name, sizeof name, "%s", "Zun/Vek");
    utf8_copy_whole(g_zun_appname, sizeof g_zun_appname, precomposed(name).c_str());
}

void sysinfo_acquire(void)
{
    if (s_acquired)
        return;
    s_acquired = true;
    struct utsname u;
    utf8_copy_whole(g_system_version, sizeof g_system_version, uname(&u) == 0 ? u.release : "");
    std::string exe = executable_path();
    std::string contents = contents_folder(exe);
    sysinfo_copyappname(exe.c_str(), contents.empty() ? nullptr : (contents + "/Info.plist").c_str());
}

t_symbol *sysinfo_getappname(void)
{
    t_symbol *s = gensym("__#appname#__");
    // A text, not an object: messages to the name reach no one.
    s->s_thing = (t_object *)g_zun_appname;
    return s;
}

void sysinfo_shutdown(void)
{
}

void sysres_addstring(const void *list, long length, short number)
{
    if (!list || length < 2)
        return;
    Lists &l = lists();
    std::lock_guard<std::mutex> hold(l.lock);
    auto *bytes = static_cast<const unsigned char *>(list);
    l.byNumber[number].assign(bytes, bytes + length);
}

long sysres_getstring(long number, long index, char *text)
{
    if (text)
        *text = 0;
    Lists &l = lists();
    std::lock_guard<std::mutex> hold(l.lock);
    auto found = l.byNumber.find((short)number);
    if (found == l.byNumber.end() || !text)
        return -1;
    return sysres_copyindex(found->second.data(), (long)found->second.size(), index, text);
}

long sysres_copyindex(const unsigned char *list, long length, long index, char *text)
{
    *text = 0;
    long count = (long)((list[0] << 8) | list[1]);   // the count is big-endian, as the resource keeps it
    if (index < 1)
        index = 1;
    if (index > count)
        return -1;
    long at = 2;
    for (long i = 1; i < index; i++) {
        if (at >= length)
            return -1;
        at += 1 + list[at];
    }
    if (at >= length || at + 1 + list[at] > length)
        return -1;
    unsigned char pascal[256];
    memcpy(pascal, list + at, (size_t)list[at] + 1);
    ptoccpy(text, pascal);
    return 0;
}

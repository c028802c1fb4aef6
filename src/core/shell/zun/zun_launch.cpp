// The zun object's browser and reference-page commands ("launchbrowser",
// "htmlref") and the URL builders. Any patcher can send these, so nothing
// reaches a shell: the desktop's opener (xdg-open) is started directly with
// its one argument, and only web and mail URLs and files that are not
// programs go out. A file goes as its resolved absolute path, never as the
// URL: the opener decodes a file URL's escapes and then reads the path
// again as a format of its own, so a path that passed a check here could
// name another file there.
#include "core/shell/zun/zun_commands_internal.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "core/files/paths/path.h"
#include "core/files/search/locatefile.h"
#include "core/kernel/base/post.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/threads/systhread.h"
#include "core/sched/defer.h"

extern char **environ;

namespace {

// The classic "error in user parameter list": a text refused before launching.
constexpr int k_refused = -50;

bool must_encode(unsigned char c)
{
    return c < 32 || c > 126 || strchr(" <>#{}|\\^~[]%()", c) != nullptr;
}

// Appends c to out as is or as "%XX"; false when it does not fit in size
// bytes with the terminating zero.
bool put(char *out, long size, long &at, unsigned char c, bool encode)
{
    static const char hex[] = "0123456789ABCDEF";
    long need = encode ? 3 : 1;
    if (at + need >= size)
        return false;
    if (encode) {
        out[at++] = '%';
        out[at++] = hex[c >> 4];
        out[at++] = hex[c & 15];
    } else {
        out[at++] = (char)c;
    }
    out[at] = 0;
    return true;
}

bool put_text(char *out, long size, long &at, std::string_view text)
{
    for (char c : text)
        if (!put(out, size, at, (unsigned char)c, false))
            return false;
    return true;
}

// A byte the opener would read again as an escape or a format, or one no
// path or URL should carry.
bool unsafe_byte(unsigned char c)
{
    return c < 32 || c == 127 || c == '\\' || c == '%';
}

bool ends_with_nocase(std::string_view text, std::string_view end)
{
    if (text.size() < end.size())
        return false;
    for (size_t i = 0; i < end.size(); i++)
        if (std::tolower((unsigned char)text[text.size() - end.size() + i]) != end[i])
            return false;
    return true;
}

// Whether the regular file starts with "#!": a script, which a desktop may
// run rather than show.
bool is_script(const std::string &file)
{
    int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true;   // unreadable: nothing to show, and nothing to trust
    char head[2] = {0, 0};
    ssize_t n = read(fd, head, sizeof head);
    close(fd);
    return n == 2 && head[0] == '#' && head[1] == '!';
}

// The path the opener may be handed for a file: the file resolved through
// its links to an absolute path, when that is a folder or a regular file
// that is not a program (no execute bit, no desktop entry, no script) and
// holds no unsafe byte. Empty when refused.
std::string openable_path(const std::string &file)
{
    char resolved[PATH_MAX];
    if (file.empty() || !realpath(file.c_str(), resolved))
        return {};
    std::string path = resolved;
    for (char c : path)
        if (unsafe_byte((unsigned char)c))
            return {};
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return {};
    if (S_ISDIR(st.st_mode))
        return path;
    if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) || ends_with_nocase(path, ".desktop") ||
        is_script(path))
        return {};
    return path;
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The file a file URL names (file:///PATH or file://localhost/PATH, percent
// escapes decoded); empty when it names none.
std::string file_of_url(std::string_view url)
{
    url.remove_prefix(strlen("file://"));
    if (url.rfind("localhost", 0) == 0)
        url.remove_prefix(strlen("localhost"));
    if (url.empty() || url[0] != '/')
        return {};
    std::string file;
    for (size_t i = 0; i < url.size(); i++) {
        if (url[i] == '%' && i + 2 < url.size() && hex_value(url[i + 1]) >= 0 && hex_value(url[i + 2]) >= 0) {
            file += (char)(hex_value(url[i + 1]) * 16 + hex_value(url[i + 2]));
            i += 2;
        } else if (url[i] == '?' || url[i] == '#') {
            break;
        } else {
            file += url[i];
        }
    }
    return file.find('\0') == std::string::npos ? file : std::string();
}

bool has_scheme(std::string_view url, std::string_view scheme)
{
    if (url.size() <= scheme.size() || url[scheme.size()] != ':')
        return false;
    for (size_t i = 0; i < scheme.size(); i++)
        if (std::tolower((unsigned char)url[i]) != scheme[i])
            return false;
    return true;
}

// What the opener is handed for a URL: a web or mail URL as it is, a file
// URL as its file's path (openable_path); empty when refused.
std::string opener_argument(std::string_view url)
{
    if (url.empty() || url[0] == '-')
        return {};
    for (char c : url)
        if ((unsigned char)c < 32 || c == 127)
            return {};
    if (has_scheme(url, "http") || has_scheme(url, "https") || has_scheme(url, "mailto"))
        return std::string(url);
    if (!has_scheme(url, "file") || url.substr(5, 2) != "//")
        return {};
    return openable_path(file_of_url(url));
}

// Starts the opener with the one argument; 0, or the error number.
int open_with_desktop(const std::string &what)
{
    std::string program = "xdg-open", argument = what;
    char *argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    int err = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (err != 0)
        return err;
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();   // no zombie left behind
    return 0;
}

void launch_url(std::string_view url)
{
    std::string argument = opener_argument(url);
    if (argument.empty()) {
        zun::error("Zun could not launch URL. err = %d", k_refused);
        return;
    }
    if (int err = open_with_desktop(argument))
        zun::error("Zun could not launch URL. err = %d", err);
}

void launch_browser_now(t_object *, t_symbol *, short ac, t_atom *av)
{
    if (ac > 0 && atom_gettype(av) == ATOMTYPE_SYMBOL)
        launch_url(atom_getsym(av)->s_name);
}

void html_ref_now(t_object *, t_symbol *, short ac, t_atom *av)
{
    if (ac < 1 || atom_gettype(av) != ATOMTYPE_SYMBOL)
        return;
    const char *name = atom_getsym(av)->s_name;
    char file[MAX_FILENAME_CHARS], full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    snprintf(file, sizeof file, "%s.html", name);
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(file, &path, &type, nullptr, 0) != 0 || path_topathname(path, file, full) != 0
        || path_nameconform(full, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0) {
        zun::error("Zun could not locate %s.html", name);
        zun::error("Please make sure that the html object ");
        zun::error("reference is in the Zun search path.");
        return;
    }
    std::string page = native[0] == '/' ? openable_path(native) : std::string();
    if (page.empty()) {
        zun::error("Zun could not launch URL. err = %d", k_refused);
        return;
    }
    if (int err = open_with_desktop(page))
        zun::error("Zun could not launch URL. err = %d", err);
}

// On the main thread: at once there, else at the back of the low queue.
void on_main_thread(t_zun *x, method fn, t_symbol *s, long ac, t_atom *av)
{
    if (systhread_ismainthread())
        ((void (*)(t_object *, t_symbol *, short, t_atom *))fn)((t_object *)x, s, (short)ac, av);
    else
        defer_low(x, fn, s, (short)ac, av);
}

long zun_launch_browser(t_zun *x, t_symbol *s, long ac, t_atom *av)
{
    on_main_thread(x, (method)launch_browser_now, s, ac, av);
    return 0;
}

long zun_html_ref(t_zun *x, t_symbol *s, long ac, t_atom *av)
{
    on_main_thread(x, (method)html_ref_now, s, ac, av);
    return 0;
}

} // namespace

long zun_urlencode(const char *src, char *dst, long size)
{
    if (!src || !dst || size < 1)
        return -1;
    long at = 0;
    dst[0] = 0;
    for (const char *p = src; *p; p++)
        if (!put(dst, size, at, (unsigned char)*p, must_encode((unsigned char)*p)))
            return -1;
    return 0;
}

long zun_localpath2url(const char *src, char *dst, long size)
{
    if (!src || !dst || size < 1)
        return -1;
    long at = 0;
    dst[0] = 0;
    // The platform's own paths keep their slashes; a colon path
    // ("Volume:folder:file") turns its colons into slashes and a slash
    // inside a name into %2F.
    bool slashes = src[0] == '/';
    if (!put_text(dst, size, at, slashes ? "file://" : "file:///"))
        return -1;
    for (const char *p = src; *p; p++) {
        auto c = (unsigned char)*p;
        bool ok = slashes && c == '/' ? put(dst, size, at, c, false)
                  : c == ':'          ? put(dst, size, at, '/', false)
                  : c == '/'          ? put_text(dst, size, at, "%2F")
                                      : put(dst, size, at, c, must_encode(c));
        if (!ok)
            return -1;
    }
    return 0;
}

void zun_launch_addmethods(t_class *c)
{
    for (const char *name : {"launchbrowser", "launch_browser"})
        class_addmethod(c, as_method(zun_launch_browser), name, ATOMTYPE_GIMME, 0);
    for (const char *name : {"htmlref", "html_ref"})
        class_addmethod(c, as_method(zun_html_ref), name, ATOMTYPE_GIMME, 0);
}

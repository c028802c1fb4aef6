// fuzz: -max_len=8192
// Feeds arbitrary names to the path-name conversions and the text operations
// on names (none of them touches the file system): every result must be a
// terminated name that fits its buffer, and a platform path must come back
// unchanged from the absolute form. The first byte picks
// the style and the target; a line feed splits the rest into a folder and a
// file name for joining. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/files/paths/path.h"
#include "core/shell/startup.h"

namespace {

// A destination buffer with a guard after it, to see writes past its end.
struct Out {
    static constexpr size_t GUARD = 64;
    char bytes[MAX_PATH_CHARS + GUARD];
    Out() { memset(bytes, 0x5a, sizeof bytes); }
    char *get() { return bytes; }
    void check() const
    {
        if (!memchr(bytes, 0, MAX_PATH_CHARS))
            abort();   // not terminated within its buffer
        for (size_t i = MAX_PATH_CHARS; i < sizeof bytes; i++)
            if (bytes[i] != 0x5a)
                abort();
    }
};

// "/Volumes/TDL/..." (in any letter case) names the support
// folder, and "/Volumes/BOOT/..." the boot volume's root: other names of
// those items, which come back in their own form.
bool names_alias(const char *root)
{
    std::string p(root);
    if (p.compare(0, 9, "/Volumes/") != 0)
        return false;
    std::string vol = p.substr(9, p.find('/', 9) == std::string::npos ? std::string::npos : p.find('/', 9) - 9);
    bool support = vol.size() == 3 && strncasecmp(vol.c_str(), "tdl", 3) == 0;
    return support || vol == path_getboot();
}

void conversions(const std::string &name, long style, long type)
{
    Out dst;
    short err = path_nameconform(name.c_str(), dst.get(), style, type);
    dst.check();
    if (err && dst.get()[0])
        abort();   // a failed conversion leaves an empty name

    // A platform path (only single '/' separate its names) survives the
    // absolute form and back.
    Out root, absolute, back;
    if (path_nameconform(name.c_str(), root.get(), PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        return;
    root.check();
    if (strpbrk(root.get(), ":\\") || strstr(root.get(), "//") || names_alias(root.get()))
        return;
    if (path_nameconform(root.get(), absolute.get(), PATH_STYLE_SLASH, PATH_TYPE_ABSOLUTE) != 0)
        return;
    absolute.check();
    if (path_nameconform(absolute.get(), back.get(), PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        abort();
    back.check();
    // A volume comes back as its folder with a final '/': the same item.
    auto trimmed = [](std::string p) {
        if (p.size() > 1 && p.back() == '/')
            p.pop_back();
        return p;
    };
    if (trimmed(root.get()) != trimmed(back.get()))
        abort();
}

void name_operations(const std::string &name, const std::string &other, long style)
{
    long kind = 0, flag = 0;
    path_getstyle(name.c_str());
    path_getseparator(name.c_str());
    path_nameisrelative(name.c_str(), &kind);
    path_namehasseparators(name.c_str(), &flag);

    Out last, folder, leaf, lastname, joined, escaped;
    path_namefrompathname(name.c_str(), last.get());
    path_splitnames(name.c_str(), folder.get(), leaf.get());
    path_lastname(name.c_str(), lastname.get());
    path_concat(joined.get(), name.c_str(), other.c_str(), "/:\\"[style % 3]);
    add_percent_escapes(name.c_str(), escaped.get());
    for (const Out *o : {&last, &folder, &leaf, &lastname, &joined, &escaped})
        o->check();

    Out final;
    strncpy(final.get(), name.c_str(), MAX_PATH_CHARS - 1);
    final.get()[MAX_PATH_CHARS - 1] = 0;
    path_finalseparator(final.get(), style);
    final.check();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (zun_startup(), true);
    (void)started;
    if (size == 0)
        return 0;
    long style = data[0] % 5;
    long type = (data[0] / 5) % 7;
    std::string rest(reinterpret_cast<const char *>(data + 1), size - 1);
    rest = rest.substr(0, rest.find('\0'));   // names are C texts
    size_t split = rest.find('\n');
    std::string name = rest.substr(0, split);
    std::string other = split == std::string::npos ? "" : rest.substr(split + 1);
    conversions(name, style, type);
    name_operations(name, other, style);
    return 0;
}

// The zun object's "makeaznd": a patcher file wrapped as a device file for
// the Live host, the patcher's bytes behind a 20-byte header of the device
// kind, written beside the patcher under its name with the suffix .aznd.
#include "core/shell/zun/zun_commands_internal.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/io/filedialog.h"
#include "core/files/io/filetype.h"
#include "core/files/search/locatefile.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/files_seam.h"

namespace {

constexpr uint32_t k_audio = FOURCC('a', 'a', 'a', 'a');
constexpr uint32_t k_midi = FOURCC('m', 'm', 'm', 'm');
constexpr uint32_t k_instrument = FOURCC('i', 'i', 'i', 'i');
constexpr long k_header = 20;

// The kind a symbol names, or 0.
uint32_t kind_named(t_symbol *s)
{
    std::string name = s ? s->s_name : "";
    if (name == "audio" || name == "a")
        return k_audio;
    if (name == "midi" || name == "m")
        return k_midi;
    if (name == "instrument" || name == "i")
        return k_instrument;
    return 0;
}

void put_u32le(std::vector<char> &out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back((char)((v >> (8 * i)) & 0xff));
}

void put_chars(std::vector<char> &out, const char *four)
{
    out.insert(out.end(), four, four + 4);
}

// The device file's bytes: the header of the kind and length, then data.
// Empty when memory runs short.
std::vector<char> device_bytes(uint32_t kind, const char *data, long n)
{
    std::vector<char> out;
    try {
        out.reserve((size_t)n + k_header);
    } catch (const std::bad_alloc &) {
        return out;
    }
    put_chars(out, "ampf");
    put_u32le(out, 4);
    const char k = (char)(kind >> 24);
    const char kinds[4] = {k, k, k, k};
    put_chars(out, kinds);
    put_chars(out, "ptch");
    put_u32le(out, (uint32_t)n);
    out.insert(out.end(), data, data + n);
    return out;
}

// The patcher file: named (found on the search path) or chosen in the open
// dialog; false when none.
bool patcher_file(long ac, t_atom *av, bool named_kind, char *name, short *path)
{
    const t_fourcc types[] = {FOURCC('J', 'S', 'O', 'N'), FOURCC('z', 'u', 'n', 'b'), FOURCC('T', 'E', 'X', 'T')};
    t_fourcc type = 0;
    t_atom *file = ac >= 2 ? av + (named_kind ? 1 : 0) : nullptr;
    if (file && atom_gettype(file) == ATOMTYPE_SYMBOL && *atom_getsym(file)->s_name) {
        snprintf(name, MAX_FILENAME_CHARS, "%s", atom_getsym(file)->s_name);
        if (locatefile_extended(name, path, &type, types, 3) == 0)
            return true;
        zun::error("makeaznd: %s: file not found", atom_getsym(file)->s_name);
        return false;
    }
    name[0] = 0;
    return open_dialog(name, path, &type, types, 3) == 0;
}

} // namespace

long zun_makeaznd(t_zun *, t_symbol *, long ac, t_atom *av)
{
    t_symbol *first = ac > 0 && atom_gettype(av) == ATOMTYPE_SYMBOL ? atom_getsym(av) : nullptr;
    uint32_t named = kind_named(first);
    uint32_t kind = named ? named : k_audio;
    char name[MAX_FILENAME_CHARS];
    short path = 0;
    if (!patcher_file(ac, av, named != 0, name, &path))
        return 0;
    t_handle data = nullptr;
    long n = 0;
    if (kernel_readfile(name, path, &data, &n) != 0 || !data) {
        zun::error("makeaznd: %s: cannot read the file", name);
        return 0;
    }
    std::vector<char> bytes = n > 0 ? device_bytes(kind, *data, n) : std::vector<char>();
    sysmem_freehandle(data);
    if (n <= 0) {
        zun::error("makeaznd: %s: the file is empty", name);
        return 0;
    }
    if (bytes.empty()) {
        zun::error("makeaznd: %s: out of memory", name);
        return 0;
    }
    std::string device = name;
    size_t dot = device.rfind('.');
    if (dot != std::string::npos)
        device.erase(dot);
    device += ".aznd";
    if (kernel_writefile(device.c_str(), path, bytes.data(), (long)bytes.size(), FOURCC('a', 'z', 'n', 'd')) != 0)
        zun::error("Could not open %s for writing", device.c_str());
    return 0;
}

// fuzz: -max_len=65536
// Feeds arbitrary bytes to the binary message format's reader, from a block
// of exactly the input's size, and checks that whatever it reads is written
// again as bytes that read back as the same atoms and write again to the
// same bytes. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/binbuf_binary.h"
#include "core/kernel/messages/toolfile.h"
#include "core/kernel/objects/object.h"
#include "core/shell/startup.h"

namespace {

// The atoms of the image up to its end or its first unreadable record;
// false when the reader refuses the header.
bool read_image(const char *data, size_t size, std::vector<t_atom> &atoms)
{
    t_handle block = sysmem_newhandle((long)size);
    if (!block)
        abort();
    if (size)
        memcpy(*block, data, size);
    t_toolfile *t = toolfile_fromhandle(block, (long)size);
    bool ok = bf_openfromtoolfile(t, 1) == 0;
    if (ok) {
        for (t_atom a; bf_getatom(&a) == 0;)
            atoms.push_back(a);
        bf_closeread();   // frees the tool file
    } else {
        freeobject((t_object *)t);
    }
    sysmem_freehandle(block);
    return ok;
}

std::string write_image(const std::vector<t_atom> &atoms)
{
    t_handle block = sysmem_newhandle(0);
    if (!block || bf_writetohandle(block) != 0)
        abort();
    for (const t_atom &a : atoms)
        bf_putatom(&a);
    if (bf_closewrite() != 0)
        abort();
    std::string out(*block, (size_t)sysmem_handlesize(block));
    sysmem_freehandle(block);
    return out;
}

bool same(const t_atom &a, const t_atom &b)
{
    if (a.a_type != b.a_type)
        return false;
    switch (a.a_type) {
    case ATOMTYPE_FLOAT:
        return memcmp(&a.a_w.w_float, &b.a_w.w_float, sizeof(float)) == 0;
    case ATOMTYPE_SYMBOL:
    case ATOMTYPE_DOLLSYM:
        return a.a_w.w_sym == b.a_w.w_sym;
    default:
        return a.a_w.w_long == b.a_w.w_long;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (zun_startup(), true);
    (void)started;
    long newformat = 0;
    bin_chktype((const char *)data, (long)size, &newformat);
    std::vector<t_atom> first;
    if (!read_image((const char *)data, size, first))
        return 0;
    std::string written = write_image(first);
    std::vector<t_atom> second;
    if (!read_image(written.data(), written.size(), second) || second.size() != first.size())
        abort();
    for (size_t i = 0; i < first.size(); i++)
        if (!same(first[i], second[i]))
            abort();
    if (write_image(second) != written)
        abort();
    return 0;
}

// fuzz: -max_len=4096
// Opens arbitrary bytes as a collective over memory and, when the reader
// accepts them, finds every entry by its name and reads it: the reader must
// refuse what it cannot trust and never read outside the bytes. Built by
// scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/linklist.h"
#include "core/files/io/filetype.h"
#include "core/files/collectives/xpcoll.h"
#include "core/kernel/objects/liveness.h"
#include "core/shell/startup.h"

namespace {

// Reads the whole entry; its length must be the entry's size.
void read_entry(t_xpcoll *x, t_xpcentry *e)
{
    t_filehandle f = nullptr;
    if (xpcoll_openentry(x, e, &f) != 0)
        return;
    long size = -1;
    sysfile_geteof(f, &size);
    if (size != (long)e->e_size)
        abort();
    t_handle h = nullptr;
    if (sysfile_readtohandle(f, &h) != 0 || sysmem_handlesize(h) != size)
        abort();
    sysmem_freehandle(h);
    sysfile_close(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (zun_startup(), true);
    (void)started;
    // Each collective takes a volume: start the numbering again, as no
    // collective is open between inputs.
    xpcoll_init();
    t_handle h = sysmem_newhandle((long)size);
    if (!h)
        abort();
    if (size)
        memcpy(*h, data, size);
    t_filehandle f = nullptr;
    if (sysfile_openhandle(h, SYSFILE_FREEMEM, &f) != 0)
        abort();
    t_xpcoll *x = xpcoll_opensysfile("fuzz.znf", FOURCC('z', 'n', '@', 'c'), f, 0, 0, nullptr);
    if (!x) {
        sysfile_close(f);
        return 0;
    }
    long n = linklist_getsize(x->c_entries);
    for (long i = 0; i < n; i++) {
        auto *e = (t_xpcentry *)linklist_getindex(x->c_entries, i);
        if (e->e_filename && !(e->e_flags & XPCENTRY_FLAG_RESOURCE)) {
            t_xpcentry *found = xpcoll_getnamedentry(x, e->e_filename);
            if (!found || found->e_lookupname != e->e_lookupname)
                abort();
            read_entry(x, found);
        }
        read_entry(x, e);
    }
    xpcoll_dereference(x);
    if (object_isalive(x))
        abort();
    return 0;
}

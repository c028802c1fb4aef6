// The hooks through which the kernel reads and writes its own files. The
// file layer installs them at start-up; until then every access fails.
#include "core/kernel/base/file_hooks.h"

#include <atomic>

namespace {

std::atomic<long (*)(const char *, short, t_handle *, long *)> s_readall{nullptr};
std::atomic<long (*)(const char *, short, const char *, long, uint32_t)> s_writeall{nullptr};

} // namespace

t_file_hooks file_hooks_set(const t_file_hooks *hooks)
{
    t_file_hooks old;
    old.readall = s_readall.exchange(hooks ? hooks->readall : nullptr);
    old.writeall = s_writeall.exchange(hooks ? hooks->writeall : nullptr);
    return old;
}

long file_hooks_read(const char *name, short path, t_handle *bytes, long *length)
{
    if (bytes)
        *bytes = nullptr;
    if (length)
        *length = 0;
    auto read = s_readall.load();
    if (!read || !name || !bytes || !length)
        return -1;
    return read(name, path, bytes, length);
}

long file_hooks_write(const char *name, short path, const char *bytes, long length, uint32_t type)
{
    auto write = s_writeall.load();
    if (!write || !name || (!bytes && length > 0) || length < 0)
        return -1;
    return write(name, path, bytes, length, type);
}

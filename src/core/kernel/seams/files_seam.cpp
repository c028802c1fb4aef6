// The seam through which the kernel reads and writes its own files and
// takes part in class loading; the file layer answers it. Until then every
// file access fails.
#include "core/kernel/seams/files_seam.h"

ZUN_SEAM_DEFINE(files, t_files_seam, k_files_seam_slots)

long kernel_readfile(const char *name, short path, t_handle *bytes, long *length)
{
    if (bytes)
        *bytes = nullptr;
    if (length)
        *length = 0;
    auto read = files_seam().readall;
    if (!read || !name || !bytes || !length)
        return -1;
    return read(name, path, bytes, length);
}

long kernel_writefile(const char *name, short path, const char *bytes, long length, uint32_t type)
{
    auto write = files_seam().writeall;
    if (!write || !name || (!bytes && length > 0) || length < 0)
        return -1;
    return write(name, path, bytes, length, type);
}

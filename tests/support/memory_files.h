// Files kept in memory for tests of the kernel's file access: while it lives
// it stands in for the file layer behind the kernel's files, as a map from file name
// to bytes (the path identifier is ignored). Names listed in `refuse` fail
// every read and write with the error `refusal`; each replacement of a file
// is counted.
//
//     MemoryFiles files;
//     files.bytes["a.bin"] = std::string("\x02\0\0\0\x55", 5);
//     binbuf_read(b, "a.bin", 0, 1);
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "core/kernel/seams/files_seam.h"

class MemoryFiles {
public:
    MemoryFiles()
    {
        s_current = this;
        m_table = files_seam();
        m_table.readall = &MemoryFiles::readall;
        m_table.writeall = &MemoryFiles::writeall;
        m_previous = files_seam_install(&m_table);
    }
    ~MemoryFiles()
    {
        files_seam_install(m_previous);
        s_current = nullptr;
    }
    MemoryFiles(const MemoryFiles &) = delete;
    MemoryFiles &operator=(const MemoryFiles &) = delete;

    std::map<std::string, std::string> bytes;   // the files
    std::map<std::string, uint32_t> types;      // the type each write gave
    std::set<std::string> refuse;               // names whose access fails
    long refusal = -5000;
    int writes = 0;                             // whole-file replacements so far

private:
    static long readall(const char *name, short, t_handle *out, long *length)
    {
        MemoryFiles *self = s_current;
        auto it = self->bytes.find(name);
        if (self->refuse.count(name))
            return self->refusal;
        if (it == self->bytes.end())
            return -43;   // no such file
        // A zero follows the bytes, as the file layer's reads leave it.
        t_handle h = sysmem_newhandle((long)it->second.size() + 1);
        if (!h)
            return -108;
        memcpy(*h, it->second.data(), it->second.size());
        (*h)[it->second.size()] = 0;
        *out = h;
        *length = (long)it->second.size();
        return 0;
    }
    static long writeall(const char *name, short, const char *data, long length, uint32_t type)
    {
        MemoryFiles *self = s_current;
        if (self->refuse.count(name))
            return self->refusal;
        self->bytes[name] = std::string(data, (size_t)length);
        self->types[name] = type;
        self->writes++;
        return 0;
    }

    static inline MemoryFiles *s_current = nullptr;
    t_files_seam m_table{};                     // the file layer's other slots kept
    const t_files_seam *m_previous = nullptr;
};

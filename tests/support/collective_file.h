// Collective files made byte by byte for tests, so that a test can hold
// entries that no writer would make (hostile names, old entry types):
//
//     write_collective(root + "/c.znf", {{"a.txt", FOURCC('T','E','X','T'), "hello"}});
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/files/io/filetype.h"

struct CollectiveEntry {
    std::string name;
    t_fourcc type;
    std::string bytes;
    uint32_t flags = 0;
    uint32_t date = 0;
};

namespace collective_file {

inline void put32(std::string &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xff);
}

inline void value(std::string &out, t_fourcc code, uint32_t v)
{
    put32(out, code);
    put32(out, 12);
    put32(out, v);
}

inline void text(std::string &out, t_fourcc code, const std::string &s)
{
    size_t n = s.size() + 1, padded = (n + 3) / 4 * 4;
    put32(out, code);
    put32(out, uint32_t(8 + padded));
    out += s;
    out.append(padded - s.size(), '\0');
}

} // namespace collective_file

// The bytes of a collective holding the entries, in order.
inline std::string collective_bytes(const std::vector<CollectiveEntry> &entries)
{
    using namespace collective_file;
    std::string data, dlst;
    uint32_t at = 16;
    for (const CollectiveEntry &e : entries) {
        std::string dire;
        value(dire, FOURCC('t', 'y', 'p', 'e'), e.type);
        text(dire, FOURCC('f', 'n', 'a', 'm'), e.name);
        value(dire, FOURCC('s', 'z', '3', '2'), uint32_t(e.bytes.size()));
        value(dire, FOURCC('o', 'f', '3', '2'), at);
        value(dire, FOURCC('v', 'e', 'r', 's'), 0);
        value(dire, FOURCC('f', 'l', 'a', 'g'), e.flags);
        value(dire, FOURCC('m', 'd', 'a', 't'), e.date);
        put32(dlst, FOURCC('d', 'i', 'r', 'e'));
        put32(dlst, uint32_t(8 + dire.size()));
        dlst += dire;
        data += e.bytes;
        at += uint32_t(e.bytes.size());
    }
    std::string out;
    put32(out, FOURCC('z', 'n', '@', 'c'));
    put32(out, 16);
    put32(out, 0);
    put32(out, at);
    out += data;
    put32(out, FOURCC('d', 'l', 's', 't'));
    put32(out, uint32_t(8 + dlst.size()));
    return out + dlst;
}

inline void write_collective(const std::string &file, const std::vector<CollectiveEntry> &entries)
{
    std::ofstream(file, std::ios::binary) << collective_bytes(entries);
}

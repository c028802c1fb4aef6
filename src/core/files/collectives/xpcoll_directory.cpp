// The collective directory reader: the header chunk, the 'dlst' chunk and
// its 'dire' members, with the debug trace. Collective files come from
// outside, so every size, offset and name is checked against the file
// before it is used; a damaged directory refuses the whole file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/linklist.h"
#include "core/files/io/filetype.h"
#include "core/files/collectives/xpcoll_internal.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Loads a collective's directory in one pass: the header gives the directory's offset, the
// directory chunk is read whole into memory, and its members are then walked there without further
// file access. Reader carries the collective and the trace setting through these steps, and the
// first error ends the load. Entries join the collective's list as they are met, and their byte
// ranges are compared only once the list is complete, so a refused file can leave entries on it.
// The name functions at the end also serve the bundle code, which turns stored names into files.
constexpr long k_damaged = -1;
constexpr uint32_t k_headersize = 16;
// A four-byte type, then a four-byte size that counts these eight bytes too: an empty chunk has
// size 8, and a smaller size is invalid.
constexpr uint32_t k_chunkheader = 8;
// Seconds from 1904 to 1970.
constexpr int64_t k_epoch1904 = 2082844800;

// The array of five is four letters and the closing zero, so a literal of another length does not
// compile. Being constexpr, the result can be a case label.
constexpr t_fourcc fcc(const char (&s)[5])
{
    return FOURCC(s[0], s[1], s[2], s[3]);
}

// Big-endian: 00 00 01 2C gives 300. Each byte is widened before the shift, since a byte of 0x80
// or more shifted by 24 as an int would reach the sign bit. The caller guarantees four readable
// bytes.
uint32_t be32(const unsigned char *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// A chunk's bytes held in memory: the cursor walks its members.
struct Chunk {
    // Borrowed from the buffer in run(), so a Chunk must not outlive that call.
    const unsigned char *data;
    uint32_t size;
};

// Reads exactly n bytes at the file's position; a short read is the end of file.
long read_exact(t_filehandle f, void *buf, long n)
{
    // The count goes in as the bytes wanted and comes back as the bytes read, which is how a short
    // read without an error is noticed.
    long count = n;
    long err = sysfile_read(f, &count, buf);
    if (err)
        return err;
    return count == n ? 0 : SYSFILE_ERR_EOF;
}

class Reader {
public:
    explicit Reader(t_xpcoll *x) : m_x(x), m_trace(xpcoll_debugging()) {}

    long run()
    {
        t_filehandle f = m_x->c_file;
        long len = 0;
        long err = sysfile_geteof(f, &len);
        if (!err)
            err = sysfile_setpos(f, SYSFILE_FROMSTART, 0);
        if (err)
            return fail("seeking to zero", err);
        unsigned char head[k_headersize];
        if ((err = read_exact(f, head, sizeof head)) != 0)
            return fail("getting header", err);
        // The file may declare a header longer than the 16 bytes read here; entries_fit later uses
        // the declared size as the lowest offset for stored bytes.
        uint32_t headersize = be32(head + 4);
        if (headersize < k_headersize || headersize > (uint64_t)len)
            return fail("getting header", k_damaged);
        uint32_t diroffset = be32(head + 12); // the low half of the 64-bit offset
        if (m_trace)
            cpost("xpcoll %lx (%s) reading directory: starts at offset %ld\n", ident(), name(), (long)diroffset);
        // The sum is made in 64 bits: offset 0xFFFFFFFC plus 8 would wrap to 4 in 32 bits and
        // pass.
        if (diroffset < headersize || (uint64_t)diroffset + k_chunkheader > (uint64_t)len)
            return fail_at(k_damaged, diroffset);
        if ((err = sysfile_setpos(f, SYSFILE_FROMSTART, diroffset)) != 0)
            return fail_at(err, diroffset);
        unsigned char dirhead[k_chunkheader];
        if ((err = read_exact(f, dirhead, sizeof dirhead)) != 0)
            return fail("getting directory chunk", err);
        if (be32(dirhead) != fcc("dlst")) {
            if (m_trace)
                cpost("the first chunk is %s, not dlst, bailing\n", xpcoll_fourcctext(be32(dirhead)).c_str());
            return k_damaged;
        }
        // The size is checked against the file before anything is allocated.
        uint32_t dirsize = be32(dirhead + 4);
        // The check above keeps the subtraction from going below zero. With a file of 1000 bytes
        // and the directory at 900, a size up to 100 passes, and 92 bytes are then allocated.
        if (dirsize < k_chunkheader || dirsize > (uint64_t)len - diroffset)
            return fail("getting directory chunk", k_damaged);
        // A size of exactly 8 leaves this empty: nothing is read or walked, and the load succeeds
        // without adding entries.
        std::vector<unsigned char> dir(dirsize - k_chunkheader);
        if (!dir.empty() && (err = read_exact(f, dir.data(), (long)dir.size())) != 0)
            return fail("getting directory chunk", err);
        if ((err = walk_directory(Chunk{dir.data(), (uint32_t)dir.size()})) != 0)
            return err;
        if (!entries_fit(headersize, diroffset))
            return k_damaged;
        if (m_trace)
            cpost("---- end of directory for %lx (%s)\n", ident(), name());
        return 0;
    }

private:
    t_xpcoll *m_x;
    bool m_trace;

    unsigned long ident() const { return (unsigned long)(uintptr_t)m_x; }
    const char *name() const { return m_x->c_name ? m_x->c_name->s_name : ""; }

    // Hands the error back, so a caller can trace and return in one statement.
    long fail(const char *what, long err)
    {
        if (m_trace)
            cpost("xpcoll %lx (%s) error %ld %s\n", ident(), name(), err, what);
        return err;
    }

    long fail_at(long err, uint32_t offset)
    {
        if (m_trace)
            cpost("xpcoll %lx (%s) error %ld seeking to %ld\n", ident(), name(), err, (long)offset);
        return err;
    }

    // Calls fn(type, chunk data) for each member of the list; false when a
    // member's size is below a chunk header or reaches past the list.
    template <typename Fn> static bool each_member(const Chunk &list, Fn fn)
    {
        // pos never exceeds list.size, because each size is checked against what is left. A size
        // is at least 8, so the loop always advances. Members of 12 and 12 bytes in a list of 30
        // leave 6, too few for a header, and the list is refused.
        uint32_t pos = 0;
        while (pos < list.size) {
            if (list.size - pos < k_chunkheader)
                return false;
            uint32_t type = be32(list.data + pos);
            uint32_t size = be32(list.data + pos + 4);
            // Compared with the remainder, not as pos + size, which could wrap for a huge size.
            if (size < k_chunkheader || size > list.size - pos)
                return false;
            if (!fn(type, Chunk{list.data + pos + k_chunkheader, size - k_chunkheader}))
                return false;
            pos += size;
        }
        return true;
    }

    long walk_directory(const Chunk &dlst)
    {
        bool ok = each_member(dlst, [&](t_fourcc type, const Chunk &member) {
            if (m_trace)
                cpost("--- chunk type %s:\n", xpcoll_fourcctext(type).c_str());
            // Members of other types are skipped, though their size must still be valid.
            if (type != fcc("dire"))
                return true;
            t_xpcentry *e = xpcentry_new(m_x);
            if (!e)
                return false;
            // Appended before its fields are read, so an entry that turns out damaged is on the
            // list too.
            linklist_append(m_x->c_entries, e);
            bool read = each_member(member, [&](t_fourcc code, const Chunk &field) { return read_field(e, code, field); });
            if (m_trace)
                trace_entry(e);
            // The name is checked after all fields, as they may come in any order, and after the
            // trace, which thus shows a refused entry as well.
            return read && entry_named_safely(e);
        });
        return ok ? 0 : k_damaged;
    }

    // A string field: its text up to the zero byte, which must be there; at
    // most XPCOLL_MAXNAME bytes.
    static t_symbol *string_field(const Chunk &c, bool &ok)
    {
        // An empty field has no zero byte and is refused. Bytes after the first zero are ignored.
        const void *zero = std::memchr(c.data, 0, c.size);
        if (!zero || (const unsigned char *)zero - c.data > XPCOLL_MAXNAME) {
            ok = false;
            return nullptr;
        }
        return gensym((const char *)c.data);
    }

    // Sets one field of the entry; when a code is repeated, the last one wins. Numbers need at
    // least four bytes, and further bytes are ignored.
    static bool read_field(t_xpcentry *e, t_fourcc code, const Chunk &c)
    {
        bool ok = true;
        switch (code) {
        case fcc("fnam"): e->e_filename = string_field(c, ok); break;
        case fcc("rnam"): e->e_resname = string_field(c, ok); break;
        case fcc("auth"): e->e_author = string_field(c, ok); break;
        default: {
            long *field = nullptr;
            uint32_t *ufield = nullptr;
            switch (code) {
            case fcc("type"): ufield = &e->e_type; break;
            case fcc("sz32"): ufield = &e->e_size; break;
            case fcc("of32"): ufield = &e->e_offset; break;
            case fcc("rsrc"): ufield = &e->e_restype; break;
            case fcc("crea"): ufield = &e->e_creator; break;
            case fcc("mdat"): ufield = &e->e_moddate; break;
            case fcc("vers"): field = &e->e_version; break;
            case fcc("rsid"): field = &e->e_resid; break;
            case fcc("cvrs"): field = &e->e_creatorversion; break;
            case fcc("comp"): field = &e->e_compression; break;
            case fcc("flag"): field = &e->e_flags; break;
            case fcc("cksm"): field = &e->e_checksum; break;
            default: return true; // other codes are skipped
            }
            if (c.size < 4)
                return false;
            uint32_t v = be32(c.data);
            // Signed fields pass through int32_t to keep their sign: FF FF FF FF becomes -1, where
            // a 64-bit long would otherwise hold 4294967295.
            if (ufield)
                *ufield = v;
            else
                *field = (long)(int32_t)v;
        }
        }
        // Both codes are treated as one type from here on, so xpcoll_extload's look-up for old
        // code fragments finds either.
        if (e->e_type == fcc("xcfm"))
            e->e_type = fcc("iLaF");
        return ok;
    }

    // Names only ever find entries inside the collective, but the pieces of
    // stored bundles become files: a name that could leave its folder is a
    // damaged directory.
    static bool entry_named_safely(t_xpcentry *e)
    {
        // An entry without a file name is accepted and gets no name set.
        if (!e->e_filename)
            return true;
        if (!xpcoll_entrynamesafe(e->e_filename->s_name))
            return false;
        xpcentry_setname(e, e->e_filename->s_name);
        return true;
    }

    // Every entry's bytes lie between the header and the directory, and no
    // two entries share bytes.
    bool entries_fit(uint32_t headersize, uint32_t diroffset) const
    {
        std::vector<std::pair<uint64_t, uint64_t>> spans;
        for (const t_xpcentry *e : xpcoll_entries(m_x)) {
            // An empty entry occupies no bytes, so its offset is not checked.
            if (!e->e_size)
                continue;
            uint64_t end = (uint64_t)e->e_offset + e->e_size;
            // With a 16-byte header and the directory at 500, an entry at 16 of size 84 ends at
            // 100 and fits; one ending at 501 does not.
            if (e->e_offset < headersize || end > diroffset)
                return false;
            spans.emplace_back(e->e_offset, end);
        }
        // Once sorted by start, comparing neighbours is enough to find an overlap. After a span
        // ending at 100, the next may start at 100 but not at 99; gaps are allowed.
        std::sort(spans.begin(), spans.end());
        for (size_t i = 1; i < spans.size(); i++)
            if (spans[i].first < spans[i - 1].second)
                return false;
        return true;
    }

    static void trace_date(uint32_t date)
    {
        if (!date) {
            cpost("  file mod date is zero\n");
            return;
        }
        // Signed 64-bit arithmetic keeps dates before 1970 valid: 2082844800 gives 0, and one day
        // less gives -86400.
        time_t t = (time_t)((int64_t)date - k_epoch1904);
        struct tm tm {};
        localtime_r(&t, &tm);
        cpost("  file mod date: %d/%d/%d, %d:%d:%d\n", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900, tm.tm_hour,
              tm.tm_min, tm.tm_sec);
    }

    // Type, size, offset and date are printed for every entry, the other fields only when set.
    static void trace_entry(const t_xpcentry *e)
    {
        cpost("  filetype: %s\n", xpcoll_fourcctext(e->e_type).c_str());
        if (e->e_filename)
            cpost("  filename: %s\n", e->e_filename->s_name);
        cpost("  size: %ld\n", (long)e->e_size);
        cpost("  offset: %ld\n", (long)e->e_offset);
        if (e->e_version)
            cpost("  version: %ld\n", e->e_version);
        if (e->e_restype) {
            cpost("  resource type: %s\n", xpcoll_fourcctext(e->e_restype).c_str());
            cpost("  resource id: %d\n", (int)e->e_resid);
        }
        if (e->e_resname)
            cpost("  resource name: %s\n", e->e_resname->s_name);
        if (e->e_author)
            cpost("  author info: %s\n", e->e_author->s_name);
        if (e->e_creator)
            cpost("  creator type: %s\n", xpcoll_fourcctext(e->e_creator).c_str());
        if (e->e_creatorversion)
            cpost("  creator version: %d\n", (int)e->e_creatorversion);
        // The cast to 32 bits drops the sign extension made in read_field, so -1 prints as
        // ffffffff.
        if (e->e_compression)
            cpost("  compression data: %lx\n", (unsigned long)(uint32_t)e->e_compression);
        if (e->e_checksum)
            cpost("  checksum: %ld\n", e->e_checksum);
        if (e->e_flags)
            cpost("  item flags: %lx\n", (unsigned long)(uint32_t)e->e_flags);
        trace_date(e->e_moddate);
        cpost("-------\n");
    }
};

// One plain file or folder name: not empty, ".", ".." or holding a separator.
bool plain_name(std::string_view s)
{
    // A zero byte is refused because a C string made from the name would end there.
    return !s.empty() && s != "." && s != ".." && s.find_first_of("/\\", 0) == std::string_view::npos &&
           s.find('\0') == std::string_view::npos;
}

} // namespace

// Returns 0 or an error; the collective's file must already be open.
long xpcoll_loaddirectory(t_xpcoll *x)
{
    if (!x || !x->c_file)
        return -1;
    return Reader(x).run();
}

bool xpcoll_entrynamesafe(std::string_view name)
{
    if (name.empty() || name.size() > (size_t)XPCOLL_MAXNAME)
        return false;
    // Splitting at the first slash leaves any later one in the rest. "a/plist" and
    // "a/resfile/b.png" pass; "/plist" (empty bundle name), "a/other", "a/resfile/" and
    // "a/resfile/b/c" do not.
    size_t slash = name.find('/');
    if (slash == std::string_view::npos)
        return plain_name(name);
    // B + "/executable", "/plist", "/resource" or "/resfile/" + one name.
    std::string_view bundle = name.substr(0, slash), rest = name.substr(slash);
    if (!plain_name(bundle))
        return false;
    if (rest == "/executable" || rest == "/plist" || rest == "/resource")
        return true;
    constexpr std::string_view resfile = "/resfile/";
    return rest.substr(0, resfile.size()) == resfile && plain_name(rest.substr(resfile.size()));
}

std::string xpcoll_lowername(std::string_view name)
{
    // Names are cut to XPCOLL_MAXNAME bytes, and only A to Z change; bytes of accented letters
    // stay as they are.
    std::string s(name.substr(0, (size_t)XPCOLL_MAXNAME));
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

std::string xpcoll_fourcctext(t_fourcc code)
{
    if (!code)
        return "<zero>";
    char text[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
    // The explicit length keeps zero bytes within the code, so the text of a nonzero code always
    // has four characters.
    return std::string(text, 4);
}

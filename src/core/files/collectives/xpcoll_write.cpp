// The collective writer: entries' bytes go to the file as they are added and
// the directory is written at the end. Every write is checked; a writer
// that failed adds nothing more and leaves no partial file. A file built by
// name is written beside its target under a temporary name and renamed over
// it at the end, so an existing collective survives a failed build.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/linklist.h"
#include "core/files/paths/fileref.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path_file.h"
#include "core/files/paths/path_internal.h"
#include "core/files/collectives/xpcoll_internal.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

constexpr t_fourcc k_collective = FOURCC('z', 'n', '@', 'c');
constexpr t_fourcc k_resource = FOURCC('r', 's', 'r', 'c');
constexpr t_fourcc k_bundle = FOURCC('i', 'L', 'a', 'X');

// What a writer knows besides its record.
struct WriterState {
    std::string temp;   // the file being written, renamed over the target at the end ("" when the caller's)
    std::string target; // the collective's name in its folder
    short folder = 0;
    long error = 0;     // the first failure; later adds do nothing
};

std::unordered_map<t_xpcoll *, WriterState> s_writers;

WriterState *state_of(t_xpcoll *w)
{
    auto it = s_writers.find(w);
    return it == s_writers.end() ? nullptr : &it->second;
}

const char *name_of(t_xpcoll *w)
{
    return w->c_name ? w->c_name->s_name : "";
}

bool failed(t_xpcoll *w)
{
    WriterState *st = state_of(w);
    return !w->c_file || (st && st->error);
}

// Reports a failed write and marks the writer failed.
bool fail(t_xpcoll *w, long err)
{
    zun::error("%s: error %ld writing file", name_of(w), err);
    if (WriterState *st = state_of(w); st && !st->error)
        st->error = err;
    return false;
}

long position(t_xpcoll *w)
{
    long pos = -1;
    return sysfile_getpos(w->c_file, &pos) == 0 ? pos : -1;
}

// Writes the bytes at the position; entries' offsets are 32-bit, so the
// file may not grow past them.
bool put(t_xpcoll *w, const void *p, long n)
{
    if (failed(w))
        return false;
    long pos = position(w);
    if (pos < 0 || n > INT32_MAX - pos)
        return fail(w, EFBIG);
    long count = n;
    long err = sysfile_write(w->c_file, &count, p);
    if (!err && count != n)
        err = ENOSPC;
    return err ? fail(w, err) : true;
}

void be32(std::vector<unsigned char> &out, uint32_t v)
{
    out.insert(out.end(), {(unsigned char)(v >> 24), (unsigned char)(v >> 16), (unsigned char)(v >> 8), (unsigned char)v});
}

void value_chunk(std::vector<unsigned char> &out, const char *code, uint32_t v)
{
    be32(out, FOURCC(code[0], code[1], code[2], code[3]));
    be32(out, 12);
    be32(out, v);
}

// A string subchunk: the text, its zero and padding to a multiple of 4.
void string_chunk(std::vector<unsigned char> &out, const char *code, const t_symbol *s)
{
    std::string text = s->s_name;
    size_t n = text.size() + 1;
    size_t padded = (n + 3) & ~size_t(3);
    be32(out, FOURCC(code[0], code[1], code[2], code[3]));
    be32(out, uint32_t(8 + padded));
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), padded - text.size(), 0);
}

// Opens a list chunk; close_chunk writes its size once its members are in.
size_t open_chunk(std::vector<unsigned char> &out, const char *code)
{
    size_t at = out.size();
    be32(out, FOURCC(code[0], code[1], code[2], code[3]));
    be32(out, 0);
    return at;
}

void close_chunk(std::vector<unsigned char> &out, size_t at)
{
    uint32_t size = uint32_t(out.size() - at);
    for (int i = 0; i < 4; i++)
        out[at + 4 + i] = (unsigned char)(size >> (24 - 8 * i));
}

void dire_chunk(std::vector<unsigned char> &out, const t_xpcentry *e)
{
    size_t at = open_chunk(out, "dire");
    value_chunk(out, "type", e->e_type);
    if (e->e_filename)
        string_chunk(out, "fnam", e->e_filename);
    value_chunk(out, "sz32", e->e_size);
    value_chunk(out, "of32", e->e_offset);
    value_chunk(out, "vers", 0);
    if (e->e_type == k_resource) {
        value_chunk(out, "rsrc", e->e_restype);
        value_chunk(out, "rsid", (uint32_t)e->e_resid);
        if (e->e_resname)
            string_chunk(out, "rnam", e->e_resname);
    }
    if (e->e_author)
        string_chunk(out, "auth", e->e_author);
    if (e->e_creator)
        value_chunk(out, "crea", e->e_creator);
    if (e->e_creatorversion)
        value_chunk(out, "cvrs", (uint32_t)e->e_creatorversion);
    if (e->e_compression)
        value_chunk(out, "comp", (uint32_t)e->e_compression);
    value_chunk(out, "flag", (uint32_t)e->e_flags);
    value_chunk(out, "mdat", e->e_moddate);
    close_chunk(out, at);
}

std::vector<unsigned char> header_chunk(uint32_t diroffset)
{
    std::vector<unsigned char> out;
    be32(out, k_collective);
    be32(out, 16);
    // The offset is stored as a 64-bit number, widened with its sign.
    be32(out, (diroffset & 0x80000000u) ? 0xffffffffu : 0);
    be32(out, diroffset);
    return out;
}

std::vector<unsigned char> directory_chunk(t_xpcoll *w)
{
    std::vector<unsigned char> out;
    size_t at = open_chunk(out, "dlst");
    for (const t_xpcentry *e : xpcoll_entries(w))
        dire_chunk(out, e);
    close_chunk(out, at);
    return out;
}

// A new entry at the offset, named; null when it cannot be made.
t_xpcentry *new_entry(t_xpcoll *w, const char *name, long offset, long size)
{
    t_xpcentry *e = xpcentry_new(w);
    if (!e)
        return nullptr;
    xpcentry_setname(e, name);
    e->e_offset = (uint32_t)offset;
    e->e_size = (uint32_t)size;
    return e;
}

// An entry is found by its name: one without a name could never be read,
// and one whose name could leave a folder is refused as the reader would.
bool name_accepted(t_xpcoll *w, const char *name)
{
    if (!name || !*name) {
        zun::error("%s: can't add an entry without a name", name_of(w));
        return false;
    }
    if (xpcoll_entrynamesafe(name))
        return true;
    zun::error("%s: can't add %s: not a name for a collective entry", name_of(w), name);
    return false;
}

// A name beside the target that no file has yet.
std::string temp_name(const char *target, short folder)
{
    static unsigned long s_count = 0;
    for (int tries = 0; tries < 1000; tries++) {
        char buf[MAX_FILENAME_CHARS];
        std::snprintf(buf, sizeof buf, ".%.200s.%ld-%lu.part", target, (long)getpid(), ++s_count);
        if (!path_exists(folder, buf))
            return buf;
    }
    return std::string();
}

// Removes what a failed writer wrote.
void discard(t_xpcoll *w, WriterState *st)
{
    if (w->c_file) {
        if (!st || st->temp.empty())
            sysfile_seteof(w->c_file, 0);
        sysfile_close(w->c_file);
        w->c_file = nullptr;
    }
    if (st && !st->temp.empty()) {
        path_deletefile(st->temp.c_str(), st->folder);
        st->temp.clear();
    }
}

// Puts the finished file in place of its target.
long install(t_xpcoll *w, WriterState *st)
{
    if (st->temp.empty())
        return 0;
    std::string from, to, checked;
    errno = 0;
    long refused = 0;
    if (path_syspath(st->folder, st->temp.c_str(), from) != 0 ||
        path_syspath(st->folder, st->target.c_str(), to) != 0 || (refused = path_savetarget(to, checked)) != 0
        || rename(from.c_str(), to.c_str()) != 0) {
        long err = refused ? refused : errno ? errno : -1;
        zun::error("%s: error %ld writing file", name_of(w), err);
        path_deletefile(st->temp.c_str(), st->folder);
        st->temp.clear();
        return err;
    }
    st->temp.clear();
    return 0;
}

} // namespace

void xpcoll_writer_forget(t_xpcoll *x)
{
    WriterState *st = state_of(x);
    if (!st)
        return;
    if (!st->temp.empty())
        discard(x, st);
    s_writers.erase(x);
}

long xpcoll_beginwrite(const char *name, short path, t_xpcoll **writer)
{
    if (writer)
        *writer = nullptr;
    if (!name || !*name || !writer)
        return -1;
    char leaf[MAX_PATH_CHARS];
    path_copyname(leaf, name);
    short folder = path;
    if ((path == 0 || path == path_getdefault()) && std::strchr(name, '/') &&
        path_frompotentialpathname(name, &folder, leaf) != 0)
        folder = path;
    // A device or a pipe in the target's place is refused before anything is written.
    std::string target, checked;
    long err = path_syspath(folder, leaf, target) == 0 ? path_savetarget(target, checked) : 0;
    std::string temp = err ? std::string() : temp_name(leaf, folder);
    t_filehandle f = nullptr;
    if (!err)
        err = temp.empty() ? -1 : path_createsysfile(temp.c_str(), folder, k_collective, &f);
    if (err) {
        zun::error("%s: can't create file error %ld", name, err);
        return -1;
    }
    if (xpcoll_beginwritetofilehandle(leaf, folder, f, writer) != 0) {
        sysfile_close(f);
        path_deletefile(temp.c_str(), folder);
        return -1;
    }
    WriterState &st = s_writers[*writer];
    st.temp = temp;
    st.target = leaf;
    st.folder = folder;
    return 0;
}

long xpcoll_beginwritetofilehandle(const char *name, short path, t_filehandle f, t_xpcoll **writer)
{
    if (writer)
        *writer = nullptr;
    if (!f || !writer)
        return -1;
    long err = sysfile_seteof(f, 0);
    if (!err)
        err = sysfile_setpos(f, SYSFILE_FROMSTART, 0);
    if (err) {
        zun::error("%s: error %ld writing file", name ? name : "", err);
        return -1;
    }
    t_xpcoll *w = xpcoll_new(gensym(name ? name : ""), path, f, 0);
    if (!w)
        return -1;
    s_writers[w] = WriterState{};
    std::vector<unsigned char> header = header_chunk(0);
    if (!put(w, header.data(), (long)header.size())) {
        w->c_file = nullptr; // the file stays the caller's
        freeobject(&w->c_ob);
        return -1;
    }
    *writer = w;
    return 0;
}

t_xpcentry *xpcoll_addhandle(t_xpcoll *w, t_handle h, const char *name, t_fourcc type, t_fourcc restype, long resid,
                             long flags, uint32_t date)
{
    if (!w || !h || !name_accepted(w, name) || failed(w))
        return nullptr;
    long offset = position(w);
    long size = sysmem_handlesize(h);
    if (!put(w, *h, size))
        return nullptr;
    t_xpcentry *e = new_entry(w, name, offset, size);
    if (!e)
        return nullptr;
    e->e_type = type;
    e->e_restype = restype;
    e->e_resid = (short)resid;
    e->e_flags = restype ? (flags | (long)XPCENTRY_FLAG_RESOURCE) : flags;
    e->e_moddate = date;
    linklist_append(w->c_entries, e);
    return e;
}

t_xpcentry *xpcoll_addfilehandle(t_xpcoll *w, const char *name, t_filehandle f, t_fourcc type, uint32_t date,
                                 long flags)
{
    if (!w || !f || !name_accepted(w, name) || failed(w))
        return nullptr;
    long offset = position(w);
    long err = offset < 0 ? -1 : sysfile_spoolcopy(f, w->c_file, 0);
    long end = err ? -1 : position(w);
    if (!err && end < offset)
        err = -1;
    if (err) {
        fail(w, err);
        return nullptr;
    }
    t_xpcentry *e = new_entry(w, name, offset, end - offset);
    if (!e)
        return nullptr;
    e->e_type = type;
    e->e_flags = flags;
    e->e_moddate = date;
    linklist_append(w->c_entries, e);
    return e;
}

long xpcoll_addfile(t_xpcoll *w, const char *filename, const char *entryname, short path, t_fourcc type,
                    uint32_t date, long flags)
{
    if (!w || !filename)
        return -1;
    if (type == k_bundle) {
        long err = xpcoll_addmachoextern(w, filename, path, date, flags);
        if (!err)
            xpcoll_addwinexternformac(w, filename, flags);
        return err;
    }
    if (type == k_resource)
        return xpcoll_addresfile(w, filename, path, 0, date);
    t_filehandle f = nullptr;
    long err = path_opensysfile(filename, path, &f, READ_PERM);
    if (err)
        return err;
    t_xpcentry *e = xpcoll_addfilehandle(w, entryname ? entryname : filename, f, type, date, flags);
    sysfile_close(f);
    return e ? 0 : -1;
}

long xpcoll_addresfile(t_xpcoll *, const char *filename, short, long, uint32_t)
{
    // Resource files belong to another platform: there is none to open.
    zun::error("can't open %s", filename ? filename : "");
    return -1;
}

long xpcoll_copyentry(t_xpcentry *e, t_xpcoll *w)
{
    if (!e || !w)
        return -1;
    t_filehandle f = nullptr;
    long err = xpcoll_openentry(e->e_coll, e, &f);
    if (err)
        return err;
    const char *name = e->e_filename ? e->e_filename->s_name : "";
    bool added = false;
    if (e->e_restype) {
        t_handle h = nullptr;
        if (sysfile_readtohandle(f, &h) == 0 && h)
            added = xpcoll_addhandle(w, h, name, e->e_type, e->e_restype, e->e_resid, e->e_flags, e->e_moddate);
        sysmem_freehandle(h);
    } else {
        added = xpcoll_addfilehandle(w, name, f, e->e_type, e->e_moddate, e->e_flags);
    }
    sysfile_close(f);
    return added ? 0 : -1;
}

void xpcoll_duplicate(t_xpcoll *x, t_xpcoll *w)
{
    if (!x || !w)
        return;
    for (t_xpcentry *e : xpcoll_entries(x))
        xpcoll_copyentry(e, w);
}

long xpcoll_endwrite(t_xpcoll *w)
{
    if (!w)
        return -1;
    WriterState *st = state_of(w);
    if (!w->c_file)
        return st && st->error ? st->error : -1;
    if (!failed(w)) {
        long end = position(w);
        std::vector<unsigned char> header = header_chunk((uint32_t)end);
        std::vector<unsigned char> dir = directory_chunk(w);
        long err = end < 0 ? -1 : sysfile_setpos(w->c_file, SYSFILE_FROMSTART, 0);
        if (err)
            fail(w, err);
        else if (put(w, header.data(), (long)header.size()) &&
                 (err = sysfile_setpos(w->c_file, SYSFILE_FROMSTART, end)) != 0)
            fail(w, err);
        else if (put(w, dir.data(), (long)dir.size()) && (err = sysfile_seteof(w->c_file, end + (long)dir.size())) != 0)
            fail(w, err);
    }
    if (failed(w)) {
        long err = st && st->error ? st->error : -1;
        discard(w, st);
        return err;
    }
    long err = sysfile_close(w->c_file);
    w->c_file = nullptr;
    if (err) {
        zun::error("%s: error %ld writing file", name_of(w), err);
        if (st && !st->temp.empty()) {
            path_deletefile(st->temp.c_str(), st->folder);
            st->temp.clear();
        }
        return err;
    }
    return st ? install(w, st) : 0;
}

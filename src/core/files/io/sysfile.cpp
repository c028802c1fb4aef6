// File handles over disk files, pieces of disk files and memory, with the
// whole-file helpers (read all, spool copy) and the text reader and writer
// that convert line breaks and character sets.
#include "core/files/io/sysfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "core/kernel/base/charset.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/files/io/sysfile_internal.h"

namespace {

// What the handle field points to for a memory file made from a pointer:
// the caller's block and its size, since a pointer cannot be asked its size.
struct PtrBox {
    char *p;
    long size;
};

constexpr long k_chunk = 1024;

bool is_memory(t_filehandle f)
{
    return f->fs_memory != nullptr;
}

bool has(t_filehandle f, long flag)
{
    return (f->fs_flags & flag) != 0;
}

char *mem_bytes(t_filehandle f)
{
    if (has(f, SYSFILE_MEMPTR))
        return reinterpret_cast<PtrBox *>(f->fs_memory)->p;
    return *f->fs_memory;
}

long mem_capacity(t_filehandle f)
{
    if (has(f, SYSFILE_MEMPTR))
        return reinterpret_cast<PtrBox *>(f->fs_memory)->size;
    return sysmem_handlesize(f->fs_memory);
}

// Callers take 0 for success, so a failure that left errno at 0 is reported as -1.
long errno_code()
{
    return errno ? errno : -1;
}

t_filehandle record_new(long flags)
{
    auto *f = reinterpret_cast<t_filehandle>(sysmem_newptrclear(sizeof(t_filestruct)));
    if (!f)
        return nullptr;
    // 0 is a valid descriptor, so a record without one must hold -1 and not the cleared 0.
    f->fs_refnum = -1;
    f->fs_flags = (int32_t)flags;
    return f;
}

// Clamps a new position the way memory files and pieces do.
long clamp_position(t_filehandle f, long cur, long mode, long offset)
{
    long size = f->fs_size;
    switch (mode) {
    case SYSFILE_FROMSTART:
        return std::clamp(offset, 0L, size);
    case SYSFILE_FROMLEOF:
        // From the end, positive offsets count as 0: with size 100, -30 gives 70, +10 gives 100
        // and -200 gives 0.
        return std::max(size + std::min(offset, 0L), 0L);
    case SYSFILE_FROMMARK:
        if (cur >= size)
            return cur;
        return std::clamp(cur + offset, 0L, size);
    default:
        return cur;
    }
}

long mem_read(t_filehandle f, long *count, void *buf)
{
    // Cuts the request to what is left: size 100 at position 90 gives 10 of 20 bytes. The inner
    // max keeps the upper bound from falling below 0, which std::clamp requires. The end of memory
    // is no error: the result is 0 with a count of 0, where disk_read returns SYSFILE_ERR_EOF.
    long n = std::clamp(*count, 0L, (long)std::max(f->fs_size - f->fs_pos, 0));
    if (n > 0)
        std::memcpy(buf, mem_bytes(f) + f->fs_offset + f->fs_pos, (size_t)n);
    f->fs_pos += (int32_t)n;
    *count = n;
    return 0;
}

long mem_write(t_filehandle f, long *count, const void *buf)
{
    if (!has(f, SYSFILE_WRITEABLE)) {
        *count = 0;
        return -1;
    }
    long n = std::max(*count, 0L);
    if (f->fs_size - f->fs_pos < n) {
        if (has(f, SYSFILE_GROWABLE)) {
            long newsize = (long)f->fs_pos + n;
            if (newsize > INT32_MAX / 2 - f->fs_offset) {
                *count = 0;
                return -1;
            }
            // Resizes when the handle is too small, and then to twice the need, so that a run of
            // small writes seldom reallocates. At offset 0 and position 100, writing 50 bytes into
            // a handle of 120 makes it 300 with fs_size 150; free_memory trims the surplus on
            // close unless SYSFILE_LEAVEMEM is set.
            if (mem_capacity(f) < f->fs_offset + newsize
                && sysmem_resizehandle(f->fs_memory, (f->fs_offset + newsize) * 2) != 0) {
                *count = 0;
                return -1;
            }
            f->fs_size = (int32_t)newsize;
        } else {
            // Fixed memory takes what fits and still returns 0, so the caller must compare *count
            // with what it asked for.
            n = std::max(f->fs_size - f->fs_pos, 0);
        }
    }
    if (n > 0)
        std::memcpy(mem_bytes(f) + f->fs_offset + f->fs_pos, buf, (size_t)n);
    f->fs_pos += (int32_t)n;
    *count = n;
    return 0;
}

long disk_read(t_filehandle f, long *count, void *buf)
{
    long want = std::max(*count, 0L);
    *count = 0;
    // A piece ends where its window does, not at the end of the file: with offset 1000, size 500
    // and the descriptor at 1400, a request for 200 bytes is cut to 100.
    if (has(f, SYSFILE_SUBFILE)) {
        off_t cur = lseek(f->fs_refnum, 0, SEEK_CUR);
        if (cur < 0)
            return errno_code();
        long end = (long)f->fs_offset + f->fs_size;
        if (cur >= end)
            return SYSFILE_ERR_EOF;
        want = std::min(want, end - (long)cur);
    }
    long got = 0;
    // read may deliver less than asked, so it is repeated until the request is met or the file
    // ends. An interrupted call is tried again; another error returns with the bytes already read
    // in *count.
    while (got < want) {
        ssize_t r = ::read(f->fs_refnum, static_cast<char *>(buf) + got, (size_t)(want - got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            *count = got;
            return errno_code();
        }
        if (r == 0)
            break;
        got += r;
    }
    *count = got;
    return (got == 0 && want > 0) ? SYSFILE_ERR_EOF : 0;
}

long disk_write(t_filehandle f, long *count, const void *buf)
{
    long want = std::max(*count, 0L);
    *count = 0;
    if (has(f, SYSFILE_SUBFILE))
        return -1;
    long done = 0;
    while (done < want) {
        ssize_t r = ::write(f->fs_refnum, static_cast<const char *>(buf) + done, (size_t)(want - done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            *count = done;
            return r < 0 ? errno_code() : -1;
        }
        done += r;
    }
    *count = done;
    return 0;
}

void free_memory(t_filehandle f)
{
    if (has(f, SYSFILE_LEAVEMEM))
        return;
    // mem_write may have left the handle twice as large as its contents, so it is cut to the part
    // in use before it is freed or left to its owner. A pointer file has a PtrBox here, which must
    // not be resized as a handle.
    if (has(f, SYSFILE_GROWABLE) && !has(f, SYSFILE_MEMPTR))
        sysmem_resizehandle(f->fs_memory, (long)f->fs_offset + f->fs_size);
    // Handles are freed with the file unless they are external, and external ones on request;
    // sysfile_openhandle marks its handles external.
    bool owned = has(f, SYSFILE_FREEMEM) || !has(f, SYSFILE_EXTERNALMEM);
    if (has(f, SYSFILE_MEMPTR)) {
        // A pointer is always the caller's block: only an explicit request frees it.
        owned = has(f, SYSFILE_FREEMEM);
        // The box belongs to the file and is freed whether or not the block is; it holds the
        // block's address, so the block has to go first.
        auto *box = reinterpret_cast<PtrBox *>(f->fs_memory);
        if (owned)
            sysmem_freeptr(box->p);
        sysmem_freeptr(box);
        return;
    }
    if (owned)
        sysmem_freehandle(f->fs_memory);
}

// The break that the text flags choose, tested in their order.
std::string_view chosen_break(long flags)
{
    if (flags & TEXT_LB_NATIVE)
        return "\n";
    if (flags & TEXT_LB_MAC)
        return "\r";
    if (flags & TEXT_LB_PC)
        return "\r\n";
    return "\n";
}

// Replaces every "\r\n", lone "\r" and lone "\n" by the break. A "\r" at the
// end of one chunk pairs with a "\n" at the start of the next.
struct BreakConverter {
    std::string_view brk;
    // Set once a "\r" has already produced its break, so nothing needs flushing when the input
    // ends. One converter must serve the whole text, or a pair split between chunks would give two
    // breaks.
    bool pending_cr = false;

    void feed(const char *p, long n, std::string &out)
    {
        for (long i = 0; i < n; i++) {
            char c = p[i];
            if (pending_cr) {
                // Cleared before the test, so a "\r" swallows at most one "\n": "\r\n\n" gives two
                // breaks, and so does "\n\r", which is not a pair.
                pending_cr = false;
                if (c == '\n')
                    continue;
            }
            if (c == '\r') {
                out.append(brk);
                pending_cr = true;
            } else if (c == '\n') {
                out.append(brk);
            } else {
                out.push_back(c);
            }
        }
    }
};

constexpr std::string_view k_utf8_bom = "\xEF\xBB\xBF";

bool starts_with_bom(const char *text, long len)
{
    return std::string_view(text, (size_t)len).starts_with(k_utf8_bom);
}

void strip_bom(std::string &text)
{
    if (starts_with_bom(text.data(), (long)text.size()))
        text.erase(0, k_utf8_bom.size());
}

// Turns text of another character set into UTF-8; false when that fails.
bool to_utf8(std::string &text)
{
    t_symbol *enc = charset_whichencoding(text.data(), (long)text.size(), nullptr);
    t_symbol *utf8 = gensym("utf-8");
    if (enc == utf8) {
        strip_bom(text);
        return true;
    }
    t_charset_converter *conv = charset_converter_new(enc, utf8);
    if (!conv)
        return false;
    char *out = nullptr;
    long outlen = 0;
    t_err err = charset_converter_convert(conv, text.data(), (long)text.size(), &out, &outlen);
    charset_converter_free(conv);
    if (err != 0)
        return false;
    text.assign(out ? out : "", out ? (size_t)outlen : 0);
    sysmem_freeptr(out);
    strip_bom(text);
    return true;
}

long read_text_bytes(t_filehandle f, long limit, long flags, std::string &text)
{
    char buf[k_chunk];
    BreakConverter conv{chosen_break(flags)};
    // The limit counts bytes read, not text produced: with "\r\n" as the break the text can grow
    // to twice that.
    long left = limit;
    while (left > 0) {
        long n = std::min(left, k_chunk);
        long err = sysfile_read(f, &n, buf);
        if (n <= 0)
            return (err == 0 || err == SYSFILE_ERR_EOF) ? 0 : err;
        if (flags & TEXT_LB_MASK)
            conv.feed(buf, n, text);
        else
            text.append(buf, (size_t)n);
        left -= n;
    }
    return 0;
}

// Without line breaks to convert, the bytes go straight into the handle in
// one read: a UTF-8 file, the usual case, is not copied again, so a large
// document costs one buffer of its size rather than two. Text of another
// character set is converted as the chunked reader converts it. On failure
// the handle keeps its old size.
long read_text_direct(t_filehandle f, t_handle h, long size, long flags)
{
    const long old_size = sysmem_handlesize(h);
    const long terminator = (flags & TEXT_NULL_TERMINATE) ? 1 : 0;
    auto fail = [&] {
        sysmem_resizehandle(h, old_size);
        return -1L;
    };
    if (size < 0 || sysmem_resizehandle(h, size + terminator) != 0)
        return fail();
    long len = size;
    long err = sysfile_read(f, &len, *h);
    if (err && err != SYSFILE_ERR_EOF)
        return fail();
    if (!(flags & TEXT_ENCODING_USE_FILE)) {
        if (charset_whichencoding(*h, len, nullptr) == gensym("utf-8")) {
            if (starts_with_bom(*h, len)) {
                len -= (long)k_utf8_bom.size();
                std::memmove(*h, *h + k_utf8_bom.size(), (size_t)len);
            }
        } else {
            std::string text;
            try {
                text.assign(*h, (size_t)len);
                if (!to_utf8(text))
                    return fail();
            } catch (...) {
                return fail();
            }
            len = (long)text.size();
            if (sysmem_resizehandle(h, len + terminator) != 0)
                return fail();
            if (len > 0)
                std::memcpy(*h, text.data(), (size_t)len);
        }
    }
    // Drops the surplus of a short read or a removed mark, and keeps one byte for the terminator,
    // which counts in the handle's size.
    if (sysmem_resizehandle(h, len + terminator) != 0)
        return fail();
    if (terminator)
        (*h)[len] = 0;
    return 0;
}

}  // namespace

// The new file takes over the descriptor, and sysfile_close closes it unless SYSFILE_DONTCLOSE is
// set; on failure it stays with the caller. The flags masked out describe memory or a window,
// which a plain descriptor lacks.
long sysfile_openfd(int fd, long flags, t_filehandle *fh)
{
    if (!fh || fd < 0)
        return -1;
    *fh = record_new(flags & ~(SYSFILE_SUBFILE | SYSFILE_EXTERNALMEM | SYSFILE_MEMPTR));
    if (!*fh)
        return -1;
    (*fh)->fs_refnum = fd;
    return 0;
}

// The file works on the caller's handle itself, not on a copy. SYSFILE_EXTERNALMEM makes
// sysfile_close leave it allocated unless SYSFILE_FREEMEM is also given.
ZUN_EXTERN long sysfile_openhandle(t_handle h, long flags, t_filehandle *fh)
{
    if (!fh)
        return -1;
    *fh = nullptr;
    if (!h)
        return -1;
    t_filehandle f = record_new((flags | SYSFILE_EXTERNALMEM) & ~SYSFILE_MEMPTR);
    if (!f)
        return -1;
    f->fs_memory = h;
    f->fs_size = (int32_t)sysmem_handlesize(h);
    *fh = f;
    return 0;
}

ZUN_EXTERN long sysfile_openptrsize(char *p, long size, long flags, t_filehandle *fh)
{
    if (!fh)
        return -1;
    *fh = nullptr;
    // A growable pointer is refused because mem_write grows by resizing a handle, and fs_memory
    // here holds a PtrBox.
    if (!p || size < 0 || size > INT32_MAX || (flags & SYSFILE_GROWABLE))
        return -1;
    auto *box = reinterpret_cast<PtrBox *>(sysmem_newptr(sizeof(PtrBox)));
    t_filehandle f = box ? record_new(flags | SYSFILE_MEMPTR) : nullptr;
    if (!f) {
        sysmem_freeptr(box);
        return -1;
    }
    *box = {p, size};
    f->fs_memory = reinterpret_cast<t_handle>(box);
    f->fs_size = (int32_t)size;
    *fh = f;
    return 0;
}

ZUN_EXTERN long sysfile_close(t_filehandle f)
{
    if (!f)
        return -1;
    long err = 0;
    if (is_memory(f)) {
        free_memory(f);
        f->fs_memory = nullptr;
    } else if (!has(f, SYSFILE_DONTCLOSE) && f->fs_refnum >= 0) {
        if (::close(f->fs_refnum) != 0)
            err = errno_code();
    }
    // The owner hears "fclose" after the descriptor or memory has been dealt with but while the
    // record still exists, and must not keep the pointer. The lookup first leaves out owners
    // without such a method.
    if (f->fs_owner) {
        t_symbol *s = gensym("fclose");
        if (object_getmethod(f->fs_owner, s))
            object_method(f->fs_owner, s, f);
    }
    sysmem_freeptr(f);
    return err;
}

// sysfile_close calls the owner, so it must outlive the file or be cleared first by passing null.
ZUN_EXTERN long sysfile_setobject(t_filehandle f, t_object *owner)
{
    if (!f)
        return -1;
    f->fs_owner = owner;
    return 0;
}

// The pointer leads into the live memory, not to a copy; a later write that grows the file may
// move it.
ZUN_EXTERN long sysfile_getmemory(t_filehandle f, char **p, long *size)
{
    if (!f || !p || !size || !is_memory(f))
        return -1;
    *p = mem_bytes(f) + f->fs_offset;
    *size = f->fs_size;
    return 0;
}

ZUN_EXTERN long sysfile_read(t_filehandle f, long *count, void *buf)
{
    if (!f || !count || (!buf && *count > 0))
        return -1;
    return is_memory(f) ? mem_read(f, count, buf) : disk_read(f, count, buf);
}

ZUN_EXTERN long sysfile_write(t_filehandle f, long *count, const void *buf)
{
    if (!f || !count || (!buf && *count > 0))
        return -1;
    return is_memory(f) ? mem_write(f, count, buf) : disk_write(f, count, buf);
}

ZUN_EXTERN long sysfile_readnocache(t_filehandle f, long *count, void *buf)
{
    return sysfile_read(f, count, buf);
}

ZUN_EXTERN long sysfile_writenocache(t_filehandle f, long *count, const void *buf)
{
    return sysfile_write(f, count, buf);
}

// The position of a file's descriptor, from the start of the whole file.
static long descriptor_pos(t_filehandle f, long *pos)
{
    off_t cur = lseek(f->fs_refnum, 0, SEEK_CUR);
    if (cur < 0)
        return errno_code();
    *pos = (long)cur;
    return 0;
}

ZUN_EXTERN long sysfile_getpos(t_filehandle f, long *pos)
{
    if (!f || !pos)
        return -1;
    if (is_memory(f)) {
        *pos = f->fs_pos;
        return 0;
    }
    if (long err = descriptor_pos(f, pos))
        return err;
    if (has(f, SYSFILE_SUBFILE))
        *pos -= f->fs_offset;
    return 0;
}

ZUN_EXTERN long sysfile_setpos(t_filehandle f, long mode, long offset)
{
    if (!f)
        return -1;
    if (is_memory(f)) {
        f->fs_pos = (int32_t)clamp_position(f, f->fs_pos, mode, offset);
        return 0;
    }
    // Positions are clamped in the piece's own terms and then shifted. With offset 1000 and size
    // 500, -100 from the end becomes 400 and the descriptor goes to 1400.
    if (has(f, SYSFILE_SUBFILE)) {
        long cur = 0;
        long err = sysfile_getpos(f, &cur);
        if (err)
            return err;
        long pos = clamp_position(f, cur, mode, offset);
        return lseek(f->fs_refnum, (off_t)f->fs_offset + pos, SEEK_SET) < 0 ? errno_code() : 0;
    }
    // Indexed by mode, so the order must follow the mode constants. Unlike memory and pieces, a
    // whole disk file may be positioned past its end.
    static const int whence[] = {SEEK_CUR, SEEK_SET, SEEK_END, SEEK_CUR};
    if (mode < 0 || mode > 3)
        return -1;
    if (mode == SYSFILE_POS_NONE)
        return 0;
    return lseek(f->fs_refnum, (off_t)offset, whence[mode]) < 0 ? errno_code() : 0;
}

ZUN_EXTERN long sysfile_getrawpos(t_filehandle f, long *pos)
{
    if (!f || !pos)
        return -1;
    if (is_memory(f)) {
        *pos = (long)f->fs_offset + f->fs_pos;
        return 0;
    }
    return descriptor_pos(f, pos);
}

ZUN_EXTERN long sysfile_setrawpos(t_filehandle f, long pos)
{
    if (!f)
        return -1;
    if (is_memory(f)) {
        // Raw positions count from the start of the whole memory: with offset 100 and size 50, 120
        // becomes 20, and 500 stops at 50.
        f->fs_pos = (int32_t)std::clamp(pos - f->fs_offset, 0L, (long)f->fs_size);
        return 0;
    }
    return lseek(f->fs_refnum, (off_t)std::max(pos, 0L), SEEK_SET) < 0 ? errno_code() : 0;
}

ZUN_EXTERN long sysfile_geteof(t_filehandle f, long *size)
{
    if (!f || !size)
        return -1;
    if (is_memory(f) || has(f, SYSFILE_SUBFILE)) {
        *size = f->fs_size;
        return 0;
    }
    struct stat st;
    if (fstat(f->fs_refnum, &st) != 0)
        return errno_code();
    *size = (long)st.st_size;
    return 0;
}

ZUN_EXTERN long sysfile_seteof(t_filehandle f, long size)
{
    if (!f || size < 0)
        return -1;
    if (is_memory(f)) {
        // Memory is not reallocated here: the size can rise up to the block's capacity, and beyond
        // that the call fails. The position is pulled back when the end moves in front of it.
        if (mem_capacity(f) < (long)f->fs_offset + size)
            return -1;
        f->fs_size = (int32_t)size;
        f->fs_pos = std::min(f->fs_pos, f->fs_size);
        return 0;
    }
    if (has(f, SYSFILE_SUBFILE))
        return -1;
    return ftruncate(f->fs_refnum, (off_t)size) != 0 ? errno_code() : 0;
}

ZUN_EXTERN long sysfile_subfile(t_filehandle f, long offset, long size)
{
    // Comparing size with INT32_MAX - offset avoids adding first, and guarantees that the end,
    // offset + size, fits the 32-bit fields.
    if (!f || offset < 0 || size < 0 || offset > INT32_MAX || size > INT32_MAX - offset)
        return -1;
    // The offset counts from the start of the whole file, even when f is already a piece: a second
    // call replaces the window and does not nest.
    f->fs_flags |= SYSFILE_SUBFILE;
    f->fs_offset = (int32_t)offset;
    f->fs_size = (int32_t)size;
    f->fs_pos = 0;
    if (is_memory(f))
        return 0;
    return lseek(f->fs_refnum, (off_t)offset, SEEK_SET) < 0 ? errno_code() : 0;
}

ZUN_EXTERN long sysfile_readtoptr(t_filehandle f, char **p)
{
    if (!p)
        return -1;
    *p = nullptr;
    long size = 0;
    long err = sysfile_geteof(f, &size);
    if (err)
        return err;
    // At least 1 byte is requested, so an empty file also yields a block. The caller frees it, and
    // learns the length from sysfile_geteof.
    char *block = sysmem_newptr(std::max(size, 1L));
    if (!block)
        return -1;
    long n = size;
    // Reads from the current position while the block is sized for the whole file, so the file
    // should stand at its start.
    err = sysfile_read(f, &n, block);
    if (err && err != SYSFILE_ERR_EOF) {
        sysmem_freeptr(block);
        return err;
    }
    *p = block;
    return 0;
}

ZUN_EXTERN long sysfile_readtohandle(t_filehandle f, t_handle *h)
{
    if (!h)
        return -1;
    *h = nullptr;
    long size = 0;
    long err = sysfile_geteof(f, &size);
    if (err)
        return err;
    t_handle block = sysmem_newhandle(size);
    if (!block)
        return -1;
    long n = size;
    err = sysfile_read(f, &n, *block);
    if (err && err != SYSFILE_ERR_EOF) {
        sysmem_freehandle(block);
        return err;
    }
    *h = block;
    return 0;
}

ZUN_EXTERN long sysfile_spoolcopy(t_filehandle src, t_filehandle dst, long size)
{
    if (!src || !dst)
        return -1;
    // 0 or less means the size of the whole source; copying starts at its current position, so it
    // may end earlier.
    if (size <= 0) {
        long err = sysfile_geteof(src, &size);
        if (err)
            return err;
    }
    char buf[k_chunk];
    for (long left = size; left > 0;) {
        long n = std::min(left, k_chunk);
        // A failed read is no end of the source: the copy would be short.
        long err = sysfile_read(src, &n, buf);
        if (err && err != SYSFILE_ERR_EOF)
            return err;
        if (n <= 0)
            break;
        long wrote = n;
        err = sysfile_write(dst, &wrote, buf);
        if (err || wrote != n)
            return err ? err : -1;
        left -= n;
    }
    long pos = 0;
    long err = sysfile_getpos(dst, &pos);
    // The destination ends where the copy did, so longer old contents leave no tail behind.
    return err ? err : sysfile_seteof(dst, pos);
}

ZUN_EXTERN long sysfile_readtextfile(t_filehandle f, t_handle h, long maxlen, long flags)
{
    if (!f || !h)
        return -1;
    long size = 0;
    if (sysfile_geteof(f, &size) != 0)
        return -1;
    if (maxlen > 0)
        size = std::min(size, maxlen);
    if (!(flags & TEXT_LB_MASK))
        return read_text_direct(f, h, size, flags);
    std::string text;
    try {
        text.reserve((size_t)size);
        if (read_text_bytes(f, size, flags, text) != 0)
            return -1;
        if (!(flags & TEXT_ENCODING_USE_FILE) && !to_utf8(text))
            return -1;
    } catch (...) {
        return -1;
    }
    long len = (long)text.size();
    bool terminate = (flags & TEXT_NULL_TERMINATE) != 0;
    // On this path the handle is first touched here, after reading and conversion succeeded, so
    // earlier failures leave its old contents.
    if (sysmem_resizehandle(h, len + (terminate ? 1 : 0)) != 0)
        return -1;
    if (len > 0)
        std::memcpy(*h, text.data(), (size_t)len);
    if (terminate)
        (*h)[len] = 0;
    return 0;
}

ZUN_EXTERN long sysfile_writetextfile(t_filehandle f, t_handle h, long flags)
{
    if (!f || !h)
        return -1;
    long len = sysmem_handlesize(h);
    // One trailing zero, such as TEXT_NULL_TERMINATE adds on reading, is not written: the 6 bytes
    // of "hello" and its terminator give 5.
    if (len > 0 && (*h)[len - 1] == 0)
        len--;
    long err = 0;
    if (!(flags & TEXT_LB_MASK)) {
        long n = len;
        err = sysfile_write(f, &n, *h);
        if (err || n != len)
            return -1;
    } else {
        // Declared outside the loop so that a "\r" ending one chunk still pairs with a "\n"
        // opening the next. buf can reach twice the chunk size, or be empty when the chunk is just
        // that "\n".
        BreakConverter conv{chosen_break(flags)};
        std::string buf;
        for (long at = 0; at < len; at += k_chunk) {
            buf.clear();
            conv.feed(*h + at, std::min(k_chunk, len - at), buf);
            long n = (long)buf.size();
            err = sysfile_write(f, &n, buf.data());
            if (err || n != (long)buf.size())
                return -1;
        }
    }
    long pos = 0;
    if (sysfile_getpos(f, &pos) != 0)
        return -1;
    return sysfile_seteof(f, pos) != 0 ? -1 : 0;
}

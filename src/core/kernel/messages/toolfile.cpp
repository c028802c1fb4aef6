// Tool files: byte readers and writers over files and memory blocks. The
// binary message format reads and writes through them, and plug-ins use them
// for their own files. A file is read whole when it opens and replaced whole
// when written, through the file layer's hooks.
#include "core/kernel/messages/toolfile.h"
#include "core/kernel/seams/files_seam.h"
#include "core/kernel/messages/toolfile_internal.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Bytes gathered before a write reaches the data.
constexpr long k_buffer_size = 512;
// The furthest position a seek goes to: far beyond any data, and far enough
// from the largest long that positions never overflow.
constexpr long k_max_position = LONG_MAX / 4;

// The error of the last file that could not be opened or made.
std::atomic<long> s_openerror{0};

t_class *s_toolfile_class = nullptr;
std::once_flag s_class_once;

} // namespace

struct _toolfile {
    t_object t_ob;
    t_handle t_data;         // the bytes: the caller's block, or the tool file's own
    long t_end;              // end of the valid data
    long t_pos;              // where the next byte is read, or where the buffer goes
    char *t_name;            // the file's name (own copy) when on a file, else null
    short t_path;            // the file's folder
    uint32_t t_type;         // the type a new file gets
    char t_writing;          // 1 for a writer
    char t_onblock;          // 1 when the data is the caller's block
    char t_dirty;            // the file does not yet hold the data
    short t_error;           // the last write error
    long t_lockstate;        // the caller's block's lock state before reading
    long t_buffered;         // bytes waiting in t_buffer
    char t_buffer[k_buffer_size];
};

namespace {

// The one way tool files read a file: whole, into a new handle.
long file_read(const char *name, short path, t_handle *bytes, long *length)
{
    *bytes = nullptr;
    *length = 0;
    return kernel_readfile(name, path, bytes, length);
}

// The one way tool files write a file: replaced whole.
long file_write(const char *name, short path, const char *bytes, long length, uint32_t type)
{
    return kernel_writefile(name, path, bytes, length, type);
}

void make_class()
{
    // Tool files are made only by the calls below, never by name.
    t_class *c = class_new("", nullptr, as_method(toolfile_free), sizeof(t_toolfile), nullptr, 0);
    if (!c)
        return;
    class_register(gensym("nobox"), c);
    s_toolfile_class = c;
}

t_toolfile *toolfile_alloc()
{
    std::call_once(s_class_once, make_class);
    return s_toolfile_class ? (t_toolfile *)object_alloc(s_toolfile_class) : nullptr;
}

// Makes the data at least size bytes long, zeroing what is added.
bool data_reserve(t_toolfile *t, long size)
{
    long have = sysmem_handlesize(t->t_data);
    if (size <= have)
        return true;
    if (sysmem_resizehandle(t->t_data, size) != 0)
        return false;
    memset(*t->t_data + have, 0, (size_t)(size - have));
    return true;
}

// Moves the buffered bytes into the data at the current position.
void spill(t_toolfile *t)
{
    if (!t->t_buffered)
        return;
    long end = t->t_pos + t->t_buffered;
    if (!data_reserve(t, end)) {
        t->t_error = (short)ERR_OUT_OF_MEM;
        t->t_buffered = 0;
        return;
    }
    memcpy(*t->t_data + t->t_pos, t->t_buffer, (size_t)t->t_buffered);
    t->t_pos = end;
    if (end > t->t_end)
        t->t_end = end;
    t->t_buffered = 0;
    t->t_dirty = 1;
}

// Replaces the file with the data when it does not hold it yet.
void write_file(t_toolfile *t)
{
    if (!t->t_name || !t->t_dirty || t->t_error)
        return;
    long err = file_write(t->t_name, t->t_path, *t->t_data, t->t_end, t->t_type);
    if (err)
        t->t_error = (short)err;
    else
        t->t_dirty = 0;
}

bool readable(const t_toolfile *t)
{
    return t && !t->t_writing && t->t_data;
}

} // namespace

// ---- Making and freeing

namespace {

// A tool file on the named file, holding data (which it then owns).
t_toolfile *on_file(const char *name, short path, uint32_t type, t_handle data, long length)
{
    t_toolfile *t = data ? toolfile_alloc() : nullptr;
    size_t namesize = strlen(name) + 1;
    char *copy = t ? sysmem_newptr((long)namesize) : nullptr;
    if (!copy) {
        sysmem_freehandle(data);
        if (t)
            object_free(t);
        return nullptr;
    }
    memcpy(copy, name, namesize);
    t->t_data = data;
    t->t_end = length;
    t->t_name = copy;
    t->t_path = path;
    t->t_type = type;
    t->t_writing = type != 0;
    return t;
}

} // namespace

t_toolfile *toolfile_new(const char *name, short path, uint32_t type)
{
    if (!name)
        return nullptr;
    t_handle data = nullptr;
    long length = 0;
    // An existing file is emptied at once, as opening it for writing would.
    long err = type ? file_write(name, path, "", 0, type) : file_read(name, path, &data, &length);
    if (err) {
        s_openerror = err;
        return nullptr;
    }
    return on_file(name, path, type, type ? sysmem_newhandle(0) : data, length);
}

t_toolfile *toolfile_newreplacing(const char *name, short path, uint32_t type)
{
    if (!name || !type)
        return nullptr;
    t_toolfile *t = on_file(name, path, type, sysmem_newhandle(0), 0);
    if (t)
        t->t_dirty = 1;   // an empty write still makes the file
    return t;
}

long toolfile_openerror(void)
{
    return s_openerror;
}

namespace {

// A tool file on the caller's block.
t_toolfile *on_block(t_handle block, bool writing)
{
    t_toolfile *t = toolfile_alloc();
    if (!t)
        return nullptr;
    t->t_data = block;
    t->t_onblock = 1;
    t->t_writing = writing;
    return t;
}

} // namespace

t_toolfile *toolfile_fromhandle(t_handle block, long length)
{
    t_toolfile *t = block ? on_block(block, false) : nullptr;
    if (!t)
        return nullptr;
    t->t_end = std::max(0L, std::min(length, sysmem_handlesize(block)));
    t->t_lockstate = sysmem_lockhandle(block, 1);
    return t;
}

t_toolfile *toolfile_tohandle(t_handle block)
{
    if (!block || sysmem_resizehandle(block, 0) != 0)
        return nullptr;
    return on_block(block, true);
}

void toolfile_free(t_toolfile *t)
{
    if (!t)
        return;
    if (t->t_writing) {
        spill(t);
        write_file(t);
    } else if (t->t_onblock && t->t_data) {
        sysmem_lockhandle(t->t_data, t->t_lockstate & SYSMEM_HANDLE_LOCKED);
    }
    if (!t->t_onblock)
        sysmem_freehandle(t->t_data);
    t->t_data = nullptr;
    sysmem_freeptr(t->t_name);
    t->t_name = nullptr;
}

// ---- Reading

long toolfile_getc(t_toolfile *t)
{
    if (!readable(t))
        return -1;
    if (t->t_pos >= t->t_end)
        return -1;
    return (unsigned char)(*t->t_data)[t->t_pos++];
}

long toolfile_fread(t_toolfile *t, void *buffer, long n)
{
    if (!readable(t) || !buffer || n <= 0)
        return 0;
    long count = std::max(0L, std::min(n, t->t_end - t->t_pos));
    memcpy(buffer, *t->t_data + t->t_pos, (size_t)count);
    t->t_pos += count;
    return count;
}

namespace {

// Reads n values of size bytes, reversing each when the file's order is
// not the machine's.
template <typename T> long read_values(t_toolfile *t, T *values, long n, bool big_endian)
{
    if (!values || n <= 0)
        return 0;
    const bool swap = big_endian != (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__);
    long count = 0;
    for (; count < n; count++) {
        unsigned char bytes[sizeof(T)];
        if (toolfile_fread(t, bytes, (long)sizeof(T)) != (long)sizeof(T))
            break;
        if (swap)
            std::reverse(bytes, bytes + sizeof(T));
        memcpy(values + count, bytes, sizeof(T));
    }
    return count;
}

} // namespace

long toolfile_longfrombigendian(t_toolfile *t, int32_t *values, long n)
{
    return read_values(t, values, n, true);
}

long toolfile_shortfrombigendian(t_toolfile *t, int16_t *values, long n)
{
    return read_values(t, values, n, true);
}

long toolfile_longfromlittleendian(t_toolfile *t, int32_t *values, long n)
{
    return read_values(t, values, n, false);
}

long toolfile_shortfromlittleendian(t_toolfile *t, int16_t *values, long n)
{
    return read_values(t, values, n, false);
}

void toolfile_burp(t_toolfile *t)
{
    // Files are read whole when they open: the data is in memory already.
    (void)t;
}

void toolfile_freedata(t_toolfile *t)
{
    if (!t || t->t_onblock || t->t_writing)
        return;
    sysmem_freehandle(t->t_data);
    t->t_data = nullptr;
    t->t_end = 0;
    t->t_pos = 0;
}

long toolfile_check(t_toolfile *t, long version)
{
    (void)t;
    return version == 2 || version == 3 ? 0 : 1;
}

// ---- Writing

long toolfile_putc(t_toolfile *t, long byte)
{
    if (!t || !t->t_writing || t->t_error)
        return -1;
    if (t->t_buffered == k_buffer_size)
        spill(t);
    t->t_buffer[t->t_buffered++] = (char)byte;
    return t->t_error ? -1 : 0;
}

long toolfile_fwrite(t_toolfile *t, const void *bytes, long n)
{
    if (!bytes || n <= 0)
        return 0;
    auto *p = static_cast<const unsigned char *>(bytes);
    long count = 0;
    while (count < n && toolfile_putc(t, p[count]) == 0)
        count++;
    return count;
}

void toolfile_flush(t_toolfile *t)
{
    if (!t || !t->t_writing)
        return;
    spill(t);
    write_file(t);
}

// ---- Position and state

void toolfile_seek(t_toolfile *t, long position)
{
    if (!t)
        return;
    spill(t);
    t->t_pos = std::clamp(position, 0L, k_max_position);
}

long toolfile_tell(t_toolfile *t)
{
    return t ? t->t_pos + t->t_buffered : 0;
}

long toolfile_length(t_toolfile *t)
{
    if (!t)
        return 0;
    return t->t_buffered ? std::max(t->t_end, t->t_pos + t->t_buffered) : t->t_end;
}

short toolfile_error(t_toolfile *t)
{
    return t ? t->t_error : 0;
}

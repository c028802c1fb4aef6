// Reading sound-file headers: the chunk walks of AIFF/AIFC and WAVE, the
// fixed AU header, and Sound Designer II, whose resource fork Linux files do
// not have. A header is outside input: every read is checked against the
// file's size and stays inside its chunk, every chunk (empty ones too)
// advances the walk, and sizes the record cannot hold fail the parse.
#include "core/files/io/sndfile.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/files/io/filetype.h"
#include "core/files/paths/fileref.h"
#include "core/files/paths/path_file.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// The compression code for plain integer samples, and the value each record starts with.
constexpr t_fourcc k_none = FOURCC('N', 'O', 'N', 'E');

// An open file read at checked positions.
struct Input {
    // Borrowed: whoever opened the file closes it.
    t_filehandle f;
    int64_t size;

    bool read(int64_t pos, void *buf, int64_t n) const
    {
        // Written as n > size - pos because pos + n could overflow; pos is already known to lie
        // within 0 to size. In a file of 100 bytes, reading 8 at 96 fails, since only 4 are left.
        if (pos < 0 || n < 0 || pos > size || n > size - pos)
            return false;
        if (sysfile_setpos(f, SYSFILE_FROMSTART, (long)pos) != 0)
            return false;
        long count = (long)n;
        // A short read counts as a failure, so callers never work on a half-filled buffer.
        return sysfile_read(f, &count, buf) == 0 && count == n;
    }
};

bool input_of(t_filehandle f, Input &in)
{
    long eof = 0;
    // Rejects a null handle, a size that cannot be read and a negative one, so the parsers can
    // rely on size being zero or more.
    if (!f || sysfile_geteof(f, &eof) != 0 || eof < 0)
        return false;
    in = Input{f, eof};
    return true;
}

uint32_t be32(const unsigned char *p)
{
    // The casts come before the shifts: p[0] would be promoted to a signed int, which a byte of
    // 0x80 or more shifted by 24 does not fit.
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

uint16_t be16(const unsigned char *p)
{
    return (uint16_t)(p[0] << 8 | p[1]);
}

uint32_t le32(const unsigned char *p)
{
    return (uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
}

uint16_t le16(const unsigned char *p)
{
    return (uint16_t)(p[1] << 8 | p[0]);
}

t_fourcc code_of(const unsigned char *p)
{
    // Identifiers are read high byte first in WAVE files too, since they are text and not numbers.
    // That matches the order in which FOURCC codes are compared.
    return be32(p);
}

// A count the record's 32-bit fields can hold.
bool fits(int64_t v)
{
    return v >= 0 && v <= INT32_MAX;
}

// One chunk of a walk: where its body starts and how long it says it is.
struct Chunk {
    t_fourcc id;
    int64_t body;
    int64_t size;
    // Bodies of odd length are followed by a pad byte: a body at 20 with size 5 puts the next
    // chunk at 26. An empty chunk still moves the walk on, because body lies 8 bytes after the
    // header. In 64 bits the sum cannot wrap for any 32-bit size.
    int64_t next() const { return body + size + (size & 1); }
};

bool read_chunk(const Input &in, int64_t pos, bool big, Chunk &c)
{
    unsigned char h[8];
    if (!in.read(pos, h, 8))
        return false;
    // The size is taken unsigned and is only a claim so far; whoever reads the body must compare
    // it with the file.
    c = Chunk{code_of(h), pos + 8, big ? be32(h + 4) : le32(h + 4)};
    return true;
}

// The data a chunk says it holds, cut to what the file has.
int64_t data_within(const Input &in, int64_t offset, int64_t size)
{
    // A header may claim more than there is: at offset 44 with size 1000 in a file of 500 bytes,
    // the result is 456. An offset beyond the end gives 0.
    int64_t room = in.size - offset;
    return size < room ? size : (room > 0 ? room : 0);
}

void start_record(t_sndfileinfo *info)
{
    // Clears the inst and marker pointers too. aiff_parse fills only null slots, and read_by_type
    // hands it those of this very record, so the clearing has to come first. Copies still held by
    // the record must be released before it is used again.
    memset(info, 0, sizeof *info);
    info->comptype = k_none;
}

// ---- AIFF and AIFC

struct AiffState {
    // Stays 0 until a FORM chunk has been accepted, which is how aiff_parse detects chunks outside
    // a form.
    t_fourcc form = 0;
};

bool aiff_compression(const unsigned char *id, t_sndfileinfo *info)
{
    struct Kind {
        const char *id;
        t_fourcc comp;
        int32_t bytes;   // 0: keep 1 or 2, else 2
    };
    static const Kind k_kinds[] = {
        {"IN24", k_none, 3}, {"in24", k_none, 3}, {"IN32", k_none, 4}, {"in32", k_none, 4},
        {"FL32", FOURCC('F', 'L', '3', '2'), 4}, {"fl32", FOURCC('F', 'L', '3', '2'), 4},
        {"FL64", FOURCC('F', 'L', '6', '4'), 8}, {"fl64", FOURCC('F', 'L', '6', '4'), 8},
        {"ULAW", FOURCC('U', 'L', 'A', 'W'), 1}, {"ulaw", FOURCC('U', 'L', 'A', 'W'), 1},
        {"ALAW", FOURCC('A', 'L', 'A', 'W'), 1}, {"alaw", FOURCC('A', 'L', 'A', 'W'), 1},
        {"sowt", k_none, 2}, {"NONE", k_none, 0},
    };
    for (const Kind &k : k_kinds) {
        if (memcmp(id, k.id, 4) != 0)
            continue;
        info->comptype = k.comp;
        // A width in the table overrides the one derived from the bit count in the COMM chunk.
        if (k.bytes)
            info->sampsize = k.bytes;
        else if (info->sampsize != 1 && info->sampsize != 2)
            info->sampsize = 2;
        // "sowt" means byte-swapped samples. aiff_parse notices the cleared flag and carries it to
        // the end of its walk.
        if (!memcmp(id, "sowt", 4))
            info->bigendian = 0;
        return true;
    }
    // A compression not in the table fails the whole parse, because aiff_comm passes this on.
    return false;
}

bool aiff_comm(const Input &in, const Chunk &c, const AiffState &s, t_sndfileinfo *info)
{
    unsigned char b[24] = {};
    // The first 18 bytes are the same in both forms; the compression identifier follows at 18 to
    // 21. Anything behind it, such as the compression's name, is not needed.
    int64_t n = c.size < 24 ? c.size : 24;
    if (n < 18 || !in.read(c.body, b, n))
        return false;
    info->nchans = be16(b);
    info->frames = (int32_t)(be32(b + 2) & 0x7FFFFFFF);
    info->sampsize = be16(b + 6) / 8;
    double rate = aiff_extended80ToDouble(b + 8);
    // Written as a negated range so that a NaN is rejected as well. The upper bound is 2 to the
    // 31st, where the cast to int32_t would overflow.
    if (!(rate >= 0 && rate < 2147483648.0))
        return false;   // a rate beyond what the record holds
    info->sr = (int32_t)rate;
    // A plain AIFF chunk with an 18-byte body is complete here. An AIFC chunk of that length fails
    // below for want of an identifier, and a longer one in a plain AIFF is read as if it had one.
    if (c.size + 8 <= 26 && s.form != FOURCC('A', 'I', 'F', 'C'))
        return true;
    return n >= 22 && aiff_compression(b + 18, info);
}

// A copy of a whole chunk, at least minimum bytes, or null.
char *chunk_copy(const Input &in, const Chunk &c, int64_t minimum)
{
    int64_t total = c.size + 8;
    // Tested before the allocation, so a chunk that claims more than the file holds takes no
    // memory.
    if (c.size > in.size - c.body)
        return nullptr;
    // The copy includes the 8-byte chunk header, so offsets in it are 8 higher than in the body.
    // Cleared memory up to the minimum lets callers touch fixed fields of a short chunk. The
    // caller owns the result and releases it with sysmem_freeptr.
    char *p = sysmem_newptrclear((long)(total > minimum ? total : minimum));
    if (p && !in.read(c.body - 8, p, total)) {
        sysmem_freeptr(p);
        return nullptr;
    }
    return p;
}

void put_native32(char *p, uint32_t v)
{
    // memcpy, because the words in a chunk need not be aligned for their type.
    memcpy(p, &v, 4);
}

void put_native16(char *p, uint16_t v)
{
    memcpy(p, &v, 2);
}

// The marker chunk with its size, count, and each marker's identifier and
// position in native order; names are counted and padded to even length.
char *aiff_mark(const Input &in, const Chunk &c)
{
    char *p = chunk_copy(in, c, 272);
    if (!p)
        return nullptr;
    // A second view of the same memory. Each word is read in full before it is written back, so
    // the conversion can be done in place.
    auto *u = (unsigned char *)p;
    int64_t end = c.size + 8;
    put_native32(p + 4, be32(u + 4));
    if (end < 10)
        return p;
    uint16_t count = be16(u + 8);
    put_native16(p + 8, count);
    int64_t at = 10;
    // Seven bytes are the least a marker has: two for the identifier, four for the position, one
    // for the name's length. The second condition ends the loop when the count promises more
    // markers than the chunk has room for.
    for (uint16_t i = 0; i < count && at + 7 <= end; i++) {
        put_native16(p + at, be16(u + at));
        put_native32(p + at + 2, be32(u + at + 2));
        // The length byte belongs to the padded part: a name of 4 characters takes 1 + 4 bytes
        // plus 1 of padding, so the marker after the one at 10 starts at 22.
        int64_t name = 1 + u[at + 6];
        at += 6 + name + (name & 1);
    }
    return p;
}

// The instrument chunk with its size and the gain and sustain loop words in
// native order.
char *aiff_inst(const Input &in, const Chunk &c)
{
    char *p = chunk_copy(in, c, 28);
    if (!p)
        return nullptr;
    auto *u = (unsigned char *)p;
    put_native32(p + 4, be32(u + 4));
    // The fields at 8 to 13 are single bytes and need no conversion. The copy has at least 28
    // bytes, so these offsets exist even in a short chunk.
    for (int at = 14; at < 22; at += 2)
        put_native16(p + at, be16(u + at));
    return p;
}

// ---- WAVE

// The format tag a sub-format identifier stands for (1, 3, 6 or 7), or 0.
int subformat_tag(const unsigned char *guid, bool swapped)
{
    // A copy, so that the swaps leave the header alone and wave_fmt can try both orders on the
    // same bytes.
    unsigned char g[16];
    memcpy(g, guid, 16);
    // For files that store the identifier's first three fields high byte first: 00 00 00 01 00 00
    // 00 10 becomes 01 00 00 00 00 00 10 00, the order tested below.
    if (swapped) {
        std::swap(g[0], g[3]), std::swap(g[1], g[2]);
        std::swap(g[4], g[5]), std::swap(g[6], g[7]);
    }
    // Stored little-endian: data1 = tag, data2 = 0, data3 = 0x0010, then 80 00 00 AA 00 38 9B 71.
    static const unsigned char tail[10] = {0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    if (g[1] || g[2] || g[3] || g[4] || g[5] || memcmp(g + 6, tail, 10) != 0)
        return 0;
    return g[0] == 1 || g[0] == 3 || g[0] == 6 || g[0] == 7 ? g[0] : 0;
}

// Reads info->sampsize to tell variants of a tag apart, so the sample size must be stored before
// the call.
void wave_tag(int tag, t_sndfileinfo *info)
{
    switch (tag) {
    case 1:
        // WAVE files store 8-bit samples unsigned and wider ones signed, so a size of one byte
        // gets a code of its own.
        info->comptype = info->sampsize == 1 ? FOURCC('N', 'S', 'N', 'U') : k_none;
        break;
    case 3:
        info->comptype = info->sampsize == 8 ? FOURCC('F', 'L', '6', '4') : FOURCC('F', 'L', '3', '2');
        break;
    case 6:
        info->comptype = FOURCC('A', 'L', 'A', 'W');
        break;
    case 7:
        info->comptype = FOURCC('U', 'L', 'A', 'W');
        break;
    default:
        // An unknown format is marked and does not fail the parse; the sizes and rate in the
        // record remain usable.
        info->comptype = FOURCC('?', '?', '?', '?');
    }
}

bool wave_fmt(const Input &in, const Chunk &c, t_sndfileinfo *info)
{
    unsigned char b[44] = {};
    // The upper limit is the size of b, which the read below fills with c.size bytes; the lower
    // one covers the fields up to the bit count at 14.
    if (c.size > 44 || c.size < 16 || !in.read(c.body, b, c.size))
        return false;
    int tag = le16(b);
    info->nchans = le16(b + 2);
    uint32_t rate = le32(b + 4);
    if (!fits(rate))
        return false;
    info->sr = (int32_t)rate;
    info->sampsize = le16(b + 14) / 8;
    // With this tag the real format is in the 16-byte identifier at 24, so the chunk must reach 40
    // bytes. The usual byte order is tried first, then the swapped one. If neither matches, sub
    // stays 0 and the format counts as unknown.
    if (tag == 0xFFFE) {
        int sub = c.size >= 40 ? subformat_tag(b + 24, false) : 0;
        if (!sub && c.size >= 40)
            sub = subformat_tag(b + 24, true);
        wave_tag(sub, info);
    } else if (tag == 1 || tag == 3 || tag == 6 || tag == 7) {
        wave_tag(tag, info);
    } else {
        post("wave_parse: unknown WAVE_FORMAT_EXTENSIBLE SubFormat");
        wave_tag(0, info);
    }
    return true;
}

} // namespace

double aiff_extended80ToDouble(const unsigned char *b)
{
    int exponent = (b[0] & 0x7F) << 8 | b[1];
    uint64_t mantissa = (uint64_t)be32(b + 2) << 32 | be32(b + 6);
    double sign = b[0] & 0x80 ? -1.0 : 1.0;
    if (exponent == 0 && mantissa == 0)
        return sign * 0.0;
    if (exponent == 0x7FFF)
        return sign;
    // The mantissa holds its integer bit explicitly, hence the 63 on top of the exponent's bias of
    // 16383. For 44100 Hz the exponent is 0x400E and the mantissa 0xAC44 shifted left by 48: the
    // power is 16398 - 16383 - 63 = -48, which gives back 44100.
    return sign * std::ldexp((double)mantissa, exponent - 16383 - 63);
}

long aiff_parse(t_filehandle f, t_sndfileinfo *info, char **inst, char **marker)
{
    Input in;
    if (!info || !input_of(f, in))
        return -1;
    start_record(info);
    // Set before the walk because aiff_compression can only clear it; a flag still at 0 from
    // start_record would look like "sowt".
    info->bigendian = 1;
    AiffState s;
    bool sowt = false;
    for (int64_t pos = 0; pos + 8 <= in.size;) {
        Chunk c;
        if (!read_chunk(in, pos, true, c))
            break;
        if (c.id == FOURCC('F', 'O', 'R', 'M')) {
            unsigned char form[4];
            if (!in.read(c.body, form, 4))
                return -1;
            s.form = code_of(form);
            if (s.form != FOURCC('A', 'I', 'F', 'F') && s.form != FOURCC('A', 'I', 'F', 'C'))
                return -1;
            // Steps into the form instead of over it: with FORM at 0 the walk goes on at 12, with
            // the first chunk inside.
            pos = c.body + 4;
            continue;
        }
        if (!s.form)
            return -1;   // chunks outside a form
        if (c.id == FOURCC('C', 'O', 'M', 'M')) {
            if (!aiff_comm(in, c, s, info))
                return -1;
            sowt = sowt || !info->bigendian;
        } else if (c.id == FOURCC('S', 'S', 'N', 'D')) {
            // The body starts with two 32-bit words before the samples, hence the 8 taken off the
            // size and added to the offset.
            if (c.size < 8)
                return -1;
            if (c.body + 8 > in.size)
                break;   // cut off before its samples: the chunk fails
            info->offset = (int32_t)(c.body + 8 < INT32_MAX ? c.body + 8 : INT32_MAX);
            int64_t length = data_within(in, c.body + 8, c.size - 8);
            if (!fits(c.body + 8) || !fits(length))
                return -1;
            info->length = (int32_t)length;
        } else if (c.id == FOURCC('M', 'A', 'R', 'K') && marker && !*marker) {
            *marker = aiff_mark(in, c);
        } else if (c.id == FOURCC('I', 'N', 'S', 'T') && inst && !*inst) {
            *inst = aiff_inst(in, c);
        }
        pos = c.next();
    }
    info->bigendian = sowt ? 0 : 1;
    return s.form ? 0 : -1;
}

long au_parse(t_filehandle f, t_sndfileinfo *info)
{
    Input in;
    unsigned char h[24];
    if (!info || !input_of(f, in) || !in.read(0, h, 24))
        return -1;
    start_record(info);
    // The record is already reset at this point, so a file that is not AU leaves default values
    // behind and not those of an earlier file.
    if (memcmp(h, ".snd", 4) != 0)
        return -1;
    uint32_t offset = be32(h + 4), size = be32(h + 8), encoding = be32(h + 12);
    uint32_t rate = be32(h + 16), chans = be32(h + 20);
    if (offset < 24 || offset > in.size || !fits(offset) || !fits(rate) || !fits(chans))
        return -1;
    // A size of all ones means that the writer did not know it; the data then runs to the end of
    // the file.
    int64_t length = data_within(in, offset, size == 0xFFFFFFFF ? in.size - offset : (int64_t)size);
    // Indexed by the encoding number itself, so the first entry only fills the place of 0.
    static const struct {
        t_fourcc comp;
        int32_t bytes;
    } k_encodings[8] = {{0, 0},
                        {FOURCC('U', 'L', 'A', 'W'), 1},
                        {k_none, 1},
                        {k_none, 2},
                        {k_none, 3},
                        {k_none, 4},
                        {FOURCC('F', 'L', '3', '2'), 4},
                        {FOURCC('F', 'L', '6', '4'), 8}};
    // Other encodings leave sampsize at 0. This function still returns 0, but sndfile_info then
    // refuses the file.
    if (encoding >= 1 && encoding <= 7) {
        info->comptype = k_encodings[encoding].comp;
        info->sampsize = k_encodings[encoding].bytes;
    }
    info->offset = (int32_t)offset;
    info->length = (int32_t)length;
    info->sr = (int32_t)rate;
    info->nchans = (int32_t)chans;
    info->bigendian = 1;
    return 0;
}

long wave_parse(t_filehandle f, t_sndfileinfo *info)
{
    Input in;
    if (!info || !input_of(f, in))
        return -1;
    start_record(info);
    bool riff = false;
    for (int64_t pos = 0; pos + 8 <= in.size;) {
        Chunk c;
        if (!read_chunk(in, pos, false, c))
            break;
        if (c.id == FOURCC('R', 'I', 'F', 'F')) {
            unsigned char form[4];
            if (!in.read(c.body, form, 4) || memcmp(form, "WAVE", 4) != 0)
                return -1;
            riff = true;
            // Goes on with the chunks inside the form, as its own size is not needed to walk them.
            pos = c.body + 4;
            continue;
        }
        if (!riff)
            return -1;
        if (c.id == FOURCC('f', 'm', 't', ' ')) {
            if (!wave_fmt(in, c, info))
                return -1;
        } else if (c.id == FOURCC('d', 'a', 't', 'a')) {
            // The length is kept in bytes and not divided here, so "fmt " and "data" may come in
            // either order.
            int64_t length = data_within(in, c.body, c.size);
            if (!fits(c.body) || !fits(length))
                return -1;
            info->offset = (int32_t)c.body;
            info->length = (int32_t)length;
        }
        pos = c.next();
    }
    info->bigendian = 0;
    // A form without a "fmt " chunk passes here with sample size and channels at 0, which
    // sndfile_info turns down.
    return riff ? 0 : -1;
}

namespace {

// Linux files have no resource fork: a Sound Designer II file takes the
// defaults, with the warning.
long sd2_getinfo(t_filehandle f, const char *name, t_sndfileinfo *info)
{
    Input in;
    if (!input_of(f, in))
        return -1;
    start_record(info);
    if (!fits(in.size))
        return -1;
    // The whole file counts as samples, from offset 0. With the defaults below, 88200 bytes make
    // one second.
    info->length = (int32_t)in.size;
    info->sampsize = 2;
    info->sr = 44100;
    info->nchans = 1;
    info->bigendian = 1;
    post("sfgetinfo: warning %s does not appear to have valid SD2 resources. assuming %d channel, %f hz sampling rate",
         name, 1, 44100.0);
    return 0;
}

long read_by_type(t_filehandle f, const char *name, t_fourcc type, t_sndfileinfo *info)
{
    switch (type) {
    case FOURCC('.', 'W', 'A', 'V'):
    case FOURCC('W', 'A', 'V', 'E'):
        return wave_parse(f, info);
    case FOURCC('A', 'I', 'F', 'F'):
    case FOURCC('A', 'I', 'F', 'C'):
        // The chunk copies go into the record itself, so they belong to whoever holds it.
        return aiff_parse(f, info, &info->inst, &info->marker);
    case FOURCC('N', 'x', 'T', 'S'):
    case FOURCC('U', 'L', 'A', 'W'):
        return au_parse(f, info);
    case FOURCC('S', 'd', '2', 'f'):
        return sd2_getinfo(f, name, info);
    default:
        return -1;
    }
}

} // namespace

long sndfile_info(const char *name, short path, t_fourcc *type, t_sndfileinfo *info)
{
    if (!name || !type || !info)
        return -1;
    // Type 0 asks for detection, and the type found is written back to the caller. Any other value
    // is taken as given and picks the parser.
    if (*type == 0) {
        if (long err = getfiletype(name, path, type))
            return err;
    }
    t_filehandle f = nullptr;
    if (long err = path_opensysfile(name, path, &f, READ_PERM))
        return err;
    long err = read_by_type(f, name, *type, info);
    // Closed before the result is looked at, so the handle is released on failure too.
    sysfile_close(f);
    if (err)
        return err;
    info->filetype = *type;
    // Keeps the division below from dividing by zero, and catches headers that never stated a
    // sample format.
    if (!info->sampsize || !info->nchans)
        return -1;
    // Computed in 64 bits: an AU header may name a billion channels, and times 8 bytes that is
    // more than the record can hold.
    int64_t framesize = (int64_t)info->sampsize * info->nchans;
    if (!fits(framesize))
        return -1;
    info->framesize = (int32_t)framesize;
    // Replaces a count taken from the header with what the data really holds: 1002 bytes in frames
    // of 4 give 250, and the incomplete last frame is dropped.
    info->frames = (int32_t)(info->length / framesize);
    strncpy(info->name, name, 131);
    // strncpy writes no terminator when the name has 131 characters or more, so it is set here;
    // longer names are cut.
    info->name[131] = 0;
    return 0;
}

long soundfile_info(const char *name, short path, t_fourcc *type, t_sndfileinfo *info)
{
    return sndfile_info(name, path, type, info);
}

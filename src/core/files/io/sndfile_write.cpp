// Writing sound-file headers before recorded data: AIFF (AIFC when the
// samples are compressed or floating point), AU and WAVE, each in its byte
// order, at the file's position. Declared in sndfile.h.
#include "core/files/io/sndfile.h"

#include <cctype>
#include <cstdint>
#include <vector>

#include "core/files/io/filetype.h"
#include "core/kernel/base/ieee80.h"

namespace {

constexpr t_fourcc k_none = FOURCC('N', 'O', 'N', 'E');
constexpr t_fourcc k_fl32 = FOURCC('F', 'L', '3', '2');
constexpr t_fourcc k_fl64 = FOURCC('F', 'L', '6', '4');
constexpr t_fourcc k_ulaw = FOURCC('U', 'L', 'A', 'W');
constexpr t_fourcc k_alaw = FOURCC('A', 'L', 'A', 'W');

// A header being put together, then written whole.
struct Header {
    std::vector<unsigned char> bytes;

    void text(const char *four) { bytes.insert(bytes.end(), four, four + 4); }
    void code(t_fourcc c) { be32((uint32_t)c); }
    void be32(uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back((unsigned char)(v >> shift));
    }
    void be16(uint16_t v) { bytes.push_back((unsigned char)(v >> 8)), bytes.push_back((unsigned char)v); }
    void le32(uint32_t v)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back((unsigned char)(v >> shift));
    }
    void le16(uint16_t v) { bytes.push_back((unsigned char)v), bytes.push_back((unsigned char)(v >> 8)); }
    long write(t_filehandle f) const
    {
        long count = (long)bytes.size();
        return sysfile_write(f, &count, bytes.data());
    }
};

// The AIFC compression type: the known ones in lower case.
t_fourcc aifc_type(t_fourcc comp)
{
    // The OR sets bit 0x20 in each byte: 'F' 0x46 becomes 'f' 0x66, while '3' 0x33 has the bit
    // already and stays as it is, so 'FL32' becomes 'fl32'. Other codes pass unchanged.
    if (comp == k_ulaw || comp == k_alaw || comp == k_fl32 || comp == k_fl64)
        return comp | 0x20202020;   // four letters or digits: lower case them all
    return comp;
}

// The WAVE format tag of a compression.
uint16_t wave_format(t_fourcc comp)
{
    if (comp == k_fl32 || comp == k_fl64)
        return 3;
    return comp == k_alaw ? 6 : comp == k_ulaw ? 7 : 1;
}

} // namespace

long sf_aiff_writeheader(t_filehandle f, long databytes, long chans, long sampsize, long rate, t_fourcc comptype)
{
    bool aifc = comptype != k_none;
    // Unsigned multiplication wraps on oversized values where signed overflow would be undefined;
    // the test below then keeps a zero or negative product out of the division.
    long framebytes = (long)((uint64_t)chans * (uint64_t)sampsize);
    Header h;
    h.text("FORM");
    // Counts what follows this field: form type 4, COMM 8 + 18, SSND 8 + 8, together 46 before the
    // samples. AIFC adds 12 for FVER and 6 for the longer COMM, giving 64.
    h.be32((uint32_t)((uint64_t)databytes + (aifc ? 64 : 46)));
    h.text(aifc ? "AIFC" : "AIFF");
    if (aifc) {
        h.text("FVER");
        h.be32(4);
        h.be32(0xA2805140);
    }
    h.text("COMM");
    h.be32(aifc ? 24 : 18);
    h.be16((uint16_t)chans);
    // Frames, not samples: 4000 bytes of 16-bit stereo are 4000 / (2 * 2) = 1000.
    h.be32((uint32_t)(framebytes > 0 ? databytes / framebytes : 0));
    h.be16((uint16_t)(aifc ? 16 : (uint64_t)sampsize * 8));
    unsigned char rate80[10];
    double_to_ieee_80((double)rate, rate80);
    h.bytes.insert(h.bytes.end(), rate80, rate80 + 10);
    if (aifc) {
        h.code(aifc_type(comptype));
        h.be16(0);   // an empty counted name and its pad byte
    }
    h.text("SSND");
    h.be32((uint32_t)((uint64_t)databytes + 8));
    h.be32(0);
    h.be32(0);
    return h.write(f);
}

long sf_au_writeheader(t_filehandle f, long databytes, long chans, long sampsize, long rate, t_fourcc comptype)
{
    uint32_t encoding = 3;
    // The compression is tested before the width, so that 4-byte float samples get 6 and not the 5
    // of 32-bit integers. 16-bit integers keep the initial 3.
    if (comptype == k_fl64)
        encoding = 7;
    else if (comptype == k_ulaw)
        encoding = 1;
    else if (comptype == k_fl32)
        encoding = 6;
    else if (sampsize == 3)
        encoding = 4;
    else if (sampsize == 4)
        encoding = 5;
    else if (sampsize == 1)
        encoding = 2;
    Header h;
    h.text(".snd");
    // Position of the first sample: six 4-byte fields make 24, so a field added here must raise
    // it.
    h.be32(24);
    h.be32((uint32_t)databytes);
    h.be32(encoding);
    h.be32((uint32_t)rate);
    h.be32((uint32_t)chans);
    return h.write(f);
}

long sf_wave_writeheader(t_filehandle f, long databytes, long chans, long sampsize, long rate, t_fourcc comptype)
{
    bool extensible = chans > 2;
    uint16_t tag = wave_format(comptype);
    Header h;
    h.text("RIFF");
    // Bytes after this field: "WAVE" 4, the fmt chunk 8 + 20 and the head of the data chunk 8, so
    // 40; the extensible fmt chunk is 20 longer, so 60.
    h.le32((uint32_t)((uint64_t)databytes + (extensible ? 60 : 40)));
    h.text("WAVE");
    h.text("fmt ");
    h.le32(extensible ? 40 : 20);
    h.le16(extensible ? 0xFFFE : tag);
    h.le16((uint16_t)chans);
    h.le32((uint32_t)rate);
    // Unsigned products: a caller's oversized values wrap as the 32-bit fields do.
    h.le32((uint32_t)((uint64_t)rate * (uint64_t)chans * (uint64_t)sampsize));
    h.le16((uint16_t)((uint64_t)chans * (uint64_t)sampsize));
    h.le16((uint16_t)((uint64_t)sampsize * 8));
    if (!extensible) {
        h.le16(0);   // no extra bytes
        // Two more zero bytes bring the chunk to the 20 announced: 16 of common fields, 2 of extra
        // size, 2 here.
        h.le16(0);
    } else {
        // 22 bytes follow: valid bits 2, channel mask 4, sub-format 16.
        h.le16(22);
        h.le16((uint16_t)((uint64_t)sampsize * 8));
        // One speaker bit per channel: 6 channels give (1 << 6) - 1 = 0x3F. From 32 on the shift
        // would be undefined, so all bits are set.
        h.le32(chans >= 32 ? 0xFFFFFFFFu : (1u << chans) - 1);
        // The sub-format identifier: the tag, then the common tail.
        static const unsigned char tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                               0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        h.le16(tag);
        h.bytes.insert(h.bytes.end(), tail, tail + 14);
    }
    h.text("data");
    h.le32((uint32_t)databytes);
    return h.write(f);
}

// The container is picked by type alone, and comptype merely selects the coding inside it; 'ULAW'
// as a type means an AU file, whose samples may still be linear.
long sndfile_writeheader(t_filehandle f, t_fourcc type, long databytes, long chans, long sampsize, long rate,
                         t_fourcc comptype)
{
    switch (type) {
    case FOURCC('A', 'I', 'F', 'F'):
        return sf_aiff_writeheader(f, databytes, chans, sampsize, rate, comptype);
    case FOURCC('U', 'L', 'A', 'W'):
        return sf_au_writeheader(f, databytes, chans, sampsize, rate, comptype);
    case FOURCC('W', 'A', 'V', 'E'):
        return sf_wave_writeheader(f, databytes, chans, sampsize, rate, comptype);
    default:
        return -1;
    }
}

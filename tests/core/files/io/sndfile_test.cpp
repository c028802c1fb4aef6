// Sound-file headers: files that sox makes read with the rate, channels,
// sample size and frames soxi reports; the format's own corner cases (chunks
// out of order, AIFC "NONE" at 24 bits, an AU of unknown size, an unknown WAVE
// tag); hostile headers refused or cut to the file; and written headers of
// the right sizes that soxi and sndfile-info read back alike, encoding
// included.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/files/io/filetype.h"
#include "core/files/io/sndfile.h"
#include "core/files/io/sysfile.h"
#include "core/files/paths/path_file.h"
#include "core/kernel/memory/sysmem.h"
#include "console_capture.h"
#include "test_folder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The first line a command prints.
std::string first_line(const std::string &command)
{
    std::string out;
    // Error output is dropped and a command that prints nothing gives an empty string, which the
    // number helpers turn into 0 or -1.
    if (FILE *p = popen((command + " 2>/dev/null").c_str(), "r")) {
        char line[256];
        if (fgets(line, sizeof line, p))
            out = line;
        pclose(p);
    }
    // The line end is removed so that the text can be compared exactly, as with the encoding name
    // from soxi.
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

long soxi(const std::string &flag, const std::string &file)
{
    // atol gives 0 when soxi prints nothing, so callers check with have() that the tool is there
    // first.
    return atol(first_line("soxi " + flag + " '" + file + "'").c_str());
}

// A field of sndfile-info's report ("Sample Rate", "Frames", "Channels").
long sndfile_info_field(const std::string &field, const std::string &file)
{
    std::string line = first_line("sndfile-info '" + file + "' | grep '^" + field + " *:'");
    size_t colon = line.find(':');
    // A missing field gives -1, which can't be mistaken for a real rate, count or length.
    return colon == std::string::npos ? -1 : atol(line.c_str() + colon + 1);
}

// sndfile-info's "Format" word: the container in the high word, the
// encoding in the low word.
long sndfile_info_format(const std::string &file)
{
    std::string line = first_line("sndfile-info '" + file + "' | grep '^Format *:'");
    size_t colon = line.find(':');
    return colon == std::string::npos ? -1 : strtol(line.c_str() + colon + 1, nullptr, 16);
}

// The shell's "command -v" succeeds only if it can find the tool. Tests use this to skip, or to
// leave out the comparisons that need it.
bool have(const char *tool)
{
    return system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

Bytes read_bytes(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string &file, const Bytes &b)
{
    std::ofstream(file, std::ios::binary).write((const char *)b.data(), (std::streamsize)b.size());
}

// Writes the highest byte first: 0x01020304 at position 8 puts 01, 02, 03, 04 in bytes 8 to 11.
// The four bytes have to exist already, as nothing is appended.
void put_be32(Bytes &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (unsigned char)(v >> (24 - 8 * i));
}

class SndFile : public TestFolder {
protected:
    std::string file(const char *name) const { return root + "/" + name; }
    long info(const char *name, t_fourcc type, t_sndfileinfo &out)
    {
        // The type goes in through a pointer, so a copy protects the caller's value. The result is
        // cleared first, so the pointers that free_copies() passes on after a refused header don't
        // hold leftovers.
        t_fourcc t = type;
        out = t_sndfileinfo{};
        return sndfile_info(name, rootid, &t, &out);
    }
    // The instrument and marker data in a result belong to the caller, who frees them once after
    // each info().
    void free_copies(t_sndfileinfo &i)
    {
        sysmem_freeptr(i.inst);
        sysmem_freeptr(i.marker);
    }
};

constexpr t_fourcc k_aiff = FOURCC('A', 'I', 'F', 'F');
constexpr t_fourcc k_wave = FOURCC('W', 'A', 'V', 'E');
constexpr t_fourcc k_ulaw = FOURCC('U', 'L', 'A', 'W');

} // namespace

TEST_F(SndFile, SoxMadeFilesReadAsSoxiReadsThem)
{
    if (!have("sox") || !have("soxi"))
        GTEST_SKIP() << "sox is not installed (scripts/install-deps.sh installs it)";
    // The file name's suffix makes sox choose the container. The sample size is in bytes, so it is
    // multiplied by 8 before it is compared with soxi's bits.
    struct Case {
        const char *name;
        const char *sox_args;
        t_fourcc type;
        t_fourcc comp;
        int sampsize;
    };
    const Case cases[] = {
        {"a24.aiff", "-r 48000 -c 2 -b 24 -e signed-integer", k_aiff, FOURCC('N', 'O', 'N', 'E'), 3},
        {"f32.aifc", "-r 44100 -c 1 -b 32 -e floating-point", k_aiff, FOURCC('F', 'L', '3', '2'), 4},
        {"mu.au", "-r 8000 -c 1 -b 8 -e u-law", k_ulaw, FOURCC('U', 'L', 'A', 'W'), 1},
        {"four.wav", "-r 96000 -c 4 -b 16 -e signed-integer", k_wave, FOURCC('N', 'O', 'N', 'E'), 2},
        {"alaw.wav", "-r 8000 -c 1 -b 8 -e a-law", k_wave, FOURCC('A', 'L', 'A', 'W'), 1},
        {"u8.wav", "-r 22050 -c 2 -b 8 -e unsigned-integer", k_wave, FOURCC('N', 'S', 'N', 'U'), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = file(c.name);
        ASSERT_EQ(system(("sox -n " + std::string(c.sox_args) + " '" + path + "' synth 0.05 sine 440").c_str()), 0);
        t_sndfileinfo i;
        ASSERT_EQ(info(c.name, c.type, i), 0);
        EXPECT_EQ(i.sr, soxi("-r", path));
        EXPECT_EQ(i.nchans, soxi("-c", path));
        EXPECT_EQ(i.sampsize * 8, soxi("-b", path));
        EXPECT_EQ(i.frames, soxi("-s", path));
        EXPECT_EQ(i.comptype, c.comp);
        EXPECT_EQ(i.sampsize, c.sampsize);
        EXPECT_EQ(i.framesize, i.sampsize * i.nchans);
        // The sound data is the last thing in each of these files and has an even length, so no
        // padding follows and its end is the end of the file.
        EXPECT_EQ((size_t)i.offset + (size_t)i.length, read_bytes(path).size());
        EXPECT_STREQ(i.name, c.name);
        free_copies(i);
    }
}

TEST_F(SndFile, ChunkOrderAndUnknownSizesDoNotMatter)
{
    if (!have("sox"))
        GTEST_SKIP() << "sox is not installed";
    // An AIFF whose SSND comes before its COMM.
    ASSERT_EQ(system(("sox -n -r 44100 -c 1 -b 16 '" + file("plain.aiff") + "' synth 0.01 sine 440").c_str()), 0);
    Bytes b = read_bytes(file("plain.aiff"));
    t_sndfileinfo plain, swapped;
    ASSERT_EQ(info("plain.aiff", k_aiff, plain), 0);
    // Move the 26-byte COMM chunk to the end.
    size_t at = 12;
    while (at + 8 <= b.size() && std::string(b.begin() + (long)at, b.begin() + (long)at + 4) != "COMM")
        at += 8 + ((size_t)b[at + 4] << 24 | (size_t)b[at + 5] << 16 | (size_t)b[at + 6] << 8 | b[at + 7]);
    // This also stops the test if no COMM was found, because at is then too close to the end.
    ASSERT_LT(at + 26, b.size());
    // The copy is built from what precedes COMM, what follows it, and then the 26 bytes of COMM
    // itself: an 8-byte header and an 18-byte body.
    Bytes moved(b.begin(), b.begin() + (long)at);
    moved.insert(moved.end(), b.begin() + (long)at + 26, b.end());
    moved.insert(moved.end(), b.begin() + (long)at, b.begin() + (long)at + 26);
    write_bytes(file("swapped.aiff"), moved);
    ASSERT_EQ(info("swapped.aiff", k_aiff, swapped), 0);
    EXPECT_EQ(swapped.frames, plain.frames);
    EXPECT_EQ(swapped.sr, 44100);
    // With COMM gone from in front of them, the samples start 26 bytes earlier.
    EXPECT_EQ(swapped.offset, plain.offset - 26);

    // An AU whose data size is unknown takes the rest of the file.
    ASSERT_EQ(system(("sox -n -r 8000 -c 1 -e u-law '" + file("sized.au") + "' synth 0.01 sine 440").c_str()), 0);
    Bytes au = read_bytes(file("sized.au"));
    // Byte 8 of an AU header holds the data size, after the magic word and the data offset. All
    // ones means that the size is unknown.
    put_be32(au, 8, 0xFFFFFFFF);
    write_bytes(file("unknown.au"), au);
    t_sndfileinfo i;
    ASSERT_EQ(info("unknown.au", k_ulaw, i), 0);
    EXPECT_EQ((size_t)i.length, au.size() - (size_t)i.offset);
    // Mono u-law has one byte per frame, so the frame count has to come out the same as in the
    // file with a stated size.
    EXPECT_EQ(i.frames, soxi("-s", file("sized.au")));
}

TEST_F(SndFile, TheFormatsOwnCornerCases)
{
    // An AIFC of "NONE" at 24 bits is read as 2-byte samples.
    t_filehandle f = nullptr;
    ASSERT_EQ(path_createsysfile("none24.aifc", rootid, k_aiff, &f), 0);
    // 60 bytes are 10 frames of 2 channels at 3 bytes each. Only the header is written here; the
    // samples are added below.
    ASSERT_EQ(sf_aiff_writeheader(f, 60, 2, 3, 44100, FOURCC('N', 'O', 'N', 'E')), 0);
    sysfile_close(f);
    Bytes b = read_bytes(file("none24.aifc"));
    // Make it an AIFC with a "NONE" compression field, as another program writes it.
    Bytes aifc = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'I', 'F', 'C', 'C', 'O', 'M', 'M', 0, 0, 0, 24};
    aifc.insert(aifc.end(), b.begin() + 20, b.begin() + 38);   // the plain COMM's body
    // The compression type and two bytes for an empty name bring the COMM body from 18 to the 24
    // bytes its header states.
    aifc.insert(aifc.end(), {'N', 'O', 'N', 'E', 0, 0});
    aifc.insert(aifc.end(), b.begin() + 38, b.end());
    // Sixty zero bytes stand for the samples that the header announces, so the data isn't cut
    // short. The FORM size stays 0 and the file is still read.
    aifc.resize(aifc.size() + 60);
    write_bytes(file("none24.aifc"), aifc);
    t_sndfileinfo i;
    ASSERT_EQ(info("none24.aifc", k_aiff, i), 0);
    EXPECT_EQ(i.sampsize, 2);

    // A WAVE of format tag 2 is reported and gives "????".
    Bytes wav = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                 2, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0,
                 0, 0, 0, 0};
    write_bytes(file("adpcm.wav"), wav);
    ConsoleCapture console;
    // An unknown tag is not a failure: the call succeeds, and only the compression type and the
    // console line show it. The capture has to exist before this call.
    ASSERT_EQ(info("adpcm.wav", k_wave, i), 0);
    EXPECT_EQ(i.comptype, FOURCC('?', '?', '?', '?'));
    EXPECT_TRUE(console.contains(0, "wave_parse: unknown WAVE_FORMAT_EXTENSIBLE SubFormat"));

    // A Sound Designer II file takes the defaults, with the warning.
    write_bytes(file("take.sd2"), Bytes(400, 0));
    ASSERT_EQ(info("take.sd2", FOURCC('S', 'd', '2', 'f'), i), 0);
    EXPECT_EQ(i.sr, 44100);
    EXPECT_EQ(i.nchans, 1);
    // Without resources to describe it, the whole file counts as sound data.
    EXPECT_EQ(i.length, 400);
    EXPECT_TRUE(console.mentions(0, "does not appear to have valid SD2 resources"));
}

TEST_F(SndFile, HostileHeadersAreRefusedOrCutToTheFile)
{
    struct Case {
        const char *what;
        Bytes bytes;
        t_fourcc type;
        long result;
        int32_t length;
    };
    // One channel, 4 frames and 16 bits. In the rate, the exponent 0x400E is 15 above the bias
    // 0x3FFF, so the leading bits 0xAC44 stand for 44100.
    const Bytes comm = {'C', 'O', 'M', 'M', 0, 0, 0, 18, 0, 1, 0, 0, 0, 4, 0, 16,
                        0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    auto aiff = [&](Bytes rate, Bytes tail) {
        Bytes b = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'I', 'F', 'F'};
        Bytes c = comm;
        // The rate starts at byte 16 of the chunk, after the 8-byte header, the channels (2), the
        // frames (4) and the bits (2). Only its first four bytes are replaced.
        std::copy(rate.begin(), rate.end(), c.begin() + 16);
        b.insert(b.end(), c.begin(), c.end());
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    // The chunk claims 0x7FFFFFFF bytes but holds its two 4-byte fields and 4 bytes of samples, so
    // the length has to come out as 4.
    const Bytes big_ssnd = {'S', 'S', 'N', 'D', 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
    // Exponent 0x4030 is 49 above the bias, which puts the rate near 2 to the power 49, too large
    // for 32 bits, so it is refused. The empty ANNO chunk has to be stepped over; the SSND after
    // it has size 10, of which 8 are its fields and 2 are samples.
    const Case cases[] = {
        {"data past the end", aiff({0x40, 0x0E, 0xAC, 0x44}, big_ssnd), k_aiff, 0, 4},
        {"exponent 0x7FFF", aiff({0x7F, 0xFF, 0x80, 0}, big_ssnd), k_aiff, 0, 4},
        {"a rate past 32 bits", aiff({0x40, 0x30, 0x80, 0}, big_ssnd), k_aiff, -1, 0},
        {"a short COMM", {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'I', 'F', 'F', 'C', 'O', 'M', 'M', 0, 0, 0, 4, 0, 1, 0, 0},
         k_aiff, -1, 0},
        {"not a form", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'I', 'F', 'F'}, k_aiff, -1, 0},
        {"an empty chunk", aiff({0x40, 0x0E, 0xAC, 0x44}, {'A', 'N', 'N', 'O', 0, 0, 0, 0, 'S', 'S', 'N', 'D', 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9}),
         k_aiff, 0, 2},
        {"an AU offset past the end", {'.', 's', 'n', 'd', 0, 0, 1, 0, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0x1F, 0x40, 0, 0, 0, 1},
         k_ulaw, -1, 0},
        {"a WAVE fmt past 44 bytes", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 48, 0, 0, 0},
         k_wave, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(file("hostile"), c.bytes);
        t_sndfileinfo i;
        long r = info("hostile", c.type, i);
        // Any error code counts as a refusal, so each is turned into -1 before the comparison.
        EXPECT_EQ(r == 0 ? 0 : -1, c.result);
        if (r == 0) {
            EXPECT_EQ(i.length, c.length);
            EXPECT_LE((size_t)i.offset + (size_t)i.length, c.bytes.size());
        }
        free_copies(i);
    }
}

TEST_F(SndFile, WrittenHeadersHaveTheirSizesAndReadBackInOtherTools)
{
    bool tools = have("soxi") && have("sndfile-info");
    struct Case {
        const char *name;
        t_fourcc type;
        long chans, sampsize, rate;
        t_fourcc comp;
        size_t header;
        const char *sox_encoding;   // null: sox refuses the header
        long sndfile_subformat;     // the low word of sndfile-info's "Format"
    };
    // The AIFC header gives every compression a COMM sample size of 16 bits,
    // which sox refuses for "fl32"; sndfile-info reads it as 32-bit floats.
    const Case cases[] = {
        {"w.aiff", k_aiff, 2, 2, 44100, FOURCC('N', 'O', 'N', 'E'), 54, "Signed Integer PCM", 0x0002},
        {"w.aifc", k_aiff, 1, 4, 48000, FOURCC('F', 'L', '3', '2'), 72, nullptr, 0x0006},
        {"w.au", k_ulaw, 1, 1, 8000, FOURCC('U', 'L', 'A', 'W'), 24, "u-law", 0x0010},
        {"w.wav", k_wave, 2, 2, 22050, FOURCC('N', 'O', 'N', 'E'), 48, "Signed Integer PCM", 0x0002},
        {"w4.wav", k_wave, 4, 3, 96000, FOURCC('N', 'O', 'N', 'E'), 68, "Signed Integer PCM", 0x0003},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // For w4.wav this is 100 * 4 * 3 = 1200 bytes, which with its 68-byte header makes a file
        // of 1268.
        const long frames = 100, databytes = frames * c.chans * c.sampsize;
        t_filehandle f = nullptr;
        ASSERT_EQ(path_createsysfile(c.name, rootid, c.type, &f), 0);
        ASSERT_EQ(sndfile_writeheader(f, c.type, databytes, c.chans, c.sampsize, c.rate, c.comp), 0);
        std::vector<char> data((size_t)databytes, 0);
        long count = databytes;
        sysfile_write(f, &count, data.data());
        sysfile_close(f);
        // The exact total shows that the header has the expected size and that nothing was added
        // after the samples.
        EXPECT_EQ(read_bytes(file(c.name)).size(), c.header + (size_t)databytes);

        t_sndfileinfo i;
        ASSERT_EQ(info(c.name, c.type, i), 0);
        EXPECT_EQ(i.sr, c.rate);
        EXPECT_EQ(i.nchans, c.chans);
        EXPECT_EQ(i.frames, frames);
        EXPECT_EQ(i.comptype, c.comp);
        EXPECT_EQ((size_t)i.offset, c.header);
        // The checks with this program's own reader run everywhere; those below need both tools.
        if (!tools)
            continue;
        std::string path = file(c.name);
        if (c.sox_encoding) {
            EXPECT_EQ(soxi("-r", path), c.rate);
            EXPECT_EQ(soxi("-c", path), c.chans);
            EXPECT_EQ(soxi("-s", path), frames);
            EXPECT_EQ(first_line("soxi -e '" + path + "'"), c.sox_encoding);
        }
        EXPECT_EQ(sndfile_info_field("Sample Rate", path), c.rate);
        EXPECT_EQ(sndfile_info_field("Channels", path), c.chans);
        EXPECT_EQ(sndfile_info_field("Frames", path), frames);
        // The mask drops the container in the high word and leaves the encoding.
        EXPECT_EQ(sndfile_info_format(path) & 0xFFFF, c.sndfile_subformat);
    }
    // A type that has no header writer is refused with -1.
    EXPECT_EQ(sndfile_writeheader(nullptr, FOURCC('M', 'P', '3', ' '), 0, 1, 2, 44100, 0), -1);
}

TEST_F(SndFile, DamagedHeadersNeverReachOutsideTheFile)
{
    // Each written header, cut at every length and with every header byte
    // set to 0x00 and 0xFF, reads as refused or as samples inside the file.
    struct Case {
        t_fourcc type;
        long chans;
        t_fourcc comp;
    };
    const Case cases[] = {
        {k_aiff, 2, FOURCC('N', 'O', 'N', 'E')},
        {k_aiff, 1, FOURCC('U', 'L', 'A', 'W')},
        {k_ulaw, 1, FOURCC('U', 'L', 'A', 'W')},
        {k_wave, 6, FOURCC('F', 'L', '3', '2')},
    };
    long checked = 0;
    for (const Case &c : cases) {
        t_filehandle f = nullptr;
        ASSERT_EQ(path_createsysfile("damaged", rootid, c.type, &f), 0);
        ASSERT_EQ(sndfile_writeheader(f, c.type, 48, c.chans, 2, 44100, c.comp), 0);
        std::vector<char> data(48, 7);
        long count = 48;
        sysfile_write(f, &count, data.data());
        sysfile_close(f);
        const Bytes whole = read_bytes(file("damaged"));
        // The bytes are taken by value, so each trial has its own buffer, which lives until the
        // memory file over it is closed at the end. An ASSERT in here leaves only this trial.
        auto try_bytes = [&](Bytes b) {
            t_filehandle m = nullptr;
            ASSERT_EQ(sysfile_openptrsize((char *)b.data(), (long)b.size(), 0, &m), 0);
            t_sndfileinfo i;
            char *inst = nullptr, *marker = nullptr;
            // All three parsers get every input, whatever type it was written as, since a damaged
            // file may reach any of them.
            long results[3] = {aiff_parse(m, &i, &inst, &marker), 0, 0};
            // The offset and length count only if the parser accepted the header. They are checked
            // before the next parser runs, because all three fill the same i.
            bool inside = results[0] != 0 || (size_t)i.offset + (size_t)i.length <= b.size();
            results[1] = au_parse(m, &i);
            inside = inside && (results[1] != 0 || (size_t)i.offset + (size_t)i.length <= b.size());
            results[2] = wave_parse(m, &i);
            inside = inside && (results[2] != 0 || (size_t)i.offset + (size_t)i.length <= b.size());
            EXPECT_TRUE(inside) << "size " << b.size();
            sysmem_freeptr(inst);
            sysmem_freeptr(marker);
            sysfile_close(m);
            checked++;
        };
        // The cuts run from one byte to one short of the whole file, so some end inside the header
        // and others inside the samples.
        for (size_t n = 1; n < whole.size(); n++)
            try_bytes(Bytes(whole.begin(), whole.begin() + (long)n));
        // The last 48 bytes are samples, so this loop covers the header alone.
        for (size_t at = 0; at < whole.size() - 48; at++) {
            for (unsigned char v : {0x00, 0xFF}) {
                Bytes b = whole;
                b[at] = v;
                try_bytes(b);
            }
        }
    }
    // Guards against a loop that tried hardly anything. The plain AIFF case, with 54 bytes of
    // header and 48 of data, already gives 101 cuts and 108 changed bytes, 209 trials in all.
    EXPECT_GT(checked, 400);
}

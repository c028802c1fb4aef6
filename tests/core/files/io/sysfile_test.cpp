// File handles over memory, pieces of disk files and whole disk files; the
// text reader and writer; byte-order swaps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "core/kernel/base/byteorder.h"
#include "core/files/io/sysfile.h"
#include "core/kernel/memory/sysmem.h"
#include "core/files/io/sysfile_internal.h"

namespace {

// Every byte holds its own index, so a value read back tells which offset it came from: after a
// seek to 95, the first byte read must be 95.
t_handle handle_of(long size)
{
    t_handle h = sysmem_newhandleclear(size);
    for (long i = 0; i < size; i++)
        (*h)[i] = (char)i;
    return h;
}

// A disk file with the given contents, opened for reading and writing.
t_filehandle disk_file(const std::string &contents)
{
    std::string name = std::string(getenv("HOME")) + "/sysfile-XXXXXX";
    // mkstemp fills in the X's inside the string's own buffer, so the name must be a mutable
    // string, and the unlink below needs that changed name. Unlinking at once leaves the file
    // alive only through its descriptor, so nothing stays on disk even when a test stops early.
    int fd = mkstemp(name.data());
    unlink(name.c_str());
    EXPECT_EQ(write(fd, contents.data(), contents.size()), (ssize_t)contents.size());
    // The write left the offset at the end of the contents. Without this rewind the file would be
    // wrapped with its mark behind the data.
    lseek(fd, 0, SEEK_SET);
    t_filehandle f = nullptr;
    EXPECT_EQ(sysfile_openfd(fd, 0, &f), 0);
    return f;
}

// Moves the file's mark to the start and then past what it reads, so a caller must set the mark
// again before relying on it. It returns at most 4,096 bytes; the longest file checked through it
// has 1,031.
std::string disk_contents(t_filehandle f)
{
    sysfile_setpos(f, SYSFILE_FROMSTART, 0);
    std::string out(4096, 0);
    // The count goes in as the room in the buffer and comes back as the bytes really read, which
    // is what the string is then cut to.
    long n = (long)out.size();
    sysfile_read(f, &n, out.data());
    out.resize((size_t)n);
    return out;
}

}  // namespace

TEST(Sysfile, MemoryReadsAndWritesClampToTheWindow)
{
    t_handle h = handle_of(100);
    t_filehandle f = nullptr;
    ASSERT_EQ(sysfile_openhandle(h, SYSFILE_WRITEABLE, &f), 0);
    char buf[16];
    long n = 10;
    // Only bytes 95 to 99 are left of the 100, so a request for 10 succeeds with a count of 5. The
    // mark is then at 100 and the next read gives a count of 0.
    sysfile_setpos(f, SYSFILE_FROMSTART, 95);
    EXPECT_EQ(sysfile_read(f, &n, buf), 0);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(buf[0], 95);
    n = 10;
    sysfile_read(f, &n, buf);
    EXPECT_EQ(n, 0);

    sysfile_setpos(f, SYSFILE_FROMSTART, 95);
    n = 10;
    // Without SYSFILE_GROWABLE the write takes the 5 bytes that fit and still returns 0. A caller
    // learns of the missing 5 only by comparing n with what it asked for.
    EXPECT_EQ(sysfile_write(f, &n, "abcdefghij"), 0);
    EXPECT_EQ(n, 5);
    long size = 0;
    sysfile_geteof(f, &size);
    EXPECT_EQ(size, 100);
    EXPECT_EQ(std::string(*h + 95, 5), "abcde");
    sysfile_close(f);
    // The caller's handle outlives the file.
    EXPECT_EQ(sysmem_handlesize(h), 100);
    sysmem_freehandle(h);
}

TEST(Sysfile, GrowableMemoryGrowsAndIsCutToSizeOnClose)
{
    t_handle h = handle_of(100);
    t_filehandle f = nullptr;
    ASSERT_EQ(sysfile_openhandle(h, SYSFILE_WRITEABLE | SYSFILE_GROWABLE, &f), 0);
    sysfile_setpos(f, SYSFILE_FROMSTART, 95);
    long n = 10;
    // Writing 10 bytes at 95 needs 105 bytes in all. The handle grows to 210, twice the need,
    // while the file's end is 105. While the file is open the handle's size is therefore not the
    // length of the data; closing cuts it to 105.
    EXPECT_EQ(sysfile_write(f, &n, "abcdefghij"), 0);
    EXPECT_EQ(n, 10);
    long size = 0;
    sysfile_geteof(f, &size);
    EXPECT_EQ(size, 105);
    EXPECT_EQ(sysmem_handlesize(h), 210);
    sysfile_close(f);
    EXPECT_EQ(sysmem_handlesize(h), 105);
    EXPECT_EQ(std::string(*h + 95, 10), "abcdefghij");
    sysmem_freehandle(h);
}

TEST(Sysfile, MemoryRefusesWhatItMayNotDo)
{
    t_handle h = handle_of(100);
    t_filehandle f = nullptr;
    ASSERT_EQ(sysfile_openhandle(h, 0, &f), 0);
    long n = 4;
    // Opened with no flags, the file refuses the write outright and sets the count to 0, unlike a
    // writeable one, which takes what fits.
    EXPECT_EQ(sysfile_write(f, &n, "abcd"), -1);
    EXPECT_EQ(n, 0);
    // The end may not move past the 100 bytes that exist, but moving it back is allowed even
    // without the write flag. The mark at 80 would then lie beyond the new end, so it is pulled
    // back to 50.
    EXPECT_EQ(sysfile_seteof(f, 101), -1);
    sysfile_setpos(f, SYSFILE_FROMSTART, 80);
    EXPECT_EQ(sysfile_seteof(f, 50), 0);
    long pos = 0;
    sysfile_getpos(f, &pos);
    EXPECT_EQ(pos, 50);
    sysfile_close(f);
    sysmem_freehandle(h);

    char block[8];
    // A block given by plain pointer cannot be opened as growable. The refusal also sets f to
    // null, so the value from the first half of the test does not survive the failed open.
    EXPECT_EQ(sysfile_openptrsize(block, 8, SYSFILE_GROWABLE, &f), -1);
    EXPECT_EQ(f, nullptr);
}

TEST(Sysfile, PointerFileFreesOnlyItsPointingBlock)
{
    char *p = sysmem_newptr(32);
    std::memset(p, 'x', 32);
    t_filehandle f = nullptr;
    // The file works directly in the caller's block: three bytes written at the start turn "xxxx"
    // into "abcx" without any copying back on close.
    ASSERT_EQ(sysfile_openptrsize(p, 32, SYSFILE_WRITEABLE, &f), 0);
    long n = 3;
    sysfile_write(f, &n, "abc");
    sysfile_close(f);
    EXPECT_EQ(std::string(p, 4), "abcx");   // still the caller's, still readable
    EXPECT_EQ(sysmem_ptrsize(p), 32);
    sysmem_freeptr(p);
}

TEST(Sysfile, MemoryPositionsClampByMode)
{
    // Each case seeks to start, then applies mode and offset to a file of 100 bytes.
    // SYSFILE_FROMLEOF adds the offset to the size: -10 gives 90, and 5 gives 105, cut to 100.
    // SYSFILE_FROMMARK adds it to the mark: 90 + 20 is cut to 100, and 10 - 20 is raised to 0.
    // SYSFILE_POS_NONE ignores the offset.
    struct Case {
        long start, mode, offset, expected;
    } cases[] = {
        {0, SYSFILE_FROMSTART, 150, 100},
        {0, SYSFILE_FROMSTART, -3, 0},
        {0, SYSFILE_FROMLEOF, 5, 100},
        {0, SYSFILE_FROMLEOF, -500, 0},
        {0, SYSFILE_FROMLEOF, -10, 90},
        {90, SYSFILE_FROMMARK, 20, 100},
        {10, SYSFILE_FROMMARK, -20, 0},
        {100, SYSFILE_FROMMARK, -10, 100},   // at the end nothing moves
        {40, SYSFILE_POS_NONE, 7, 40},
    };
    t_handle h = handle_of(100);
    for (const Case &c : cases) {
        t_filehandle f = nullptr;
        ASSERT_EQ(sysfile_openhandle(h, 0, &f), 0);
        sysfile_setpos(f, SYSFILE_FROMSTART, c.start);
        sysfile_setpos(f, c.mode, c.offset);
        // No case expects -1, so a sysfile_getpos that stored nothing would fail the comparison.
        long pos = -1;
        sysfile_getpos(f, &pos);
        EXPECT_EQ(pos, c.expected) << "from " << c.start << " mode " << c.mode << " offset " << c.offset;
        sysfile_close(f);
    }
    sysmem_freehandle(h);
}

TEST(Sysfile, PieceOfDiskFileIsReadOnlyAndRelative)
{
    std::string data;
    for (int i = 0; i < 100; i++)
        data.push_back((char)i);
    t_filehandle f = disk_file(data);
    // The piece starts at byte 10 and is 20 bytes long, so it covers values 10 to 29. From here
    // on, positions and the end of file count from the start of the piece.
    ASSERT_EQ(sysfile_subfile(f, 10, 20), 0);
    char buf[64];
    long n = 30;
    EXPECT_EQ(sysfile_read(f, &n, buf), 0);
    EXPECT_EQ(n, 20);
    EXPECT_EQ(buf[0], 10);
    EXPECT_EQ(buf[19], 29);
    n = 5;
    // A read that gets some bytes returns 0 even when it falls short, as 20 of 30 did above. Only
    // with nothing left does this disk file return SYSFILE_ERR_EOF.
    EXPECT_EQ(sysfile_read(f, &n, buf), SYSFILE_ERR_EOF);
    EXPECT_EQ(n, 0);
    n = 2;
    // The descriptor beneath allows writing; the refusal comes from the file being a piece.
    EXPECT_EQ(sysfile_write(f, &n, "xy"), -1);
    long size = 0, pos = 0, raw = 0;
    sysfile_geteof(f, &size);
    EXPECT_EQ(size, 20);
    // Five before the end of 20 is position 15 in the piece. The raw position adds the piece's
    // start of 10, giving 25 in the whole file.
    sysfile_setpos(f, SYSFILE_FROMLEOF, -5);
    sysfile_getpos(f, &pos);
    sysfile_getrawpos(f, &raw);
    EXPECT_EQ(pos, 15);
    EXPECT_EQ(raw, 25);
    sysfile_setpos(f, SYSFILE_FROMSTART, 500);
    sysfile_getpos(f, &pos);
    EXPECT_EQ(pos, 20);
    sysfile_close(f);
}

TEST(Sysfile, SpoolCopyTruncatesLongerDestinationAndReportsShortWrites)
{
    t_filehandle src = disk_file("short");
    t_filehandle dst = disk_file("a much longer old text");
    // The destination holds more bytes than the source, so the copy must also move its end.
    // Writing alone would leave "short" followed by the tail of the old text.
    EXPECT_EQ(sysfile_spoolcopy(src, dst, 0), 0);
    EXPECT_EQ(disk_contents(dst), "short");
    sysfile_close(dst);

    // A destination that cannot take everything is not reported as a copy.
    char room[3];
    t_filehandle small = nullptr;
    // A fixed memory file takes 3 of the 5 bytes and returns 0 from the write. The copy can notice
    // the loss only by comparing counts, not by the write's result.
    ASSERT_EQ(sysfile_openptrsize(room, 3, SYSFILE_WRITEABLE, &small), 0);
    sysfile_setpos(src, SYSFILE_FROMSTART, 0);
    EXPECT_NE(sysfile_spoolcopy(src, small, 0), 0);
    sysfile_close(small);
    sysfile_close(src);
}

TEST(Sysfile, TextReaderConvertsLineBreaksAcrossChunks)
{
    // The "\r\n" pair straddles the 1,024-byte chunk boundary.
    const std::string line(1023, 'x');
    // The 1,023 x's fill bytes 0 to 1022, so "\r" is the last byte of the first chunk and "\n" the
    // first of the second. The reader has to remember the "\r" between chunks, or the pair would
    // come out as two breaks. The lone "\r" after b must become a break too.
    std::string body = line + "\r\nb\rc\n";
    t_filehandle f = disk_file(body);
    t_handle h = sysmem_newhandle(0);
    // The terminator is counted in the handle's size, which is why the expected text ends in an
    // explicit null character.
    ASSERT_EQ(sysfile_readtextfile(f, h, 0, TEXT_LB_UNIX | TEXT_NULL_TERMINATE), 0);
    std::string text(*h, (size_t)sysmem_handlesize(h));
    EXPECT_EQ(text, line + "\nb\nc\n" + std::string(1, '\0'));
    sysfile_close(f);

    t_filehandle out = disk_file("old contents that are longer than the new");
    // The handle still ends in that null, yet the file must not: the writer leaves the terminator
    // out while turning each "\n" into "\r\n".
    ASSERT_EQ(sysfile_writetextfile(out, h, TEXT_LB_PC), 0);
    EXPECT_EQ(disk_contents(out), line + "\r\nb\r\nc\r\n");
    sysfile_close(out);
    sysmem_freehandle(h);
}

TEST(Sysfile, TextReaderDropsByteOrderMarkAndConvertsOtherSets)
{
    // The expected text has no terminator because no case asks for one. With no flags a UTF-8 byte
    // order mark is dropped, while TEXT_ENCODING_USE_FILE keeps it. The byte 0x8E alone is not
    // valid UTF-8, so that text is converted and grows by one byte.
    struct Case {
        std::string file;
        long flags;
        std::string expected;
    } cases[] = {
        {"\xEF\xBB\xBFhello", 0, "hello"},
        {"\xEF\xBB\xBFhello", TEXT_ENCODING_USE_FILE, "\xEF\xBB\xBFhello"},
        {"a\r\nb", 0, "a\r\nb"},                       // no break flag: bytes as they are
        {"caf\x8E", 0, "caf\xC3\xA9"},                 // Mac Roman e-acute
        {"", TEXT_LB_UNIX, ""},
    };
    for (const Case &c : cases) {
        t_filehandle f = disk_file(c.file);
        t_handle h = sysmem_newhandle(0);
        ASSERT_EQ(sysfile_readtextfile(f, h, 0, c.flags), 0);
        EXPECT_EQ(std::string(*h, (size_t)sysmem_handlesize(h)), c.expected) << c.file;
        sysmem_freehandle(h);
        sysfile_close(f);
    }
}

TEST(Sysfile, TextReaderTakesUnconvertedTextWhole)
{
    // Several chunks of UTF-8 with a character across every boundary.
    std::string body;
    // The piece is 6 bytes long, so the loop stops at 834 copies, or 5,004 bytes. The first
    // 1,024-byte boundary falls between the two bytes of the accented letter, at offsets 1023 and
    // 1024.
    while (body.size() < 5000)
        body += "caf\xC3\xA9 ";
    struct Case {
        std::string file;
        // Zero means no limit. The terminator comes on top of the limit: 996 bytes of text, which
        // is 166 whole pieces, give a handle of 997.
        long maxlen;
        long flags;
        std::string expected;
    } cases[] = {
        {"\xEF\xBB\xBF" + body, 0, TEXT_NULL_TERMINATE, body + std::string(1, '\0')},
        {body, 0, 0, body},
        {body, 996, TEXT_NULL_TERMINATE, body.substr(0, 996) + std::string(1, '\0')},   // whole characters
        {"", 0, TEXT_NULL_TERMINATE, std::string(1, '\0')},
    };
    for (const Case &c : cases) {
        t_filehandle f = disk_file(c.file);
        t_handle h = sysmem_newhandle(0);
        ASSERT_EQ(sysfile_readtextfile(f, h, c.maxlen, c.flags), 0);
        EXPECT_EQ(std::string(*h, (size_t)sysmem_handlesize(h)), c.expected) << c.file.size();
        sysmem_freehandle(h);
        sysfile_close(f);
    }

    // From memory, and from a descriptor that cannot be read, which leaves
    // the handle as it was.
    t_handle text = sysmem_newhandle((long)body.size());
    std::memcpy(*text, body.data(), body.size());
    t_filehandle m = nullptr;
    ASSERT_EQ(sysfile_openhandle(text, 0, &m), 0);
    // The handle starts with 3 bytes to show that the reader replaces what was there and sizes the
    // handle to the text, rather than adding to it.
    t_handle h = sysmem_newhandle(3);
    ASSERT_EQ(sysfile_readtextfile(m, h, 0, 0), 0);
    EXPECT_EQ(std::string(*h, (size_t)sysmem_handlesize(h)), body);
    sysfile_close(m);
    sysmem_freehandle(text);

    std::string name = std::string(getenv("HOME")) + "/sysfile-writeonly";
    // A write-only descriptor opens and wraps normally but fails on read, so the error arises
    // inside the text reader and not at opening.
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "abc", 3), 3);
    t_filehandle w = nullptr;
    ASSERT_EQ(sysfile_openfd(fd, 0, &w), 0);
    // The handle holds 5,004 bytes from the read before. Setting a known size first is what lets
    // the check after the failure show that it was left alone.
    sysmem_resizehandle(h, 3);
    EXPECT_EQ(sysfile_readtextfile(w, h, 0, 0), -1);
    EXPECT_EQ(sysmem_handlesize(h), 3);
    sysfile_close(w);
    unlink(name.c_str());
    sysmem_freehandle(h);
}

TEST(Sysfile, TextReaderHonoursMaximumLength)
{
    t_filehandle f = disk_file("abcdefgh");
    t_handle h = sysmem_newhandle(0);
    ASSERT_EQ(sysfile_readtextfile(f, h, 3, 0), 0);
    EXPECT_EQ(std::string(*h, (size_t)sysmem_handlesize(h)), "abc");
    sysmem_freehandle(h);
    sysfile_close(f);
}

TEST(ByteOrder, SwapsReverseBytes)
{
    unsigned char b16[] = {1, 2}, b32[] = {1, 2, 3, 4}, b64[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The swap works in place and returns the pointer it was given.
    EXPECT_EQ(swap_pointer_16(b16), b16);
    EXPECT_EQ(b16[0], 2);
    swap_pointer_32(b32);
    EXPECT_EQ(std::memcmp(b32, "\x04\x03\x02\x01", 4), 0);
    swap_pointer_64(b64);
    EXPECT_EQ(std::memcmp(b64, "\x08\x07\x06\x05\x04\x03\x02\x01", 8), 0);
    unsigned char copy[8];
    // The array was already reversed in place, so its last byte is 1 and swapping it again into
    // the copy puts 1 first. The 32-bit and 16-bit copies below rely on the earlier swaps in the
    // same way.
    swap_pointer_64_copy(b64, copy);
    EXPECT_EQ(copy[0], 1);
    swap_pointer_32_copy(b32, copy);
    EXPECT_EQ(copy[0], 1);
    swap_pointer_16_copy(b16, copy);
    EXPECT_EQ(copy[0], 1);

    const unsigned char one_f[] = {0x3F, 0x80, 0, 0};                  // 1.0f big-endian
    const unsigned char half_d[] = {0x3F, 0xE0, 0, 0, 0, 0, 0, 0};     // 0.5 big-endian
    EXPECT_EQ(swap_pointer_32_to_float32(one_f), 1.0f);
    EXPECT_EQ(swap_pointer_64_to_float64(half_d), 0.5);
    // Swapped, 3.25f (0x40500000) becomes 0x00005040, a subnormal number. The round trip holds
    // only if the bits pass through unchanged and are not flushed to zero on the way.
    EXPECT_EQ(swapf32(swapf32(3.25f)), 3.25f);
    EXPECT_EQ(swapf64(swapf64(-7.5)), -7.5);
    float f = swapf32(1.0f);
    // The bytes are compared rather than the value, and either order is accepted because the host
    // may be little- or big-endian. On a little-endian host 1.0f is stored as 00 00 80 3F and
    // swapped to 3F 80 00 00.
    EXPECT_EQ(std::memcmp(&f, "\x00\x00\x80\x3F", 4) == 0 || std::memcmp(&f, "\x3F\x80\x00\x00", 4) == 0, true);
}

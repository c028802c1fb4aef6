// Tool files: reading blocks and files byte by byte and as values of either
// byte order, writing blocks and files with seeks and gaps, when a file is
// emptied and when it is replaced, and the errors of files that cannot be
// opened or written.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "memory_files.h"
#include "core/kernel/messages/toolfile.h"
#include "core/kernel/messages/toolfile_internal.h"
#include "core/kernel/objects/object.h"

namespace {

constexpr uint32_t k_midi = 0x4D696469;   // 'Midi'
constexpr uint32_t k_text = 0x54455854;   // 'TEXT'

t_handle block_of(const std::string &bytes)
{
    t_handle h = sysmem_newhandle((long)bytes.size());
    memcpy(*h, bytes.data(), bytes.size());
    return h;
}

std::string text_of(t_handle h)
{
    return std::string(*h, (size_t)sysmem_handlesize(h));
}

void free_tool(t_toolfile *t)
{
    freeobject((t_object *)t);
}

TEST(Toolfile, ReadsABlockByBytesAndByValuesOfEitherOrder)
{
    t_handle h = block_of(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\xFF", 11));
    t_toolfile *t = toolfile_fromhandle(h, 10);   // the last byte is not part of the data
    EXPECT_EQ(toolfile_length(t), 10);
    EXPECT_EQ(toolfile_getc(t), 1);
    int32_t l = 0;
    EXPECT_EQ(toolfile_longfrombigendian(t, &l, 1), 1);
    EXPECT_EQ(l, 0x02030405);
    int16_t s[2] = {};
    EXPECT_EQ(toolfile_shortfromlittleendian(t, s, 2), 2);
    EXPECT_EQ(s[0], 0x0706);
    EXPECT_EQ(s[1], 0x0908);
    EXPECT_EQ(toolfile_tell(t), 9);
    EXPECT_EQ(toolfile_longfromlittleendian(t, &l, 1), 0);   // one byte left: no whole value
    EXPECT_EQ(toolfile_getc(t), -1);

    toolfile_seek(t, 6);
    EXPECT_EQ(toolfile_shortfrombigendian(t, s, 2), 2);
    EXPECT_EQ(s[0], 0x0708);
    EXPECT_EQ(s[1], 0x090A);
    toolfile_seek(t, 40);
    EXPECT_EQ(toolfile_getc(t), -1);
    char buf[8];
    toolfile_seek(t, 7);
    EXPECT_EQ(toolfile_fread(t, buf, 8), 3);
    free_tool(t);
    sysmem_freehandle(h);
}

TEST(Toolfile, ABlockReadKeepsItsLockStateAfterwards)
{
    for (bool locked_before : {false, true}) {
        t_handle h = block_of("ab");
        if (locked_before)
            sysmem_hlock(h);
        t_toolfile *t = toolfile_fromhandle(h, 2);
        EXPECT_EQ(sysmem_lockhandle(h, 1), SYSMEM_HANDLE_LOCKED);   // locked while read
        free_tool(t);
        EXPECT_EQ(sysmem_lockhandle(h, 0) != 0, locked_before);
        sysmem_freehandle(h);
    }
}

TEST(Toolfile, WritesABlockWithSeeksAndGaps)
{
    t_handle h = block_of("old");
    t_toolfile *t = toolfile_tohandle(h);
    EXPECT_EQ(toolfile_length(t), 0);
    EXPECT_EQ(toolfile_fwrite(t, "hello", 5), 5);
    toolfile_seek(t, 1);
    EXPECT_EQ(toolfile_putc(t, 'E'), 0);
    EXPECT_EQ(toolfile_tell(t), 2);
    toolfile_seek(t, 8);
    EXPECT_EQ(toolfile_putc(t, '!'), 0);
    EXPECT_EQ(toolfile_length(t), 9);
    std::string big(1500, 'x');   // several buffers full
    toolfile_seek(t, 9);
    EXPECT_EQ(toolfile_fwrite(t, big.data(), (long)big.size()), 1500);
    free_tool(t);
    EXPECT_EQ(text_of(h), std::string("hEllo\0\0\0!", 9) + big);
    sysmem_freehandle(h);
}

TEST(Toolfile, AFileWriterEmptiesTheFileAtOnceAndReplacesItWhenFlushed)
{
    MemoryFiles files;
    files.bytes["song.mid"] = "old song";
    t_toolfile *t = toolfile_new("song.mid", 0, k_midi);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(files.bytes["song.mid"], "");
    EXPECT_EQ(files.types["song.mid"], k_midi);
    toolfile_fwrite(t, "MThd", 4);
    EXPECT_EQ(files.bytes["song.mid"], "");   // held until flushed
    toolfile_flush(t);
    EXPECT_EQ(files.bytes["song.mid"], "MThd");
    toolfile_putc(t, 0);
    int writes = files.writes;
    free_tool(t);
    EXPECT_EQ(files.bytes["song.mid"], std::string("MThd\0", 5));
    EXPECT_EQ(files.writes, writes + 1);

    t = toolfile_new("song.mid", 0, 0);
    ASSERT_NE(t, nullptr);
    int32_t v = 0;
    EXPECT_EQ(toolfile_longfrombigendian(t, &v, 1), 1);
    EXPECT_EQ(v, 0x4D546864);   // 'MThd'
    toolfile_freedata(t);
    EXPECT_EQ(toolfile_getc(t), -1);
    free_tool(t);
}

TEST(Toolfile, FilesThatCannotBeOpenedOrWrittenSayWhy)
{
    MemoryFiles files;
    EXPECT_EQ(toolfile_new("missing", 0, 0), nullptr);
    EXPECT_EQ(toolfile_openerror(), -43);
    files.refuse.insert("locked");
    files.refusal = -54;
    EXPECT_EQ(toolfile_new("locked", 0, k_text), nullptr);
    EXPECT_EQ(toolfile_openerror(), -54);

    // A replacing writer leaves the file alone until flushed; a failed
    // write is its error and stops further writing.
    files.bytes["locked"] = "kept";
    t_toolfile *t = toolfile_newreplacing("locked", 0, k_text);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(toolfile_putc(t, 'a'), 0);
    toolfile_flush(t);
    EXPECT_EQ(toolfile_error(t), -54);
    EXPECT_EQ(toolfile_putc(t, 'b'), -1);
    EXPECT_EQ(toolfile_fwrite(t, "cd", 2), 0);
    free_tool(t);
    EXPECT_EQ(files.bytes["locked"], "kept");
    EXPECT_EQ(files.writes, 0);

    t = toolfile_newreplacing("fresh", 0, k_text);
    free_tool(t);
    EXPECT_EQ(files.bytes.count("fresh"), 1u);   // an empty write still makes the file
}

TEST(Toolfile, ChecksTheBinaryFormatsVersions)
{
    for (long v : {-1L, 0L, 1L, 2L, 3L, 4L, 0x01000002L})
        EXPECT_EQ(toolfile_check(nullptr, v), v == 2 || v == 3 ? 0 : 1) << v;
}

} // namespace

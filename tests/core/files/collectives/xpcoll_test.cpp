// Collectives: the bytes the writer produces, reading them back entry by
// entry, case-insensitive look-ups, volumes, reference counting and the late
// free of collectives made from data, damaged files refused with an error,
// the writer's failures, the patchers a collective has opened, the debug
// trace and single-application mode.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console_capture.h"
#include "core/kernel/containers/linklist.h"
#include "core/files/paths/fileref.h"
#include "core/files/io/filetype.h"
#include "core/files/search/locatefile.h"
#include "core/files/search/patcherload_seam.h"
#include "core/files/paths/path_file.h"
#include "core/files/collectives/xpcoll.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "scheduler_time.h"
#include "open_collective.h"
#include "seam_scope.h"
#include "test_folder.h"
#include "core/files/io/sysfile_internal.h"

namespace {

constexpr long k_error = 1;
constexpr t_fourcc k_text = FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc k_json = FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc k_coll = FOURCC('z', 'n', '@', 'c');

// Four bytes, most significant first, as the format stores its numbers: be(16) is 0, 0, 0, 16. The
// list form keeps the zero bytes, at which a plain character string would end.
std::string be(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A subchunk with one number: four characters of code, its size, the number. The size counts the
// whole subchunk, 4 + 4 + 4, hence 12.
std::string value(const char *code, uint32_t v)
{
    return std::string(code, 4) + be(12) + be(v);
}

// The handle gets its own copy of the bytes. Whoever calls this frees it, unless it is passed on
// with SYSFILE_FREEMEM.
t_handle handle_of(const std::string &bytes)
{
    t_handle h = sysmem_newhandle((long)bytes.size());
    std::copy(bytes.begin(), bytes.end(), *h);
    return h;
}

struct Entry {
    std::string name;
    std::string data;
    t_fourcc type;
    long flags;
    uint32_t date;
};

// Writes the entries into a collective held in memory; its bytes.
std::string build(const std::vector<Entry> &entries)
{
    // Starts at size zero and grows as the writer writes, which is why the file is opened with
    // SYSFILE_GROWABLE.
    t_handle h = sysmem_newhandle(0);
    t_filehandle f = nullptr;
    EXPECT_EQ(sysfile_openhandle(h, SYSFILE_WRITEABLE | SYSFILE_GROWABLE, &f), 0);
    t_xpcoll *w = nullptr;
    EXPECT_EQ(xpcoll_beginwritetofilehandle("mem.znf", 0, f, &w), 0);
    for (const Entry &e : entries) {
        t_handle data = handle_of(e.data);
        EXPECT_NE(xpcoll_addhandle(w, data, e.name.c_str(), e.type, 0, 0, e.flags, e.date), nullptr);
        // Freed before the build is finished, so the writer must have taken the bytes during the
        // call.
        sysmem_freehandle(data);
    }
    EXPECT_EQ(xpcoll_endwrite(w), 0);
    freeobject(&w->c_ob);
    // Read after the writer is gone. That works because SYSFILE_FREEMEM was not given: the handle
    // stays this function's, to read and then to free.
    std::string out(*h, (size_t)sysmem_handlesize(h));
    sysmem_freehandle(h);
    return out;
}

// Opens bytes as a collective over memory, as the fuzz target does.
t_xpcoll *open_bytes(const std::string &bytes, const char *name = "mem.znf")
{
    t_handle h = handle_of(bytes);
    t_filehandle f = nullptr;
    // SYSFILE_FREEMEM ties the bytes to the file, so closing the file frees them. The collective
    // keeps the file when it opens. When it doesn't, the file is still the caller's and is closed
    // below.
    sysfile_openhandle(h, SYSFILE_FREEMEM, &f);
    t_xpcoll *x = xpcoll_opensysfile(name, k_coll, f, 0, 0, nullptr);
    if (!x)
        sysfile_close(f);
    return x;
}

// Opening the entry takes a reference to the collective and closing the file drops it. For a
// collective nobody else holds, one call to this therefore starts its late free. A failed open
// gives a text that no entry in these tests contains.
std::string read_entry(t_xpcoll *x, t_xpcentry *e)
{
    t_filehandle f = nullptr;
    if (xpcoll_openentry(x, e, &f) != 0)
        return "<error>";
    t_handle h = nullptr;
    sysfile_readtohandle(f, &h);
    std::string out(*h, (size_t)sysmem_handlesize(h));
    sysmem_freehandle(h);
    sysfile_close(f);
    return out;
}

std::vector<t_xpcentry *> entries_of(t_xpcoll *x)
{
    std::vector<t_xpcentry *> out;
    for (long i = 0; i < linklist_getsize(x->c_entries); i++)
        out.push_back((t_xpcentry *)linklist_getindex(x->c_entries, i));
    return out;
}

// The first entry has a lower-case name, no flags and no date. The second has capitals, flags and
// a date, so a field that is dropped or swapped shows.
const std::vector<Entry> k_sample = {
    {"abc", "hi", k_text, 0, 0},
    {"Main.JSON", "{}", k_json, 0x11, 0x12345678},
};

} // namespace

// ---- the format -----------------------------------------------------------------

TEST(XpcollFormat, AnEmptyCollectiveIsItsHeaderAndAnEmptyDirectory)
{
    // The smallest collective is 24 bytes: a header of 16, then a directory of 8 that is nothing
    // but its own code and size. The last number of the header is the directory's offset, here
    // right after the header.
    std::string expected = "zn@c" + be(16) + be(0) + be(16) + "dlst" + be(8);
    EXPECT_EQ(build({}), expected);
}

TEST(XpcollFormat, EntriesThenDirectoryChunkByChunk)
{
    // Names of 3 and 4 characters take 4 and 8 bytes: 'fnam' of 12 and 16.
    std::string dire1 = value("type", k_text) + "fnam" + be(12) + std::string("abc\0", 4) + value("sz32", 2) +
                        value("of32", 16) + value("vers", 0) + value("flag", 0) + value("mdat", 0);
    // A name is stored with at least one zero and filled up to a multiple of four: 3 + 1 is 4,
    // while 4 + 1 is 5 and goes up to 8. The data offset is 18, after the header and the first
    // entry's two bytes.
    std::string dire2 = value("type", k_json) + "fnam" + be(16) + std::string("abcd\0\0\0\0", 8) +
                        value("sz32", 2) + value("of32", 18) + value("vers", 0) + value("flag", 0x11) +
                        value("mdat", 0x12345678);
    // The sizes nest and each counts its own 8-byte head. The members are 92 and 96 bytes, so the
    // list that holds them is 196.
    std::string dir = "dire" + be(8 + (uint32_t)dire1.size()) + dire1 + "dire" + be(8 + (uint32_t)dire2.size()) + dire2;
    std::string expected = "zn@c" + be(16) + be(0) + be(20) + "hi" + "{}" + "dlst" + be(8 + (uint32_t)dir.size()) + dir;
    EXPECT_EQ(build({{"abc", "hi", k_text, 0, 0}, {"abcd", "{}", k_json, 0x11, 0x12345678}}), expected);
}

TEST(XpcollFormat, ReadsBackEntryByEntry)
{
    OpenCollective c(open_bytes(build(k_sample)));
    ASSERT_NE(c, nullptr);
    std::vector<t_xpcentry *> e = entries_of(c);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_STREQ(e[0]->e_filename->s_name, "abc");
    EXPECT_EQ(e[0]->e_type, k_text);
    // Offsets count from the start of the file, so the first entry's data begins right behind the
    // 16-byte header.
    EXPECT_EQ(e[0]->e_offset, 16u);
    EXPECT_EQ(e[0]->e_size, 2u);
    EXPECT_STREQ(e[1]->e_filename->s_name, "Main.JSON");
    // The stored name keeps its capitals for showing. A second, lower-case one is made for
    // finding.
    EXPECT_STREQ(e[1]->e_lookupname->s_name, "main.json");
    EXPECT_EQ(e[1]->e_flags, 0x11);
    EXPECT_EQ(e[1]->e_moddate, 0x12345678u);
    EXPECT_EQ(read_entry(c, e[0]), "hi");
    EXPECT_EQ(read_entry(c, e[1]), "{}");
}

TEST(XpcollFormat, UnknownSubchunksAndOtherOrdersReadTheSame)
{
    // The reader has to go by the codes and not by position: the order is reversed from the
    // writer's, "vers" and "mdat" are left out, and "zzzz" is a code it must step over by its
    // size.
    std::string dire = value("flag", 0x20) + value("zzzz", 7) + value("of32", 16) + value("sz32", 1) +
                       "fnam" + be(12) + std::string("x.t\0", 4) + value("type", FOURCC('x', 'c', 'f', 'm'));
    // A chunk that is no entry, placed before the real one. Its size of 8 is the least a chunk can
    // have, and takes the reader straight to "dire".
    std::string dir = "junk" + be(8) + "dire" + be(8 + (uint32_t)dire.size()) + dire;
    std::string bytes = "zn@c" + be(16) + be(0) + be(17) + "Z" + "dlst" + be(8 + (uint32_t)dir.size()) + dir;
    OpenCollective c(open_bytes(bytes));
    ASSERT_NE(c, nullptr);
    t_xpcentry *e = xpcoll_getnamedentry(c, gensym("X.T"));
    ASSERT_NE(e, nullptr);
    // The type stored as 'xcfm' is turned into 'iLaF' while reading, so callers meet one type for
    // both.
    EXPECT_EQ(e->e_type, FOURCC('i', 'L', 'a', 'F'));
    EXPECT_EQ(e->e_flags, 0x20);
    EXPECT_EQ(read_entry(c, e), "Z");
}

// ---- look-ups -----------------------------------------------------------------------

TEST(XpcollFind, NamesAreFoundInAnyCaseAndKeepTheirStoredCase)
{
    OpenCollective c(open_bytes(build({{"Synth.JSON", "{}", k_json, 0x11, 0}, {"readme.txt", "r", k_text, 0, 0}})));
    ASSERT_NE(c, nullptr);
    for (const char *name : {"synth.json", "SYNTH.JSON", "Synth.Json"}) {
        t_xpcentry *e = xpcoll_getnamedentry(c, gensym(name));
        ASSERT_NE(e, nullptr) << name;
        EXPECT_STREQ(e->e_filename->s_name, "Synth.JSON");
    }
    // With no name given the first entry of the directory is the answer.
    EXPECT_EQ(xpcoll_getnamedentry(c, nullptr), xpcoll_getnamedentry(c, gensym("synth.json")));
    // The name is there, but the type asked for must match too: this entry is text.
    EXPECT_EQ(xpcoll_hasname(c, gensym("README.TXT"), k_json), 0);
    EXPECT_EQ(xpcoll_hasname(c, gensym("README.TXT"), k_text), 1);

    short vol = 0;
    t_fourcc type = 0;
    // Starts at 1 so that the 0 checked below can come from the search alone.
    long low = 1;
    EXPECT_EQ(xpcoll_filesearch("SYNTH.json", 0, &vol, &type, nullptr, 0, &low), 0);
    EXPECT_EQ(vol, xpcoll_getvol(c));
    EXPECT_EQ(type, k_json);
    EXPECT_EQ(low, 0);
    // The same file is not found once the list of wanted types holds text alone, as the entry's
    // type is JSON.
    EXPECT_EQ(xpcoll_filesearch("synth.json", 0, &vol, &type, &k_text, 1, &low), -1);

    t_xpcentry **found = nullptr;
    long count = 0;
    // Matches on a part of the name: ".t" is in "readme.txt" and not in "Synth.JSON". The array is
    // made for the caller, who frees it.
    xpcoll_getmatchingentries(c, gensym(".t"), &found, &count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(found[0]->e_filename->s_name, "readme.txt");
    sysmem_freeptr(found);
}

TEST(XpcollFind, HiddenCollectivesAndResourceEntriesAreNotFound)
{
    OpenCollective first(open_bytes(build({{"same.txt", "1", k_text, 0, 0}})));
    OpenCollective second(open_bytes(build({{"same.txt", "2", k_text, 0, 0}})));
    ASSERT_TRUE(first && second);
    // Two collectives have the name, and the one opened first answers.
    EXPECT_EQ(xpcoll_fromname(gensym("SAME.TXT")), first);
    // This bit hides a collective from searches by name. It is cleared again as soon as the second
    // one has been found.
    first->c_flags |= 1;
    EXPECT_EQ(xpcoll_fromname(gensym("same.txt")), second);
    first->c_flags &= ~1;

    std::string data = build({{"res.txt", "r", k_text, XPCENTRY_FLAG_RESOURCE, 0}});
    OpenCollective res(open_bytes(data));
    ASSERT_NE(res, nullptr);
    // The entry exists in the directory with exactly this name. The resource flag alone keeps it
    // from being found.
    EXPECT_EQ(xpcoll_getnamedentry(res, gensym("res.txt")), nullptr);
}

TEST(XpcollFind, TheFileLayerAnswersForAVolume)
{
    OpenCollective c(open_bytes(build({{"Notes.txt", "twelve bytes", k_text, 0, 0x01020304}})));
    ASSERT_NE(c, nullptr);
    // From here on the volume stands where the file functions take a folder's id, so callers need
    // not know that the file is inside a collective.
    short vol = xpcoll_getvol(c);
    t_fileinfo info{};
    EXPECT_EQ(path_fileinfo("notes.txt", vol, &info), 0);
    EXPECT_EQ(info.type, k_text);
    uint32_t size = 0, date = 0;
    EXPECT_EQ(path_getfilesize("NOTES.TXT", vol, &size), 0);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(path_getfilemoddate("notes.txt", vol, &date), 0);
    EXPECT_EQ(date, 0x01020304u);
    EXPECT_EQ(path_fileinfo("missing.txt", vol, &info), -1);

    // An array and not a literal, because the search takes a buffer it may write to.
    char name[MAX_PATH_CHARS] = "notes.txt";
    short found = 0;
    t_fourcc type = 0;
    EXPECT_EQ(locatefile_extended(name, &found, &type, nullptr, 0), 0);
    // The search was given no place to look, so an open collective is searched along with the
    // folders.
    EXPECT_EQ(found, vol);

    // A file opened inside reports the entry's size and ends at its end.
    t_filehandle f = nullptr;
    ASSERT_EQ(path_opensysfile("Notes.TXT", vol, &f, READ_PERM), 0);
    long eof = 0;
    sysfile_geteof(f, &eof);
    // The directory follows these 12 bytes in the same file. The opened entry must end before it,
    // not at the end of the collective.
    EXPECT_EQ(eof, 12);
    char buf[32];
    // The count goes in as the room there is and comes back as the bytes read: 32 asked for, 12
    // given. The read after it, at the end, gives 0.
    long n = sizeof buf;
    sysfile_read(f, &n, buf);
    EXPECT_EQ(std::string(buf, (size_t)n), "twelve bytes");
    n = 1;
    sysfile_read(f, &n, buf);
    EXPECT_EQ(n, 0);
    sysfile_close(f);
    char collname[MAX_PATH_CHARS];
    EXPECT_EQ(xpcoll_voltoname(vol, collname), 0);
    EXPECT_STREQ(collname, "mem.znf");
}

// ---- volumes and lifetime ---------------------------------------------------------------

TEST(XpcollLifetime, VolumesCountFromTenAndRunOutBeforeFolders)
{
    // Opening in earlier tests has moved the count on. This sets it back, so that the first volume
    // here is 10.
    xpcoll_init();
    std::string bytes = build({});
    std::vector<t_xpcoll *> opened;
    for (int i = 0; i < 2; i++)
        opened.push_back(open_bytes(bytes));
    EXPECT_EQ(xpcoll_getvol(opened[0]), 10);
    EXPECT_EQ(xpcoll_getvol(opened[1]), 11);
    // Takes up the remaining numbers, 12 to 32767. The last is the largest a 16-bit short holds,
    // and one more would wrap to a negative volume.
    for (long v = 12; v <= 32767; v++)
        opened.push_back(open_bytes(bytes));
    EXPECT_EQ(xpcoll_getvol(opened.back()), 32767);
    ConsoleCapture cap;
    EXPECT_EQ(open_bytes(bytes), nullptr);
    EXPECT_EQ(cap.texts(k_error), std::vector<std::string>{"mem.znf: can't open: too many collectives opened"});
    for (t_xpcoll *x : opened)
        xpcoll_dereference(x);
    // Called once all of them are let go, so the tests after this one get volumes again.
    xpcoll_init();
}

// Files opened inside a collective hold it; so does the opener of one opened
// without loading, until it lets go.
TEST(XpcollLifetime, TheLastHolderToLetGoFreesTheCollective)
{
    t_xpcoll *x = open_bytes(build(k_sample));
    ASSERT_NE(x, nullptr);
    short vol = xpcoll_getvol(x);
    t_filehandle f = nullptr;
    ASSERT_EQ(xpcoll_openentry(x, xpcoll_getnamedentry(x, gensym("abc")), &f), 0);
    // One reference for the opener and one for the open file. Closing the file takes it back to
    // one, and the collective stays.
    EXPECT_EQ(x->c_refcount, 2);
    sysfile_close(f);
    ASSERT_TRUE(object_isalive(x));
    EXPECT_EQ(xpcoll_fromvolid(vol), x);

    ASSERT_EQ(xpcoll_openentry(x, xpcoll_getnamedentry(x, gensym("abc")), &f), 0);
    // Now the opener goes first. The file still reads from the collective, so it must live until
    // that file is closed.
    xpcoll_dereference(x);
    ASSERT_TRUE(object_isalive(x));
    sysfile_close(f);
    EXPECT_FALSE(object_isalive(x));
    // The volume must stop answering together with the object, or a look-up would return a pointer
    // to freed memory.
    EXPECT_EQ(xpcoll_fromvolid(vol), nullptr);
}

// The late free runs on the main thread's scheduler, which the tick runs up
// to the global time.
void tick_at(double ms)
{
    // The time has to be moved before the tick, because the tick runs what is due up to that time.
    poll_scheduler_at(ms);
    scheduler_tickmainthread();
}

TEST(XpcollLifetime, DataCollectivesAreFreedAMinuteAfterTheirLastReference)
{
    // Starts from zero, so the times below are exact: the reading at 0 puts the free at 60000, and
    // 59999 is the last moment before it.
    scheduler_time_reset();
    tick_at(0);
    t_handle data = handle_of("payload");
    t_xpcoll *x = xpcoll_fromnameddata(data, SYSFILE_EXTERNALMEM, gensym("Blob.txt"));
    ASSERT_NE(x, nullptr);
    // The bytes were copied: the caller's handle may go.
    sysmem_freehandle(data);
    // No data is passed, so this can succeed only by finding the collective already made under the
    // name, in whatever case.
    EXPECT_EQ(xpcoll_fromnameddata(nullptr, 0, gensym("blob.TXT")), x);
    EXPECT_EQ(read_entry(x, xpcoll_getnamedentry(x, gensym("blob.txt"))), "payload");
    // read_entry took and dropped a reference: the clock now runs.
    tick_at(59999);
    EXPECT_TRUE(object_isalive(x));
    xpcoll_reference(x); // taken within the minute: kept
    // The first minute has run out, but the reference taken at 59999 is held, so the free that was
    // due at 60000 must do nothing.
    tick_at(61000);
    EXPECT_TRUE(object_isalive(x));
    // A full new minute counts from here: 61000 + 60000 is 121000. One millisecond earlier the
    // collective is still there.
    xpcoll_dereference(x);
    tick_at(120999);
    EXPECT_TRUE(object_isalive(x));
    tick_at(121000);
    EXPECT_FALSE(object_isalive(x));
}

// ---- damaged files ------------------------------------------------------------------------

TEST(XpcollHostile, DamagedFilesAreRefusedWithAnError)
{
    // The layout the cases below cut into: header at 0, "aaaa" at 16, "bb" at 20, directory at 22.
    // Within it the list's size is at 26, the first member's code at 30 and that member's size at
    // 34.
    std::string good = build({{"a.txt", "aaaa", k_text, 0, 0}, {"b.txt", "bb", k_text, 0, 0}});
    // Writes over bytes in place without changing the length, so each case differs from a good
    // file in the named field alone.
    auto with = [&](size_t at, const std::string &bytes) { return good.substr(0, at) + bytes + good.substr(at + bytes.size()); };
    size_t dir = 22; // 16 + 4 + 2
    // One entry over ten bytes of data, so the directory is at 16 + 10 = 26. The name is filled up
    // as the writer does it: "a.txt" has 5 characters, and 9 rounded down to a multiple of four is
    // 8.
    auto entry = [&](const char *name, uint32_t of, uint32_t sz) {
        std::string d = value("type", k_text) + "fnam" + be(8 + (uint32_t)((std::strlen(name) + 4) & ~size_t(3))) + name +
                        std::string(((std::strlen(name) + 4) & ~size_t(3)) - std::strlen(name), '\0') +
                        value("sz32", sz) + value("of32", of);
        std::string list = "dire" + be(8 + (uint32_t)d.size()) + d;
        return "zn@c" + be(16) + be(0) + be(26) + "0123456789" + "dlst" + be(8 + (uint32_t)list.size()) + list;
    };
    // Offset and size are chosen at the edge. 16 + 11 is 27, one past the directory at 26. 20 +
    // 0xfffffff0 is 4 in 32 bits, so a check that adds them without room for the carry would take
    // the end for a small one. A slash is refused in "a/b" but allowed in a bundle's pieces,
    // provided that the parts around it are plain.
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"truncated header", good.substr(0, 10)},
        {"truncated directory", good.substr(0, good.size() - 3)},
        {"header size below 16", with(4, be(8))},
        {"directory offset past the end", with(12, be(0x7ffffff0))},
        {"directory inside the header", with(12, be(4))},
        {"no dlst at the offset", with(dir, "dirx")},
        {"dlst size past the end", with(dir + 4, be(0x10000))},
        {"member size below 8", with(dir + 12, be(4))},
        {"member past its list", with(dir + 12, be(0x1000))},
        {"entry past the directory", entry("a.txt", 16, 11)},
        {"entry inside the header", entry("a.txt", 8, 4)},
        {"entry size wrapping", entry("a.txt", 20, 0xfffffff0)},
        {"parent folder", entry("../x", 16, 1)},
        {"absolute name", entry("/etc/passwd", 16, 1)},
        {"backslash", entry("a\\b", 16, 1)},
        {"slash outside a bundle piece", entry("a/b", 16, 1)},
        {"bundle piece leaving its folder", entry("../b/executable", 16, 1)},
        {"resource file naming a folder", entry("b/resfile/..", 16, 1)},
        {"name too long", entry(std::string(512, 'n').c_str(), 16, 1)},
    };
    for (const Case &c : cases) {
        ConsoleCapture cap;
        EXPECT_EQ(open_bytes(c.bytes, "bad.znf"), nullptr) << c.what;
        std::vector<std::string> errors = cap.texts(k_error);
        // Exactly one line for each file: a reader that went on after the first error would give
        // more.
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_EQ(errors[0].rfind("bad.znf: error ", 0), 0u) << c.what;
        EXPECT_NE(errors[0].find(" making directory"), std::string::npos) << c.what;
    }
    // Two entries sharing bytes.
    std::string d1 = value("type", k_text) + value("sz32", 4) + value("of32", 16);
    // The first entry has bytes 16 to 19 and this one 18 to 21, so 18 and 19 are in both.
    std::string d2 = value("type", k_text) + value("sz32", 4) + value("of32", 18);
    std::string list = "dire" + be(8 + (uint32_t)d1.size()) + d1 + "dire" + be(8 + (uint32_t)d2.size()) + d2;
    std::string overlap = "zn@c" + be(16) + be(0) + be(26) + "0123456789" + "dlst" + be(8 + (uint32_t)list.size()) + list;
    EXPECT_EQ(open_bytes(overlap), nullptr);
    // The legitimate pieces of a stored bundle are names like any other.
    OpenCollective bundle(open_bytes(entry("b/resfile/extra.rsrc", 16, 1)));
    EXPECT_NE(bundle, nullptr);
    // Made by the same helper as the refused names, with the same offset and size, so the name
    // alone decides.
    OpenCollective exe(open_bytes(entry("b/executable", 16, 1)));
    EXPECT_NE(exe, nullptr);
}

// ---- writing to disk --------------------------------------------------------------------

class XpcollDisk : public TestFolder {
protected:
    // Read in binary, so the bytes can be compared whole. A missing file gives an empty string.
    std::string slurp(const std::string &name)
    {
        std::ifstream in(root + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Takes in names that begin with a dot, so a hidden temporary file left by the writer would be
    // seen. Just "." and ".." are passed over.
    std::vector<std::string> listing()
    {
        std::vector<std::string> names;
        if (DIR *d = opendir(root.c_str())) {
            while (dirent *e = readdir(d))
                if (e->d_name[0] != '.' || (std::string(e->d_name) != "." && std::string(e->d_name) != ".."))
                    names.push_back(e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(XpcollDisk, ABuildReplacesTheTargetAndOpensAsAVolume)
{
    // The unnamed stream is closed at the end of its statement, so the text is on disk before the
    // writer reads it.
    std::ofstream(root + "/part.txt") << "from disk";
    std::ofstream(root + "/out.znf") << "old";
    t_xpcoll *w = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("out.znf", rootid, &w), 0);
    // The name on disk and the name in the collective are given apart: "part.txt" is read,
    // "Part.txt" is stored.
    EXPECT_EQ(xpcoll_addfile(w, "part.txt", "Part.txt", rootid, k_text, 77, XPCENTRY_FLAG_LOWPRIORITY), 0);
    EXPECT_EQ(slurp("out.znf"), "old"); // untouched until the build ends
    EXPECT_EQ(xpcoll_endwrite(w), 0);
    freeobject(&w->c_ob);
    // The build went to some other place until it ended. This shows that nothing of it is left
    // beside the result.
    EXPECT_EQ(listing(), (std::vector<std::string>{"out.znf", "part.txt"}));
    t_fourcc type = 0;
    EXPECT_EQ(fileformat_filetype("out.znf", rootid, &type, nullptr, 0, 1), 1);
    EXPECT_EQ(type, k_coll);

    OpenCollective c(xpcoll_open("out.znf", rootid, k_coll, 0, 0, nullptr));
    ASSERT_NE(c, nullptr);
    t_xpcentry *e = xpcoll_getnamedentry(c, gensym("part.txt"));
    ASSERT_NE(e, nullptr);
    // The date given by the caller is stored, not the one the file has on disk.
    EXPECT_EQ(e->e_moddate, 77u);
    EXPECT_EQ(read_entry(c, e), "from disk");

    // A copy keeps the entries.
    t_xpcoll *copy = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("copy.znf", rootid, &copy), 0);
    xpcoll_duplicate(c, copy);
    EXPECT_EQ(xpcoll_endwrite(copy), 0);
    freeobject(&copy->c_ob);
    // Equal to the last byte, so types, flags, dates and order are copied along with the data.
    EXPECT_EQ(slurp("copy.znf"), slurp("out.znf"));

    // Rebuilt in place while open, the collective still reads its own bytes.
    std::ofstream(root + "/part.txt") << "other text";
    t_xpcoll *again = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("out.znf", rootid, &again), 0);
    // These 21 bytes move the part from offset 16 to 37. Were the open collective reading the new
    // file at its old offset, it would get "bytes bef" in place of "from disk".
    t_handle pad = handle_of("bytes before the part");
    EXPECT_NE(xpcoll_addhandle(again, pad, "pad.txt", k_text, 0, 0, 0, 0), nullptr);
    sysmem_freehandle(pad);
    EXPECT_EQ(xpcoll_addfile(again, "part.txt", "Part.txt", rootid, k_text, 78, 0), 0);
    EXPECT_EQ(xpcoll_endwrite(again), 0);
    freeobject(&again->c_ob);
    EXPECT_EQ(read_entry(c, e), "from disk");
}

TEST_F(XpcollDisk, AFailedBuildLeavesNoPartialFileAndKeepsTheOldOne)
{
    std::ofstream(root + "/out.znf") << "old";
    t_xpcoll *w = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("out.znf", rootid, &w), 0);
    // Reading a folder as a file fails: the copy into the collective fails.
    t_filehandle broken = nullptr;
    // Opening a folder for reading works on POSIX systems, but reading from it fails. That gives
    // an error in the middle of a copy, not at the opening.
    sysfile_openfd(open(root.c_str(), O_RDONLY), 0, &broken);
    ConsoleCapture cap;
    EXPECT_EQ(xpcoll_addfilehandle(w, "x.txt", broken, k_text, 0, 0), nullptr);
    sysfile_close(broken);
    t_handle h = handle_of("later");
    // Nothing is wrong with this entry. It is refused because the writer has failed once, and a
    // collective with a hole in it must not be finished.
    EXPECT_EQ(xpcoll_addhandle(w, h, "later.txt", k_text, 0, 0, 0, 0), nullptr);
    sysmem_freehandle(h);
    EXPECT_NE(xpcoll_endwrite(w), 0);
    freeobject(&w->c_ob);
    // Three calls failed but one line is shown: the first error is reported and the later ones
    // stay quiet.
    ASSERT_EQ(cap.texts(k_error).size(), 1u);
    EXPECT_EQ(cap.texts(k_error)[0].rfind("out.znf: error ", 0), 0u);
    EXPECT_EQ(slurp("out.znf"), "old");
    EXPECT_EQ(listing(), std::vector<std::string>{"out.znf"});

    // A writer dropped without finishing leaves nothing either.
    ASSERT_EQ(xpcoll_beginwrite("new.znf", rootid, &w), 0);
    // Freed without xpcoll_endwrite, so the object itself has to remove what it had begun. Neither
    // "new.znf" nor a temporary file may be left.
    freeobject(&w->c_ob);
    EXPECT_EQ(listing(), std::vector<std::string>{"out.znf"});
}

TEST_F(XpcollDisk, BadEntryNamesAndResourceFilesAreRefused)
{
    t_xpcoll *w = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("n.znf", rootid, &w), 0);
    ConsoleCapture cap;
    t_handle h = handle_of("x");
    // A refused name is unlike a failed write: the writer stays usable, as "fine.txt" and the
    // successful end below show.
    EXPECT_EQ(xpcoll_addhandle(w, h, "../escape", k_text, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(xpcoll_addhandle(w, h, "", k_text, 0, 0, 0, 0), nullptr);
    t_filehandle f = nullptr;
    // With no flags the file borrows the handle, which is used again for "fine.txt" after this
    // file is closed and is freed by the test.
    ASSERT_EQ(sysfile_openhandle(h, 0, &f), 0);
    EXPECT_EQ(xpcoll_addfilehandle(w, nullptr, f, k_text, 0, 0), nullptr);
    sysfile_close(f);
    EXPECT_EQ(xpcoll_addresfile(w, "old.rsrc", rootid, 0, 0), -1);
    EXPECT_NE(xpcoll_addhandle(w, h, "fine.txt", k_text, 0, 0, 0, 0), nullptr);
    sysmem_freehandle(h);
    // In the order of the calls. An empty name and a null one give the same line.
    EXPECT_EQ(cap.texts(k_error), (std::vector<std::string>{
                                      "n.znf: can't add ../escape: not a name for a collective entry",
                                      "n.znf: can't add an entry without a name",
                                      "n.znf: can't add an entry without a name", "can't open old.rsrc"}));
    EXPECT_EQ(xpcoll_endwrite(w), 0);
    freeobject(&w->c_ob);
    OpenCollective c("n.znf", rootid);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(linklist_getsize(c->c_entries), 1);   // fine.txt alone
}

TEST_F(XpcollDisk, MissingAndOldFormatFilesAreNotOpened)
{
    // The right first four bytes and nothing else, so the type matches but the 16-byte header is
    // cut short.
    std::ofstream(root + "/old.znf") << "zn@c";
    ConsoleCapture cap;
    EXPECT_EQ(xpcoll_open("missing.znf", rootid, k_coll, 0, 0, nullptr), nullptr);
    // Turned away for its type as if it could not be opened, while the same file with the right
    // type, below, gets as far as its directory.
    EXPECT_EQ(xpcoll_open("old.znf", rootid, FOURCC('z', 'u', 'n', 'c'), 0, 0, nullptr), nullptr);
    EXPECT_EQ(xpcoll_open("old.znf", rootid, k_coll, 0, 0, nullptr), nullptr);
    EXPECT_EQ(cap.texts(k_error), (std::vector<std::string>{"missing.znf: error opening file",
                                                            "old.znf: error opening file",
                                                            "old.znf: error -39 making directory"}));
}

// ---- loading patchers -------------------------------------------------------------------

namespace {

// What the client callback is handed, in the order it is called.
struct Opened {
    std::vector<void *> patchers;
};

void record_open(void *client, t_xpcoll *, void *loaded)
{
    auto *o = static_cast<Opened *>(client);
    o->patchers.push_back(loaded);
}

// What the collective asks the documents library above to open, through the
// patcherload seam: the entries' names; each "patcher" made is the marker.
std::vector<std::string> s_asked;
// Its address serves as the loaded patcher. It is compared and not used as an object.
int s_made_marker;

void *record_fileload(const char *name, short, t_fourcc)
{
    s_asked.push_back(name);
    return &s_made_marker;
}

} // namespace

// Patchers in a collective are found by name in any case on its volume, and
// at load the collective has the "init*" patcher opened once, then the rest
// flagged to open, handing what each made to its client. Opening the files
// is the documents library's (its tests load patchers from collectives).
TEST_F(XpcollDisk, PatchersInACollectiveAreFoundByNameAndOpenedAtLoad)
{
    std::string patcher = R"({"patcher": {"boxes": [], "lines": []}})";
    t_xpcoll *w = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("p.znf", rootid, &w), 0);
    // Writes the same text under each name, so name, type and flags are what the load has to go
    // by.
    auto add = [&](const char *name, t_fourcc type, long flags) {
        t_handle h = handle_of(patcher);
        xpcoll_addhandle(w, h, name, type, 0, 0, flags, 0);
        sysmem_freehandle(h);
    };
    add("init*boot.json", k_text, XPCENTRY_FLAG_OPEN);
    add("Main.json", k_json, XPCENTRY_FLAG_OPEN | XPCENTRY_FLAG_TOPLEVEL);
    add("sub.json", k_json, 0);
    ASSERT_EQ(xpcoll_endwrite(w), 0);
    freeobject(&w->c_ob);

    OpenCollective c(xpcoll_open("p.znf", rootid, k_coll, 0, 0, nullptr));
    ASSERT_NE(c, nullptr);
    // Found in another case and with no folder given, through the collective's volume.
    char name[MAX_PATH_CHARS] = "SUB.json";
    short path = 0;
    t_fourcc type = 0;
    ASSERT_EQ(locatefile_extended(name, &path, &type, nullptr, 0), 0);
    EXPECT_EQ(path, xpcoll_getvol(c));
    EXPECT_EQ(type, k_json);

    // The braces clear every slot, and just the one this test expects to be used is filled.
    t_patcherload_seam loader{};
    loader.fileload_type = record_fileload;
    // Puts the recorder in place for as long as the scope lasts, so it has to be declared before
    // the load.
    SeamScope<t_patcherload_seam> documents(patcherload_seam_install, loader);
    s_asked.clear();
    Opened o;
    // Set before the load, since the callback is called during it.
    xpcoll_setclientcallback(c, &o, record_open);
    c.load();
    // "sub.json" is missing because it has no open flag: the load leaves it to be found by name.
    EXPECT_EQ(s_asked, (std::vector<std::string>{"init*boot.json", "Main.json"}));
    EXPECT_EQ(o.patchers, (std::vector<void *>{&s_made_marker, &s_made_marker}));
    EXPECT_TRUE(object_isalive(c)); // the test's own reference keeps it
}

TEST(XpcollDebug, TheTraceShowsTheDirectoryAsItIsRead)
{
    std::string bytes = build({{"abc", "hi", k_text, 0x01, 0}});
    // Switched on after the bytes were built, so that the text holds the reading alone, and off
    // again right after the opening, before any check can end the test.
    xpcoll_setdebug(1);
    StdoutCapture out;
    OpenCollective c(open_bytes(bytes, "traced.znf"));
    xpcoll_setdebug(0);
    std::string text = out.text();
    // The directory starts behind the header and the two bytes of "hi", 16 + 2 = 18.
    EXPECT_NE(text.find("(traced.znf) reading directory: starts at offset 18\n"), std::string::npos);
    EXPECT_NE(text.find("--- chunk type dire:\n  filetype: TEXT\n  filename: abc\n  size: 2\n  offset: 16\n"
                        "  item flags: 1\n  file mod date is zero\n-------\n"),
              std::string::npos);
    EXPECT_NE(text.find("---- end of directory for "), std::string::npos);
}

TEST(XpcollSingle, TheProgramRunsTheCollectiveNamedLikeItInItsContentsFolder)
{
    char name[MAX_PATH_CHARS];
    single_filename(name);
    // The name is the running program's with ".znf" added, so renaming this test's program means
    // changing it here.
    EXPECT_STREQ(name, "core_files_collectives_xpcoll_test.znf");
    // Nothing is there yet. A file left over by an earlier run would make this 1.
    EXPECT_EQ(single_check(), 0);

    // The contents folder is the one above the program's own folder.
    char folder[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(path_contentspath(), "", folder), 0);
    char native[MAX_PATH_CHARS];
    // Turns the path into the system's own slash form, which the standard stream below needs.
    ASSERT_EQ(path_nameconform(folder, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT), 0);
    std::string file = std::string(native) + "/" + name;
    std::string bytes = build({{"SingleMain.json", "{}", k_json, XPCENTRY_FLAG_OPEN, 0}});
    std::ofstream(file, std::ios::binary) << bytes;
    // Removes the file on every way out of the test, including an assertion that returns early, so
    // the next run finds the folder as it was.
    struct Remove {
        std::string path;
        ~Remove() { std::remove(path.c_str()); }
    } remove_later{file};
    EXPECT_EQ(single_check(), 1);
    single_open();
    // single_open gives back no pointer here, so the collective is found through the entry it
    // holds.
    t_xpcoll *x = xpcoll_fromname(gensym("singlemain.json"));
    ASSERT_NE(x, nullptr);
    Opened o;
    // Has to come between opening and loading: before it there is no collective to set it on, and
    // afterwards the patchers have been handed out.
    xpcoll_setclientcallback(x, &o, record_open);
    single_checkappforfiles();
    EXPECT_EQ(o.patchers.size(), 1u);
    // It opened no patcher that keeps it: the load let it go.
    EXPECT_FALSE(object_isalive(x));
}

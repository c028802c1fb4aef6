// The object name table: files and help names of object names, the object
// names of a file, and the aliases a file's other names become when one of
// its classes is installed.
#include <gtest/gtest.h>

#include <string>

#include <cstring>

#include "core/kernel/base/types.h"
#include "core/files/paths/path.h"
#include "core/files/search/nametab.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/symbol.h"

// Fills the program's one name table with nametab_add and reads it back by object name and by file
// name. No test takes its entries out again, so every test uses object and file names of its own,
// and a new test must do the same or its counts will be off. The last test goes on from the table
// to the class registry, where installing a class uses the entries added before it.
TEST(NameTable, FilesHelpNamesAndTheNamesOfAFile)
{
    nametab_add(gensym("nt_a"), gensym("nt_f"), gensym(""));
    nametab_add(gensym("nt_b"), gensym("nt_f"), gensym("nt_bhelp"));
    char text[MAX_FILENAME_CHARS];
    EXPECT_EQ(nametab_filename(text, gensym("nt_a")), 1);
    EXPECT_STREQ(text, "nt_f");
    EXPECT_EQ(nametab_helpname(text, gensym("nt_a")), 1);
    EXPECT_STREQ(text, "nt_f");                       // no help name: the file's
    EXPECT_EQ(nametab_helpname(text, gensym("nt_b")), 1);
    EXPECT_STREQ(text, "nt_bhelp");
    // The file's own name counts too: nt_a, nt_b and nt_f make 3.
    EXPECT_EQ(nametab_objectcount("nt_f"), 3);

    // The object names come in the order they were added, then the file's own name. Index 3 is
    // past the end and returns 0, yet out is still set to the file's name, which the check on
    // out->s_name relies on.
    struct {
        long index;
        const char *name;
        long result;
    } cases[] = {{0, "nt_a", 1}, {1, "nt_b", 1}, {2, "nt_f", 1}, {3, "nt_f", 0}};
    for (auto &c : cases) {
        t_symbol *out = nullptr;
        EXPECT_EQ(nametab_objectname_index("nt_f", c.index, &out), c.result) << c.index;
        EXPECT_STREQ(out->s_name, c.name) << c.index;
    }
    t_symbol *first = nullptr;
    EXPECT_EQ(nametab_objectname("nt_f", &first), 1);
    EXPECT_EQ(first, gensym("nt_a"));

    // Names never added.
    strcpy(text, "x");
    // A failed look-up still writes the buffer: here the object name itself, below an empty text
    // for the help name.
    EXPECT_EQ(nametab_filename(text, gensym("nt_never")), 0);
    EXPECT_STREQ(text, "nt_never");
    EXPECT_EQ(nametab_helpname(text, gensym("nt_never")), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(nametab_objectname("nt_nofile", &first), 0);
    EXPECT_EQ(nametab_objectcount("nt_nofile"), 1);
    EXPECT_EQ(nametab_filename(nullptr, gensym("nt_a")), 0);
}

TEST(NameTable, FileNamesAreLookedUpWithoutTheirPatcherSuffix)
{
    nametab_add(gensym("nt_c"), gensym("nt_g"), nullptr);
    // This entry carries a suffix and is found below as nt_h, so suffixes are dropped when adding
    // as well as when asking.
    nametab_add(gensym("nt_d"), gensym("nt_h.znb"), nullptr);
    t_symbol *stripped = nullptr;
    EXPECT_NE(nametab_oblist("nt_g.pat", &stripped), nullptr);
    EXPECT_EQ(stripped, gensym("nt_g"));
    t_symbol *name = nullptr;
    EXPECT_EQ(nametab_objectname("nt_h", &name), 1);
    EXPECT_EQ(name, gensym("nt_d"));
    // A later entry for an object name takes its place.
    nametab_add(gensym("nt_c"), gensym("nt_other"), nullptr);
    char text[MAX_FILENAME_CHARS];
    nametab_filename(text, gensym("nt_c"));
    EXPECT_STREQ(text, "nt_other");
    // nt_c now leads to nt_other but still counts for nt_g: one object name and the file's own
    // make 2.
    EXPECT_EQ(nametab_objectcount("nt_g"), 2);
}

namespace {

void *multi_new(void)
{
    return nullptr;
}

} // namespace

TEST(NameTable, InstallingAClassOfAFileRegistersItsOtherNamesAsAliases)
{
    nametab_add(gensym("nt_first"), gensym("nt_multi"), nullptr);
    nametab_add(gensym("nt_second"), gensym("nt_multi"), nullptr);
    static t_messlist *s_multi = nullptr;
    t_messlist ctor{};
    // The order matters: c_setup names the file, setup makes the class in s_multi, and c_install
    // finishes it. The entries must be in the table by then, since the aliases come from them.
    c_setup(&ctor, gensym("nt_multi"), -3, gensym("nt_multi.zno"));
    setup(&s_multi, as_method(multi_new), nullptr, sizeof(t_object), nullptr, 0);
    c_install(nullptr);
    t_class *first = class_getifloaded(gensym("box"), gensym("nt_first"));
    t_class *second = class_getifloaded(gensym("box"), gensym("nt_second"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->c_flags & CLASS_FLAG_ALIAS);
    // An alias is an entry of its own that points to the real class.
    EXPECT_EQ(first->c_messlist, s_multi);
}

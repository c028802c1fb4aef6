// The common symbols table against its list of names: every position, the
// version word, and the named fields kernel code reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/kernel/objects/common_symbols.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Line order is the point of the list, since line n names table position n. Blank lines are kept
// because the empty text is itself a listed name, at position 921; dropping it would shift all
// later positions.
std::vector<std::string> listed_names()
{
    auto path = std::filesystem::path(ZUN_SOURCE_DIR) / "scripts" / "common_symbols.txt";
    // Binary mode leaves line ends untouched, so a stray carriage return would stay in the name
    // and fail the comparison.
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        names.push_back(line);
    return names;
}

// Views the table as an array of pointers. Slot 0 is the version word, so symbols start at
// position 1.
t_symbol *entry(const t_common_symbols_table *t, long position)
{
    return ((t_symbol *const *)t)[position];
}

} // namespace

TEST(CommonSymbols, EveryPositionHoldsTheSymbolOfItsListedName)
{
    std::vector<std::string> names = listed_names();
    ASSERT_EQ((long)names.size(), COMMON_SYMBOLS_COUNT);
    t_common_symbols_table *t = common_symbols_gettable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->version, 500);
    // One word for the version and 1454 for the symbols; the version must fill a whole pointer's
    // width.
    EXPECT_EQ(sizeof(*t), 1455 * sizeof(void *));
    for (long i = 1; i <= COMMON_SYMBOLS_COUNT; i++) {
        const std::string &name = names[i - 1];
        ASSERT_NE(entry(t, i), nullptr) << "position " << i;
        EXPECT_EQ(entry(t, i), gensym(name.c_str())) << "position " << i;
        EXPECT_EQ(std::string(entry(t, i)->s_name), name) << "position " << i;
    }
}

TEST(CommonSymbols, NamedFieldsSitAtTheirPositions)
{
    t_common_symbols_table *t = common_symbols_gettable();
    ASSERT_NE(t, nullptr);
    struct Case {
        long position;
        t_symbol *field;
        const char *text;
    } cases[] = {
        {1, t->s__preset, "_preset"},   {108, t->s_box, "box"},      {125, t->s_bracket_default, "<default>"},
        {161, t->s_comma, ","},         {164, t->s_space, " "},      {644, t->s_insert, "insert"},
        {646, t->s_insert_2, "insert"}, {815, t->s_zunclass, "zunclass"}, {903, t->s_nobox, "nobox"},
        {921, t->s_nothing, ""},        {1046, t->s_pound_P, "#P"},  {1454, t->s_Sans_Serif, "Sans Serif"},
    };
    for (const Case &c : cases) {
        // The first check catches a field that has shifted, the second a field in place but
        // holding another text.
        EXPECT_EQ(entry(t, c.position), c.field) << c.text;
        EXPECT_EQ(c.field, gensym(c.text)) << c.text;
    }
    // Repeated texts are one symbol, and the empty text is the kernel's "nothing".
    EXPECT_EQ(t->s_insert, t->s_insert_2);
    EXPECT_EQ(t->s_delete, t->s_delete_2);
    EXPECT_EQ(t->s_nothing, ps_nothing);
}

TEST(CommonSymbols, TableIsMadeOnceAndKept)
{
    t_common_symbols_table *first = common_symbols_gettable();
    // Callers keep the pointer, so a repeated init must not build a new table.
    common_symbols_init();
    EXPECT_EQ(common_symbols_gettable(), first);
    EXPECT_EQ(first->version, COMMON_SYMBOLS_VERSION);
}

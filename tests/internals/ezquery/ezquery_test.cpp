// The class-name catalogue and the object box's completion query over it:
// names come from the creation table, the "box" name space and the search
// path's bundles and abstractions; the query offers only names that can be
// made (or box classes, or abstractions typed before), ascending, with
// letter case counting; typed wildcards and quotes match only themselves;
// statements that fail say why; the shutdown step closes the catalogue and
// the next query makes it anew.
#include "internals/ezquery/ezquery_internal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "console_capture.h"
#include "core/files/paths/path.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jnewobj.h"
#include "jpatcherlib/patcher/box/jnewobj_completion_runtime.h"
#include "test_folder.h"

namespace {

using Names = std::vector<std::string>;

Names complete(const char *typed)
{
    long count = -1;
    t_symbol **names = nullptr;
    jnewobj_autocompletion_query(nullptr, typed, &count, &names);
    Names out;
    for (long i = 0; i < count; i++)
        out.emplace_back(names[i]->s_name);
    sysmem_freeptr(names);
    return out;
}

// A folder on the search path holding two bundles whose names differ at a
// wildcard, an abstraction and a text file.
class Catalogue : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        for (const char *bundle : {"zq_a.zno", "zqxa.zno"})
            mkdir((root + "/" + bundle).c_str(), 0755);
        std::ofstream(root + "/zqpatch.zunpat") << "{\"patcher\": {\"boxes\": [], \"lines\": []}}\n";
        std::ofstream(root + "/zqnotes.txt") << "notes\n";
        path_addsearchpath(rootid, 0);
        jnewobj_closedatabase();   // the next query makes it with this folder
    }
    void TearDown() override
    {
        path_remove(path_searchlist(), rootid, 0);
        jnewobj_closedatabase();
    }
};

TEST_F(Catalogue, OffersNamesThatCanBeMadeAscendingWithCase)
{
    struct Case {
        const char *typed;
        Names names;
    };
    const Case cases[] = {
        {"prin", {"print"}},
        {"Prin", {}},                      // the database's LIKE ignores case, the answer does not
        {"<", {"<", "<<", "<="}},
        {"%", {"%"}},                      // the modulo box, not every name
        {"zq", {"zq_a", "zqxa"}},          // not the abstraction or the text file
        {"zq_", {"zq_a"}},
        {"zq%", {}},
        {"anyth", {}},                     // the loader's hand-off
        {"vpatch", {}},
        {"ezquer", {}},                    // the catalogue itself
        {"' OR ''='", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(complete(c.typed), c.names) << c.typed;
    Names some = complete("p");
    ASSERT_GE(some.size(), 3u);
    EXPECT_TRUE(std::is_sorted(some.begin(), some.end()));
}

// Typed texts are asked as they are, never made symbols: a session of
// typing would otherwise keep every prefix for the rest of the run.
TEST_F(Catalogue, TypedPrefixesAreNotKeptAsSymbols)
{
    complete("zq");   // the catalogue made, its answers' names known
    auto symbols = [] {
        ConsoleCapture quiet;   // the count posts the static part
        return symtab_total();
    };
    long before = symbols();
    for (int i = 0; i < 50; i++)
        EXPECT_EQ(complete(("zqnever" + std::to_string(i) + "%_").c_str()), Names{});
    EXPECT_EQ(complete("zq_"), Names{"zq_a"});
    EXPECT_EQ(symbols(), before);
}

// Abstractions are offered once the user has typed them.
TEST_F(Catalogue, AnAbstractionIsOfferedOnceTyped)
{
    EXPECT_EQ(complete("zqp"), Names{});
    t_object *db = jnewobj_autocompletion_database();
    ASSERT_NE(db, nullptr);
    t_atom name, untouched;
    atom_setsym(&name, gensym("zqpatch"));
    atom_setlong(&untouched, 42);
    EXPECT_EQ(ezquery_sqlstring(db, "UPDATE objects SET typedcount = typedcount + 1 WHERE name = ?1", &untouched, 1,
                                &name), 0);
    EXPECT_EQ(atom_getlong(&untouched), 42);   // no rows, no result
    EXPECT_EQ(complete("zqp"), Names{"zqpatch"});
}

TEST_F(Catalogue, ResultsAreRowsOfColumnAtoms)
{
    t_object *db = ezquery_new();
    ASSERT_NE(db, nullptr);
    t_atom name, result;
    atom_setsym(&name, gensym("zq_a"));
    atom_setobj(&result, nullptr);
    ASSERT_EQ(ezquery_sqlstring(db, "SELECT name, role, flags, validity, typedcount FROM objects WHERE name = ?1",
                                &result, 1, &name), 0);
    auto *r = (t_object *)atom_getobj(&result);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(sqlresult_getsize(r), 1);
    long count = 0;
    t_atom *rows = nullptr;
    ASSERT_EQ(sqlresult_getatoms(r, &count, &rows), 0);
    ASSERT_EQ(count, 1);
    auto *row = (t_atomarray *)atom_getobj(rows);
    ASSERT_EQ(atomarray_getsize(row), 5);
    t_atom a[5];
    for (long i = 0; i < 5; i++)
        atomarray_getindex(row, i, a + i);
    EXPECT_EQ(atom_getsym(a), gensym("zq_a"));
    EXPECT_EQ(atom_getsym(a + 1), gensym("object"));
    EXPECT_EQ(atom_getlong(a + 2), EZQUERY_FLAG_BUNDLE);
    EXPECT_EQ(atom_getlong(a + 3), 1);
    EXPECT_EQ(atom_getlong(a + 4), 0);
    object_free(r);
    object_free(db);
}

TEST_F(Catalogue, AStatementThatFailsSaysWhy)
{
    t_object *db = ezquery_new();
    ASSERT_NE(db, nullptr);
    struct Case {
        const char *sql;
        long argc;
        const char *said;
    };
    const Case cases[] = {
        {"SELEKT name FROM objects", 0, "query refused: near \"SELEKT\": syntax error"},
        {"SELECT name FROM objects WHERE name = ?1", 2, "query refused: parameter 2 is not in the statement"},
        {"INSERT INTO objects (name) VALUES (?1)", 1, "query failed: NOT NULL constraint failed: objects.role"},
    };
    t_atom args[2];
    atom_setsym(args, gensym("x"));
    atom_setlong(args + 1, 1);
    for (const Case &c : cases) {
        ConsoleCapture cap;
        t_atom result;
        atom_setobj(&result, nullptr);
        EXPECT_EQ(ezquery_sqlstring(db, c.sql, &result, c.argc, args), -1) << c.sql;
        EXPECT_EQ(atom_getobj(&result), nullptr) << c.sql;
        EXPECT_TRUE(cap.contains(1, c.said)) << c.sql;
    }
    object_free(db);
}

// The shutdown step frees the catalogue; completion then makes a new one.
TEST_F(Catalogue, ClosedAtShutdownAndMadeAgain)
{
    ASSERT_EQ(complete("zq_"), Names{"zq_a"});
    jnewobj_closedatabase();
    std::string more = root + "/more";
    mkdir(more.c_str(), 0755);
    mkdir((more + "/zq_b.zno").c_str(), 0755);
    char name[MAX_FILENAME_CHARS];
    short folder = 0;
    ASSERT_EQ(path_frompathname(more.c_str(), &folder, name), 0);
    path_addsearchpath(folder, 0);
    EXPECT_EQ(complete("zq_"), (Names{"zq_a", "zq_b"}));
    path_remove(path_searchlist(), folder, 0);
}

} // namespace

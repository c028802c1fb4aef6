// The database class of the externals folder, loaded from the build's
// externals folder: the documentation database found on the search path
// and opened read-only, queries with their text bound (quotes and all),
// rows handed out one by one, and refusals said on the console.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console_capture.h"
#include "core/database/sqldatabase.h"
#include "core/files/search/pathcache.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/objects/object.h"
#include "own_folder.h"
#include "system/machoglue.h"

namespace {

// Each test gets a fresh four-row database written straight through SqlDatabase, then reads it
// back only through the loaded external's messages. SetUp must put both the externals folder and
// the test's own folder on the search path, since the class and the file are found there. From
// then on a test loads the class, makes an object with open(), sends a query with run(), and walks
// the result object with "numrecords" and "nextrecord". Results and databases belong to the test,
// which frees the result first.
class Sqlite : public OwnFolder {
protected:
    void SetUp() override
    {
        OwnFolder::SetUp();
        machoglue_setfolders(ZUN_FRAMEWORKS_DIR, "/nonexistent");
        machoglue_init();
        char leaf[MAX_FILENAME_CHARS];
        ASSERT_EQ(path_frompathname(ZUN_EXTERNALS_DIR, &externals, leaf), 0);
        path_addsearchpath(externals, 0);
        ASSERT_EQ(path_frompathname(root.c_str(), &folder, leaf), 0);
        SqlDatabase db((root + "/zundocumentation.db").c_str());
        // SQL doubles a quote inside a literal, so 'it''s' is stored as it's. The notes a to d
        // give the rows a fixed order to sort by.
        ASSERT_TRUE(db.exec("CREATE TABLE t (name TEXT, note TEXT);"
                            "INSERT INTO t VALUES ('plain', 'a'), ('say \"hi\"', 'b'), ('it''s', 'c'), ('100%', 'd');"));
        db.close();
        path_addsearchpath(folder, 0);
        // Built last, once the database file exists and both folders are on the path.
        path_buildcache();
    }
    void TearDown() override
    {
        // The folders leave the search path before the base class tears down its own.
        path_removepath(folder);
        path_removepath(externals);
        OwnFolder::TearDown();
    }
    t_object *open(const char *name)
    {
        t_atom av[2];
        atom_setsym(av, gensym("@db"));
        atom_setsym(av + 1, gensym(name));
        return (t_object *)object_new_typed(gensym("nobox"), gensym("sqlite"), 2, av);
    }
    static long run(t_object *db, const char *query, const char *text, t_object **result)
    {
        // The method's answer comes back pointer-sized, so it goes through an integer of that
        // width before a result such as -1 can be compared.
        return (long)(t_ptr_int)object_method(db, gensym("execstring_safe"), query, text, result);
    }

    short externals = 0, folder = 0;
};

TEST_F(Sqlite, QueriesBindTheirTextAndHandOutTheRows)
{
    ASSERT_EQ(class_load(gensym("sqlite")), 0);
    t_object *db = open("__zun5db__");
    ASSERT_NE(db, nullptr);
    // The text is joined into the pattern after binding: "%" makes '%%%', which matches all four
    // rows, while the DROP text is merely a string no name contains.
    const char *query = "SELECT name, note FROM t WHERE name LIKE '%' || ?1 || '%' ORDER BY note";
    struct Case {
        const char *text;
        std::vector<std::string> names;
    } cases[] = {
        {"\"hi\"", {"say \"hi\""}},
        {"it's", {"it's"}},
        {"'; DROP TABLE t; --", {}},
        {"%", {"plain", "say \"hi\"", "it's", "100%"}},   // the wildcard keeps its meaning
    };
    for (const Case &c : cases) {
        // Reset for each case, so a pointer left from the last one cannot satisfy the check below.
        t_object *result = nullptr;
        ASSERT_EQ(run(db, query, c.text, &result), 0) << c.text;
        // A query without matches still yields a result object, with zero records.
        ASSERT_NE(result, nullptr);
        EXPECT_EQ((long)(t_ptr_int)object_method(result, gensym("numrecords")), (long)c.names.size()) << c.text;
        std::vector<std::string> names;
        while (auto **row = (char **)object_method(result, gensym("nextrecord")))
            names.push_back(row[0]);
        EXPECT_EQ(names, c.names) << c.text;
        object_free(result);
    }
    object_free(db);
}

TEST_F(Sqlite, WritesUnknownNamesAndBadQueriesAreRefusedAloud)
{
    ASSERT_EQ(class_load(gensym("sqlite")), 0);
    ConsoleCapture console;
    EXPECT_EQ(open("other"), nullptr);
    EXPECT_TRUE(console.mentions(ConsoleCapture::k_any_kind, "other"));
    t_object *db = open("__zun5db__");
    ASSERT_NE(db, nullptr);
    t_object *result = nullptr;
    // Drops the message about "other", so the count of 2 below is one for each refused query.
    console.clear();
    EXPECT_EQ(run(db, "DELETE FROM t", "", &result), -1);   // read-only
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(run(db, "SELECT nonsense FROM nowhere", "", &result), -1);
    EXPECT_EQ(console.count(), 2u);
    EXPECT_EQ(run(db, "SELECT count(*) FROM t", "", &result), 0);
    char **row = (char **)object_method(result, gensym("nextrecord"));
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row[0], "4");   // the delete changed nothing
    EXPECT_EQ(object_method(result, gensym("nextrecord")), nullptr);
    object_free(result);
    object_free(db);
}

} // namespace

// LIKE patterns from typed texts: the wildcards and the escape character
// match only themselves, in a real database's LIKE.
#include "core/database/sqlpattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/database/sqldatabase.h"

namespace {

TEST(SqlPattern, TypedWildcardsMatchOnlyThemselves)
{
    SqlDatabase db;
    ASSERT_TRUE(db.exec("CREATE TABLE t (name TEXT)"));
    SqlStatement insert = db.prepare("INSERT INTO t VALUES (?1)");
    for (const char *name : {"%", "%x", "a_b", "axb", "a\\b", "ab", "abc", "_", "Abc"}) {
        insert.reset();
        insert.bind(1, name);
        ASSERT_TRUE(insert.run());
    }
    struct Case {
        const char *typed, *pattern;
        std::vector<std::string> names;
    };
    // Typed a_ becomes a\_% and finds a_b but not axb, because the escaped underscore matches
    // itself; the trailing % is the one live wildcard.
    const Case cases[] = {
        {"ab", "ab%", {"Abc", "ab", "abc"}},   // LIKE ignores ASCII case
        {"%", "\\%%", {"%", "%x"}},
        {"a_", "a\\_%", {"a_b"}},
        {"_", "\\_%", {"_"}},
        {"a\\", "a\\\\%", {"a\\b"}},
        {"", "%", {"%", "%x", "Abc", "_", "a\\b", "a_b", "ab", "abc", "axb"}},
        {"' OR ''='", "' OR ''='%", {}},
    };
    // SQLite's LIKE has no escape character unless the ESCAPE clause names one. Names sort by byte
    // value, which is why % comes before Abc, Abc before _, and _ before the lower-case names.
    SqlStatement select = db.prepare("SELECT name FROM t WHERE name LIKE ?1 ESCAPE '\\' ORDER BY name");
    ASSERT_TRUE(select.ok()) << db.error();
    for (const Case &c : cases) {
        EXPECT_EQ(sql_like_prefix(c.typed), c.pattern) << c.typed;
        // The statement is used again for the next pattern, so it is reset before the new one is
        // bound.
        select.reset();
        select.bind(1, sql_like_prefix(c.typed));
        std::vector<std::string> names;
        while (select.step())
            names.emplace_back(select.text(0));
        EXPECT_EQ(names, c.names) << c.typed;
    }
}

} // namespace

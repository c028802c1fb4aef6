// Connections and statements: values bound as parameters come back as they
// went in, whatever characters they hold; failures say why and leave the
// connection usable; a closed connection refuses work instead of crashing;
// a moved connection keeps its database.
#include "core/database/sqldatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The connection is a member, so each test starts with a new database. A fatal failure in SetUp
// makes GoogleTest skip the test body.
struct Table : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(db.exec("CREATE TABLE t (a TEXT, b INTEGER, c REAL)")) << db.error(); }
    SqlDatabase db;
};

TEST_F(Table, BoundValuesComeBackAsTheyWentIn)
{
    // Spliced into the SQL text, the single quote would end the literal and the rest would be read
    // as SQL, down to the comment mark that hides what follows.
    const std::string quoted = "it's \"x\"; DROP TABLE t; --";
    SqlStatement insert = db.prepare("INSERT INTO t VALUES (?1, ?2, ?3)");
    ASSERT_TRUE(insert.ok()) << db.error();
    EXPECT_EQ(insert.parameters(), 3);
    // -5000000000 does not fit in 32 bits, so a binding that narrows integers shows up; 2.5 has an
    // exact binary form.
    EXPECT_TRUE(insert.bind(1, quoted) && insert.bind(2, int64_t(-5000000000)) && insert.bind(3, 2.5));
    EXPECT_TRUE(insert.run());
    insert.reset();
    EXPECT_TRUE(insert.bind_null(1) && insert.bind(2, int64_t(7)));
    EXPECT_TRUE(insert.run());
    EXPECT_FALSE(insert.bind(4, int64_t(1)));   // no such parameter

    // Sorting by b puts -5000000000 before 7, so the quoted row is read first and the one with the
    // null second.
    SqlStatement select = db.prepare("SELECT a, b, c FROM t ORDER BY b");
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.columns(), 3);
    EXPECT_EQ(select.type(0), SqlType::text);
    EXPECT_EQ(select.text(0), quoted);
    EXPECT_EQ(select.integer(1), -5000000000);
    EXPECT_EQ(select.type(2), SqlType::real);
    EXPECT_DOUBLE_EQ(select.real(2), 2.5);
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.type(0), SqlType::null);
    // A null reads as empty text; type() is what tells it from a stored empty string.
    EXPECT_EQ(select.text(0), "");
    // step() is false at the end of the rows as well as on an error, so failed() has to tell the
    // two apart.
    EXPECT_FALSE(select.step());
    EXPECT_FALSE(select.failed());
}

TEST_F(Table, FailuresSayWhyAndTheConnectionGoesOn)
{
    EXPECT_FALSE(db.prepare("SELEKT 1").ok());
    EXPECT_NE(db.error().find("syntax error"), std::string::npos) << db.error();
    EXPECT_FALSE(db.exec("INSERT INTO nosuch VALUES (1)"));
    EXPECT_NE(db.error().find("no such table"), std::string::npos) << db.error();
    ASSERT_TRUE(db.exec("CREATE TABLE u (a INTEGER NOT NULL)"));
    SqlStatement insert = db.prepare("INSERT INTO u VALUES (?1)");
    EXPECT_FALSE(insert.run());   // a null into NOT NULL
    EXPECT_TRUE(insert.failed());
    EXPECT_NE(db.error().find("NOT NULL"), std::string::npos) << db.error();
    insert.reset();
    insert.bind(1, int64_t(1));
    EXPECT_TRUE(insert.run());
}

TEST(SqlDatabase, AClosedOrMovedConnection)
{
    SqlDatabase first;
    ASSERT_TRUE(first.exec("CREATE TABLE t (a); INSERT INTO t VALUES (1)"));
    SqlStatement pending = first.prepare("SELECT a FROM t");
    SqlDatabase second(std::move(first));
    EXPECT_FALSE(first.ok());
    EXPECT_FALSE(first.exec("SELECT 1"));
    EXPECT_FALSE(first.prepare("SELECT 1").ok());
    ASSERT_TRUE(pending.step());   // the statement still belongs to the moved database
    EXPECT_EQ(pending.integer(0), 1);
    // pending still stands on a row here, and as it was declared before second it is also
    // destroyed after it.
    second.close();
    EXPECT_FALSE(second.ok());
    EXPECT_EQ(second.error(), "");
    EXPECT_FALSE(second.exec("SELECT 1"));
    // Closing left the error text empty; the refused exec() is what sets it.
    EXPECT_EQ(second.error(), "database is closed");
    SqlStatement none;
    EXPECT_FALSE(none.step());
    EXPECT_TRUE(none.failed());
    EXPECT_FALSE(none.bind(1, "x"));
}

TEST(SqlDatabase, AFileThatCannotBeOpenedSaysWhy)
{
    SqlDatabase db("/nonexistent-folder/x.db");
    EXPECT_FALSE(db.ok());
    EXPECT_FALSE(db.error().empty());
}

} // namespace

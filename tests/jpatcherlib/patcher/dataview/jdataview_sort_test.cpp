// Sorting a table model (numeric in single precision, text with and without
// case, the client's comparison or its own reordering, unsortable columns)
// and the type-ahead search over the search column's cached texts.
#include <gtest/gtest.h>

#include "dataview_fixture.h"

namespace {

using Names = std::vector<std::string>;

// A model over the client and the rows, with the columns a, b, c and n.
struct Sorted {
    // Members are destroyed in reverse order, so the model goes before the client it refers to.
    TestClient client;
    Model dv;
    std::vector<Row> rows;
    explicit Sorted(std::vector<Row> r) : rows(std::move(r))
    {
        jdataview_setclient(dv, client.get());
        for (const char *name : {"a", "b", "c", "n"})
            jdataview_addcolumn(dv, gensym(name), nullptr, 0);
        jcolumn_setnumeric(jdataview_getnamedcolumn(dv, gensym("n")), 1);
        auto p = pointers(rows);
        // The fields of a row line up with the columns: {"r1", "apple"} has "r1" under a and
        // "apple" under b, and the number in fourth place is n.
        jdataview_addrows(dv, (long)p.size(), p.data());
    }
    t_jcolumn *col(const char *name) { return jdataview_getnamedcolumn(dv, gensym(name)); }
};

TEST(DataViewSort, Orders)
{
    // The field up goes unchanged to jdataview_sort, where 1 means ascending and 0 descending.
    // Ties depend on the kind of column: equal numbers come out reversed when sorting up and
    // unchanged when sorting down, while texts equal but for case keep their order both ways. So
    // three rows of 5 give r3, r2, r1 going up, yet apple and Apple stay r1, r2. With case
    // respected, Apple comes before apple because capitals have the lower character codes.
    struct Case {
        const char *what;
        std::vector<Row> rows;
        const char *column;
        long up;
        bool casesensitive;
        Names expected;
    } cases[] = {
        {"numeric up", {{"r3", "", "", 3}, {"r1", "", "", 1}, {"r2", "", "", 2}}, "n", 1, false, {"r1", "r2", "r3"}},
        {"numeric down", {{"r3", "", "", 3}, {"r1", "", "", 1}, {"r2", "", "", 2}}, "n", 0, false, {"r3", "r2", "r1"}},
        {"equal values up reverse", {{"r1", "", "", 5}, {"r2", "", "", 5}, {"r3", "", "", 5}}, "n", 1, false, {"r3", "r2", "r1"}},
        {"equal values down keep", {{"r1", "", "", 5}, {"r2", "", "", 5}, {"r3", "", "", 5}}, "n", 0, false, {"r1", "r2", "r3"}},
        {"single precision", {{"r1", "", "", 1.00000001}, {"r2", "", "", 1.0}}, "n", 0, false, {"r1", "r2"}},
        {"text ignoring case keeps order", {{"r1", "apple"}, {"r2", "Apple"}, {"r3", "Abc"}}, "b", 1, false, {"r3", "r1", "r2"}},
        {"text ignoring case down", {{"r1", "apple"}, {"r2", "Apple"}, {"r3", "Abc"}}, "b", 0, false, {"r1", "r2", "r3"}},
        {"text with case", {{"r1", "apple"}, {"r2", "Apple"}}, "b", 1, true, {"r2", "r1"}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        Sorted t(c.rows);
        // The flag has to be in place before the sort. It is set on column b in the numeric cases
        // too, where n is sorted and it has no bearing.
        jcolumn_setcasesensitive(t.col("b"), c.casesensitive);
        jdataview_sort(t.dv, gensym(c.column), c.up);
        EXPECT_EQ(order(t.dv), c.expected);
        // The column remembers the requested direction as passed, 1 or 0.
        EXPECT_EQ(t.col(c.column)->sortdirection, c.up);
    }
}

TEST(DataViewSort, CustomAndRefusedSorts)
{
    std::vector<Row> rows{{"r2", "", "", 2}, {"r1", "", "", 1}, {"r3", "", "", 3}};
    // The rows start as r2, r1, r3 and the sort asked for is down. With a comparison from the
    // client the result is still r1, r2, r3, so the order is the client's to decide and the model
    // does not turn it round. With the override the client gets the same message but the model
    // leaves the rows alone.
    struct Case {
        const char *what;
        const char *customsort;
        bool override_;
        bool sortable;
        Names expected;
        long direction;
        std::vector<std::string> client;
    } cases[] = {
        {"the client's comparison", "bynumber", false, true, {"r1", "r2", "r3"}, 0, {"sortdata a down"}},
        {"the client sorts by itself", "bynumber", true, true, {"r2", "r1", "r3"}, 0, {"sortdata a down"}},
        {"a comparison the client lacks", "nosuch", false, true, {"r2", "r1", "r3"}, 0, {}},
        {"unsortable", nullptr, false, false, {"r2", "r1", "r3"}, 1, {}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        Sorted t(rows);
        jcolumn_setcustomsort(t.col("a"), c.customsort ? gensym(c.customsort) : nullptr);
        jcolumn_setoverridesort(t.col("a"), c.override_);
        jcolumn_setsortable(t.col("a"), c.sortable);
        jdataview_sort(t.dv, gensym("a"), 0);
        EXPECT_EQ(order(t.dv), c.expected);
        // A direction of 0 is recorded even when the named comparison does not exist and no row
        // moves. An unsortable column is not touched by the request, so it still holds its initial
        // 1.
        EXPECT_EQ(t.col("a")->sortdirection, c.direction);
        EXPECT_EQ(t.client.log, c.client);
    }
}

TEST(DataViewSort, TypeAheadFindsTheBestMatch)
{
    std::string q31(31, 'Q');
    // The search runs over the texts in sorted order, ignoring case, and takes the first one not
    // below the key. In Alpha, Beta, Bravo the key "b" stops at Beta and "br" at Bravo. "0" sorts
    // before them and gives Alpha, while "c" lies past the end and falls back to the last entry,
    // Bravo.
    struct Case {
        std::vector<Row> rows;
        const char *key;
        std::string selected;
    } cases[] = {
        {{{"Bravo"}, {"Alpha"}, {"Beta"}}, "b", "Beta"},
        {{{"Bravo"}, {"Alpha"}, {"Beta"}}, "br", "Bravo"},
        {{{"Bravo"}, {"Alpha"}, {"Beta"}}, "c", "Bravo"},
        {{{"Bravo"}, {"Alpha"}, {"Beta"}}, "0", "Alpha"},
        {{{"Bravo"}, {"Alpha"}, {"Beta"}}, "alp", "Alpha"},
        {{{"Bravo"}, {"Alpha"}, {"Delta"}}, "c", "Delta"},   // between two first letters
        // Texts are matched on their first 31 characters: the first of the two wins.
        {{{q31 + "A"}, {q31 + "B"}}, "QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQB", q31 + "A"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.key);
        Sorted t(c.rows);
        jdataview_setsearchcolumn(t.dv, t.col("a"));
        // The answer is 0 even for a key that no text starts with.
        EXPECT_EQ(jdataview_keynavigate(t.dv, (char *)c.key), 0);
        EXPECT_EQ(t.client.log, (std::vector<std::string>{"selected a " + c.selected}));
    }
}

TEST(DataViewSort, TheCacheStaysUntilAnEmptyKey)
{
    Sorted t({{"Alpha"}, {"Beta"}});
    t_symbol *a = gensym("a");
    jdataview_keynavigate(t.dv, (char *)"b");   // no search column: nothing
    EXPECT_EQ(t.dv->navcache, nullptr);
    jdataview_setsearchcolumn(t.dv, t.col("a"));
    jdataview_keynavigate(t.dv, (char *)"b");
    // The first key typed after a search column is set builds the cache.
    ASSERT_NE(t.dv->navcache, nullptr);
    Row gamma{"Gamma"};
    // Adding a row does not refresh the cache, which still holds Alpha and Beta, so "g" runs past
    // the end and lands on Beta.
    jdataview_addrow(t.dv, &gamma);
    t.client.log.clear();
    jdataview_keynavigate(t.dv, (char *)"g");   // the old cache: the last entry
    EXPECT_EQ(t.client.log, (std::vector<std::string>{"selected a Beta"}));
    // An empty key drops the cache, and the next key builds a new one that includes Gamma.
    jdataview_keynavigate(t.dv, (char *)"");
    EXPECT_EQ(t.dv->navcache, nullptr);
    t.client.log.clear();
    jdataview_keynavigate(t.dv, (char *)"g");
    EXPECT_EQ(t.client.log, (std::vector<std::string>{"selected a Gamma"}));
    (void)a;
}

} // namespace

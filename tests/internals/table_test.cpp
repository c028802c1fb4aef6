// The table entries: a name bound to a "tabledata" object gives its elements
// and hears "modified"; any other name gives nothing.
#include <gtest/gtest.h>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "internals/table.h"
#include "tabledata_stub.h"

TEST(Table, GetGivesTheBoundTablesElements)
{
    TableData t("tbl_get", {4, 5, 6});
    t_atom_long **handle = nullptr;
    long size = 0;
    ASSERT_EQ(table_get(gensym("tbl_get"), &handle, &size), 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(size, 3);
    EXPECT_EQ((*handle)[2], 6);
}

TEST(Table, DirtyNotifiesTheTable)
{
    TableData t("tbl_dirty", {1});
    EXPECT_EQ(table_dirty(gensym("tbl_dirty")), 0);
    EXPECT_EQ(t.modified(), 1);
}

// Unbound names and names bound to objects of other classes are no tables.
TEST(Table, OtherNamesAreNoTables)
{
    t_class *c = class_new("notatable", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym("nobox"), c);
    auto *other = (t_object *)object_alloc(c);
    gensym("tbl_other")->s_thing = other;
    for (const char *name : {"tbl_other", "tbl_unbound"}) {
        t_atom_long **handle = nullptr;
        long size = -5;
        EXPECT_EQ(table_get(gensym(name), &handle, &size), -1) << name;
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(size, -5);
        EXPECT_EQ(table_dirty(gensym(name)), -1) << name;
    }
    gensym("tbl_other")->s_thing = nullptr;
    object_free(other);
}

// The two-way map: lookups both ways, replacement of earlier pairs, and
// drops that remove each side on its own.
#include <gtest/gtest.h>

#include "core/kernel/containers/quickmap.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

void *w(t_ptr_int n)
{
    return (void *)n;
}

class QuickmapTest : public ::testing::Test {
protected:
    void SetUp() override { m_map = quickmap_new(); }
    void TearDown() override { object_free(m_map); }
    void *key1(void *key2)
    {
        void *v = nullptr;
        return quickmap_lookup_key2(m_map, key2, &v) == ERR_NONE ? v : (void *)-1;
    }
    void *key2(void *key1)
    {
        void *v = nullptr;
        return quickmap_lookup_key1(m_map, key1, &v) == ERR_NONE ? v : (void *)-1;
    }
    t_quickmap *m_map = nullptr;
};

} // namespace

TEST_F(QuickmapTest, Quickmap_IsAnObjectOfItsClassInNobox)
{
    ASSERT_NE(m_map, nullptr);
    EXPECT_EQ(object_classname(m_map), gensym("quickmap"));
    EXPECT_NE(class_getifloaded(gensym("nobox"), gensym("quickmap")), nullptr);
}

TEST_F(QuickmapTest, Quickmap_LaterPairReplacesReverseEntryButBothForwardsStay)
{
    t_symbol *a = gensym("a"), *b = gensym("b");
    quickmap_add(m_map, a, w(1));
    quickmap_add(m_map, b, w(1));
    EXPECT_EQ(key1(w(1)), b);
    EXPECT_EQ(key2(a), w(1));
    EXPECT_EQ(key2(b), w(1));
    // Plain integers and zero are keys like any other word.
    quickmap_add(m_map, gensym("zero"), w(0));
    EXPECT_EQ(key1(w(0)), gensym("zero"));
}

TEST_F(QuickmapTest, Quickmap_DropRemovesEachSideIndependently)
{
    t_symbol *a = gensym("a"), *c = gensym("c");
    quickmap_add(m_map, a, w(1));
    quickmap_add(m_map, c, w(2));
    quickmap_drop(m_map, a, w(2));   // a was paired with 1, not 2
    EXPECT_EQ(key2(a), (void *)-1);
    EXPECT_EQ(key1(w(2)), (void *)-1);
    EXPECT_EQ(key1(w(1)), a);        // the other sides of both pairs stay
    EXPECT_EQ(key2(c), w(2));
    void *v = w(7);
    EXPECT_EQ(quickmap_lookup_key1(m_map, gensym("missing"), &v), ERR_GENERIC);
    EXPECT_EQ(v, nullptr);
}

TEST_F(QuickmapTest, Quickmap_ReadOnlyMapStillStoresAndFinds)
{
    quickmap_readonly(m_map, 1);
    quickmap_add(m_map, gensym("x"), w(5));
    EXPECT_EQ(key1(w(5)), gensym("x"));
    quickmap_readonly(m_map, 0);
    EXPECT_EQ(key2(gensym("x")), w(5));
}

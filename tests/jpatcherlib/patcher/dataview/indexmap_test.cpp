// The row order map: growth, deletes by row and by position (one and many),
// moves, stable sorts, a present row appended again, and a long random run of
// mixed operations checked against a plain vector after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "core/kernel/objects/object.h"
#include "jpatcherlib/patcher/dataview/indexmap.h"
#include "jpatcherlib/patcher/dataview/indexmap_internal.h"

#include <cmath>
#include <map>

namespace {

// A row pointer standing for a number; the map never looks behind it.
void *row(uintptr_t n)
{
    return (void *)(n * 16 + 16);
}

// A map for one test.
class Map {
public:
    Map() : m_map(indexmap_new()) {}
    ~Map() { object_free(m_map); }
    Map(const Map &) = delete;
    Map &operator=(const Map &) = delete;
    operator t_indexmap *() const { return m_map; }
    t_indexmap *operator->() const { return m_map; }

private:
    t_indexmap *m_map;
};

std::vector<void *> rows_of(t_indexmap *m)
{
    std::vector<void *> out;
    for (long i = 0; i < indexmap_getsize(m); i++)
        out.push_back(indexmap_datafromindex(m, i));
    return out;
}

// The map holds exactly `expected`, in order, and knows every row's position.
void expect_map(t_indexmap *m, const std::vector<void *> &expected)
{
    ASSERT_EQ(rows_of(m), expected);
    for (long i = 0; i < (long)expected.size(); i++) {
        long at = -1;
        ASSERT_EQ(indexmap_indexfromdata(m, expected[i], &at), 0);
        ASSERT_EQ(at, i);
    }
    EXPECT_EQ(indexmap_datafromindex(m, (long)expected.size()), nullptr);
    EXPECT_EQ(indexmap_datafromindex(m, -1), nullptr);
}

void fill(t_indexmap *m, int n)
{
    for (int i = 0; i < n; i++)
        indexmap_append(m, row(i));
}

TEST(IndexMap, GrowsByHundredsAndAnswersBothWays)
{
    Map m;
    EXPECT_EQ(m->capacity, 100);
    fill(m, 250);
    EXPECT_EQ(m->capacity, 300);
    EXPECT_EQ(indexmap_datafromindex(m, 249), row(249));
    EXPECT_EQ(indexmap_datafromindex(m, 250), nullptr);
    indexmap_clear(m);
    EXPECT_EQ(m->capacity, 100);
    EXPECT_EQ(indexmap_getsize(m), 0);
}

TEST(IndexMap, AppendingAPresentRowChangesNothing)
{
    Map m;
    fill(m, 3);
    indexmap_append(m, row(1));
    expect_map(m, {row(0), row(1), row(2)});
    // With two entries for row 1, the sort would place it twice and the
    // delete would leave one entry behind.
    indexmap_sort(m, [](void *a, void *b) -> long { return a > b; });
    ASSERT_EQ(indexmap_delete(m, row(1)), 0);
    expect_map(m, {row(2), row(0)});
    EXPECT_EQ(indexmap_delete(m, row(1)), -1);
}

TEST(IndexMap, DeletesByRowAndPosition)
{
    struct Case {
        const char *what;
        std::vector<int> rows_named;      // for delete_multi (-1: a stranger)
        std::vector<long> positions;      // for delete_index_multi
        std::vector<int> left;
    } cases[] = {
        {"row named twice and a stranger", {2, 2, -1}, {}, {0, 1, 3, 4}},
        {"first and last", {0, 4}, {}, {1, 2, 3}},
        {"positions with repeats and outsiders", {}, {1, 1, 3, 9, -1}, {0, 2, 4}},
        {"every position", {}, {4, 3, 2, 1, 0}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Map m;
        fill(m, 5);
        std::vector<void *> named;
        for (int r : c.rows_named)
            named.push_back(r < 0 ? row(99) : row(r));
        std::vector<long> positions = c.positions;
        if (!named.empty())
            EXPECT_EQ(indexmap_delete_multi(m, (long)named.size(), named.data()), 0);
        else
            EXPECT_EQ(indexmap_delete_index_multi(m, (long)positions.size(), positions.data()), 0);
        std::vector<void *> left;
        for (int r : c.left)
            left.push_back(row(r));
        expect_map(m, left);
    }
    Map m;
    fill(m, 3);
    EXPECT_EQ(indexmap_delete(m, row(7)), -1);
    EXPECT_EQ(indexmap_delete_index(m, 3), -1);
    EXPECT_EQ(indexmap_delete_index(m, 1), 0);
    expect_map(m, {row(0), row(2)});
}

TEST(IndexMap, MovesKeepTheOthersInOrder)
{
    struct Case {
        int moved;
        long to;
        std::vector<int> order;
    } cases[] = {
        {3, 1, {0, 3, 1, 2}},
        {0, 2, {1, 2, 0, 3}},
        {1, 1, {0, 1, 2, 3}},
        {2, 3, {0, 1, 3, 2}},
    };
    for (const Case &c : cases) {
        Map m;
        fill(m, 4);
        ASSERT_EQ(indexmap_move(m, row(c.moved), c.to), 0);
        std::vector<void *> order;
        for (int r : c.order)
            order.push_back(row(r));
        expect_map(m, order);
    }
    Map m;
    fill(m, 2);
    EXPECT_NE(indexmap_move(m, row(5), 0), 0);
}

TEST(IndexMap, SortIsStableWhenTheComparisonAnswersNonZeroForEquals)
{
    Map m;
    fill(m, 6);
    // Sort by parity: rows of equal parity keep their old order.
    indexmap_sort(m, [](void *a, void *b) -> long {
        return ((((uintptr_t)a - 16) / 16) % 2) <= ((((uintptr_t)b - 16) / 16) % 2);
    });
    expect_map(m, {row(0), row(2), row(4), row(1), row(3), row(5)});
    // Answering 0 for equals puts the later one first: equal rows reverse.
    indexmap_sort(m, [](void *, void *) -> long { return 0; });
    expect_map(m, {row(5), row(3), row(1), row(4), row(2), row(0)});
}

// The sort over keys asked once gives the order of the sort over rows, for
// comparisons that are no order at all (not-a-number) as for ties.
TEST(IndexMap, KeyedSortMatchesTheRowSortPassForPass)
{
    static std::map<void *, float> key_of;
    static bool up;
    std::mt19937 rng(7);
    for (int round = 0; round < 40; round++) {
        SCOPED_TRACE(round);
        int n = (int)(rng() % 300);
        up = round % 2;
        Map by_rows, by_keys, by_floats;
        std::vector<float> keys;
        key_of.clear();
        for (int i = 0; i < n; i++) {
            // Half the rounds have keys that are not numbers.
            float k = (round % 4 < 2 && rng() % 9 == 0) ? NAN : (float)(rng() % 20);
            key_of[row(i)] = k;
            keys.push_back(k);
            indexmap_append(by_rows, row(i));
            indexmap_append(by_keys, row(i));
            indexmap_append(by_floats, row(i));
        }
        indexmap_sort(by_rows, [](void *a, void *b) -> long {
            return up ? key_of[b] > key_of[a] : !(key_of[b] > key_of[a]);
        });
        std::vector<void *> pointers;
        for (float &k : keys)
            pointers.push_back(&k);
        indexmap_sort_keyed(by_keys, pointers.data(), [](void *a, void *b) -> long {
            float ka = *(float *)a, kb = *(float *)b;
            return up ? kb > ka : !(kb > ka);
        });
        expect_map(by_keys, rows_of(by_rows));
        indexmap_sort_floats(by_floats, keys.data(), up);
        expect_map(by_floats, rows_of(by_rows));
    }
}

// Every operation of the map, at random, against a plain vector.
TEST(IndexMap, RandomMixedOperationsMatchAPlainVector)
{
    std::mt19937 rng(20261218);
    Map m;
    std::vector<void *> model;
    auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
    uintptr_t next = 0;
    for (int step = 0; step < 3000; step++) {
        SCOPED_TRACE(step);
        switch (pick(8)) {
        case 0:
        case 1: {   // append a new row, or sometimes a present one
            void *r = (!model.empty() && pick(4) == 0) ? model[pick((int)model.size())] : row(next++);
            indexmap_append(m, r);
            if (std::find(model.begin(), model.end(), r) == model.end())
                model.push_back(r);
            break;
        }
        case 2: {   // delete one by row (sometimes a stranger)
            void *r = (!model.empty() && pick(3)) ? model[pick((int)model.size())] : row(next + 1000);
            auto it = std::find(model.begin(), model.end(), r);
            EXPECT_EQ(indexmap_delete(m, r), it == model.end() ? -1 : 0);
            if (it != model.end())
                model.erase(it);
            break;
        }
        case 3: {   // delete one by position (sometimes outside)
            long at = pick((int)model.size() + 2) - 1;
            bool inside = at >= 0 && at < (long)model.size();
            EXPECT_EQ(indexmap_delete_index(m, at), inside ? 0 : -1);
            if (inside)
                model.erase(model.begin() + at);
            break;
        }
        case 4: {   // delete many by row, with repeats and strangers
            std::vector<void *> named;
            for (int k = pick(6); k > 0; k--)
                named.push_back((!model.empty() && pick(4)) ? model[pick((int)model.size())] : row(next + 2000 + k));
            if (!named.empty())
                named.push_back(named.front());
            indexmap_delete_multi(m, (long)named.size(), named.data());
            std::erase_if(model, [&](void *r) { return std::find(named.begin(), named.end(), r) != named.end(); });
            break;
        }
        case 5: {   // delete many by position, with repeats and outsiders
            std::vector<long> at;
            for (int k = pick(6); k > 0; k--)
                at.push_back(pick((int)model.size() + 3) - 1);
            if (!at.empty())
                at.push_back(at.front());
            std::vector<void *> gone;
            for (long a : at)
                if (a >= 0 && a < (long)model.size())
                    gone.push_back(model[a]);
            indexmap_delete_index_multi(m, (long)at.size(), at.data());
            std::erase_if(model, [&](void *r) { return std::find(gone.begin(), gone.end(), r) != gone.end(); });
            break;
        }
        case 6: {   // move
            if (model.empty())
                break;
            void *r = model[pick((int)model.size())];
            long to = pick((int)model.size());
            ASSERT_EQ(indexmap_move(m, r, to), 0);
            model.erase(std::find(model.begin(), model.end(), r));
            model.insert(model.begin() + to, r);
            break;
        }
        default: {   // sort by the row's number modulo 7, up or down
            static bool up;
            up = pick(2);
            auto key = [](void *r) { return (((uintptr_t)r - 16) / 16) % 7; };
            indexmap_sort(m, [](void *a, void *b) -> long {
                auto k = [](void *r) { return (((uintptr_t)r - 16) / 16) % 7; };
                return up ? k(a) <= k(b) : k(a) >= k(b);
            });
            std::stable_sort(model.begin(), model.end(),
                             [&](void *a, void *b) { return up ? key(a) < key(b) : key(a) > key(b); });
            break;
        }
        }
        expect_map(m, model);
        if (HasFatalFailure())
            return;
    }
}

} // namespace

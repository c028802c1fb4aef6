// Hash tables: sizing, storing and replacing by the ownership flags, removal,
// keys, walks, notifications to attached clients, refused memory and
// stores from several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/kernel/objects/class.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/hashtab_internal.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/memory/sysmem_internal.h"

namespace {

// An object that counts "ping" messages and records the notifications it hears.
struct Probe {
    // First member, so a Probe pointer and a pointer to its object header are the same address;
    // the cast in obj() depends on that.
    t_object ob;
    long pings;
    // Borrowed from the test, which must keep the vector alive while notifications can arrive.
    // Null means nothing is recorded.
    std::vector<std::string> *heard;
};

void *probe_ping(Probe *x)
{
    x->pings++;
    return nullptr;
}

void *probe_notify(Probe *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    // A notification with data becomes "name:symbol", one without becomes the bare name: storing
    // key1 gives "hashtab_entry_new:key1", clearing gives "hashtab_free". Data is read as a
    // symbol, so this handler suits only senders that pass one.
    if (x->heard)
        x->heard->push_back(std::string(msg->s_name) + (data ? std::string(":") + ((t_symbol *)data)->s_name : ""));
    return nullptr;
}

t_class *probe_class()
{
    // The static initializer runs once, on the first call, so all probes share one class.
    static t_class *c = [] {
        t_class *k = class_new("hashtab_probe", nullptr, nullptr, sizeof(Probe), nullptr, 0);
        class_addmethod(k, as_method(probe_ping), "ping", ATOMTYPE_CANT, 0);
        class_addmethod(k, as_method(probe_notify), "notify", ATOMTYPE_CANT, 0);
        return k;
    }();
    return c;
}

Probe *probe_new()
{
    auto *p = (Probe *)object_alloc(probe_class());
    // Allocation knows only the size given to class_new and runs no C++ constructor, so the fields
    // are set by hand.
    p->pings = 0;
    p->heard = nullptr;
    return p;
}

t_symbol *key(int i)
{
    // Interning gives the same symbol for the same name, so tests can call key(i) again and
    // compare keys by pointer.
    return gensym(("key" + std::to_string(i)).c_str());
}

t_object *obj(Probe *p)
{
    return (t_object *)p;
}

// A heap whose allocation returns null, whose free does nothing and which claims no pointer as its
// own. Lambdas without captures convert to the plain function pointers the struct holds.
const t_sysmem_smallheap k_no_memory = {[](long) -> char * { return nullptr; },
                                        [](void *, long) {},
                                        [](const void *) { return false; }, nullptr};

} // namespace

TEST(Hashtab, ClassesAreFiledInNobox)
{
    EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("hashtab")), g_hashtab_class);
    EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("hashtab_entry")), g_hashtab_entry_class);
    t_hashtab *x = hashtab_new(0);
    // The method slot holds the constant 1, a marker to compare with and not a function to call.
    EXPECT_EQ(object_method(x, gensym("class_hashtab")), (void *)1);
    object_free(x);
}

TEST(Hashtab, SlotCountIsOdd)
{
    // Zero or a negative request gives 59 slots, an even one goes up by one (8 gives 9), and odd
    // ones stay as asked, down to 1.
    struct Case {
        long asked;
        long slots;
    } cases[] = {{0, 59}, {-3, 59}, {8, 9}, {7, 7}, {1, 1}};
    for (const Case &c : cases) {
        t_hashtab *x = hashtab_new(c.asked);
        // Asserted rather than expected, because the next check reads through the pointer.
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->slotcount, c.slots) << c.asked;
        object_free(x);
    }
}

TEST(Hashtab, StoreLookupAndFlags)
{
    t_hashtab *x = hashtab_new(3);   // few slots: keys share lists
    Probe *probes[10];
    for (int i = 0; i < 10; i++) {
        probes[i] = probe_new();
        // Ten keys in three slots put at least four in one list, so look-ups must tell apart keys
        // that share a slot. Only key 4 carries the keep flag, which decides who outlives the
        // table.
        EXPECT_EQ(hashtab_storeflags(x, key(i), obj(probes[i]), i == 4 ? (long)ITEMFLAG_KEEP : 0L), 0);
    }
    EXPECT_EQ(hashtab_getsize(x), 10);
    t_object *v = nullptr;
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(hashtab_lookup(x, key(i), &v), 0);
        EXPECT_EQ(v, obj(probes[i]));
    }
    // Starts at a value that is not expected back, so the check shows that the call wrote the
    // flags.
    long flags = 7;
    EXPECT_EQ(hashtab_lookupflags(x, key(4), &v, &flags), 0);
    EXPECT_EQ(flags, ITEMFLAG_KEEP);
    EXPECT_EQ(hashtab_getkeyflags(x, key(4)), ITEMFLAG_KEEP);

    // Starts non-null, so the check after the miss shows that a failed look-up clears the output
    // instead of leaving the last value there.
    v = obj(probes[0]);
    EXPECT_EQ(hashtab_lookup(x, gensym("absent"), &v), -1);
    EXPECT_EQ(v, nullptr);
    // The key is present, yet without a place for the value the look-up fails.
    EXPECT_EQ(hashtab_lookup(x, key(1), nullptr), -1);
    EXPECT_EQ(hashtab_lookupflags(x, gensym("absent"), &v, &flags), -1);
    EXPECT_EQ(flags, 0);
    t_hashtab_entry *e = nullptr;
    EXPECT_EQ(hashtab_lookupentry(x, key(2), &e), 0);
    EXPECT_EQ(e->key, key(2));
    // The comparison answers 1 for a match, unlike strcmp, where a match is 0.
    EXPECT_EQ(entry_symcompare(e, key(2)), 1);
    // Even with no table the entry output is cleared, so a caller does not keep the entry from the
    // look-up before.
    EXPECT_EQ(hashtab_lookupentry(nullptr, key(2), &e), -1);
    EXPECT_EQ(e, nullptr);

    // Freeing the table frees the nine values stored with flags 0. Probe 4 survives and belongs to
    // the test again, which frees it below.
    object_free(x);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(object_isalive(probes[i]), i == 4) << i;
    object_free(probes[4]);
}

// Without a table the calls that return an error give -1, while the size is simply 0.
TEST(Hashtab, NullTableRefuses)
{
    t_object *v = nullptr;
    EXPECT_EQ(hashtab_store(nullptr, key(1), nullptr), -1);
    EXPECT_EQ(hashtab_store_safe(nullptr, key(1), nullptr), -1);
    EXPECT_EQ(hashtab_lookup(nullptr, key(1), &v), -1);
    EXPECT_EQ(hashtab_delete(nullptr, key(1)), -1);
    EXPECT_EQ(hashtab_clear(nullptr), -1);
    EXPECT_EQ(hashtab_chuck(nullptr), -1);
    EXPECT_EQ(hashtab_getsize(nullptr), 0);
}

// Replacing a value releases the old one by the table's flags; storing the
// same value again releases nothing.
TEST(Hashtab, ReplacingReleasesTheOldValueByFlags)
{
    struct Case {
        long table_flags;
        bool survives;
    } cases[] = {{0, false}, {ITEMFLAG_KEEP, true}, {ITEMFLAG_DATA, true}};
    for (const Case &c : cases) {
        t_hashtab *x = hashtab_new(0);
        hashtab_flags(x, c.table_flags);
        Probe *old = probe_new(), *fresh = probe_new();
        hashtab_store(x, key(1), obj(old));
        // The old and the new value are the same object here. Releasing it as a replaced value
        // would leave the table holding a freed pointer.
        hashtab_store(x, key(1), obj(old));
        EXPECT_TRUE(object_isalive(old));
        hashtab_store(x, key(1), obj(fresh));
        EXPECT_EQ(object_isalive(old), c.survives) << c.table_flags;
        EXPECT_EQ(hashtab_getsize(x), 1);
        // The flags in force when the table is freed decide, not those at the time of the store.
        // Back at 0, the table frees the fresh probe in all three cases; with the keep flag still
        // set it would survive.
        hashtab_flags(x, 0);
        object_free(x);
        EXPECT_FALSE(object_isalive(fresh));
        if (c.survives)
            object_free(old);
    }
    // Memory values are freed as memory (the leak checker sees any left).
    t_hashtab *m = hashtab_new(0);
    // With this flag the values are plain memory blocks without an object header. The second store
    // releases the first block and freeing the table releases the second.
    hashtab_flags(m, ITEMFLAG_MEMORY);
    hashtab_store(m, key(1), (t_object *)sysmem_newptr(16));
    hashtab_store(m, key(1), (t_object *)sysmem_newptr(16));
    object_free(m);
}

TEST(Hashtab, StoreSafeNeverFreesAndKeepsTheEntryFlags)
{
    t_hashtab *x = hashtab_new(0);
    Probe *old = probe_new(), *fresh = probe_new();
    hashtab_storeflags(x, key(1), obj(old), ITEMFLAG_SILENT);
    // The safe store swaps the value without releasing the old one, and the entry keeps its silent
    // flag. From here the test alone holds the old probe.
    EXPECT_EQ(hashtab_store_safe(x, key(1), obj(fresh)), 0);
    EXPECT_TRUE(object_isalive(old));
    EXPECT_EQ(hashtab_getkeyflags(x, key(1)), ITEMFLAG_SILENT);
    // Handing the old probe back under another key gives it an owner again. Each probe now sits in
    // exactly one entry, so freeing the table frees both, once each.
    EXPECT_EQ(hashtab_store_safe(x, key(2), obj(old)), 0);
    EXPECT_EQ(hashtab_getkeyflags(x, key(2)), 0);
    object_free(x);
    EXPECT_FALSE(object_isalive(old));
    EXPECT_FALSE(object_isalive(fresh));
}

TEST(Hashtab, DeleteAndChuckkey)
{
    t_hashtab *x = hashtab_new(0);
    Probe *a = probe_new(), *b = probe_new(), *c = probe_new();
    hashtab_store(x, key(1), obj(a));
    hashtab_store(x, key(2), obj(b));
    hashtab_store(x, key(3), obj(c));
    // Flags can be changed after the store, and the delete of key 3 below obeys the new ones.
    EXPECT_EQ(hashtab_keyflags(x, key(3), ITEMFLAG_KEEP), 0);
    EXPECT_EQ(hashtab_keyflags(x, gensym("absent"), ITEMFLAG_KEEP), -1);

    // Three ways out of the table: delete releases the value, chuckkey removes the entry and
    // leaves the value alone, and delete on a kept entry does the same. So a dies while b and c
    // must be freed by the test.
    EXPECT_EQ(hashtab_delete(x, key(1)), 0);
    EXPECT_FALSE(object_isalive(a));
    EXPECT_EQ(hashtab_chuckkey(x, key(2)), 0);
    EXPECT_TRUE(object_isalive(b));
    EXPECT_EQ(hashtab_delete(x, key(3)), 0);
    EXPECT_TRUE(object_isalive(c));
    EXPECT_EQ(hashtab_delete(x, key(1)), -1);
    EXPECT_EQ(hashtab_getsize(x), 0);
    object_free(x);
    object_free(b);
    object_free(c);
}

// Clearing releases the values by their flags but leaves the table itself usable, so the same key
// can be stored again.
TEST(Hashtab, ClearEmptiesAndAcceptsNewStores)
{
    t_hashtab *x = hashtab_new(5);
    Probe *a = probe_new();
    hashtab_store(x, key(1), obj(a));
    EXPECT_EQ(hashtab_clear(x), 0);
    EXPECT_FALSE(object_isalive(a));
    EXPECT_EQ(hashtab_getsize(x), 0);
    Probe *b = probe_new();
    EXPECT_EQ(hashtab_store(x, key(1), obj(b)), 0);
    EXPECT_EQ(hashtab_getsize(x), 1);
    object_free(x);
}

TEST(Hashtab, ChuckLeavesTheValuesAlive)
{
    t_hashtab *x = hashtab_new(0);
    std::vector<Probe *> probes;
    for (int i = 0; i < 5; i++) {
        probes.push_back(probe_new());
        hashtab_store(x, key(i), obj(probes.back()));
    }
    // Unlike clear, chuck ends the table itself, so x must not be used as a table afterwards. The
    // values pass to the caller, who frees them.
    EXPECT_EQ(hashtab_chuck(x), 0);
    EXPECT_FALSE(object_isalive(x));
    for (Probe *p : probes) {
        EXPECT_TRUE(object_isalive(p));
        object_free(p);
    }
}

TEST(Hashtab, GetKeys)
{
    t_hashtab *x = hashtab_new(3);
    // Marks the values as plain data, so null can stand as a value and nothing is released with
    // the table.
    hashtab_flags(x, ITEMFLAG_DATA);
    for (int i = 0; i < 5; i++)
        hashtab_store(x, key(i), nullptr);

    t_symbol *mine[2] = {};
    // A non-null array makes count its capacity on the way in and the number written on the way
    // out. With five keys and room for two, two are written and the array pointer stays the same.
    long count = 2;
    t_symbol **keys = mine;
    EXPECT_EQ(hashtab_getkeys(x, &count, &keys), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(keys, mine);
    EXPECT_NE(mine[1], nullptr);

    // A zero count and a null array ask the table to allocate the array. The caller owns it and
    // frees it with sysmem_freeptr.
    count = 0;
    keys = nullptr;
    hashtab_getkeys(x, &count, &keys);
    ASSERT_EQ(count, 5);
    // Compared as a set, because with three slots the keys need not come back in the order they
    // were stored.
    std::set<t_symbol *> got(keys, keys + count);
    EXPECT_EQ(got, (std::set<t_symbol *>{key(0), key(1), key(2), key(3), key(4)}));
    sysmem_freeptr(keys);

    t_hashtab *empty = hashtab_new(0);
    count = 0;
    // Starts non-null to show that an empty table resets the pointer. Nothing was allocated, so
    // there is nothing to free.
    keys = mine;
    hashtab_getkeys(empty, &count, &keys);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(keys, nullptr);
    object_free(empty);
    object_free(x);
}

TEST(Hashtab, WalksOverEntriesAndValues)
{
    t_hashtab *x = hashtab_new(3);
    std::vector<Probe *> probes;
    for (int i = 0; i < 6; i++) {
        probes.push_back(probe_new());
        hashtab_store(x, key(i), obj(probes.back()));
    }

    std::vector<t_symbol *> seen;
    hashtab_funall(x, [](t_hashtab_entry *e, void *arg) { ((std::vector<t_symbol *> *)arg)->push_back(e->key); },
                   &seen);
    EXPECT_EQ(seen.size(), 6u);

    std::vector<std::string> sorted;
    hashtab_funall_sorted(
        x, [](t_hashtab_entry *e, void *arg) { ((std::vector<std::string> *)arg)->push_back(e->key->s_name); },
        &sorted,
        [](void *a, void *b) -> long {
            // The comparison answers non-zero when a may stand before b, not a signed difference:
            // key0 against key1 gives 1, the reverse 0. Names are compared as text, so a "key10"
            // would sort before "key2".
            return strcmp(((t_hashtab_entry *)a)->key->s_name, ((t_hashtab_entry *)b)->key->s_name) <= 0;
        });
    EXPECT_EQ(sorted, (std::vector<std::string>{"key0", "key1", "key2", "key3", "key4", "key5"}));

    long values = 0;
    hashtab_objfunall(x, [](t_object *, void *arg) { ++*(long *)arg; }, &values);
    EXPECT_EQ(values, 6);

    void *found = nullptr;
    EXPECT_EQ(hashtab_findfirst(x, &found, [](void *v, void *arg) -> long { return v == arg; }, probes[3]), 0);
    EXPECT_EQ(found, probes[3]);
    // The test function accepts any value, so the failure comes from the missing output pointer
    // alone.
    EXPECT_EQ(hashtab_findfirst(x, nullptr, [](void *, void *) -> long { return 1; }, nullptr), -1);

    // Passing null asks for a new list. The table still owns the probes, so the list is chucked,
    // which drops it without freeing them; they are pinged below.
    t_linklist *values_list = hashtab_tolinklist(x, nullptr);
    EXPECT_EQ(linklist_getsize(values_list), 6);
    linklist_chuck(values_list);
    t_hashtab *empty = hashtab_new(0);
    // An empty table yields null rather than an empty list, so callers must check before using the
    // result.
    EXPECT_EQ(hashtab_tolinklist(empty, nullptr), nullptr);
    object_free(empty);

    hashtab_methodall(x, gensym("ping"));
    for (Probe *p : probes)
        EXPECT_EQ(p->pings, 1);
    hashtab_keyflags(x, key(0), ITEMFLAG_DATA);   // data is never sent messages
    hashtab_methodall(x, gensym("ping"));
    EXPECT_EQ(probes[0]->pings, 1);
    EXPECT_EQ(probes[1]->pings, 2);
    object_free(x);
    object_free(probes[0]);   // its entry flags kept it
}

// A callback may delete entries of the table it walks.
TEST(Hashtab, FunallCallbackMayDeleteEntries)
{
    // One slot puts all four entries in the same list, so each delete changes the very list being
    // walked.
    t_hashtab *x = hashtab_new(1);
    hashtab_flags(x, ITEMFLAG_DATA);
    for (int i = 0; i < 4; i++)
        hashtab_store(x, key(i), nullptr);
    long calls = 0;
    struct Ctx {
        t_hashtab *x;
        long *calls;
    } ctx{x, &calls};
    hashtab_funall(
        x,
        [](t_hashtab_entry *e, void *arg) {
            auto *c = (Ctx *)arg;
            ++*c->calls;
            // This must be the last use of the entry, since the delete removes it from the table.
            // The walk still has to reach the next one: four calls, none skipped.
            hashtab_delete(c->x, e->key);
        },
        &ctx);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(hashtab_getsize(x), 0);
    object_free(x);
}

TEST(Hashtab, ClientsHearEntriesComeAndGo)
{
    t_hashtab *x = hashtab_new(0);
    hashtab_flags(x, ITEMFLAG_DATA);
    Probe *client = probe_new();
    std::vector<std::string> heard;
    client->heard = &heard;
    // Attached before the first store, since a client hears only what happens while it is
    // attached.
    ASSERT_EQ(object_attach_byptr_register(client, x, gensym("nobox")), 0);

    hashtab_store(x, key(1), nullptr);
    hashtab_storeflags(x, key(2), nullptr, ITEMFLAG_SILENT);   // this entry only is silent
    hashtab_delete(x, key(2));
    hashtab_delete(x, key(1));
    // The table is already empty, so no entry is reported, only the clear itself. It carries no
    // data, hence no colon in the recorded text.
    hashtab_clear(x);
    EXPECT_EQ(heard, (std::vector<std::string>{"hashtab_entry_new:key1", "hashtab_entry_free:key1", "hashtab_free"}));

    heard.clear();
    // Set on the table, the silent flag quiets everything, the clear included, whereas on key 2
    // above it quieted just that entry's coming and going.
    hashtab_flags(x, ITEMFLAG_DATA | ITEMFLAG_SILENT);
    hashtab_store(x, key(1), nullptr);
    hashtab_delete(x, key(1));
    hashtab_clear(x);
    EXPECT_TRUE(heard.empty());

    object_detach_byptr(client, x);
    object_free(x);
    object_free(client);
}

// When the key's slot list cannot be made, nothing is stored and the store
// says so.
TEST(Hashtab, StoreReportsRefusedMemory)
{
    t_hashtab *x = hashtab_new(0);
    hashtab_flags(x, ITEMFLAG_DATA);
    // Installed after the table exists, so the refusal meets the stores and not hashtab_new. The
    // setter returns the previous heap, which is put back before the results are checked.
    const t_sysmem_smallheap *old = sysmem_set_smallheap(&k_no_memory);
    t_err stored = hashtab_storeflags(x, key(1), nullptr, 0);
    t_err safe = hashtab_store_safe(x, key(2), nullptr);
    sysmem_set_smallheap(old);
    EXPECT_NE(stored, 0);
    EXPECT_NE(safe, 0);
    EXPECT_EQ(hashtab_getsize(x), 0);
    // The same key that was refused now goes in, so the failed attempt left its slot usable and
    // was not counted.
    EXPECT_EQ(hashtab_storeflags(x, key(1), nullptr, 0), 0);
    EXPECT_EQ(hashtab_getsize(x), 1);
    object_free(x);
}

// Writers racing for the first store into empty slots all land.
TEST(Hashtab, ConcurrentStoresAllLand)
{
    t_hashtab *x = hashtab_new(7);
    hashtab_flags(x, ITEMFLAG_DATA);
    constexpr int k_threads = 4, k_keys = 200;
    // The symbols are made up front, so the threads share this vector only for reading and race in
    // the table alone.
    std::vector<t_symbol *> keys;
    for (int i = 0; i < k_threads * k_keys; i++)
        keys.push_back(key(1000 + i));
    std::vector<std::thread> threads;
    for (int t = 0; t < k_threads; t++)
        threads.emplace_back([&, t] {
            // Each thread has its own range of 200 keys, so no store replaces another. The value
            // is i + 1, which is never null.
            for (int i = 0; i < k_keys; i++)
                hashtab_store(x, keys[t * k_keys + i], (t_object *)(intptr_t)(i + 1));
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(hashtab_getsize(x), k_threads * k_keys);
    t_object *v = nullptr;
    // Index 205 is thread 1's key with i = 5, so its value is 6.
    EXPECT_EQ(hashtab_lookup(x, keys[k_keys + 5], &v), 0);
    EXPECT_EQ(v, (t_object *)(intptr_t)6);
    object_free(x);
}

TEST(Hashtab, ReadOnlyPassesToSlotLists)
{
    t_hashtab *x = hashtab_new(0);
    hashtab_flags(x, ITEMFLAG_DATA);
    hashtab_store(x, key(1), nullptr);
    // Read-only does not refuse stores, as the next line shows. It is a mark handed on to the slot
    // lists, those that exist and those made later.
    hashtab_readonly(x, 1);
    hashtab_store(x, key(2), nullptr);   // a list made now is read-only too
    for (long i = 0; i < x->slotcount; i++) {
        // A slot has no list until a key lands in it, so most of the 59 slots are null here.
        if (x->slots[i]) {
            EXPECT_EQ(x->slots[i]->l_readonly, 1);
        }
    }
    hashtab_readonly(x, 0);
    object_free(x);
}

// A table holding far more entries than slots keeps finding, replacing and
// removing every entry, and its walks keep insertion order within a slot.
TEST(Hashtab, LongSlotListsKeepEveryEntryAndTheirOrder)
{
    t_hashtab *x = hashtab_new(1);
    hashtab_flags(x, ITEMFLAG_DATA);
    constexpr int k_keys = 300;
    std::vector<t_symbol *> order;
    for (int i = 0; i < k_keys; i++) {
        hashtab_store(x, key(5000 + i), (t_object *)(intptr_t)(i + 1));
        order.push_back(key(5000 + i));
    }
    for (int i = 0; i < k_keys; i += 3) {
        // Removes the 100 multiples of three, leaving 200. The order vector mirrors each change,
        // and erasing there keeps the others in sequence as the table must.
        EXPECT_EQ(hashtab_delete(x, key(5000 + i)), 0);
        order.erase(std::find(order.begin(), order.end(), key(5000 + i)));
    }
    EXPECT_EQ(hashtab_delete(x, key(5000)), -1);
    // These keys are still present, so the stores change values and not places, and the order
    // vector is left alone.
    for (int i = 1; i < k_keys; i += 3)
        hashtab_store(x, key(5000 + i), (t_object *)(intptr_t)-i);   // replaced in place
    for (int i = 0; i < k_keys; i += 6) {
        hashtab_store(x, key(5000 + i), (t_object *)(intptr_t)(i + 1));   // back, at the end
        order.push_back(key(5000 + i));
    }
    for (int i = 0; i < k_keys; i++) {
        t_object *v = nullptr;
        // Multiples of three are gone unless they are multiples of six, which came back: 3 is
        // absent, 6 is present. Of the present ones 4 was replaced and holds -4, while 5 holds 6
        // and 6 holds 7.
        bool present = i % 3 != 0 || i % 6 == 0;
        EXPECT_EQ(hashtab_lookup(x, key(5000 + i), &v), present ? 0 : -1) << i;
        if (present) {
            EXPECT_EQ(v, (t_object *)(intptr_t)(i % 3 == 1 ? -i : i + 1)) << i;
        }
    }
    long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(x, &n, &keys);
    // All 250 keys sit in one slot, so the exact order can be compared: survivors first, then the
    // 50 that were stored again.
    EXPECT_EQ(std::vector<t_symbol *>(keys, keys + n), order);
    sysmem_freeptr(keys);

    EXPECT_EQ(hashtab_clear(x), 0);
    t_object *v = nullptr;
    EXPECT_EQ(hashtab_lookup(x, key(5001), &v), -1);
    hashtab_store(x, key(5001), (t_object *)(intptr_t)7);
    EXPECT_EQ(hashtab_lookup(x, key(5001), &v), 0);
    EXPECT_EQ(hashtab_getsize(x), 1);
    object_free(x);
}

// A read-only table remembers its look-ups; each kind of change must end
// what it remembered. Every case looks the keys up twice before the change
// (so the second answer comes from memory) and once after it.
TEST(Hashtab, ReadOnlyLookupsFollowEveryChange)
{
    struct Case {
        const char *name;
        void (*change)(t_hashtab *x);
        t_object *first;    // key(1) afterwards (null: absent)
        t_object *second;   // key(2) afterwards
        // Stays 0 in the cases where key(1) is absent, since a failed look-up reports zero flags.
        long first_flags;
    };
    auto *one = (t_object *)(intptr_t)1, *two = (t_object *)(intptr_t)2, *three = (t_object *)(intptr_t)3;
    const Case cases[] = {
        {"nothing", [](t_hashtab *) {}, one, nullptr, 0},
        {"store of an absent key", [](t_hashtab *x) { hashtab_store(x, key(2), (t_object *)(intptr_t)2); }, one, two,
         0},
        {"replacement", [](t_hashtab *x) { hashtab_store(x, key(1), (t_object *)(intptr_t)3); }, three, nullptr, 0},
        {"store with flags", [](t_hashtab *x) { hashtab_storeflags(x, key(1), (t_object *)(intptr_t)1, ITEMFLAG_KEEP); },
         one, nullptr, ITEMFLAG_KEEP},
        {"key flags", [](t_hashtab *x) { hashtab_keyflags(x, key(1), ITEMFLAG_KEEP); }, one, nullptr, ITEMFLAG_KEEP},
        {"delete", [](t_hashtab *x) { hashtab_delete(x, key(1)); }, nullptr, nullptr, 0},
        {"chuckkey", [](t_hashtab *x) { hashtab_chuckkey(x, key(1)); }, nullptr, nullptr, 0},
        {"clear", [](t_hashtab *x) { hashtab_clear(x); }, nullptr, nullptr, 0},
        {"store while writable",
         [](t_hashtab *x) {
             // The changes happen while the table is writable. Answers remembered earlier must not
             // come back once it is read-only again.
             hashtab_readonly(x, 0);
             hashtab_store(x, key(2), (t_object *)(intptr_t)2);
             hashtab_delete(x, key(1));
             hashtab_readonly(x, 1);
         },
         nullptr, two, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        t_hashtab *x = hashtab_new(0);
        // The values are small integers cast to pointers, so the table must never treat them as
        // objects to free.
        hashtab_flags(x, ITEMFLAG_DATA);
        hashtab_store(x, key(1), one);
        hashtab_readonly(x, 1);
        t_object *v = nullptr;
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(hashtab_lookup(x, key(1), &v), 0);
            EXPECT_EQ(v, one);
            // The miss is asked twice as well, so a remembered "absent" must also end when a case
            // stores key(2).
            EXPECT_EQ(hashtab_lookup(x, key(2), &v), -1);
        }
        c.change(x);
        long flags = -1;
        // A null expectation stands for an absent key, so a new case must not store null as a
        // value.
        EXPECT_EQ(hashtab_lookupflags(x, key(1), &v, &flags), c.first ? 0 : -1);
        EXPECT_EQ(v, c.first);
        EXPECT_EQ(flags, c.first_flags);
        EXPECT_EQ(hashtab_lookup(x, key(2), &v), c.second ? 0 : -1);
        EXPECT_EQ(v, c.second);
        object_free(x);
    }
}

// Many keys share the memory of a small table's look-ups, and threads read
// the table at once: every answer is the table's own.
TEST(Hashtab, ReadOnlyLookupsFromManyThreadsAreTheTablesOwn)
{
    t_hashtab *x = hashtab_new(3);
    hashtab_flags(x, ITEMFLAG_DATA);
    constexpr int k_keys = 100, k_threads = 4;
    // Only even keys are stored, each with its number plus one: key 36 holds 37 and key 37 is
    // absent. Hits and misses thus compete for the same memory.
    for (int i = 0; i < k_keys; i += 2)
        hashtab_store(x, key(7000 + i), (t_object *)(intptr_t)(i + 1));
    hashtab_readonly(x, 1);
    // Threads only count their mistakes here, and the main thread checks the sum after joining
    // them.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < k_threads; t++)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; round++)
                for (int i = 0; i < k_keys; i++) {
                    // Since 7 and 100 share no factor, each round visits all 100 keys once, and t
                    // and round shift the start so threads ask in different orders. With t = 1,
                    // round = 2 and i = 3 the key is 21 + 13 + 2 = 36.
                    int k = (i * 7 + t * 13 + round) % k_keys;
                    t_object *v = nullptr;
                    long err = hashtab_lookup(x, key(7000 + k), &v);
                    // Both the error and the value must fit: a hit needs 0 and the key's own
                    // number plus one, a miss needs -1 and a cleared output. An answer remembered
                    // for another key would fail this.
                    bool right = k % 2 == 0 ? err == 0 && v == (t_object *)(intptr_t)(k + 1) : err == -1 && !v;
                    wrong += right ? 0 : 1;
                }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    hashtab_readonly(x, 0);
    object_free(x);
}

// The plug-in API binding: the table's groups and what of it the runtime
// binds today, where the stub library is looked for, what the binding calls
// in a stand-in library and in which order, a bundle built against the real
// stub library running its class, and the traps of entries not bound.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console_capture.h"
#include "core/kernel/base/post.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/clock.h"
#include "system/machoglue.h"
#include "system/machoglue_internal.h"

namespace {

constexpr long k_post = 0;
constexpr long k_error = 1;
const char *const k_nowhere = "/nonexistent/zun-frameworks";

struct fake_call {
    const char *name;
    void *arg;
};

std::string folder(const char *variant)
{
    return std::string(ZUN_TEST_FRAMEWORKS_DIR) + "/" + variant;
}

// The address the table hands out for a name, or null.
void *table_address(const std::string &name)
{
    for (const t_machoglue_group &g : g_machoglue_groups)
        for (long i = 0; i < g.count; i++)
            if (name == g.entries[i].name)
                return reinterpret_cast<void *>(g.entries[i].fn);
    return nullptr;
}

class MachoGlue : public ::testing::Test {
protected:
    void TearDown() override
    {
        machoglue_close();
        machoglue_setfolders(nullptr, nullptr);
    }
    // Binds with the two folders searched.
    void bind(const std::string &private_folder, const std::string &system_folder)
    {
        machoglue_setfolders(private_folder.c_str(), system_folder.c_str());
        machoglue_init();
    }
    // The calls a stand-in library recorded.
    std::vector<std::pair<std::string, void *>> recorded()
    {
        const t_machoglue_bundle *b = machoglue_bundle();
        auto calls_of = b && b->handle ? reinterpret_cast<int (*)(const fake_call **)>(dlsym(b->handle, "fake_calls"))
                                       : nullptr;
        std::vector<std::pair<std::string, void *>> out;
        if (!calls_of)
            return out;
        const fake_call *calls = nullptr;
        int n = calls_of(&calls);
        for (int i = 0; i < n; i++)
            out.emplace_back(calls[i].name, calls[i].arg);
        return out;
    }
};

TEST_F(MachoGlue, TheTableHasItsGroupsAndBindsWhatTheRuntimeHas)
{
    const long counts[MACHOGLUE_GROUP_COUNT] = {69, 57, 53, 51, 38, 5,  60, 48, 46, 51, 37,  65, 81,  54,
                                                10, 2,  23, 20, 101, 92, 153, 127, 60, 164, 119, 96, 63, 57};
    std::set<std::string> names;
    size_t longest = 0;
    long bound = 0;
    for (int i = 0; i < MACHOGLUE_GROUP_COUNT; i++) {
        const t_machoglue_group &g = g_machoglue_groups[i];
        EXPECT_EQ(g.number, i + 1);
        EXPECT_EQ(g.count, counts[i]) << g.name;
        long group_bound = 0;
        for (long e = 0; e < g.count; e++) {
            names.insert(g.entries[e].name);
            longest = std::max(longest, std::string(g.entries[e].name).size());
            group_bound += g.entries[e].fn != nullptr;
        }
        std::cout << "group " << g.number << " " << g.name << ": " << group_bound << " of " << g.count
                  << " bound\n";
        bound += group_bound;
    }
    EXPECT_EQ(names.size(), 1802u);
    EXPECT_EQ(std::string("fset_").size() + longest, 53u);
    std::cout << "bound: " << bound << " of 1802 entries\n";
    RecordProperty("bound", (int)bound);
    EXPECT_GE(bound, 690);

    // Plain C functions, the C library's namesakes by their inside names,
    // and the variadic C entries of the raw calls.
    EXPECT_EQ(table_address("gensym"), reinterpret_cast<void *>(&gensym));
    EXPECT_EQ(table_address("error"), reinterpret_cast<void *>(&zun::error));
    EXPECT_EQ(table_address("clock_gettime"), reinterpret_cast<void *>(&zun::clock_gettime));
    EXPECT_EQ(table_address("object_attr_method"), reinterpret_cast<void *>(&object_attr_method));
    EXPECT_NE(table_address("object_method"), nullptr);
    EXPECT_NE(table_address("object_new"), nullptr);
}

TEST_F(MachoGlue, WithNoStubLibraryNothingIsBoundOrPosted)
{
    ConsoleCapture cap;
    bind(k_nowhere, k_nowhere);
    EXPECT_EQ(machoglue_bundle(), nullptr);
    machoglue_close();
    EXPECT_EQ(cap.count(), 0u);
}

TEST_F(MachoGlue, AStubLibraryThatDoesNotLoadIsKeptUntilShutdown)
{
    ConsoleCapture cap;
    bind(folder("broken"), k_nowhere);
    ASSERT_NE(machoglue_bundle(), nullptr);
    EXPECT_EQ(machoglue_bundle()->handle, nullptr);
    machoglue_close();
    EXPECT_EQ(machoglue_bundle(), nullptr);
    EXPECT_EQ(cap.count(), 0u);
}

TEST_F(MachoGlue, ThePrivateFolderIsSearchedBeforeTheSystemOne)
{
    bind(folder("fake"), folder("fake_noabi"));
    ASSERT_NE(machoglue_bundle(), nullptr);
    EXPECT_EQ(machoglue_bundle()->path, folder("fake") + "/libZunAPI.so");
    machoglue_close();
    bind(k_nowhere, folder("fake_noabi"));
    ASSERT_NE(machoglue_bundle(), nullptr);
    EXPECT_EQ(machoglue_bundle()->path, folder("fake_noabi") + "/libZunAPI.so");
}

// The calls a stand-in library exporting the setters of these entries
// should receive: abi_set(1) when it has it, then in table order each
// entry that the runtime has, with its address.
std::vector<std::pair<std::string, void *>> expected_calls(bool abi_set)
{
    const std::set<std::string> exported = {"gensym",        "post",          "error",
                                            "object_method", "clock_gettime", "qd_OffsetRect",
                                            "jgraphics_system_canantialiastexttotransparentbg", "linklist_new"};
    std::vector<std::pair<std::string, void *>> out;
    if (abi_set)
        out.emplace_back("abi_set", reinterpret_cast<void *>(intptr_t{1}));
    for (const t_machoglue_group &g : g_machoglue_groups)
        for (long i = 0; i < g.count; i++)
            if (exported.count(g.entries[i].name) && g.entries[i].fn)
                out.emplace_back(g.entries[i].name, reinterpret_cast<void *>(g.entries[i].fn));
    return out;
}

TEST_F(MachoGlue, AbiSetComesFirstThenEachExportedSetterInTableOrder)
{
    for (bool with_abi_set : {true, false}) {
        SCOPED_TRACE(with_abi_set ? "with abi_set" : "without abi_set");
        bind(folder(with_abi_set ? "fake" : "fake_noabi"), k_nowhere);
        auto calls = recorded();
        EXPECT_EQ(calls, expected_calls(with_abi_set));
        ASSERT_GE(calls.size(), 5u);   // gensym, post, error, linklist_new, object_method at least
        for (auto &[name, arg] : calls)
            EXPECT_NE(arg, nullptr) << name;
        machoglue_close();
    }
}

// ---- The real stub library and a bundle built against it.

struct Receiver {
    t_object ob;
    std::vector<long> *heard;
};

void receiver_int(Receiver *x, t_atom_long n)
{
    x->heard->push_back(n);
}

t_class *receiver_class()
{
    static t_class *c = [] {
        t_class *k = class_new("gluereceiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
        class_addmethod(k, (method)receiver_int, "int", ATOMTYPE_LONG, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

void send_int(t_object *x, const char *message, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    typedmess(x, gensym(message), 1, &a);
}

TEST_F(MachoGlue, ABundleLinkedAgainstTheStubLibraryRunsItsClass)
{
    bind(ZUN_FRAMEWORKS_DIR, k_nowhere);
    ASSERT_NE(machoglue_bundle(), nullptr);
    ASSERT_NE(machoglue_bundle()->handle, nullptr) << dlerror();

    ConsoleCapture cap;
    const std::string code = std::string(ZUN_TEST_BUNDLES_DIR) + "/zunbundletest.zno/Contents/Linux/zunbundletest";
    void *bundle = dlopen(code.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(bundle, nullptr) << dlerror();
    auto entry = reinterpret_cast<int (*)(void)>(dlsym(bundle, "main"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(), 0);
    EXPECT_TRUE(cap.contains(k_post, "zunbundletest: loaded"));

    auto *x = (t_object *)object_new(gensym("box"), gensym("zunbundletest"));
    ASSERT_NE(x, nullptr);
    std::vector<long> heard;
    auto *rx = (Receiver *)object_alloc(receiver_class());
    rx->heard = &heard;
    ASSERT_EQ(outlet_add(outlet_nth(x, 0), &rx->ob), 0);
    send_int(x, "int", 5);
    send_int(x, "relay", 21);   // through the stub's variadic object_method
    send_int(x, "complain", 3); // through the stub's error, not the C library's
    EXPECT_EQ(heard, (std::vector<long>{5, 42}));
    EXPECT_TRUE(cap.contains(k_error, "zunbundletest: complaint 3")) << cap.last_text();
    object_free(x);
    object_free(rx);
}

t_symbol s_stand_in_symbol;

t_symbol *stand_in_gensym(const char *)
{
    return &s_stand_in_symbol;
}

// The stub binds a whole table by name, as the setters would: an entry where
// the stub's order has it, one given at another index or none, and it leaves
// an entry without a function or with a name it lacks alone.
TEST_F(MachoGlue, TheStubBindsATableByItsNamesWhereverTheyStand)
{
    bind(ZUN_FRAMEWORKS_DIR, k_nowhere);
    ASSERT_NE(machoglue_bundle(), nullptr);
    // Held open, so that the stub stays where it is while it is bound again.
    void *stub = dlopen(machoglue_bundle()->path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(stub, nullptr);
    using Bind = void (*)(const t_machoglue_entry *, long, long);
    auto stub_bind = reinterpret_cast<Bind>(dlsym(stub, "zunapi_bind"));
    auto stub_gensym = reinterpret_cast<t_symbol *(*)(const char *)>(dlsym(stub, "gensym"));
    ASSERT_NE(stub_bind, nullptr);
    ASSERT_NE(stub_gensym, nullptr);
    long in_order = 0;
    for (const t_machoglue_group &g : g_machoglue_groups)
        for (long i = 0; i < g.count && strcmp(g.entries[i].name, "gensym") != 0; i++)
            in_order++;
    auto stand_in = reinterpret_cast<void (*)(void)>(stand_in_gensym);
    struct Case {
        t_machoglue_entry entry;
        long first;
        bool bound;
    };
    const Case cases[] = {
        {{"gensym", stand_in}, in_order, true},
        {{"gensym", stand_in}, 0, true},
        {{"gensym", stand_in}, -1, true},
        {{"gensym", nullptr}, in_order, false},
        {{"zun_no_such_entry", stand_in}, in_order, false},
    };
    for (const Case &c : cases) {
        machoglue_init();
        stub_bind(&c.entry, 1, c.first);
        t_symbol *expected = c.bound ? &s_stand_in_symbol : gensym("bound by name");
        EXPECT_EQ(stub_gensym("bound by name"), expected) << c.entry.name << " at " << c.first;
    }
    machoglue_init();
    EXPECT_EQ(stub_gensym("bound by name"), gensym("bound by name"));
    dlclose(stub);
}

TEST_F(MachoGlue, EntriesReachTheRuntimeAndUnboundOnesReportTheirNameOnce)
{
    bind(ZUN_FRAMEWORKS_DIR, k_nowhere);
    void *stub = machoglue_bundle() ? machoglue_bundle()->handle : nullptr;
    ASSERT_NE(stub, nullptr);
    auto stub_gensym = reinterpret_cast<t_symbol *(*)(const char *)>(dlsym(stub, "gensym"));
    ASSERT_NE(stub_gensym, nullptr);
    EXPECT_EQ(stub_gensym("through the stub"), gensym("through the stub"));

    const char *unbound = nullptr;
    for (const t_machoglue_group &g : g_machoglue_groups)
        for (long i = 0; i < g.count && !unbound; i++)
            if (!g.entries[i].fn)
                unbound = g.entries[i].name;
    if (!unbound)
        GTEST_SKIP() << "every entry is bound";
    auto trap = reinterpret_cast<long (*)(void)>(dlsym(stub, unbound));
    ASSERT_NE(trap, nullptr);
    ConsoleCapture cap;
    EXPECT_EQ(trap(), 0);
    EXPECT_EQ(trap(), 0);
    EXPECT_EQ(cap.texts(k_error), std::vector<std::string>{std::string(unbound) + ": not available in this runtime"});
}

} // namespace

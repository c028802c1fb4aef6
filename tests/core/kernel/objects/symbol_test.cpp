// Symbols: one record per text from any thread, context substitution, the
// length cut, unique names with their pool, sorting and the table's reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <latch>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "colliding_names.h"
#include "console_capture.h"
#include "core/kernel/base/console.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/objects/symbol_internal.h"

namespace {

// One line's number from the hash report, or -1.
long report_value(const std::string &report, const std::string &label)
{
    size_t at = report.find(label);
    return at == std::string::npos ? -1 : std::stol(report.substr(at + label.size()));
}

// A stem that no earlier run in this process has used, for tests that count
// the names they make new (a test may run more than once in one process).
std::string fresh_stem(const char *stem)
{
    static int runs = 0;
    return stem + std::to_string(runs++) + "_";
}

// Turns context substitution on with the given digits for one test.
struct ContextOn {
    explicit ContextOn(long digits)
    {
        utils_setcontext(digits);
        utils_usecontext(1);
    }
    ~ContextOn()
    {
        utils_usecontext(0);
        utils_setcontext(0);
    }
};

} // namespace

TEST(Symbol, NamedVariablesAreTheStaticRecordsOfTheirTexts)
{
    struct Case {
        t_symbol *var;
        const char *text;
    };
    const Case cases[] = {
        {ps_int, "int"}, {ps_bang, "bang"}, {ps_float, "float"}, {ps_list, "list"},
        {ps_set, "set"}, {ps_in1, "in1"}, {ps_in2, "in2"}, {ps_ft1, "ft1"}, {ps_ft2, "ft2"},
        {ps_assist, "assist"}, {ps_anything, "anything"}, {ps_dblclick, "dblclick"},
        {ps_click, "click"}, {ps_enable, "enable"}, {ps_update, "update"},
        {ps_nothing, ""}, {ps_symbol, "symbol"}, {ps_monitor, "monitor"},
    };
    for (const Case &c : cases) {
        ASSERT_NE(c.var, nullptr) << c.text;
        EXPECT_STREQ(c.var->s_name, c.text);
        EXPECT_EQ(gensym(c.text), c.var) << c.text;
        EXPECT_EQ(gensym(c.text), gensym(c.text)) << c.text;
    }
    // A static record does not move when the table is set up again.
    mess_init();
    EXPECT_EQ(gensym("bang"), ps_bang);
}

TEST(Symbol, NamesSharingTheirFirstEightBytesStayApart)
{
    t_symbol *a = gensym("abcdefgh1");
    t_symbol *b = gensym("abcdefgh2");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_STREQ(a->s_name, "abcdefgh1");
    EXPECT_STREQ(b->s_name, "abcdefgh2");
    EXPECT_EQ(gensym("abcdefgh1"), a);
    EXPECT_EQ(gensym("abcdefgh2"), b);
    EXPECT_EQ(a->s_thing, nullptr);
    // The text is copied: the caller's buffer may change afterwards.
    char buf[] = "copied_name";
    t_symbol *c = gensym(buf);
    buf[0] = 'X';
    EXPECT_STREQ(c->s_name, "copied_name");
    EXPECT_EQ(gensym("copied_name"), c);
}

// Names remembered after their first look-up are told apart by their whole
// text: names of one length that share their first and last eight bytes,
// prefixes of one another and a static name's near misses each keep their
// own record, asked in any order and again.
TEST(Symbol, RememberedNamesAreToldApartByTheirWholeText)
{
    std::vector<std::string> texts = {"int", "in", "i", "int2", "#P", "#Q", "patching_rect", "patching_rectx"};
    for (char c = 'a'; c <= 'z'; c++)
        texts.push_back(std::string("prefix_shared_") + c + "_suffix_shared");
    for (int i = 0; i < 64; i++)
        texts.push_back("p" + std::to_string(i));
    std::vector<t_symbol *> first;
    for (const std::string &t : texts)
        first.push_back(gensym(t.c_str()));
    for (int round = 0; round < 3; round++) {
        for (size_t k = 0; k < texts.size(); k++) {
            size_t i = round == 1 ? texts.size() - 1 - k : (k * 7) % texts.size();
            t_symbol *s = gensym_len(texts[i].data(), texts[i].size());
            ASSERT_EQ(s, first[i]) << texts[i];
            EXPECT_EQ(s->s_name, std::string_view(texts[i])) << texts[i];
        }
    }
    EXPECT_EQ(gensym("int"), ps_int);
    std::string longer = "patching_rect_and_more";
    EXPECT_EQ(gensym_len(longer.data(), 13), gensym("patching_rect"));
}

TEST(Symbol, EmptyTextGivesTheStaticEmptySymbol)
{
    EXPECT_EQ(gensym(""), ps_nothing);
    EXPECT_STREQ(ps_nothing->s_name, "");
}

TEST(Symbol, ContextSubstitutionReplacesExactlyThreeHyphens)
{
    struct Case {
        bool on;
        long context;
        const char *in;
        const char *out;
    };
    const Case cases[] = {
        {true, 42, "---x", "042x"},     {true, 42, "----x", "----x"},
        {true, 42, "--x", "--x"},       {true, 42, "---", "042"},
        {true, 42, "x---", "x---"},     {true, 1042, "---y", "042y"},
        {true, 7, "---foo", "007foo"},  {true, -1, "---z", "999z"},
        {false, 42, "---x", "---x"},
    };
    for (const Case &c : cases) {
        ContextOn ctx(c.context);
        utils_usecontext(c.on);
        t_symbol *s = gensym(c.in);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->s_name, c.out) << c.in << " context " << c.context;
    }
}

TEST(Symbol, UseContextReturnsThePreviousSetting)
{
    EXPECT_EQ(utils_usecontext(1), 0);
    EXPECT_EQ(utils_usecontext(5), 1);
    EXPECT_EQ(utils_usecontext(0), 1);
    EXPECT_EQ(utils_usecontext(0), 0);
}

TEST(Symbol, LongNamesAreCutAndStillInternedOnce)
{
    std::string longname(40000, 'a');
    for (size_t i = 0; i < longname.size(); i++)
        longname[i] = char('a' + i % 26);
    t_symbol *s = gensym(longname.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(strlen(s->s_name), 32767u);
    EXPECT_EQ(std::string(s->s_name), longname.substr(0, 32767));
    EXPECT_EQ(gensym(longname.c_str()), s);
    EXPECT_EQ(gensym(longname.substr(0, 32767).c_str()), s);
    EXPECT_EQ(gensym(longname.substr(0, 32768).c_str()), s);

    t_symbol *shorter = gensym(longname.substr(0, 32766).c_str());
    EXPECT_NE(shorter, s);
    EXPECT_EQ(strlen(shorter->s_name), 32766u);
}

TEST(Symbol, ContextSubstitutionOfALongNameIsCutToo)
{
    ContextOn ctx(5);
    std::string name = "---" + std::string(33000, 'q');
    t_symbol *s = gensym(name.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s->s_name), "005" + std::string(32764, 'q'));
}

// Interning by length reads only the bytes given, stops at a zero among
// them, and follows the context rule and the cut as gensym does.
TEST(Symbol, InterningByLengthMatchesGensymOfTheSameBytes)
{
    struct Case {
        const char *text;
        size_t len;
        const char *same_as;
    };
    const Case cases[] = {
        {"keyboard", 3, "key"},   {"key", 3, "key"},       {"a\0b", 3, "a"},
        {"", 0, ""},              {"---xyz", 4, "042x"},   {"----x", 3, "042"},
        {"----x", 5, "----x"},    {"x---", 4, "x---"},     {"--", 2, "--"},
    };
    ContextOn ctx(42);
    for (const Case &c : cases) {
        t_symbol *s = gensym_len(c.text, c.len);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s, gensym(c.same_as)) << c.text << " of " << c.len;
    }
    const std::string longname = "---" + std::string(40000, 'r');
    EXPECT_EQ(gensym_len(longname.data(), longname.size()), gensym(longname.c_str()));
    EXPECT_EQ(strlen(gensym_len(longname.data() + 3, 40000)->s_name), 32767u);
}

// Names looked up together come out as one by one, in order, with and
// without a context: new names (more of them than are fetched ahead or made
// under one taking of the lock), one met twice in the same call, the static
// ones, and the cut and context rules.
TEST(Symbol, InterningManyAtOnceMatchesOneByOne)
{
    for (bool context : {false, true}) {
        std::optional<ContextOn> ctx;
        if (context)
            ctx.emplace(42);
        const std::string run = context ? "ctx" : "plain";
        std::vector<std::string> texts = {"bang", "", "---xyz", std::string("a\0b", 3), std::string(40000, 'm')};
        for (int i = 0; i < 300; i++)
            texts.push_back("many_at_once_" + run + std::to_string(i));
        texts.push_back("many_at_once_" + run + "7");
        texts.push_back("many_at_once_" + run + "299");
        std::vector<t_symbol_text> names;
        for (const std::string &t : texts)
            names.push_back({t.data(), t.size()});
        std::vector<t_symbol *> syms(names.size());
        gensym_many(names.data(), names.size(), syms.data());
        for (size_t i = 0; i < names.size(); i++) {
            ASSERT_NE(syms[i], nullptr) << i;
            EXPECT_EQ(syms[i], gensym_len(names[i].text, names[i].len)) << run << " " << texts[i].substr(0, 20);
            if (i >= 5 && i < 305) {
                EXPECT_EQ(texts[i], syms[i]->s_name) << run;
            }
        }
        EXPECT_EQ(syms[2], gensym(context ? "042xyz" : "---xyz")) << run;
        EXPECT_EQ(syms[3], gensym("a"));
        EXPECT_EQ(syms[syms.size() - 2], syms[5 + 7]) << run;
        EXPECT_EQ(syms.back(), syms[5 + 299]) << run;
        gensym_many(names.data(), 0, syms.data());   // nothing to do
    }
}

TEST(Symbol, TotalCountsEachNewRecordOnce)
{
    ConsoleCapture cap;
    long before = symtab_total();
    ASSERT_GT(cap.count(), 0u);
    EXPECT_EQ(cap.last_text(), "533 static symbols");
    EXPECT_GT(before, 533);
    const std::string probe = fresh_stem("total_count_probe_");
    gensym(probe.c_str());
    gensym(probe.c_str());
    gensym("bang");
    EXPECT_EQ(symtab_total(), before + 1);
}

TEST(Symbol, HashStatsReportMatchesTheTable)
{
    long total = symtab_total() - 533;
    std::string out = stdout_of([] { sym_hash_stats(0, 0, 0); });
    EXPECT_EQ(out.rfind("____________SYS_HASH_STATS____________\n", 0), 0u);
    EXPECT_NE(out.find("total symbols:" + std::to_string(total) + "\n"), std::string::npos);
    EXPECT_NE(out.find("total small (<16) slots:"), std::string::npos);
    EXPECT_NE(out.find("total medium (>16,<256) slots:"), std::string::npos);
    EXPECT_NE(out.find("total large (>256) slots:0\n"), std::string::npos);
    EXPECT_EQ(out.find("sym_hash["), std::string::npos);

    out = stdout_of([] { sym_hash_stats(10, 5, 1); });
    EXPECT_NE(out.find("total large (>11) slots:"), std::string::npos);
    // Every chain once, in order, from the 32,749 the table starts with to
    // however many it has grown to: the lengths add up to the total and the
    // chains to the four counts.
    std::istringstream lines(out);
    std::string line;
    long chains = 0, names = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("sym_hash[", 0) != 0)
            continue;
        const std::string label = "sym_hash[" + std::to_string(chains) + "] len:";
        ASSERT_EQ(line.rfind(label, 0), 0u) << line;
        names += std::stol(line.substr(label.size()));
        chains++;
    }
    EXPECT_GE(chains, 32749);
    EXPECT_EQ(names, total);
    long counted = 0;
    for (const char *label : {"total empty slots:", "total small (<10) slots:", "total medium (>10,<11) slots:",
                              "total large (>11) slots:"})
        counted += report_value(out, label);
    EXPECT_EQ(counted, chains);
}

TEST(Symbol, EightThreadsInterningTheSameNamesGetOneRecordPerText)
{
    constexpr int THREADS = 8;
    constexpr int NAMES = 4000;
    std::vector<std::string> names;
    const std::string stem = fresh_stem("race_");
    for (int i = 0; i < NAMES; i++)
        names.push_back(stem + std::to_string(i));
    long before = symtab_total();

    std::vector<std::vector<t_symbol *>> got(THREADS, std::vector<t_symbol *>(NAMES));
    std::latch start(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < NAMES; i++) {
                got[t][i] = gensym(names[i].c_str());
                gensym("bang");
            }
        });
    }
    for (auto &th : threads)
        th.join();

    for (int i = 0; i < NAMES; i++) {
        ASSERT_NE(got[0][i], nullptr);
        ASSERT_STREQ(got[0][i]->s_name, names[i].c_str());
        for (int t = 1; t < THREADS; t++)
            ASSERT_EQ(got[t][i], got[0][i]) << names[i];
    }
    EXPECT_EQ(symtab_total(), before + NAMES);
}

TEST(Symbol, ContextSubstitutionFromManyThreadsKeepsEachName)
{
    ContextOn ctx(42);
    constexpr int THREADS = 8;
    std::latch start(THREADS);
    std::vector<int> wrong(THREADS, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < 1000; i++) {
                std::string rest = std::to_string(i) + "_thread" + std::to_string(t);
                t_symbol *s = gensym(("---" + rest).c_str());
                if (!s || std::string(s->s_name) != "042" + rest)
                    wrong[t]++;
            }
        });
    }
    for (auto &th : threads)
        th.join();
    for (int t = 0; t < THREADS; t++)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

TEST(Symbol, IsUniqueAcceptsOnlyUAndNineDigits)
{
    struct Case {
        const char *text;
        long expected;
    };
    const Case cases[] = {
        {"u123456789", 1}, {"u000000000", 1}, {"u12345678", 0}, {"u1234567890", 0},
        {"x123456789", 0}, {"u12345678a", 0}, {"U123456789", 0}, {"u", 0}, {"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(symbol_is_unique(gensym(c.text)), c.expected) << c.text;
    EXPECT_EQ(symbol_is_unique(nullptr), 0);
}

TEST(Symbol, UniqueNamesAreFreshUntilMoreThanTenThousandArePooled)
{
    std::set<t_symbol *> seen;
    std::vector<t_symbol *> released;
    for (int i = 0; i < 10001; i++) {
        t_symbol *s = symbol_unique();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(symbol_is_unique(s), 1) << s->s_name;
        ASSERT_TRUE(seen.insert(s).second) << "handed out twice: " << s->s_name;
        released.push_back(s);
    }
    // Names that are not unique names never enter the pool.
    symbol_unique_release(gensym("not_a_unique_name"));
    symbol_unique_release(nullptr);
    for (int i = 0; i < 10000; i++)
        symbol_unique_release(released[i]);
    t_symbol *fresh = symbol_unique();
    EXPECT_EQ(seen.count(fresh), 0u) << "reused with only 10,000 pooled";
    seen.insert(fresh);

    symbol_unique_release(released[10000]);
    EXPECT_EQ(symbol_unique(), released[0]);   // oldest first
    t_symbol *next = symbol_unique();          // back to 10,000 pooled
    EXPECT_EQ(seen.count(next), 0u);
}

TEST(Symbol, SortOrdersByTextBytes)
{
    t_symbol *z = gensym("zeta"), *a = gensym("alpha"), *b = gensym("Beta");
    t_symbol *e = gensym("\xc3\xa9t\xc3\xa9"), *ab = gensym("alphabet");
    std::vector<t_symbol *> v = {z, e, ab, a, b, a, ps_nothing};
    EXPECT_EQ(symbolarray_sort((long)v.size(), v.data()), 0);
    std::vector<t_symbol *> want = {ps_nothing, b, a, a, ab, z, e};
    EXPECT_EQ(v, want);
    EXPECT_EQ(symbolarray_sort(0, nullptr), 0);
    EXPECT_EQ(symbolarray_sort(2, nullptr), -1);

    struct Case {
        t_symbol *a, *b;
        long expected;
    };
    const Case cases[] = {{a, z, 1}, {z, a, 0}, {a, a, 1}, {a, ab, 1}, {ab, a, 0}, {z, e, 1}};
    for (const Case &c : cases) {
        EXPECT_EQ(symbol_compare(c.a, c.b), c.expected) << c.a->s_name << " " << c.b->s_name;
        EXPECT_EQ(quickref_symcompare(c.a, c.b), c.expected);
    }
}

// Generated names share long prefixes: they must spread over the chains,
// and the chains must grow once there are more names than chains.
TEST(HostileInputs, NamesSharingALongPrefixSpreadOverGrowingChains)
{
    const char *prefixes[] = {"parameter_", "a_rather_long_generated_prefix_shared_by_every_name_"};
    for (const char *prefix : prefixes)
        for (int i = 0; i < 20000; i++)
            ASSERT_NE(gensym((prefix + std::to_string(i)).c_str()), nullptr);
    for (const char *prefix : prefixes)
        EXPECT_STREQ(gensym((std::string(prefix) + "19999").c_str())->s_name,
                     (std::string(prefix) + "19999").c_str());

    std::string report = stdout_of([] { sym_hash_stats(0, 0, 1); });
    EXPECT_GE(report_value(report, "total symbols:"), 40000);
    EXPECT_LE(report_value(report, "max slot len:"), 16);
    // More names than the 32,749 starting chains: the report covers the grown set.
    EXPECT_NE(report.find("sym_hash[32749] len:"), std::string::npos);
    EXPECT_EQ(report_value(report, "total large (>256) slots:"), 0);
}

// Names crafted so that a fixed hash puts them all in one chain (a document
// can hold thousands): the hash takes a key per process, so they spread over
// the chains like any names, and the report shows no long chain.
TEST(HostileInputs, NamesCraftedToShareOneChainUnderAFixedHashSpread)
{
    std::vector<std::string> names = zun_test::names_sharing_one_unkeyed_hash(30000, 0x00c0ffee);
    ASSERT_EQ(names.size(), 30000u);
    ASSERT_EQ(zun_test::unkeyed_name_hash(names.front()), zun_test::unkeyed_name_hash(names.back()));
    for (const std::string &name : names)
        ASSERT_STREQ(gensym(name.c_str())->s_name, name.c_str());

    std::string report = stdout_of([] { sym_hash_stats(0, 0, 0); });
    EXPECT_GE(report_value(report, "total symbols:"), 30000);
    EXPECT_LE(report_value(report, "max slot len:"), 16);
    EXPECT_EQ(report_value(report, "total large (>256) slots:"), 0);
}

// A table grown far past a few hundred thousand names, as a document of
// many keys grows it, made partly a batch at a time and partly one by one:
// every name is found again as the record it was made as, whether the chain
// heads and record blocks were ready ahead or not.
TEST(Symbol, ALargeTableFindsEveryNameItMade)
{
    constexpr int BATCHES = 300, BATCH = 1000;
    std::vector<std::string> texts;
    for (int i = 0; i < BATCHES * BATCH; i++)
        texts.push_back(std::to_string(i) + "_large_table");
    std::vector<t_symbol *> syms(texts.size());
    for (int b = 0; b < BATCHES; b++) {
        if (b % 3 == 2) {   // one by one
            for (int i = b * BATCH; i < (b + 1) * BATCH; i++)
                syms[i] = gensym(texts[i].c_str());
            continue;
        }
        std::vector<t_symbol_text> names;
        for (int i = b * BATCH; i < (b + 1) * BATCH; i++)
            names.push_back({texts[i].data(), texts[i].size()});
        gensym_many(names.data(), names.size(), syms.data() + b * BATCH);
    }
    long wrong = 0;
    for (size_t i = 0; i < texts.size(); i++) {
        if (!syms[i] || texts[i] != syms[i]->s_name || gensym(texts[i].c_str()) != syms[i])
            wrong++;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(std::set<t_symbol *>(syms.begin(), syms.end()).size(), texts.size());
}

// Readers look up existing names without the lock while writers make enough
// new names for the chains to grow twice: every look-up finds the one record.
TEST(Symbol, LookupsStayRightWhileTheChainsGrow)
{
    constexpr int WRITERS = 4, READERS = 4, NAMES = 25000;
    std::vector<std::string> known;
    std::vector<t_symbol *> records;
    for (int i = 0; i < 200; i++) {
        known.push_back("grow_known_" + std::to_string(i));
        records.push_back(gensym(known.back().c_str()));
    }
    std::atomic<int> writing{WRITERS};
    std::atomic<long> wrong{0};
    std::latch start(WRITERS + READERS);
    std::vector<std::thread> threads;
    for (int t = 0; t < WRITERS; t++) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < NAMES; i++) {
                std::string name = "grow_new_" + std::to_string(t) + "_" + std::to_string(i);
                t_symbol *s = gensym(name.c_str());
                if (!s || name != s->s_name || gensym(name.c_str()) != s)
                    wrong++;
            }
            writing--;
        });
    }
    for (int t = 0; t < READERS; t++) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            do {
                for (size_t i = 0; i < known.size(); i++)
                    if (gensym(known[i].c_str()) != records[i])
                        wrong++;
            } while (writing.load() > 0);
        });
    }
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

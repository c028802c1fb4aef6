// Key routing to the key objects' shared outlets and the listener hooks, the
// host's key entry, the UTF-16 text helper and the X11 modifier mapping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/events/keys.h"
#include "internals/keyboard/keyboard.h"

namespace {

// Whoever hears a key appends a line to g_log, so comparing one list proves both who heard it and
// in what order. Loggers on outlets write their label and the value; the function hung on the
// "##keylistener##" symbol writes its four arguments. KeysTest swaps its own outlets into
// key_outlets() and puts the former ones back, while the KeyObjects test wires loggers to real
// "key" boxes. The last two tests check plain conversions and leave the log alone.
std::vector<std::string> g_log;

struct Logger {
    t_object ob;
    // Borrowed, not freed with the object: the fixture uses literals, and the KeyObjects test
    // frees its own copies.
    const char *label;
};

void logger_int(Logger *x, t_atom_long n)
{
    g_log.push_back(std::string(x->label) + " " + std::to_string(n));
}

t_class *logger_class()
{
    static t_class *c = [] {
        t_class *k = class_new("keystest_logger", nullptr, nullptr, sizeof(Logger), nullptr, 0);
        class_addmethod(k, (method)logger_int, "int", ATOMTYPE_LONG, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// It is installed through a cast to an object pointer, so the compiler cannot check that this
// signature matches the call.
void listener(int32_t ch, int32_t code, int32_t mods, int32_t indep)
{
    g_log.push_back("listener " + std::to_string(ch) + " " + std::to_string(code) + " " + std::to_string(mods) +
                    " " + std::to_string(indep));
}

// Four shared outlets, each connected to a logger named after its role.
class KeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This Logger only owns the outlets. Nothing is connected to it, so its unset label is not
        // read.
        owner_ = (t_object *)object_alloc(logger_class());
        const char *labels[4] = {"char", "code", "mods", "indep"};
        for (int i = 0; i < 4; i++) {
            auto *l = (Logger *)object_alloc(logger_class());
            l->label = labels[i];
            loggers_.push_back((t_object *)l);
        }
        // The key objects' own shared outlets stand aside for the test's.
        for (int i = 3; i >= 0; i--) {
            saved_[i] = key_outlets()[i];
            key_outlets()[i] = outlet_new(owner_, nullptr);
            outlet_add(key_outlets()[i], loggers_[i]);
        }
        gensym("##keylistener##")->s_thing = (t_object *)(void *)listener;
        g_log.clear();
    }
    void TearDown() override
    {
        // The symbol outlives the test, so the hook is cleared. The saved outlets go back before
        // the owner of the test's outlets is freed.
        gensym("##keylistener##")->s_thing = nullptr;
        for (int i = 0; i < 4; i++)
            key_outlets()[i] = saved_[i];
        object_free(owner_);
        for (t_object *l : loggers_)
            object_free(l);
    }
    t_object *owner_ = nullptr;
    std::vector<t_object *> loggers_;
    t_outlet *saved_[4] = {};
};

TEST_F(KeysTest, KeysReachTheListenerThenTheOutletsFromTheRight)
{
    struct Case {
        long ch, code, mods, indep;
        std::vector<std::string> log;
    };
    // Modifiers reach the outlets shifted up by 8 bits: 1|2 = 3 becomes 768, and 4|8|256 = 268
    // becomes 3072 + 4096 = 7168. The listener gets them unshifted. A code of -1 silences the code
    // outlet and a character of 0 the character outlet, while code 0 is still sent.
    const Case cases[] = {
        {65, 0, 1 | 2, 97, {"listener 65 0 3 97", "indep 97", "mods 768", "code 0", "char 65"}},   // Cmd-Shift-A
        {97, 0, 4 | 8 | 256, 97, {"listener 97 0 268 97", "indep 97", "mods 7168", "code 0", "char 97"}},
        {97, -1, 0, 97, {"listener 97 -1 0 97", "indep 97", "mods 0", "char 97"}},
        {0, 36, 0, 13, {"listener 0 36 0 13", "indep 13", "mods 0", "code 36"}},
        {97, 0, 0x200, 97, {"listener 97 0 512 97"}},   // key repeat reaches no key object
    };
    for (const Case &c : cases) {
        g_log.clear();
        EXPECT_EQ(zun_unicodekeydown(c.ch, c.code, c.mods, c.indep), 1);
        EXPECT_EQ(g_log, c.log) << c.ch << " " << c.mods;
    }
}

TEST_F(KeysTest, WithoutKeyObjectsOnlyTheListenerHearsAndTheAnswerIsZero)
{
    for (int i = 0; i < 4; i++)
        key_outlets()[i] = nullptr;
    // The answer tells whether there are key outlets, not whether they were sent anything: the
    // repeated key above reached none and still gave 1.
    EXPECT_EQ(zun_unicodekeydown(97, 0, 0, 97), 0);
    EXPECT_EQ(g_log, std::vector<std::string>{"listener 97 0 0 97"});
    EXPECT_EQ(plug_dokey(97, 0, 0), 0);
}

TEST_F(KeysTest, AHostsKeyCarriesTheLowByteAndTheModifiersUnchanged)
{
    // 0x141 keeps its low byte 0x41, which is 65. The modifiers stay 3 instead of becoming 768,
    // and neither the listener nor the code and indep outlets hear anything.
    EXPECT_EQ(plug_dokey(0x141, 99, 3), 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"mods 3", "char 65"}));
    g_log.clear();
    // This entry packs two values in one number: 36 << 8 | 13 = 9229 splits into code 36 and
    // character 13.
    zun_dokey(key_outlets()[0], key_outlets()[1], key_outlets()[2], (36 << 8) | 13, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"mods 0", "code 36", "char 13"}));
}

TEST(KeyObjects, APressReachesEveryKeyObjectFromTheRightUnlessItRepeats)
{
    std::vector<t_object *> made;
    auto logger = [&](std::string label) {
        auto *l = (Logger *)object_alloc(logger_class());
        // The label has to be copied because the string dies when the lambda returns.
        l->label = strdup(label.c_str());
        made.push_back((t_object *)l);
        return (t_object *)l;
    };
    t_object *keys[2];
    for (int k = 0; k < 2; k++) {
        keys[k] = (t_object *)object_new(gensym("box"), gensym("key"));
        ASSERT_NE(keys[k], nullptr);
        // Labels read object:outlet, so "1:3" is the rightmost outlet of the second key object.
        for (long i = 0; i < 4; i++)
            outlet_add(outlet_nth(keys[k], i), logger(std::to_string(k) + ":" + std::to_string(i)));
    }
    gensym("##keylistener##")->s_thing = (t_object *)(void *)listener;
    g_log.clear();
    EXPECT_EQ(zun_unicodekeydown('a', 0, 1 | 2, 'a'), 1);
    // Within an outlet the newest object hears first.
    EXPECT_EQ(g_log, (std::vector<std::string>{"listener 97 0 3 97", "1:3 97", "0:3 97", "1:2 768", "0:2 768",
                                               "1:1 0", "0:1 0", "1:0 97", "0:0 97"}));
    g_log.clear();
    // Repeating is marked by 0x200, so this press adds just the listener's line; the arrow key
    // after it adds no ":0" lines, its character being 0.
    zun_unicodekeydown('a', 0, 0x200, 'a');
    zun_unicodekeydown(0, 123, 0, 28);   // an arrow key: no character
    EXPECT_EQ(g_log, (std::vector<std::string>{"listener 97 0 512 97", "listener 0 123 0 28", "1:3 28", "0:3 28",
                                               "1:2 0", "0:2 0", "1:1 123", "0:1 123"}));
    gensym("##keylistener##")->s_thing = nullptr;
    for (t_object *k : keys)
        object_free(k);
    for (t_object *l : made) {
        // The label is reached through the object, so it is freed first.
        free((void *)((Logger *)l)->label);
        object_free(l);
    }
}

TEST(Keys, DeUnicodeTakesEveryOtherByteOfUtf16Text)
{
    // The length counts bytes: 6 covers three letters, and the 'x' after them must not show up in
    // the result.
    char wide[] = {'a', 0, 'b', 0, 'c', 0, 'x'};
    deUnicode(wide, 6);
    EXPECT_STREQ(wide, "abc");
    // Text without zero bytes between its letters is kept byte for byte and cut at the length: 3
    // of "abcd" leaves "abc".
    char narrow[] = {'a', 'b', 'c', 'd', 0};
    deUnicode(narrow, 3);
    EXPECT_STREQ(narrow, "abc");
}

TEST(Keys, X11ModifierStateMapsToTheSystemsBits)
{
    struct Case {
        unsigned long state;
        long modifiers;
    };
    // Bits are mapped one by one and combined: state 4|1 gives 1 + 2 = 3. A state bit with no
    // counterpart adds nothing.
    const Case cases[] = {
        {4, 1},        // Control is Command
        {1, 2},        // Shift
        {64, 4},       // Super is Control
        {8, 8},        // Alt is Option
        {2, 256},      // Lock is Caps Lock
        {4 | 1, 3},
        {16, 0},       // Num Lock is not a modifier
    };
    for (const Case &c : cases)
        EXPECT_EQ(zun_modifiers_fromx11state(c.state), c.modifiers) << c.state;
}

} // namespace

// key and keyup objects hearing their class's shared outlets, and stripnote
// passing note-ons only.
#include <gtest/gtest.h>

#include "builtin_fixture.h"
#include <algorithm>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/outlet.h"
#include "internals/keyboard/keyboard.h"

namespace {

using KeyboardTest = BuiltinTest;

// Makes an object straight from its class in the "box" namespace, with no box text parsed. The
// tests here add what it returns to m_made themselves.
t_object *new_box(const char *classname)
{
    return (t_object *)object_new(gensym("box"), gensym(classname));
}

TEST_F(KeyboardTest, EveryKeyObjectHearsItsClassesSharedOutlets)
{
    t_object *a = new_box("key");
    t_object *b = new_box("key");
    t_object *up = new_box("keyup");
    ASSERT_TRUE(a && b && up);
    m_made.insert(m_made.end(), {a, b, up});
    EXPECT_EQ(inlet_count(a), 0);
    // With no inlets, a key object can be reached only through the outlets its class shares.
    EXPECT_EQ(outlet_count(a), 4);
    // Each probe is labelled with its object and outlet number, so outlet 2 of the keyup object
    // logs as "up2".
    for (t_object *x : {a, b, up})
        for (long i = 0; i < 4; i++)
            connect(x, i, probe((std::string(x == up ? "up" : x == a ? "a" : "b") + std::to_string(i)).c_str()), 0);

    // The shared outlets are indexed like each object's own: sending through shared[3] comes out
    // of outlet 3 of both a and b.
    t_outlet **shared = key_outlets();
    ASSERT_NE(shared[0], nullptr);
    outlet_int(shared[3], 97);
    outlet_int(shared[0], 65);
    EXPECT_EQ(log(), (Lines{"b3: int 97", "a3: int 97", "b0: int 65", "a0: int 65"}));   // newest first
    // keyup has a set of its own: a2 and b2 stay silent. That only this line appears also shows
    // that reading log() empties it.
    outlet_int(keyup_outlets()[2], 512);
    EXPECT_EQ(log(), (Lines{"up2: int 512"}));

    // A freed object no longer hears; the shared outlets stay.
    m_made.erase(std::find(m_made.begin(), m_made.end(), b));
    // b has to leave m_made before it is freed, or the list would keep a pointer to a dead object.
    object_free(b);
    outlet_int(shared[1], 36);
    EXPECT_EQ(log(), (Lines{"a1: int 36"}));
    EXPECT_EQ(key_outlets()[1], shared[1]);
}

TEST_F(KeyboardTest, KeyObjectsHintTheirOutletsAndHaveTheKeyboardMethod)
{
    struct Case {
        const char *cls;
        long outlet;
        const char *hint;
    };
    const Case cases[] = {
        {"key", 0, "ASCII Code of Key Pressed"},
        {"key", 3, "Platform-Independent Keyboard Code of Key Pressed"},
        {"keyup", 1, "Platform-Specific Keyboard Code of Key Released"},
        {"keyup", 2, "Modifier Keys of Key Released"},
    };
    for (const Case &c : cases) {
        t_object *x = new_box(c.cls);
        ASSERT_NE(x, nullptr);
        m_made.push_back(x);
        // Starts empty so that an assist method that writes nothing fails the comparison below.
        char s[512] = "";
        // The call goes straight through this pointer with no message argument checks, so the cast
        // must match the method's real parameters.
        auto assist = (void (*)(t_object *, void *, long, long, char *))zgetfn(x, gensym("assist"));
        ASSERT_NE(assist, nullptr);
        assist(x, nullptr, 2, c.outlet, s);   // 2: an outlet
        EXPECT_STREQ(s, c.hint) << c.cls << " " << c.outlet;
        // The marker method is there, not callable by message.
        EXPECT_NE(class_getmethod_object(object_class(x), gensym("(keyboard)")), nullptr);
    }
}

TEST_F(KeyboardTest, StripnoteDropsNoteOffs)
{
    // The right inlet only stores its value; the left one sends, right outlet first. Nothing
    // passes while the stored value is 0, which is also how a new box starts. The test is for
    // nonzero and not for positive, so -3 lets 61.9 through, cut to 61.
    run_cases({
        {"stripnote", {{1, "64"}, {0, "60"}}, {"1: int 64", "0: int 60"}},
        {"stripnote", {{1, "0"}, {0, "60"}}, {}},
        {"stripnote", {{0, "60"}}, {}},
        {"stripnote", {{1, "-3"}, {0, "61.9"}}, {"1: int -3", "0: int 61"}},
    });
    expect_ports({{"stripnote", 2, 2}});
}

} // namespace

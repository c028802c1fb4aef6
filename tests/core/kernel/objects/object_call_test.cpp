// Typed calls from plain values: each value source reaches the method with
// the right atoms, creation and attribute setting from sources, command
// tables and patcher-argument substitution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/object_call.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// Sends values through the typed call functions to a small test class whose methods write what
// they received into one shared string, so a test compares text instead of picking atoms apart.
// callee_class builds and registers that class on first use, the fixture allocates two instances
// of it, and a call made on x by name ends in a recorder such as m_list. The second instance,
// other, is a value source through its level attribute and its getvalueof method. The string keeps
// its last text until it is overwritten or cleared, so the tests that loop over cases clear it
// before each call.
struct t_callee {
    t_object ob;
    void *obex;
    t_atom_long level;
    long args_count;
    t_atom args[8];
};

std::string g_seen;   // what the last method received, as text

// Starting from a null pointer and a zero size leaves the buffer to atom_gettext; the text is
// copied out and the buffer released here, so callers own nothing. A null result becomes an empty
// string.
std::string text_of(long ac, t_atom *av)
{
    long size = 0;
    char *text = nullptr;
    atom_gettext(ac, av, &size, &text, ATOMTEXT_PRECISE);
    std::string out = text ? text : "";
    sysmem_freeptr(text);
    return out;
}

void *m_long(t_callee *, t_atom_long v) { g_seen = "long " + std::to_string(v); return nullptr; }
// The value goes through an atom so that it prints by the same rules as list contents: 2.5 gives
// "float 2.5", where std::to_string would give "2.500000".
void *m_float(t_callee *, double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    g_seen = "float " + text_of(1, &a);
    return nullptr;
}
void *m_sym(t_callee *, t_symbol *s) { g_seen = std::string("sym ") + s->s_name; return nullptr; }
void *m_obj(t_callee *, t_object *o) { g_seen = std::string("obj ") + (o ? object_classname(o)->s_name : "null"); return nullptr; }
// The count is written next to the atoms so that a cut-off or padded list shows up: 200 and 1 sent
// to "list" give "list 2: 200 1".
void *m_list(t_callee *, t_symbol *s, long ac, t_atom *av)
{
    g_seen = std::string(s->s_name) + " " + std::to_string(ac) + ": " + text_of(ac, av);
    return nullptr;
}
// Answers through rv, so the caller must supply a result atom. Atoms after the first are ignored
// ("-4 x" gives 16), and with no atoms it returns -1 and leaves rv as it was.
t_err m_square(t_callee *, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (ac < 1)
        return -1;
    atom_setlong(rv, atom_getlong(av) * atom_getlong(av));
    return 0;
}
// Answers with two atoms, the level and the symbol units, so an object whose level is 42 reads as
// "42 units". Two atoms rather than one tell this source apart from the level attribute.
t_err m_value(t_callee *x, long *ac, t_atom **av)
{
    return atom_setformat(ac, av, "ls", x->level, gensym("units"));
}

// Finds its class by name, so the class must be registered before an object is created this way.
// The fixture uses object_alloc and does not come through here, which is why args matters just for
// the objects the creation test makes.
void *callee_new(t_symbol *, long ac, t_atom *av)
{
    t_class *c = class_findbyname(gensym("nobox"), gensym("callee"));
    auto *x = (t_callee *)object_alloc(c);
    if (!x)
        return nullptr;
    // The args array has room for eight atoms; further ones are dropped rather than written past
    // its end.
    x->args_count = std::min(ac, 8L);
    for (long i = 0; i < x->args_count; i++)
        x->args[i] = av[i];
    return x;
}

// Commands: each records its name and answers with its count of atoms.
t_err cmd_run(t_callee *, t_symbol *s, long ac, t_atom *, t_atom *)
{
    g_seen = std::string("command ") + s->s_name;
    // The offset of 100 keeps the answer apart from an ordinary zero result: two atoms give 102
    // and none give 100.
    return ac + 100;
}
t_err cmd_handler(t_callee *, t_symbol *s, long, t_atom *, t_atom *)
{
    g_seen = std::string("handler ") + s->s_name;
    return 0;
}
// The answer is 7 rather than 1 so that a test can tell the enabler's own value was handed back
// and not reduced to true or false.
long cmd_enabled(t_callee *, t_symbol *) { return 7; }

// The static initialiser runs once, so later calls return the same class and the name is
// registered a single time.
t_class *callee_class()
{
    static t_class *c = [] {
        attr_init();   // in case start-up has not made the attribute classes
        t_class *k = class_new("callee", (method)callee_new, nullptr, sizeof(t_callee), nullptr, ATOMTYPE_GIMME, 0);
        // Tells the class where in the struct the extension pointer lives. The placeholder test
        // relies on it to store "#P" in an object and to give one instance an attribute of its
        // own.
        class_obexoffset_set(k, offsetof(t_callee, obex));
        class_addmethod(k, (method)m_long, "long", ATOMTYPE_LONG, 0);
        class_addmethod(k, (method)m_float, "float", ATOMTYPE_FLOAT, 0);
        class_addmethod(k, (method)m_sym, "sym", ATOMTYPE_SYMBOL, 0);
        class_addmethod(k, (method)m_obj, "obj", ATOMTYPE_OBJECT, 0);
        class_addmethod(k, (method)m_list, "list", ATOMTYPE_GIMME, 0);
        // GIMMEBACK methods get the caller's result atom as an extra argument, which m_square
        // needs and the plain GIMME form of m_list does not have.
        class_addmethod(k, (method)m_square, "square", ATOMTYPE_GIMMEBACK, 0);
        class_addmethod(k, (method)m_value, "getvalueof", ATOMTYPE_CANT, 0);
        // With no getter or setter given, the attribute reads and writes the level field directly
        // at its offset, so tests can check x->level after setting it.
        class_addattr(k, (t_object *)attr_offset_new("level", gensym("long"), 0, nullptr, nullptr,
                                                    offsetof(t_callee, level)));
        // The two commands cover opposite halves: "run" has an enabler and no handler, "stop" has
        // a handler and no enabler.
        class_addcommand(k, (method)cmd_run, (method)cmd_enabled, nullptr, "run");
        class_addcommand(k, (method)cmd_run, nullptr, (method)cmd_handler, "stop");
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Gives each test a fresh pair of objects. A level of 42 on other and zero on x makes it plain
// which object a value came from.
class ObjectCall : public ::testing::Test {
protected:
    void SetUp() override
    {
        x = (t_callee *)object_alloc(callee_class());
        other = (t_callee *)object_alloc(callee_class());
        other->level = 42;
        // Text left by an earlier test would break the check that refused calls record nothing.
        g_seen.clear();
    }
    void TearDown() override
    {
        object_free(x);
        object_free(other);
    }
    t_symbol *s(const char *name) { return gensym(name); }

    t_callee *x = nullptr;
    t_callee *other = nullptr;
};

} // namespace

TEST_F(ObjectCall, SingleValuesReachMethodsOfEachType)
{
    struct Case {
        std::function<t_err()> call;
        const char *seen;
    };
    // 200 in the char case does not fit a signed char, so it arrives intact just when the byte is
    // taken as unsigned; a signed reading would give -56.
    Case cases[] = {
        {[&] { return object_method_char(x, s("long"), 200, nullptr); }, "long 200"},
        {[&] { return object_method_long(x, s("long"), -5, nullptr); }, "long -5"},
        {[&] { return object_method_float(x, s("float"), 2.5f, nullptr); }, "float 2.5"},
        {[&] { return object_method_double(x, s("float"), 0.1, nullptr); }, "float 0.1"},
        {[&] { return object_method_sym(x, s("sym"), s("foo"), nullptr); }, "sym foo"},
        {[&] { return object_method_obj(x, s("obj"), (t_object *)other, nullptr); }, "obj callee"},
    };
    for (auto &c : cases) {
        g_seen.clear();
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(g_seen, c.seen);
    }
    t_atom rv{};
    EXPECT_EQ(object_method_long(x, s("square"), 12, &rv), 0);
    EXPECT_EQ(atom_getlong(&rv), 144);
}

TEST_F(ObjectCall, ArraysAndValueSourcesSendTheirAtoms)
{
    const unsigned char chars[2] = {200, 1};
    // The second element is a whole number on purpose: it must still arrive as a float atom, which
    // prints as "2." with the point.
    const double doubles[2] = {0.1, 2};
    t_symbol *syms[2] = {s("a"), s("b")};
    t_binbuf *b = binbuf_new();
    char *text = (char *)"4 five";
    binbuf_text(b, &text, (long)strlen(text));

    struct Case {
        std::function<t_err()> call;
        const char *seen;
    };
    // An attribute source sends that attribute's value, one atom here, while an object source
    // sends what getvalueof answers, two atoms for the same object.
    Case cases[] = {
        {[&] { return object_method_char_array(x, s("list"), 2, chars, nullptr); }, "list 2: 200 1"},
        {[&] { return object_method_double_array(x, s("list"), 2, doubles, nullptr); }, "list 2: 0.1 2."},
        {[&] { return object_method_sym_array(x, s("list"), 2, syms, nullptr); }, "list 2: a b"},
        {[&] { return object_method_parse(x, s("list"), "1 2.5 foo", nullptr); }, "list 3: 1 2.5 foo"},
        {[&] { return object_method_binbuf(x, s("list"), b, nullptr); }, "list 2: 4 five"},
        {[&] { return object_method_attrval(x, s("list"), s("level"), (t_object *)other, nullptr); }, "list 1: 42"},
        {[&] { return object_method_objval(x, s("list"), (t_object *)other, nullptr); }, "list 2: 42 units"},
        {[&] { return object_method_format(x, s("list"), nullptr, "lfs", 3, 2.5, s("z")); }, "list 3: 3 2.5 z"},
    };
    for (auto &c : cases) {
        g_seen.clear();
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(g_seen, c.seen);
    }
    // The cases hold the binbuf by reference, so it is freed after the loop has run them.
    freeobject((t_object *)b);
}

TEST_F(ObjectCall, LongArraysBeyondTheStackAreAllSent)
{
    std::vector<t_atom_long> many(5000);
    for (int i = 0; i < 5000; i++)
        many[i] = i;
    EXPECT_EQ(object_method_long_array(x, s("list"), 5000, many.data(), nullptr), 0);
    EXPECT_EQ(g_seen.substr(0, 10), "list 5000:");
    // Both ends of the list are checked: the count at the front, and the last two values, which
    // take exactly ten characters with their spaces.
    EXPECT_EQ(g_seen.substr(g_seen.size() - 10), " 4998 4999");
}

TEST_F(ObjectCall, FormatsForwardAtMostSixteenWords)
{
    // Seventeen longs are passed; the last is dropped without an error, so the call still returns
    // 0.
    EXPECT_EQ(object_method_format(x, s("list"), nullptr, "lllllllllllllllll", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                   12, 13, 14, 15, 16, 17),
              0);
    EXPECT_EQ(g_seen, "list 16: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16");
    // A double takes two words: seven doubles and two longs fill sixteen.
    EXPECT_EQ(object_method_format(x, s("list"), nullptr, "fffffffll", 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8, 9), 0);
    EXPECT_EQ(g_seen, "list 9: 1. 2. 3. 4. 5. 6. 7. 8 9");
    // Eight doubles already use all sixteen words (8 x 2), so the long after them is left out and
    // eight atoms arrive.
    EXPECT_EQ(object_method_format(x, s("list"), nullptr, "ffffffffl", 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9), 0);
    EXPECT_EQ(g_seen, "list 8: 1. 2. 3. 4. 5. 6. 7. 8.");
}

TEST_F(ObjectCall, DirectCallsPassExactlyTheirAtoms)
{
    // A null method is refused with -2 before anything is called, and the recorder's string stays
    // empty.
    EXPECT_EQ(call_method_typed(nullptr, x, s("list"), 0, nullptr, nullptr), -2);
    EXPECT_EQ(call_method_long(nullptr, x, s("list"), 1, nullptr), -2);
    EXPECT_EQ(g_seen, "");

    t_atom rv{};
    // The function itself is passed, so the symbol is just the selector it receives and does not
    // choose the method.
    EXPECT_EQ(call_method_long((method)m_square, x, s("square"), 9, &rv), 0);
    EXPECT_EQ(atom_getlong(&rv), 81);
    EXPECT_EQ(call_method_parse((method)m_square, x, s("square"), "-4 x", &rv), 0);
    EXPECT_EQ(atom_getlong(&rv), 16);
    const float floats[1] = {3.0f};
    EXPECT_EQ(call_method_float_array((method)m_square, x, s("square"), 1, floats, &rv), 0);
    EXPECT_EQ(atom_getlong(&rv), 9);
    // The "@" takes two arguments, an attribute name and an object, but yields one atom: level 42,
    // squared to 1764.
    EXPECT_EQ(call_method_format((method)m_square, x, s("square"), &rv, "@", s("level"), (t_object *)other), 0);
    EXPECT_EQ(atom_getlong(&rv), 42 * 42);
    // This -1 is m_square's own answer to an empty list, which shows that the call was made; a
    // missing method gives -2.
    EXPECT_EQ(call_method_typed((method)m_square, x, s("square"), 0, nullptr, &rv), -1);
}

TEST_F(ObjectCall, CreationAndAttributesFromValueSources)
{
    auto *made = (t_callee *)object_new_parse(s("nobox"), s("callee"), "1 two 3.5");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(text_of(made->args_count, made->args), "1 two 3.5");
    object_free(made);
    // The format mixes sources: "@" reads level from other and "l" takes the 8, so the constructor
    // gets "42 8".
    made = (t_callee *)object_new_format(s("nobox"), s("callee"), "@l", s("level"), (t_object *)other, 8);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(text_of(made->args_count, made->args), "42 8");
    object_free(made);
    made = (t_callee *)object_new_objval(s("nobox"), s("callee"), (t_object *)other);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(text_of(made->args_count, made->args), "42 units");
    object_free(made);

    EXPECT_EQ(object_attr_setparse((t_object *)x, s("level"), "17"), 0);
    EXPECT_EQ(x->level, 17);
    EXPECT_EQ(object_attr_setattrval((t_object *)x, s("level"), s("level"), (t_object *)other), 0);
    EXPECT_EQ(x->level, 42);
    // Storing 9.75 in a long attribute keeps the whole part, 9, and does not round up to 10.
    EXPECT_EQ(object_attr_setformat((t_object *)x, s("level"), "d", 9.75), 0);
    EXPECT_EQ(x->level, 9);
    // A source attribute that does not exist leaves the target as it was.
    EXPECT_NE(object_attr_setattrval((t_object *)x, s("level"), s("nosuch"), (t_object *)other), 0);
    EXPECT_EQ(x->level, 9);
}

TEST_F(ObjectCall, CommandsWithAndWithoutEnablersAndHandlers)
{
    method fn = nullptr;
    EXPECT_EQ(object_getcommand((t_object *)x, s("run"), &fn), 0);
    EXPECT_EQ(fn, (method)cmd_run);
    EXPECT_EQ(object_getenabler((t_object *)x, s("run"), &fn), 0);
    EXPECT_EQ(object_commandenabled((t_object *)x, s("run")), 7);
    // Asking for an absent enabler is an error, while asking whether the command is enabled turns
    // that absence into 0.
    EXPECT_EQ(object_getenabler((t_object *)x, s("stop"), &fn), -1);
    EXPECT_EQ(object_commandenabled((t_object *)x, s("stop")), 0);
    EXPECT_EQ(object_getcommand((t_object *)x, s("nosuch"), &fn), -1);

    t_atom two[2] = {};
    EXPECT_EQ(object_handlecommand((t_object *)x, s("run"), 2, two, nullptr), 102);
    EXPECT_EQ(g_seen, "command run");
    // An unknown command also answers 0, so this result alone does not show that a command ran;
    // the 102 above does.
    EXPECT_EQ(object_handlecommand((t_object *)x, s("nosuch"), 0, nullptr, nullptr), 0);

    // The class method of that name is the handler when one was given.
    t_atom rv{};
    EXPECT_EQ(object_method_typed(x, s("stop"), 0, nullptr, &rv), 0);
    EXPECT_EQ(g_seen, "handler stop");
    // "run" was added without a handler, so the method of that name is the command function
    // itself, and its 100 comes back for no atoms.
    EXPECT_EQ(object_method_typed(x, s("run"), 0, nullptr, &rv), 100);
    EXPECT_EQ(g_seen, "command run");
}

TEST_F(ObjectCall, PatcherArgumentsReplacePlaceholders)
{
    t_atom av[2];
    atom_setsym(av, s("#1"));
    atom_setsym(av + 1, s("#2-x"));
    // No patcher is stored in x yet, so the call fails and must leave the placeholders unchanged.
    EXPECT_EQ(object_replaceargs((t_object *)x, 2, av, '#', 0), -1);
    EXPECT_EQ(atom_getsym(av), s("#1"));

    // Any object with an "arguments" attribute can stand for the patcher;
    // placeholder n takes argument n.
    t_object *patcher = (t_object *)object_alloc(callee_class());
    // The first atom is the name and counts as number 0, so #1 becomes 9 and #2 becomes foo. Text
    // after the digit is kept, which turns "#2-x" into "foo-x".
    object_addattr_parse(patcher, "arguments", gensym("atom"), 0, "name 9 foo");
    ASSERT_EQ(object_obex_store(x, s("#P"), patcher), 0);
    EXPECT_EQ(object_replaceargs((t_object *)x, 2, av, '#', 0), 0);
    EXPECT_EQ(text_of(2, av), "9 foo-x");
    // Taking the entry out first means that x no longer refers to the patcher when the fixture
    // frees x.
    object_obex_chuck(x, s("#P"));
    object_free(patcher);
}

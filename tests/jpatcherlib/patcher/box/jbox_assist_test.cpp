// Assistance texts of ports: a class without "assist" gets a default built
// from its box's description and scripting name, its first four messages
// (numbered inlets' messages and "preset" left out) and its ports' types; a
// class with "assist" writes after the box's prefix, which is cut so that
// the class keeps 512 bytes however long the prefix, and "inletinfo"
// answers whether an inlet is cold.
#include "jpatcherlib/patcher/box/jbox_assist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "creation_standin.h"
#include "patcher_fixtures.h"
#include "relay_class.h"

namespace {

// Stands behind every message of "zunassistdefault": the expected texts depend on the names and
// argument types given at registration, not on what a message does.
void *nothing(t_object *)
{
    return nullptr;
}

// "zunassistdefault": no "assist"; messages int, in1, float, preset, bang,
// list, set, clear; an int inlet and a bang outlet.
void *default_new(t_symbol *, long, t_atom *);

// Builds and registers the class on the first call and returns the same pointer afterwards. The
// constructor is declared ahead of it because the two refer to each other: class_new takes
// default_new, which allocates from default_class().
t_class *default_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zunassistdefault", (method)default_new, nullptr, sizeof(t_object), nullptr,
                               ATOMTYPE_GIMME, 0);
        // The order of registration is part of the test: the expected list reads int, float, bang,
        // list, so moving one of these lines changes the text.
        class_addmethod(k, (method)nothing, "int", ATOMTYPE_LONG, 0);
        class_addmethod(k, (method)nothing, "in1", ATOMTYPE_LONG, 0);
        class_addmethod(k, (method)nothing, "float", ATOMTYPE_FLOAT, 0);
        class_addmethod(k, (method)nothing, "preset", 0);
        // Registered before "bang" yet absent from the expected text: an ATOMTYPE_CANT method
        // neither shows up nor uses one of the four places.
        class_addmethod(k, (method)nothing, "notcallable", ATOMTYPE_CANT, 0);
        class_addmethod(k, (method)nothing, "bang", 0);
        class_addmethod(k, (method)nothing, "list", ATOMTYPE_GIMME, 0);
        // "set" and "clear" come fifth and sixth among the messages that count, so they appear
        // only as the "..." after "list".
        class_addmethod(k, (method)nothing, "set", ATOMTYPE_GIMME, 0);
        class_addmethod(k, (method)nothing, "clear", 0);
        class_register(gensym("box"), k);
        return k;
    }();
    return c;
}

void *default_new(t_symbol *, long, t_atom *)
{
    auto *x = (t_object *)object_alloc(default_class());
    // Adds the second inlet (index 1), which the texts call "inlet 2"; the object itself is inlet
    // 0.
    intin(x, 1);
    outlet_new(x, "bang");
    return x;
}

// "zunassistlong": its "assist" writes 511 characters; inlet 1 is cold.
void *long_new(t_symbol *, long, t_atom *);

// Writes 512 bytes, terminator included, wherever text points and without asking for the room, so
// it relies on the caller having cut the prefix far enough.
void long_assist(t_object *, void *, long, long, char *text)
{
    std::memset(text, 'a', 511);
    text[511] = 0;
}

// Answers for whatever index is asked: 1 for index 1, 0 for the others.
void long_inletinfo(t_object *, void *, long index, char *cold)
{
    *cold = index == 1;
}

t_class *long_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zunassistlong", (method)long_new, nullptr, sizeof(t_object), nullptr,
                               ATOMTYPE_GIMME, 0);
        class_addmethod(k, (method)long_assist, "assist", ATOMTYPE_CANT, 0);
        class_addmethod(k, (method)long_inletinfo, "inletinfo", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), k);
        return k;
    }();
    return c;
}

void *long_new(t_symbol *, long, t_atom *)
{
    auto *x = (t_object *)object_alloc(long_class());
    intin(x, 1);
    return x;
}

class Assist : public ::testing::Test {
protected:
    // Runs before each test. The classes have to be registered before a patcher's text names them;
    // repeated calls find them already made.
    void SetUp() override
    {
        creation_standin();
        default_class();
        long_class();
    }
    static t_jbox *box(t_jpatcher *p, const char *id) { return jpatcher_getboxfromid(p, gensym(id)); }
};

} // namespace

TEST_F(Assist, ADefaultNamesTheBoxThePortAndItsTypes)
{
    // Two boxes of one class, so that the scripting name is the only reason for their texts to
    // differ.
    Patcher p(patcher_json({newobj_json("d", "zunassistdefault"),
                            newobj_json("n", "zunassistdefault", 10, 60, R"(, "varname": "left")")}));
    struct Case {
        const char *id;
        long kind, index;
        const char *expected;
    };
    // For inlet 0 the walk is int, in1 (skipped), float, preset and notcallable (skipped), bang,
    // list, then "..." for the rest. The other ports show a single type. Indexes count from 0, the
    // numbers in the texts from 1.
    const Case cases[] = {
        {"d", ASSIST_INLET, 0, "zunassistdefault inlet 1 (int,float,bang,list...)"},
        {"d", ASSIST_INLET, 1, "zunassistdefault inlet 2 (int)"},
        {"d", ASSIST_OUTLET, 0, "zunassistdefault outlet 1 (bang)"},
        {"n", ASSIST_INLET, 0, "zunassistdefault (left) inlet 1 (int,float,bang,list...)"},
    };
    for (const Case &c : cases) {
        char text[ASSIST_BUFFER_SIZE] = "";
        // Starts at 7, which is neither answer, so the check for 0 below shows that the call wrote
        // it even for a class without "inletinfo".
        char cold = 7;
        assist_getstring(box(p, c.id), c.kind, c.index, text, &cold);
        EXPECT_STREQ(text, c.expected) << c.id << " " << c.kind << " " << c.index;
        EXPECT_EQ(cold, 0);
    }
}

TEST_F(Assist, AClassKeepsItsRoomAfterALongPrefixAndTellsColdInlets)
{
    // Long enough that the prefix has to be cut, since the name alone takes 1500 bytes.
    std::string name(1500, 'v');
    Patcher p(patcher_json({newobj_json("l", "zunassistlong", 10, 10, R"(, "varname": ")" + name + "\""),
                            newobj_json("s", "zunassistlong", 10, 60, R"(, "varname": "short")")}));
    char text[ASSIST_BUFFER_SIZE];
    std::memset(text, 0, sizeof text);
    char cold = 0;
    assist_getstring(box(p, "l"), ASSIST_INLET, 1, text, &cold);
    std::string got = text;
    EXPECT_EQ(cold, 1);
    ASSERT_LT(got.size(), (size_t)ASSIST_BUFFER_SIZE);
    // The 13 letters of the class name, a blank and the parenthesis: the cut takes the end of the
    // prefix, not its start.
    EXPECT_EQ(got.substr(0, 15), "zunassistlong (");
    EXPECT_EQ(got.substr(got.size() - 511), std::string(511, 'a'));
    // The prefix keeps what the class's room and one more byte leave of the buffer. With 512 bytes
    // of room the whole text has ASSIST_BUFFER_SIZE - 2 characters, so its terminator still fits.
    EXPECT_EQ(got.size(), (size_t)(ASSIST_BUFFER_SIZE - ASSIST_CLASS_ROOM - 1 + 511));

    std::memset(text, 0, sizeof text);
    // A short prefix stays whole and ends in ": ". The class's "assist" is asked for outlets as
    // well as inlets.
    assist_getstring(box(p, "s"), ASSIST_OUTLET, 0, text, &cold);
    EXPECT_EQ(std::string(text), "zunassistlong (short): " + std::string(511, 'a'));
}

TEST(AssistTypes, NumberedInletMessagesAndPresetAreNotMessageTypes)
{
    struct Case {
        const char *name;
        long bad;
    };
    // A name counts as a numbered inlet's only when a digit follows "in" or "ft": "in" has nothing
    // after it, while "ftx" and "info" go on with a letter.
    const Case cases[] = {{"in1", 1}, {"ft9", 1}, {"preset", 1}, {"int", 0}, {"in", 0}, {"ftx", 0}, {"info", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(badsym(gensym(c.name)), c.bad) << c.name;
}

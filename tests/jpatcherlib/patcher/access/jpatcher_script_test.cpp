// The patcher message "script": argument patterns, boxes made and named by
// old-format box messages and box text, cords by name, moving and sizing,
// sending, finding boxes by class, replacing, and the "hidden" and
// "disconnect" messages beside it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "atoms.h"
#include "console_capture.h"
#include "creation_standin.h"
#include "patcher_fixtures.h"
#include "relay_class.h"

#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object_call.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/access/jpatcher_script.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"

namespace {

// "zunsink": logs every message it receives as "message atoms...".
std::vector<std::string> &sink_log()
{
    // The log is a function-local static, so it outlives each test and keeps growing until
    // somebody clears it; SetUp and the send test do that.
    static std::vector<std::string> log;
    return log;
}

void sink_anything(t_object *, t_symbol *s, long argc, t_atom *argv)
{
    // The selector comes first and each atom follows after a space, so "set" with the long 1 is
    // logged as "set 1" and a message without atoms as its bare name.
    std::string line = s->s_name;
    for (long i = 0; i < argc; i++)
        line += " " + relay_atomtext(argv + i);
    sink_log().push_back(line);
}

void sink_int(t_object *x, t_atom_long v)
{
    // A method typed ATOMTYPE_LONG gets the bare number, not atoms, so it is wrapped in one atom
    // to share the logging path: 5 is logged as "int 5".
    t_atom a = L(v);
    sink_anything(x, gensym("int"), 1, &a);
}

t_class *sink_class()
{
    // The class is built and registered once, on the first call. The constructor lambda calls
    // sink_class() again, which works because it runs when a box is made, after this static is
    // set; a call during the initializer would re-enter it.
    static t_class *c = [] {
        t_class *made = class_new("zunsink", (method) + [](t_symbol *, long, t_atom *) -> void * {
            return object_alloc(sink_class());
        }, nullptr, sizeof(t_object), nullptr, ATOMTYPE_GIMME, 0);
        class_addmethod(made, (method)sink_int, "int", ATOMTYPE_LONG, 0);
        // "list" and "anything" share one method, and the selector it receives is what lets the
        // log tell them apart.
        class_addmethod(made, (method)sink_anything, "list", ATOMTYPE_GIMME, 0);
        class_addmethod(made, (method)sink_anything, "anything", ATOMTYPE_GIMME, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

// Patcher messages that hand back what is no live object, as a box message
// whose box went away while it was made: an object already freed, and
// memory that still holds a box of this patcher, check word and all, as
// freed memory may until it is used again (only the liveness registry tells
// it from a box).
void *patcher_stale(t_jpatcher *, t_symbol *, long, t_atom *)
{
    // The pointer is dangling on purpose when it is returned, so whoever receives it must ask
    // whether it is alive before reading through it.
    t_object *gone = (t_object *)object_alloc(sink_class());
    object_free(gone);
    return gone;
}

void *patcher_lookalike(t_jpatcher *x, t_symbol *, long, t_atom *)
{
    // Static storage keeps the copy readable after the return, and the alignment lets it be read
    // as a box. The bytes come from the patcher's first box, so a box has to exist before this
    // message is sent.
    alignas(t_jbox) static unsigned char copy[sizeof(t_jbox)];
    std::memcpy(copy, jpatcher_getfirstobject(x), sizeof copy);
    return copy;
}

// Runs script commands against one patcher and reads the result back through names, rectangles and
// cords. The patcher is new for each test, but the classes and both logs are shared by the whole
// process.
class Script : public ::testing::Test {
protected:
    void SetUp() override
    {
        // p already exists when SetUp runs, but it is empty; the classes have to be there before a
        // test body makes its first box from text.
        creation_standin();
        relay_class();
        sink_class();
        relay_log().clear();
        sink_log().clear();
    }

    // The atoms are taken by value because the message call wants a pointer to atoms it may write
    // to. The command's return value is dropped, so tests judge it by its effects.
    void script(std::vector<t_atom> av) { object_method_typed(p, gensym("script"), (long)av.size(), av.data(), nullptr); }
    t_jbox *named(const char *name) { return jpatcher_getnamedbox(p, gensym(name)); }
    // Makes an object box with the text at (x, 10) through "script new".
    t_jbox *make(const char *name, std::vector<t_atom> text, long x = 10)
    {
        // What follows the name is a whole old-format box message, "newex x 10 60 0 text...". The
        // box is then looked up by name, so a null result means it was not made or not named.
        std::vector<t_atom> av = {S("new"), S(name), S("newex"), L(x), L(10), L(60), L(0)};
        av.insert(av.end(), text.begin(), text.end());
        script(av);
        return named(name);
    }
    // The named box must exist, since the lookup result goes straight to the accessor.
    t_rect rect(const char *name)
    {
        t_rect r{};
        jbox_get_patching_rect(named(name), &r);
        return r;
    }
    long cords() { return (long)jpatcher_linevector(p).size(); }

    Patcher p;
};

} // namespace

TEST(ScriptArguments, PatternsNeedTheCountAndTheExactLeadingTypes)
{
    // mincount is the least number of atoms and ntypes the number of leading atoms compared with
    // this list. With ntypes 0 the list is not consulted, so a lone long passes although the list
    // starts with a symbol.
    const short sii[] = {ATOMTYPE_SYMBOL, ATOMTYPE_LONG, ATOMTYPE_LONG};
    struct Case {
        std::vector<t_atom> args;
        long mincount, ntypes;
        long expected;
    } cases[] = {
        {{S("a"), L(1), L(2)}, 3, 3, 1},
        {{S("a"), L(1), L(2), S("more"), F(1)}, 3, 3, 1},   // more than the pattern is allowed
        {{S("a"), F(1), L(2)}, 3, 3, 0},                    // a float where a long is listed
        {{S("a"), L(1)}, 3, 3, 0},                          // too few
        {{L(1), L(1), L(2)}, 3, 3, 0},
        {{L(1)}, 1, 0, 1},                                  // a count alone
        {{}, 1, 0, 0},
    };
    // For the case without atoms data() may be null, so the count has to settle the answer before
    // an atom is read.
    for (auto &c : cases)
        EXPECT_EQ(jpatcher_script_validate_args((long)c.args.size(), c.args.data(), c.mincount, c.ntypes, sii),
                  c.expected)
            << c.args.size() << " atoms";
    const short f[] = {ATOMTYPE_FLOAT};
    t_atom one = L(1);
    EXPECT_EQ(jpatcher_script_validate_args(1, &one, 1, 1, f), 0);   // nor a long where a float is
}

TEST_F(Script, NewNamesItsBoxAndASecondNewTakesTheNameOver)
{
    t_jbox *first = make("foo", {S("zunrelay"), S("a")});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(object_classname(first), gensym("newobj"));
    EXPECT_EQ(relay_args(jbox_getobject(first)), "a");
    EXPECT_EQ(jbox_get_hidden(first), 0);

    // Taking the name over does not delete the first box: it stays in the patcher with an empty
    // name, which is why the count is 2.
    t_jbox *second = make("foo", {S("zunrelay"), S("b")});
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(relay_args(jbox_getobject(second)), "b");
    EXPECT_EQ(first->b_varname, gensym(""));
    EXPECT_EQ(jpatcher_getcount(p), 2);

    // "hidden" first makes the box hidden, and leaves the patcher's setting.
    script({S("hidden"), S("new"), S("bar"), S("newex"), L(0), L(0), L(60), L(0), S("zunrelay"), S("c")});
    ASSERT_NE(named("bar"), nullptr);
    EXPECT_EQ(jbox_get_hidden(named("bar")), 1);
    // "hidden" holds for the one command it precedes. Were the setting left on, the next box made
    // in this patcher would be hidden too.
    EXPECT_EQ(p.get()->p_hidenewobjects, 0);
    // The symbol "#P" must have nothing bound to it once the command is over, or a later message
    // to it would reach this patcher.
    EXPECT_EQ(gensym("#P")->s_thing, nullptr);
}

TEST_F(Script, NewAsksTheLivenessRegistryAboutWhatItWasGiven)
{
    // "new" sends the atoms after the name to the patcher as a message, so a method added to the
    // patcher class can play the part of a box message. The class is shared, so both methods stay
    // for the rest of the process.
    class_addmethod(g_jpatcher_class, (method)patcher_stale, "zunstale", ATOMTYPE_GIMME, 0);
    class_addmethod(g_jpatcher_class, (method)patcher_lookalike, "zunlookalike", ATOMTYPE_GIMME, 0);
    // This box is also what patcher_lookalike copies, so it has to be made before the loop.
    t_jbox *real = make("real", {S("zunrelay"), S("a")});
    ASSERT_NE(real, nullptr);
    for (const char *message : {"zunstale", "zunlookalike"}) {
        // A new capture for each message keeps the line printed for the first from satisfying the
        // check on the second.
        ConsoleCapture console;
        script({S("new"), S("foo"), S(message)});
        EXPECT_TRUE(console.contains(1, "instantiating object via scripting: name=foo")) << message;
        EXPECT_EQ(named("foo"), nullptr) << message;
        // The copied bytes include the fields of "real", so the check makes sure that its name
        // still leads to the original box.
        EXPECT_EQ(named("real"), real) << message;
    }
}

TEST_F(Script, WrongPatternsAndUnknownNamesDoNothing)
{
    make("foo", {S("zunrelay"), S("a")});
    t_rect before = rect("foo");
    ConsoleCapture console;
    // The commands fail for different reasons: a float where a long belongs, a name no box has, a
    // missing height, an unknown command, "hidden" without a command name after it, and a first
    // atom that is no symbol.
    script({S("move"), S("foo"), F(10.5), L(20)});
    script({S("move"), S("nobody"), L(1), L(2)});
    script({S("size"), S("foo"), L(10)});
    script({S("nosuchcommand"), S("foo")});
    script({S("hidden"), L(1), S("foo")});
    script({L(3)});
    // A position needs two longs. With 100 and 100.5 the numbers are neither taken as a position
    // nor as the start of the box text, so no box is made and the count stays 1.
    script({S("newdefault"), S("bar"), L(100), F(100.5), S("zunrelay")});
    t_rect after = rect("foo");
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(jpatcher_getcount(p), 1);
    // These refusals are silent, unlike a cord that can't be made or found, which is reported.
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(Script, MovingSizingAndPlacingBesideAnotherBox)
{
    make("ref", {S("zunrelay"), S("r")}, 100);
    make("foo", {S("zunrelay"), S("a")});
    // The rectangle is read back from the box because the last case adds its real width and
    // height.
    t_rect ref = rect("ref");
    struct Case {
        // The cases build on each other and must run in this order: "move" puts foo at 30, 40, and
        // "offset" adds 5 and -5 to that, giving 35, 35. "offsetfrom" ignores where foo was and
        // counts from the top left corner of ref when its long is 0, from the bottom right corner
        // when it is 1.
        std::vector<t_atom> command;
        double x, y;
    } cases[] = {
        {{S("move"), S("foo"), L(30), L(40)}, 30, 40},
        {{S("offset"), S("foo"), L(5), L(-5)}, 35, 35},
        {{S("offsetfrom"), S("foo"), S("ref"), L(0), L(10), L(5)}, ref.x + 10, ref.y + 5},
        {{S("offsetfrom"), S("foo"), S("ref"), L(1), L(10), L(5)}, ref.x + ref.width + 10, ref.y + ref.height + 5},
    };
    double width = rect("foo").width;
    for (auto &c : cases) {
        script(c.command);
        EXPECT_EQ(rect("foo").x, c.x) << atom_getsym(&c.command[0])->s_name;
        EXPECT_EQ(rect("foo").y, c.y) << atom_getsym(&c.command[0])->s_name;
        EXPECT_EQ(rect("foo").width, width);
    }
    script({S("size"), S("foo"), L(80), L(30)});
    EXPECT_EQ(rect("foo").width, 80);
}

TEST_F(Script, ConnectingAndDisconnectingByName)
{
    make("a", {S("zunrelay"), S("a")});
    make("b", {S("zunrelay"), S("b")}, 100);
    ConsoleCapture console;
    script({S("connect"), S("a"), L(0), S("b"), L(0)});
    ASSERT_EQ(cords(), 1);
    t_jpatchline *cord = jpatcher_getpatchline(p, named("a"), 0, named("b"), 0);
    ASSERT_NE(cord, nullptr);
    EXPECT_EQ(jpatchline_get_hidden(cord), 0);
    // The relay logs before it passes the number on, so the order of the two lines shows that it
    // went from a through the new cord to b.
    object_method_long(jbox_getobject(named("a")), gensym("int"), 7, nullptr);
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"a int 7", "b int 7"}));

    // The same cord again: nothing, and nothing said.
    script({S("connect"), S("a"), L(0), S("b"), L(0)});
    EXPECT_EQ(cords(), 1);
    EXPECT_TRUE(console.lines().empty());

    // Outlet 3 can't be connected. A duplicate cord passes in silence, but this is reported with
    // both names and numbers, and the count of cords must not change.
    script({S("connect"), S("a"), L(3), S("b"), L(0)});
    EXPECT_TRUE(console.contains(0, "script connect: can't make connection (a 3 -> b 0)"));
    EXPECT_EQ(cords(), 1);

    script({S("disconnect"), S("a"), L(0), S("b"), L(0)});
    EXPECT_EQ(cords(), 0);
    script({S("disconnect"), S("a"), L(0), S("b"), L(0)});
    EXPECT_TRUE(console.contains(1, "script disconnect: connection not found"));

    // No cord is left at this point, so the lookup below can't return an older, visible cord in
    // place of the hidden one.
    script({S("hidden"), S("connect"), S("a"), L(0), S("b"), L(0)});
    cord = jpatcher_getpatchline(p, named("a"), 0, named("b"), 0);
    ASSERT_NE(cord, nullptr);
    EXPECT_EQ(jpatchline_get_hidden(cord), 1);
}

TEST_F(Script, ConnectcolorColoursAsTheOldConnectMessageDoes)
{
    make("a", {S("zunrelay"), S("a")});
    make("b", {S("zunrelay"), S("b")}, 100);
    make("c", {S("zunrelay"), S("c")}, 200);
    script({S("connectcolor"), S("a"), L(0), S("b"), L(0), L(3)});
    // The patcher's own "connect" takes the boxes themselves as object atoms, while the script
    // command takes their names; the colour index 3 is last in both.
    t_atom old[] = {O(named("a")), L(0), O(named("c")), L(0), L(3)};
    object_method_typed(p, gensym("connect"), 5, old, nullptr);
    t_jpatchline *scripted = jpatcher_getpatchline(p, named("a"), 0, named("b"), 0);
    t_jpatchline *plain = jpatcher_getpatchline(p, named("a"), 0, named("c"), 0);
    ASSERT_TRUE(scripted && plain);
    t_jrgba x{}, y{};
    jpatchline_get_color(scripted, &x);
    jpatchline_get_color(plain, &y);
    // The two cords are compared with each other and not with fixed numbers, so the test holds
    // whatever colour the index gives.
    EXPECT_EQ(std::vector<double>({x.red, x.green, x.blue, x.alpha}), std::vector<double>({y.red, y.green, y.blue, y.alpha}));
}

TEST_F(Script, SendChoosesTheMessageFromItsFirstAtom)
{
    make("foo", {S("zunsink")});
    struct Case {
        std::vector<t_atom> message;
        // One number goes out as the typed message "int", several numbers as "list", and a leading
        // symbol is itself the message name. With no atoms nothing is sent.
        std::vector<std::string> logged;
    } cases[] = {
        {{L(5)}, {"int 5"}},
        {{L(5), L(6)}, {"list 5 6"}},
        {{S("set"), L(1)}, {"set 1"}},
        {{}, {}},
    };
    for (auto &c : cases) {
        sink_log().clear();
        std::vector<t_atom> av = {S("send"), S("foo")};
        av.insert(av.end(), c.message.begin(), c.message.end());
        script(av);
        EXPECT_EQ(sink_log(), c.logged);
    }
    // "sendbox" addresses the box and not the object in it: the box's flag changes, whereas "send"
    // would have given "hidden" to the sink.
    script({S("sendbox"), S("foo"), S("hidden"), L(1)});
    EXPECT_EQ(jbox_get_hidden(named("foo")), 1);
}

TEST_F(Script, BoxFlagsOrderAndDeletion)
{
    make("foo", {S("zunrelay"), S("a")});
    make("bar", {S("zunrelay"), S("b")});
    script({S("hide"), S("foo")});
    EXPECT_EQ(jbox_get_hidden(named("foo")), 1);
    script({S("show"), S("foo")});
    EXPECT_EQ(jbox_get_hidden(named("foo")), 0);
    script({S("ignoreclick"), S("foo")});
    EXPECT_EQ(jbox_get_ignoreclick(named("foo")), 1);
    script({S("respondtoclick"), S("foo")});
    EXPECT_EQ(jbox_get_ignoreclick(named("foo")), 0);
    script({S("background"), S("foo"), L(257)});   // the low byte
    EXPECT_EQ(jbox_get_background(named("foo")), 1);
    // 256 is 0x100, whose low byte is 0, so the flag goes off although the argument is not zero;
    // 257 is 0x101 and left 1.
    script({S("background"), S("foo"), L(256)});
    EXPECT_EQ(jbox_get_background(named("foo")), 0);

    // The box list runs from back to front: the box at the back is the first object, the one in
    // front the last.
    script({S("sendtoback"), S("bar")});
    EXPECT_EQ(jpatcher_getfirstobject(p), named("bar"));
    script({S("bringtofront"), S("bar")});
    EXPECT_EQ(jpatcher_getlastobject(p), named("bar"));

    script({S("delete"), S("foo")});
    EXPECT_EQ(named("foo"), nullptr);
    EXPECT_EQ(jpatcher_getcount(p), 1);
}

TEST_F(Script, ClassAndNthNameBoxesOfThisPatcherOnly)
{
    // The only "zunrelay" lies in a subpatcher, which the search leaves out.
    std::string inner = patcher_json({newobj_json("obj-1", "zunrelay b")});
    Patcher outer(patcher_json({subbox_json("zuntestsub", "obj-9", "sub", inner)}));
    // The box's object is the subpatcher itself. Its class is checked first because the pointer is
    // cast to a patcher below.
    t_object *sub = jbox_getobject(jpatcher_getfirstobject(outer));
    ASSERT_EQ(object_classname(sub), gensym("jpatcher"));
    for (const char *command : {"nth", "class"}) {
        // "nth" wants the number of the match and "class" the rest of the box text. Either command
        // would fit the inner box if the search went down into subpatchers.
        t_atom av[] = {S(command), S("inner"), S("zunrelay"), command[0] == 'n' ? L(1) : S("b")};
        object_method_typed(outer, gensym("script"), 4, av, nullptr);
    }
    EXPECT_EQ(jpatcher_getnamedbox(outer, gensym("inner")), nullptr);
    EXPECT_EQ(jpatcher_getnamedbox((t_jpatcher *)sub, gensym("inner")), nullptr);
}

TEST_F(Script, ClassAndNthNameBoxesInBoxListOrder)
{
    // "one" and "three" differ just in the type of their number, long 1 against float 1, so they
    // show whether types are compared as well as values.
    make("one", {S("zunrelay"), S("a"), L(1)});
    make("two", {S("zunrelay"), S("b")});
    t_jbox *three = make("three", {S("zunrelay"), S("a"), F(1)});
    // Each atom must have the type given: "one" holds the long 1.
    script({S("class"), S("x"), S("zunrelay"), S("a"), F(1)});
    // Naming a box through "class" replaces the name it had, so "three" no longer finds anything.
    EXPECT_EQ(named("x"), three);
    EXPECT_EQ(named("three"), nullptr);
    script({S("class"), S("y"), S("zunrelay"), S("a")});   // one atom short of every text
    EXPECT_EQ(named("y"), nullptr);

    script({S("nth"), S("n"), S("zunrelay"), L(2)});
    // "nth" counts from 1 over the boxes of the class: number 2 is the box made as "two", whose
    // argument is "b".
    ASSERT_NE(named("n"), nullptr);
    EXPECT_EQ(relay_args(jbox_getobject(named("n"))), "b");
    // With three relay boxes the valid numbers are 1 to 3, so 0 and 4 fall just outside on either
    // side.
    for (long n : {0L, 4L})
        script({S("nth"), S("m"), S("zunrelay"), L(n)});
    EXPECT_EQ(named("m"), nullptr);
}

TEST_F(Script, ReplaceKeepsTheNamePlaceAndCords)
{
    make("a", {S("zunrelay"), S("a")});
    make("b", {S("zunrelay"), S("b")}, 100);
    script({S("connect"), S("a"), L(0), S("b"), L(0)});
    t_symbol *id = named("b")->b_id;
    t_rect before = rect("b");
    // The box message asks for position 0, 0, but the box keeps the place of the old one, x 100,
    // along with its id.
    script({S("replace"), S("b"), S("newex"), L(0), L(0), L(60), L(0), S("zunrelay"), S("c")});
    ASSERT_NE(named("b"), nullptr);
    EXPECT_EQ(relay_args(jbox_getobject(named("b"))), "c");
    EXPECT_EQ(named("b")->b_id, id);
    EXPECT_EQ(rect("b").x, before.x);
    EXPECT_EQ(jpatcher_getcount(p), 2);
    // The number still arrives over the cord made before the replacement, and the new object "c"
    // logs it in place of "b".
    object_method_long(jbox_getobject(named("a")), gensym("int"), 1, nullptr);
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"a int 1", "c int 1"}));
}

TEST_F(Script, NewdefaultAndNewobjectMakeBoxesFromBoxText)
{
    script({S("newdefault"), S("bar"), L(100), L(120), S("zunrelay"), S("d")});
    ASSERT_NE(named("bar"), nullptr);
    EXPECT_EQ(relay_args(jbox_getobject(named("bar"))), "d");
    EXPECT_EQ(rect("bar").x, 100);
    EXPECT_EQ(rect("bar").y, 120);

    // Without two longs after the name, the box text starts at once and no position is given.
    script({S("hidden"), S("newdefault"), S("baz"), S("zunrelay"), S("e")});
    ASSERT_NE(named("baz"), nullptr);
    EXPECT_EQ(jbox_get_hidden(named("baz")), 1);

    // Here the text is a single atom with a space in it, "zunrelay f", which has to be split into
    // the object's name and its argument.
    script({S("newobject"), S("newobj"), S("@varname"), S("qux"), S("@text"), S("zunrelay f")});
    ASSERT_NE(named("qux"), nullptr);
    EXPECT_EQ(relay_args(jbox_getobject(named("qux"))), "f");
    // Text that does not start with a box class is an object box's text.
    script({S("newobject"), S("zunrelay"), S("g")});
    // The last box has no name to look up, so the count shows that it was made: bar, baz, qux and
    // this one.
    EXPECT_EQ(jpatcher_getcount(p), 4);
}

TEST_F(Script, HiddenAndDisconnectMessages)
{
    make("a", {S("zunrelay"), S("a")});
    make("b", {S("zunrelay"), S("b")}, 100);
    t_atom ends[] = {O(named("a")), L(0), O(named("b")), L(0)};
    // "hidden" as a patcher message takes another message, name first, and its atoms. These hold
    // the boxes themselves, not their names.
    t_atom hidden[] = {S("connect"), O(named("a")), L(0), O(named("b")), L(0)};
    object_method_typed(p, gensym("hidden"), 5, hidden, nullptr);
    t_jpatchline *cord = jpatcher_getpatchline(p, named("a"), 0, named("b"), 0);
    ASSERT_NE(cord, nullptr);
    EXPECT_EQ(jpatchline_get_hidden(cord), 1);
    EXPECT_EQ(p.get()->p_hidenewobjects, 0);

    // The function is called directly for its return value: 0 when a cord was removed, -1 when
    // there is none between these ends.
    EXPECT_EQ(jpatcher_disconnect(p, gensym("disconnect"), 4, ends), 0);
    EXPECT_EQ(cords(), 0);
    EXPECT_EQ(jpatcher_disconnect(p, gensym("disconnect"), 4, ends), -1);
}

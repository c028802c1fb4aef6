// The object box: its text makes its object through the creation object (a
// stand-in here, as the built-in objects that make the real one stand above
// the patchers; their names are tested with them), failed texts leave
// placeholders that keep the text, subpatchers come from "p", cords between
// object boxes carry messages, an edited text makes a new object in the
// same box, and the box's text field is made when first asked for with what
// it would have had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/jsonwriter.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atombuf.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/binbuf_eval.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/patcher.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_internal.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/box/jnewobj.h"
#include "jpatcherlib/patcher/box/textfield.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "atoms.h"
#include "console_capture.h"
#include "creation_standin.h"
#include "fresh_measure.h"
#include "patcher_fixtures.h"
#include "relay_class.h"
#include "seam_scope.h"

namespace {

// The level handed to ConsoleCapture to pick out the error lines; the tests below match their
// expected error texts at this level.
constexpr long k_error = 1;

// Looks the box up by its id at each call. An edited text may put a different box under the same
// id, so a test calls this again after jnewobj_settext instead of keeping the old pointer.
t_jbox *box(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

// A null box and a box without a box text both give "", the same as an empty text. Tests that need
// to tell these apart assert on the pointers first.
std::string text_of(t_jbox *b)
{
    return b && b->b_boxtext ? jbox_atombuf_string(b->b_boxtext) : "";
}

// Sends the int straight to the object given, past the box around it. What then turns up in the
// relay log from another box must have come through a cord.
void send_int(t_object *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    typedmess(x, gensym("int"), 1, &a);
}

class ObjectBox : public ::testing::Test {
protected:
    // The creation object and the relay class must be in place before a test builds its Patcher,
    // because the box texts make their objects while the patcher loads.
    void SetUp() override
    {
        creation_standin();
        relay_class();
        // The log is shared by all tests in the program, so entries left by an earlier test would
        // break the exact comparisons.
        relay_log().clear();
    }
};

// Follows one text from the patcher's JSON to a live object: class and arguments from the words,
// inlet and outlet counts on the box, then a message through the cord.
TEST_F(ObjectBox, TextMakesItsObjectAndCordsCarryMessages)
{
    Patcher p(patcher_json({newobj_json("obj-1", "zunrelay a 1 2.5 x"), newobj_json("obj-2", "zunrelay b", 10, 60)},
                           {cord_json("obj-1", 0, "obj-2", 0)}));
    t_jbox *a = box(p, "obj-1");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->b_heldobject, nullptr);
    EXPECT_EQ(object_classname(a->b_heldobject), gensym("zunrelay"));
    // The words come through with their types: 1 stays an integer, 2.5 is a float and prints with
    // six decimals, x is a symbol.
    EXPECT_EQ(relay_args(a->b_heldobject), "a 1 2.500000 x");
    EXPECT_EQ(a->b_bogus, 0);
    // The two names differ on purpose: jbox_getclassname answers for the held object, while
    // object_classname on the box itself still says newobj.
    EXPECT_EQ(jbox_getclassname(a), gensym("zunrelay"));
    EXPECT_EQ(object_classname(a), gensym("newobj"));
    EXPECT_EQ(jbox_numinlets(a), 1);
    EXPECT_EQ(jbox_numoutlets(a), 1);

    send_int(a->b_heldobject, 7);
    // One int gives two entries: the first relay logs it, then passes it out of its outlet to the
    // second. The order of the entries is part of the check.
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"a int 7", "b int 7"}));
}

// Two ways to fail, an unknown class and a text with a comma. Both must leave a box flagged
// b_bogus that reports the class jbogus and still holds every character typed.
TEST_F(ObjectBox, FailedTextsLeavePlaceholdersThatKeepTheText)
{
    struct Case {
        const char *text;
        const char *error;   // the console's error line
        // What jnewobj_postname gives for the failed box: the first word of the text, not jbogus,
        // so "zunrelay a, zunrelay b" gives zunrelay.
        const char *postname;
    } cases[] = {
        {"zunnosuchclass 1 2", "zunnosuchclass: No such object", "zunnosuchclass"},
        {"zunrelay a, zunrelay b", "object box has comma or semicolon", "zunrelay"},
    };
    for (const Case &c : cases) {
        // The capture is set up before the patcher, since the error is posted while the patcher
        // loads.
        ConsoleCapture cap;
        Patcher p(patcher_json({newobj_json("obj-1", c.text)}));
        t_jbox *b = box(p, "obj-1");
        ASSERT_NE(b, nullptr) << c.text;
        EXPECT_EQ(b->b_bogus, 1) << c.text;
        EXPECT_EQ(jbox_getclassname(b), gensym("jbogus")) << c.text;
        EXPECT_EQ(text_of(b), c.text);
        EXPECT_TRUE(cap.contains(k_error, c.error)) << c.text << ": " << cap.last_text();
        t_symbol *name = nullptr;
        jnewobj_postname((t_jnewobj *)b, &name);
        EXPECT_EQ(name, gensym(c.postname));
    }
    // The comma text names a real class twice, yet no relay has logged anything.
    EXPECT_TRUE(relay_log().empty());
}

// A box without an object need not be a failed one. An empty text, or a text with "noeval" set,
// gives a null b_heldobject with b_bogus still 0, and the unevaluated text is kept for display.
TEST_F(ObjectBox, EmptyOrUnevaluatedTextsMakeNothingAndAreNoPlaceholders)
{
    Patcher p(patcher_json({newobj_json("obj-1", ""), newobj_json("obj-2", "zunrelay a", 10, 60, R"(, "noeval": 1)")}));
    for (const char *id : {"obj-1", "obj-2"}) {
        t_jbox *b = box(p, id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(b->b_heldobject, nullptr) << id;
        EXPECT_EQ(b->b_bogus, 0) << id;
    }
    EXPECT_EQ(text_of(box(p, "obj-2")), "zunrelay a");
}

// Both spellings, "p" and "patcher", make a held patcher named by the next word. The contents come
// from the "patcher" entry of the box dictionary and are empty when there is none.
TEST_F(ObjectBox, PMakesANamedSubpatcherWithItsContents)
{
    // The inner patcher is written as JSON of its own and spliced in as the value of the outer
    // box's "patcher" entry. Its obj-1 does not clash with the outer obj-1, as ids are looked up
    // per patcher.
    std::string inner = patcher_json({newobj_json("obj-1", "zunrelay inner")});
    Patcher p(patcher_json({newobj_json("obj-1", "p sub"),
                            newobj_json("obj-2", "patcher full", 10, 60, R"(, "patcher": )" + inner)}));
    t_jbox *empty = box(p, "obj-1");
    ASSERT_NE(empty, nullptr);
    ASSERT_TRUE(empty->b_heldobject && ispatcher(empty->b_heldobject));
    auto *sub = (t_jpatcher *)empty->b_heldobject;
    EXPECT_EQ(jpatcher_get_name(sub), gensym("sub"));
    EXPECT_EQ(jpatcher_getcount(sub), 0);
    // The new subpatcher must know the patcher its box stands in, even when it was made without a
    // dictionary of its own.
    EXPECT_EQ(jpatcher_getparentpatcher(sub), p.get());

    t_jbox *full = box(p, "obj-2");
    ASSERT_TRUE(full && full->b_heldobject && ispatcher(full->b_heldobject));
    auto *fullsub = (t_jpatcher *)full->b_heldobject;
    EXPECT_EQ(jpatcher_get_name(fullsub), gensym("full"));
    ASSERT_EQ(jpatcher_getcount(fullsub), 1);
    EXPECT_EQ(jbox_getclassname(jpatcher_getfirstobject(fullsub)), gensym("zunrelay"));
}

// Walks one box through good, failed and good texts while a cord from obj-1 ends at its inlet. The
// cord is made once, at load, so each later delivery shows that it survived the edit.
TEST_F(ObjectBox, EditingTheTextMakesANewObjectAndKeepsTheCords)
{
    Patcher p(patcher_json({newobj_json("obj-1", "zunrelay a"), newobj_json("obj-2", "zunrelay b", 10, 60)},
                           {cord_json("obj-1", 0, "obj-2", 0)}));
    t_jbox *a = box(p, "obj-1");
    jnewobj_settext((t_jnewobj *)box(p, "obj-2"), "zunrelay c 3");
    // Fetched again, because setting the text may leave another box under this id.
    t_jbox *c = box(p, "obj-2");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(relay_args(c->b_heldobject), "c 3");
    EXPECT_EQ(text_of(c), "zunrelay c 3");
    // The int enters at the first relay as before; "c int 4" shows that the old cord now ends at
    // the new object.
    send_int(a->b_heldobject, 4);
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"a int 4", "c int 4"}));

    // A text that fails turns the box into a placeholder, which still holds
    // the cord's inlet; a good text brings the object back.
    ConsoleCapture cap;
    jnewobj_settext((t_jnewobj *)c, "zunnosuchclass");
    EXPECT_EQ(c->b_bogus, 1);
    jnewobj_settext((t_jnewobj *)c, "zunrelay d");
    EXPECT_EQ(c->b_bogus, 0);
    // Drops the two entries of the first round, so that the comparison below sees the last int
    // alone.
    relay_log().clear();
    send_int(a->b_heldobject, 5);
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"a int 5", "d int 5"}));
}

// A new name in a "p" text must not rebuild the subpatcher, or the user's work inside it would be
// lost. The held pointer is compared, not just the contents, to show that it is the same object.
TEST_F(ObjectBox, RenamingASubpatcherKeepsItsContents)
{
    std::string inner = patcher_json({newobj_json("obj-1", "zunrelay inner")});
    Patcher p(patcher_json({newobj_json("obj-1", "p one", 10, 10, R"(, "patcher": )" + inner)}));
    t_jbox *b = box(p, "obj-1");
    // Kept from before the edit, as the value to compare the held object with afterwards.
    t_object *sub = b->b_heldobject;
    jnewobj_settext((t_jnewobj *)b, "p two");
    EXPECT_EQ(b->b_heldobject, sub);
    EXPECT_EQ(jpatcher_get_name((t_jpatcher *)sub), gensym("two"));
    EXPECT_EQ(jpatcher_getcount((t_jpatcher *)sub), 1);
}

// The "color" message counts from 0 while the palette function counts from 1: message 0 is entry 1
// and message 2 is entry 3. The values 20 and -1 lie outside the range and fall back to entry 1.
TEST_F(ObjectBox, ColorPicksFromThePaletteAndOutOfRangeIsTheFirstEntry)
{
    Patcher p(patcher_json({newobj_json("obj-1", "zunrelay a")}));
    t_jbox *b = box(p, "obj-1");
    t_jrgba first, got;
    set_jrgba_from_boxcolor_index(1, &first);
    // 0 is the proper way to ask for the first entry; 20 and -1 arrive at the same colour by
    // falling back.
    for (long n : {0L, 20L, -1L}) {
        t_atom a;
        atom_setlong(&a, n);
        typedmess((t_object *)b, gensym("color"), 1, &a);
        jbox_get_color(b, &got);
        EXPECT_EQ(got.red, first.red) << n;
        EXPECT_EQ(got.green, first.green) << n;
        EXPECT_EQ(got.blue, first.blue) << n;
    }
    t_jrgba third;
    set_jrgba_from_boxcolor_index(3, &third);
    t_atom a;
    atom_setlong(&a, 2);
    typedmess((t_object *)b, gensym("color"), 1, &a);
    jbox_get_color(b, &got);
    EXPECT_EQ(got.red, third.red);
    EXPECT_EQ(got.blue, third.blue);
}

// Compares the count of live boxes inside the scope with the count after it. One box holds a relay
// and the other is a placeholder, and both must go with the patcher.
TEST_F(ObjectBox, FreeingThePatcherFreesTheHeldObjects)
{
    long before = 0;
    {
        Patcher p(patcher_json({newobj_json("obj-1", "zunrelay a"), newobj_json("obj-2", "zunnosuchclass")}));
        // Read while the patcher lives. Other boxes may be alive too, hence the test for at least
        // 2 here and for a drop of exactly 2 after the scope.
        before = jbox_instances();
        EXPECT_GE(before, 2);
    }
    EXPECT_EQ(jbox_instances(), before - 2);
}

// When the text names a user interface class, the object box gives way to a box of that class.
// Place, id and scripting name carry over, and the patcher's count stays at 1, so the old box was
// replaced and not joined by a second.
TEST_F(ObjectBox, AUserInterfaceClassNameTurnsTheBoxIntoThatBox)
{
    // The class must be registered before the patcher loads, or the name in the text would not be
    // found.
    testbox_class();
    Patcher p(patcher_json({newobj_json("obj-7", "zuntestbox", 30, 40, R"(, "varname": "mine")")}));
    t_jbox *b = box(p, "obj-7");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(object_classname(b), gensym("zuntestbox"));
    EXPECT_EQ(b->b_patching_rect.x, 30);
    EXPECT_EQ(b->b_patching_rect.y, 40);
    EXPECT_EQ(jbox_get_varname(b), gensym("mine"));
    EXPECT_EQ(jpatcher_getcount(p), 1);

    // Editing an object box's text to such a name does the same.
    Patcher q(patcher_json({newobj_json("obj-3", "zunrelay a", 50, 60)}));
    // The pointer passed here is not used again: the box is looked up anew by id, since it is now
    // of another class.
    jnewobj_settext((t_jnewobj *)box(q, "obj-3"), "zuntestbox");
    t_jbox *turned = box(q, "obj-3");
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(object_classname(turned), gensym("zuntestbox"));
    EXPECT_EQ(turned->b_patching_rect.x, 50);
    EXPECT_EQ(jpatcher_getcount(q), 1);
}

// "zunsaver" saves itself as the messages that make a relay tagged "saved".
struct Saver {
    t_object ob;
};

// Writes the four atoms #N zunrelay saved 1. The last argument is written 1L because the "l" in
// the format reads a long from the variable arguments.
void saver_save(Saver *, t_binbuf *b)
{
    binbuf_vinsert(b, "sssl", gensym("#N"), gensym("zunrelay"), gensym("saved"), 1L);
}

// The class is made and registered on the first call and the same pointer returned after that, so
// each test can call this without registering the name twice.
t_class *saver_class()
{
    static t_class *c = [] {
        // The creation function looks its class up by name because it cannot capture the pointer
        // being made: a lambda with captures would not convert to a plain function pointer.
        t_class *made = class_new("zunsaver", (method) + [](t_symbol *, long, t_atom *) -> void * {
            return object_alloc(class_findbyname(gensym("box"), gensym("zunsaver")));
        }, nullptr, sizeof(Saver), nullptr, ATOMTYPE_GIMME, 0);
        // ATOMTYPE_CANT marks a method whose argument is a C pointer, here the binbuf to fill, and
        // so cannot be called with a list of atoms.
        class_addmethod(made, (method)saver_save, "save", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

// An object that, while its box's text makes it, adds saved attributes to
// the box dictionary ("#D" holds it then): "level", from the entry the
// text names.
struct Stamper {
    t_object ob;
    // Exposed as the attribute "level" through its offset in the struct. The constructor sets it
    // to 0, so a 7 must have come from the box reading the attributes.
    t_atom_long level;
};

t_class *stamper_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunstamper", (method) + [](t_symbol *, long argc, t_atom *argv) -> void * {
            auto *x = (Stamper *)object_alloc(class_findbyname(gensym("box"), gensym("zunstamper")));
            x->level = 0;
            // The symbol #D points at the box dictionary while the text makes the object. Outside
            // such a moment it may be null, hence the test.
            auto *d = (t_dictionary *)gensym("#D")->s_thing;
            if (d && argc > 0) {
                t_dictionary *attrs = dictionary_new();
                dictionary_appendlong(attrs, gensym("level"), 7);
                // The first argument is the key. "zunstamper saved_object_attributes" adds
                // {"level": 7} under saved_object_attributes, and without an argument nothing is
                // added.
                dictionary_appenddictionary(d, atom_getsym(argv), (t_object *)attrs);
            }
            return x;
        }, nullptr, sizeof(Stamper), nullptr, ATOMTYPE_GIMME, 0);
        class_addattr(made, (t_object *)attr_offset_new("level", gensym("long"), 0, nullptr, nullptr,
                                                        (long)offsetof(Stamper, level)));
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

// What the box reads after its text made the object is read from the box
// dictionary as it is then, with what the making added to it.
TEST_F(ObjectBox, EntriesAddedWhileTheTextMakesTheObjectAreRead)
{
    // Registers the class before the three texts below need it.
    stamper_class();
    Patcher p(patcher_json({newobj_json("obj-1", "zunstamper saved_object_attributes"),
                            newobj_json("obj-2", "zunstamper frozen_object_attributes"),
                            newobj_json("obj-3", "zunstamper")}));
    for (const char *id : {"obj-1", "obj-2", "obj-3"}) {
        SCOPED_TRACE(id);
        t_jbox *b = box(p, id);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(jbox_getclassname(b), gensym("zunstamper"));
        // obj-3 named no entry, so its level stays at the constructor's 0; the other two must read
        // 7 from what was added while they were being made.
        EXPECT_EQ(((Stamper *)b->b_heldobject)->level, std::string(id) == "obj-3" ? 0 : 7);
    }
    // Frozen attributes are frozen as well as set.
    auto frozen = [&](const char *id) {
        long ac = 0;
        t_atom *av = nullptr;
        // The return value alone tells whether a frozen value exists. The atoms are not looked at,
        // just released.
        bool is = object_attr_getvalueof_frozen(box(p, id)->b_heldobject, gensym("level"), 1, &ac, &av) == ERR_NONE;
        sysmem_freeptr(av);
        return is;
    };
    EXPECT_FALSE(frozen("obj-1"));
    EXPECT_TRUE(frozen("obj-2"));
}

// Goes round once: the held object writes its messages at save, the box stores them under "save",
// and a box read with that entry runs them instead of its text.
TEST_F(ObjectBox, SavedMessagesMakeTheObjectInPlaceOfTheText)
{
    saver_class();
    Patcher p(patcher_json({newobj_json("obj-1", "zunsaver")}));
    t_jbox *b = box(p, "obj-1");
    ASSERT_EQ(jbox_getclassname(b), gensym("zunsaver"));
    t_dictionary *d = dictionary_new();
    jnewobj_jsave((t_jnewobj *)b, d);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("save"), &ac, &av), ERR_NONE);
    // At least the four atoms that saver_save wrote; the test leaves room for more after them.
    ASSERT_GE(ac, 4);
    EXPECT_EQ(atom_getsym(av), gensym("#N"));
    EXPECT_EQ(atom_getsym(av + 1), gensym("zunrelay"));

    // A box read back with those messages holds what they make.
    dictionary_appendsym(d, gensym("zunclass"), gensym("newobj"));
    // The text still says zunsaver, so the two sources disagree. A relay with the arguments "saved
    // 1" can only have come from the messages.
    dictionary_appendstring(d, gensym("text"), "zunsaver");
    dictionary_appendsym(d, gensym("id"), gensym("obj-2"));
    t_atom arg, result;
    atom_setobj(&arg, d);
    // Makes a box from the dictionary in the live patcher, by the call that the "newobject"
    // message uses. The new id keeps it apart from the box that was saved.
    jpatcher_newobject(p, gensym("newobject"), 1, &arg, &result);
    t_jbox *back = box(p, "obj-2");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(relay_args(back->b_heldobject), "saved 1");
    EXPECT_EQ(text_of(back), "zunsaver");
    object_free(d);

    // A box that holds an ordinary object saves nothing of it.
    t_dictionary *plain = dictionary_new();
    Patcher q(patcher_json({newobj_json("obj-1", "zunrelay a")}));
    jnewobj_jsave((t_jnewobj *)box(q, "obj-1"), plain);
    // Not even an empty "save" entry may be written, so the dictionary must stay without entries.
    EXPECT_EQ(dictionary_getentrycount(plain), 0);
    object_free(plain);
}

} // namespace

// The box's completion provider is the object box itself while the
// preference is on, and none with it off.
TEST_F(ObjectBox, TheCompletionProviderIsTheBoxWhileThePreferenceIsOn)
{
    // One patcher serves both rounds, so the answer must follow the preference as it is at each
    // call and not as it was when the box was made.
    Patcher p(patcher_json({newobj_json("obj-1", "zunrelay a")}, {}));
    t_jbox *a = box(p, "obj-1");
    ASSERT_NE(a, nullptr);
    for (bool on : {true, false}) {
        // Starts from a copy of the seam in use and changes a single hook, so the other hooks go
        // on working.
        t_shell_seam shell = shell_seam();
        shell.preference_get = on ? [](t_symbol *name, t_atom *value) {
            // Answers 1 to this one name and 0 to others, so asking for the wrong preference would
            // give no provider and fail the first round.
            atom_setlong(value, name == gensym("autocompletion"));
            return true;
        } : [](t_symbol *, t_atom *value) {
            atom_setlong(value, 0);
            return true;
        };
        SeamScope<t_shell_seam> preferences(shell_seam_install, shell);
        EXPECT_EQ(jbox_get_autocompletion(a), on ? (t_object *)a : nullptr) << on;
    }
}

// ---- The text field, made when something first asks for it.

namespace {

// Adds the text field and JSON writer classes that the tests below need on top of the base setup.
struct MadeLater : ObjectBox {
    void SetUp() override
    {
        ObjectBox::SetUp();
        textfield_initclass();
        jsonwriter_initclass();
    }
    // An ASSERT that fails leaves its test at once. Clearing the global here keeps the preference
    // from reaching the next test.
    void TearDown() override { g_zun_newobj_return_enters = 0; }
};

// Saves the patcher to a dictionary and then to JSON text, so that two states of a patcher can be
// compared as strings.
std::string saved_json(t_jpatcher *p)
{
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(p, d);
    t_object *writer = jsonwriter_new();
    jsonwriter_writedictionary(writer, (t_object *)d);
    t_handle h = nullptr;
    jsonwriter_getoutput(writer, &h);
    // The text is copied out before the writer that produced it is freed.
    std::string out = h ? std::string(*h) : "";
    object_free(writer);
    object_free(d);
    return out;
}

// Packs everything the layout call reports into one vector that can be compared in one step. Width
// and height go in as the box's current size and may come back changed; a refused call gives an
// empty vector.
std::vector<double> layout_of(t_jbox *b)
{
    double width = b->b_patching_rect.width, height = b->b_patching_rect.height, minwidth = 0, needheight = 0;
    long lines = 0;
    if (!jbox_textfield_layoutinfo(b, &width, &height, &lines, &minwidth, &needheight))
        return {};
    return {width, height, (double)lines, minwidth, needheight};
}

} // namespace

TEST_F(MadeLater, ABoxFieldIsMadeOnFirstAskWithTheTextSettingsAndColourItWouldHaveHad)
{
    struct Case {
        const char *extra;       // more of the box dictionary
        // Set during the load and cleared before the field is asked for, so a field made later
        // must use what held at the load: with 1 here wantsreturn is 0.
        char return_enters;      // the preference while the patcher loads
        // Black written out in the dictionary is the same as no colour and leaves the field
        // unmade. Red differs from it, so that field is already there after the load.
        bool made_at_load;
        double red;              // the field's colour
        long wantsreturn;
    };
    const Case cases[] = {
        {"", 0, false, 0, 1},
        {"", 1, false, 0, 0},
        {R"(, "textcolor": [0.0, 0.0, 0.0, 1.0])", 0, false, 0, 1},
        {R"(, "textcolor": [1.0, 0.0, 0.0, 1.0])", 0, true, 1, 1},
    };
    for (const Case &c : cases) {
        g_zun_newobj_return_enters = c.return_enters;
        Patcher p(patcher_json({newobj_json("obj-1", "zunrelay a 1", 10, 10, c.extra)}));
        g_zun_newobj_return_enters = 0;
        t_jbox *b = box(p, "obj-1");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->b_textfield != nullptr, c.made_at_load) << c.extra;
        t_atom *colour = nullptr;
        long count = 0;
        // The colour must be right as an attribute before the field is asked for, including the
        // alpha of 1 that no dictionary entry gave in the first two cases.
        object_attr_getvalueof((t_object *)b, gensym("textcolor"), &count, &colour);
        ASSERT_EQ(count, 4) << c.extra;
        EXPECT_EQ(atom_getfloat(colour), c.red) << c.extra;
        EXPECT_EQ(atom_getfloat(colour + 3), 1) << c.extra;
        sysmem_freeptr(colour);

        // Reading the "textfield" attribute is itself a request that makes the field, and the
        // accessor must then return that same one.
        auto *field = (t_textfield *)object_attr_getobj((t_object *)b, gensym("textfield"));
        ASSERT_NE(field, nullptr) << c.extra;
        EXPECT_EQ((t_object *)field, jbox_get_textfield(b));
        EXPECT_STREQ(field->text, "zunrelay a 1");
        EXPECT_EQ(field->ready, 1);
        EXPECT_EQ(field->textcolor.red, c.red);
        EXPECT_EQ(field->editwhenunlocked, 1);
        EXPECT_EQ(field->autofixwidth, 1);
        EXPECT_EQ(field->editonclick, 0);
        EXPECT_EQ(field->wantsreturn, c.wantsreturn) << c.extra << (int)c.return_enters;
    }
}

// Sets blue, with atoms 2 and 3 (blue and alpha) at 1, on a box that started without a colour. The
// set itself makes the field, which must carry the new colour at once.
TEST_F(MadeLater, AColourSetBeforeTheFieldIsMadeShowsOnIt)
{
    Patcher p(patcher_json({newobj_json("obj-1", "zunrelay a")}));
    t_jbox *b = box(p, "obj-1");
    t_atom blue[4];
    for (int i = 0; i < 4; i++)
        atom_setfloat(blue + i, i >= 2 ? 1.0 : 0.0);
    EXPECT_EQ(object_attr_setvalueof((t_object *)b, gensym("textcolor"), 4, blue), ERR_NONE);
    ASSERT_NE(b->b_textfield, nullptr);
    EXPECT_EQ(((t_textfield *)b->b_textfield)->textcolor.blue, 1);
    EXPECT_EQ(((t_textfield *)b->b_textfield)->textcolor.red, 0);
}

// Measures and saves twice, first with no field and then with fields made on both boxes. Equal
// results mean that making a field changes neither the layout nor the file.
TEST_F(MadeLater, AFieldStillToMakeMeasuresAndSavesAsTheMadeOne)
{
    struct Case {
        const char *text;
        const char *extra;
        bool wraps;   // saved with its line count
    };
    const Case cases[] = {{"zunrelay a", "", false},
                          {"zunrelay many words that cannot fit on one line of a narrow box", R"(, "linecount": 3)", true},
                          {"zunrelay", "", false}};
    for (const auto &[text, extra, wraps] : cases) {
        Patcher p(patcher_json({newobj_json("obj-1", text, 10, 10, extra), newobj_json("obj-2", "zunrelay b", 10, 60)},
                               {cord_json("obj-1", 0, "obj-2", 0)}));
        t_jbox *b = box(p, "obj-1");
        ASSERT_EQ(b->b_textfield, nullptr) << text;
        // The layout and the saved text must both be taken before the accessor below, which makes
        // the field and ends the state being tested.
        std::vector<double> before = layout_of(b);
        std::string saved = saved_json(p);
        ASSERT_NE(jbox_get_textfield(b), nullptr);
        ASSERT_NE(jbox_get_textfield(box(p, "obj-2")), nullptr);
        EXPECT_EQ(layout_of(b), before) << text;
        EXPECT_EQ(saved_json(p), saved) << text;
        // The line count belongs in the file when the text wraps, and must be absent for the two
        // short texts.
        EXPECT_EQ(saved.find("\"linecount\"") != std::string::npos, wraps) << text;
    }
}

// A box whose field is still to make saves the lines its text takes as the
// box now is: a change after the load and after an earlier save (its text
// changed in place, its font size, its width) gives the new "linecount",
// never one remembered from before.
TEST_F(MadeLater, AFieldStillToMakeSavesTheLinesOfWhatTheBoxNowIs)
{
    struct Case {
        const char *what;
        void (*change)(t_jbox *b);
    };
    // The first change writes over the second word of the stored text directly, with no call that
    // could tell the box. The others go through the font size attribute and the patching
    // rectangle.
    const Case cases[] = {
        {"text in place", [](t_jbox *b) { b->b_boxtext->a_argv[1] = S("many_more_words_than_one_line_holds"); }},
        {"font size", [](t_jbox *b) { object_attr_setfloat((t_object *)b, gensym("fontsize"), 30); }},
        {"wider", [](t_jbox *b) { jbox_setrect(b, ps_patching_rect, 10, 10, 600, 22); }},
        {"narrower", [](t_jbox *b) { jbox_setrect(b, ps_patching_rect, 10, 10, 70, 22); }},
    };
    for (const Case &c : cases) {
        Patcher p(patcher_json({newobj_json("obj-1", "zunrelay several words in one box", 10, 10,
                                            R"(, "linecount": 2)")}));
        t_jbox *b = box(p, "obj-1");
        long loaded = saved_linecount(b);
        c.change(b);
        // If the change had made the field, the save below would measure that one and not the
        // box's own data.
        ASSERT_EQ(b->b_textfield, nullptr) << c.what;
        long saved = saved_linecount(b);
        double width = b->b_patching_rect.width;
        std::string text;
        atombuf_appendtext(b->b_boxtext, text);
        auto *field = (t_textfield *)jbox_get_textfield(b);
        ASSERT_NE(field, nullptr) << c.what;
        // The expected count is measured on a field given the current box text at the current
        // width, so it does not rest on anything the box worked out before.
        textfield_settext(field, text.c_str());
        Fresh now = measured_afresh(field, width);
        // One line is saved as no count, which reads as 0 here: three lines expect 3, a single
        // line expects 0.
        EXPECT_EQ(saved, now.lines > 1 ? now.lines : 0) << c.what;
        EXPECT_NE(saved, loaded) << c.what << ": the change should change the lines";
    }
}

// Typing a new text into a box with no field yet must end with a field that holds the new text,
// and the views of the patcher must hear "textchanged".
TEST_F(MadeLater, RetypingABoxWhoseFieldIsStillToMakeReportsTheNewText)
{
    Patcher p(patcher_json({newobj_json("obj-1", "zunrelay a")}));
    RecordingView view(p);
    t_jbox *b = box(p, "obj-1");
    ASSERT_EQ(b->b_textfield, nullptr);
    jnewobj_settext((t_jnewobj *)b, "zunrelay c 3");
    // Fetched after the edit, so that the field and the notifications are those of the box now
    // under this id.
    b = box(p, "obj-1");
    ASSERT_NE(b->b_textfield, nullptr);
    EXPECT_STREQ(((t_textfield *)b->b_textfield)->text, "zunrelay c 3");
    std::vector<std::string> keys = view.keys("boxnotify", b);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "textchanged"), keys.end());
}

// A box read from its dictionary has a box text whatever the dictionary
// gives: the text, the text field's own, or none (an empty one, which a
// text typed later replaces).
TEST_F(MadeLater, ABoxReadHasABoxTextEvenWithoutATextInItsDictionary)
{
    struct Case {
        const char *entries;   // the box dictionary's text entries
        const char *text;
    };
    const Case cases[] = {
        {R"("text": "zunrelay a 1", )", "zunrelay a 1"},
        {R"("textfield": {"text": "zunrelay b"}, )", "zunrelay b"},
        {"", ""},
    };
    for (const Case &c : cases) {
        // The box is written out by hand so that the text entry can be missing altogether. Each
        // non-empty entry ends in a comma, which lets the rectangle follow in all three cases.
        std::string json = std::string(R"({"box": {"zunclass": "newobj", "id": "obj-1", )") + c.entries +
                           R"("patching_rect": [10.0, 10.0, 60.0, 22.0]}})";
        Patcher p(patcher_json({json}));
        t_jbox *b = box(p, "obj-1");
        ASSERT_NE(b, nullptr) << c.entries;
        // An empty text must still be an atom buffer and not a null pointer, though text_of would
        // show "" for both.
        ASSERT_NE(b->b_boxtext, nullptr) << c.entries;
        EXPECT_EQ(text_of(b), c.text);
        EXPECT_EQ(b->b_textfield, nullptr) << c.entries;
        auto *field = (t_textfield *)jbox_get_textfield(b);
        ASSERT_NE(field, nullptr) << c.entries;
        EXPECT_STREQ(field->text, c.text);
        // By now the field exists, so the edit must reach both the box text and the field's copy
        // of it.
        jnewobj_settext((t_jnewobj *)b, "zunrelay c 3");
        b = box(p, "obj-1");
        EXPECT_EQ(text_of(b), "zunrelay c 3") << c.entries;
        EXPECT_STREQ(((t_textfield *)b->b_textfield)->text, "zunrelay c 3");
    }
}

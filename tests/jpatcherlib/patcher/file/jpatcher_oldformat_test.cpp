// Old-format box messages: boxes of known classes made from old arguments,
// placeholders for missing classes at the old place, the "user" and
// "vpicture" renamings, object-box dictionaries from old arguments, and
// old-format text evaluated into a patcher.
#include <gtest/gtest.h>

#include <cstring>

#include "atoms.h"
#include "console_capture.h"
#include "patcher_fixtures.h"

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/binbuf.h"
#include "jpatcherlib/patcher/box/jbogus.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/file/jpatcher_oldformat.h"
#include "jpatcherlib/patcher/file/jpatcher_state.h"

namespace {

// The atoms are taken by value because jpatcher_newinstance wants a pointer to non-const atoms,
// which an initializer list cannot give.
t_object *send(t_jpatcher *p, const char *message, std::vector<t_atom> args)
{
    return jpatcher_newinstance(p, gensym(message), (long)args.size(), args.data());
}

} // namespace

TEST(OldFormatBoxes, MissingClassesLeavePlaceholdersAtTheOldPlace)
{
    Patcher p;
    struct {
        const char *message;
        std::vector<t_atom> args;
        // The class name after renaming: "vpicture" becomes "fpic", and "user" takes its class
        // from the first atom, with "com" becoming "comment". For "user" the position therefore
        // starts one atom later.
        const char *realclass;
        double x, y;
    } cases[] = {
        {"toggle", {L(10), L(20), L(15)}, "toggle", 10, 20},
        {"vpicture", {L(5), L(6), L(50), L(50)}, "fpic", 5, 6},
        {"user", {S("com"), L(30), L(40), L(100)}, "comment", 30, 40},
        {"user", {S("nosuchuserbox"), L(1), L(2)}, "nosuchuserbox", 1, 2},
    };
    for (auto &c : cases) {
        // Made anew for each case, so that a message from an earlier case cannot satisfy the
        // check.
        ConsoleCapture console;
        t_object *made = send(p, c.message, c.args);
        ASSERT_NE(made, nullptr) << c.message;
        t_jbox *b = (t_jbox *)made;
        EXPECT_EQ(object_classname(made), gensym("juibogus")) << c.message;
        EXPECT_EQ(object_attr_getsym(made, gensym("realclass")), gensym(c.realclass));
        EXPECT_EQ(b->b_patching_rect.x, c.x) << c.message;
        EXPECT_EQ(b->b_patching_rect.y, c.y) << c.message;
        // The placeholder keeps the old position but not the old size: "toggle" asked for 15 and
        // "vpicture" for 50, yet both come out 100 wide.
        EXPECT_EQ(b->b_patching_rect.width, 100) << c.message;
        EXPECT_TRUE(console.mentions(ConsoleCapture::k_any_kind, std::string(c.realclass) + ": no such object")) << c.message;
        EXPECT_EQ(p.get()->p_lastnewobject, made);
    }
    // Without atoms "user" names no class, so not even a placeholder is made.
    EXPECT_EQ(send(p, "user", {}), nullptr);
}

TEST(OldFormatBoxes, InletBoxFromOldArguments)
{
    Patcher p;
    t_object *made = send(p, "inlet", {L(40), L(20), L(15)});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(object_classname(made), gensym("inlet"));
    t_rect r = ((t_jbox *)made)->b_patching_rect;
    EXPECT_EQ(r.x, 40);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.width, 15);
    // The third argument, 15, serves as both width and height.
    EXPECT_EQ(r.height, 15);
}

TEST(OldFormatBoxes, ObjectBoxDictionaryFromOldArguments)
{
    Patcher p;
    for (const char *message : {"newex", "newobj"}) {
        t_dictionary *d = dictionary_new();
        // Entered as a reference, so that freeing the dictionary at the end of the pass leaves the
        // patcher alone.
        dictionary_appendobject_flags(d, gensym("#P"), (t_object *)p.get(), DICTIONARY_ENTRY_REFERENCE);
        // In order: left, top, width, a packed font number and the text. The font number is 3 *
        // 65536 + 9 = 196617, and its low 16 bits give the size 9.
        std::vector<t_atom> args = {L(20), L(30), L(80), L((3L << 16) | 9), S("print"), S("hello")};
        EXPECT_EQ(jnewobj_stdargs(d, gensym(message), (long)args.size(), args.data()), 0);
        long n = 0;
        t_atom *rect = nullptr;
        ASSERT_EQ(dictionary_getatoms(d, gensym("patching_rect"), &n, &rect), ERR_NONE);
        ASSERT_EQ(n, 4);
        EXPECT_EQ(atom_getfloat(rect + 0), 20);
        EXPECT_EQ(atom_getfloat(rect + 2), 80);
        // The old arguments carry no height, so the rectangle gets 0 there.
        EXPECT_EQ(atom_getfloat(rect + 3), 0);
        double size = 0;
        dictionary_getfloat(d, gensym("fontsize"), &size);
        EXPECT_EQ(size, 9);
        const char *text = nullptr;
        dictionary_getstring(d, gensym("text"), &text);
        EXPECT_STREQ(text ? text : "", "print hello");
        EXPECT_TRUE(dictionary_hasentry(d, gensym("linecount")));
        // Both messages fill the same keys apart from "donewobj", which is present just for
        // "newobj".
        EXPECT_EQ(dictionary_hasentry(d, gensym("donewobj")) != 0, std::strcmp(message, "newobj") == 0);
        object_free(d);
    }
    EXPECT_EQ(jnewobj_stdargs(nullptr, gensym("newex"), 0, nullptr), 0);
}

TEST(OldFormatBoxes, OldFormatTextEvaluatedIntoAPatcher)
{
    Patcher p;
    t_binbuf *b = binbuf_new();
    // The connect line counts boxes back from the newest: 1 is the inlet, made first, and 0 the
    // outlet, so the cord runs from the inlet's outlet 0 to the outlet's inlet 0.
    const char *source = "#P inlet 10 10 15;\r#P outlet 10 60 15;\r#P connect 1 0 0 0;\r";
    // binbuf_text wants the address of a char pointer, so the literal needs a variable of its own.
    char *text = (char *)source;
    ASSERT_EQ(binbuf_text(b, &text, (long)std::strlen(source)), 0);
    EXPECT_EQ(jpatcher_pastefrombinbuf(p, b, 0), 0);
    binbuf_free(b);
    EXPECT_EQ(jpatcher_getcount(p), 2);
    EXPECT_NE(jpatcher_getfirstline(p), nullptr);
}

// The message box of the externals folder, loaded from the build's
// externals folder through the plug-in binding into patchers of this
// process: its text evaluated with the atoms that arrive as dollar
// arguments (first message out of the outlet, ";" lines to receivers),
// "set", a text replaced while it is being sent, a click in a locked view,
// editing in place as one undoable step, and the text kept through a save,
// a duplicate and an old-format line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "atoms.h"
#include "console_capture.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/messages/binbuf.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/file/jpatcher_state.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/box/TextfieldComponent.h"
#include "jpatcherlib/views/box/TextfieldTextEditor.h"
#include "mouse_events.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"
#include "system/machoglue.h"

namespace {

constexpr long k_post = 0;
constexpr long k_error = 1;

// The externals folder on the search path, with the API bound for plug-ins.
class MessageBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        machoglue_setfolders(ZUN_FRAMEWORKS_DIR, "/nonexistent");
        machoglue_init();
        char leaf[MAX_FILENAME_CHARS];
        ASSERT_EQ(path_frompathname(ZUN_EXTERNALS_DIR, &externals, leaf), 0);
        path_addsearchpath(externals, 0);
    }
    void TearDown() override { path_removepath(externals); }

    short externals = 0;
};

std::string box(const std::string &id, const std::string &zunclass, const std::string &text, int x, int y,
                const std::string &extra = "")
{
    return R"({"box": {"zunclass": ")" + zunclass + R"(", "id": ")" + id + R"(", "text": ")" + text +
           R"(", "patching_rect": [)" + std::to_string(x) + ", " + std::to_string(y) + ", 100, 22]" + extra + "}}";
}

// A message box "m" with the text, its outlet into [print] "out", and a
// [receive r1] into [print] "r1". (A print box posts a message without
// arguments with a blank after its name; a box text shows each line after
// a semicolon on a line of its own.)
std::string sender_patcher(const std::string &text)
{
    return patcher_json({box("m", "message", text, 10, 10), box("out", "newobj", "print out", 10, 60),
                         box("r", "newobj", "r r1", 150, 10), box("r1", "newobj", "print r1", 150, 60)},
                        {cord_json("m", 0, "out", 0), cord_json("r", 0, "r1", 0)});
}

t_jbox *box_of(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

// The texts the box's object posted (a print box's lines).
std::vector<std::string> posted_by(const ConsoleCapture &cap, t_jpatcher *p, const char *id)
{
    std::vector<std::string> out;
    t_object *o = jbox_get_object(box_of(p, id));
    for (const CapturedLine &line : cap.lines(k_post))
        if (line.object == o)
            out.push_back(line.text);
    return out;
}

std::string text_of(t_jbox *b)
{
    char *text = nullptr;
    long size = 0;
    object_method(jbox_get_textfield(b), gensym("gettextptr"), &text, &size);
    return text ? text : "";
}

void send(t_jbox *b, const char *selector, std::vector<t_atom> args)
{
    typedmess((t_object *)b, gensym(selector), (long)args.size(), args.data());
}

TEST_F(MessageBox, ItsTextIsSentWithTheAtomsThatArriveAsItsArguments)
{
    struct Case {
        const char *text;
        const char *selector;
        std::vector<t_atom> args;
        std::vector<std::string> out, r1;
        const char *error;
    };
    const Case cases[] = {
        {"hello 1 2", "bang", {}, {"hello 1 2"}, {}, nullptr},
        {"5", "bang", {}, {"5"}, {}, nullptr},
        {"n $1", "int", {L(7)}, {"n 7"}, {}, nullptr},
        {"f $1", "float", {F(0.5)}, {"f 0.5"}, {}, nullptr},
        {"$2 and $1", "list", {L(3), L(4)}, {"4 and 3"}, {}, nullptr},
        {"got $1 $2", "go", {L(5)}, {"got go 5"}, {}, nullptr},
        {"a, b $1", "int", {L(3)}, {"a ", "b 3"}, {}, nullptr},
        {"out; r1 in $1", "int", {L(4)}, {"out "}, {"in 4"}, nullptr},
        {"; r1 only", "bang", {}, {}, {"only "}, nullptr},
        {"x $2", "int", {L(1)}, {"x $2"}, {}, "\"$\" variable out of range (2)"},
        {"", "bang", {}, {}, {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Patcher p(sender_patcher(c.text));
        t_jbox *m = box_of(p, "m");
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(jbox_getclassname(m), gensym("message"));
        ConsoleCapture cap;
        send(m, c.selector, c.args);
        EXPECT_EQ(posted_by(cap, p, "out"), c.out);
        EXPECT_EQ(posted_by(cap, p, "r1"), c.r1);
        if (c.error)
            EXPECT_TRUE(cap.contains(k_error, c.error)) << cap.last_text();
        else
            EXPECT_EQ(cap.count(k_error), 0u) << cap.last_text();
    }
}

TEST_F(MessageBox, SetReplacesTheTextShowsItAndSendsNothing)
{
    Patcher p(sender_patcher("old"));
    t_jbox *m = box_of(p, "m");
    ConsoleCapture cap;
    send(m, "set", {S("now"), S("$1"), S(";"), S("r1"), S("too")});
    EXPECT_TRUE(posted_by(cap, p, "out").empty());
    EXPECT_EQ(text_of(m), "now $1;\rr1 too");
    send(m, "int", {L(9)});
    EXPECT_EQ(posted_by(cap, p, "out"), (std::vector<std::string>{"now 9"}));
    EXPECT_EQ(posted_by(cap, p, "r1"), (std::vector<std::string>{"too "}));
    send(m, "set", {});
    EXPECT_EQ(text_of(m), "");
    cap.clear();
    send(m, "bang", {});
    EXPECT_TRUE(posted_by(cap, p, "out").empty());
}

// Each message the box sends reaches a second message box whose text sets
// the first one's: the text being sent is replaced meanwhile.
TEST_F(MessageBox, ATextReplacedWhileItIsBeingSentIsSentWhole)
{
    Patcher p(patcher_json({box("m", "message", "first, second, third", 10, 10),
                            box("s", "message", "set gone", 10, 60), box("out", "newobj", "print out", 150, 60)},
                           {cord_json("m", 0, "s", 0), cord_json("s", 0, "m", 0), cord_json("m", 0, "out", 0)}));
    ConsoleCapture cap;
    send(box_of(p, "m"), "bang", {});
    EXPECT_EQ(posted_by(cap, p, "out"), (std::vector<std::string>{"first ", "second ", "third "}));
    EXPECT_EQ(text_of(box_of(p, "m")), "gone");
}

TEST_F(MessageBox, AClickInALockedViewSendsItAndDarkensItWhileHeld)
{
    Patcher p(sender_patcher("hello 1 2"));
    t_jbox *m = box_of(p, "m");
    m->b_useimagebuffer = 0;   // every render paints
    OffscreenView view(p, 400, 300);   // locked, as a view opens
    BoxComponent *c = view.component().boxComponentFromBox(m);
    ASSERT_NE(c, nullptr);
    // A point of the body away from the text (the box spans 10 to 109).
    const int bx = 100, by = 20;
    const juce::Colour released = view.render(200, 100).getPixelAt(bx, by);
    ConsoleCapture cap;
    Click click(*c);
    click.press({50, 12});
    const juce::Colour held = view.render(200, 100).getPixelAt(bx, by);
    click.release();
    EXPECT_EQ(posted_by(cap, p, "out"), (std::vector<std::string>{"hello 1 2"}));
    EXPECT_LT(held.getBrightness(), released.getBrightness() - 0.1f);
    EXPECT_EQ(view.render(200, 100).getPixelAt(bx, by), released);
}

TEST_F(MessageBox, EditedInPlaceItKeepsItselfAndTheTypingIsOneUndoableStep)
{
    Patcher p(sender_patcher("hello"));
    t_jbox *m = box_of(p, "m");
    OffscreenView view(p, 400, 300);
    view.set_locked(false);
    PatcherComponent &pc = view.component();
    pc.beginEditBox(m, nullptr);
    BoxComponent *edited = pc.getCurrentEditBox();
    ASSERT_NE(edited, nullptr);
    TextfieldTextEditor *editor = edited->getTextfieldComponent()->getTextEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    for (char ch : std::string("bye $1, again"))
        editor->keyPressed(juce::KeyPress(ch, 0, (juce::juce_wchar)ch));
    pc.endEditBox();
    EXPECT_EQ(box_of(p, "m"), m) << "the box keeps itself";
    EXPECT_EQ(text_of(m), "bye $1, again");

    ConsoleCapture cap;
    send(m, "int", {L(2)});
    EXPECT_EQ(posted_by(cap, p, "out"), (std::vector<std::string>{"bye 2", "again "}));
    auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(p);
    ASSERT_TRUE(jpatchercontroller_canundo(controller));
    jpatchercontroller_undo(controller);
    EXPECT_EQ(text_of(m), "hello");
    cap.clear();
    send(m, "bang", {});
    EXPECT_EQ(posted_by(cap, p, "out"), (std::vector<std::string>{"hello "}));
}

// A box made by the edit controller when the next new box is to be
// edited (as a new box made in a view is) opens for editing at once.
TEST_F(MessageBox, ANewMessageBoxOrCommentMadeToBeEditedOpensForEditing)
{
    for (const char *zunclass : {"message", "comment"}) {
        SCOPED_TRACE(zunclass);
        Patcher p;
        OffscreenView view(p, 400, 300);
        view.set_locked(false);
        auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(p);
        jpatchercontroller_setpatcherview(controller, view);
        jpatchercontroller_setautoeditnextbox(controller);
        t_dictionary *d = dictionary_sprintf("@zunclass %s @patching_position 20 20", zunclass);
        t_jbox *made = (t_jbox *)jpatchercontroller_createobject(controller, d, 1);
        jpatchercontroller_setpatcherview(controller, nullptr);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(jbox_getclassname(made), gensym(zunclass));
        BoxComponent *edited = view.component().getCurrentEditBox();
        ASSERT_NE(edited, nullptr);
        EXPECT_EQ(edited->getBox(), made);
        EXPECT_TRUE(edited->isEditing());
        view.component().endEditBox();
    }
}

// The box's text, rectangle's corner and colours as the patcher saves them.
std::string saved_form(t_jbox *b)
{
    t_rect r{};
    jbox_get_patching_rect(b, &r);
    t_jrgba bg{};
    object_attr_getcolor((t_object *)b, gensym("bgcolor"), &bg);
    char line[256];
    snprintf(line, sizeof line, "%s [%s] %g %g bg %g", jbox_getclassname(b)->s_name, text_of(b).c_str(), r.x, r.y,
             bg.red);
    return line;
}

TEST_F(MessageBox, ItsTextAndColourSurviveASaveADuplicateAndAnOldFormatLine)
{
    Patcher p(patcher_json({box("m", "message", "a, b $1; r1 c", 10, 10, R"(, "bgcolor": [0.5, 0.6, 0.7, 1.0])")}));
    t_jbox *m = box_of(p, "m");
    ASSERT_EQ(saved_form(m), "message [a, b $1;\rr1 c] 10 10 bg 0.5");

    // Saved and read again.
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(p, d);
    t_object *inner = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("patcher"), &inner), ERR_NONE);
    t_atom arg;
    atom_setobj(&arg, inner);
    auto *again = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &arg);
    object_free(d);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(saved_form(jpatcher_getboxfromid(again, gensym("m"))), saved_form(m));
    object_free(again);

    // Duplicated through the edit controller: a copy 15 right and down.
    t_atom a;
    atom_setobj(&a, m);
    jpatchercontroller_duplicateboxes((t_jpatchercontroller *)jpatcher_get_controller(p), 1, &a);
    t_jbox *copy = (t_jbox *)jpatcher_get_lastobject(p);
    ASSERT_NE(copy, m);
    EXPECT_EQ(saved_form(copy), "message [a, b $1;\rr1 c] 25 25 bg 0.5");

    // An old-format line: escaped separators and dollars are the text's own.
    Patcher old;
    const char *source = "#P message 30 40 90 196617 hi \\, \\$1 there \\; r1 x;\r";
    t_binbuf *b = binbuf_new();
    char *text = (char *)source;
    ASSERT_EQ(binbuf_text(b, &text, (long)std::strlen(source)), 0);
    jpatcher_pastefrombinbuf(old, b, 0);
    binbuf_free(b);
    t_jbox *from_old = (t_jbox *)jpatcher_get_firstobject(old);
    ASSERT_NE(from_old, nullptr);
    EXPECT_EQ(saved_form(from_old), "message [hi, $1 there;\rr1 x] 30 40 bg 0.867");
    EXPECT_EQ(from_old->b_patching_rect.width, 90);
}

} // namespace

// The class-name completion list on a private X server, fed keys as the box
// text editor passes them on: two candidates show two rows with the first
// filled in and its completed part selected, Down moves to the second; an
// exact unique match closes the list; after a Backspace the polite
// preference stops completion for the rest of the edit; Command keys, Left
// and Right and Tab send no query; twenty candidates show seven rows; the
// selected candidate, and the one under the mouse, is described in the clue
// window; clicks complete and a double click closes; rows paint on light
// blue when selected inside a light grey frame. Each case runs in a start of this
// program of its own with the server as display.
#include "jpatcherlib/views/box/AutoCompletionComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "completing_editor.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "gui_session.h"
#include "mouse_events.h"
#include "jpatcherlib/patcher/dataview/dataview_seam.h"
#include "jpatcherlib/views/view/refpage_seam.h"
#include "seam_scope.h"

namespace {

using namespace zun_test;

// A completion provider answering from a list of names, counting its queries.
struct Provider {
    // The names and the query count are function statics because query() is registered as a plain
    // function and gets no Provider to read them from. Scenes therefore share them, and each Scene
    // sets both anew when it is built.
    static std::vector<std::string> &names()
    {
        static std::vector<std::string> n;
        return n;
    }
    static int &queries()
    {
        static int q = 0;
        return q;
    }
    // Answers with the names that begin with the text, in list order: "pa" finds "pack" and
    // "pattr" but not "print", and an empty text would find them all. The array comes from
    // sysmem_newptr and is not kept or freed here; with no match the count is 0 and the pointer
    // null.
    static void query(t_object *, const char *text, long *count, t_symbol ***out)
    {
        queries()++;
        std::vector<t_symbol *> found;
        for (const std::string &n : names())
            if (n.rfind(text, 0) == 0)
                found.push_back(gensym(n.c_str()));
        *count = (long)found.size();
        *out = found.empty() ? nullptr : (t_symbol **)sysmem_newptr((long)(found.size() * sizeof(t_symbol *)));
        for (size_t i = 0; i < found.size(); i++)
            (*out)[i] = found[i];
    }
    // The class is made and registered on the first call and reused after that, while each call
    // allocates a new object, which the Scene frees.
    static t_object *make()
    {
        static t_class *c = [] {
            t_class *k = class_new("completiontest", nullptr, nullptr, sizeof(t_object), nullptr, 0);
            class_addmethod(k, (method)query, "autocompletion_query", ATOMTYPE_CANT, 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        return (t_object *)object_alloc(c);
    }
};

// A window holding a text field with its editor, and the completion list.
struct Scene {
    // The positions here fix the screen coordinates the tests expect: the field's left edge is at
    // 100 + 20 = 120 and its bottom at 100 + 30 + 20 = 150. The names are set before the
    // completion list exists, so its first query already sees them.
    Scene(std::vector<std::string> names)
    {
        Provider::names() = std::move(names);
        Provider::queries() = 0;
        window.setBounds(100, 100, 300, 200);
        window.addToDesktop(0);
        window.setVisible(true);
        field.setBounds(20, 30, 120, 20);
        window.addAndMakeVisible(field);
        editor.setBounds(field.getLocalBounds());
        field.addAndMakeVisible(editor);
        provider = Provider::make();
        completion = std::make_unique<AutoCompletionComponent>(editor, provider);
        editor.completion = completion.get();
    }
    ~Scene()
    {
        // The editor holds a plain pointer to the completion list, so it is cleared before the
        // list is destroyed. The provider goes after the list that was built with it.
        editor.completion = nullptr;
        completion.reset();
        object_free(provider);
        window.removeFromDesktop();
    }
    // Sends one key press per character, so completion runs between letters just as in real
    // typing. Each char is turned into a key code by itself, which suits ASCII text but not
    // multi-byte UTF-8.
    void type(const std::string &text)
    {
        for (char c : text)
            editor.keyPressed(juce::KeyPress(c, juce::ModifierKeys(), (juce::juce_wchar)c));
    }
    void press(int code, juce::ModifierKeys mods = {}, juce::juce_wchar ch = 0)
    {
        editor.keyPressed(juce::KeyPress(code, mods, ch));
    }
    juce::Range<int> selection() const { return editor.getHighlightedRegion(); }
    juce::Component window, field;
    CompletingEditor editor;
    t_object *provider = nullptr;
    std::unique_ptr<AutoCompletionComponent> completion;
};

// In an ordinary run of the test program these cases skip themselves; they do their work when the
// Completion test starts the program again with its own server.
class CompletionChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!in_window_checks())
            GTEST_SKIP() << "run by the Completion tests on their own X server";
    }
};

::testing::AssertionResult checks_pass(const XServer &x, const std::string &name)
{
    // The prefix is the fixture's name and has to change with it, since the case is picked out by
    // its full test name.
    return window_checks_pass(x, "CompletionChecks." + name);
}

TEST(Completion, OnItsOwnServer)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    // A new CompletionChecks case has to be added to this list as well, or it is merely skipped.
    // EXPECT rather than ASSERT lets the remaining cases run after one fails.
    for (const char *name : {"TwoCandidatesThenDown", "AnExactUniqueMatchCloses", "PoliteAfterBackspace",
                             "KeysThatSendNoQuery", "TwentyCandidatesShowSevenRows", "TheCandidateIsDescribed",
                             "RowsPaintAsTheyShould", "ClicksCompleteAndADoubleClickCloses"})
        EXPECT_TRUE(checks_pass(x, name)) << name;
}

TEST_F(CompletionChecks, TwoCandidatesThenDown)
{
    Scene s({"pack", "pattr", "print"});
    EXPECT_FALSE(s.completion->isOnDesktop()) << "off the desktop until a query finds names";
    s.type("pa");
    ASSERT_TRUE(s.completion->listBoxVisible());
    EXPECT_TRUE(s.completion->isOnDesktop());
    EXPECT_TRUE(s.completion->isVisible());
    EXPECT_EQ(s.completion->getNumRows(), 2);
    EXPECT_EQ(s.completion->selectedRow(), 0);
    EXPECT_EQ(s.editor.getText(), "pack");
    // Two letters were typed, so the filled-in "ck" at 2 to 4 is selected and the next letter
    // typed replaces it. Moving to "pattr" keeps the typed "pa" and selects 2 to 5.
    EXPECT_EQ(s.selection(), juce::Range<int>(2, 4));
    s.press(juce::KeyPress::downKey);
    EXPECT_EQ(s.completion->selectedRow(), 1);
    EXPECT_EQ(s.editor.getText(), "pattr");
    EXPECT_EQ(s.selection(), juce::Range<int>(2, 5));
    s.press(juce::KeyPress::downKey);
    EXPECT_EQ(s.completion->selectedRow(), 1) << "no row below the last";
    s.press(juce::KeyPress::upKey);
    EXPECT_EQ(s.editor.getText(), "pack");
    // 200 wide, two rows high and a pixel of frame above and below, 4 pixels
    // under the editor at the field's left edge.
    int row = s.completion->getRowHeight();
    // The top is the field's bottom at 150 plus the gap of 4, and the list box inside is 200 - 2 =
    // 198 wide because the frame takes a pixel at each side too.
    EXPECT_EQ(s.completion->getScreenBounds(), juce::Rectangle<int>(120, 154, 200, 2 * row + 2));
    EXPECT_EQ(s.completion->getListBox()->getBounds(), juce::Rectangle<int>(1, 1, 198, 2 * row));
    s.press(juce::KeyPress::escapeKey);
    EXPECT_FALSE(s.completion->listBoxVisible());
    EXPECT_FALSE(s.completion->isOnDesktop());
}

TEST_F(CompletionChecks, AnExactUniqueMatchCloses)
{
    Scene s({"print", "prepend"});
    s.type("pri");
    ASSERT_TRUE(s.completion->listBoxVisible());
    // One match alone does not close the list: "pri" is still shorter than "print". The list
    // closes once the typed text has reached the whole name.
    EXPECT_EQ(s.completion->getNumRows(), 1);
    EXPECT_EQ(s.editor.getText(), "print");
    s.type("nt");
    EXPECT_EQ(s.editor.getText(), "print");
    EXPECT_FALSE(s.completion->listBoxVisible());
    EXPECT_FALSE(s.completion->isVisible());
    EXPECT_FALSE(s.completion->isOnDesktop());
    // Three Backspaces take "print" back to "pr", so the "e" makes "pre", which matches "prepend"
    // alone. This works because a Backspace does not fill the name in again.
    s.press(juce::KeyPress::backspaceKey);
    s.press(juce::KeyPress::backspaceKey);
    s.press(juce::KeyPress::backspaceKey);
    s.type("e");
    EXPECT_EQ(s.editor.getText(), "prepend");
    EXPECT_TRUE(s.completion->listBoxVisible()) << "completion resumes after a Backspace when not polite";
    s.editor.clear();
    s.completion->tryToComplete();
    EXPECT_FALSE(s.completion->listBoxVisible()) << "no text, no list";
}

// At file scope so that the preference_get lambda, which captures nothing, can read the value that
// the loop sets.
bool s_polite = false;

TEST_F(CompletionChecks, PoliteAfterBackspace)
{
    t_shell_seam shell = shell_seam();
    shell.preference_get = [](t_symbol *name, t_atom *value) {
        if (name != gensym("politeautocompletion"))
            return false;
        atom_setlong(value, s_polite ? 1 : 0);
        return true;
    };
    SeamScope<t_shell_seam> scope(shell_seam_install, shell);
    // Each setting gets a new Scene, because the stop after a Backspace lasts for the rest of an
    // edit and would carry over into the next round.
    for (bool polite : {true, false}) {
        s_polite = polite;
        Scene s({"pack", "pattr"});
        s.type("pa");
        // The text is "pack" with "ck" selected, so this Backspace removes the selection and
        // leaves "pa". The "t" then gives "pat", which is completed to "pattr" unless the
        // preference is polite.
        s.press(juce::KeyPress::backspaceKey);
        EXPECT_FALSE(s.completion->listBoxVisible());
        // Typing "pa" has already sent queries, so the difference is compared rather than the
        // total.
        int before = Provider::queries();
        s.type("t");
        EXPECT_EQ(Provider::queries() - before, polite ? 0 : 1) << polite;
        EXPECT_EQ(s.completion->listBoxVisible(), !polite) << polite;
        s.type("t");
        EXPECT_EQ(s.editor.getText(), polite ? "patt" : "pattr") << polite;
    }
}

TEST_F(CompletionChecks, KeysThatSendNoQuery)
{
    Scene s({"pack", "pattr"});
    s.type("p");
    ASSERT_EQ(Provider::queries(), 1);
    // This press carries the character 'a' as a typed letter would; the Command modifier is what
    // keeps it from sending a query.
    s.press('a', juce::ModifierKeys::commandModifier, 'a');
    s.press(juce::KeyPress::leftKey);
    s.press(juce::KeyPress::rightKey);
    s.press(juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier);
    s.press(juce::KeyPress::F1Key);
    s.press(juce::KeyPress::tabKey, {}, '\t');
    EXPECT_EQ(Provider::queries(), 1);
    EXPECT_TRUE(s.completion->listBoxVisible()) << "and none of them closes the list";
    // A plain letter queries again, which shows that the keys above were passed over and did not
    // end completion. The text is not compared, since those keys may have moved the caret or
    // selection.
    s.type("a");
    EXPECT_EQ(Provider::queries(), 2);
}

TEST_F(CompletionChecks, TwentyCandidatesShowSevenRows)
{
    std::vector<std::string> names;
    // The names run from "n10" to "n29", so row i holds the number 10 + i and every name matches
    // "n".
    for (int i = 0; i < 20; i++)
        names.push_back("n" + std::to_string(10 + i));
    Scene s(names);
    s.type("n");
    ASSERT_TRUE(s.completion->listBoxVisible());
    EXPECT_EQ(s.completion->getNumRows(), 20);
    int row = s.completion->getRowHeight();
    EXPECT_EQ(s.completion->getHeight(), 7 * row + 2);
    juce::Viewport *view = s.completion->getListBox()->getViewport();
    EXPECT_EQ(view->getViewHeight(), 7 * row);
    EXPECT_GE(view->getViewedComponent()->getHeight(), 20 * row) << "the rest scrolls";
    // Row 0 is selected at first, so twelve Downs reach row 12, "n22". Rows 0 to 6 fit without
    // scrolling, so the view has to move.
    for (int i = 0; i < 12; i++)
        s.press(juce::KeyPress::downKey);
    EXPECT_EQ(s.editor.getText(), "n22");
    EXPECT_GT(view->getViewPositionY(), 0) << "the selection scrolled into view";
}

// Collects what the clue window is told, in a static that the captureless lambdas can reach.
// Entries are not cleared between uses, so the test looks at the last one or at the growth in
// size.
struct Clue {
    static std::vector<std::string> &said()
    {
        static std::vector<std::string> s;
        return s;
    }
};

TEST_F(CompletionChecks, TheCandidateIsDescribed)
{
    static t_dictionary *pack = dictionary_new();
    dictionary_appendstring(pack, gensym("digest"), "Make a list");
    t_refpage_seam ref{};
    // Only "pack" has a dictionary; "pattr" gets null, which is why selecting it clears the clue
    // window instead of showing a text.
    ref.classinfo = [](t_symbol *name) { return name == gensym("pack") ? pack : nullptr; };
    t_cluewindow_seam clue{};
    clue.showtext = [](t_symbol *heading, t_symbol *text, long usertext) {
        Clue::said().push_back(std::string(heading->s_name) + ": " + text->s_name + " " + std::to_string(usertext));
    };
    clue.clear = [] { Clue::said().push_back("clear"); };
    SeamScope<t_refpage_seam> refscope(refpage_seam_install, ref);
    SeamScope<t_cluewindow_seam> cluescope(cluewindow_seam_install, clue);
    Scene s({"pack", "pattr"});
    s.type("pa");
    ASSERT_FALSE(Clue::said().empty());
    EXPECT_EQ(Clue::said().back(), "pack: Make a list 0");
    s.press(juce::KeyPress::downKey);
    EXPECT_EQ(Clue::said().back(), "clear");
    // The mouse over a row describes it without selecting it, once per row.
    int row = s.completion->getRowHeight();
    juce::Component *first = s.completion->getListBox()->getComponentAt(20, row / 2);
    ASSERT_NE(first, nullptr);
    size_t before = Clue::said().size();
    // Both points lie in the same row, so the second move adds no entry. "pattr" stays selected
    // and in the editor although "pack" is described.
    s.completion->mouseMove(mouse_event(*first, {20, 3}, {}));
    s.completion->mouseMove(mouse_event(*first, {30, 4}, {}));
    ASSERT_EQ(Clue::said().size(), before + 1);
    EXPECT_EQ(Clue::said().back(), "pack: Make a list 0");
    EXPECT_EQ(s.completion->selectedRow(), 1);
    EXPECT_EQ(s.editor.getText(), "pattr");
    object_free(pack);
}

TEST_F(CompletionChecks, RowsPaintAsTheyShould)
{
    Scene s({"pack", "pattr"});
    s.type("pa");
    juce::Image shot = s.completion->createComponentSnapshot(s.completion->getLocalBounds());
    int row = s.completion->getRowHeight();
    EXPECT_EQ(shot.getPixelAt(0, 0).withAlpha(1.0f), juce::Colours::lightgrey);
    // The list is 200 wide and 2 * row + 2 high, so this is its last pixel, the corner opposite
    // (0, 0).
    EXPECT_EQ(shot.getPixelAt(199, 2 * row + 1).withAlpha(1.0f), juce::Colours::lightgrey);
    // Row 0 starts at y 1, below the frame, and x 190 is near the right end, clear of a short
    // name's letters.
    EXPECT_EQ(shot.getPixelAt(190, 1 + row / 2), juce::Colours::lightblue) << "the selected row";
    EXPECT_NE(shot.getPixelAt(190, 1 + row + row / 2), juce::Colours::lightblue);
    // Counts dark pixels at the left of the first row, where the name is drawn. Light blue is far
    // brighter than 0.3, so the background adds nothing, and the low bound of 5 leaves room for
    // different fonts.
    int dark = 0;
    for (int x = 3; x < 40; x++)
        for (int y = 1; y < 1 + row; y++)
            dark += shot.getPixelAt(x, y).getBrightness() < 0.3f;
    EXPECT_GT(dark, 5) << "the name in black";
}

TEST_F(CompletionChecks, ClicksCompleteAndADoubleClickCloses)
{
    Scene s({"pack", "pattr", "pipe"});
    s.type("p");
    ASSERT_EQ(s.completion->getNumRows(), 3);
    juce::ListBox *list = s.completion->getListBox();
    int row = s.completion->getRowHeight();
    // The rows are painted, so the list's own row components take the clicks.
    juce::Component *third = list->getComponentAt(20, 2 * row + row / 2);
    ASSERT_NE(third, nullptr);
    Click click(*third);
    click.press({20, 5});
    click.release();
    EXPECT_EQ(s.editor.getText(), "pipe");
    // A click keeps the typed part as the arrow keys do: "p" was typed, so "ipe" at 1 to 4 is
    // selected.
    EXPECT_EQ(s.selection(), juce::Range<int>(1, 4));
    EXPECT_EQ(s.completion->selectedRow(), 2);
    EXPECT_TRUE(s.completion->listBoxVisible());
    juce::Component *second = list->getComponentAt(20, row + row / 2);
    ASSERT_NE(second, nullptr);
    Click first(*second);
    first.press({20, 5});
    first.release();
    // The double click follows a full press and release, as it would from a real mouse, and is
    // handed straight to the row component with a click count of 2. The single click completes the
    // name; the double click closes the list and leaves "pattr" in the editor.
    second->mouseDoubleClick(mouse_event(*second, {20, 5}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ(s.editor.getText(), "pattr");
    EXPECT_FALSE(s.completion->listBoxVisible());
    EXPECT_FALSE(s.completion->isVisible());
}

} // namespace

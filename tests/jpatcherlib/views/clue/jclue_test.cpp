// The clue window in a view of this process (its comments made of a
// stand-in class, its window the view its "vis" makes): texts written while
// it is closed show when it opens, on the background of their kind; a clear
// keeps the kind; the system colour recolours a built-in clue only; closing
// the window turns "cluewindow_startup" off unless the program quits; a
// new size keeps the heading 18 high across the window and the text 2
// below; the window is not listed. And the clues file: classes listed twice,
// entries that are not dictionaries, elements without an id, a file missing
// or not parsing.
#include "jpatcherlib/views/clue/jclue.h"
#include "jpatcherlib/views/clue/jclue_internal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "comment_standin.h"
#include "console_capture.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/seams/shell_seam.h"
#include "core/sched/qelem.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/view/patcherview.h"
#include "patcher_fixtures.h"
#include "seam_scope.h"
#include "test_folder.h"

namespace {

const juce::Colour k_system(250, 255, 206);
const juce::Colour k_user(255, 227, 167);

std::string text_of(t_object *box)
{
    char *text = nullptr;
    long size = 0;
    object_method(jbox_get_textfield((t_jbox *)box), gensym("gettextptr"), &text, &size);
    return text ? text : "";
}

// The clue window opened as "showclue" opens it, its view made here (the
// test has no window objects), closed again when the holder goes.
class ClueWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        commentstandin_class();
        patcherview_initclass();
        jclue_initclass();
        ASSERT_EQ(jclue_instance(), nullptr) << "no window left open by another test";
    }
    void TearDown() override
    {
        close();
        jclue_writetext(0, "", "");
        const t_jrgba system = {250 / 255.0, 255 / 255.0, 206 / 255.0, 1};
        jclue_setbgcolor(&system);
        jclue_setstartup(0);
    }
    // Opens the window and runs the deferred attachment to its view.
    t_jclue *open()
    {
        jclue_show();
        sched_dequeue();
        t_jclue *x = jclue_instance();
        EXPECT_NE(x, nullptr);
        if (x) {
            EXPECT_NE(view(), nullptr);
            EXPECT_TRUE(x->c_listening);
        }
        return x;
    }
    // Closes it as its window's close does: the patcher goes.
    void close()
    {
        if (t_jclue *x = jclue_instance(); x && x->c_patcher)
            object_free(x->c_patcher);
        sched_dequeue();
    }
    t_object *view() const
    {
        t_jclue *x = jclue_instance();
        return x && x->c_patcher ? jpatcher_get_firstview((t_jpatcher *)x->c_patcher) : nullptr;
    }
    // A pixel of the window's empty part, away from both texts.
    juce::Colour background() const
    {
        juce::Component *c = nullptr;
        object_method(view(), gensym("patchercomponent"), &c);
        if (!c)
            return {};
        c->setBounds(0, 0, 140, 300);
        juce::Image image(juce::Image::ARGB, 140, 300, true);
        juce::Graphics g(image);
        c->paintEntireComponent(g, false);
        return image.getPixelAt(120, 280);
    }
};

TEST_F(ClueWindow, TextsWrittenWhileClosedShowOnOpeningOnTheBackgroundOfTheirKind)
{
    struct Case {
        long kind;
        juce::Colour background;
    };
    for (const Case &c : {Case{0, k_system}, Case{1, k_user}}) {
        jclue_writetext(c.kind, "Heading", "The text written while closed");
        t_jclue *x = open();
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(text_of(x->c_headingbox), "Heading");
        EXPECT_EQ(text_of(x->c_textbox), "The text written while closed");
        EXPECT_EQ(background(), c.background) << "kind " << c.kind;
        EXPECT_EQ(object_attr_getlong(view(), gensym("listwindow")), 0) << "not in the window list";
        close();
    }
}

TEST_F(ClueWindow, AClearKeepsTheKindAndTheSystemColourRecoloursOnlyABuiltInClue)
{
    ASSERT_NE(open(), nullptr);
    jclue_writetext(1, "Annotation", "written by a user");
    jclue_clear();
    EXPECT_EQ(text_of(jclue_instance()->c_textbox), "");
    EXPECT_EQ(background(), k_user) << "the annotation's colour stays";
    const t_jrgba red = {1, 0, 0, 1};
    jclue_setbgcolor(&red);
    EXPECT_EQ(background(), k_user) << "an annotation shows: not recoloured";
    jclue_writetext(0, "Built-in", "clue");
    EXPECT_EQ(background(), juce::Colours::red);
    const t_jrgba blue = {0, 0, 1, 1};
    jclue_setbgcolor(&blue);
    EXPECT_EQ(background(), juce::Colours::blue) << "a built-in clue shows: recoloured at once";
}

bool s_quitting = false;

TEST_F(ClueWindow, ClosingTurnsTheStartupFlagOffUnlessTheProgramQuits)
{
    t_shell_seam shell = shell_seam();
    shell.quitting = [] { return s_quitting; };
    SeamScope<t_shell_seam> scope(shell_seam_install, shell);
    for (bool quitting : {false, true}) {
        s_quitting = quitting;
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(jclue_getstartup(), 1);
        close();
        EXPECT_EQ(jclue_instance(), nullptr);
        EXPECT_EQ(jclue_getstartup(), quitting ? 1 : 0) << (quitting ? "quitting" : "closed by the user");
    }
    s_quitting = false;
}

TEST_F(ClueWindow, ANewSizeKeepsTheHeadingOneLineHighAcrossAndTheText2Below)
{
    t_jclue *x = open();
    ASSERT_NE(x, nullptr);
    // Without a window object the view's rectangle is its patcher's; the
    // view tells its clients of the change as a window's would.
    const double rect[4] = {200, 200, 260, 410};
    object_attr_setdouble_array(x->c_patcher, gensym("defrect"), 4, rect);
    object_notify(view(), gensym("attr_modified"), object_attr_get(view(), gensym("rect")));
    t_rect heading{}, text{};
    jbox_get_rect_for_view((t_jbox *)x->c_headingbox, view(), &heading);
    jbox_get_rect_for_view((t_jbox *)x->c_textbox, view(), &text);
    EXPECT_EQ(heading.x, 0);
    EXPECT_EQ(heading.y, 0);
    EXPECT_EQ(heading.width, 260);
    // Asked for 18, a comment keeps the height its one line of text needs.
    EXPECT_GE(heading.height, 18);
    EXPECT_LE(heading.height, 24);
    EXPECT_EQ(text.x, 0);
    EXPECT_EQ(text.y, heading.height + 2);
    EXPECT_EQ(text.width, 260);
    // Where it opens next: where it was.
    close();
    t_rect kept{};
    jclue_getrect(&kept);
    EXPECT_EQ(kept.width, 260);
    EXPECT_EQ(kept.height, 410);
    const t_rect first = {200, 200, 140, 300};
    jclue_setrect(&first);
}

// ---- The clues

class Clues : public TestFolder {
protected:
    void TearDown() override { jclue_readclues(nullptr); }
    void read(const std::string &json)
    {
        t_dictionary *d = dictionary_from_json(json);
        ASSERT_NE(d, nullptr) << json;
        jclue_readclues(d);
        object_free(d);
    }
    static std::string clue(const char *cls, const char *id)
    {
        const char *heading = "(none)", *text = "(none)";
        jclue_getmessage(gensym(cls), gensym(id), &heading, &text);
        return std::string(heading) + " / " + text;
    }
};

TEST_F(Clues, AClassListedTwiceKeepsItsLastEntryAndOddEntriesAreSkipped)
{
    read(R"({"clues": [
        {"class": "jpatcher", "elements": [{"id": "growbox", "head": "Old", "text": "old text"},
                                           {"id": "gone", "head": "Gone", "text": "only in the first"}]},
        5, "not a class",
        {"class": "jpatcher", "elements": [{"id": "growbox", "head": "Size", "text": "Drag to size"},
                                           {"head": "No id", "text": "skipped"}, 7,
                                           {"id": "bare"}]},
        {"elements": [{"id": "orphan", "head": "x", "text": "y"}]}]})");
    EXPECT_EQ(jclue_cluecount(), 1);
    EXPECT_EQ(clue("jpatcher", "growbox"), "Size / Drag to size");
    EXPECT_EQ(clue("jpatcher", "gone"), "(none) / (none)") << "the earlier entry is replaced";
    EXPECT_EQ(clue("jpatcher", "bare"), " / ") << "a missing heading and text are empty";
    EXPECT_EQ(clue("nosuchclass", "growbox"), "(none) / (none)");
}

TEST_F(Clues, AMissingOrBrokenFileLeavesNoClues)
{
    read(R"({"clues": [{"class": "c", "elements": [{"id": "e", "head": "h", "text": "t"}]}]})");
    EXPECT_EQ(jclue_readcluesfile("zunclues.json", rootid), -1) << "no such file";
    EXPECT_EQ(jclue_cluecount(), 0);
    std::ofstream(root + "/zunclues.json") << R"({"clues": [ {"class": )";
    ConsoleCapture console;
    EXPECT_NE(jclue_readcluesfile("zunclues.json", rootid), 0);
    EXPECT_EQ(jclue_cluecount(), 0);
    EXPECT_TRUE(console.mentions(ConsoleCapture::k_any_kind, "dictionary_read error in zunclues.json")) << "the reader's error is shown";
    jclue_writetext(0, "before", "kept");
    jclue_writemessage(gensym("c"), gensym("e"));
    EXPECT_STREQ(jclue_lasttext(), "kept") << "nothing is written without a clue";
    std::ofstream(root + "/zunclues.json") << R"({"clues": [{"class": "c", "elements": [{"id": "e", "head": "h", "text": "t"}]}]})";
    EXPECT_EQ(jclue_readcluesfile("zunclues.json", rootid), 0);
    jclue_writemessage(gensym("c"), gensym("e"));
    EXPECT_STREQ(jclue_lastheading(), "h");
    EXPECT_STREQ(jclue_lasttext(), "t");
    EXPECT_EQ(jclue_lastkind(), 0);
    jclue_writetext(0, "", "");
}

} // namespace

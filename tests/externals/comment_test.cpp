// The comment of the externals folder, loaded from the build's externals
// folder through the plug-in binding into patchers of this process: no
// ports and no frame, its text wrapped at its width and kept as written
// through a save and old-format lines ("#P comment", "#P user com"),
// "textcolor" and jbox_settext as the clue window sends them, and editing
// in place as one undoable step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <string>

#include "console_capture.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/messages/binbuf.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/file/jpatcher_state.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/box/TextfieldComponent.h"
#include "jpatcherlib/views/box/TextfieldTextEditor.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"
#include "system/machoglue.h"

namespace {

// The class under test lives in a plug-in, so each test first makes the externals folder
// searchable and takes it off the search path afterwards. Without that, a box naming "comment"
// would have no externals folder to be loaded from.
class Comment : public ::testing::Test {
protected:
    void SetUp() override
    {
        machoglue_setfolders(ZUN_FRAMEWORKS_DIR, "/nonexistent");
        machoglue_init();
        char leaf[MAX_FILENAME_CHARS];
        // A failure here stops SetUp and skips the test body, but TearDown still runs.
        ASSERT_EQ(path_frompathname(ZUN_EXTERNALS_DIR, &externals, leaf), 0);
        path_addsearchpath(externals, 0);
    }
    void TearDown() override { path_removepath(externals); }

    // Filled in by SetUp and handed back by TearDown. The initial 0 gives TearDown a defined value
    // if SetUp stops early.
    short externals = 0;
};

// A comment at (10, 10) of the width, on the number of lines a saved
// comment names.
std::string comment_json(const std::string &id, const std::string &text, int width, int lines = 1)
{
    // The text goes into the JSON as it is, without escaping, so callers write any JSON escapes
    // themselves. The height is a fixed 20 whatever the line count, which leaves it to the box to
    // work out the height its lines need.
    return R"({"box": {"zunclass": "comment", "id": ")" + id + R"(", "text": ")" + text +
           R"(", "patching_rect": [10, 10, )" + std::to_string(width) + ", 20], \"linecount\": " +
           std::to_string(lines) + "}}";
}

t_jbox *box_of(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

// The text field hands out a pointer through the message's arguments. It is copied at once and not
// freed here, and a field that leaves it null reads as an empty string.
std::string text_of(t_jbox *b)
{
    char *text = nullptr;
    long size = 0;
    object_method(jbox_get_textfield(b), gensym("gettextptr"), &text, &size);
    return text ? text : "";
}

double height_of(t_jbox *b)
{
    t_rect r{};
    jbox_get_patching_rect(b, &r);
    return r.height;
}

// The boxes made from an old-format text, left to right.
std::vector<t_jbox *> from_old(t_jpatcher *p, const char *source)
{
    // The text is parsed into a binbuf and pasted, the route old-format lines take into a patcher.
    // Everything the patcher holds is then collected, so it should be empty beforehand.
    t_binbuf *b = binbuf_new();
    char *text = (char *)source;
    EXPECT_EQ(binbuf_text(b, &text, (long)std::strlen(source)), 0);
    jpatcher_pastefrombinbuf(p, b, 0);
    binbuf_free(b);
    std::vector<t_jbox *> out;
    for (t_jbox *x = jpatcher_get_firstobject(p); x; x = jbox_get_nextobject(x))
        out.push_back(x);
    // Sorting by x spares the caller any reliance on the order in which the patcher lists its
    // boxes. It works as long as the source gives each box a different x.
    std::sort(out.begin(), out.end(), [](t_jbox *a, t_jbox *b) { return a->b_patching_rect.x < b->b_patching_rect.x; });
    return out;
}

TEST_F(Comment, ItHasNoPortsAndWrapsItsTextAtItsWidth)
{
    Patcher p(patcher_json({comment_json("short", "note", 120),
                            comment_json("long", "a note that is much too long for one line", 60, 4)}));
    t_jbox *one = box_of(p, "short"), *wrapped = box_of(p, "long");
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(jbox_getclassname(one), gensym("comment"));
    EXPECT_EQ(jbox_numinlets(one), 0);
    EXPECT_EQ(jbox_numoutlets(one), 0);
    // The short note serves as the height of one line, so no font measurements are built in. One
    // pixel is allowed for rounding: with a 20 pixel line, the wrapped box must reach 59.
    EXPECT_GE(height_of(wrapped), 3 * height_of(one) - 1) << "at least three lines";
    // The box may settle on a width other than the 60 asked for, but it must stay narrow and not
    // spread out to fit its text on one line.
    EXPECT_LE(wrapped->b_patching_rect.width, 100);

    // Locked, nothing but its text is drawn: no frame, no body.
    one->b_useimagebuffer = 0;
    OffscreenView view(p, 400, 300);
    juce::Image image = view.render(200, 100);
    const t_rect r = one->b_patching_rect;
    // A frame or a filled body would colour the box's outermost pixels. Walking the top row and
    // then the left column finds either one, as both must still show the white background.
    for (int x = (int)r.x; x < (int)(r.x + r.width); x++)
        EXPECT_EQ(image.getPixelAt(x, (int)r.y), juce::Colours::white) << "top edge at " << x;
    for (int y = (int)r.y; y < (int)(r.y + r.height); y++)
        EXPECT_EQ(image.getPixelAt((int)r.x, y), juce::Colours::white) << "left edge at " << y;
}

TEST_F(Comment, ItsTextAndWrapAreKeptAsWrittenThroughASaveAndOldFormatLines)
{
    // The backslash passes through two levels of escaping: four in this source are two in the JSON
    // and one in the comment. The comma, semicolon and dollar sign have meanings of their own in
    // messages, so they would be the first to suffer if the text were parsed into atoms and
    // rebuilt.
    Patcher p(patcher_json({comment_json("c", "a, b; c $1 \\\\ d", 200),
                            comment_json("w", "a note that is much too long for one line", 60, 4)}));
    t_jbox *c = box_of(p, "c");
    // Copied before saving, as the height to compare the reread box against.
    const t_rect wrapped = box_of(p, "w")->b_patching_rect;
    EXPECT_EQ(text_of(c), "a, b; c $1 \\ d");
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(p, d);
    t_object *inner = nullptr;
    // The saved content sits under the "patcher" key. The inner dictionary belongs to d, so d may
    // be freed only once the second patcher has been built from it.
    ASSERT_EQ(dictionary_getdictionary(d, gensym("patcher"), &inner), ERR_NONE);
    t_atom arg;
    atom_setobj(&arg, inner);
    auto *again = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &arg);
    object_free(d);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(text_of(jpatcher_getboxfromid(again, gensym("c"))), "a, b; c $1 \\ d");
    const t_rect reread = jpatcher_getboxfromid(again, gensym("w"))->b_patching_rect;
    EXPECT_EQ(reread.height, wrapped.height) << "still wrapped on as many lines";
    EXPECT_LE(reread.width, 100);
    object_free(again);

    // "#P comment" and "#P user com", which reaches the class with
    // "twobytecomment" first; the line count before a box sets its lines.
    Patcher old;
    // The numbers after the class are x, y and width, so "20 30 150" puts the first box at (20,
    // 30), 150 wide. The escaped comma stays in the text as "a note, here" and does not split the
    // line.
    std::vector<t_jbox *> boxes = from_old(old, "#P comment 20 30 150 196617 a note \\, here;\r"
                                                "#P user com 40 50 80 196617 two byte;\r"
                                                "#P window linecount 3;\r"
                                                "#P comment 60 70 200 196617 three lines asked for;\r");
    // This has to stop the test on failure, because the loop below indexes three boxes.
    ASSERT_EQ(boxes.size(), 3u);
    struct {
        const char *text;
        // A width of 0 means the width is not compared. The third box asks for 200 but also for
        // three lines, so it is checked separately for being narrower.
        double x, y, width;
    } expected[] = {{"a note, here", 20, 30, 150}, {"two byte", 40, 50, 80}, {"three lines asked for", 60, 70, 0}};
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(jbox_getclassname(boxes[i]), gensym("comment"));
        EXPECT_EQ(text_of(boxes[i]), expected[i].text);
        EXPECT_EQ(boxes[i]->b_patching_rect.x, expected[i].x);
        EXPECT_EQ(boxes[i]->b_patching_rect.y, expected[i].y);
        if (expected[i].width > 0) {
            EXPECT_EQ(boxes[i]->b_patching_rect.width, expected[i].width);
        }
    }
    // The line count applies to the comment that follows it. Its short text would fit on one line
    // at 200, so greater height together with a smaller width shows that the count was obeyed.
    EXPECT_GT(height_of(boxes[2]), 1.5 * height_of(boxes[0])) << "more than one line";
    EXPECT_LT(boxes[2]->b_patching_rect.width, 200) << "narrowed toward three lines";
}

// The clue window makes its comments from attributes, sets their text
// colour with four numbers and their texts with jbox_settext.
TEST_F(Comment, IsMadeColouredAndGivenItsTextAsTheClueWindowDoes)
{
    Patcher p;
    // The attributes have to be applied while the box is made, since the checks that follow read
    // them straight from the new box.
    auto *c = (t_jbox *)newobject_sprintf((t_object *)p.get(), "@zunclass comment @patching_rect 0 20 140 18 "
                                                              "@fontname Arial @fontsize 12.76 @fontface 1 "
                                                              "@bgcolor 1. 1. 1. 0.");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(jbox_getclassname(c), gensym("comment"));
    EXPECT_EQ(c->b_patching_rect.width, 140);
    EXPECT_EQ(c->b_fontname, gensym("Arial"));
    EXPECT_FLOAT_EQ((float)c->b_fontsize, 12.76f);   // an atom holds it in single precision
    EXPECT_EQ(c->b_fontface, 1);
    t_jrgba bg{};
    object_attr_getcolor((t_object *)c, gensym("bgcolor"), &bg);
    EXPECT_EQ(bg.alpha, 0);

    // Gives 1, 0, 0, 1: opaque red. Red and green differ, so a mix-up in the order of the
    // components would show.
    t_atom rgba[4];
    for (int i = 0; i < 4; i++)
        atom_setfloat(rgba + i, i == 0 || i == 3 ? 1 : 0);
    typedmess((t_object *)c, gensym("textcolor"), 4, rgba);
    t_jrgba color{};
    // The message goes to the box but the colour is read from its text field, so this also checks
    // that the box passes the colour on.
    object_attr_getcolor(jbox_get_textfield(c), gensym("textcolor"), &color);
    EXPECT_EQ(color.red, 1);
    EXPECT_EQ(color.green, 0);
    EXPECT_EQ(color.alpha, 1);
    // The box was made without a text, so this also covers giving a first text to an existing
    // comment.
    jbox_settext(c, "after");
    EXPECT_EQ(text_of(c), "after");
}

// The About box's version line: placed by its position alone, its width
// fixed, its text, font and colours from the attribute text.
TEST_F(Comment, IsMadeFromTheAboutBoxsAttributeText)
{
    Patcher p;
    auto *c = (t_jbox *)newobject_sprintf((t_object *)p.get(),
                                          "@zunclass comment @patching_position 5 5 @fixwidth 1 @text \"Version 1.2.3\" "
                                          "@fontname Arial @fontsize 11.6 @textcolor .8 .8 .8 1. @bgcolor 1. 1. 1. 0.");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(text_of(c), "Version 1.2.3");
    EXPECT_EQ(c->b_patching_rect.x, 5);
    EXPECT_EQ(c->b_patching_rect.y, 5);
    // The same kind of box with a longer text, 35 characters against 13. Neither names a width, so
    // a default width would make the two equal; asking for more than double shows that each is
    // fitted to its own text and leaves room for differing letter widths.
    auto *longer = (t_jbox *)newobject_sprintf((t_object *)p.get(),
                                               "@zunclass comment @patching_position 5 40 @fixwidth 1 "
                                               "@text \"Version 1.2.3 of a much longer name\" @fontsize 11.6");
    ASSERT_NE(longer, nullptr);
    EXPECT_GT(c->b_patching_rect.width, 20);
    EXPECT_GT(longer->b_patching_rect.width, 2 * c->b_patching_rect.width) << "both fitted to their texts";
    EXPECT_FLOAT_EQ((float)c->b_fontsize, 11.6f);
    t_jrgba color{};
    object_attr_getcolor(jbox_get_textfield(c), gensym("textcolor"), &color);
    // 0.8 has no exact binary form, so the comparison is made in single precision. The alpha of 1
    // is exact and can be compared directly.
    EXPECT_FLOAT_EQ((float)color.red, 0.8f);
    EXPECT_EQ(color.alpha, 1);
}

TEST_F(Comment, EditedInPlaceTheTypingIsOneUndoableStep)
{
    Patcher p(patcher_json({comment_json("c", "old words", 120)}));
    t_jbox *c = box_of(p, "c");
    OffscreenView view(p, 400, 300);
    // The patcher is unlocked before editing starts, as box editing belongs to the unlocked state.
    view.set_locked(false);
    PatcherComponent &pc = view.component();
    pc.beginEditBox(c, nullptr);
    BoxComponent *edited = pc.getCurrentEditBox();
    ASSERT_NE(edited, nullptr);
    TextfieldTextEditor *editor = edited->getTextfieldComponent()->getTextEditor();
    ASSERT_NE(editor, nullptr);
    // With everything selected, the first key typed replaces "old words" and the rest follow it.
    editor->selectAll();
    // Each character goes in as its own key press, with the character given as the key's text as
    // well. That makes ten separate edits, including a comma and a space.
    for (char ch : std::string("new, words"))
        editor->keyPressed(juce::KeyPress(ch, 0, (juce::juce_wchar)ch));
    pc.endEditBox();
    // Ending the edit must put the new text into the same box. Had the box been replaced by a new
    // one, c would no longer be what the id finds.
    EXPECT_EQ(box_of(p, "c"), c);
    EXPECT_EQ(text_of(c), "new, words");
    auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(p);
    ASSERT_TRUE(jpatchercontroller_canundo(controller));
    // One undo has to take back all ten key presses. If each were a step of its own, the text
    // would still hold most of "new, words" here.
    jpatchercontroller_undo(controller);
    EXPECT_EQ(text_of(c), "old words");
}

} // namespace

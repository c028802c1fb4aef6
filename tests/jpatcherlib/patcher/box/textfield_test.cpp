// The text field of boxes: its buffer growing to exactly the text, changes
// reported once and only once the box is ready, the attributes the views
// hear of, creation without an owner, the layout's one line with an
// ellipsis, the empty last line counted while editing, a failed
// allocation that keeps the text, and measures that follow every change of
// what they depend on.
#include "jpatcherlib/patcher/box/textfield.h"
#include "jpatcherlib/patcher/box/textfield_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "console_capture.h"
#include "fresh_measure.h"
#include "paint_box.h"
#include "patcher_fixtures.h"
#include "text_box.h"

#include "atoms.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/messages/atombuf.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/text/jtextlayout.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_internal.h"
#include "jpatcherlib/patcher/box/jbox_save.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"

namespace {

// One text box in a patcher with a view that records what it is told.
struct Scene {
    // The members are built in the order they are declared, and each needs the ones above it: the
    // view and the box take the patcher, and the field is asked of the box. They are destroyed in
    // reverse, so the view goes before the patcher it watches.
    Patcher patcher{patcher_json({textbox_json("obj-1", 10, 10, "")})};
    RecordingView view{patcher};
    TextBox *box = (TextBox *)box_with_id(patcher, "obj-1");
    t_textfield *field = (t_textfield *)jbox_get_textfield(&box->box);
    // The text changes the views heard of (a change may resize the box too).
    long reported() const
    {
        // keys() returns a new vector on each call, so it is held in a local: begin and end must
        // come from the same one.
        std::vector<std::string> k = keys();
        return (long)std::count(k.begin(), k.end(), "textchanged");
    }
    std::vector<std::string> keys() const { return view.keys("boxnotify", box); }
};

// A field of its own for the box, not ready (its owner never set "ready").
t_textfield *unready_field(t_jbox *owner)
{
    // The owner is the single creation argument. The caller gets the field to itself and has to
    // free it, before the owner goes away.
    t_atom a;
    atom_setobj(&a, owner);
    return (t_textfield *)object_new_typed(gensym("nobox"), gensym("textfield"), 1, &a);
}

// Has the signature textfield_set_allocator expects; the size is ignored, so even the smallest
// request fails.
char *no_memory(long)
{
    return nullptr;
}

// Makes every allocation of text buffers fail while it lives.
struct NoMemory {
    // Setting an allocator returns the one it replaces, so this one initialiser both installs
    // no_memory and keeps what the destructor puts back. The object has to be a named local: a
    // temporary would restore the allocator at the end of its own statement.
    t_textfield_allocator previous = textfield_set_allocator(no_memory);
    ~NoMemory() { textfield_set_allocator(previous); }
};

} // namespace

// Capacity counts characters without the closing zero, so the bytes are one more in each case. 31
// characters still fit the 32 bytes a field starts with; 32 characters need 33 bytes, and the
// capacity becomes 32, with no rounding up.
TEST(Textfield, TheBufferGrowsToExactlyTheTextOnceItNoLongerFits)
{
    struct Case {
        size_t length;
        unsigned long capacity;
        long bytes;
    };
    const Case cases[] = {{0, 31, 32}, {31, 31, 32}, {32, 32, 33}, {100, 100, 101}};
    for (const Case &c : cases) {
        // A new scene for each case, because a buffer already grown by a longer text would hide
        // what the next length does.
        Scene s;
        ASSERT_NE(s.field, nullptr);
        EXPECT_EQ(textfield_settext(s.field, std::string(c.length, 'x').c_str()), 0);
        EXPECT_EQ(s.field->capacity, c.capacity) << c.length;
        EXPECT_EQ(sysmem_ptrsize(s.field->text), c.bytes) << c.length;
        EXPECT_EQ(std::string(s.field->text), std::string(c.length, 'x'));
    }
}

// The 6 characters of "middle" fit the first 31. Appending 40 makes 46 and prepending 6 more makes
// 52, so the buffer has to grow twice and ends at exactly 52. Each of the three calls counts as
// one change.
TEST(Textfield, AppendingAndPrependingGrowTheBufferToTheCombinedText)
{
    Scene s;
    textfield_settext(s.field, "middle");
    EXPECT_EQ(textfield_appendtext(s.field, std::string(40, 'z').c_str()), 0);
    EXPECT_EQ(textfield_prependtext(s.field, "start "), 0);
    EXPECT_EQ(std::string(s.field->text), "start middle" + std::string(40, 'z'));
    EXPECT_EQ(s.field->capacity, 52u);
    EXPECT_EQ(s.reported(), 3);
}

// Setting an equal text again is no change. The whole list of keys is compared, so a second report
// of another kind would fail here too.
TEST(Textfield, AChangeIsReportedOnceToTheViewsAndTheBoxAndNothingBeforeReady)
{
    Scene s;
    textfield_settext(s.field, "same");
    textfield_settext(s.field, "same");
    EXPECT_EQ(s.keys(), std::vector<std::string>{"textchanged"});
    EXPECT_EQ(s.box->textchanges, 1);

    // This second field has the same box as owner, so anything it reported would reach the same
    // view and raise the count above 1.
    t_textfield *own = unready_field(&s.box->box);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->ready, 0);
    textfield_settext(own, "quiet");
    textfield_appendtext(own, " still");
    object_attr_setlong((t_object *)own, gensym("wordwrap"), 0);
    EXPECT_EQ(s.reported(), 1);
    // Becoming ready does not replay the earlier quiet changes: the count goes from 1 to 2, for
    // "heard" alone.
    object_attr_setlong((t_object *)own, gensym("ready"), 1);
    textfield_settext(own, "heard");
    EXPECT_EQ(s.reported(), 2);
    // The box was only named as owner and did not take the field over, so it is freed here, while
    // the box still lives.
    object_free(own);
}

TEST(Textfield, OnlyAttributesTheViewsShowAreReported)
{
    struct Case {
        const char *attribute;
        bool reported;
    };
    const Case cases[] = {{"textcolor", true},       {"justification", true}, {"readonly", true},
                          {"emptytext", false},      {"selectallonedit", false}, {"autofixwidth", false},
                          {"editwhenunlocked", false}};
    for (const Case &c : cases) {
        Scene s;
        // Room for the colour's four components; the other attributes take one atom, and count
        // tells the setter how many are valid.
        t_atom values[4];
        long count = 1;
        if (std::string(c.attribute) == "textcolor") {
            for (int i = 0; i < 4; i++)
                atom_setfloat(values + i, 0.5);
            count = 4;
        } else if (std::string(c.attribute) == "emptytext") {
            atom_setsym(values, gensym("type here"));
        } else {
            // A fresh field already answers 1 for its justification, as the accessors' test
            // expects, so that case writes the value already there and still expects a report.
            // Unlike the text, the attribute is not compared with its old value first.
            atom_setlong(values, 1);
        }
        object_attr_setvalueof((t_object *)s.field, gensym(c.attribute), count, values);
        // An exact list is expected: one key that is the attribute's own name, or nothing at all.
        // A report sent twice, or a resize sent along with it, would fail.
        EXPECT_EQ(s.keys(), c.reported ? std::vector<std::string>{c.attribute} : std::vector<std::string>{})
            << c.attribute;
    }
}

TEST(Textfield, NoFieldIsMadeWithoutAnOwner)
{
    Scene s;
    // The owner is put second, behind a number, to show that only the first argument is looked at:
    // a valid owner further along does not help.
    t_atom args[2];
    atom_setlong(args, 5);
    atom_setobj(args + 1, &s.box->box);
    struct Case {
        long count;
        const t_atom *atoms;
    };
    for (const Case &c : {Case{0, nullptr}, Case{2, args}}) {
        // The capture has to exist before the creation call, since the message is posted while
        // that call runs.
        ConsoleCapture console;
        EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("textfield"), c.count, (t_atom *)c.atoms), nullptr);
        EXPECT_TRUE(console.contains(1, "textfield_new: first parameter needs to be the owner.")) << c.count;
    }
}

TEST(Textfield, TheTextOfTheCreationDictionaryIsSetWithoutAReport)
{
    Scene s;
    // The dictionary follows the owner as the second argument. The field does not take it over:
    // the test frees both, the field first.
    t_dictionary *d = dictionary_from_json(R"({"text": "from the file"})");
    t_atom args[2];
    atom_setobj(args, &s.box->box);
    atom_setobj(args + 1, d);
    auto *made = (t_textfield *)object_new_typed(gensym("nobox"), gensym("textfield"), 2, args);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->text, "from the file");
    // The field starts out not ready, so the text set during creation reaches no view.
    EXPECT_EQ(s.reported(), 0);
    object_free(made);
    object_free(d);
}

TEST(Textfield, AnEllipsisKeepsTheLayoutOnOneLineEvenWithWordWrap)
{
    struct Case {
        long wordwrap, useellipsis;
        bool one_line;
    };
    // Two lines or more come only from wrapping without an ellipsis. With both on, the ellipsis
    // wins; with both off, nothing wraps and the text runs on past the edge.
    const Case cases[] = {{1, 1, true}, {0, 1, true}, {0, 0, true}, {1, 0, false}};
    for (const Case &c : cases) {
        Scene s;
        textfield_settext(s.field, "many words that cannot fit on one line of a narrow box");
        object_attr_setlong((t_object *)s.field, gensym("wordwrap"), c.wordwrap);
        object_attr_setlong((t_object *)s.field, gensym("useellipsis"), c.useellipsis);
        // x, y, width and height: 60 wide, so the text has to wrap if it may, and 200 high, so
        // that height does not limit the lines.
        t_rect r = {10, 10, 60, 200};
        jbox_set_patching_rect(&s.box->box, &r);
        t_jtextlayout *layout = nullptr;
        // The layout is handed over to the caller, who destroys it at the end of each round. The
        // assertion keeps a null layout from being measured.
        ASSERT_EQ(textfield_newtextlayout(s.field, nullptr, &layout), 0);
        long lines = 0;
        // From character 0, with -1 meaning to the end. Only the line count is wanted, so the
        // width and height pointers are null.
        jtextlayout_measure(layout, 0, -1, 0, nullptr, nullptr, &lines);
        EXPECT_EQ(lines == 1, c.one_line) << c.wordwrap << c.useellipsis << " lines " << lines;
        jtextlayout_destroy(layout);
    }
}

TEST(Textfield, ALineBreakAtTheEndCountsAsALineOnlyWhileEditing)
{
    struct Case {
        const char *text;
        bool editing;
        long lines;
    };
    // Both kinds of line break are tried, since either can end a text. The last case shows that
    // editing alone adds no line.
    const Case cases[] = {{"abc\n", true, 2}, {"abc\r", true, 2}, {"abc\n", false, 1}, {"abc", true, 1}};
    for (const Case &c : cases) {
        Scene s;
        textfield_settext(s.field, c.text);
        // Editing follows from the view alone: any object turns it on and null turns it off. The
        // box serves as the view here because no real one is needed.
        textfield_seteditview(s.field, c.editing ? (t_object *)s.box : nullptr);
        EXPECT_EQ(s.field->isediting, c.editing ? 1 : 0);
        // The width goes in as the room to wrap in and comes back as the result. At 200 "abc"
        // cannot wrap, so only the line break can make a second line.
        double width = 200, height = 0, lw = 0, lh = 0;
        long lines = 0;
        textfield_getlayoutinfo(s.field, 1, &width, &height, &lines, &lw, &lh);
        EXPECT_EQ(lines, c.lines) << c.text << c.editing;
        // Each line is one "M" high, and the margins come round it.
        EXPECT_NEAR(height - 6, c.lines * (lh - 6), 1.0) << c.text << c.editing;
    }
}

TEST(Textfield, AFailedAllocationKeepsTheTextAndItsCapacity)
{
    struct Case {
        const char *operation;
        t_err (*run)(t_textfield *);
        t_err expected;
        const char *console;
    };
    // 40 characters, or a capacity of 200, go beyond the first 31, so each operation has to
    // allocate. settext has an error code and a message of its own; the others return -1, and a
    // null message means the console is not checked.
    const Case cases[] = {
        {"settext", [](t_textfield *x) { return textfield_settext(x, std::string(40, 'n').c_str()); }, -4,
         "textfield_settext: out of memory\n"},
        {"appendtext", [](t_textfield *x) { return textfield_appendtext(x, std::string(40, 'n').c_str()); }, -1,
         nullptr},
        {"prependtext", [](t_textfield *x) { return textfield_prependtext(x, std::string(40, 'n').c_str()); }, -1,
         nullptr},
        {"resizetextbuffer", [](t_textfield *x) { return textfield_resizetextbuffer(x, 200); }, -1, nullptr},
    };
    for (const Case &c : cases) {
        Scene s;
        textfield_settext(s.field, "kept");
        ConsoleCapture console;
        {
            // The inner block ends the failure before the checks, so that the same call can be run
            // again below with the real allocator.
            NoMemory failing;
            EXPECT_EQ(c.run(s.field), c.expected) << c.operation;
        }
        EXPECT_STREQ(textfield_getptr(s.field), "kept") << c.operation;
        // The larger capacity must not be recorded when the allocation failed: the next text would
        // then be written past the end of the old buffer.
        EXPECT_EQ(s.field->capacity, 31u) << c.operation;
        if (c.console) {
            EXPECT_TRUE(console.contains(1, c.console)) << c.operation;
        }
        // A later call with memory succeeds.
        EXPECT_EQ(c.run(s.field), 0) << c.operation;
    }
}

TEST(Textfield, TheAccessorsReadAndWriteTheFieldsAttributes)
{
    Scene s;
    t_object *tf = (t_object *)s.field;
    EXPECT_EQ(textfield_get_owner(tf), (t_object *)s.box);
    // The result starts as all zeros, so the red of 1 can only come from the getter.
    t_jrgba red = {1, 0, 0, 1}, got{};
    EXPECT_EQ(textfield_set_textcolor(tf, &red), 0);
    EXPECT_EQ(textfield_get_textcolor(tf, &got), 0);
    EXPECT_EQ(got.red, 1);
    EXPECT_EQ(got.green, 0);
    // The order is left, top, right, bottom. Four different values make a mix-up visible: the
    // right margin has to read 3.
    EXPECT_EQ(textfield_set_textmargins(tf, 1, 2, 3, 4), 0);
    double l = 0, t = 0, r = 0, b = 0;
    EXPECT_EQ(textfield_get_textmargins(tf, &l, &t, &r, &b), 0);
    EXPECT_EQ(r, 3);
    // Read before anything sets it, so this checks the default; the same goes for the
    // justification below.
    EXPECT_EQ(textfield_get_wantsreturn(tf), 1);
    textfield_set_wantsreturn(tf, 0);
    EXPECT_EQ(s.field->wantsreturn, 0);
    EXPECT_EQ(textfield_get_justification(tf), 1);
    textfield_set_emptytext(tf, gensym("type"));
    // Symbols are unique for each string, so comparing the pointers compares the names.
    EXPECT_EQ(textfield_get_emptytext(tf), gensym("type"));
}

// The font scale's setter, declared with the toolkit's own calls.
void jgraphics_setfontscale(double scale);

namespace {

// Gives the box an attribute of its own holding the value.
void own_attribute(t_jbox *b, const char *name, const char *type, t_atom value)
{
    // With no getter or setter given, the attribute keeps its value in itself instead of in a
    // field of the box.
    t_attr *attr = attribute_new(name, gensym(type), 0, nullptr, nullptr);
    // The attribute belongs to the box once added and is not freed here. These assertions leave
    // only this helper, so the calling test goes on after a failure.
    ASSERT_EQ(object_addattr((t_object *)b, (t_object *)attr), ERR_NONE);
    // Set through the box by name, and only after the attribute was added: earlier, the name would
    // find the class's attribute and change the box's own font field.
    ASSERT_EQ(object_attr_setvalueof((t_object *)b, gensym(name), 1, &value), ERR_NONE);
}

} // namespace

// Measures are remembered between calls; a change of anything they depend
// on must give what measuring from scratch gives, never the measure before.
TEST(Textfield, MeasuringAgainAfterAChangeGivesWhatAFreshMeasureGives)
{
    const char *text = "several words wrapped in a box of sixty";
    struct Case {
        const char *what;
        void (*change)(t_textfield *x, t_jbox *b);
        double width;
    };
    const Case cases[] = {
        {"text", [](t_textfield *x, t_jbox *) { textfield_settext(x, "other words wrapped in a box"); }, 60},
        {"font size",
         [](t_textfield *, t_jbox *b) { object_attr_setfloat((t_object *)b, gensym("fontsize"), 21); },
         60},
        {"font name",
         [](t_textfield *, t_jbox *b) { object_attr_setsym((t_object *)b, gensym("fontname"), gensym("Courier")); },
         60},
        {"font face", [](t_textfield *, t_jbox *b) { object_attr_setlong((t_object *)b, gensym("fontface"), 1); }, 60},
        {"underline", [](t_textfield *x, t_jbox *) { object_attr_setlong((t_object *)x, gensym("underline"), 1); }, 60},
        {"wrap", [](t_textfield *x, t_jbox *) { object_attr_setlong((t_object *)x, gensym("wordwrap"), 0); }, 60},
        {"width", [](t_textfield *, t_jbox *) {}, 130},
        {"font scale", [](t_textfield *, t_jbox *) { jgraphics_setfontscale(1.5); }, 60},
        {"native text", [](t_textfield *, t_jbox *) { jgraphics_setnativetextrendering(1); }, 60},
        // Attributes of the box's own shadow the box's font fields.
        {"own font size", [](t_textfield *, t_jbox *b) { own_attribute(b, "fontsize", "float64", F(27)); }, 60},
        {"own font name",
         [](t_textfield *, t_jbox *b) { own_attribute(b, "fontname", "symbol", S("Courier")); }, 60},
        {"own font face", [](t_textfield *, t_jbox *b) { own_attribute(b, "fontface", "char", L(3)); }, 60},
    };
    for (const Case &c : cases) {
        Scene s;
        textfield_settext(s.field, text);
        double width = 60, height = 0, lw = 0, lh = 0;
        long lines = 0;
        // This first measure is what gets remembered; without it the second call would have
        // nothing stale to give back.
        textfield_getlayoutinfo(s.field, 1, &width, &height, &lines, &lw, &lh);
        c.change(s.field, &s.box->box);
        // The first call has overwritten the width with its result, so it is set again before the
        // second. The "width" case changes nothing else: it asks for 130 after 60.
        width = c.width;
        height = 0;
        textfield_getlayoutinfo(s.field, 1, &width, &height, &lines, &lw, &lh);
        // Taken before the font scale and native rendering are put back, so that both measures see
        // the changed settings.
        Fresh f = measured_afresh(s.field, c.width);
        // These two settings are global and outlive the scene. They are reset in every round, or
        // the later cases and tests would be measured with them.
        jgraphics_setfontscale(1.0);
        jgraphics_setnativetextrendering(0);
        EXPECT_EQ(width, f.width) << c.what;
        EXPECT_EQ(height, f.height) << c.what;
        EXPECT_EQ(lines, f.lines) << c.what;
        EXPECT_EQ(lw, f.linewidth) << c.what;
        EXPECT_EQ(lh, f.lineheight) << c.what;
        // A save writes the lines the text takes at the box's own width.
        Fresh at_box = measured_afresh(s.field, s.box->box.b_patching_rect.width);
        // A single line is saved as 0 and only more are saved as their number: 1 gives 0, 3 gives
        // 3. Both sides are computed after the global settings were reset, so they agree on those.
        EXPECT_EQ(saved_linecount(&s.box->box), at_box.lines > 1 ? at_box.lines : 0) << c.what;
    }
}

// More measures than are remembered, of two texts at many widths in turn,
// give what measuring from scratch gives when they are asked again, out of
// their order and after others have pushed them out.
TEST(Textfield, ManyMeasuresAskedAgainGiveWhatAFreshMeasureGives)
{
    // One scene serves both rounds, because what is remembered has to survive from the first round
    // to the second.
    Scene s;
    const char *texts[] = {"several words wrapped in a box of sixty", "zunnosuchobject 1 2"};
    for (int round = 0; round < 2; round++) {
        for (const char *text : texts) {
            textfield_settext(s.field, text);
            // The first round goes up through all 300 widths, 40 to 339, for each text: 600
            // measures. The second goes down in steps of 7, from i = 299 to i = 5, which asks 43
            // widths again in another order.
            for (int i = round ? 299 : 0; round ? i >= 0 : i < 300; i += round ? -7 : 1) {
                double width = 40 + i, height = 0, lw = 0, lh = 0;
                long lines = 0;
                textfield_getlayoutinfo(s.field, 1, &width, &height, &lines, &lw, &lh);
                // The first round only fills the memory; the comparing is left to the second.
                if (round == 0)
                    continue;
                // The width is computed again from i, because the variable now holds the result.
                // As both texts are asked at the same widths, a measure found by width alone would
                // give the other text's numbers.
                Fresh f = measured_afresh(s.field, 40 + i);
                EXPECT_EQ(width, f.width) << text << " at " << 40 + i;
                EXPECT_EQ(height, f.height) << text << " at " << 40 + i;
                EXPECT_EQ(lines, f.lines) << text << " at " << 40 + i;
            }
        }
    }
}

// A field still to make is measured with the default attributes, and the
// last measure is remembered: measuring again after a change gives what the
// box's own field (with those attributes) gives for the same text.
TEST(Textfield, AFieldStillToMakeIsMeasuredAgainAfterAChange)
{
    const char *text = "several words wrapped in a box of sixty";
    struct Case {
        const char *what;
        const char *text;
        void (*change)(t_jbox *b);
        double width;
    };
    const Case cases[] = {
        {"nothing", text, [](t_jbox *) {}, 60},
        {"text", "other words wrapped in a box", [](t_jbox *) {}, 60},
        {"font size", text, [](t_jbox *b) { object_attr_setfloat((t_object *)b, gensym("fontsize"), 21); }, 60},
        {"font name", text,
         [](t_jbox *b) { object_attr_setsym((t_object *)b, gensym("fontname"), gensym("Courier")); }, 60},
        {"font face", text, [](t_jbox *b) { object_attr_setlong((t_object *)b, gensym("fontface"), 1); }, 60},
        {"width", text, [](t_jbox *) {}, 130},
        {"font scale", text, [](t_jbox *) { jgraphics_setfontscale(1.5); }, 60},
        {"native text", text, [](t_jbox *) { jgraphics_setnativetextrendering(1); }, 60},
        {"own font size", text, [](t_jbox *b) { own_attribute(b, "fontsize", "float64", F(27)); }, 60},
    };
    for (const Case &c : cases) {
        Scene s;
        t_object *owner = (t_object *)&s.box->box;
        // The places are width, height, an unused one, line width and line height. The line count
        // is a long and kept apart, so place 2 stays 0 in both vectors and they can be compared
        // whole.
        std::vector<double> got(5), want(5);
        long lines = 0, want_lines = 0;
        got[0] = 60;
        // Fills the remembered measure with the first text at 60; the "nothing" case then asks for
        // exactly the same again.
        textfield_getlayoutinfo_default(owner, text, 1, &got[0], &got[1], &lines, &got[3], &got[4]);
        c.change(&s.box->box);
        got = {c.width, 0, 0, 0, 0};
        textfield_getlayoutinfo_default(owner, c.text, 1, &got[0], &got[1], &lines, &got[3], &got[4]);
        // The box's own field gets the text only now, after both measures under test, so that its
        // change cannot disturb them.
        textfield_settext(s.field, c.text);
        want[0] = c.width;
        textfield_getlayoutinfo(s.field, 1, &want[0], &want[1], &want_lines, &want[3], &want[4]);
        // Only after both results are in, since each has to be measured under the changed
        // settings.
        jgraphics_setfontscale(1.0);
        jgraphics_setnativetextrendering(0);
        EXPECT_EQ(got, want) << c.what;
        EXPECT_EQ(lines, want_lines) << c.what;
    }
}

// A box with arguments keeps its unreplaced text, which is measured in
// place of the shown text when longer, even while its field is still to make.
TEST(Textfield, AFrozenTextLongerThanTheTextIsMeasured)
{
    const char *frozen = "a frozen text much longer than the text it stands for, over lines";
    Scene s;
    t_object *owner = (t_object *)&s.box->box;
    std::vector<double> before(5), got(5), want(5);
    long lines = 0, want_lines = 0;
    before[0] = got[0] = want[0] = 60;
    // Remembers a measure of "+ 1" without a frozen text. The same call is made again below, and
    // that measure must no longer be given.
    textfield_getlayoutinfo_default(owner, "+ 1", 1, &before[0], &before[1], &lines, &before[3], &before[4]);
    t_atom value;
    atom_setobj(&value, string_new(frozen));
    own_attribute(&s.box->box, "frozen_text", "object", value);
    textfield_getlayoutinfo_default(owner, "+ 1", 1, &got[0], &got[1], &lines, &got[3], &got[4]);
    // The expected numbers come from passing the frozen text itself: it is not longer than itself,
    // so the measure is the same whichever of the two is used.
    textfield_getlayoutinfo_default(owner, frozen, 1, &want[0], &want[1], &want_lines, &want[3], &want[4]);
    // At a width of 60 the short text needs less height, which shows that the two results being
    // equal is not just chance.
    EXPECT_GT(got[1], before[1]);
    EXPECT_EQ(got, want);
    EXPECT_EQ(lines, want_lines);
}

// A box whose field is still to make is measured in its box text: a text
// changed in place (one buffer, as many atoms) is measured anew.
TEST(Textfield, ABoxTextChangedInPlaceIsMeasuredAsWritten)
{
    Scene s;
    t_jbox *b = &s.box->box;
    // The field already made is put aside, and both the pointer and the state are changed, so that
    // the box looks like one whose field is still to make.
    t_object *made = b->b_textfield;
    b->b_textfield = nullptr;
    b->b_textfieldstate = JBOX_FIELD_PENDING;
    t_atom text[2] = {S("words"), F(1.5)};
    b->b_boxtext = atombuf_new(2, text);
    struct Case {
        t_atom second;
        const char *written;
    };
    // The first case repeats the value already there. The second changes only the number and keeps
    // its type, the others change the type too. A symbol with spaces is written in quotes, and the
    // quotes are measured.
    const Case cases[] = {{F(1.5), "words 1.5"}, {F(123456.5), "words 123456.5"}, {L(7), "words 7"},
                          {S("and many more words"), "words \"and many more words\""}};
    for (const Case &c : cases) {
        // The buffer's address and its count of 2 stay the same, so a check of those alone would
        // miss the change; the contents have to be compared.
        b->b_boxtext->a_argv[1] = c.second;
        std::vector<double> got(5), fresh(5);
        long lines = 0, fresh_lines = 0;
        got[0] = fresh[0] = 30;
        ASSERT_TRUE(jbox_textfield_layoutinfo(b, &got[0], &got[1], &lines, &got[3], &got[4]));
        textfield_getlayoutinfo_default((t_object *)b, c.written, 1, &fresh[0], &fresh[1], &fresh_lines, &fresh[3],
                                        &fresh[4]);
        EXPECT_EQ(got, fresh) << c.written;
        EXPECT_EQ(lines, fresh_lines) << c.written;
    }
    // The box gets its field and state back before the scene ends, so that it is taken down with
    // the field it was made with.
    b->b_textfieldstate = 0;
    b->b_textfield = made;
}

// The box's rectangle follows a change of its font size as it would for a
// box made with that size.
TEST(Textfield, ABoxRefitsToItsTextAfterItsFontSizeChanges)
{
    Scene s;
    textfield_settext(s.field, "words that wrap");
    // Brings the rectangle up to date with the text first, so that the height before is a fitted
    // one and not the height from the patcher's file.
    jbox_validaterects(&s.box->box);
    t_rect before{};
    jbox_get_patching_rect(&s.box->box, &before);
    object_attr_setfloat((t_object *)&s.box->box, gensym("fontsize"), 30);
    t_rect after{};
    // No call to validate comes in between: after the font size changes, reading the rectangle has
    // to give the new fit by itself.
    jbox_get_patching_rect(&s.box->box, &after);
    Fresh f = measured_afresh(s.field, after.width);
    EXPECT_GT(after.height, before.height);
    // The box takes the height of its text but is at least one line high. The fresh measure uses
    // the width after the change, since the wrapping depends on it.
    EXPECT_EQ(after.height, std::max(f.height, f.lineheight));
}

// The modal text dialogs through the dialog service's scripted answers: the
// text prompt's kept text across OK and Cancel, and the box editor, which
// opens only beside a box its view shows and hands out a copy of the text.
#include "core/shell/dialogs/jdialog.h"

#include <gtest/gtest.h>

#include <string>

#include "core/kernel/memory/sysmem.h"
#include "core/shell/dialogs/dialog.h"
#include "console_capture.h"
#include "offscreen_view.h"
#include "paint_box.h"
#include "patcher_fixtures.h"

namespace {

class JdialogTest : public ::testing::Test {
protected:
    void TearDown() override { dialog_script_clear(); }
};

TEST_F(JdialogTest, ACancelledPromptGivesNothingAndTheLastOkTextStaysValid)
{
    dialog_script_text("first");
    char *text = nullptr;
    ASSERT_EQ(jdialog_showtext("Name?", "default", 0, &text), 1);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "first");
    const char *kept = text;
    dialog_script_text(nullptr);
    EXPECT_EQ(jdialog_showtext("Name?", "default", 0, &text), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_STREQ(kept, "first");
    // Without a script or a display: OK with the default text, on the console.
    ConsoleCapture cap;
    ASSERT_EQ(jdialog_showtext("Name?", "fallback", 0, &text), 1);
    EXPECT_STREQ(text, "fallback");
    EXPECT_TRUE(cap.contains(0, "Name?: fallback [OK]"));
}

TEST_F(JdialogTest, TheBoxEditorOpensOnlyBesideAShownBoxAndHandsOutACopy)
{
    Patcher patcher{patcher_json({paintbox_json("obj-1", 10, 10, 60, 20)})};
    auto *box = (t_object *)jpatcher_get_firstobject(patcher);
    ASSERT_NE(box, nullptr);
    char *out = (char *)"untouched";
    dialog_script_text("never used");
    EXPECT_EQ(jdialog_boxeditorwindow(box, nullptr, "Text", "old", 0, &out), -1);   // no view yet
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(dialog_script_clear(), 1);   // nothing was asked

    OffscreenView view{patcher, 400, 300};
    dialog_script_text("new text");
    ASSERT_EQ(jdialog_boxeditorwindow(box, nullptr, "Text", "old", 0, &out), 0);   // the first view
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "new text");
    sysmem_freeptr(out);
    dialog_script_text(nullptr);
    EXPECT_EQ(jdialog_boxeditorwindow(box, view, "Text", "old", 1, &out), -1);
    EXPECT_EQ(out, nullptr);
    dialog_script_text("no out argument");
    EXPECT_EQ(jdialog_boxeditorwindow(box, view, "Text", "old", 0, nullptr), 0);
    EXPECT_EQ(jdialog_boxeditorwindow(nullptr, view, "Text", "old", 0, &out), -1);
}

} // namespace

// The answers file that tests of the whole program script the program's
// questions with: buttons by title, text dialogs answered or cancelled, file
// dialogs given a path, each kind taking its own lines in order, lines added
// while the program runs, and what happens without a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/files/io/filedialog.h"
#include "core/files/io/filedialog_seam.h"
#include "core/files/paths/path.h"
#include "core/kernel/memory/sysmem.h"
#include "core/shell/dialogs/advise.h"
#include "core/shell/dialogs/dialog.h"
#include "core/shell/dialogs/dialog_answers_internal.h"
#include "console_capture.h"
#include "own_folder.h"
#include "seam_scope.h"

namespace {

class DialogAnswers : public OwnFolder {
protected:
    void SetUp() override
    {
        OwnFolder::SetUp();
        file = root + "/answers.txt";
        setenv("ZUN_DIALOG_ANSWERS", file.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("ZUN_DIALOG_ANSWERS");
        dialog_script_clear();
    }
    void add(const std::string &lines) { std::ofstream(file, std::ios::app) << lines; }

    // The text dialog's answer: "OK:text" or "Cancel".
    static std::string text_answer(const char *initial)
    {
        t_dialog_textrequest r = {DIALOG_TEXT, "Name", initial, nullptr, 0};
        char *text = nullptr;
        long ok = dialog_edittext(&r, &text);
        std::string answer = ok ? "OK:" + std::string(text ? text : "(null)") : text ? "Cancel with text" : "Cancel";
        sysmem_freeptr(text);
        return answer;
    }

    std::string file;
};

TEST_F(DialogAnswers, EachKindTakesItsOwnLinesInOrder)
{
    add("# a comment, then a blank line\n\n"
        "text first name\n"
        "button Don't Save\n"
        "cancel text\n"
        "button Cancel\n"
        "text\n");
    EXPECT_EQ(text_answer("x"), "OK:first name");
    // The save question's buttons: Save 1, Don't Save 2, Cancel 3.
    t_dialog_request save = {DIALOG_SAVECHANGES, "Save?", nullptr, {"Save", "Don't Save", "Cancel"}, 1, 3, nullptr};
    EXPECT_EQ(dialog_ask(&save), 2);
    EXPECT_EQ(text_answer("x"), "Cancel");
    EXPECT_EQ(dialog_ask(&save), 3);
    EXPECT_EQ(text_answer("x"), "OK:");
    // All taken: the questions go on as without a file (no display here:
    // the default answers, text dialogs take their default text).
    EXPECT_EQ(dialog_ask(&save), 1);
    EXPECT_EQ(text_answer("kept"), "OK:kept");
}

TEST_F(DialogAnswers, AButtonTheQuestionLacksGivesItsDefaultAndLinesAddedLaterCount)
{
    add("button Maybe\n");
    t_dialog_request r = {DIALOG_ALERT, "Go on?", nullptr, {"Yes", "Cancel", "No"}, 1, 2, nullptr};
    EXPECT_EQ(dialog_ask(&r), 1);
    add("button No\n");
    ConsoleCapture cap;
    EXPECT_EQ(dialog_ask(&r), 3);
    EXPECT_TRUE(cap.contains(0, "Go on? [No]"));
    // advise's three-button form maps the alert's "No" to its answer 2.
    add("button No\n");
    EXPECT_EQ(advise("Go on?"), 2);
}

TEST_F(DialogAnswers, InProcessScriptsComeFirstAndTheOldTextQuestionReadsTheFile)
{
    add("text from the file\n");
    dialog_script_text("scripted");
    char out[64];
    EXPECT_EQ(dialog_asktext("Skin", "", out, sizeof out), 1);
    EXPECT_STREQ(out, "scripted");
    EXPECT_EQ(dialog_asktext("Skin", "", out, sizeof out), 1);
    EXPECT_STREQ(out, "from the file");
    // Without an answer the old question is still posted and cancelled.
    EXPECT_EQ(dialog_asktext("Skin", "", out, sizeof out), 0);
}

TEST_F(DialogAnswers, FileDialogsTakeAPathOrACancelOfTheirKind)
{
    std::string folder = root + "/docs";
    mkdir(folder.c_str(), 0755);
    std::ofstream(folder + "/a.json") << "{}";
    add("cancel save\n"
        "open " + folder + "/a.json\n"
        "save " + folder + "/new.zunpat\n"
        "save /no/such/folder/x.zunpat\n");
    SeamScope<t_filedialog_seam> scope(filedialog_seam_install, *dialog_answers_filedialogs(nullptr));
    char name[MAX_FILENAME_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    ASSERT_EQ(open_dialog(name, &path, &type, nullptr, 0), 0);
    EXPECT_STREQ(name, "a.json");
    char full[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(path, name, full), 0);
    EXPECT_NE(std::string(full).find("/docs/a.json"), std::string::npos) << full;
    // The save dialogs: the first is cancelled, the second gets the new file.
    snprintf(name, sizeof name, "Untitled.zunpat");
    EXPECT_EQ(saveasdialog_extended(name, &path, &type, nullptr, 0), 1);
    EXPECT_EQ(saveasdialog_extended(name, &path, &type, nullptr, 0), 0);
    EXPECT_STREQ(name, "new.zunpat");
    ConsoleCapture cap;
    EXPECT_EQ(saveasdialog_extended(name, &path, &type, nullptr, 0), 1);
    EXPECT_TRUE(cap.mentions(1, "/no/such/folder/x.zunpat")) << cap.last_text();
    // None left and no display: cancelled.
    EXPECT_EQ(open_dialog(name, &path, &type, nullptr, 0), -1);
}

TEST(DialogAnswersUnset, NoFileNoAnswersAndTheDisplaysDialogsStay)
{
    unsetenv("ZUN_DIALOG_ANSWERS");
    const char *fits[] = {"button", nullptr};
    EXPECT_FALSE(dialog_answers_take(fits, nullptr, nullptr));
    EXPECT_EQ(dialog_answers_filedialogs(nullptr), nullptr);
    t_filedialog_seam display{};
    EXPECT_EQ(dialog_answers_filedialogs(&display), &display);
}

} // namespace

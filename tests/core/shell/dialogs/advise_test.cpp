// Alerts through the dialog service: the question alert's button mapping and
// its two-button form, the save question of a window, the standard alert's
// buttons, long texts, and the console line and default answer of a run
// without a display.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/dialogs/advise.h"
#include "core/shell/dialogs/dialog.h"
#include "console_capture.h"

namespace {

// A window with a system window of its own answers "getsyswind".
struct Window {
    t_object ob;
};

void *window_getsyswind(Window *x)
{
    return x;
}

t_object *window_new(bool with_syswind)
{
    static t_class *plain = [] {
        t_class *k = class_new("advisetest_plain", nullptr, nullptr, sizeof(Window), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    static t_class *sheet = [] {
        t_class *k = class_new("advisetest_sheet", nullptr, nullptr, sizeof(Window), nullptr, 0);
        class_addmethod(k, (method)window_getsyswind, "getsyswind", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return (t_object *)object_alloc(with_syswind ? sheet : plain);
}

class AdviseTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        dialog_script_clear();
        g_zun_advise_nocancel = 0;
    }
    // The answer to a question after scripting the button chosen.
    long answered(long button, const std::function<long()> &ask)
    {
        dialog_script(button);
        return ask();
    }
};

TEST_F(AdviseTest, TheQuestionAlertAnswersYesNoOrCancel)
{
    // The alert's items are yes, cancel, no; the answers yes, no, cancel.
    auto question = [] { return advise("Save changes to %s?", "patch"); };
    EXPECT_EQ(answered(1, question), 1);
    EXPECT_EQ(answered(2, question), 3);
    EXPECT_EQ(answered(3, question), 2);
    // With no Cancel for the next question only.
    wind_nocancel();
    EXPECT_EQ(answered(2, question), 2);
    EXPECT_EQ(answered(2, question), 3);
}

TEST_F(AdviseTest, TheSaveQuestionNeedsAWindowWithASystemWindow)
{
    t_object *sheet = window_new(true);
    t_object *plain = window_new(false);
    EXPECT_EQ(answered(2, [&] { return wind_advise(sheet, "Save %s?", "a"); }), 2);   // Don't Save
    EXPECT_EQ(answered(3, [&] { return wind_advise(sheet, "Save %s?", "a"); }), 3);   // Cancel
    EXPECT_EQ(answered(2, [&] { return wind_advise(plain, "Save %s?", "a"); }), 3);   // the question alert's Cancel
    object_free(sheet);
    object_free(plain);
}

TEST_F(AdviseTest, TheStandardAlertHasTheButtonsItIsGiven)
{
    struct Case {
        const char *cancel;
        const char *other;
        long scripted;
        long answer;
    };
    const Case cases[] = {
        {nullptr, nullptr, 2, 1},   // no cancel button: the default instead
        {"", nullptr, 2, 2},        // an empty title still makes "Cancel"
        {nullptr, "", 3, 1},        // an empty other title makes none
        {nullptr, "Revert", 3, 3},
    };
    for (const Case &c : cases) {
        dialog_script(c.scripted);
        EXPECT_EQ(advise_explain("Message", nullptr, nullptr, c.cancel, c.other), c.answer);
    }
    EXPECT_EQ(advise_explain(nullptr, "explanation", "OK", nullptr, nullptr), 0);
}

TEST_F(AdviseTest, WithoutADisplayAnAlertIsAConsoleLineAndItsDefault)
{
    ConsoleCapture console;
    long asked = dialog_askedcount();
    EXPECT_EQ(advise_explain("Stack overflow.", "Objects are looped.", "OK", "", nullptr), 1);
    EXPECT_EQ(advise("Save %s?", "x"), 1);
    EXPECT_EQ(dialog_askedcount(), asked + 2);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"Stack overflow.: Objects are looped. [OK]", "Save x? [Yes]"}));

    console.clear();
    advise("%s", std::string(400, 'a').c_str());
    ASSERT_EQ(console.count(), 1u);
    EXPECT_EQ(console.last_text(), std::string(ADVISE_MAXLEN, 'a') + " [Yes]");
}

TEST_F(AdviseTest, TheDisplaysDialogsAnswerWhenInstalled)
{
    t_dialog_backend previous = dialog_setbackend([](const t_dialog_request *r) -> long {
        return r->d_kind == DIALOG_SAVECHANGES ? 2 : 0;   // 0: cannot show it
    });
    t_object *sheet = window_new(true);
    EXPECT_EQ(wind_advise(sheet, "Save?"), 2);
    EXPECT_EQ(advise("Go on?"), 1);   // not shown: the default
    dialog_setbackend(previous);
    object_free(sheet);
}

} // namespace

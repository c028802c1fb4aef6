// The label cell with a recording client: values with a unit shown, typed
// and picked from the unit menu (more atoms than room, no unit to keep,
// nothing typed); numbers dragged up and down, a refusing client's limit
// holding; texts stored as one symbol or parsed; the "choose" button's
// folder and file answers from the dialog service (a file by its name only
// when its name finds that very file on the search path), the "edit"
// button's window; editing only where the client allows it; the button's
// font.
#include "jpatcherlib/views/dataview/LabelCustomComponent.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "cell_fixture.h"
#include "core/files/io/filedialog_seam.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/views/dataview/tablecells.h"
#include "mouse_events.h"
#include "seam_scope.h"
#include "test_folder.h"
#include "toolkit_loop.h"

namespace {

using Label = LabelCustomComponent;

// An edit of the label ending with the text, as the user's would.
void type(Label &cell, const char *text)
{
    cell.getLabel().setText(juce::String::fromUTF8(text), true);
}

TEST(LabelCell, ValuesWithAUnitShowTheValuesAndSendTheTypedOnesWithTheUnit)
{
    CellTable t(2, Label::OPTION_UNITS);
    t.row.value = {L(4), S("ticks")};
    t.refresh();
    Label &cell = t.cell<Label>();
    EXPECT_EQ(cell.getLabel().getText(), "4");
    type(cell, "8");
    EXPECT_EQ(t.sent(), (Lines{"begin", "value L:8 S:ticks", "end"}));

    // The unit menu: the chosen unit replaces the last value.
    t.row.units = {S("ms"), S("ticks"), S("bars")};
    int shown = 0;
    tablecell_setmenuhook([&](juce::PopupMenu &menu, const juce::PopupMenu::Options &) {
        shown = menu.getNumItems();
        return 3;
    });
    cell.mouseDown(mouse_event(cell, {90, 10}, {}));
    tablecell_setmenuhook(nullptr);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(t.sent(), (Lines{"selected", "begin", "value L:4 S:bars", "end"}));

    struct Case {
        const char *what;
        std::vector<t_atom> value;
        const char *typed;
        Lines sent;
    };
    const Case cases[] = {
        {"more atoms than room: all of them and the unit", {L(1), S("ms")},
         "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17",
         {"begin", "value L:1 L:2 L:3 L:4 L:5 L:6 L:7 L:8 L:9 L:10 L:11 L:12 L:13 L:14 L:15 L:16 L:17 S:ms", "end"}},
        {"no value to keep: the typed ones alone", {}, "8 9", {"begin", "value L:8 L:9", "end"}},
        {"nothing typed: no value, still framed", {L(4), S("ticks")}, "", {"begin", "end"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        t.row.value = k.value;
        type(cell, k.typed);
        EXPECT_EQ(t.sent(), k.sent);
    }
}

TEST(LabelCell, DraggedNumbersMoveByTheDragAndStopAtTheClientsLimit)
{
    struct Case {
        const char *what;
        long options;
        t_atom start;
        double highest;
        std::vector<float> to;   // the pointer's y, pressed at 10
        Lines sent;
    };
    const Case cases[] = {
        {"float, 25 up", Label::OPTION_FLOAT, F(1), 1e30, {-15}, {"value F:1.25"}},
        {"float, 50 up then 75 down", Label::OPTION_FLOAT, F(1), 1e30, {-40, 35}, {"value F:1.5", "value F:0.75"}},
        {"integer, 25 up", Label::OPTION_INTEGER, L(10), 1e30, {-15}, {"value L:35"}},
        {"integer wins over float", Label::OPTION_INTEGER | Label::OPTION_FLOAT, L(10), 1e30, {35}, {"value L:-15"}},
        {"refused at 12, then 1 down", Label::OPTION_INTEGER, L(10), 12, {-15, -14}, {"value L:35", "value L:11"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        CellTable t(2, k.options);
        t.row.value = {k.start};
        t.row.stores = true;
        t.row.highest = k.highest;
        t.refresh();
        BoxyLabel &label = t.cell<Label>().getLabel();
        Click drag(label);
        drag.press({5, 10});
        for (float y : k.to)
            drag.drag({5, y});
        drag.release();
        Lines expected = {"selected", "begin"};
        expected.insert(expected.end(), k.sent.begin(), k.sent.end());
        expected.push_back("end");
        EXPECT_EQ(t.sent(), expected);
        EXPECT_FALSE(label.isDragging());
    }
}

TEST(LabelCell, TextsGoAsOneSymbolOnlyWithTheOption)
{
    struct Case {
        long options;
        const char *sent;
    };
    for (const Case &k : {Case{Label::OPTION_ONESYMBOL, "value S:two words"}, Case{0, "value S:two S:words"}}) {
        CellTable t(2, k.options);
        type(t.cell<Label>(), "two words");
        EXPECT_EQ(t.sent(), (Lines{"begin", k.sent, "end"}));
    }
}

TEST(LabelCell, OnlyACellTheClientCallsEditableOpensItsEditor)
{
    for (long editable : {0L, 1L}) {
        SCOPED_TRACE(editable);
        CellTable t(2, Label::OPTION_NODOUBLECLICK);
        t.row.editable = editable;
        Label &cell = t.cell<Label>();
        EXPECT_FALSE(cell.getLabel().isEditableOnDoubleClick());
        EXPECT_TRUE(cell.returnKeyPressed());
        EXPECT_EQ(cell.getLabel().isBeingEdited(), editable != 0);
        EXPECT_EQ(cell.returnKeyPressed(), !editable) << "Return while editing is the editor's";
        cell.getLabel().hideEditor(true);
    }
}

TEST(LabelCell, TheButtonsFontIsBoldAndSixTenthsOfItsHeightUpToFifteen)
{
    struct Case {
        int height;
        float font;
    };
    for (const Case &k : {Case{20, 12}, Case{25, 15}, Case{40, 15}}) {
        BoxyTextButton b("choose", "");
        b.setSize(60, k.height);
        EXPECT_FLOAT_EQ(b.getFont().getHeight(), k.font) << k.height;
        EXPECT_TRUE(b.getFont().isBold());
    }
}

class LabelCellButton : public TestFolder {};

TEST_F(LabelCellButton, ChooseTakesAFolderForTheFolderTypeElseAFile)
{
    constexpr long choose = Label::OPTION_BUTTON | Label::OPTION_CHOOSE;
    char folder[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_topathname(rootid, "", folder), 0);
    {
        CellTable t(2, choose | Label::OPTION_ONESYMBOL);
        t.row.types = {0x666f6c64};   // 'fold'
        Label &cell = t.cell<Label>();
        ASSERT_NE(cell.getButton(), nullptr);
        EXPECT_EQ(cell.getButtonWidth(), 60);
        filedialog_script(FILEDIALOG_FOLDER, "", rootid, -1);
        cell.buttonClicked(cell.getButton());
        EXPECT_EQ(t.sent(), (Lines{"begin", std::string("value S:") + folder, "end"}));
        // Cancelled: nothing.
        filedialog_script(FILEDIALOG_FOLDER, nullptr, 0, -1);
        cell.buttonClicked(cell.getButton());
        EXPECT_EQ(t.sent(), Lines{});
    }
    // A file the search path does not find by its name is kept by its path.
    CellTable t(2, choose | Label::OPTION_ONESYMBOL);
    t.row.types = {0x54455854};   // 'TEXT'
    FILE *f = fopen((root + "/nowhere-else.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    filedialog_script(FILEDIALOG_OPEN, "nowhere-else.txt", rootid, -1);
    t.cell<Label>().buttonClicked(t.cell<Label>().getButton());
    EXPECT_EQ(t.sent(), (Lines{"begin", std::string("value S:") + folder + "/nowhere-else.txt", "end"}));

    // On the search path the file goes by its name; a file of that name in
    // another folder is not the one the name finds, and keeps its path.
    path_addsearchpath(rootid, 0);
    const std::string other = root + "/other";
    mkdir(other.c_str(), 0755);
    fclose(fopen((other + "/nowhere-else.txt").c_str(), "w"));
    char name[MAX_FILENAME_CHARS];
    short otherid = 0;
    ASSERT_EQ(path_frompathname(other.c_str(), &otherid, name), 0);
    char otherpath[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_topathname(otherid, "nowhere-else.txt", otherpath), 0);
    filedialog_script(FILEDIALOG_OPEN, "nowhere-else.txt", rootid, -1);
    filedialog_script(FILEDIALOG_OPEN, "nowhere-else.txt", otherid, -1);
    t.cell<Label>().buttonClicked(t.cell<Label>().getButton());
    t.cell<Label>().buttonClicked(t.cell<Label>().getButton());
    path_removepath(rootid);
    EXPECT_EQ(t.sent(), (Lines{"begin", "value S:nowhere-else.txt", "end", "begin",
                               std::string("value S:") + otherpath, "end"}));
    filedialog_script_clear();
}

TEST(LabelCell, EditOpensTheDialogServicesWindowWithTheTextAndTheCellsDescription)
{
    static std::string seen;
    static long answer = 1;
    t_shell_seam shell = shell_seam();
    shell.edittext = [](void *place, const char *text, const char *label, long flags, char **out) -> long {
        seen = std::string(text) + "|" + label + "|" + std::to_string(flags) + (place ? "|placed" : "");
        if (answer == 1) {
            *out = (char *)sysmem_newptr(16);
            strcpy(*out, "new text");
        }
        return answer;
    };
    SeamScope<t_shell_seam> scope(shell_seam_install, shell);
    CellTable t(2, Label::OPTION_BUTTON | Label::OPTION_EDIT);
    t.row.text = "old";
    t.row.description = "About it";
    t.refresh();
    Label &cell = t.cell<Label>();
    EXPECT_EQ(cell.getButtonWidth(), 35);
    cell.buttonClicked(cell.getButton());
    EXPECT_EQ(seen, "old|About it|0|placed") << "Return makes a new line";
    EXPECT_EQ(t.sent(), (Lines{"begin", "value S:new S:text", "end"}));
    answer = 0;
    cell.buttonClicked(cell.getButton());
    EXPECT_EQ(t.sent(), Lines{}) << "cancelled";
    answer = 1;
    // "view", and "edit" beside it, do nothing.
    CellTable view(2, Label::OPTION_BUTTON | Label::OPTION_VIEW | Label::OPTION_EDIT);
    seen.clear();
    view.cell<Label>().buttonClicked(view.cell<Label>().getButton());
    EXPECT_EQ(seen, "");
    EXPECT_EQ(view.sent(), Lines{});
}

} // namespace

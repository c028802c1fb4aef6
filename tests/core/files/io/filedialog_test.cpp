// File dialogs: scripted and headless answers, where dialogs open and what
// they remember (also from one run to the next), save-dialog formats, and
// type lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bound_symbol.h"
#include "console_capture.h"
#include "file_tree.h"
#include "test_folder.h"
#include "core/files/io/filedialog.h"
#include "core/files/io/filedialog_seam.h"
#include "core/files/io/filetype.h"
#include "core/files/io/textpreferences.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

constexpr t_fourcc k_text = FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc k_binary = FOURCC('z', 'u', 'n', 'b');

// What the display's dialog was asked, and how it answers.
struct Display {
    // One entry for each dialog that reaches the display, in order. Scripted answers do not appear
    // here.
    std::vector<short> folders;
    // The format descriptions of each dialog joined with "|"; an empty string means no formats
    // were offered.
    std::vector<std::string> menus;
    long pick_type = 0;           // save: the menu entry of this type (0: the first)
    short answer_path = 0;
    std::string answer_name;
} s_display;

// Stands in for all three kinds of dialog: notes what was asked, then answers from s_display. If
// no format has the type pick_type, a_format stays as the caller set it, which the save test
// relies on to get the first entry.
long display_dialog(const t_filedialog_request *r, t_filedialog_answer *a)
{
    s_display.folders.push_back(r->r_folder);
    std::string menu;
    for (long i = 0; i < r->r_nformats; i++)
        menu += std::string(i ? "|" : "") + r->r_formats[i].description->s_name;
    s_display.menus.push_back(menu);
    a->a_path = s_display.answer_path;
    strcpy(a->a_name, s_display.answer_name.c_str());
    for (long i = 0; i < r->r_nformats; i++)
        if (r->r_formats[i].type == s_display.pick_type) {
            a->a_format = i;
            break;
        }
    return FILEDIALOG_CHOSEN;
}

class Dialogs : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        fileformat_init();
        // Installing null means there is no display. The call returns the seam that was in place,
        // which TearDown puts back.
        saved = filedialog_seam_install(nullptr);
        s_display = Display{};
        dialog_setkey(0);
        make_dirs(root + "/docs");
        write_text(root + "/docs/notes.txt", "some notes");
        docs = folder_id(root + "/docs");
    }
    void TearDown() override
    {
        // Drops scripted answers that a test left unused, so they cannot answer a dialog of the
        // next test.
        filedialog_script_clear();
        filedialog_seam_install(saved);
        dialog_setkey(0);
    }
    void with_display()
    {
        // Static because the seam is installed by pointer and has to outlive this function.
        static const t_filedialog_seam display = {display_dialog, display_dialog, display_dialog};
        filedialog_seam_install(&display);
    }

    const t_filedialog_seam *saved = nullptr;
    short docs = 0;
};

} // namespace

TEST_F(Dialogs, AScriptedOpenDialogReturnsTheFileAndRemembersItsFolder)
{
    filedialog_script(FILEDIALOG_OPEN, "notes.txt", docs, -1);
    char name[MAX_FILENAME_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    ASSERT_EQ(open_dialog(name, &path, &type, &k_text, 1), 0);
    EXPECT_STREQ(name, "notes.txt");
    EXPECT_EQ(path, docs);
    EXPECT_EQ(type, k_text);
    // Choosing a file stores its folder under the file's type, here k_text.
    short remembered = 0;
    ASSERT_EQ(fileutils_getdialogpath(k_text, &remembered), 0);
    EXPECT_EQ(remembered, docs);

    // The next dialog for text files opens there.
    with_display();
    s_display.answer_path = docs;
    s_display.answer_name = "notes.txt";
    ASSERT_EQ(open_dialog(name, &path, &type, &k_text, 1), 0);
    // Only one entry, since the first dialog was answered by the script with no display installed.
    EXPECT_EQ(s_display.folders, std::vector<short>{docs});
}

TEST_F(Dialogs, WithoutADisplayOrAScriptedAnswerTheDialogIsCancelledWithAConsoleLine)
{
    // The name, path and type start with marker values, to show that a cancelled dialog leaves
    // them alone.
    char name[MAX_FILENAME_CHARS] = "untouched";
    short path = 99;
    t_fourcc type = 7;
    ConsoleCapture cap;
    EXPECT_EQ(open_dialog(name, &path, &type, nullptr, 0), -1);
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(path, 99);
    EXPECT_EQ(getfolder(&path), -1);
    // A cancelled save dialog returns 1, while the open and folder dialogs return -1.
    EXPECT_EQ(saveas_dialog(name, &path, nullptr), 1);
    // The prompt takes the place of "Open" in the console line. It stays set until it is cleared
    // with null below.
    open_promptset("Pick a sound");
    EXPECT_EQ(open_dialog(name, &path, &type, nullptr, 0), -1);
    open_promptset(nullptr);
    EXPECT_EQ(cap.texts(0), (std::vector<std::string>{"Open: no display to ask on: cancelled",
                                                      "Choose Folder: no display to ask on: cancelled",
                                                      "Save As: no display to ask on: cancelled",
                                                      "Pick a sound: no display to ask on: cancelled"}));
    // A scripted "cancel" is a cancel too.
    filedialog_script(FILEDIALOG_FOLDER, nullptr, 0, -1);
    EXPECT_EQ(getfolder(&path), -1);
}

TEST_F(Dialogs, AnAnswerThatNamesMoreThanOneItemIsRefused)
{
    // The name has a path separator and would lead out of docs, so the answer is refused as a
    // whole and the open dialog returns -1.
    filedialog_script(FILEDIALOG_OPEN, "../notes.txt", docs, -1);
    char name[MAX_FILENAME_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    ConsoleCapture cap;
    EXPECT_EQ(open_dialog(name, &path, &type, nullptr, 0), -1);
    EXPECT_TRUE(cap.contains(1, "Open: the dialog answered no usable file"));
}

TEST_F(Dialogs, OneShotFoldersAreUsedOnce)
{
    with_display();
    make_dirs(root + "/elsewhere");
    short elsewhere = folder_id(root + "/elsewhere");
    s_display.answer_path = docs;
    s_display.answer_name = "notes.txt";
    // Remembers folders under a key of its own, as these dialogs pass no type list. TearDown sets
    // the key back to 0.
    dialog_setkey(FOURCC('o', 't', 's', 't'));
    char name[MAX_FILENAME_CHARS];
    short path = 0;
    t_fourcc type = 0;
    opendialog_pathset(elsewhere);
    open_dialog(name, &path, &type, nullptr, 0);
    open_dialog(name, &path, &type, nullptr, 0);
    // The first in the folder set, the second where the first was left.
    EXPECT_EQ(s_display.folders, (std::vector<short>{elsewhere, docs}));

    s_display.folders.clear();
    // Without the force argument the folder is ignored, so this dialog opens in docs, where the
    // last one was left; the forced call below opens in elsewhere.
    saveasdialog_pathset(elsewhere, 0);      // not forced, and the setting is off
    strcpy(name, "new.txt");
    saveas_dialog(name, &path, nullptr);
    saveasdialog_pathset(elsewhere, 1);
    // Set again because the previous dialog wrote its answer, "notes.txt", into name.
    strcpy(name, "new.txt");
    saveas_dialog(name, &path, nullptr);
    EXPECT_EQ(s_display.folders, (std::vector<short>{docs, elsewhere}));
}

TEST_F(Dialogs, ThePatcherSaveDialogReportsBinaryOrText)
{
    with_display();
    s_display.answer_path = docs;
    s_display.answer_name = "mine.pat";
    char name[MAX_FILENAME_CHARS] = "mine.pat";
    short path = 0;
    // Starts at -1, which is neither of the two answers: 2 for the binary entry and 0 for text.
    short binary = -1;
    ASSERT_EQ(saveas_dialog(name, &path, &binary), 0);     // left on the first entry
    EXPECT_EQ(binary, 2);
    s_display.pick_type = k_text;
    ASSERT_EQ(saveas_dialog(name, &path, &binary), 0);
    EXPECT_EQ(binary, 0);
    EXPECT_EQ(path, docs);
    EXPECT_STREQ(name, "mine.pat");
    // Only text: no menu.
    saveas_dialog(name, &path, nullptr);
    EXPECT_EQ(s_display.menus.back(), "");

    // A cancelled save dialog keeps the preselected type.
    saveas_setselectedtype(k_binary);
    // A scripted answer goes before the installed display, so this cancel is taken although a
    // display is present.
    filedialog_script(FILEDIALOG_SAVE, nullptr, 0, -1);
    t_fourcc type = 0;
    EXPECT_EQ(saveasdialog_extended(name, &path, &type, &k_text, 1), 1);
    // The type comes from the preselection, even though the list passed in holds only k_text.
    EXPECT_EQ(type, k_binary);
}

TEST_F(Dialogs, MenuItemsThatReadAlikeGetTheirSuffix)
{
    fileformat_add(gensym(".aaa"), gensym("AAAA"), 0, gensym("Shared"), nullptr);
    fileformat_add(gensym(".bbb"), gensym("BBBB"), 0, gensym("Shared"), nullptr);
    const t_fourcc types[] = {FOURCC('A', 'A', 'A', 'A'), FOURCC('B', 'B', 'B', 'B')};
    t_filedialog_format formats[8];
    ASSERT_EQ(pathdialog_initclientdata(types, 2, formats, 8), 2);
    EXPECT_STREQ(formats[0].description->s_name, "Shared");
    // Both formats are described as "Shared". The first keeps the plain text, and the second gets
    // its suffix added so the two entries can be told apart.
    EXPECT_STREQ(formats[1].description->s_name, "Shared (.bbb)");

    // Patchers saved as JSON: only the program's own document suffixes.
    const t_fourcc patchers[] = {FOURCC('J', 'S', 'O', 'N'), k_binary, k_text};
    // Returns the number of entries filled in, which need not match the number of types: three
    // types give two entries here.
    long n = pathdialog_initclientdata(patchers, 3, formats, 8);
    std::vector<std::string> suffixes;
    for (long i = 0; i < n; i++)
        suffixes.push_back(formats[i].suffix->s_name);
    EXPECT_EQ(suffixes, (std::vector<std::string>{".zunpat", ".zunhelp"}));
}

TEST_F(Dialogs, TypeListsAndDialogPathLines)
{
    t_fourcc list[6];
    short count = 0;
    typelist_make(list, 7, &count);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(std::vector<t_fourcc>(list, list + 6),
              (std::vector<t_fourcc>{FOURCC('i', 'L', 'a', 'X'), FOURCC('i', 'L', 'a', 'F'), FOURCC('J', 'S', 'O', 'N'),
                                     k_binary, k_text, FOURCC('z', 'n', '@', 'c')}));
    EXPECT_EQ(typelist_included(k_text, list, 6), 1);
    EXPECT_EQ(typelist_included(FOURCC('A', 'I', 'F', 'F'), list, 6), 0);
    // An empty list means no filter, so a type that the full list rejects is accepted.
    EXPECT_EQ(typelist_included(FOURCC('A', 'I', 'F', 'F'), list, 0), 1);

    std::string docsname = root + "/docs";
    // The key is made from the first four characters, so "TEXTfile" is stored as TEXT. A shorter
    // name is padded with spaces: "ab" is found under 'a', 'b', ' ', ' '. A folder that does not
    // exist is not stored, so "none" gives -1.
    fileutils_setdialogpath(gensym("TEXTfile"), gensym(docsname.c_str()));
    fileutils_setdialogpath(gensym("ab"), gensym(docsname.c_str()));
    fileutils_setdialogpath(gensym("none"), gensym((root + "/missing").c_str()));
    short path = 0;
    EXPECT_EQ(fileutils_getdialogpath(k_text, &path), 0);
    EXPECT_EQ(path, docs);
    EXPECT_EQ(fileutils_getdialogpath(FOURCC('a', 'b', ' ', ' '), &path), 0);
    EXPECT_EQ(fileutils_getdialogpath(FOURCC('n', 'o', 'n', 'e'), &path), -1);
}

namespace {

// Builds a class whose setdialogpath method passes its two symbols on to fileutils_setdialogpath,
// so a line of the saved file can be carried out as a message. The static local makes sure the
// class is registered once.
t_class *standin_class()
{
    static t_class *c = [] {
        t_class *k = class_new("filedialog_test_zun", as_method(+[]() -> void * { return nullptr; }), nullptr,
                               sizeof(t_object), nullptr, 0);
        auto setdialogpath = +[](t_object *, t_symbol *type, t_symbol *folder) -> long {
            fileutils_setdialogpath(type, folder);
            return 0;
        };
        class_addmethod(k, as_method(setdialogpath), "setdialogpath", ATOMTYPE_SYMBOL, ATOMTYPE_SYMBOL, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// A file that cannot be opened gives an empty string. Binary mode keeps the "\r" line ends as they
// are.
std::string read_file(const std::string &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST_F(Dialogs, RememberedFoldersAreKeptFromOneRunToTheNext)
{
    make_dirs(root + "/gone");
    fileutils_savedialogpath(FOURCC('P', 'I', 'C', 'T'), folder_id(root + "/gone"));
    fileutils_savedialogpath(FOURCC('O', 'K', ' ', ' '), docs);
    // The folder has to exist when it is remembered and be gone when the preferences are saved, as
    // saving is what leaves it out.
    ASSERT_EQ(std::system(("rm -rf '" + root + "/gone'").c_str()), 0);
    fileutils_saveprefs();
    std::string text = read_file(std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zundialogpaths.txt");
    EXPECT_EQ(text.find("PICT"), std::string::npos);                 // its folder is gone
    // The key is written without its padding, "OK" for 'O', 'K', ' ', ' ', and each line ends with
    // ";\r".
    EXPECT_NE(text.find("zun setdialogpath OK Linux:" + root + "/docs;\r"), std::string::npos);

    // Overwrites the remembered folder in memory, so the docs found at the end can only have come
    // from the file.
    fileutils_savedialogpath(FOURCC('O', 'K', ' ', ' '), 0);
    t_object *zun = static_cast<t_object *>(object_alloc(standin_class()));
    {
        // The name "zun" must be bound while fileutils_init runs, because the saved lines are
        // addressed to it. The inner scope ends the binding before the object is freed.
        BoundSymbol bound("zun", zun);
        fileutils_init();
    }
    object_free(zun);
    short path = 0;
    ASSERT_EQ(fileutils_getdialogpath(FOURCC('O', 'K', ' ', ' '), &path), 0);
    EXPECT_EQ(path, docs);
    // The symbol holds the address of the function itself, not an object, hence the cast.
    EXPECT_EQ(gensym("dialog_setkey")->s_thing, reinterpret_cast<t_object *>(&dialog_setkey));
}

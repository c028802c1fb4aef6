// Interface labels: without the "interfaces" folder every lookup gives the
// key back; the file in that folder is read at set-up, a later class entry
// replaces an earlier one, and entries without a label or not dictionaries
// are left out; the edit controller names its steps from the "transactions"
// entry.
#include "jpatcherlib/views/input/localize.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "core/files/search/pathlist.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "patcher_fixtures.h"
#include "test_folder.h"

namespace {

struct Lookup {
    const char *classname;
    const char *key;
    const char *text;
    t_err err;
};

void expect_lookups(std::initializer_list<Lookup> cases)
{
    for (const Lookup &c : cases) {
        const char *text = nullptr;
        EXPECT_EQ(localize_lookupstring(gensym(c.classname), gensym(c.key), &text), c.err) << c.classname << " " << c.key;
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text) << c.classname << " " << c.key;
    }
}

const char *k_elements = R"({
  "zunelements": [
    { "class": "find", "elements": [ { "id": "selectall", "label": "Old Select All" } ] },
    { "class": "transactions", "elements": [
        { "id": "move", "label": "Move" },
        { "id": "nolabel" },
        "not a dictionary" ] },
    { "class": "find", "elements": [ { "id": "next", "label": "Find Next" } ] },
    "stray"
  ]
})";

// A folder of the test's on the search path, holding "interfaces".
class Labels : public TestFolder {
protected:
    void write_elements(const char *text)
    {
        std::string folder = root + "/interfaces";
        mkdir(folder.c_str(), 0755);
        std::ofstream(folder + "/zunelements.json") << text;
        path_addpath(rootid, 1, 0);
    }
    void TearDown() override
    {
        path_removepath(rootid);
        localize_init();   // no folder any more: back to the keys
    }
};

TEST_F(Labels, WithoutTheFolderEveryLookupGivesTheKey)
{
    localize_init();
    expect_lookups({{"find", "selectall", "selectall", -1}, {"transactions", "move", "move", -1}});
}

TEST_F(Labels, SetUpReadsTheFolderAndTheLaterClassEntryWins)
{
    write_elements(k_elements);
    localize_init();
    expect_lookups({
        {"find", "next", "Find Next", 0},
        {"find", "selectall", "selectall", -1},   // only in the earlier "find" entry
        {"transactions", "move", "Move", 0},
        {"transactions", "nolabel", "nolabel", -1},
        {"transactions", "resize", "resize", -1},
        {"things", "box", "box", -1},
    });
}

TEST_F(Labels, FileReadingAnswersForMissingFilesAndAddsToTheTable)
{
    localize_init();
    EXPECT_EQ(localize_interface_fromfile("absent.json", rootid), -1);
    std::ofstream(root + "/more.json") << R"({"zunelements":[{"class":"dataview","elements":[{"id":"name","label":"Name"}]}]})";
    EXPECT_EQ(localize_interface_fromfile("more.json", rootid), 0);
    expect_lookups({{"dataview", "name", "Name", 0}, {"dataview", "size", "size", -1}});
}

TEST_F(Labels, UndoableEditsAreNamedFromTheTransactionsEntryOrByTheirKey)
{
    write_elements(k_elements);
    localize_init();
    Patcher p(patcher_json({testbox_json("obj-1", 10, 10)}));
    auto *c = (t_jpatchercontroller *)jpatcher_get_controller(p);
    t_atom box;
    atom_setsym(&box, gensym("obj-1"));
    jpatchercontroller_moveboxes(c, 1, &box, gensym("patching_rect"), 5, 0);
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "Move");
    jpatchercontroller_sizeboxes(c, 1, &box, gensym("patching_rect"), 5, 0);
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "size");   // the table lacks it
}

} // namespace

// Documents and the folders the program looks in, through the real program
// run headless: a document cannot add a folder from which plug-in code
// loads, in this run or a later one; an abstraction is found the same way
// from any depth of a document; an old-format text patcher named ".pat" is
// read as text wherever it is found; and a plug-in refused beside a
// document is reported once for its box.
#include "program.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zun_test;
namespace fs = std::filesystem;

fs::path home()
{
    return getenv("HOME");
}

// The file the marker bundle's entry leaves when its code runs.
fs::path marker()
{
    return home() / "zunmarker.ran";
}

fs::path saved_searchpath()
{
    return fs::path(getenv("XDG_CONFIG_HOME")) / "Zun" / "zunsearchpaths.txt";
}

std::string read_file(const fs::path &file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh folder in the private home.
fs::path folder(const std::string &name)
{
    fs::path f = home() / name;
    fs::remove_all(f);
    fs::create_directories(f);
    return f;
}

void write(const fs::path &file, const std::string &text)
{
    std::ofstream(file) << text;
}

// The bundle whose entry leaves the marker, copied into the folder.
void place_marker_bundle(const fs::path &into)
{
    fs::copy(fs::path(ZUN_TEST_BUNDLES_DIR) / "marker" / "zunmarker.zno", into / "zunmarker.zno",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::string box(const std::string &id, const std::string &text, const std::string &zunclass = "newobj",
                const std::string &more = "")
{
    return R"({"box": {"zunclass": ")" + zunclass + R"(", "id": ")" + id + R"(", "text": ")" + text +
           R"(", "patching_rect": [10, 10, 60, 22])" + more + "}}";
}

std::string cord(const std::string &from, const std::string &to)
{
    return R"({"patchline": {"source": [")" + from + R"(", 0], "destination": [")" + to + R"(", 0]}})";
}

std::string patcher(const std::vector<std::string> &boxes, const std::vector<std::string> &cords = {})
{
    std::string text = R"({"boxes": [)";
    for (size_t i = 0; i < boxes.size(); i++)
        text += (i ? ", " : "") + boxes[i];
    text += R"(], "lines": [)";
    for (size_t i = 0; i < cords.size(); i++)
        text += (i ? ", " : "") + cords[i];
    return text + "]}";
}

std::string document(const std::vector<std::string> &boxes, const std::vector<std::string> &cords = {})
{
    return R"({"patcher": )" + patcher(boxes, cords) + "}";
}

// A patcher that posts its number once it has loaded ("#1": its first
// argument, as an abstraction).
std::string says(const std::string &number)
{
    return document({box("obj-1", "loadbang"), box("obj-2", "i " + number), box("obj-3", "print")},
                    {cord("obj-1", "obj-2"), cord("obj-2", "obj-3")});
}

size_t count_of(const std::string &text, const std::string &part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        n++;
    return n;
}

class DocumentFolders : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fs::remove(marker());
        fs::remove(saved_searchpath());
    }
    void TearDown() override
    {
        fs::remove(marker());
        fs::remove(saved_searchpath());
    }
};

// ---- a document cannot choose where native code comes from ----

// An old-format text patcher that asks to add its own folder to the search
// path, and names the bundle that lies there.
std::string asks_for_its_folder(const fs::path &own)
{
    return "zun v2;\nzun setsearchpath 1 " + own.string() + ";\n#N vpatcher 10 10 200 200;\n"
           "#P newex 10 10 60 196617 zunmarker;\n#P pop;\n";
}

// The document opened, written into its own folder: the old text patcher
// itself, or a JSON document that uses it as an abstraction.
struct SearchPathDocument {
    const char *name;
    fs::path (*write)(const fs::path &own);
};

const SearchPathDocument k_searchpath_documents[] = {
    {"OldTextFormat",
     [](const fs::path &own) {
         write(own / "oldformat.txt", asks_for_its_folder(own));
         return own / "oldformat.txt";
     }},
    {"Abstraction",
     [](const fs::path &own) {
         write(own / "zunasks.txt", asks_for_its_folder(own));
         write(own / "top.zunpat", document({box("obj-1", "zunasks")}));
         return own / "top.zunpat";
     }},
};

class SearchPathFromADocument : public DocumentFolders, public ::testing::WithParamInterface<SearchPathDocument> {};

TEST_P(SearchPathFromADocument, IsRefusedAndNoCodeBesideItRunsNowOrInTheNextRun)
{
    fs::path own = folder("owndocument");
    place_marker_bundle(own);
    fs::path file = GetParam().write(own);
    {
        Program zun({file.string()});
        ASSERT_TRUE(zun.started());
        // The box that names the bundle comes after the message.
        ASSERT_TRUE(zun.wait_for_text("zunmarker", std::chrono::seconds(20))) << zun.output();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_NE(zun.output().find("setsearchpath: refused: only the user's preferences, windows and command line change the search path"),
                  std::string::npos)
            << zun.output();
        EXPECT_FALSE(fs::exists(marker())) << zun.output();
        EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    }
    EXPECT_EQ(read_file(saved_searchpath()).find(own.string()), std::string::npos) << read_file(saved_searchpath());

    // The next run, with a document elsewhere that names the bundle.
    fs::remove(marker());
    fs::path elsewhere = folder("elsewhere") / "names.zunpat";
    write(elsewhere, document({box("obj-1", "zunmarker")}));
    Program next({elsewhere.string()});
    ASSERT_TRUE(next.started());
    ASSERT_TRUE(next.wait_for_text("zunmarker: No such object", std::chrono::seconds(20))) << next.output();
    EXPECT_FALSE(fs::exists(marker())) << next.output();
    EXPECT_EQ(next.stop(SIGTERM, std::chrono::seconds(20)), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, SearchPathFromADocument, ::testing::ValuesIn(k_searchpath_documents),
                         [](const ::testing::TestParamInfo<SearchPathDocument> &info) {
                             return std::string(info.param.name);
                         });

// The user's own saved entries still set the search path, and code found
// there loads.
TEST_F(DocumentFolders, TheUsersSavedSearchPathStillLoadsCode)
{
    fs::path chosen = folder("chosen");
    place_marker_bundle(chosen);
    write_searchpath(chosen.string());
    fs::path file = folder("user") / "names.zunpat";
    write(file, document({box("obj-1", "zunmarker")}));
    Program zun({file.string()});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line("zunmarker: loaded", std::chrono::seconds(20))) << zun.output();
    EXPECT_TRUE(fs::exists(marker()));
    EXPECT_EQ(zun.output().find("refused"), std::string::npos) << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
}

// ---- finding abstractions ----

TEST_F(DocumentFolders, AnAbstractionIsFoundFromAnyDepthOfTheDocument)
{
    fs::path own = folder("depth");
    write(own / "zundepthabs.zunpat", says("#1"));
    std::string wrap = patcher({box("obj-1", "zundepthabs 202")});
    std::string deeper = patcher({box("obj-1", "zundepthabs 303")});
    std::string outer = patcher({box("obj-1", "p deeper", "newobj", R"(, "patcher": )" + deeper)});
    write(own / "top.zunpat", document({box("obj-1", "zundepthabs 101"),
                                        box("obj-2", "p wrap", "newobj", R"(, "patcher": )" + wrap),
                                        box("obj-3", "p outer", "newobj", R"(, "patcher": )" + outer)}));
    Program zun({(own / "top.zunpat").string()});
    ASSERT_TRUE(zun.started());
    for (const char *number : {"101", "202", "303"})
        EXPECT_TRUE(zun.wait_for_line(number, std::chrono::seconds(20))) << number << "\n" << zun.output();
    EXPECT_EQ(zun.output().find("No such object"), std::string::npos) << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
}

// ".pat" names binary and text patchers alike: the contents decide, for an
// abstraction beside the document and for one on the search path, as they
// do for the file opened as the document.
TEST_F(DocumentFolders, AnOldTextAbstractionNamedPatIsReadAsText)
{
    auto oldtext = [](const std::string &number) {
        return "zun v2;\n#N vpatcher 10 10 200 200;\n#P newex 10 10 60 196617 loadbang;\n"
               "#P newex 10 40 60 196617 i " + number + ";\n#P newex 10 70 60 196617 print;\n"
               "#P connect 2 0 1 0;\n#P connect 1 0 0 0;\n#P pop;\n";
    };
    fs::path own = folder("oldpat");
    fs::path searched = folder("oldpatsearched");
    write(own / "zunbeside.pat", oldtext("11"));
    write(searched / "zunsearched.pat", oldtext("22"));
    write_searchpath(searched.string());
    write(own / "top.zunpat", document({box("obj-1", "zunbeside"), box("obj-2", "zunsearched")}));
    Program zun({(own / "top.zunpat").string()});
    ASSERT_TRUE(zun.started());
    for (const char *number : {"11", "22"})
        EXPECT_TRUE(zun.wait_for_line(number, std::chrono::seconds(20))) << number << "\n" << zun.output();
    EXPECT_EQ(zun.output().find("bad header"), std::string::npos) << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
}

// ---- one refusal, one line ----

TEST_F(DocumentFolders, ABundleBesideADocumentIsRefusedOnceForItsBox)
{
    fs::path own = folder("beside");
    place_marker_bundle(own);
    write(own / "done.zunpat", says("77"));
    write(own / "top.zunpat", document({box("obj-1", "zunmarker"), box("obj-2", "done")}));
    Program zun({(own / "top.zunpat").string()});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line("77", std::chrono::seconds(20))) << zun.output();
    EXPECT_EQ(count_of(zun.output(), "zunmarker.zno: not loaded: plug-in code is only loaded from the search path"),
              1u)
        << zun.output();
    EXPECT_FALSE(fs::exists(marker()));
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
}

} // namespace

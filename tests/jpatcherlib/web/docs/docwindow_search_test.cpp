// The documentation search over a fixture database: the result page's
// total, sections and links, texts with quotes, hits whose files are
// missing, escaped names and encoded file names, the page's name and the
// support files copied by the first search only, and pages xmllint accepts.
#include "jpatcherlib/web/docs/docwindow_internal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "command_output.h"
#include "docs_fixture.h"
#include "fresh_process.h"
#include "test_folder.h"

#include "core/files/search/pathcache.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/containers/attr_args.h"
#include "webhelper/wire/webwire_text.h"

namespace {

class DocwindowSearch : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        db = std::make_unique<DocsDatabase>(root + "/docs.db");
        db->install();
        path_addsearchpath(rootid, 0);
        // The 1 asks for a window of its own, so the test does not take over the shared current
        // one.
        window = docwindow_new(gensym(""), gensym(""), 1);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->d_webbox, nullptr);
    }
    void TearDown() override
    {
        // A failed ASSERT in SetUp still leads here, possibly before a window was made.
        if (window)
            object_free(window);
        path_removepath(rootid);
        TestFolder::TearDown();
    }
    // Runs the search; the path of the page it showed, or "".
    std::string search(const char *text)
    {
        docwindow_generate_result_page(window, gensym(text));
        t_symbol *url = object_attr_getsym(window->d_webbox, gensym("url"));
        std::string u = url ? url->s_name : "";
        if (u.rfind("file://", 0) != 0)
            return {};
        std::optional<std::string> path = webwire_percentdecode(u.substr(7), false);
        return path ? *path : std::string();
    }
    std::string page(const char *text)
    {
        std::string path = search(text);
        EXPECT_FALSE(path.empty()) << text;
        // xmllint prints nothing for a well-formed page, and 2>&1 brings its complaints into the
        // compared text so that a failure shows them.
        EXPECT_EQ(command_output("xmllint --noout '" + path + "' 2>&1"), "") << path;
        return file_text(path);
    }
    // A page file in the folder, which the search path then lists.
    void file(const std::string &name)
    {
        std::ofstream(root + "/" + name) << "<vignette name=\"x\"/>\n";
        path_buildcache();
    }

    std::unique_ptr<DocsDatabase> db;
    t_docwindow *window = nullptr;
};

TEST_F(DocwindowSearch, OneHelpPatcherHitLinksToItsPatcher)
{
    // No metro.zunhelp is written here: a help patcher's hit is linked by file name through a zun:
    // address and is not left out for want of a file, as a vignette is.
    db->add("helpfile", "metro", "metro.zunhelp", "metro beats time");
    std::string p = page("beats");
    EXPECT_NE(p.find("\t\t 1 total search results\n"), std::string::npos);
    EXPECT_NE(p.find("\t<div class='header2'>Help Patchers (1 results)</div>\n"), std::string::npos);
    EXPECT_NE(p.find("<a href=\"zun:openfilefront/metro.zunhelp/metro.zunhelp\">metro</a>"), std::string::npos);
    EXPECT_EQ(p.find("Vignettes"), std::string::npos);
}

TEST_F(DocwindowSearch, NoHitGivesTheTotalAndNoSection)
{
    db->add("vignette", "Intro", "intro.zunvig.xml", "An introduction");
    std::string p = page("absent");
    EXPECT_NE(p.find("\t\t 0 total search results\n"), std::string::npos);
    EXPECT_EQ(p.find("header2"), std::string::npos);
}

TEST_F(DocwindowSearch, QuotesAndApostrophesInTheTextFind)
{
    file("quotes.zunvig.xml");
    db->add("vignette", "Quotes", "quotes.zunvig.xml", "Say \"hello\" and it's done");
    for (const char *text : {"\"hello\"", "it's"}) {
        std::string p = page(text);
        EXPECT_NE(p.find("\t\t 1 total search results"), std::string::npos) << text;
    }
}

TEST_F(DocwindowSearch, HitsLinkToTheirFilesAndAMissingFileIsLeftOut)
{
    file("present.zunvig.xml");
    // A hex escape takes in all hex digits that follow it, so a letter from a to f placed directly
    // after one of these would change the byte; here a space or a v follows.
    db->add("vignette", "Present", "present.zunvig.xml", "Caf\xc3\xa9 na\xc3\xafve pages \xe2\x80\x94 here");
    db->add("vignette", "Missing", "missing.zunvig.xml", "Caf\xc3\xa9 pages too");
    // The final 0 keeps this entry out of the results although its text matches and its file
    // exists. Missing, in contrast, is counted in both totals of 2 but gets no link.
    db->add("reffile", "Invalid", "present.zunvig.xml", "Caf\xc3\xa9 once", 0);
    std::string p = page("Caf\xc3\xa9");
    EXPECT_NE(p.find("\t<div class='header2'>Vignettes (2 results)</div>"), std::string::npos);
    EXPECT_NE(p.find("\t\t 2 total search results"), std::string::npos);
    EXPECT_NE(p.find("<a href=\"" + docwindow_fileurl(root + "/present.zunvig.xml") + "\">Present</a>"),
              std::string::npos);
    EXPECT_EQ(p.find(">Missing<"), std::string::npos);
    // The content's characters come through whole, the dash made plain.
    EXPECT_NE(p.find("<strong>Caf\xc3\xa9</strong> na\xc3\xafve pages - here"), std::string::npos);
}

TEST_F(DocwindowSearch, NamesAreEscapedAndFileNamesEncoded)
{
    // The quote becomes %22, the slash %2F and the percent sign %25. A bare slash would split the
    // name into two parts of the zun: address, and a bare quote would end the href.
    db->add("helpfile", "<script>alert(1)</script>", "a\"b/c%d.zunhelp", "trap");
    std::string p = page("trap");
    EXPECT_EQ(p.find("<script"), std::string::npos);
    EXPECT_NE(p.find("&lt;script&gt;"), std::string::npos);
    EXPECT_NE(p.find("zun:openfilefront/a%22b%2Fc%25d.zunhelp/a%22b%2Fc%25d.zunhelp"), std::string::npos);
}

TEST(DocwindowSearchCount, OnlyTheFirstSearchCopiesTheSupportFiles)
{
    // The search count and the first-search copy belong to the process, so earlier tests' searches
    // would spoil both checks.
    expect_in_fresh_process([] {
        char folder[] = "/tmp/zun-docsearch-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        std::string root = folder;
        std::ofstream(root + "/_tdl_common.css") << "body {}\n";
        short id = 0;
        char leaf[MAX_FILENAME_CHARS];
        ASSERT_EQ(path_frompathname(root.c_str(), &id, leaf), 0);
        path_addsearchpath(id, 0);
        DocsDatabase db(root + "/docs.db");
        db.install();
        t_docwindow *x = docwindow_new(gensym(""), gensym(""), 1);
        ASSERT_NE(x, nullptr);
        docwindow_generate_result_page(x, gensym("a"));
        std::string temp = docwindow_systempath(path_tempfolder(), "");
        std::string css = temp + "/zun/_tdl_common.css";
        EXPECT_EQ(access(css.c_str(), F_OK), 0) << css;
        // With the copy deleted, a second or third search that copied again would bring it back
        // and fail the check below.
        unlink(css.c_str());
        docwindow_generate_result_page(x, gensym("b"));
        docwindow_generate_result_page(x, gensym("c"));
        EXPECT_NE(access(css.c_str(), F_OK), 0);
        EXPECT_EQ(docwindow_searchcount(), 3);
        std::string url = object_attr_getsym(x->d_webbox, gensym("url"))->s_name;
        // The page's number is the search count, so the third search shows searchresults3.html.
        EXPECT_NE(url.find("/zun/docwindow/search/results/searchresults3.html"), std::string::npos) << url;
        object_free(x);
    });
}

} // namespace

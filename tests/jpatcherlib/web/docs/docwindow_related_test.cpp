// Related pages: the table read from the heads of a folder's page files
// (private pages left out, titles with their entities undone, untitled
// pages by their names), its order, page keys, and the patch of a page.
#include "jpatcherlib/web/docs/docwindow_internal.h"

#include <sys/stat.h>

#include <fstream>

#include "test_folder.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Tests write page files below docs in the temporary folder, build a group from one subfolder, and
// then query the table. That table is shared by the process, so it is reset before and after a
// test to keep one test's groups out of the next.
class DocwindowRelated : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        docwindow_related_reset();
    }
    void TearDown() override
    {
        docwindow_related_reset();
        TestFolder::TearDown();
    }
    void page(const std::string &folder, const std::string &name, const std::string &head)
    {
        std::string dir = root + "/docs";
        mkdir(dir.c_str(), 0755);
        // Makes one folder level per turn. For vignettes/intro the slash at 9 gives
        // docs/vignettes; the next find gives npos, substr then takes the whole name, and
        // docs/vignettes/intro is made. The npos test must follow mkdir or the last level would be
        // missing. A level that exists already just makes mkdir fail, which is ignored.
        for (size_t at = folder.find('/'); ; at = folder.find('/', at + 1)) {
            mkdir((dir + "/" + folder.substr(0, at)).c_str(), 0755);
            if (at == std::string::npos)
                break;
        }
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a build reads it.
        std::ofstream(dir + "/" + folder + "/" + name) << head;
    }
    short docs()
    {
        short id = 0;
        char leaf[MAX_FILENAME_CHARS];
        EXPECT_EQ(path_frompathname((root + "/docs").c_str(), &id, leaf), 0);
        return id;
    }
};

TEST_F(DocwindowRelated, PagesAreListedByTitleInTheirOrder)
{
    const char *v = "vignettes/intro";
    // By plain character order Chapter 10 would come before Chapter 2, since 1 sorts below 2; the
    // expected list has the numbers compared as values. Case does count: alpha comes after Zeta.
    page(v, "b.zunvig.xml", "<vignette name=\"Chapter 10: later\">");
    page(v, "a.zunvig.xml", "<vignette name=\"Chapter 2: earlier\">");
    page(v, "z.zunvig.xml", "<vignette name=\"Zeta\">");
    page(v, "l.zunvig.xml", "<vignette name=\"alpha\">");
    page(v, "amp.zunvig.xml", "<vignette name=\"Rock &amp; Roll\">");
    page(v, "hidden.zunvig.xml", "<vignette name=\"Hidden\" private=\"1\">");
    page(v, "shown.zunvig.xml", "<vignette name=\"Shown\" private=\"0\">");
    // The spaces push the tag beyond the part of the file that is read, so the page gets an empty
    // title, which sorts first.
    page(v, "untitled.zunvig.xml", std::string(2100, ' ') + "<vignette name=\"Too late\">");
    page(v, "notes.txt", "<vignette name=\"Not a page\">");
    docwindow_buildrelated_in(docs(), "vignettes", ".zunvig.xml", "intro", "vignette", nullptr, 0);
    EXPECT_EQ(docwindow_related_entries("vignettes|intro"),
              (Entries{{"untitled", ""},
                       {"a", "Chapter 2: earlier"},
                       {"b", "Chapter 10: later"},
                       {"amp", "Rock & Roll"},
                       {"shown", "Shown"},
                       {"z", "Zeta"},
                       {"l", "alpha"}}));
    // A folder that does not exist makes no group.
    docwindow_buildrelated_in(docs(), "vignettes", ".zunvig.xml", "core", "vignette", nullptr, 0);
    EXPECT_TRUE(docwindow_related_entries("vignettes|core").empty());
}

TEST_F(DocwindowRelated, APagesPatchComesFromItsNameOrItsHead)
{
    page("refpages/zun-ref", "metro.zunref.xml", "<tdlobject name=\"metro\">");
    page("tutorials/zun-tut", "first.zuntut.xml", "<chapter name=\"First\"><openfile name=\"first.zunpat\">");
    page("tutorials/zun-tut", "second.zuntut.xml", "<chapter name=\"Second\">");
    // The last two arguments choose where a patch comes from: refpages pass 1 and get the page's
    // name with .zunhelp, while tutorials name the openfile tag and get its name attribute, or an
    // empty string when the head has no such tag.
    docwindow_buildrelated_in(docs(), "refpages", ".zunref.xml", "zun-ref", "tdlobject", nullptr, 1);
    docwindow_buildrelated_in(docs(), "tutorials", ".zuntut.xml", "zun-tut", "chapter", "openfile", 0);
    std::string base = "file://" + root + "/docs/";
    struct Case {
        std::string url;
        std::string patch;
    } cases[] = {
        {base + "refpages/zun-ref/metro.zunref.xml", "metro.zunhelp"},
        {base + "tutorials/zun-tut/first.zuntut.xml", "first.zunpat"},
        {base + "tutorials/zun-tut/second.zuntut.xml", ""},
        {base + "vignettes/intro/x.zunvig.xml", ""},   // no such group
        {"http://example.com/page.html", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(docwindow_patchfor(c.url.c_str()), c.patch) << c.url;
}

TEST(DocwindowRelatedText, KeysAndHeadsAreReadAsWritten)
{
    struct Key {
        const char *url;
        const char *key;
    } keys[] = {
        {"file:///usr/lib/zun/docs/refpages/zun-ref/metro.zunref.xml", "refpages|zun-ref"},
        {"file:///a/b.html", ""},
        {"a/b.xml", ""},
    };
    for (const Key &k : keys)
        EXPECT_EQ(docwindow_related_parsekey(k.url), k.key) << k.url;
    // The tag is matched as a prefix, so vignettes passes for vignette. An empty name is stored
    // yet still returns -1, and a private value of 2 counts as private.
    struct Head {
        const char *text;
        const char *tag;
        long result;
        const char *value;
        bool isprivate;
    } heads[] = {
        {"<vignette name=\"A &lt;b&gt;\" private=\"2\">", "vignette", 0, "A <b>", true},
        {"<vignette private=\"0\" name=\"B\">", "vignette", 0, "B", false},
        {"<vignette name=\"\">", "vignette", -1, "", false},
        {"<vignette id=\"x\">", "vignette", -1, nullptr, false},
        {"<vignettes name=\"inside a longer word\">", "vignette", 0, "inside a longer word", false},
        {"<vignette name=\"unended>", "vignette", -1, nullptr, false},
    };
    for (const Head &h : heads) {
        std::string value = "untouched";
        bool isprivate = false;
        EXPECT_EQ(getxmlkeystr(h.text, h.tag, &value, &isprivate), h.result) << h.text;
        if (h.value) {
            EXPECT_EQ(value, h.value) << h.text;
        }
        EXPECT_EQ(isprivate, h.isprivate) << h.text;
    }
}

} // namespace

// What a document may reach, through the real program run headless: the
// settings that widen what may load or run change only by the user's own
// preferences, whatever road a document, its abstractions or a start-up
// folder take to them; the desktop's opener gets the resolved path of a
// file that is no program, and no path it would read differently; and no
// save replaces a write-protected file.
#include "program.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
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

std::string read_file(const fs::path &file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t count_of(const std::string &text, const std::string &part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        n++;
    return n;
}

std::string box(const std::string &id, const std::string &zunclass, const std::string &text)
{
    return R"({"box": {"zunclass": ")" + zunclass + R"(", "id": ")" + id + R"(", "text": ")" + text +
           R"(", "patching_rect": [10, 10, 60, 22]}})";
}

std::string cord(const std::string &from, const std::string &to)
{
    return R"({"patchline": {"source": [")" + from + R"(", 0], "destination": [")" + to + R"(", 0]}})";
}

// Every road a document has to the zun object's settings, each trying to
// turn on native code from collectives: a start-up folder's message file on
// the user's search path; an old-format text abstraction beside a JSON
// document, directly and through the "system" and "runtime" forms, which
// also asks for the help path and the program's folder on the search path.
// The document posts 424242 once it has loaded. Returns the document.
fs::path write_roads()
{
    fs::path folder = home() / "roads";
    fs::remove_all(folder);
    fs::create_directories(folder / "init");
    std::ofstream(folder / "init" / "asks.txt") << "zun collectivenativecode 1;\n";
    write_searchpath(folder.string());
    std::ofstream(folder / "zunroads.txt") << "zun collectivenativecode 1;\n"
                                              "zun system macintosh collectivenativecode 1;\n"
                                              "zun runtime 1 collectivenativecode 1;\n"
                                              "zun sethelppath /tmp;\n"
                                              "zun setoption usesearchpath 1;\n"
                                              "#N vpatcher 10 10 200 200;\n#P pop;\n";
    fs::path document = folder / "roads.zunpat";
    std::ofstream(document) << R"({"patcher": {"boxes": [)" << box("obj-1", "newobj", "zunroads") << ", "
                            << box("obj-2", "newobj", "loadbang") << ", " << box("obj-3", "newobj", "i 424242")
                            << ", " << box("obj-4", "newobj", "print") << R"(], "lines": [)"
                            << cord("obj-2", "obj-3") << ", " << cord("obj-3", "obj-4") << "]}}";
    return document;
}

const std::string k_refused = ": refused: only the user's preferences, windows and command line change ";
const std::string k_native = "collectivenativecode" + k_refused + "the loading of native code from collectives";

TEST_F(ProgramTest, OnlyTheUsersPreferencesTurnOnNativeCodeFromCollectives)
{
    fs::path document = write_roads();
    {
        Program zun({document.string()});
        ASSERT_TRUE(zun.started());
        ASSERT_TRUE(zun.wait_for_text("424242", std::chrono::seconds(20))) << zun.output();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(count_of(zun.output(), k_native), 4u) << zun.output();
        EXPECT_EQ(count_of(zun.output(), "sethelppath" + k_refused + "the help path"), 1u) << zun.output();
        EXPECT_EQ(count_of(zun.output(), "usesearchpath" + k_refused + "the search path"), 1u) << zun.output();
        EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    }
    // The quit wrote the preference as it was: off.
    std::string saved = read_file(preferences_file());
    EXPECT_NE(saved.find("\"collectivenativecode\" : 0"), std::string::npos) << saved;

    // The user's own file turns it on; the same document changes nothing.
    std::ofstream(preferences_file()) << R"({ "preferences" : { "collectivenativecode" : 1 } })";
    {
        Program zun({document.string()});
        ASSERT_TRUE(zun.started());
        ASSERT_TRUE(zun.wait_for_text("424242", std::chrono::seconds(20))) << zun.output();
        EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    }
    saved = read_file(preferences_file());
    EXPECT_NE(saved.find("\"collectivenativecode\" : 1"), std::string::npos) << saved;
    unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunsearchpaths.txt").c_str());
}

// A stand-in for the desktop's opener, first on the program's PATH: it
// appends each argument it gets to a log, a line each.
class WithStandInOpener : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped())
            return;
        fs::path bin = home() / "bin";
        fs::create_directories(bin);
        log = home() / "opened.log";
        fs::remove(log);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << log.string() << "'\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        path = getenv("PATH");
        setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    }
    void TearDown() override
    {
        if (!path.empty())
            setenv("PATH", path.c_str(), 1);
    }
    fs::path log;
    std::string path;
};

// The document asks for a page and for a file whose name spells, in the
// opener's own escapes, a walk from the folder beside it to a program.
TEST_F(WithStandInOpener, TheOpenerGetsAPagesPathAndNeverAProgram)
{
    fs::path folder = home() / "pages";
    fs::remove_all(folder);
    fs::create_directories(folder / "x");
    std::ofstream(folder / "page.html") << "<html></html>";
    std::ofstream(folder / "x\\x2f..\\x2f..\\x2f..\\x2f..\\x2fusr\\x2fbin\\x2fid") << "plain";
    char real[PATH_MAX];
    ASSERT_NE(realpath(folder.c_str(), real), nullptr);
    fs::path document = folder / "asks.txt";
    std::ofstream(document) << "zun launchbrowser file://" << folder.string()
                            << "/x%5Cx2f..%5Cx2f..%5Cx2f..%5Cx2f..%5Cx2fusr%5Cx2fbin%5Cx2fid;\n"
                            << "zun launchbrowser file://" << folder.string() << "/page.html;\n"
                            << "#N vpatcher 10 10 200 200;\n#P pop;\n";
    Program zun({document.string()});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_text("Zun could not launch URL. err = -50", std::chrono::seconds(20))) << zun.output();
    auto end = Clock::now() + std::chrono::seconds(20);
    while (read_file(log).empty() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(read_file(log), std::string(real) + "/page.html\n");
    EXPECT_EQ(count_of(zun.output(), "Zun could not launch URL"), 1u) << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
}

// The words that run the program as a user other than root, who may not
// write a file of mode 0444 (root may): none when this test is not root,
// else setpriv as the user "nobody", the private home handed over to it.
// Empty why_not unless no such user can run it here.
std::vector<std::string> as_plain_user(std::string &why_not)
{
    if (geteuid() != 0)
        return {};
    const passwd *pw = getpwnam("nobody");
    if (!pw) {
        why_not = "running as root and there is no user \"nobody\" to run the program as";
        return {};
    }
    if (system("command -v setpriv > /dev/null 2>&1") != 0) {
        why_not = "running as root and setpriv (util-linux) is not installed to run the program as another user";
        return {};
    }
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(home()))
        lchown(e.path().c_str(), pw->pw_uid, pw->pw_gid);
    chown(home().c_str(), pw->pw_uid, pw->pw_gid);
    return {"setpriv", "--reuid=" + std::to_string(pw->pw_uid), "--regid=" + std::to_string(pw->pw_gid),
            "--clear-groups"};
}

// A write-protected document saves itself at load and has a sequencer write
// a write-protected text file; the write-protected preferences file is due
// at quit. Each is refused with a line and kept as it was, mode and all.
TEST_F(ProgramTest, AWriteProtectedFileIsKeptByEverySave)
{
    fs::path folder = home() / "locked";
    fs::create_directories(folder);
    fs::path document = folder / "locked.zunpat", notes = folder / "notes.txt";
    std::ofstream(document) << R"({"patcher": {"boxes": [)" << box("obj-1", "newobj", "loadbang") << ", "
                            << box("obj-2", "newobj", "if 1 then write") << ", "
                            << box("obj-3", "newobj", "thispatcher") << ", "
                            << box("obj-4", "newobj", "if 1 then write " + notes.string()) << ", "
                            << box("obj-5", "newobj", "seq") << R"(], "lines": [)" << cord("obj-1", "obj-2")
                            << ", " << cord("obj-2", "obj-3") << ", " << cord("obj-1", "obj-4") << ", "
                            << cord("obj-4", "obj-5") << "]}}";
    std::ofstream(notes) << "kept notes\n";
    fs::create_directories(fs::path(preferences_file()).parent_path());
    std::ofstream(preferences_file()) << R"({ "preferences" : { "segpatchcords" : 1 } })";
    const std::vector<fs::path> locked = {document, notes, preferences_file()};
    std::vector<std::string> before;
    for (const fs::path &f : locked) {
        before.push_back(read_file(f));
        fs::permissions(f, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    std::string why_not;
    std::vector<std::string> launcher = as_plain_user(why_not);
    if (!why_not.empty())
        GTEST_SKIP() << why_not;

    Program zun({document.string()}, {}, launcher);
    ASSERT_TRUE(zun.started());
    for (const fs::path &f : {document, notes})
        EXPECT_TRUE(zun.wait_for_text(f.string() + ": file is read-only", std::chrono::seconds(20))) << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    EXPECT_TRUE(zun.wait_for_text(preferences_file() + ": file is read-only", std::chrono::seconds(5)))
        << zun.output();
    for (size_t i = 0; i < locked.size(); i++) {
        EXPECT_EQ(read_file(locked[i]), before[i]) << locked[i];
        EXPECT_EQ(fs::status(locked[i]).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read)
            << locked[i];
    }
}

} // namespace

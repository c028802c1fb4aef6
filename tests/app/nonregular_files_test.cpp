// Files that are not what they seem, as the real program meets them. The
// preferences file: a link to a real file is followed (the file is updated,
// the link stays), a pipe, a device or an over-size file is refused with a
// line while start-up and quit finish promptly, and the temporary files of a
// writer that was ended during a quit are removed at the next start-up. A
// document that is a pipe or a device is refused with a line, and the
// program keeps running.
#include "program.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace zun_test;
using std::chrono::seconds;

constexpr const char *k_started = "Zun: unable to open []";

std::string prefs_folder()
{
    return std::string(getenv("XDG_CONFIG_HOME")) + "/Zun";
}

std::string read_all(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

mode_t kind_of(const std::string &file)
{
    struct stat st;
    return lstat(file.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

class NonRegularFiles : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        mkdir(prefs_folder().c_str(), 0755);
        unlink((preferences_file() + ".bak").c_str());
    }
    void TearDown() override
    {
        unlink(preferences_file().c_str());
        unlink((preferences_file() + ".bak").c_str());
        for (const std::string &extra : made)
            unlink(extra.c_str());
    }
    std::vector<std::string> made;   // removed after the test
};

TEST_F(NonRegularFiles, APreferencesLinkToARealFileIsFollowedAndStays)
{
    std::string real = std::string(getenv("HOME")) + "/my-preferences.json";
    std::ofstream(real) << "{}";
    made.push_back(real);
    ASSERT_EQ(symlink(real.c_str(), preferences_file().c_str()), 0);
    Program zun({});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line(k_started, seconds(20))) << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, seconds(20)), 0);
    EXPECT_EQ(kind_of(preferences_file()), S_IFLNK);
    EXPECT_NE(read_all(real).find("eventinterval"), std::string::npos) << read_all(real);
}

// Reading a pipe would wait for a writer forever, and a device may never
// end: each is refused unopened, and the save at quit refuses to replace it.
TEST_F(NonRegularFiles, PreferencesThatArePipesOrDevicesAreRefusedAndStartAndQuitFinishPromptly)
{
    struct Case {
        const char *label;
        bool pipe;
    };
    for (const Case &c : {Case{"a pipe", true}, Case{"a link to /dev/zero", false}}) {
        SCOPED_TRACE(c.label);
        unlink(preferences_file().c_str());
        if (c.pipe)
            ASSERT_EQ(mkfifo(preferences_file().c_str(), 0600), 0);
        else
            ASSERT_EQ(symlink("/dev/zero", preferences_file().c_str()), 0);
        mode_t before = kind_of(preferences_file());
        Program zun({});
        ASSERT_TRUE(zun.started());
        ASSERT_TRUE(zun.wait_for_line(k_started, seconds(20))) << zun.output();
        EXPECT_NE(zun.output().find("zunpreferences.zunpref: not a regular file, not read"), std::string::npos)
            << zun.output();
        EXPECT_EQ(zun.stop(SIGTERM, seconds(20)), 0);
        EXPECT_TRUE(zun.wait_for_text("not a regular file, not saved", seconds(5))) << zun.output();
        EXPECT_EQ(kind_of(preferences_file()), before);
    }
}

TEST_F(NonRegularFiles, OverSizePreferencesAreRefusedAndReplacedAtQuit)
{
    {
        std::ofstream(preferences_file()) << "{\"preferences\": {}}";
    }
    ASSERT_EQ(truncate(preferences_file().c_str(), 9 << 20), 0);   // sparse: quick to make
    Program zun({});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line(k_started, seconds(20))) << zun.output();
    EXPECT_NE(zun.output().find("zunpreferences.zunpref: larger than 8388608 bytes, not read"), std::string::npos)
        << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, seconds(20)), 0);
    struct stat st;
    ASSERT_EQ(stat(preferences_file().c_str(), &st), 0);
    EXPECT_LT(st.st_size, 1 << 20);
    EXPECT_NE(read_all(preferences_file()).find("eventinterval"), std::string::npos);
}

// The writer's temporary files carry its process number: those of a process
// that no longer runs are stale, those of a running one and other files stay.
TEST_F(NonRegularFiles, StaleTemporaryFilesOfAnEndedWriterAreRemovedAtStartUp)
{
    pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    ASSERT_GT(ended, 0);
    waitpid(ended, nullptr, 0);
    const std::string folder = prefs_folder() + "/";
    const std::string stale[] = {folder + ".zun-save-" + std::to_string(ended) + "-a1B2c3",
                                 folder + ".zun-save-" + std::to_string(ended) + "-Zz9yX8"};
    const std::string kept[] = {folder + ".zun-save-" + std::to_string(getpid()) + "-q1w2e3",
                                folder + ".zun-save-notes", folder + "zun-save-" + std::to_string(ended) + "-a1B2c3"};
    for (const std::string &f : stale)
        std::ofstream(f) << "{";
    for (const std::string &f : kept) {
        std::ofstream(f) << "mine";
        made.push_back(f);
    }
    Program zun({});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line(k_started, seconds(20))) << zun.output();
    for (const std::string &f : stale)
        EXPECT_EQ(kind_of(f), 0u) << f;
    for (const std::string &f : kept)
        EXPECT_EQ(read_all(f), "mine") << f;
    EXPECT_EQ(zun.stop(SIGTERM, seconds(20)), 0);
}

// Opening a pipe with no writer would wait for one forever.
TEST_F(NonRegularFiles, ADocumentThatIsAPipeOrADeviceIsRefusedWithALine)
{
    struct Case {
        const char *file;
        const char *line;
    } cases[] = {
        {"pipe.zunpat", "error parsing patcher file pipe.zunpat"},
        {"zero.zunpat", "zero: can't load, error -1"},
    };
    const std::string folder = std::string(getenv("HOME")) + "/nonregular";
    mkdir(folder.c_str(), 0755);
    unlink((folder + "/pipe.zunpat").c_str());
    unlink((folder + "/zero.zunpat").c_str());
    ASSERT_EQ(mkfifo((folder + "/pipe.zunpat").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (folder + "/zero.zunpat").c_str()), 0);
    made.push_back(folder + "/pipe.zunpat");
    made.push_back(folder + "/zero.zunpat");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Program zun({folder + "/" + c.file});
        ASSERT_TRUE(zun.started());
        ASSERT_TRUE(zun.wait_for_text(c.line, seconds(20))) << zun.output();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(zun.running());
        EXPECT_EQ(zun.stop(SIGTERM, seconds(20)), 0);
    }
}

} // namespace

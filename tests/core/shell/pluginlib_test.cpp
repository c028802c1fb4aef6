// The plug-in support folder: the location file's first line, bundles found
// in the folder it names and then in the fixed folder, names that are no
// plain names refused; and the application builder's report of a missing
// extensions folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "core/files/paths/path.h"
#include "core/shell/onecopy.h"
#include "core/shell/pluginlib.h"
#include "core/shell/pluginlib_internal.h"
#include "console_capture.h"
#include "test_folder.h"

namespace {

bool exists(const std::string &name)
{
    struct stat st;
    return stat(name.c_str(), &st) == 0;
}

class PluginLib : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        location = root + "/location.txt";
        fixed = make(root + "/fixed");
        pluginlib_setplaces(location.c_str(), fixed.c_str());
    }
    void TearDown() override { pluginlib_setplaces(nullptr, nullptr); }
    static std::string make(const std::string &folder)
    {
        mkdir(folder.c_str(), 0755);
        return folder;
    }
    // A bundle folder with its information file.
    static void bundle(const std::string &folder, const char *name)
    {
        std::string contents = make(make(folder + "/" + name) + "/Contents");
        std::ofstream(contents + "/Info.plist") << "<plist version=\"1.0\"><dict/></plist>\n";
    }
    std::string location, fixed;
};

TEST_F(PluginLib, TheLocationIsTheFirstLineOfTheFile)
{
    char folder[PLUGINLIB_MAXLOCATION] = "stale";
    EXPECT_EQ(pluginlib_getlocation(folder), 0);
    EXPECT_STREQ(folder, "");
    std::ofstream(location) << "/opt/plugins\nsecond line\n";
    EXPECT_EQ(pluginlib_getlocation(folder), 1);
    EXPECT_STREQ(folder, "/opt/plugins");
    std::ofstream(location) << std::string(600, 'x');
    EXPECT_EQ(pluginlib_getlocation(folder), 1);
    EXPECT_EQ(std::string(folder), std::string(511, 'x'));
}

TEST_F(PluginLib, BundlesAreFoundWhereTheFileSaysThenInTheFixedFolder)
{
    std::string named = make(root + "/named");
    bundle(named, "First.bundle");
    bundle(fixed, "Second.bundle");
    make(named + "/NoPlist.bundle");
    std::ofstream(location) << named << "\n";
    t_pluginlib_bundle *first = pluginlib_find("First.bundle");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first->b_plist), named + "/First.bundle/Contents/Info.plist");
    pluginlib_free(first);
    t_pluginlib_bundle *second = pluginlib_find("Second.bundle");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::string(second->b_folder), fixed + "/Second.bundle");
    pluginlib_free(second);
    EXPECT_EQ(pluginlib_find("NoPlist.bundle"), nullptr);
    for (const char *name : {"", "..", "../fixed/Second.bundle"})
        EXPECT_EQ(pluginlib_find(name), nullptr) << name;
}

TEST_F(PluginLib, WithoutALocationFileTheFixedFolderIsNotTried)
{
    bundle(fixed, "Second.bundle");
    EXPECT_EQ(pluginlib_find("Second.bundle"), nullptr);
}

// The support folder is the build's program folder, shared by every test
// program: only the missing folder is tried here, nothing is made there.
TEST_F(PluginLib, AMissingExtensionsFolderIsReported)
{
    short extensions = 0;
    if (path_getpath(path_getsupportpath(), "extensions", &extensions) == 0)
        GTEST_SKIP() << "the support folder has an extensions folder of its own";
    ConsoleCapture console;
    EXPECT_NE(appbuilder_copyextensions(rootid), 0);
    EXPECT_TRUE(console.contains(ConsoleCapture::k_any_kind, "error -1 locating extensions folder"))
        << ::testing::PrintToString(console.texts());
    EXPECT_FALSE(exists(root + "/extensions"));
}

} // namespace

// A test fixture that gives each test a folder of its own under the test
// program's private home folder. It needs nothing but the C library, so
// the kernel's tests use it too; test_folder.h adds the folder's path
// identifier, for the tests of the file layer and above.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class OwnFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::string(getenv("HOME")) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A repeated run of the test starts from an empty folder too.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        mkdir(root.c_str(), 0755);
    }
    std::string root;
};

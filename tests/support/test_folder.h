// A test fixture that gives each test a folder of its own under the test
// program's private home folder, with its path identifier.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "core/files/paths/path.h"

class TestFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::string(getenv("HOME")) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        mkdir(root.c_str(), 0755);
        char name[MAX_FILENAME_CHARS];
        ASSERT_EQ(path_frompathname(root.c_str(), &rootid, name), 0);
    }
    std::string root;
    short rootid = 0;
};

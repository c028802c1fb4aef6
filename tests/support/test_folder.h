// A test fixture that gives each test a folder of its own under the test
// program's private home folder, with its path identifier.
#pragma once

#include "core/files/paths/path.h"
#include "own_folder.h"

class TestFolder : public OwnFolder {
protected:
    void SetUp() override
    {
        OwnFolder::SetUp();
        char name[MAX_FILENAME_CHARS];
        ASSERT_EQ(path_frompathname(root.c_str(), &rootid, name), 0);
    }
    short rootid = 0;
};

// The version word: version texts of the program's information dictionary
// become the word plug-ins ask for.
#include <gtest/gtest.h>

#include "core/files/paths/zunversion.h"

namespace {

TEST(VersionWord, TextsBecomeVersionWords)
{
    struct Case {
        const char *text;
        long singleplay;
        short word;
    } cases[] = {
        {"8.6.2", 0, 8 * 256 + 6 * 16 + 2},
        {"8.6", 0, 8 * 256 + 6 * 16},
        {"7", 0, 7 * 256},
        {"8.1.12", 0, 8 * 256 + 1 * 16},   // a fix of 10 or more counts 0
        {"8.6.2b301", 0, 8 * 256 + 6 * 16 + 2},
        {"8.6.2", 1, 0x4000 + 8 * 256 + 6 * 16 + 2},
        {"beta", 0, 1120},
        {"", 0, 1120},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zunversion_fromstring(c.text, c.singleplay), c.word) << c.text;
    EXPECT_EQ(zunversion_fromstring(nullptr, 0), 1120);
}

} // namespace

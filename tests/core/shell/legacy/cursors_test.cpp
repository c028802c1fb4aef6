// The old cursor calls say they are not supported, each by its own name;
// wind_setcursor takes the types 1 to 10 to them and ignores the others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "core/shell/legacy/legacy.h"

namespace {

TEST(LegacyCursors, EachTypePostsItsCursorsNameAndOthersNothing)
{
    const char *names[] = {"arrowcursor", "waitcursor", "editcursor", "handcursor", "crosscursor",
                           "pencilcursor", "blankcursor", "fourgrowcursor", "twogrowcursor", "diaggrowcursor"};
    for (long type = 1; type <= 10; type++) {
        ConsoleCapture cap;
        wind_setcursor(type);
        EXPECT_EQ(cap.texts(3), std::vector<std::string>{std::string(names[type - 1]) + ": not supported"}) << type;
    }
    ConsoleCapture cap;
    for (long type : {0L, 11L, -1L})
        wind_setcursor(type);
    nocursor();
    EXPECT_EQ(cap.texts(), std::vector<std::string>{"nocursor: not supported"});
}

} // namespace

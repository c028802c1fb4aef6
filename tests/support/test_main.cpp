// Entry point of every test program, compiled once for all of them: gives
// the program a private home (private_home.h) and runs the kernel's
// start-up once before any test.
#include <gtest/gtest.h>

#include "core/shell/startup.h"
#include "private_home.h"

int main(int argc, char **argv)
{
    PrivateHome home;
    ::testing::InitGoogleTest(&argc, argv);
    zun_startup();
    return RUN_ALL_TESTS();
}

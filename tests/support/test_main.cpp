// Entry point of every test program, compiled once for all of them: gives
// the program a private home (private_home.h) and runs the start-up once
// before any test, with the scheduler's timer thread left unstarted.
#include <gtest/gtest.h>

#include "core/shell/startup.h"
#include "private_home.h"

int main(int argc, char **argv)
{
    PrivateHome home;
    ::testing::InitGoogleTest(&argc, argv);
    // Tests drive the scheduler's time by hand: no timer thread.
    zun_startup_timer(0);
    zun_startup();
    return RUN_ALL_TESTS();
}

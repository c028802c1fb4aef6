// Entry point of every test program: gives the tests a private home folder
// and runs the start-up once before any test, with the scheduler's timer
// thread left unstarted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/shell/startup.h"

int main(int argc, char **argv)
{
    char home[] = "/tmp/zun-test-XXXXXX";
    if (mkdtemp(home)) {
        setenv("HOME", home, 1);
        setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (std::string(home) + "/.cache").c_str(), 1);
        unsetenv("XDG_RUNTIME_DIR");
    }
    ::testing::InitGoogleTest(&argc, argv);
    // Tests drive the scheduler's time by hand: no timer thread.
    zun_startup_timer(0);
    zun_startup();
    int result = RUN_ALL_TESTS();
    std::string cleanup = std::string("rm -rf '") + home + "'";
    if (std::system(cleanup.c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", home);
    return result;
}

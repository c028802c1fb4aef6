// The version word is read at its own step of the start-up, before the
// collectives are set up: when the step "xpcoll_init" comes, the word
// already holds what the program's information dictionary gives (1120 for a
// test program, which has none).
#include <gtest/gtest.h>

#include <string>

#include "core/kernel/memory/kernutils.h"
#include "core/shell/startup.h"

namespace {

short s_word_at_collectives = -1;

long note_word(const char *sequence, const char *step)
{
    if (std::string(sequence) == "startup" && std::string(step) == "xpcoll_init")
        s_word_at_collectives = zunversion();
    return 1;
}

// Installed before main, so that the test program's own start-up is watched.
const bool s_watching = (zun_sequence_observe(note_word), true);

TEST(StartupVersion, TheWordIsReadBeforeTheCollectivesAreSetUp)
{
    ASSERT_TRUE(s_watching);
    EXPECT_EQ(s_word_at_collectives, 1120);
    EXPECT_EQ(zunversion(), 1120);
}

} // namespace

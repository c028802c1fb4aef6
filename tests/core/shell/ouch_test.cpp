// Fatal-situation messages: shown at once on the main thread, handed over one
// at a time from other threads (a second one while the first waits is
// dropped), and the fixed texts of the stack and memory messages.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/sched/qelem.h"
#include "core/shell/dialog.h"
#include "core/shell/ouch.h"
#include "console_capture.h"

namespace {

TEST(Ouch, OnTheMainThreadTheAlertShowsAtOnce)
{
    ConsoleCapture console;
    memloadouch("big.zunpat");
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"Not enough memory to open big.zunpat [OK]"}));
}

TEST(Ouch, WarningsFromOtherThreadsWaitInOneSlotAndExtraOnesAreDropped)
{
    ConsoleCapture console;
    long asked = dialog_askedcount();
    // Several threads at once: one of their warnings waits, the rest are dropped.
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; i++)
        threads.emplace_back([] { memouch(); });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(dialog_askedcount(), asked);
    sched_dequeue();
    EXPECT_EQ(dialog_askedcount(), asked + 1);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"Out of memory [OK]"}));

    // Once shown, the slot takes the next warning again.
    std::thread([] { memwriteouch("a.txt"); }).join();
    sched_dequeue();
    EXPECT_EQ(console.last_text(), "Not enough memory to write a.txt [OK]");
}

TEST(Ouch, StackOverflowWithoutABlamedObjectAlertsAndResumes)
{
    ConsoleCapture console;
    stackouch();
    EXPECT_EQ(console.last_text(), "Stack overflow. Choose Resume to restart the scheduler [OK]");
    readerror("x.txt");
    EXPECT_TRUE(console.contains(POST_KIND_ERROR, "x.txt: read failed"));
}

} // namespace

// Fatal-situation messages: shown at once on the main thread, handed over one
// at a time from other threads (a second one while the first waits is
// dropped), and the fixed texts of the stack and memory messages.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/qelem.h"
#include "core/shell/dialogs/dialog.h"
#include "core/shell/dialogs/ouch.h"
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

// Two objects feeding each other: one bang never ends by itself.
struct Feedback {
    t_object ob;
    t_outlet *out;
};

void feedback_bang(Feedback *x)
{
    outlet_bang(x->out);
}

Feedback *feedback_new()
{
    static t_class *const c = [] {
        t_class *k = class_new("ouchtest_feedback", nullptr, nullptr, sizeof(Feedback), nullptr, 0);
        class_addmethod(k, (method)feedback_bang, "bang", 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = (Feedback *)object_alloc(c);
    x->out = bangout(x);
    return x;
}

// The thread sanitizer records every call in a table of its own that fills
// up long before a main-thread stack of several megabytes does.
#if defined(__SANITIZE_THREAD__)
#define SKIP_WHERE_CALL_RECORD_IS_SHORT() GTEST_SKIP() << "the sanitizer's call record is shorter than the stack"
#else
#define SKIP_WHERE_CALL_RECORD_IS_SHORT() (void)0
#endif

TEST(Ouch, StackOverflowBlamesTheObjectTheDispatcherLastBlamed)
{
    SKIP_WHERE_CALL_RECORD_IS_SHORT();
    Feedback *a = feedback_new();
    Feedback *b = feedback_new();
    outlet_add(a->out, &b->ob);
    outlet_add(b->out, &a->ob);
    outlet_bang(a->out);   // overflows
    ConsoleCapture console;
    stackouch();
    auto blamed = console.lines(POST_KIND_ERROR);
    ASSERT_EQ(blamed.size(), 1u);
    EXPECT_EQ(blamed[0].text, "this object was involved in a stack overflow");
    EXPECT_TRUE(blamed[0].object == &a->ob || blamed[0].object == &b->ob);
    object_free(a);
    object_free(b);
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

// A nested loop run from inside an event handler (as a modal menu or dialog
// runs one) while more sources than the outer level saw become ready: each
// source is handled once, and the outer level goes on with what it had
// (the toolkit's own nested loop freed the outer level's list of ready
// sources under it here).
#include "jpatcherlib/views/windows/modal_loop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace {

// Pipes registered as event sources; each handler reads its byte and
// counts it.
class Sources {
public:
    explicit Sources(size_t count) : pipes_(count), heard_(count, 0)
    {
        for (size_t i = 0; i < count; i++) {
            EXPECT_EQ(pipe2(pipes_[i].data(), O_NONBLOCK | O_CLOEXEC), 0);
            juce::LinuxEventLoop::registerFdCallback(pipes_[i][0], [this, i](int fd) {
                char byte;
                if (read(fd, &byte, 1) != 1)
                    return;   // handled already
                heard_[i]++;
                if (on_heard)
                    on_heard(i);
            });
        }
    }
    ~Sources()
    {
        for (auto &p : pipes_) {
            juce::LinuxEventLoop::unregisterFdCallback(p[0]);
            close(p[0]);
            close(p[1]);
        }
    }
    void make_ready(size_t i) { EXPECT_EQ(write(pipes_[i][1], "x", 1), 1); }
    int heard(size_t i) const { return heard_[i]; }
    size_t size() const { return pipes_.size(); }

    std::function<void(size_t)> on_heard;

private:
    std::vector<std::array<int, 2>> pipes_;
    std::vector<int> heard_;
};

TEST(ModalLoop, ANestedLoopInAHandlerHandlesEachSourceOnceAndLeavesTheOuterLevelWhole)
{
    juce::MessageManager *mm = juce::MessageManager::getInstance();
    Sources sources(10);
    bool nested_done = false;
    sources.on_heard = [&](size_t i) {
        if (i != 0 || nested_done)
            return;
        // The outer level saw sources 0 and 1; eight more become ready.
        for (size_t k = 2; k < sources.size(); k++)
            sources.make_ready(k);
        EXPECT_TRUE(modal_loop_run([&] {
            for (size_t k = 1; k < sources.size(); k++)
                if (sources.heard(k) == 0)
                    return true;
            return false;
        }));
        nested_done = true;
    };
    sources.make_ready(0);
    sources.make_ready(1);
    for (int turn = 0; turn < 50 && !nested_done; turn++)
        mm->runDispatchLoopUntil(5);
    mm->runDispatchLoopUntil(20);
    ASSERT_TRUE(nested_done);
    for (size_t k = 0; k < sources.size(); k++)
        EXPECT_EQ(sources.heard(k), 1) << k;
}

TEST(ModalLoop, EndsWhenTheConditionDoes)
{
    juce::MessageManager::getInstance();
    int turns = 0;
    EXPECT_TRUE(modal_loop_run([&] { return ++turns < 5; }));
    EXPECT_EQ(turns, 5);
}

} // namespace

// The toolkit's message loop in a test program: run_messages lets
// asynchronous notices (change broadcasts, sliders', headers') reach their
// listeners; running the loop starts the toolkit's timer thread, which the
// environment this header registers ends with the tests, before the
// toolkit's own static objects go at exit.
#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

class ToolkitShutdown : public ::testing::Environment {
    void TearDown() override
    {
        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
    }
};
inline const ::testing::Environment *const k_toolkit_shutdown =
    ::testing::AddGlobalTestEnvironment(new ToolkitShutdown);

// Dispatches the toolkit's messages for a while (20 ms).
inline void run_messages(int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

// Checks that need a process of their own, because what they look at or
// change lasts as long as the process: what the start-up leaves before any
// test could change it, or a step a process takes once for good (the first
// MIDI object, a quit of the toolkit's loop, a class made, a table filled).
// Tests run in any order in one process, so such a test runs its checks in
// a fresh start of the test program instead:
//
//     expect_in_fresh_process([] { EXPECT_EQ(sysmidi_hasdriver(), 0); });
//
// The fresh start runs the program's start-up and this test alone up to the
// call, then the checks; the test fails when any check fails there, and the
// failures are shown with the fresh start's output.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>

// The framework's own choice between fork and clone for starting the fresh
// process, which its public headers do not declare.
GTEST_DECLARE_bool_(death_test_use_fork);

// Runs the checks and ends the process: status 0 when all passed, else 1
// after each failure is written to the standard error, which the test that
// started this process shows.
[[noreturn]] inline void fresh_process_run(const std::function<void()> &checks)
{
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
        checks();
    }
    for (int i = 0; i < failures.size(); i++) {
        const ::testing::TestPartResult &r = failures.GetTestPartResult(i);
        fprintf(stderr, "%s:%d: Failure\n%s\n", r.file_name() ? r.file_name() : "?", r.line_number(), r.message());
    }
    fflush(stdout);
    fflush(stderr);
    // No exit handlers run: nothing of the fresh start is shut down, and its
    // private home lies in the starting program's, which goes with that.
    _exit(failures.size() == 0 ? 0 : 1);
}

// Runs the checks in a fresh start of the program and fails the test when
// they fail there. The "threadsafe" style starts the program afresh (rather
// than copying this process), so the checks see a start-up no other test
// touched. It is started by fork and exec, which the sanitizers follow,
// rather than by a clone on a two-page stack.
inline void expect_in_fresh_process(const std::function<void()> &checks)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GTEST_FLAG_SET(death_test_use_fork, true);
    EXPECT_EXIT(fresh_process_run(checks), ::testing::ExitedWithCode(0), "") << "checked in a fresh process";
}

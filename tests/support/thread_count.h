// The number of threads the test program runs now, for tests that check a
// thread was started or has ended.
#pragma once

#include <dirent.h>

#include <chrono>
#include <thread>

inline long thread_count()
{
    long n = 0;
    if (DIR *d = opendir("/proc/self/task")) {
        while (dirent *e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// The thread count once it is expected, or what it is after the timeout. A
// joined thread has ended, but the system may list it a moment longer, so
// a test that counts after a join waits for the count rather than reading
// it once.
inline long thread_count_settled(long expected, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    auto end = std::chrono::steady_clock::now() + timeout;
    long n = thread_count();
    while (n != expected && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        n = thread_count();
    }
    return n;
}

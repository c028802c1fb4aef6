// The number of threads the test program runs now, for tests that check a
// thread was started or has ended.
#pragma once

#include <dirent.h>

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

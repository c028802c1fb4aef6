#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "core/kernel/memory/pager_runtime.h"

namespace {

const size_t k_page = (size_t)sysconf(_SC_PAGESIZE);

// How many of the pages of [p, p + bytes) are resident.
size_t resident_pages(void *p, size_t bytes)
{
    std::vector<unsigned char> in(bytes / k_page);
    if (mincore(p, bytes, in.data()) != 0)
        return 0;
    size_t n = 0;
    for (unsigned char c : in)
        n += c & 1;
    return n;
}

struct Mapping {
    size_t bytes;
    char *p;
    explicit Mapping(size_t pages)
        : bytes(pages * k_page),
          p((char *)mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))
    {
    }
    ~Mapping()
    {
        if (p != MAP_FAILED)
            munmap(p, bytes);
    }
};

} // namespace

TEST(Pager, QueuedPagesBecomeResidentWithTheirContentsKept)
{
    Mapping m(64);
    ASSERT_NE(m.p, MAP_FAILED);
    memcpy(m.p + 8 * k_page + 5, "kept", 5);
    // Only part of a page at each end: the whole pages around it count.
    pager_ahead(m.p + 8 * k_page + 100, 40 * k_page);
    pager_wait();
    EXPECT_EQ(resident_pages(m.p + 8 * k_page, 41 * k_page), 41u);
    EXPECT_EQ(resident_pages(m.p + 50 * k_page, 14 * k_page), 0u);
    EXPECT_STREQ(m.p + 8 * k_page + 5, "kept");
    for (size_t i = 9 * k_page; i < 49 * k_page; i += k_page)
        ASSERT_EQ(m.p[i], 0) << i / k_page;
}

TEST(Pager, ARangeUnmappedBeforeItsTurnIsPassedOver)
{
    for (int i = 0; i < 20; i++) {
        void *p = mmap(nullptr, 256 * k_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(p, MAP_FAILED);
        pager_ahead(p, 256 * k_page);
        munmap(p, 256 * k_page);
    }
    pager_wait();
    Mapping m(4);
    pager_ahead(m.p, 4 * k_page);
    pager_wait();
    EXPECT_EQ(resident_pages(m.p, 4 * k_page), 4u);
}

// A child of fork has no copy of the thread: it must not wait on a queue
// nobody serves, and its memory is still its own to use.
TEST(Pager, AChildOfForkNeverWaitsForTheParentsThread)
{
    Mapping m(16);
    pager_ahead(m.p, k_page);   // the parent's thread is running
    pager_wait();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10);   // a hang ends the child, not the test run
        pager_ahead(m.p + 4 * k_page, 8 * k_page);
        pager_wait();
        memset(m.p + 4 * k_page, 7, 8 * k_page);
        _exit(m.p[12 * k_page - 1] == 7 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The parent's own thread still serves it.
    pager_ahead(m.p + 12 * k_page, 4 * k_page);
    pager_wait();
    EXPECT_EQ(resident_pages(m.p + 12 * k_page, 4 * k_page), 4u);
}

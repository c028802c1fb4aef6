// Named semaphores and shared memory: values across handles, a segment
// seen read-only by a second process, and what only this user may open.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/files/services/sysshmem.h"

namespace {

// A name of this program's own, so parallel runs never meet.
std::string own_name(const char *what)
{
    return std::string("zuntest_") + what + "_" + std::to_string(getpid());
}

mode_t mode_of(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(Syssem, TrywaitFailsAtZeroAndSucceedsAfterAPost)
{
    std::string name = own_name("sem");
    t_syssem a = nullptr, b = nullptr;
    ASSERT_EQ(syssem_create(&a, name.c_str(), 0, 0), 0);
    ASSERT_EQ(syssem_open(&b, name.c_str(), 0), 0);
    EXPECT_EQ(mode_of("/dev/shm/sem." + name), 0600u);
    EXPECT_EQ(syssem_trywait(a), -1);
    EXPECT_EQ(syssem_post(b), 0);
    EXPECT_EQ(syssem_trywait(a), 0);
    EXPECT_EQ(syssem_trywait(a), -1);
    EXPECT_EQ(syssem_post(a), 0);
    EXPECT_EQ(syssem_wait(b), 0);
    // Creating again replaces the semaphore: its value starts anew.
    t_syssem c = nullptr;
    ASSERT_EQ(syssem_create(&c, name.c_str(), 0, 2), 0);
    EXPECT_EQ(syssem_trywait(c), 0);
    EXPECT_EQ(syssem_trywait(c), 0);
    EXPECT_EQ(syssem_trywait(c), -1);
    EXPECT_EQ(syssem_close(a), 0);
    EXPECT_EQ(syssem_close(b), 0);
    EXPECT_EQ(syssem_close(c), 0);
    std::string path = "/dev/shm/sem." + name;
    unlink(path.c_str());
}

TEST(Syssem, MissingHandlesAndNamesFail)
{
    t_syssem s = nullptr;
    EXPECT_EQ(syssem_open(&s, own_name("absent").c_str(), 0), -1);
    EXPECT_EQ(syssem_wait(nullptr), -1);
    EXPECT_EQ(syssem_trywait(nullptr), -1);
    EXPECT_EQ(syssem_post(nullptr), -1);
    EXPECT_EQ(syssem_close(nullptr), 0);
    EXPECT_EQ(syssem_create(nullptr, "x", 0, 0), -1);
}

TEST(Sysshmem, ASecondProcessSeesTheBytesReadOnlyAndCannotWrite)
{
    std::string name = own_name("shm");
    t_sysshmem h = nullptr;
    ASSERT_EQ(sysshmem_alloc(&h, name.c_str(), 4096, 0), 0);
    EXPECT_EQ(sysshmem_getsize(h), 4096);
    EXPECT_EQ(mode_of("/dev/shm/" + name), 0600u);
    auto *bytes = static_cast<unsigned char *>(sysshmem_getptr(h));
    for (int i = 0; i < 4096; i++)
        bytes[i] = static_cast<unsigned char>(i * 7);
    pid_t child = fork();
    if (child == 0) {
        t_sysshmem r = nullptr;
        if (sysshmem_open(&r, name.c_str(), SYSSHMEM_FLAGS_READONLY) != 0 || sysshmem_getsize(r) != 4096)
            _exit(2);
        auto *seen = static_cast<volatile unsigned char *>(sysshmem_getptr(r));
        for (int i = 0; i < 4096; i++)
            if (seen[i] != static_cast<unsigned char>(i * 7))
                _exit(3);
        seen[0] = 1;   // the system refuses: the child ends on a fault
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The fault ends the child by its signal; under the sanitizers their own
    // fault handler reports it and exits with a status of its own, or aborts
    // (abort_on_error), instead.
    if (WIFSIGNALED(status))
        EXPECT_TRUE(WTERMSIG(status) == SIGSEGV || WTERMSIG(status) == SIGBUS || WTERMSIG(status) == SIGABRT);
    else
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 2 &&
                    WEXITSTATUS(status) != 3)
            << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(sysshmem_close(h), 0);
    shm_unlink(("/" + name).c_str());
}

TEST(Sysshmem, CreatingAgainReplacesTheSegment)
{
    std::string name = own_name("again");
    t_sysshmem a = nullptr, b = nullptr, c = nullptr;
    ASSERT_EQ(sysshmem_alloc(&a, name.c_str(), 4096, 0), 0);
    static_cast<char *>(sysshmem_getptr(a))[0] = 'a';
    ASSERT_EQ(sysshmem_alloc(&b, name.c_str(), 100, 0), 0);
    ASSERT_EQ(sysshmem_open(&c, name.c_str(), 0), 0);
    EXPECT_EQ(sysshmem_getsize(c), 100);
    EXPECT_EQ(static_cast<char *>(sysshmem_getptr(c))[0], 0);
    EXPECT_EQ(sysshmem_close(a), 0);
    EXPECT_EQ(sysshmem_close(b), 0);
    EXPECT_EQ(sysshmem_close(c), 0);
    shm_unlink(("/" + name).c_str());
}

TEST(Sysshmem, MissingSegmentsAndHandlesFail)
{
    t_sysshmem h = reinterpret_cast<t_sysshmem>(1);
    EXPECT_EQ(sysshmem_open(&h, own_name("absent").c_str(), 0), -1);
    EXPECT_EQ(h, reinterpret_cast<t_sysshmem>(1));   // untouched on failure
    EXPECT_EQ(sysshmem_close(nullptr), -1);
    EXPECT_EQ(sysshmem_getsize(nullptr), 0);
    EXPECT_EQ(sysshmem_getptr(nullptr), nullptr);
}

} // namespace

// Named semaphores and shared memory over POSIX sem_open and shm_open, for
// plug-ins that coordinate with a companion process. Only this user may
// open what they make.
#include "core/files/services/sysshmem.h"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

struct _sysshmem {
    long size;
    void *ptr;
    int fd;
};

namespace {

constexpr mode_t k_mode = 0600;

std::string posix_name(const char *name)
{
    return std::string("/") + (name ? name : "");
}

sem_t *as_sem(t_syssem x)
{
    return static_cast<sem_t *>(x);
}

} // namespace

t_err syssem_create(t_syssem *x, const char *name, long flags, long value)
{
    if (!x || !name || value < 0)
        return -1;
    std::string n = posix_name(name);
    sem_unlink(n.c_str());
    sem_t *s = sem_open(n.c_str(), O_CREAT | O_EXCL, k_mode, unsigned(value));
    if (s == SEM_FAILED)
        return -1;
    *x = s;
    return 0;
}

t_err syssem_open(t_syssem *x, const char *name, long flags)
{
    if (!x || !name)
        return -1;
    sem_t *s = sem_open(posix_name(name).c_str(), 0);
    if (s == SEM_FAILED)
        return -1;
    *x = s;
    return 0;
}

t_err syssem_close(t_syssem x)
{
    return !x || sem_close(as_sem(x)) == 0 ? 0 : -1;
}

t_err syssem_wait(t_syssem x)
{
    if (!x)
        return -1;
    int r;
    do
        r = sem_wait(as_sem(x));
    while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : -1;
}

t_err syssem_trywait(t_syssem x)
{
    return x && sem_trywait(as_sem(x)) == 0 ? 0 : -1;
}

t_err syssem_post(t_syssem x)
{
    return x && sem_post(as_sem(x)) == 0 ? 0 : -1;
}

t_err sysshmem_alloc(t_sysshmem *x, const char *name, long size, long flags)
{
    if (!x || !name || size < 0)
        return -1;
    bool readonly = flags & SYSSHMEM_FLAGS_READONLY;
    std::string n = posix_name(name);
    int mode = (readonly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    if (size > 0) {
        shm_unlink(n.c_str());
        mode |= O_CREAT | O_EXCL;
    }
    int fd = shm_open(n.c_str(), mode, k_mode);
    if (fd < 0)
        return -1;
    struct stat st;
    if ((size > 0 && ftruncate(fd, size) != 0) || fstat(fd, &st) != 0 || st.st_size <= 0) {
        close(fd);
        return -1;
    }
    void *p = mmap(nullptr, size_t(st.st_size), readonly ? PROT_READ : PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    auto h = std::unique_ptr<_sysshmem>(new (std::nothrow) _sysshmem{long(st.st_size), p, fd});
    if (p == MAP_FAILED || !h) {
        if (p != MAP_FAILED)
            munmap(p, size_t(st.st_size));
        close(fd);
        return -1;   // also when the handle itself cannot be had: never 0 without one
    }
    *x = h.release();
    return 0;
}

t_err sysshmem_open(t_sysshmem *x, const char *name, long flags)
{
    return sysshmem_alloc(x, name, 0, flags);
}

t_err sysshmem_close(t_sysshmem x)
{
    if (!x)
        return -1;
    std::unique_ptr<_sysshmem> h(x);
    bool unmapped = munmap(h->ptr, size_t(h->size)) == 0;
    bool closed = close(h->fd) == 0;
    return unmapped && closed ? 0 : -1;
}

long sysshmem_getsize(t_sysshmem x)
{
    return x ? x->size : 0;
}

void *sysshmem_getptr(t_sysshmem x)
{
    return x ? x->ptr : nullptr;
}

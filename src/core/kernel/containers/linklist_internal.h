// Kernel-internal access to linked lists: the class record made at start-up,
// the list's lock guard and unlinking, for the hash table, which keeps its
// slots in lists and wants one locked pass per store or look-up.
#pragma once

#include "core/kernel/containers/linklist.h"
#include "core/kernel/threads/systhread_internal.h"

extern t_class *g_linklist_class;

// Holds the list's mutex for a scope; a read-only list is not locked. Whether
// to lock is decided once, so a guard always undoes exactly what it did.
// Every store and look-up of a table takes one: it is made in line.
class ListLock {
public:
    explicit ListLock(t_linklist *x) : ListLock(x, false) {}
    // Locks even a read-only list (for the calls that always lock).
    ListLock(t_linklist *x, bool always)
        : x_(x), use_(always || __atomic_load_n(&x->l_readonly, __ATOMIC_RELAXED) == 0)
    {
        acquire();
    }
    ~ListLock() { release(); }
    ListLock(const ListLock &) = delete;
    ListLock &operator=(const ListLock &) = delete;
    void release()
    {
        if (held_) {
            if (t_systhread_mutex m = x_->l_lock)
                pthread_mutex_unlock(&m->m);
            held_ = false;
        }
    }
    void acquire()
    {
        if (use_ && !held_) {
            if (t_systhread_mutex m = x_->l_lock)
                pthread_mutex_lock(&m->m);
            held_ = true;
        }
    }
    bool locks() const { return use_; }

private:
    t_linklist *x_;
    bool use_;
    bool held_ = false;
};

// With the lock held: unlinks the element, moving any walk positioned on it
// and forgetting it as the remembered element. Frees nothing.
void linklist_unlink(t_linklist *x, t_llelem *e);
// With the lock held: links a fresh element for the item at the end; null
// when no element can be had.
t_llelem *linklist_link_new(t_linklist *x, void *item);
// Frees an unlinked element, releasing its item by the list's flags and its
// own (call without the lock unless the item's release may not re-enter).
void linklist_release(t_linklist *x, t_llelem *e);

// The linked list: ordered pointers with a per-list mutex, an ownership
// policy for the items, a remembered element for walking by item, and walks
// that stay valid while their callbacks change the list. Nearly every
// subsystem keeps its ordered collections here; the hash table its slots.
#include "core/kernel/containers/linklist.h"
#include "core/kernel/containers/linklist_internal.h"

#include <cstdarg>

#include "core/kernel/objects/class.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/base/utils.h"

// Keeps ordered items in doubly linked elements, and registers the class through which other code
// reaches them by message. A call takes the list's ListLock, finds an element by position, item or
// element pointer, and changes the links through the small link helpers and linklist_unlink, which
// also repairs the remembered element and running walks. Deleting calls unlink under the lock and
// hand the element to linklist_release after it, where the list's and the element's flags decide
// the item's fate; "chuck" calls free the element and leave the item alone. Walks let the lock go
// around each callback, while tests and compares in searches and sorting run with it held.
t_class *g_linklist_class = nullptr;

// A running walk. Each walk owns its position, so walks of one list on
// several threads (or nested on one) never disturb each other; unlinking an
// element moves every walk positioned on it.
struct llwalk {
    t_llelem *w_next;      // element this walk visits next
    t_llelem *w_current;   // element whose item is out with the callback; null once unlinked
    // Next registered walk of the same list. The chain starts at l_walks and its records lie
    // inside WalkGuard objects, so nothing is allocated for a walk.
    llwalk *w_link;
};

namespace {

// A list and its mutex in one block: a list costs one allocation, not two.
struct ListBlock {
    // Must stay the first member: linklist_new casts the object pointer to ListBlock to reach the
    // mutex behind it.
    t_linklist list;
    _systhread_mutex lock;
};

// Tests both kinds of flags in linklist_release, the list's and the single element's; one of the
// two bits in either place is enough to keep the item from being freed.
bool item_kept(long flags)
{
    return flags & (ITEMFLAG_KEEP | ITEMFLAG_DATA);
}

// Tells whether items are something other than objects, so that no message may be sent to them.
// Items under ITEMFLAG_KEEP alone still get messages.
bool items_are_data(long flags)
{
    return flags & (ITEMFLAG_DATA | ITEMFLAG_MEMORY);
}

// Gives an unlinked element with no flags, or null without memory. It touches no list, so callers
// can run it before they take the lock.
t_llelem *elem_new(void *item)
{
    auto *e = (t_llelem *)sysmem_newptr(sizeof(t_llelem));
    if (e)
        *e = {item, nullptr, nullptr, 0};
    return e;
}

// ---- Linking, all with the lock held.

void link_before(t_linklist *x, t_llelem *e, t_llelem *before)
{
    e->l_next = before;
    e->l_prev = before->l_prev;
    if (before->l_prev)
        before->l_prev->l_next = e;
    else
        x->l_head = e;
    before->l_prev = e;
    x->l_count++;
}

void link_after(t_linklist *x, t_llelem *e, t_llelem *after)
{
    e->l_prev = after;
    e->l_next = after->l_next;
    if (after->l_next)
        after->l_next->l_prev = e;
    else
        x->l_tail = e;
    after->l_next = e;
    x->l_count++;
}

void link_beside(t_linklist *x, t_llelem *e, t_llelem *at, bool after)
{
    if (after)
        link_after(x, e, at);
    else
        link_before(x, e, at);
}

void link_tail(t_linklist *x, t_llelem *e)
{
    if (x->l_tail) {
        link_after(x, e, x->l_tail);
        return;
    }
    e->l_prev = e->l_next = nullptr;
    x->l_head = x->l_tail = e;
    x->l_count++;
}

// An empty list goes to link_tail, which sets both ends at once, so link_before can count on
// having a neighbour.
void link_head(t_linklist *x, t_llelem *e)
{
    if (x->l_head)
        link_before(x, e, x->l_head);
    else
        link_tail(x, e);
}

// Places an element as insertindex places an item; returns that index.
long link_at_index(t_linklist *x, t_llelem *e, long index)
{
    long count = x->l_count;
    if (count == 0 || index <= 0) {
        link_head(x, e);
        return 0;
    }
    if (index >= count) {
        link_tail(x, e);
        return count - 1;
    }
    // Here 0 < index < count, so the steps cannot run off the end. With A B C and index 1, one
    // step reaches B and the new element lands between A and B.
    t_llelem *at = x->l_head;
    for (long i = 0; i < index; i++)
        at = at->l_next;
    link_before(x, e, at);
    return index;
}

t_llelem *elem_at(const t_linklist *x, long index)
{
    // The range check is what lets the loop below follow l_next without testing for null.
    if (index < 0 || index >= x->l_count)
        return nullptr;
    t_llelem *e = x->l_head;
    while (index-- > 0)
        e = e->l_next;
    return e;
}

long index_of_elem(const t_linklist *x, const t_llelem *target)
{
    long i = 0;
    for (t_llelem *e = x->l_head; e; e = e->l_next, i++)
        if (e == target)
            return i;
    return -1;
}

// Gives the first match when an item is in the list more than once. Unlike elem_of_item it ignores
// the remembered element and finds a null item by scanning.
long index_of_item(const t_linklist *x, const void *item)
{
    long i = 0;
    for (t_llelem *e = x->l_head; e; e = e->l_next, i++)
        if (linklist_match(e->l_item, (void *)item))
            return i;
    return -1;
}

// The element holding the item: the remembered element first (a null item
// matches only there), then a scan from the head.
t_llelem *elem_of_item(const t_linklist *x, const void *item)
{
    // Trying the remembered element first matters for more than speed: with duplicate items it
    // picks the occurrence a linklist_next or linklist_prev walk has reached, where a scan would
    // go back to the first one.
    if (x->l_cache && x->l_cache->l_item == item)
        return x->l_cache;
    if (!item)
        return nullptr;
    for (t_llelem *e = x->l_head; e; e = e->l_next)
        if (e->l_item == item)
            return e;
    return nullptr;
}

// ---- Walks.

// Registers a walk for its lifetime. Registration always takes the mutex,
// even on a read-only list, because several readers may walk at once.
class WalkGuard {
public:
    // Records whether the caller's ListLock really holds the mutex; when it does, Scoped must not
    // take it a second time. x_ and locked_ are set before the body because Scoped reads them.
    WalkGuard(t_linklist *x, const ListLock &lock) : x_(x), locked_(lock.locks())
    {
        Scoped s(this);
        w_.w_next = x->l_head;
        w_.w_current = nullptr;
        w_.w_link = x->l_walks;
        x->l_walks = &w_;
    }
    ~WalkGuard()
    {
        // Searches the chain for its own record, since walks on other threads may have registered
        // later and end in a different order. The list must therefore outlive the walk.
        Scoped s(this);
        for (llwalk **p = &x_->l_walks; *p; p = &(*p)->w_link) {
            if (*p == &w_) {
                *p = w_.w_link;
                break;
            }
        }
    }
    llwalk &walk() { return w_; }

private:
    // Takes the mutex for registration when the walk's own lock does not.
    struct Scoped {
        explicit Scoped(WalkGuard *g) : g_(g)
        {
            if (!g_->locked_)
                systhread_mutex_lock(g_->x_->l_lock);
        }
        ~Scoped()
        {
            if (!g_->locked_)
                systhread_mutex_unlock(g_->x_->l_lock);
        }
        WalkGuard *g_;
    };
    t_linklist *x_;
    bool locked_;
    llwalk w_;
};

// Calls visit(item) for every element from the head, with the lock released
// around each call. Stops early when visit returns true; returns whether it
// stopped.
template <class Visit>
bool walk_items(t_linklist *x, Visit &&visit)
{
    ListLock lock(x);
    WalkGuard guard(x, lock);
    llwalk &w = guard.walk();
    while (t_llelem *e = w.w_next) {
        void *item = e->l_item;
        // The next element is fixed before the callback runs, and linklist_unlink moves it on if
        // that element goes. In A B, a callback on A that removes B ends the walk; one that
        // appends C gets C visited as well. During the callback on B the next element is already
        // null, so an item appended then is not visited.
        w.w_next = e->l_next;
        lock.release();
        bool stop = visit(item);
        // The lock is taken back before either way out, because the guard unregisters the walk
        // first and the lock object is destroyed after it.
        lock.acquire();
        if (stop)
            return true;
    }
    return false;
}

struct RawArgs {
    void *w[RAW_ARGS_MAX];
};

// Copies the arguments into an array, because a va_list can be read through only once while
// linklist_methodall sends the same arguments to many items.
RawArgs raw_args(va_list ap, int n)
{
    RawArgs a{};
    for (int i = 0; i < n; i++)
        a.w[i] = va_arg(ap, void *);
    return a;
}

void *send_raw(void *item, t_symbol *s, const RawArgs &a)
{
    return object_method_imp(item, s, a.w);
}

// ---- Sorting: bottom-up merge sort on the links. compare(a, b) nonzero
// keeps a ahead of b, so a compare that answers nonzero for equal items
// keeps their order.

t_llelem *merge_pass(t_llelem *list, long runlen, t_lltest cmp, long *merges, t_llelem **tail)
{
    t_llelem *head = nullptr, *last = nullptr;
    t_llelem *p = list;
    *merges = 0;
    while (p) {
        (*merges)++;
        t_llelem *q = p;
        long psize = 0;
        // Moves q to the start of the second run and counts the first one, which is shorter than
        // runlen when the list ends early.
        while (q && psize < runlen) {
            q = q->l_next;
            psize++;
        }
        long qsize = runlen;
        while (psize > 0 || (qsize > 0 && q)) {
            t_llelem *e;
            // The first test takes from p once the second run is used up; the loop condition then
            // guarantees that p has elements left. If p is used up instead, the compare is skipped
            // and q is taken, so cmp never gets an element from outside the two runs.
            bool from_p = (qsize == 0 || !q) || (psize > 0 && cmp(p->l_item, q->l_item));
            if (from_p) {
                e = p;
                p = p->l_next;
                psize--;
            } else {
                e = q;
                q = q->l_next;
                qsize--;
            }
            e->l_prev = last;
            if (last)
                last->l_next = e;
            else
                head = e;
            last = e;
        }
        p = q;
    }
    // The last element still carries its link from before the pass and must be cut off, or the
    // list could run in a circle.
    if (last)
        last->l_next = nullptr;
    *tail = last;
    return head;
}

} // namespace

// ---- Internal calls shared with the hash table.

void linklist_unlink(t_linklist *x, t_llelem *e)
{
    if (x->l_cache == e)
        x->l_cache = nullptr;
    // Must come before the links are cleared below, since a walk about to visit this element goes
    // on to its successor. Clearing w_current tells linklist_prune that the element it is testing
    // has gone.
    for (llwalk *w = x->l_walks; w; w = w->w_link) {
        if (w->w_next == e)
            w->w_next = e->l_next;
        if (w->w_current == e)
            w->w_current = nullptr;
    }
    if (e->l_prev)
        e->l_prev->l_next = e->l_next;
    else
        x->l_head = e->l_next;
    if (e->l_next)
        e->l_next->l_prev = e->l_prev;
    else
        x->l_tail = e->l_prev;
    e->l_next = e->l_prev = nullptr;
    x->l_count--;
}

// Allocates and appends in one step without locking, so the caller must hold the lock. Null means
// no memory, and the list is then unchanged.
t_llelem *linklist_link_new(t_linklist *x, void *item)
{
    t_llelem *e = elem_new(item);
    if (e)
        link_tail(x, e);
    return e;
}

// Frees an element that has already been unlinked, and its item unless the list's or the element's
// flags keep it. ITEMFLAG_MEMORY counts only on the list and selects sysmem_freeptr over
// freeobject. It may run the item's free method, so callers let the lock go first.
void linklist_release(t_linklist *x, t_llelem *e)
{
    // Read atomically because the lock is not held here while linklist_flags may be storing on
    // another thread.
    long flags = __atomic_load_n(&x->l_flags, __ATOMIC_RELAXED);
    void *item = e->l_item;
    if (item && !item_kept(flags) && !item_kept(e->l_flags)) {
        if (flags & ITEMFLAG_MEMORY)
            sysmem_freeptr(item);
        else
            freeobject((t_object *)item);
    }
    sysmem_freeptr(e);
}

// ---- Creation and size.

t_linklist *linklist_new(void)
{
    if (!g_linklist_class)
        linklist_init();
    auto *x = (t_linklist *)object_alloc(g_linklist_class);
    if (!x)
        return nullptr;
    // Instances are not zeroed at allocation: every field is set here.
    x->l_count = 0;
    x->l_head = x->l_tail = nullptr;
    x->l_readonly = 0;
    // Stays null until the mutex exists: if making it fails, object_free reaches linklist_free,
    // which returns at once on a null l_lock and does not destroy a mutex that was never made.
    x->l_lock = nullptr;
    x->l_cache = nullptr;
    x->l_flags = 0;
    x->l_walks = nullptr;
    t_systhread_mutex lock = &reinterpret_cast<ListBlock *>(x)->lock;
    if (systhread_mutex_init_in(lock, SYSTHREAD_MUTEX_NORMAL) != 0) {
        object_free(x);
        return nullptr;
    }
    x->l_lock = lock;
    return x;
}

void linklist_free(t_linklist *x)
{
    if (!x || !x->l_lock)
        return;
    // Has to come before the mutex is destroyed, because clearing locks the list. Setting l_lock
    // to null afterwards makes a second call do nothing.
    linklist_clear(x);
    systhread_mutex_destroy_in(x->l_lock);
    x->l_lock = nullptr;
}

// Frees the list but none of its items, whatever the flags say. The elements are removed first, so
// the linklist_clear inside the free method finds nothing to release.
t_err linklist_chuck(t_linklist *x)
{
    if (!x)
        return ERR_INVALID_PTR;
    {
        // The inner scope ends the lock before object_free, which destroys the mutex.
        ListLock lock(x);
        while (t_llelem *e = x->l_head) {
            linklist_unlink(x, e);
            sysmem_freeptr(e);
        }
    }
    return object_free(x);
}

// Items are released after the lock is let go: freeing an object takes the
// global timer region, and a list must never be locked while waiting for it.
void linklist_clear(t_linklist *x)
{
    if (!x)
        return;
    t_llelem *taken = nullptr, **tail = &taken;   // removed elements, in order, chained through l_next
    {
        // Unlinking one by one, not just dropping the chain, moves running walks along until their
        // next element is null, so they end and do not step into freed elements.
        ListLock lock(x);
        while (t_llelem *e = x->l_head) {
            linklist_unlink(x, e);
            e->l_next = nullptr;
            *tail = e;
            tail = &e->l_next;
        }
        x->l_cache = nullptr;
    }
    while (taken) {
        t_llelem *next = taken->l_next;
        linklist_release(x, taken);
        taken = next;
    }
}

long linklist_getsize(t_linklist *x)
{
    if (!x)
        return 0;
    ListLock lock(x);
    return x->l_count;
}

void linklist_readonly(t_linklist *x, long readonly)
{
    if (!x)
        return;
    ListLock lock(x, true);
    __atomic_store_n(&x->l_readonly, readonly, __ATOMIC_RELAXED);
}

// Decides what happens to items when they are released later, not when they are added: changing
// the flags also changes the fate of items already in the list.
void linklist_flags(t_linklist *x, long flags)
{
    if (!x)
        return;
    ListLock lock(x, true);
    __atomic_store_n(&x->l_flags, flags, __ATOMIC_RELAXED);
}

long linklist_getflags(t_linklist *x)
{
    if (!x)
        return 0;
    ListLock lock(x, true);
    return x->l_flags;
}

// Sets flags for one item's element, for example to keep that item while the rest are freed with
// the list. Returns 0 whether or not the item was found.
long linklist_objptrflags(t_linklist *x, void *item, long flags)
{
    if (!x)
        return 0;
    ListLock lock(x);
    if (t_llelem *e = elem_of_item(x, item))
        e->l_flags = flags;
    return 0;
}

// A result of 0 means either no flags or no such item.
long linklist_getobjptrflags(t_linklist *x, void *item)
{
    if (!x)
        return 0;
    ListLock lock(x);
    t_llelem *e = elem_of_item(x, item);
    return e ? e->l_flags : 0;
}

void linklist_print(t_linklist *x)
{
    if (!x)
        return;
    ListLock lock(x);
    post("linklist: %lx", (unsigned long)(uintptr_t)x);
    post("head: %lx", (unsigned long)(uintptr_t)x->l_head);
    post("tail: %lx", (unsigned long)(uintptr_t)x->l_tail);
    post("count: %ld", x->l_count);
    post("readonly: %ld", x->l_readonly);
    post("flags: %lx", (unsigned long)x->l_flags);
    long i = 0;
    for (t_llelem *e = x->l_head; e; e = e->l_next, i++)
        post("index[%ld]: %lx", i, (unsigned long)(uintptr_t)e->l_item);
}

// ---- Adding items.

long linklist_append(t_linklist *x, void *item)
{
    if (!x)
        return -1;
    ListLock lock(x);
    if (!linklist_link_new(x, item))
        return -1;
    return x->l_count;
}

long linklist_insertindex(t_linklist *x, void *item, long index)
{
    if (!x)
        return -1;
    t_llelem *e = elem_new(item);
    if (!e)
        return -1;
    ListLock lock(x);
    return link_at_index(x, e, index);
}

// Puts the item before the first one for which cmp(item, other) is nonzero. With a "less than"
// compare, 4 into 1 3 5 stops at 5 and returns 2, and an equal item goes behind those already
// there. It relies on the list being in that order, and cmp runs with the lock held.
long linklist_insert_sorted(t_linklist *x, void *item, t_lltest cmp)
{
    if (!x || !cmp)
        return -1;
    t_llelem *e = elem_new(item);
    if (!e)
        return -1;
    ListLock lock(x);
    long i = 0;
    for (t_llelem *at = x->l_head; at; at = at->l_next, i++) {
        if (cmp(item, at->l_item)) {
            link_before(x, e, at);
            return i;
        }
    }
    link_tail(x, e);
    return x->l_count - 1;
}

static t_llelem *insert_by_objptr(t_linklist *x, void *item, void *present, bool after)
{
    if (!x)
        return nullptr;
    t_llelem *e = elem_new(item);
    if (!e)
        return nullptr;
    ListLock lock(x);
    t_llelem *at = elem_of_item(x, present);
    if (!at) {
        // The element was made before locking, so a missing anchor means giving it back; the lock
        // is let go first to keep the free outside it.
        lock.release();
        sysmem_freeptr(e);
        return nullptr;
    }
    link_beside(x, e, at, after);
    return e;
}

t_llelem *linklist_insertafterobjptr(t_linklist *x, void *item, void *present)
{
    return insert_by_objptr(x, item, present, true);
}

t_llelem *linklist_insertbeforeobjptr(t_linklist *x, void *item, void *present)
{
    return insert_by_objptr(x, item, present, false);
}

static t_llelem *move_by_objptr(t_linklist *x, void *item, void *anchor, bool after)
{
    if (!x || item == anchor)
        return nullptr;
    ListLock lock(x);
    t_llelem *e = elem_of_item(x, item);
    t_llelem *at = elem_of_item(x, anchor);
    if (!e || !at || e == at)
        return nullptr;
    // Both elements were looked up before this point and are known to differ, so taking one out
    // leaves the anchor linked. A walk about to visit the moved element goes on to its old
    // successor.
    linklist_unlink(x, e);
    link_beside(x, e, at, after);
    return e;
}

t_llelem *linklist_moveafterobjptr(t_linklist *x, void *item, void *anchor)
{
    return move_by_objptr(x, item, anchor, true);
}

t_llelem *linklist_movebeforeobjptr(t_linklist *x, void *item, void *anchor)
{
    return move_by_objptr(x, item, anchor, false);
}

// ---- Element-level forms.

long linklist_appendnode(t_linklist *x, t_llelem *e)
{
    if (!x || !e)
        return -1;
    ListLock lock(x);
    link_tail(x, e);
    return x->l_count;
}

t_llelem *linklist_insertnodeptr(t_linklist *x, t_llelem *e, t_llelem *before)
{
    if (!x || !e || !before)
        return nullptr;
    ListLock lock(x);
    link_before(x, e, before);
    return e;
}

t_llelem *linklist_insertptr(t_linklist *x, void *item, t_llelem *before)
{
    if (!x || !item || !before)
        return nullptr;
    t_llelem *e = elem_new(item);
    if (!e)
        return nullptr;
    ListLock lock(x);
    link_before(x, e, before);
    return e;
}

long linklist_insertnodeindex(t_linklist *x, t_llelem *e, long index)
{
    if (!x || !e)
        return -1;
    ListLock lock(x);
    return link_at_index(x, e, index);
}

// Unlinks the element and leaves it to the caller. Returns the remaining size, so 0 is a success
// (the last element was taken) and only a negative result is a failure; linklist_deleteptr and
// linklist_chuckptr rely on this.
long linklist_removenode(t_linklist *x, t_llelem *e)
{
    if (!x || !e)
        return -1;
    ListLock lock(x);
    if (!x->l_head)
        return -1;
    linklist_unlink(x, e);
    return x->l_count;
}

// ---- Removing items.

// Unlinks the element at the index; null when there is none.
static t_llelem *take_index(t_linklist *x, long index)
{
    ListLock lock(x);
    t_llelem *e = elem_at(x, index);
    if (e)
        linklist_unlink(x, e);
    return e;
}

// The item is released after the lock is let go, so its free method may use
// the list.
long linklist_deleteindex(t_linklist *x, long index)
{
    if (!x)
        return -1;
    t_llelem *e = take_index(x, index);
    if (!e)
        return -1;
    linklist_release(x, e);
    return index;
}

long linklist_chuckindex(t_linklist *x, long index)
{
    if (!x)
        return -1;
    t_llelem *e = take_index(x, index);
    if (!e)
        return -1;
    sysmem_freeptr(e);
    return index;
}

long linklist_chuckobject(t_linklist *x, void *item)
{
    if (!x)
        return -1;
    t_llelem *found = nullptr;
    long index;
    {
        ListLock lock(x);
        // The index and the element are looked up under one lock, so the list cannot change
        // between the two steps.
        index = index_of_item(x, item);
        if (index < 0)
            return -1;
        found = elem_at(x, index);
        linklist_unlink(x, found);
    }
    sysmem_freeptr(found);
    return index;
}

long linklist_deleteptr(t_linklist *x, t_llelem *e)
{
    long count = linklist_removenode(x, e);
    if (count >= 0)
        linklist_release(x, e);
    return count;
}

long linklist_chuckptr(t_linklist *x, t_llelem *e)
{
    long count = linklist_removenode(x, e);
    if (count >= 0)
        sysmem_freeptr(e);
    return count;
}

// The null-terminated array gives a starting item and a length: only items[0] is searched for, and
// as many elements in a row as the array has entries are removed, fewer if the list ends first.
void linklist_deleteobjrange(t_linklist *x, void **items)
{
    if (!x || !items || !items[0])
        return;
    long n = 0;
    while (items[n])
        n++;
    t_llelem *taken = nullptr;   // removed elements, chained through l_next
    {
        ListLock lock(x);
        t_llelem *e = elem_of_item(x, items[0]);
        for (long i = 0; i < n && e; i++) {
            t_llelem *next = e->l_next;
            linklist_unlink(x, e);
            // Each element is put in front of the chain, so items are released in reverse order,
            // last one first.
            e->l_next = taken;
            taken = e;
            e = next;
        }
    }
    while (taken) {
        t_llelem *next = taken->l_next;
        linklist_release(x, taken);
        taken = next;
    }
}

// ---- Lookup.

void *linklist_getindex(t_linklist *x, long index)
{
    if (!x)
        return nullptr;
    ListLock lock(x);
    t_llelem *e = elem_at(x, index);
    return e ? e->l_item : nullptr;
}

// The lock is let go on return, so the pointer is good only as long as nobody removes that
// element.
t_llelem *linklist_index2ptr(t_linklist *x, long index)
{
    if (!x)
        return nullptr;
    ListLock lock(x);
    return elem_at(x, index);
}

long linklist_ptr2index(t_linklist *x, t_llelem *e)
{
    if (!x || !e)
        return -1;
    ListLock lock(x);
    return index_of_elem(x, e);
}

long linklist_objptr2index(t_linklist *x, void *item)
{
    if (!x || !item)
        return -1;
    ListLock lock(x);
    return index_of_item(x, item);
}

t_llelem *linklist_objptr2nodeptr(t_linklist *x, void *item)
{
    if (!x)
        return nullptr;
    ListLock lock(x);
    return elem_of_item(x, item);
}

// Copies at most max items and returns how many. An empty list gives -1, not 0.
long linklist_makearray(t_linklist *x, void **a, long max)
{
    if (!x || !a)
        return -1;
    ListLock lock(x);
    if (!x->l_head)
        return -1;
    long n = 0;
    for (t_llelem *e = x->l_head; e && n < max; e = e->l_next)
        a[n++] = e->l_item;
    return n;
}

static long neighbour(t_linklist *x, void *item, void **out, bool forward)
{
    if (out)
        *out = nullptr;
    if (!x)
        return 0;
    ListLock lock(x);
    t_llelem *e = elem_of_item(x, item);
    if (!e)
        return 0;
    t_llelem *n = forward ? e->l_next : e->l_prev;
    // Remembering the neighbour makes the next step start from it without a scan and gets past
    // duplicates. In A A B, next of A gives the second A, and next of A again then starts from
    // that one and gives B; a scan would return to the first A forever.
    x->l_cache = n;
    if (out && n)
        *out = n->l_item;
    return 0;
}

long linklist_next(t_linklist *x, void *item, void **next)
{
    return neighbour(x, item, next, true);
}

long linklist_prev(t_linklist *x, void *item, void **prev)
{
    return neighbour(x, item, prev, false);
}

long linklist_last(t_linklist *x, void **item)
{
    if (item)
        *item = nullptr;
    if (!x)
        return 0;
    ListLock lock(x);
    // Lets a backward walk start at the tail even when its item also occurs earlier. In A B A,
    // linklist_prev on the item returned here gives B, while a scan would find the first A, which
    // has no predecessor.
    x->l_cache = x->l_tail;
    if (item && x->l_tail)
        *item = x->l_tail->l_item;
    return 0;
}

// Returns the index of the first accepted item, or -1; null items are skipped. The test runs with
// the lock held, so it must not call back into this list.
long linklist_findfirst(t_linklist *x, void **found, t_lltest test, void *arg)
{
    if (found)
        *found = nullptr;
    if (!x || !test)
        return -1;
    ListLock lock(x);
    long i = 0;
    for (t_llelem *e = x->l_head; e; e = e->l_next, i++) {
        if (e->l_item && test(e->l_item, arg)) {
            if (found)
                *found = e->l_item;
            return i;
        }
    }
    return -1;
}

// Only for lists whose items are hash table entries, as the cast is not checked. Keys are compared
// by pointer, not by their text.
long linklist_findfirst_hashkey(t_linklist *x, void **found, t_symbol *key)
{
    if (found)
        *found = nullptr;
    if (!x)
        return -1;
    ListLock lock(x);
    long i = 0;
    for (t_llelem *e = x->l_head; e; e = e->l_next, i++) {
        auto *entry = (t_hashtab_entry *)e->l_item;
        if (entry && entry->key == key) {
            if (found)
                *found = entry;
            return i;
        }
    }
    return -1;
}

void linklist_findall(t_linklist *x, t_linklist **out, t_lltest test, void *arg)
{
    if (!out)
        return;
    *out = nullptr;
    if (!x || !test)
        return;
    ListLock lock(x);
    for (t_llelem *e = x->l_head; e; e = e->l_next) {
        if (!e->l_item || !test(e->l_item, arg))
            continue;
        // The new list is made at the first match, so no match leaves the output null. It starts
        // with no flags, and freeing it would free the items as objects; a caller who only borrows
        // them sets the flags or uses linklist_chuck.
        if (!*out && !(*out = linklist_new()))
            return;
        linklist_append(*out, e->l_item);
    }
}

long linklist_match(void *a, void *b)
{
    return a == b ? 1 : 0;
}

// ---- Reordering.

void linklist_reverse(t_linklist *x)
{
    if (!x)
        return;
    ListLock lock(x);
    t_llelem *e = x->l_head;
    while (e) {
        // Saved first, because the next line overwrites l_next. Elements keep their places in
        // memory, so the remembered element stays valid.
        t_llelem *next = e->l_next;
        e->l_next = e->l_prev;
        e->l_prev = next;
        e = next;
    }
    t_llelem *head = x->l_head;
    x->l_head = x->l_tail;
    x->l_tail = head;
}

// Rotating by more than the size gives the same order as rotating by the
// count modulo the size, so only that many steps are taken.
void linklist_rotate(t_linklist *x, long n)
{
    if (!x)
        return;
    ListLock lock(x);
    // Also keeps the modulo below from dividing by zero on an empty list.
    if (x->l_count < 2 || n == 0)
        return;
    // The remainder has the sign of n: for three items, 7 gives 1 step and -4 gives -1, made 1
    // below. A positive n moves the tail to the head (A B C becomes C A B), a negative one the
    // head to the tail (B C A).
    long steps = n % x->l_count;
    if (steps < 0)
        steps = -steps;
    for (long i = 0; i < steps; i++) {
        t_llelem *e = n < 0 ? x->l_head : x->l_tail;
        linklist_unlink(x, e);
        if (n < 0)
            link_tail(x, e);
        else
            link_head(x, e);
    }
}

void linklist_swap(t_linklist *x, long a, long b)
{
    if (!x)
        return;
    ListLock lock(x);
    t_llelem *ea = elem_at(x, a);
    t_llelem *eb = elem_at(x, b);
    if (!ea || !eb)
        return;
    // Only the items change places; the elements stay linked where they are. Equal indexes are
    // harmless, and an index out of range has already ended the call.
    void *item = ea->l_item;
    ea->l_item = eb->l_item;
    eb->l_item = item;
}

// The size is read once and each swap locks on its own, so other threads may change the list in
// between. If it shrinks, swaps beyond the end do nothing. A null or empty list gives 0, and the
// loop with its modulo is not entered.
void linklist_shuffle(t_linklist *x)
{
    long count = linklist_getsize(x);
    for (long j = 0; j < count; j++)
        linklist_swap(x, j, rerand() % count);
}

void linklist_sort(t_linklist *x, t_lltest cmp)
{
    if (!x || !cmp)
        return;
    ListLock lock(x);
    if (!x->l_head || !x->l_count)
        return;
    long merges = 0;
    // The run length doubles with each pass until a pass needs a single merge, which means the
    // whole list is one sorted run. cmp is called with the lock held and must not use this list.
    for (long runlen = 1;; runlen *= 2) {
        t_llelem *tail = nullptr;
        x->l_head = merge_pass(x->l_head, runlen, cmp, &merges, &tail);
        x->l_tail = tail;
        if (merges <= 1)
            break;
    }
}

// Replaces the first match, or the remembered element if it holds the item, in place. The old item
// is not released; it is the caller's again.
long linklist_substitute(t_linklist *x, void *item, void *replacement)
{
    if (!x)
        return 0;
    ListLock lock(x);
    if (t_llelem *e = elem_of_item(x, item))
        e->l_item = replacement;
    return 0;
}

// ---- Calling out.

void linklist_funall(t_linklist *x, t_llfun fun, void *arg)
{
    if (!x || !fun)
        return;
    walk_items(x, [&](void *item) {
        fun(item, arg);
        return false;
    });
}

// Returns 1 when a callback answered nonzero and so ended the walk, 0 when the end was reached.
long linklist_funall_break(t_linklist *x, t_lltest fun, void *arg)
{
    if (!x || !fun)
        return 0;
    return walk_items(x, [&](void *item) { return fun(item, arg) != 0; }) ? 1 : 0;
}

// The accepted element is the walk's current one; if the test already took
// it out of the list, there is nothing left to remove.
void linklist_prune(t_linklist *x, t_lltest test, void *arg, long flags)
{
    if (!x || !test)
        return;
    ListLock lock(x);
    WalkGuard guard(x, lock);
    llwalk &w = guard.walk();
    while (t_llelem *e = w.w_next) {
        void *item = e->l_item;
        w.w_next = e->l_next;
        w.w_current = e;
        lock.release();
        bool accepted = test(item, arg) != 0;
        lock.acquire();
        // If the test removed its own element, linklist_unlink set this to null, and e may already
        // be freed. That is why only cur is used from here on.
        t_llelem *cur = w.w_current;
        w.w_current = nullptr;
        if (!accepted || !cur)
            continue;
        linklist_unlink(x, cur);
        lock.release();
        // Bit 0 frees just the element and leaves the item to its owner; without it the item is
        // released by the usual flag rules. Either way the lock is off, so a free method may use
        // the list.
        if (flags & 1)
            sysmem_freeptr(cur);
        else
            linklist_release(x, cur);
        lock.acquire();
    }
}

void *linklist_funindex(t_linklist *x, long index, t_llresultfun fun, void *arg)
{
    if (!x || !fun)
        return nullptr;
    ListLock lock(x);
    t_llelem *e = elem_at(x, index);
    if (!e || !e->l_item)
        return nullptr;
    // Called with the lock held, unlike the callbacks of linklist_funall: the item cannot be
    // removed meanwhile, but fun must not lock this list again.
    return fun(e->l_item, arg);
}

void linklist_methodall(t_linklist *x, t_symbol *s, ...)
{
    if (!x || !s || items_are_data(linklist_getflags(x)))
        return;
    va_list ap;
    va_start(ap, s);
    RawArgs a = raw_args(ap, RAW_ARGS_MAX);
    va_end(ap);
    walk_items(x, [&](void *item) {
        if (item)
            send_raw(item, s, a);
        return false;
    });
}

// Sends the message with the lock still held, so the method it runs must not lock this list. Null
// comes back for lists of plain data, a bad index or a null item.
void *linklist_methodindex(t_linklist *x, long index, t_symbol *s, ...)
{
    if (!x || !s || items_are_data(linklist_getflags(x)))
        return nullptr;
    va_list ap;
    va_start(ap, s);
    RawArgs a = raw_args(ap, RAW_ARGS_MAX);
    va_end(ap);
    ListLock lock(x);
    t_llelem *e = elem_at(x, index);
    if (!e || !e->l_item)
        return nullptr;
    return send_raw(e->l_item, s, a);
}

// ---- The class.

namespace {

struct Binding {
    method fn;
    const char *name;
};
// Message names and the functions behind them; some differ, such as "insert" for
// linklist_insertindex. "getsize" and "getindex" are also the two messages by which
// jsonwriter_writeatomarray reads an object as an array.
const Binding k_bindings[] = {
    {as_method(linklist_chuck), "chuck"},
    {as_method(linklist_getsize), "getsize"},
    {as_method(linklist_getindex), "getindex"},
    {as_method(linklist_objptr2index), "objptr2index"},
    {as_method(linklist_append), "append"},
    {as_method(linklist_insertindex), "insert"},
    {as_method(linklist_deleteindex), "delete"},
    {as_method(linklist_clear), "clear"},
    {as_method(linklist_makearray), "makearray"},
    {as_method(linklist_reverse), "reverse"},
    {as_method(linklist_rotate), "rotate"},
    {as_method(linklist_shuffle), "shuffle"},
    {as_method(linklist_swap), "swap"},
    {as_method(linklist_findfirst), "findfirst"},
    {as_method(linklist_findall), "findall"},
    {as_method(linklist_methodall), "methodall"},
    {as_method(linklist_methodindex), "methodindex"},
    {as_method(linklist_sort), "sort"},
    {as_method(linklist_funall), "funall"},
    {as_method(linklist_funall_break), "funall_break"},
    {as_method(linklist_funindex), "funindex"},
    {as_method(linklist_substitute), "substitute"},
    {as_method(linklist_prev), "prev"},
    {as_method(linklist_next), "next"},
    {as_method(linklist_last), "last"},
    {as_method(linklist_readonly), "readonly"},
    {as_method(linklist_flags), "flags"},
    {as_method(linklist_getflags), "getflags"},
    {as_method(linklist_objptrflags), "objptrflags"},
    {as_method(linklist_getobjptrflags), "getobjptrflags"},
};
} // namespace

// Makes the class once. The instance size is that of ListBlock, which reserves the room for the
// mutex. If the class cannot be made the pointer stays null, and a later call tries again.
void linklist_init(void)
{
    // Stops the work from starting again if making the class leads back here; such a nested call
    // returns with g_linklist_class still null.
    static bool making = false;
    if (g_linklist_class || making)
        return;
    making = true;
    t_class *c = class_new("linklist", as_method(linklist_new), as_method(linklist_free),
                           (long)sizeof(ListBlock), nullptr, 0);
    if (c) {
        // Memory for instances comes uncleared, so a field added to the list must also be set in
        // linklist_new.
        c->c_flags |= CLASS_FLAG_NOZERO;
        for (const Binding &b : k_bindings)
            class_addmethod(c, b.fn, b.name, ATOMTYPE_CANT, 0);
    }
    // Published only once complete: instances point into the method list,
    // which moves while methods are added.
    g_linklist_class = c;
    making = false;
}

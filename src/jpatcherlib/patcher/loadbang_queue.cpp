// The load-bang queue: a list of patchers, newest first, linked through each
// patcher's own field. A patcher stands in the queue at most once, so the
// list can never become circular. Also the load-bang pass over a whole
// tree. The patcher calls it when built and freed; the loader and the
// clipboard around their loads. Main thread.
#include "jpatcherlib/patcher/loadbang_queue.h"

#include <vector>

#include "core/kernel/memory/kernutils.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/liveness_runtime.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_loadbang.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"

namespace {

t_jpatcher *s_patcher_loadhead = nullptr;
char s_patcher_inloadbang = 0;

t_jpatcher *as_patcher(t_object *o)
{
    return jpatcher_ispatcher(o) ? (t_jpatcher *)o : nullptr;
}

bool queued(const t_jpatcher *p)
{
    for (const t_jpatcher *q = s_patcher_loadhead; q; q = q->p_nextloadbang)
        if (q == p)
            return true;
    return false;
}

} // namespace

void loadbang_queueobject(t_object *patcher)
{
    t_jpatcher *p = as_patcher(patcher);
    if (!p || queued(p))
        return;
    p->p_nextloadbang = s_patcher_loadhead;
    s_patcher_loadhead = p;
}

void loadbang_clearqueue(void)
{
    if (s_patcher_inloadbang)
        return;
    if (g_zun_debug)
        post("loadbang_clearqueue");
    s_patcher_loadhead = nullptr;
}

void loadbang_dequeue(void)
{
    t_jpatcher *list = s_patcher_loadhead;
    s_patcher_loadhead = nullptr;
    // Oldest first; each patcher's serial lets a patcher freed by an earlier
    // one's load bang be passed over.
    struct Queued {
        t_jpatcher *p;
        uint64_t serial;
    };
    std::vector<Queued> order;
    for (t_jpatcher *p = list; p;) {
        t_jpatcher *next = p->p_nextloadbang;
        p->p_nextloadbang = nullptr;
        order.push_back({p, liveness_serial(p)});
        p = next;
    }
    char outer = s_patcher_inloadbang;
    s_patcher_inloadbang = 1;
    if (g_zun_debug)
        post("loadbang_dequeue...");
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (liveness_check(it->p, it->serial))
            jpatcher_doloadbang((t_object *)it->p, nullptr);
    s_patcher_inloadbang = outer;
}

void loadbang_deleteobject(t_object *patcher)
{
    t_jpatcher *prev = nullptr;
    for (t_jpatcher *p = s_patcher_loadhead; p; prev = p, p = p->p_nextloadbang) {
        if ((t_object *)p != patcher)
            continue;
        if (!prev)
            s_patcher_loadhead = p->p_nextloadbang;
        else
            prev->p_nextloadbang = p->p_nextloadbang;
        p->p_nextloadbang = nullptr;
        return;
    }
}

long loadbang_queuesize(void)
{
    long n = 0;
    for (t_jpatcher *p = s_patcher_loadhead; p; p = p->p_nextloadbang)
        n++;
    return n;
}

long loadbang_patcher(t_object *patcher)
{
    t_jpatcher *p = as_patcher(patcher);
    if (!p)
        return 0;
    // The tree is listed first, children before their patcher and each
    // patcher once; a patcher freed by an earlier one's load bang is then
    // passed over. Each patcher is cleaned once, after every load bang:
    // cleaning each with its subtree as it comes would take time growing
    // with the square of the depth. The given patcher is cleaned last, with
    // its views and the patchers around it told.
    struct Listed {
        t_jpatcher *p;
        uint64_t serial;
    };
    std::vector<Listed> order;
    jpatcher_traverse_flags(
        p,
        [](t_jpatcher *each, void *list) {
            static_cast<std::vector<Listed> *>(list)->push_back({each, liveness_serial(each)});
            return 0L;
        },
        &order, nullptr, JPATCHER_TRAVERSE_POSTORDER);
    for (const Listed &l : order)
        if (liveness_check(l.p, l.serial))
            jpatcher_loadbang(l.p);
    for (const Listed &l : order)
        if (l.p != p && liveness_check(l.p, l.serial))
            jpatcher_cleanone(l.p);
    if (liveness_check(p, order.back().serial))
        jpatcher_clean(p);
    return 0;
}

// The load-bang queue and the "loadbang" and "closebang" box classes. The
// queue is a list of patchers, newest first, linked through each patcher's
// own field, which it reads and writes only with the patcher's messages
// "getnextloadbang" and "setnextloadbang". A patcher stands in the queue at
// most once, so the list can never become circular. Main thread.
#include "internals/loadbang.h"

#include "internals/builtins_hooks.h"

#include <cstring>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/base/kernutils.h"
#include "core/files/documents/loader_hooks.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/patcher.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/jpatcher_hooks.h"
#include "jpatcherlib/patcher/jpatcher_traverse.h"
#include "core/kernel/objects/liveness_runtime.h"

namespace {

t_object *s_patcher_loadhead = nullptr;
char s_patcher_inloadbang = 0;
t_builtins_hooks s_builtins_hooks{};

t_object *next_of(t_object *p)
{
    t_object *next = nullptr;
    object_method(p, gensym("getnextloadbang"), &next);
    return next;
}

void set_next(t_object *p, t_object *next)
{
    object_method(p, gensym("setnextloadbang"), next);
}

bool queued(t_object *p)
{
    for (t_object *q = s_patcher_loadhead; q; q = next_of(q))
        if (q == p)
            return true;
    return false;
}

// ---- the box classes ----

struct t_loadbang {
    t_object l_ob;
    void *l_out;
};

t_messlist *loadbang_class = nullptr;
t_messlist *closebang_class = nullptr;

void loadbang_loadbang(t_loadbang *x)
{
    bool held = s_builtins_hooks.commandshift_down && s_builtins_hooks.commandshift_down();
    bool override = s_builtins_hooks.noloadbangdisable && s_builtins_hooks.noloadbangdisable();
    if (held && !override)
        return;
    outlet_bang((t_outlet *)x->l_out);
}

void loadbang_bang(t_loadbang *x)
{
    outlet_bang((t_outlet *)x->l_out);
}

void loadbang_assist(t_loadbang *, void *, long, long index, char *text)
{
    if (index == 0 && text)
        strncpy_zero(text, " Outputs bang When Patcher Window is Loaded", 512);
}

void closebang_assist(t_loadbang *, void *, long, long index, char *text)
{
    if (index == 0 && text)
        strncpy_zero(text, " Sends bang When Patcher Window Is Closed", 512);
}

void c_loadbang(void)
{
    c_new(gensym("loadbang"), nullptr, sizeof(t_loadbang), 0, 0);
    c_addmess((method)loadbang_loadbang, gensym("loadbang"), 0);
    c_addmess((method)loadbang_bang, gensym("bang"), 0);
    c_addmess((method)loadbang_bang, gensym("dblclick"), ATOMTYPE_CANT, 0);
    c_addmess((method)loadbang_assist, gensym("assist"), ATOMTYPE_CANT, 0);
}

void c_closebang(void)
{
    c_new(gensym("closebang"), nullptr, sizeof(t_loadbang), 0, 1);
    c_addmess((method)loadbang_bang, gensym("bang"), 0);
    c_addmess((method)closebang_assist, gensym("assist"), ATOMTYPE_CANT, 0);
}

void *bang_object(t_messlist **ident, method setupfn)
{
    auto *x = (t_loadbang *)box_obj_new(ident, setupfn);
    if (x)
        x->l_out = bangout(x);
    return x;
}

// ---- the seams this file fills ----

void enqueue_patcher(struct _jpatcher *p)
{
    loadbang_queueobject((t_object *)p);
}

void dequeue_patcher(struct _jpatcher *p)
{
    loadbang_deleteobject((t_object *)p);
}

} // namespace

t_builtins_hooks builtins_hooks_set(const t_builtins_hooks *hooks)
{
    t_builtins_hooks old = s_builtins_hooks;
    s_builtins_hooks = hooks ? *hooks : t_builtins_hooks{};
    return old;
}

void loadbang_queueobject(t_object *patcher)
{
    if (!patcher || queued(patcher))
        return;
    set_next(patcher, s_patcher_loadhead);
    s_patcher_loadhead = patcher;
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
    t_object *list = s_patcher_loadhead;
    s_patcher_loadhead = nullptr;
    // Oldest first; each patcher's serial lets a patcher freed by an earlier
    // one's load bang be passed over.
    struct Queued {
        t_object *p;
        uint64_t serial;
    };
    std::vector<Queued> order;
    t_object *prev = nullptr;
    for (t_object *p = list; p;) {
        t_object *next = next_of(p);
        set_next(p, prev);
        order.push_back({p, liveness_serial(p)});
        prev = p;
        p = next;
    }
    char outer = s_patcher_inloadbang;
    s_patcher_inloadbang = 1;
    if (g_zun_debug)
        post("loadbang_dequeue...");
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (!liveness_check(it->p, it->serial))
            continue;
        object_method(it->p, gensym("loadbang"));
        if (liveness_check(it->p, it->serial))
            object_method(it->p, gensym("clean"));
    }
    s_patcher_inloadbang = outer;
}

void loadbang_deleteobject(t_object *patcher)
{
    t_object *prev = nullptr;
    for (t_object *p = s_patcher_loadhead; p; prev = p, p = next_of(p)) {
        if (p != patcher)
            continue;
        t_object *next = next_of(p);
        if (!prev)
            s_patcher_loadhead = next;
        else
            set_next(prev, next);
        return;
    }
}

long loadbang_queuesize(void)
{
    long n = 0;
    for (t_object *p = s_patcher_loadhead; p; p = next_of(p))
        n++;
    return n;
}

long jpatcher_doloadbang(t_object *patcher, void *)
{
    object_method(patcher, gensym("loadbang"));
    object_method(patcher, gensym("clean"));
    return 0;
}

long loadbang_patcher(t_object *patcher)
{
    if (!patcher || !ispatcher(patcher))
        return 0;
    long result = 0;
    jpatcher_traverse_flags(
        (t_jpatcher *)patcher, [](t_jpatcher *p, void *) { return jpatcher_doloadbang((t_object *)p, nullptr); },
        nullptr, &result, JPATCHER_TRAVERSE_POSTORDER);
    return 0;
}

void *loadbang_new(void)
{
    return bang_object(&loadbang_class, (method)c_loadbang);
}

void *closebang_new(void)
{
    return bang_object(&closebang_class, (method)c_closebang);
}

void loadbang_init(void)
{
    t_jpatcher_hooks patchers = jpatcher_hooks();
    patchers.loadbang_enqueue = enqueue_patcher;
    patchers.loadbang_deleteobject = dequeue_patcher;
    jpatcher_hooks_set(patchers);
    t_loader_hooks loader = loader_hooks_get();
    loader.loadbang_clearqueue = loadbang_clearqueue;
    loader.loadbang_dequeue = loadbang_dequeue;
    loader.loadbang_patcher = loadbang_patcher;
    loader_hooks_set(&loader);
}

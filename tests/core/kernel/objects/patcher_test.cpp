// Patchers seen through the kernel: "vpatcher" (taking the patcher that
// waits for it), class tests, subpatcher access and the walk over every
// open window's patchers, with small stand-in classes for patchers that
// answer the walk's messages, their views and the window list.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/patcher.h"
#include "core/kernel/objects/symbol.h"

namespace {

// ---- a patcher: its subpatchers, the box or parent it sits in -------------------------

struct Patcher {
    t_object ob;
    std::vector<t_object *> *subs;
    t_object *parent;
};

void *patcher_new(t_symbol *, long ac, t_atom *av);
t_class *s_patcher = nullptr;

void *patcher_sub(Patcher *x, long index, void *)
{
    return index < long(x->subs->size()) ? (*x->subs)[size_t(index)] : nullptr;
}

void patcher_getparent(Patcher *x, t_object **out)
{
    *out = x->parent;
}

void patcher_getvnewobj(Patcher *, t_object **out)
{
    *out = nullptr;
}

// The patcher's own traversal: each patcher once, its subpatchers after it
// unless the function stopped.
void patcher_traverseunique(Patcher *x, t_patcher_eachfn fn, void *arg, t_hashtab *visited, long *stop)
{
    t_symbol *key = gensym(std::to_string(reinterpret_cast<uintptr_t>(x)).c_str());
    t_object *seen = nullptr;
    if (hashtab_lookup(visited, key, &seen) == 0)
        return;
    hashtab_store(visited, key, &x->ob);
    long r = fn(&x->ob, arg);
    if (r) {
        *stop = r;
        return;
    }
    for (t_object *sub : *x->subs)
        patcher_traverseunique(reinterpret_cast<Patcher *>(sub), fn, arg, visited, stop);
}

void *patcher_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<Patcher *>(object_alloc(s_patcher));
    x->subs = new std::vector<t_object *>;
    x->parent = nullptr;
    return x;
}

void patcher_free(Patcher *x)
{
    delete x->subs;
}

// ---- a view of a patcher (the object a window shows) --------------------------------------

struct View {
    t_object ob;
    t_object *patcher;
};

t_class *s_view = nullptr;

void *view_sub(View *x, long index, void *)
{
    return index == 0 ? x->patcher : nullptr;
}

// ---- the window list ---------------------------------------------------------------------

std::vector<t_object *> s_windows;

long windows_iterate(void *, long (*fn)(t_object *, void *, void *), void *arg)
{
    for (auto at = s_windows.rbegin(); at != s_windows.rend(); ++at)
        if (long r = fn(*at, arg, nullptr))
            return r;
    return 0;
}

void make_classes()
{
    if (s_patcher)
        return;
    s_patcher = class_new("patcher_test_patcher", as_method(patcher_new), as_method(patcher_free), sizeof(Patcher), nullptr,
                          ATOMTYPE_GIMME, 0);
    class_addmethod(s_patcher, as_method(patcher_sub), "subpatcher", ATOMTYPE_CANT, 0);
    class_addmethod(s_patcher, as_method(patcher_getparent), "getparent", ATOMTYPE_CANT, 0);
    class_addmethod(s_patcher, as_method(patcher_getvnewobj), "getvnewobj", ATOMTYPE_CANT, 0);
    class_addmethod(s_patcher, as_method(patcher_traverseunique), "traverseunique", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), s_patcher);

    s_view = class_new("patcher_test_view", as_method(+[]() -> void * { return nullptr; }), nullptr, sizeof(View),
                       nullptr, 0);
    class_addmethod(s_view, as_method(view_sub), "subpatcher", ATOMTYPE_CANT, 0);
    class_addattr(s_view, (t_object *)attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr,
                                                       offsetof(View, patcher)));
    class_register(gensym("nobox"), s_view);

    if (class_getifloaded(gensym("nobox"), gensym("jwind")))
        return;                  // the program's own window list: its windows are not the test's
    t_class *windows = class_new("jwind", as_method(+[]() -> void * { return nullptr; }), nullptr,
                                 sizeof(t_object), nullptr, 0);
    class_addmethod(windows, as_method(windows_iterate), "iterate", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), windows);
}

Patcher *new_patcher(Patcher *parent = nullptr)
{
    auto *p = static_cast<Patcher *>(object_new_typed(gensym("nobox"), gensym("patcher_test_patcher"), 0, nullptr));
    if (parent) {
        p->parent = &parent->ob;
        parent->subs->push_back(&p->ob);
    }
    return p;
}

t_object *window_on(Patcher *p)
{
    auto *v = static_cast<View *>(object_alloc(s_view));
    v->patcher = &p->ob;
    return &v->ob;
}

std::map<t_object *, int> s_calls;
t_object *s_stop_at = nullptr;

long count_call(t_object *patcher, void *)
{
    s_calls[patcher]++;
    return patcher == s_stop_at ? 1 : 0;
}

} // namespace

// What vpatcher makes with the patcher library is tested there; the kernel
// alone has no patcher class to make one of.
TEST(Patcher, VpatcherTakesTheWaitingPatcherAndMakesNoneWithoutThePatcherLibrary)
{
    make_classes();
    EXPECT_EQ(vpatcher_new(10, 20, 110, 220), nullptr);
    EXPECT_EQ(isnewex(nullptr), 0);
    EXPECT_EQ(isbpatcher(nullptr), 0);

    Patcher *waiting = new_patcher();
    gensym("#PO")->s_thing = &waiting->ob;
    EXPECT_EQ(vpatcher_new(0, 0, 1, 1), waiting);
    EXPECT_EQ(gensym("#PO")->s_thing, nullptr);
    EXPECT_EQ(ispatcher(&waiting->ob), 0);
    object_free(waiting);
}

TEST(Patcher, SubpatcherAdvancesTheIndexOnlyWhenTheMethodExists)
{
    make_classes();
    Patcher *top = new_patcher();
    Patcher *sub = new_patcher(top);
    long index = 0;
    EXPECT_EQ(object_subpatcher(&top->ob, &index, nullptr), sub);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(object_subpatcher(&top->ob, &index, nullptr), nullptr);   // the end
    EXPECT_EQ(index, 2);
    t_hashtab *plain = hashtab_new(0);
    index = 0;
    EXPECT_EQ(object_subpatcher(reinterpret_cast<t_object *>(plain), &index, nullptr), nullptr);
    EXPECT_EQ(index, 0);                                                // no such method
    object_free(plain);
    object_free(top);
}

TEST(Patcher, EachPatcherOfTheOpenWindowsIsVisitedOnce)
{
    make_classes();
    Patcher *a = new_patcher();
    Patcher *s = new_patcher(a);
    Patcher *inner = new_patcher(s);
    Patcher *b = new_patcher();
    // Two windows on a, one on its subpatcher s, one on b.
    s_windows = {window_on(a), window_on(a), window_on(s), window_on(b)};
    s_calls.clear();
    s_stop_at = nullptr;
    patcher_eachdo(count_call, nullptr);
    EXPECT_EQ(s_calls, (std::map<t_object *, int>{{&a->ob, 1}, {&s->ob, 1}, {&inner->ob, 1}, {&b->ob, 1}}));

    // A nonzero answer for a skips what lies under it; the other windows go on.
    s_calls.clear();
    s_stop_at = &a->ob;
    patcher_eachdo(count_call, nullptr);
    EXPECT_EQ(s_calls, (std::map<t_object *, int>{{&a->ob, 1}, {&b->ob, 1}}));
    for (t_object *w : s_windows)
        object_free(w);
    s_windows.clear();
}

// The patcher view object offscreen: what its creation arguments make of
// owner and holder, the grid and snapping flags taken from the patcher,
// closing one view or the patcher with it, how the window is asked to close,
// the title of an untitled subpatcher, notifications that are refused, box
// layers of its own boxes only, and mouse listeners added and removed.
#include "jpatcherlib/views/view/patcherview.h"
#include "jpatcherlib/views/view/patcherview_internal.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher_window.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/windows/jwind.h"
#include "patcher_fixtures.h"
#include "seam_scope.h"

namespace {

// A holder class that keeps the atoms it was made with.
struct HolderObject {
    t_object ob;
    // Made in holder_new and deleted in holder_free; a pointer, because object_alloc doesn't
    // construct C++ members.
    std::vector<t_atom> *args;
};

void *holder_new(t_symbol *, long ac, t_atom *av)
{
    static t_class *c = nullptr;
    // The class is looked up at the first call and kept. holder_class must have registered it by
    // then, under the same two names.
    auto *x = (HolderObject *)object_alloc(c ? c : (c = class_findbyname(gensym("nobox"), gensym("zunviewholder"))));
    // The atoms are copied, since av belongs to the caller and may be gone when the test reads
    // them.
    x->args = new std::vector<t_atom>(av, av + ac);
    return x;
}

void holder_free(HolderObject *x)
{
    // Frees the list alone; the objects its atoms point to, such as the view, are not the holder's
    // to free.
    delete x->args;
}

void holder_class()
{
    // SetUp calls this before each test, and the static keeps the class from being registered a
    // second time.
    static bool done = [] {
        t_class *c = class_new("zunviewholder", (method)holder_new, (method)holder_free, sizeof(HolderObject),
                               nullptr, ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), c);
        return true;
    }();
    (void)done;
}

class PatcherView : public ::testing::Test {
protected:
    void SetUp() override
    {
        jwind_initclass();
        patcherview_initclass();
        holder_class();
    }
    // A view made from the atoms, or null.
    static t_patcherview *make(std::vector<t_atom> atoms)
    {
        // The atoms are taken by value, so data() gives the writable pointer the call needs. An
        // empty list passes a count of 0.
        return (t_patcherview *)object_new_typed(gensym("nobox"), gensym("patcherview"), (long)atoms.size(),
                                                 atoms.data());
    }
    static t_patcherview *view_of(t_jpatcher *p, t_object *owner = nullptr)
    {
        // One atom without an owner, two with one: a null owner is left out rather than passed as
        // a null object.
        std::vector<t_atom> av(owner ? 2 : 1);
        atom_setobj(&av[0], p);
        if (owner)
            atom_setobj(&av[1], owner);
        return make(av);
    }
    static std::vector<t_atom> atoms(std::initializer_list<t_atom> list) { return list; }
    static t_atom obj(void *o)
    {
        t_atom a;
        atom_setobj(&a, o);
        return a;
    }
    static t_atom sym(const char *s)
    {
        t_atom a;
        atom_setsym(&a, gensym(s));
        return a;
    }
    static t_atom num(long v)
    {
        t_atom a;
        atom_setlong(&a, (t_atom_long)v);
        return a;
    }
};

// Four ways to lack a patcher in first place: no atoms, a number, a symbol (even one spelled like
// the class) and a null object. Each must give null, and p must end up without a view.
TEST_F(PatcherView, ABadFirstArgumentMakesNoView)
{
    Patcher p;
    EXPECT_EQ(make({}), nullptr);
    EXPECT_EQ(make(atoms({num(3)})), nullptr);
    EXPECT_EQ(make(atoms({sym("jpatcher")})), nullptr);
    EXPECT_EQ(make(atoms({obj(nullptr)})), nullptr);
    EXPECT_EQ(jpatcher_getfirstview(p), nullptr);
}

TEST_F(PatcherView, ASymbolNamesTheHolderClassAndAnObjectBecomesOwnerWithAWindowHolder)
{
    Patcher p;
    // The first atom is the patcher and the second names the holder class. The holder then gets
    // the view in front of the remaining atoms, so these four become three: the view, 7 and
    // "extra".
    t_patcherview *held = make(atoms({obj(p.get()), sym("zunviewholder"), num(7), sym("extra")}));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->owner, nullptr);
    ASSERT_NE(held->holder, nullptr);
    // An ASSERT, because the cast on the next line is valid for this class alone.
    ASSERT_EQ(object_classname(held->holder), gensym("zunviewholder"));
    const std::vector<t_atom> &args = *((HolderObject *)held->holder)->args;
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(atom_getobj(&args[0]), (t_object *)held);
    EXPECT_EQ(atom_getlong(&args[1]), 7);
    EXPECT_EQ(atom_getsym(&args[2]), gensym("extra"));

    // A second patcher serves as the owner simply because it is an object at hand. The holder is
    // then a "jwind" and not a class named by the arguments.
    Patcher owner;
    t_patcherview *owned = view_of(p, (t_object *)owner.get());
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->owner, (t_object *)owner.get());
    ASSERT_NE(owned->holder, nullptr);
    EXPECT_EQ(object_classname(owned->holder), gensym("jwind"));
    // The links must run both ways: the view points to its window, and the window's "assoc" points
    // back to the view, as the component does.
    EXPECT_EQ(object_attr_getobj(owned->holder, gensym("assoc")), (t_object *)owned);
    EXPECT_EQ(owned->component->getPatcherView(), (t_object *)owned);
    object_free(held);
    object_free(owned);
}

// Kept outside the test, because the preference function installed in the seam is a plain function
// and can't capture a local.
bool s_grid_preference = false;

bool preference(t_symbol *name, t_atom *value)
{
    // Other preferences answer false and leave the value untouched, so the test supplies the two
    // grid defaults and nothing else.
    if (name != gensym("gridshowdefault") && name != gensym("gridsnapdefault"))
        return false;
    atom_setlong(value, s_grid_preference);
    return true;
}

TEST_F(PatcherView, GridAndSnapOnOpenFollowThePreferenceOrSayOffOrOn)
{
    t_shell_seam t = shell_seam();
    t.preference_get = preference;
    SeamScope<t_shell_seam> scope(shell_seam_install, t);
    struct Case {
        int onopen;
        bool preference;
        char expected;
    };
    // 0 takes the preference, 1 means off, and 2 or the out-of-range 5 means on. For 1, 2 and 5
    // the preference is set against the expected result, so a view that wrongly followed it would
    // fail: with 1 the preference is on, yet both flags must be 0.
    for (Case c : {Case{0, false, 0}, Case{0, true, 1}, Case{1, true, 0}, Case{2, false, 1}, Case{5, false, 1}}) {
        // Set before the view is made, since the view takes its flags at creation.
        s_grid_preference = c.preference;
        // Both keys get the same number, so one case checks grid and snapping together. The text
        // begins with a comma because it is added behind other members of the JSON.
        std::string extra = ", \"gridonopen\": " + std::to_string(c.onopen) +
                            ", \"gridsnaponopen\": " + std::to_string(c.onopen);
        Patcher p(patcher_json({}, {}, extra));
        t_patcherview *v = view_of(p);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->grid, c.expected) << c.onopen << " " << c.preference;
        EXPECT_EQ(v->gridsnap, c.expected) << c.onopen << " " << c.preference;
        object_free(v);
    }
}

TEST_F(PatcherView, ClosingTheOnlyViewFreesTheTopPatcherAndOneOfTwoOnlyThatView)
{
    // Made by hand rather than with the Patcher fixture, because closing the last view frees it
    // within the test.
    auto *p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    t_patcherview *first = view_of(p);
    t_patcherview *second = view_of(p);
    EXPECT_EQ(object_attr_getlong(p, gensym("numviews")), 2);
    EXPECT_EQ((long)(t_ptr_int)object_method(second, gensym("close")), 0);
    EXPECT_FALSE(object_isalive(second));
    // An ASSERT, since the next lines use p and would read freed memory if closing the second view
    // had taken the patcher too.
    ASSERT_TRUE(object_isalive(p));
    EXPECT_EQ(object_attr_getlong(p, gensym("numviews")), 1);
    // Now the last view closes and takes the patcher along, so nothing is left for the test to
    // free.
    EXPECT_EQ((long)(t_ptr_int)object_method(first, gensym("close")), 0);
    EXPECT_FALSE(object_isalive(p));
    EXPECT_FALSE(object_isalive(first));
}

// Asks the same view twice. As the patcher's sole view it answers 0; once a second view exists it
// answers 3, which lets the window close without asking, as the patcher remains in the other one.
TEST_F(PatcherView, OkcloseClosesWithoutAskingWhileAnotherWindowShowsThePatcher)
{
    Patcher p;
    t_patcherview *first = view_of(p);
    short answer = 0;
    EXPECT_EQ((long)(t_ptr_int)object_method(first, gensym("okclose"), (char *)"", &answer), 0);
    t_patcherview *second = view_of(p);
    EXPECT_EQ((long)(t_ptr_int)object_method(first, gensym("okclose"), (char *)"", &answer), 3);
    object_free(second);
    object_free(first);
}

TEST_F(PatcherView, AnUntitledSubpatcherIsTitledSubPatchInBrackets)
{
    Patcher outer(patcher_json({subbox_json("zuntestsub", "sub", "", patcher_json({}))}));
    t_jbox *box = jpatcher_get_firstobject(outer);
    ASSERT_NE(box, nullptr);
    // The inner patcher is fetched from the object in the box with "subpatcher" and index 0. The
    // test frees the view it makes of it, not the patcher itself.
    auto *inner = (t_jpatcher *)object_method(jbox_get_object(box), gensym("subpatcher"), (void *)0, nullptr);
    ASSERT_NE(inner, nullptr);
    t_patcherview *v = view_of(inner);
    EXPECT_EQ(object_attr_getsym(v, gensym("title")), gensym("[sub patch]"));
    // Setting a title by hand also turns on "titleoverride", and the given title then replaces the
    // one in brackets.
    object_attr_setsym(v, gensym("title"), gensym("Mine"));
    EXPECT_EQ(object_attr_getsym(v, gensym("title")), gensym("Mine"));
    EXPECT_EQ(object_attr_getlong(v, gensym("titleoverride")), 1);
    object_free(v);
}

TEST_F(PatcherView, BoxnotifyWithoutKeyAndBoxDoesNothing)
{
    Patcher p(patcher_json({testbox_json("a", 10, 10)}));
    t_patcherview *v = view_of(p);
    t_jbox *box = jpatcher_get_firstobject(p);
    ASSERT_NE(v->component->boxComponentFromBox(box), nullptr);
    // The lists refused here are a key without a box, a key with a null box, and both in the wrong
    // order. The box's component must survive them all.
    for (std::vector<t_atom> av : {atoms({sym("free")}), atoms({sym("free"), obj(nullptr)}), atoms({obj(box), sym("free")})})
        object_method_typed(v, gensym("boxnotify"), (long)av.size(), av.data(), nullptr);
    EXPECT_NE(v->component->boxComponentFromBox(box), nullptr);
    // The right order is the key, then the box. The box isn't really freed here; the message alone
    // makes the view drop its component.
    std::vector<t_atom> av = atoms({sym("free"), obj(box)});
    object_method_typed(v, gensym("boxnotify"), (long)av.size(), av.data(), nullptr);
    EXPECT_EQ(v->component->boxComponentFromBox(box), nullptr);
    object_free(v);
}

TEST_F(PatcherView, LockSwitchesOnlyTheViewAndZoomReachesTheComponent)
{
    Patcher p;
    t_patcherview *v = view_of(p);
    // The lock is read first and then reversed, so the test holds whichever state a new view
    // starts in.
    char before = v->locked;
    object_attr_setlong(v, gensym("locked"), !before);
    EXPECT_EQ(v->locked, !before);
    EXPECT_EQ(object_attr_getlong(p.get(), gensym("locked")), before) << "the patcher keeps the lock new views copy";
    object_attr_setfloat(v, gensym("zoomfactor"), 2.0f);
    // 2.0 is exact as a float, so passing through the attribute loses nothing and the doubles can
    // be compared directly.
    EXPECT_DOUBLE_EQ(v->component->getZoomFactor(), 2.0);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(v, gensym("zoomfactor")), 2.0);
    object_free(v);
}

TEST_F(PatcherView, BoxLayersAreFoundOnlyForItsOwnBoxesAndListenersComeAndGo)
{
    Patcher p(patcher_json({testbox_json("a", 10, 10)}));
    Patcher other(patcher_json({testbox_json("b", 10, 10)}));
    t_patcherview *v = view_of(p);
    t_jbox *mine = jpatcher_get_firstobject(p);
    t_jbox *theirs = jpatcher_get_firstobject(other);
    // The first request yields a layer; asking again with the same box and name must return the
    // same pointer, not a new layer. A box of another patcher gets null, and -1 when its layers
    // are to be invalidated.
    void *layer = object_method(v, gensym("getboxlayer"), mine, gensym("figure"));
    EXPECT_NE(layer, nullptr);
    EXPECT_EQ(object_method(v, gensym("getboxlayer"), mine, gensym("figure")), layer);
    EXPECT_EQ(object_method(v, gensym("getboxlayer"), theirs, gensym("figure")), nullptr);
    EXPECT_EQ((long)(t_ptr_int)object_method(v, gensym("invalidateallboxlayers"), theirs), -1);

    // Any object can stand as a listener in this test; a patcher is used because the fixture makes
    // and frees it.
    Patcher listener;
    auto answer = [&](const char *message, void *o) {
        return (long)(t_ptr_int)object_method(v, gensym(message), o);
    };
    EXPECT_EQ(answer("removemouselistener", listener.get()), -1);   // no list yet
    EXPECT_EQ(answer("addmouselistener", nullptr), -1);
    EXPECT_EQ(answer("addmouselistener", listener.get()), 0);
    EXPECT_EQ(answer("addmouselistener", listener.get()), 0);   // twice: two listeners
    // Adding doesn't look for duplicates, so the list holds the listener twice. A single removal
    // later takes both entries out, leaving the list empty, not with one left.
    EXPECT_EQ(v->mouselisteners->size(), 2u);
    // Removing an object that was not added answers -1, and the two entries stay for the next
    // removal.
    EXPECT_EQ(answer("removemouselistener", other.get()), -1);
    EXPECT_EQ(answer("removemouselistener", listener.get()), 0);   // both go
    EXPECT_TRUE(v->mouselisteners->empty());
    // The list now exists but is empty, and the answer is -1 just as it was before there was a
    // list.
    EXPECT_EQ(answer("removemouselistener", listener.get()), -1);
    object_free(v);
}

} // namespace

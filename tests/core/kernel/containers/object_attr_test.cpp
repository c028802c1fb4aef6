// Attributes of objects: messages that name an attribute set it, "get"
// messages answer through a real dump outlet, flags forbid access, own
// attributes shadow the class's, and the value protocol.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "atoms.h"
#include "console_capture.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/attr_internal.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/containers/object_attr_runtime.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// The header comes first so that an Owner pointer can serve as a t_object pointer. The attributes
// reach the other fields by byte offset, so a field's C type has to match its attribute's type
// name: t_atom_long for "long", double for "float64".
struct Owner {
    t_object ob;
    t_outlet *dump;
    t_atom_long level;
    double gain;
    t_atom_long secret;
    t_atom_long locked;
    t_atom_long hidden;
};

// Where the dump outlet leads: records every message it receives.
struct Receiver {
    t_object ob;
};

// One line for each message, the selector followed by its atoms with spaces between, as in "level
// 7". It is global because class methods have no access to the fixture.
std::vector<std::string> g_received;

void *receiver_anything(Receiver *, t_symbol *s, long ac, t_atom *av)
{
    std::string line = s->s_name;
    for (long i = 0; i < ac; i++)
        line += std::string(" ") + atom_string(av + i);
    g_received.push_back(line);
    return nullptr;
}

// Answers to "get" messages arrive here through the "dumpout" method; s is the attribute's name
// and av its value. Passing them to the outlet brings them to receiver_anything.
void *owner_dumpout(Owner *x, t_symbol *s, long ac, t_atom *av)
{
    outlet_anything(x->dump, s, (short)ac, av);
    return nullptr;
}

long g_mods;

// Counts changes of attributes and ignores other notifications. It never touches its first
// argument, so the Receiver class can use it too, although the parameter is an Owner.
void *owner_notify(Owner *, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg == gensym("attr_modified"))
        g_mods++;
    return nullptr;
}

t_class *owner_class()
{
    // Built on the first call and shared by the tests after it, so tests that alter a class use
    // fresh_owner_class instead.
    static t_class *c = [] {
        attr_init();
        // The instance size must be that of Owner, or the offsets below would point past the
        // object.
        t_class *k = class_new("objattrtest_owner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
        class_addmethod(k, fn_cast<method>(owner_dumpout), "dumpout", ATOMTYPE_CANT, 0);
        struct Decl {
            const char *name;
            const char *type;
            long flags;
            long offset;
        };
        // Each flag closes one way in: ATTRFLAG_NOGET reading, ATTRFLAG_NOSET writing, and
        // ATTRFLAG_USER_NOGET the answer to a "get" message. level and gain are open to both.
        const Decl decls[] = {
            {"level", "long", 0, offsetof(Owner, level)},
            {"gain", "float64", 0, offsetof(Owner, gain)},
            {"secret", "long", ATTRFLAG_NOGET, offsetof(Owner, secret)},
            {"locked", "long", ATTRFLAG_NOSET, offsetof(Owner, locked)},
            {"hidden", "long", ATTRFLAG_USER_NOGET, offsetof(Owner, hidden)},
        };
        // No getter or setter is given, so values are read and written directly at the field's
        // offset.
        for (const Decl &d : decls)
            class_addattr(k, (t_object *)attr_offset_new(d.name, gensym(d.type), d.flags, nullptr, nullptr, d.offset));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

t_class *receiver_class()
{
    static t_class *c = [] {
        t_class *k = class_new("objattrtest_receiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
        // "anything" takes whatever selector arrives, so the name of the attribute reaches the
        // recorder as the selector.
        class_addmethod(k, fn_cast<method>(receiver_anything), "anything", ATOMTYPE_GIMME, 0);
        // Lets a Receiver also act as the client in the notification tests.
        class_addmethod(k, fn_cast<method>(owner_notify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

class ObjectAttr : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both records are global and would otherwise carry over from the test before.
        g_received.clear();
        g_mods = 0;
        // The class has no constructor, so the tests that expect an untouched field to be 0 count
        // on object_alloc giving zeroed fields.
        x = (Owner *)object_alloc(owner_class());
        rx = (Receiver *)object_alloc(receiver_class());
        x->dump = outlet_new(x, nullptr);
        // Without this connection a "get" answer would leave the outlet and be recorded nowhere.
        ASSERT_EQ(outlet_add(x->dump, &rx->ob), 0);
    }
    void TearDown() override
    {
        // The owner goes first, while the receiver its outlet leads to still exists.
        object_free(x);
        object_free(rx);
    }
    t_object *ob() { return &x->ob; }
    Owner *x = nullptr;
    Receiver *rx = nullptr;
};

TEST_F(ObjectAttr, MessageNamingAnAttributeSetsIt)
{
    t_atom v = L(42);
    // The class has no method called "level", so the message falls through to the attribute of
    // that name.
    typedmess(ob(), gensym("level"), 1, &v);
    EXPECT_EQ(x->level, 42);
    t_atom f;
    atom_setfloat(&f, 0.5);
    typedmess(ob(), gensym("gain"), 1, &f);
    // 0.5 is exact in binary, so it survives any float width and can be compared for equality.
    EXPECT_EQ(x->gain, 0.5);
}

TEST_F(ObjectAttr, GetMessageAnswersThroughTheDumpOutlet)
{
    x->level = 7;
    // The part after "get" names the attribute. Its value goes to owner_dumpout, through the
    // outlet and into g_received, with "level" rather than "getlevel" as the selector.
    typedmess(ob(), gensym("getlevel"), 0, nullptr);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0], "level 7");
}

// Messages cannot read an attribute flagged not gettable nor write one
// flagged not settable; the user-level flag keeps "get" from answering.
TEST_F(ObjectAttr, MessagesRespectAccessFlags)
{
    x->secret = 5;
    x->hidden = 6;
    // The capture must exist before the messages are sent, since it is the console text that is
    // checked.
    ConsoleCapture cap;
    typedmess(ob(), gensym("getsecret"), 0, nullptr);
    typedmess(ob(), gensym("gethidden"), 0, nullptr);
    EXPECT_TRUE(g_received.empty());
    EXPECT_TRUE(cap.contains(1, "doesn't understand \"getsecret\""));

    t_atom v = L(9);
    typedmess(ob(), gensym("locked"), 1, &v);
    EXPECT_EQ(x->locked, 0);
    EXPECT_TRUE(cap.contains(1, "doesn't understand \"locked\""));
    // A direct method call is turned down as the message was, and answers null.
    EXPECT_EQ(object_method(ob(), gensym("locked"), 1L, &v), nullptr);
    EXPECT_EQ(x->locked, 0);
}

TEST_F(ObjectAttr, ValueCallsRefuseForbiddenAccessAndPassResultsOn)
{
    t_atom v = L(3);
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(object_attr_setvalueof(ob(), gensym("locked"), 1, &v), ERR_GENERIC);
    EXPECT_EQ(x->locked, 0);
    EXPECT_EQ(object_attr_getvalueof(ob(), gensym("secret"), &ac, &av), ERR_GENERIC);
    // ATTRFLAG_NOGET forbids reading alone, so writing still works; the field is checked directly
    // because it cannot be read back as an attribute.
    EXPECT_EQ(object_attr_setvalueof(ob(), gensym("secret"), 1, &v), 0);
    EXPECT_EQ(x->secret, 3);
    EXPECT_EQ(object_attr_setvalueof(ob(), gensym("level"), 0, &v), ERR_INVALID_PTR);   // the setter's own answer
    // An unknown name gives the same error as a forbidden read, so the code alone does not tell
    // the two apart.
    EXPECT_EQ(object_attr_getvalueof(ob(), gensym("nosuch"), &ac, &av), ERR_GENERIC);
}

TEST_F(ObjectAttr, SettingNotifiesClients)
{
    // Registers the owner and attaches rx to it in one step; both have to be undone at the end of
    // the test, before TearDown frees the two objects.
    ASSERT_EQ(object_attach_byptr_register(rx, ob(), gensym("nobox")), 0);
    t_atom v = L(1);
    object_attr_setvalueof(ob(), gensym("level"), 1, &v);
    // One set gives exactly one "attr_modified".
    EXPECT_EQ(g_mods, 1);
    object_detach_byptr(rx, ob());
    object_unregister(ob());
}

TEST_F(ObjectAttr, OwnAttributeShadowsTheClassAttribute)
{
    t_atom v = L(11);
    // The object's own attribute holds its value itself, so the 11 is not written to x->level.
    ASSERT_EQ(object_addattr_atoms(ob(), "level", gensym("long"), 0, 1, &v), 0);
    EXPECT_NE(object_attr_get(ob(), gensym("level")), class_attr_get(owner_class(), gensym("level")));
    typedmess(ob(), gensym("getlevel"), 0, nullptr);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0], "level 11");

    object_addattr_atoms(ob(), "extra", gensym("long"), 0, 1, &v);
    long n = 0;
    t_symbol **names = nullptr;
    object_attr_getnames(ob(), &n, &names);
    // Attributes with access flags are listed too; the flags limit reading and writing, not being
    // named.
    EXPECT_EQ(n, 6);   // five class attributes, "level" once, and "extra"
    EXPECT_EQ(std::count(names, names + n, gensym("level")), 1);
    // The array of names belongs to the caller. The symbols in it do not and are left alone.
    sysmem_freeptr(names);

    EXPECT_EQ(object_deleteattr(ob(), gensym("level")), 0);
    // Deleting the own attribute uncovers the class attribute, which was hidden but never changed.
    EXPECT_EQ(object_attr_get(ob(), gensym("level")), class_attr_get(owner_class(), gensym("level")));
}

TEST_F(ObjectAttr, DumpoutWrapperReadsTheNamedAttribute)
{
    x->level = 4;
    EXPECT_EQ(object_attr_dumpout(ob(), gensym("getlevel"), 0, nullptr), 0);
    // "get" alone leaves no attribute name once the prefix is taken off.
    EXPECT_EQ(object_attr_dumpout(ob(), gensym("get"), 0, nullptr), ERR_GENERIC);
    EXPECT_EQ(object_attr_dumpout(ob(), gensym("getsecret"), 0, nullptr), ERR_GENERIC);
    // The two failed calls sent nothing, so the one message is from the first.
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0], "level 4");
}

// Never called; the test compares its address.
void *probe_method(t_object *, t_atom_long) { return nullptr; }

TEST_F(ObjectAttr, InstanceMethodsAreFoundByName)
{
    EXPECT_EQ(object_addmethod(ob(), fn_cast<method>(probe_method), "poke", ATOMTYPE_LONG, 0), 0);
    t_object *mo = object_getmethod_object(ob(), gensym("poke"));
    ASSERT_NE(mo, nullptr);
    EXPECT_EQ(method_object_getmethod(mo), fn_cast<method>(probe_method));
    // The argument types given to object_addmethod are stored in order, so the one type is at
    // index 0.
    EXPECT_EQ(method_object_getmesslist(mo)->m_type[0], ATOMTYPE_LONG);
    EXPECT_EQ(object_deletemethod(ob(), gensym("poke")), 0);
    // After deletion the name must give null again, not the old method object.
    EXPECT_EQ(object_getmethod_object(ob(), gensym("poke")), nullptr);
}

TEST_F(ObjectAttr, SetvalueofWithoutAtomsSendsNothing)
{
    t_atom v = L(1);
    // A count of 0 and a null array are each refused on their own.
    EXPECT_EQ(object_setvalueof(ob(), 0, &v), ERR_INVALID_PTR);
    EXPECT_EQ(object_setvalueof(ob(), 1, nullptr), ERR_INVALID_PTR);
    // Starting from 0 and null leaves the allocation to the call, so the atoms are freed here at
    // the end.
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(object_getvalueof(ob(), &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    // Owner's class has no value method of its own, so the answer is one symbol made of the word
    // "object" and the class name.
    EXPECT_STREQ(atom_getsym(av)->s_name, "object (objattrtest_owner)");
    sysmem_freeptr(av);
}

// A class of its own for each case below, registered (so its attribute
// table is read-only) with one attribute, "level", at Owner::level.
t_class *fresh_owner_class()
{
    // The counter gives each class a new name (objattrtest_fresh0, objattrtest_fresh1 and so on),
    // so a change made to one cannot show in the next case or test.
    static int made = 0;
    std::string name = "objattrtest_fresh" + std::to_string(made++);
    t_class *k = class_new(name.c_str(), nullptr, nullptr, sizeof(Owner), nullptr, 0);
    class_addattr(k, (t_object *)attr_offset_new("level", gensym("long"), 0, nullptr, nullptr, offsetof(Owner, level)));
    class_register(gensym("nobox"), k);
    return k;
}

// Works on the atoms in place, before the setter sees them, so setting 5 stores 10.
t_err doubling_filter(t_object *, t_attr *, long ac, t_atom *av)
{
    for (long i = 0; i < ac; i++)
        atom_setlong(av + i, 2 * atom_getlong(av + i));
    return ERR_NONE;
}

t_err offset_setter_plus_one(t_object *x, t_attr *attr, long ac, t_atom *av)
{
    // The sum goes into a local atom, so the caller's 5 stays as it was while 6 is stored.
    t_atom v = L(atom_getlong(av) + 1);
    return attr_offset_set(x, attr, ac > 0 ? 1 : 0, &v);
}

// Looking an attribute up by name is remembered for the class; every kind
// of change to what a look-up depends on must show in the next one. Each
// case reads and writes "level" and "gained" twice before the change and
// then checks what the object answers.
TEST(ObjectAttrLookup, LookupsFollowEveryChange)
{
    struct Case {
        const char *name;
        // A plain function pointer, so the lambdas below capture nothing and get the class and the
        // object as arguments.
        void (*change)(t_class *c, t_object *x);
        t_atom_long written;      // Owner::level after setting "level" to 5 (it was 1)
        t_atom_long read;         // "level" read back
        bool gained;              // "gained" is an attribute afterwards
    };
    // Each row sets "level" to 5 after its change. Where the set no longer reaches Owner::level,
    // that field keeps the 1 from before. An attribute that has been removed reads as 0, though
    // the field still holds 1.
    const Case cases[] = {
        {"nothing", [](t_class *, t_object *) {}, 5, 5, false},
        {"class gains an attribute after registration",
         [](t_class *c, t_object *) {
             // The new attribute is placed at Owner::hidden, so setting it cannot disturb the
             // level that is checked.
             class_addattr(c, (t_object *)attr_offset_new("gained", gensym("long"), 0, nullptr, nullptr,
                                                           offsetof(Owner, hidden)));
         },
         5, 5, true},
        {"own attribute shadows the class attribute",
         [](t_class *, t_object *x) {
             // The later set replaces the 11 in the own attribute: reading gives 5, while
             // Owner::level stays at 1.
             t_atom v = L(11);
             object_addattr_atoms(x, "level", gensym("long"), 0, 1, &v);
         },
         1, 5, false},
        {"own attribute of a name the class lacks",
         [](t_class *, t_object *x) {
             t_atom v = L(11);
             object_addattr_atoms(x, "gained", gensym("long"), 0, 1, &v);
         },
         5, 5, true},
        {"set filter added",
         [](t_class *c, t_object *) {
             // The filter acts on setting, not on reading, so the stored 10 is read back as 10 and
             // not doubled again.
             attr_addfilterset_proc(class_attr_get(c, gensym("level")), fn_cast<method>(doubling_filter));
         },
         10, 10, false},
        {"setter replaced",
         [](t_class *c, t_object *) {
             // The attribute stays the same object and only its setter changes, so remembering the
             // attribute must not mean remembering its old setter.
             object_method(class_attr_get(c, gensym("level")), gensym("setmethod"), gensym("set"),
                           fn_cast<method>(offset_setter_plus_one));
         },
         6, 6, false},
        {"class attribute refuses setting",
         [](t_class *c, t_object *) {
             // object_method takes pointer-sized arguments, so the flag is widened to an integer
             // of that size before the cast.
             object_method(class_attr_get(c, gensym("level")), gensym("setflags"), (void *)(t_ptr_int)ATTRFLAG_NOSET);
         },
         1, 1, false},
        {"class attribute removed",
         [](t_class *c, t_object *) { hashtab_delete(c->c_attributes, gensym("level")); }, 1, 0, false},
        {"class attribute replaced by another",
         [](t_class *c, t_object *) {
             // The replacement keeps the name but lies at Owner::secret: the 5 goes there and is
             // read back from there, and Owner::level keeps its 1.
             class_addattr(c, (t_object *)attr_offset_new("level", gensym("long"), 0, nullptr, nullptr,
                                                           offsetof(Owner, secret)));
         },
         1, 5, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        t_class *c = fresh_owner_class();
        auto *x = (Owner *)object_alloc(c);
        t_object *ob = &x->ob;
        t_atom one = L(1);
        // The first round makes the look-ups and the second can be answered from memory. Failed
        // look-ups of "gained" are repeated too, since a remembered absence must also give way
        // when the attribute appears.
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(object_attr_setvalueof(ob, gensym("level"), 1, &one), 0);
            EXPECT_EQ(object_attr_getlong(ob, gensym("level")), 1);
            EXPECT_EQ(object_attr_get(ob, gensym("gained")), nullptr);
            EXPECT_EQ(object_attr_setvalueof(ob, gensym("gained"), 1, &one), ERR_GENERIC);
        }
        k.change(c, ob);
        t_atom five = L(5);
        // The result is not checked, because in some rows the set is meant to be refused; the
        // field and the value read back tell the outcome.
        object_attr_setvalueof(ob, gensym("level"), 1, &five);
        EXPECT_EQ(x->level, k.written);
        EXPECT_EQ(object_attr_getlong(ob, gensym("level")), k.read);
        EXPECT_EQ(object_attr_get(ob, gensym("gained")) != nullptr, k.gained);
        // The attribute must be settable as well as found, so finding and setting have to agree on
        // the change.
        EXPECT_EQ(object_attr_setvalueof(ob, gensym("gained"), 1, &one) == ERR_NONE, k.gained);
        object_free(x);
    }
}

// A global because the plain functions below have nowhere else to take the answer from. It must be
// set before attr_get is asked.
t_object *g_answered_attr;

// Gives the same attribute for whatever name is asked, which is how a name the class does not hold
// gets an answer.
void *answer_attr(t_object *, t_symbol *) { return g_answered_attr; }
void *answer_target(t_object *, t_symbol *) { return nullptr; }

// A class may answer for attributes it does not hold ("attr_get",
// "attr_gettarget"); one that gains those methods after look-ups were made
// is asked from then on.
TEST(ObjectAttrLookup, MethodsAddedLaterAnswerForTheClass)
{
    t_class *c = fresh_owner_class();
    auto *x = (Owner *)object_alloc(c);
    t_object *ob = &x->ob;
    t_symbol *elsewhere = gensym("elsewhere");
    EXPECT_EQ(object_attr_get(ob, elsewhere), nullptr);
    // With no method to say otherwise, the target of an attribute is the object itself, even for
    // an unknown name.
    EXPECT_EQ(object_attr_gettarget(ob, elsewhere), ob);
    g_answered_attr = class_attr_get(c, gensym("level"));
    class_addmethod(c, fn_cast<method>(answer_attr), "attr_get", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn_cast<method>(answer_target), "attr_gettarget", ATOMTYPE_CANT, 0);
    EXPECT_EQ(object_attr_get(ob, elsewhere), g_answered_attr);
    // The null can come only from answer_target, since the look-up before the change gave the
    // object.
    EXPECT_EQ(object_attr_gettarget(ob, elsewhere), nullptr);
    object_free(x);
}

// A plan made before a change answers after it as the look-up by name
// does: each case changes what "level" or "gained" reach after a plan of
// both was made, then sets and asks them through the plan.
TEST(ObjectAttrPlan, PlannedAccessFollowsEveryChange)
{
    // There is no expected read here: what the plan finds is compared with the look-up by name
    // instead.
    struct Case {
        const char *name;
        void (*change)(t_class *c, t_object *x);
        t_atom_long written;   // Owner::level after setting "level" to 5 (it was 1)
        bool gained;           // "gained" is an attribute afterwards
    };
    const Case cases[] = {
        {"nothing", [](t_class *, t_object *) {}, 5, false},
        {"own attribute shadows the class attribute",
         [](t_class *, t_object *x) {
             t_atom v = L(11);
             object_addattr_atoms(x, "level", gensym("long"), 0, 1, &v);
         },
         1, false},
        {"class gains an attribute",
         [](t_class *c, t_object *) {
             class_addattr(c, (t_object *)attr_offset_new("gained", gensym("long"), 0, nullptr, nullptr,
                                                           offsetof(Owner, hidden)));
         },
         5, true},
        {"class attribute removed",
         [](t_class *c, t_object *) { hashtab_delete(c->c_attributes, gensym("level")); }, 1, false},
        {"set filter added",
         [](t_class *c, t_object *) {
             attr_addfilterset_proc(class_attr_get(c, gensym("level")), fn_cast<method>(doubling_filter));
         },
         10, false},
        {"class attribute refuses setting",
         [](t_class *c, t_object *) {
             object_method(class_attr_get(c, gensym("level")), gensym("setflags"), (void *)(t_ptr_int)ATTRFLAG_NOSET);
         },
         1, false},
        {"class answers for attributes it does not hold",
         [](t_class *c, t_object *) {
             // From here on "gained" is answered with the attribute of "level", so it counts as
             // gained although the class holds nothing under that name.
             g_answered_attr = class_attr_get(c, gensym("level"));
             class_addmethod(c, fn_cast<method>(answer_attr), "attr_get", ATOMTYPE_CANT, 0);
         },
         5, true},
    };
    // A plan is asked by position in this array: 0 is "level" and 1 is "gained".
    static t_symbol *const names[] = {gensym("level"), gensym("gained")};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        t_class *c = fresh_owner_class();
        auto *x = (Owner *)object_alloc(c);
        t_object *ob = &x->ob;
        AttrPlan plan;
        // A name the class does not hold does not stop the plan from being made; its place answers
        // null, as checked below.
        ASSERT_TRUE(attrplan_make(&plan, c, names, 2));
        t_atom one = L(1), five = L(5);
        EXPECT_EQ(object_attr_setvalueof_planned(ob, &plan, 0, 1, &one), ERR_NONE);
        EXPECT_EQ(object_attr_get_planned(ob, &plan, 0), class_attr_get(c, gensym("level")));
        EXPECT_EQ(object_attr_get_planned(ob, &plan, 1), nullptr);
        k.change(c, ob);
        // Left unchecked because some rows refuse the set; Owner::level shows whether it arrived.
        object_attr_setvalueof_planned(ob, &plan, 0, 1, &five);
        EXPECT_EQ(x->level, k.written);
        // This also covers the removed attribute, where both ways must give null.
        EXPECT_EQ(object_attr_get_planned(ob, &plan, 0), object_attr_get(ob, gensym("level")));
        EXPECT_EQ(object_attr_get_planned(ob, &plan, 1) != nullptr, k.gained);
        // Comes after the check of x->level, because in the last row "gained" leads to the
        // attribute of "level" and this set goes to the same field.
        EXPECT_EQ(object_attr_setvalueof_planned(ob, &plan, 1, 1, &one) == ERR_NONE, k.gained);
        object_free(x);
    }
}

// A set through a plan notifies as a set by name does, and a plan refuses
// what it cannot answer for.
TEST(ObjectAttrPlan, PlannedSetNotifiesAndBadArgumentsAreRefused)
{
    t_class *c = fresh_owner_class();
    auto *x = (Owner *)object_alloc(c);
    auto *rx = (Receiver *)object_alloc(receiver_class());
    static t_symbol *const names[] = {gensym("level")};
    AttrPlan plan;
    ASSERT_TRUE(attrplan_make(&plan, c, names, 1));
    EXPECT_TRUE(attrplan_holds(&plan, c));
    // A plan belongs to the class it was made for; another class with an attribute called "level"
    // does not match it.
    EXPECT_FALSE(attrplan_holds(&plan, owner_class()));
    ASSERT_EQ(object_attach_byptr_register(rx, &x->ob, gensym("nobox")), 0);
    // This test does not use the fixture, so the counter has to be cleared here.
    g_mods = 0;
    t_atom v = L(3);
    EXPECT_EQ(object_attr_setvalueof_planned(&x->ob, &plan, 0, 1, &v), ERR_NONE);
    EXPECT_EQ(x->level, 3);
    EXPECT_EQ(g_mods, 1);
    // The plan has one name, so 1 is the first position past its end; the next check takes the
    // other side with -1.
    EXPECT_EQ(object_attr_setvalueof_planned(&x->ob, &plan, 1, 1, &v), ERR_GENERIC);
    EXPECT_EQ(object_attr_get_planned(&x->ob, &plan, -1), nullptr);
    // A failed attempt also empties the plan: it held for c a moment ago and no longer does.
    EXPECT_FALSE(attrplan_make(&plan, nullptr, names, 1));
    EXPECT_FALSE(attrplan_holds(&plan, c));
    // Detaching and unregistering undo the attachment made above before either object is freed.
    object_detach_byptr(rx, &x->ob);
    object_unregister(&x->ob);
    object_free(x);
    object_free(rx);
}

// An attribute of a class of its own is named by its answer to "getname":
// tables file it under that name, and one without a name is refused.
struct ForeignAttr {
    t_object ob;
    t_symbol *decoy;   // where a kernel attribute keeps its name
    t_symbol *name;
};

t_symbol *foreign_getname(ForeignAttr *x)
{
    // Reads the name field and not the decoy, so a table that looked at the fixed place instead of
    // asking would file the attribute wrongly.
    return x->name;
}

TEST(ObjectAttrForeign, AnAttributeOfAnotherClassIsFiledUnderTheNameItAnswers)
{
    static t_class *foreign = [] {
        t_class *k = class_new("objattrtest_foreignattr", nullptr, nullptr, sizeof(ForeignAttr), nullptr, 0);
        class_addmethod(k, fn_cast<method>(foreign_getname), "getname", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    // Where a kernel attribute keeps its name, each holds a decoy.
    auto make = [](const char *name) {
        auto *a = (ForeignAttr *)object_alloc(foreign);
        a->decoy = gensym("decoy");
        a->name = gensym(name);
        return a;
    };
    t_class *c = class_new("objattrtest_foreignowner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    ForeignAttr *named = make("shade");
    ForeignAttr *unnamed = make("");
    EXPECT_EQ(class_addattr(c, &named->ob), ERR_NONE);
    // The refused attribute is not taken over by the class, so it can be offered to an object
    // below and is freed by the test.
    EXPECT_EQ(class_addattr(c, &unnamed->ob), ERR_INVALID_PTR);
    EXPECT_EQ(class_attr_get(c, gensym("shade")), &named->ob);

    auto *owner = (t_object *)object_alloc(c);
    ForeignAttr *own = make("tint");
    EXPECT_EQ(object_addattr(owner, &own->ob), ERR_NONE);
    EXPECT_EQ(object_addattr(owner, &unnamed->ob), ERR_INVALID_PTR);
    EXPECT_EQ(object_attr_get(owner, gensym("tint")), &own->ob);
    // An attribute of the object's own does not hide class attributes of other names.
    EXPECT_EQ(object_attr_get(owner, gensym("shade")), &named->ob);
    // The instance goes before its class. The two accepted attributes are left to the object and
    // the class that took them.
    object_free(owner);
    object_free(unnamed);
    class_free(c);
}

TEST(ObjectAttrText, ArgumentDescriptionsAndTypeNames)
{
    struct Case {
        // The list must end in 0, since it is passed on as a bare pointer without a length.
        std::vector<char> types;
        const char *text;
    };
    // Types with a default show it in brackets, so ATOMTYPE_DEFLONG reads "int [0]". In the last
    // row ATOMTYPE_OBJECT adds no text, and no stray comma either.
    const Case cases[] = {
        {{0}, ""},
        {{ATOMTYPE_LONG, ATOMTYPE_DEFFLOAT, 0}, "[int, float [0.0]]"},
        {{ATOMTYPE_GIMME, 0}, "[variable]"},
        {{ATOMTYPE_SYMBOL, ATOMTYPE_OBJECT, ATOMTYPE_DEFLONG, 0}, "[symbol, int [0]]"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(obex_messlist_argstring(c.types.data()), c.text);
    // Sized number types are reduced to the general name, "char" to "int" and "float32" to
    // "float"; "symbol" comes back unchanged.
    EXPECT_EQ(attr2zuntype(gensym("char")), gensym("int"));
    EXPECT_EQ(attr2zuntype(gensym("float32")), gensym("float"));
    EXPECT_EQ(attr2zuntype(gensym("symbol")), gensym("symbol"));
}

} // namespace

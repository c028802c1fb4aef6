// Old-style classes: installing through the set-up record, where they are
// filed, their aliases, refused installations, and their instances working
// beside classes made with class_new.
#include <gtest/gtest.h>

#include <string>

#include "atoms.h"
#include "console_capture.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// Each handler writes its selector and arguments here as text, so one string comparison checks
// which method ran and what it was given.
std::string g_seen;

struct t_old {
    t_object ob;
    long value;
};

// Does nothing, because the tests make instances with obj_new, newobject or c_newobject. What they
// check of this constructor is its address and its type codes in the class.
void *old_new(t_atom_long n)
{
    return nullptr;
}
void *old_int(t_old *x, t_atom_long n)
{
    g_seen = "int " + std::to_string(n);
    return nullptr;
}
void *old_float(t_old *x, double f)
{
    // std::to_string prints six decimals, so 1.5 appears as "1.500000" in the expected text.
    g_seen = "float " + std::to_string(f);
    return nullptr;
}
void *old_bang(t_old *x)
{
    g_seen = "bang";
    return nullptr;
}
void *old_pair(t_old *x, t_atom_long n, t_symbol *s)
{
    g_seen = "pair " + std::to_string(n) + " " + s->s_name;
    return nullptr;
}
void *old_raw(t_old *x, void *a, void *b)
{
    g_seen = "raw " + std::to_string((long)(t_ptr_int)a) + " " + std::to_string((long)(t_ptr_int)b);
    // A value other than null lets the caller check that the result of an untyped call comes back
    // through object_method.
    return (void *)42;
}
void *old_in(t_old *x, t_atom_long n)
{
    g_seen = "in1 " + std::to_string(n);
    return nullptr;
}

// Separate helpers for the two name spaces let a test check both where a class was filed and where
// it was not.
t_class *box_class(const char *name)
{
    return class_getifloaded(gensym("box"), gensym(name));
}
t_class *nobox_class(const char *name)
{
    return class_getifloaded(gensym("nobox"), gensym(name));
}

} // namespace

TEST(Legacy, OldStyleClassWorksBesideNewStyleClass)
{
    // setup is given the address of this variable and c_install writes the finished list through
    // it, so it must still exist by then.
    static t_messlist *s_old = nullptr;
    t_messlist ctor{};
    // These calls pass no handle between them; they work on the current set-up record. c_setup
    // opens it, setup or c_new describes the class, the add functions put in its messages, and
    // c_install makes the class and closes the record. Any other order would fill the wrong record
    // or none.
    c_setup(&ctor, gensym("legacy_old"), 0, gensym("legacy_old"));
    setup(&s_old, as_method(old_new), nullptr, sizeof(t_old), nullptr, ATOMTYPE_DEFLONG, 0);
    addint(as_method(old_int));
    addfloat(as_method(old_float));
    addbang(as_method(old_bang));
    addmess(as_method(old_pair), "pair", ATOMTYPE_LONG, ATOMTYPE_SYMBOL, 0);
    addmess(as_method(old_raw), "raw", ATOMTYPE_CANT, 0);
    EXPECT_EQ(c_install(nullptr), 0);   // stores the list where setup was told
    ASSERT_NE(s_old, nullptr);

    // setup makes a box class whose constructor entry copies the one given.
    t_class *c = box_class("legacy_old");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->c_flags & (CLASS_FLAG_BOX | CLASS_FLAG_NOATTRIBUTES), CLASS_FLAG_BOX | CLASS_FLAG_NOATTRIBUTES);
    EXPECT_EQ(c->c_newmess->m_fun, as_method(old_new));
    EXPECT_EQ(c->c_newmess->m_type[0], ATOMTYPE_DEFLONG);
    EXPECT_EQ((t_class *)s_old[0].m_sym, c);
    EXPECT_EQ(*(uint32_t *)s_old[0].m_type, 0u);   // old style: no 'obex' tag
    // The class was given no such method above; box classes get it on installation. The class
    // filed in "nobox" in the next test lacks it.
    EXPECT_NE(class_fastmess(c, gensym("sendbox")), nullptr);

    t_class *nc = class_new("legacy_new", nullptr, nullptr, sizeof(t_old), nullptr, 0);
    class_addmethod(nc, as_method(old_int), "int", ATOMTYPE_LONG, 0);
    class_addmethod(nc, as_method(old_raw), "raw", ATOMTYPE_CANT, 0);
    ASSERT_EQ(class_register(gensym("nobox"), nc), 0);

    // No set-up function is passed because s_old is already filled in, so there is nothing left to
    // install.
    auto *x = (t_object *)obj_new(&s_old, nullptr);
    auto *y = (t_object *)object_alloc(nc);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(ob_class(x), c);

    // The "float" case sends a whole number, 3, to a method that takes a float, so the expected
    // "3.000000" also checks the conversion. "raw" is left out here and called directly below,
    // since its arguments are declared untyped.
    struct Case {
        t_object *to;
        const char *sel;
        t_atom args[2];
        long ac;
        const char *seen;
    } cases[] = {
        {x, "int", {L(5)}, 1, "int 5"},
        {x, "float", {L(3)}, 1, "float 3.000000"},
        {x, "bang", {}, 0, "bang"},
        {x, "pair", {L(2), {}}, 2, "pair 2 bar"},
        {y, "int", {L(9)}, 1, "int 9"},
    };
    // The symbol atom is filled in here, before the loop, because cases[3], the "pair" row, leaves
    // its second argument empty.
    atom_setsym(&cases[3].args[1], gensym("bar"));
    for (auto &k : cases) {
        g_seen.clear();
        typedmess(k.to, gensym(k.sel), k.ac, k.args);
        EXPECT_EQ(g_seen, k.seen) << k.sel;
    }
    for (t_object *o : {x, y}) {
        g_seen.clear();
        // Both kinds of class must pass on the two extra arguments unchanged and return the
        // method's 42.
        EXPECT_EQ(object_method(o, gensym("raw"), 3, 4), (void *)42);
        EXPECT_EQ(g_seen, "raw 3 4");
    }
    freeobject(x);
    freeobject(y);
}

TEST(Legacy, ClassWithoutPathOrCreatorConstructorIsFiledInNobox)
{
    t_messlist *var = nullptr;
    c_setup(nullptr, gensym("legacy_plain"), 0, gensym("legacy_plain"));
    c_new(gensym("legacy_plain"), nullptr, sizeof(t_old), 0, 0);
    addint(as_method(old_int));
    addfloat(as_method(old_float));
    EXPECT_EQ(c_install(&var), 0);

    t_class *c = nobox_class("legacy_plain");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(box_class("legacy_plain"), nullptr);
    // Header, "int", "float" and terminator make four. An old-style list has no "classname" entry,
    // unlike the list class_new makes.
    EXPECT_EQ(c->c_messcount, 4);
    EXPECT_EQ(c->c_newmess, var);   // no constructor entry: the header stands in
    EXPECT_EQ(class_fastmess(c, gensym("sendbox")), nullptr);

    // The list itself is enough to make an instance, since its header entry leads to the class.
    auto *x = (t_object *)newobject(var);
    t_atom f{};
    atom_setfloat(&f, 1.5);
    typedmess(x, gensym("float"), 1, &f);
    EXPECT_EQ(g_seen, "float 1.500000");
    freeobject(x);
}

TEST(Legacy, ExternalIsFiledUnderItsClassNameWithItsFileNameAsAlias)
{
    static t_messlist *s_bar = nullptr;
    t_messlist ctor{};
    // No installation is open yet, so the path reads 0. It then follows the innermost open record:
    // -7 after c_setup, 0 inside the nested one, -7 again once that is installed, and 0 at the
    // end.
    EXPECT_EQ(install_loadingpath(), 0);
    // Class name and file name differ on purpose. The alias comes from the file name with its
    // suffix dropped, so it is filed as "legacy_foo".
    c_setup(&ctor, gensym("legacy_bar"), -7, gensym("legacy_foo.zno"));
    EXPECT_EQ(install_loadingpath(), -7);
    setup(&s_bar, as_method(old_new), nullptr, sizeof(t_old), nullptr, 0);
    addint(as_method(old_int));

    // A nested installation (set-up code loading another class) pops only
    // its own record.
    t_messlist *inner = nullptr;
    c_setup(nullptr, gensym("legacy_inner"), 0, gensym("legacy_inner"));
    EXPECT_EQ(install_loadingpath(), 0);
    c_new(gensym("legacy_inner"), nullptr, sizeof(t_old), 0, 0);
    // The alias goes to the record that is current, so it has to be asked for before the inner
    // c_install closes that record.
    alias("legacy_inner_alias");
    c_install(&inner);
    EXPECT_EQ(install_loadingpath(), -7);
    EXPECT_NE(nobox_class("legacy_inner"), nullptr);
    t_class *ia = nobox_class("legacy_inner_alias");
    ASSERT_NE(ia, nullptr);
    EXPECT_TRUE(ia->c_flags & CLASS_FLAG_ALIAS);

    c_install(nullptr);
    EXPECT_EQ(install_loadingpath(), 0);
    t_class *bar = box_class("legacy_bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(class_getpath(bar), -7);
    t_class *foo = box_class("legacy_foo");
    ASSERT_NE(foo, nullptr);
    EXPECT_TRUE(foo->c_flags & CLASS_FLAG_ALIAS);
    // The alias points to the very same message list and holds no copy.
    EXPECT_EQ(foo->c_messlist, bar->c_messlist);
    EXPECT_EQ(box_class("legacy_foo.zno"), foo);   // found without the suffix too
}

TEST(Legacy, NumberedMethodOutOfRangeReportsAndBindsTheFirst)
{
    t_messlist *var = nullptr;
    ConsoleCapture cap;
    c_setup(nullptr, gensym("legacy_inx"), 0, gensym("legacy_inx"));
    c_new(gensym("legacy_inx"), nullptr, sizeof(t_old), 0, 0);
    // 12 is beyond the allowed range, so the method is reported and filed as "in1", while 3 is
    // accepted below and gives "ft3". The argument type comes from the function used: a long for
    // addinx, a float for addftx.
    addinx(as_method(old_in), 12);
    addftx(as_method(old_float), 3);
    c_install(&var);
    EXPECT_TRUE(cap.contains(1, "inlet method out of range"));
    t_class *c = nobox_class("legacy_inx");
    ASSERT_NE(c, nullptr);
    t_messlist *in1 = class_fastmess(c, gensym("in1"));
    ASSERT_NE(in1, nullptr);
    EXPECT_EQ(in1->m_type[0], ATOMTYPE_LONG);
    t_messlist *ft3 = class_fastmess(c, gensym("ft3"));
    ASSERT_NE(ft3, nullptr);
    EXPECT_EQ(ft3->m_type[0], ATOMTYPE_FLOAT);
}

TEST(Legacy, MessageEntryKeepsSevenTypesAndEndsInZero)
{
    t_messlist *var = nullptr;
    c_setup(nullptr, gensym("legacy_types"), 0, gensym("legacy_types"));
    c_new(gensym("legacy_types"), nullptr, sizeof(t_old), 0, 0);
    // Nine codes go in before the closing 0, and seven are kept. The eighth byte stays free for
    // the terminator, which the last check reads directly.
    addmess(as_method(old_bang), "many", 1, 1, 1, 1, 1, 1, 1, 1, 1, 0);
    c_install(&var);
    t_messlist *m = class_fastmess(nobox_class("legacy_types"), gensym("many"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::string(m->m_type), std::string(7, '\1'));
    EXPECT_EQ(m->m_type[7], 0);
}

TEST(Legacy, RefusedOrIncompleteSetupMakesNoClass)
{
    static t_messlist *s_ui = nullptr;
    t_messlist ctor{};
    ConsoleCapture cap;
    c_setup(&ctor, gensym("legacy_ui"), 0, gensym("legacy_ui"));
    // The function in the fifth place, null in the other set-ups, is what marks an old user
    // interface object and gets the class refused.
    setup(&s_ui, as_method(old_new), nullptr, sizeof(t_old), as_method(old_bang), 0);
    addint(as_method(old_int));
    // The result is 0 even though no class is made. The refusal shows in the console message and
    // in the list variable, which stays null.
    EXPECT_EQ(c_install(nullptr), 0);
    EXPECT_TRUE(cap.contains(1, "legacy_ui: old user interface objects not supported"));
    EXPECT_EQ(s_ui, nullptr);
    EXPECT_EQ(box_class("legacy_ui"), nullptr);
    // With an empty list and no set-up function there is nothing to install, so the answer is
    // null.
    EXPECT_EQ(obj_new(&s_ui, nullptr), nullptr);

    static t_messlist *s_nonew = nullptr;
    // setup puts the constructor into the entry passed to c_setup. With null there it has nowhere
    // to go, and c_install gives up with a message of another level, 3 instead of 1.
    c_setup(nullptr, gensym("legacy_nonew"), 0, gensym("legacy_nonew"));
    setup(&s_nonew, as_method(old_new), nullptr, sizeof(t_old), nullptr, 0);
    c_install(nullptr);
    EXPECT_TRUE(cap.contains(3, "extern class install: no newmess defined"));
    EXPECT_EQ(s_nonew, nullptr);
}

namespace {
int g_setup_runs = 0;
t_messlist *g_once = nullptr;
// Describes the class and its messages only. The record is opened before this runs and installed
// after it by obj_new, so c_setup and c_install don't belong here.
void once_setup(void *)
{
    g_setup_runs++;
    c_new(gensym("legacy_once"), nullptr, sizeof(t_old), 0, 0);
    addint(as_method(old_int));
}
} // namespace

TEST(Legacy, ObjNewInstallsOnFirstUseOnly)
{
    // g_once is null, so this call runs the set-up and stores the list. The next call finds the
    // list filled in and goes straight to making the object.
    auto *a = (t_object *)obj_new(&g_once, as_method(once_setup));
    auto *b = (t_object *)obj_new(&g_once, as_method(once_setup));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(g_setup_runs, 1);
    EXPECT_EQ(ob_class(a), ob_class(b));
    EXPECT_EQ(nobox_class("legacy_once"), ob_class(a));
    freeobject(a);
    freeobject(b);
}

TEST(Legacy, ClassInstalledAgainAnswersTheNewListsMessages)
{
    // The second installation's list takes over the class the first made:
    // a message only it has is found once an object is made from it.
    static t_messlist *s_twice = nullptr;
    t_messlist ctor{};
    c_setup(&ctor, gensym("legacy_twice"), 0, gensym("legacy_twice"));
    setup(&s_twice, as_method(old_new), nullptr, sizeof(t_old), nullptr, 0);
    addbang(as_method(old_bang));
    ASSERT_EQ(c_install(nullptr), 0);
    t_class *c = (t_class *)s_twice[0].m_sym;
    // Asking for the absent message now gives the class a miss to remember, which the second
    // installation has to overturn.
    EXPECT_EQ(class_fastmess(c, gensym("pair")), nullptr);

    c_setup(&ctor, gensym("legacy_twice"), 0, gensym("legacy_twice"));
    setup(&s_twice, as_method(old_new), nullptr, sizeof(t_old), nullptr, 0);
    addbang(as_method(old_bang));
    addmess(as_method(old_pair), "pair", ATOMTYPE_LONG, ATOMTYPE_SYMBOL, 0);
    ASSERT_EQ(c_install(nullptr), 0);
    // The new list's header names the class made the first time, so pointers to that class held
    // elsewhere stay good.
    EXPECT_EQ((t_class *)s_twice[0].m_sym, c);
    // The instance is made before "pair" is looked up, because making it is the step that brings
    // the class round to the new list.
    auto *x = (t_object *)c_newobject(s_twice);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(ob_class(x), c);
    t_messlist *pair = class_fastmess(c, gensym("pair"));
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->m_fun, as_method(old_pair));
    freeobject(x);
}

TEST(Legacy, CreatorConstructorMakesTheClassABoxClass)
{
    // A stand-in for the creation object: its fourth method is the
    // constructor of the class installed below.
    t_class *nc = class_new("legacy_creator", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(nc, as_method(old_bang), "a", 0);
    class_addmethod(nc, as_method(old_bang), "b", 0);
    class_addmethod(nc, as_method(old_new), "legacy_made", ATOMTYPE_DEFLONG, 0);
    auto *creator = (t_object *)object_alloc(nc);
    ASSERT_NE(creator, nullptr);
    t_symbol *pound_n = gensym("#N");
    t_object *saved = pound_n->s_thing;
    pound_n->s_thing = creator;

    t_messlist *var = nullptr;
    c_setup(nullptr, gensym("legacy_made"), 0, gensym("legacy_made"));
    c_new(gensym("legacy_made"), nullptr, sizeof(t_old), 0, 0);
    c_install(&var);
    pound_n->s_thing = saved;

    t_class *c = box_class("legacy_made");
    ASSERT_NE(c, nullptr);
    // An object's list starts one entry after the class header, so index 0 is "classname", 1 is
    // "a", 2 is "b" and 3 is "legacy_made". The class uses the creator's entry itself as its
    // constructor entry.
    EXPECT_EQ(c->c_newmess, &creator->o_messlist[3]);
    EXPECT_EQ(nobox_class("legacy_made"), nullptr);
    freeobject(creator);
}

TEST(Legacy, NewinstanceWithoutCreatorIsNull)
{
    t_symbol *pound_n = gensym("#N");
    t_object *creator = pound_n->s_thing;
    pound_n->s_thing = nullptr;
    // The class exists, but without a creator object there is nobody to ask for an instance. The
    // old creator is put back afterwards for later tests.
    EXPECT_EQ(newinstance(gensym("legacy_old"), 0, nullptr), nullptr);
    pound_n->s_thing = creator;
}

TEST(Legacy, ObjHeaderMakesCallerMemoryAnObject)
{
    t_messlist *var = nullptr;
    c_setup(nullptr, gensym("legacy_header"), 0, gensym("legacy_header"));
    c_new(gensym("legacy_header"), nullptr, sizeof(t_old), 0, 0);
    addint(as_method(old_int));
    c_install(&var);
    auto *x = (t_object *)sysmem_newptr(sizeof(t_old));
    // Filling the block with a pattern makes sure that the magic number and the null inlet and
    // outlet checked below were written by obj_header and weren't there by chance.
    memset(x, 0xAB, sizeof(t_old));
    // The list is passed from its second entry, since entry 0 is the class header and an object's
    // own list begins after it.
    obj_header(x, var + 1);
    EXPECT_EQ(x->o_magic, OBJECT_MAGIC);
    EXPECT_EQ(x->o_inlet, nullptr);
    EXPECT_EQ(x->o_outlet, nullptr);
    t_atom a = L(4);
    typedmess(x, gensym("int"), 1, &a);
    EXPECT_EQ(g_seen, "int 4");
    freeobject(x);
}

TEST(Legacy, ClassNoinletMarksTheClass)
{
    t_messlist *var = nullptr;
    c_setup(nullptr, gensym("legacy_noinlet"), 0, gensym("legacy_noinlet"));
    c_new(gensym("legacy_noinlet"), nullptr, sizeof(t_old), 0, 0);
    c_install(&var);
    t_class *c = nobox_class("legacy_noinlet");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->c_noinlet, 0);
    // The function takes the address of the class pointer, and the mark goes on the class it
    // points to.
    class_noinlet(&c);
    EXPECT_EQ(c->c_noinlet, 1);
}

namespace {
t_messlist *g_firstuse = nullptr;
void firstuse_setup(void *)
{
    c_new(gensym("legacy_firstuse"), nullptr, sizeof(t_old), 0, 0);
    addint(as_method(old_int));
}
} // namespace

TEST(Legacy, ClassMadeOnFirstUseCannotBeMadeByName)
{
    // Its objects come from its maker only: by name, even a name that finds
    // the class without regard to case, nothing is made and nothing is called.
    auto *x = (t_object *)box_obj_new(&g_firstuse, as_method(firstuse_setup));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(class_getifloaded_casefree(gensym("box"), gensym("LEGACY_FIRSTUSE")), ob_class(x));
    // The null answer can't come from a failed look-up, as the line above has just found the
    // class.
    EXPECT_EQ(object_new_typed(gensym("box"), gensym("legacy_firstuse"), 0, nullptr), nullptr);
    freeobject(x);
}

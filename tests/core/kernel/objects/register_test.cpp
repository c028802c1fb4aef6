// Registration by name: finding objects, counting registrations, taken
// names, unique names and the name-space tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Registers objects under names in name spaces and checks lookup in both directions, the count of
// holders, and the tables behind it all. new_thing and new_other make instances of two classes
// with this same layout, so a test can offer a taken name an object of the same or of another
// class. The register is shared by the whole process, so tests use names of their own and free an
// object once for each hold on it. In the register and lookup calls a null name space means nobox.
struct t_thing {
    t_object ob;
    void *obex;
};

// Makes and registers a new class on each call; the two callers below keep the result in a static
// so that each name is registered once.
t_class *make_class(const char *name)
{
    t_class *c = class_new(name, nullptr, nullptr, sizeof(t_thing), nullptr, 0);
    class_obexoffset_set(c, offsetof(t_thing, obex));
    class_register(gensym("nobox"), c);
    return c;
}

t_object *new_thing()
{
    static t_class *c = make_class("regtest_thing");
    return (t_object *)object_alloc(c);
}

t_object *new_other()
{
    static t_class *c = make_class("regtest_other");
    return (t_object *)object_alloc(c);
}

// The name space is not wanted, and null is accepted for it. An unregistered object leaves name
// untouched, so the result is null.
t_symbol *regname(t_object *x)
{
    t_symbol *name = nullptr;
    object_findregisteredbyptr(nullptr, &name, x);
    return name;
}

// Accepts a "u" followed by exactly nine digits, as in "u000000042". A null symbol is treated as
// empty text and fails on its length.
bool looks_unique(t_symbol *s)
{
    const char *t = s ? s->s_name : "";
    // Checking the length first keeps the digit loop inside the string.
    if (strlen(t) != 10 || t[0] != 'u')
        return false;
    for (int i = 1; i < 10; i++)
        if (t[i] < '0' || t[i] > '9')
            return false;
    return true;
}

} // namespace

TEST(Register, FindsTheObjectByNameAndByPointer)
{
    t_object *x = new_thing();
    EXPECT_EQ(object_register(nullptr, gensym("reg_alpha"), x), x);
    EXPECT_EQ(object_findregistered(gensym("nobox"), gensym("reg_alpha")), x);
    EXPECT_EQ(object_findregistered(nullptr, gensym("reg_alpha")), x);
    EXPECT_EQ(object_findregistered(gensym("box"), gensym("reg_alpha")), nullptr);
    EXPECT_EQ(object_findregistered(nullptr, ps_nothing), nullptr);
    EXPECT_EQ(object_obex_registered_get(x), 1);
    // The register keeps a record object for each registration, separate from x; both kinds of
    // lookup must lead to the same record.
    t_reg_object *r = reg_object_findbyptr(x);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(object_findregistered_regob(nullptr, gensym("reg_alpha")), r);
    EXPECT_EQ(reg_object_symcompare(r, gensym("reg_alpha")), 1);
    EXPECT_EQ(reg_object_obcompare(r, x), 1);

    t_symbol *ns = nullptr, *name = nullptr;
    EXPECT_EQ(object_findregisteredbyptr(&ns, &name, x), ERR_NONE);
    EXPECT_EQ(ns, gensym("nobox"));
    EXPECT_EQ(name, gensym("reg_alpha"));
    // The name pointer is required, unlike the name space pointer, which regname leaves null.
    EXPECT_EQ(object_findregisteredbyptr(&ns, nullptr, x), ERR_GENERIC);

    object_free(x);
    EXPECT_FALSE(object_isalive(x));
    EXPECT_EQ(object_findregistered(nullptr, gensym("reg_alpha")), nullptr);
}

TEST(Register, ObjectLivesUntilEveryRegistrationAndReferenceIsGone)
{
    struct Case {
        const char *what;
        int registrations;
        int retains;
        // This is registrations plus retains, because the first registration shares the hold from
        // allocation: 1 + 0 = 1, 2 + 0 = 2 and 1 + 1 = 2.
        int frees_to_take_apart;
    } cases[] = {
        {"registered once", 1, 0, 1},
        {"registered twice under one name", 2, 0, 2},
        {"registered and retained", 1, 1, 2},
    };
    for (const Case &c : cases) {
        t_object *x = new_thing();
        for (int i = 0; i < c.registrations; i++)
            EXPECT_EQ(object_register(nullptr, gensym("reg_counted"), x), x) << c.what;
        for (int i = 0; i < c.retains; i++)
            object_retain(x);
        // Starting at 1 leaves the final free for after the loop; with one free in total the loop
        // does not run.
        for (int i = 1; i < c.frees_to_take_apart; i++) {
            object_free(x);
            EXPECT_TRUE(object_isalive(x)) << c.what << ", free " << i;
        }
        object_free(x);
        EXPECT_FALSE(object_isalive(x)) << c.what;
        EXPECT_EQ(object_findregistered(nullptr, gensym("reg_counted")), nullptr) << c.what;
    }
}

TEST(Register, NameTakenByAnotherClassFailsAndLeavesTheCallersObjectAlone)
{
    t_object *held = new_thing();
    t_object *mine = new_other();
    object_register(nullptr, gensym("reg_taken"), held);
    ConsoleCapture console;
    // A refused registration returns null and takes no hold, so the caller still owns mine and has
    // to free it.
    EXPECT_EQ(object_register(nullptr, gensym("reg_taken"), mine), nullptr);
    EXPECT_TRUE(console.mentions(1, "object_register: reg_taken is already registered in nobox by an object of class regtest_thing"));
    ASSERT_TRUE(object_isalive(mine));
    EXPECT_EQ(object_obex_registered_get(mine), 0);
    EXPECT_EQ(object_findregistered(nullptr, gensym("reg_taken")), held);
    object_free(mine);
    EXPECT_FALSE(object_isalive(mine));
    object_free(held);
    EXPECT_FALSE(object_isalive(held));
}

TEST(Register, NameTakenBySameClassGivesTheRegisteredObjectAndLeavesTheCallersAlone)
{
    t_object *first = new_thing();
    t_object *second = new_thing();
    object_register(nullptr, gensym("reg_shared"), first);
    // The caller gets back the object that already has the name, not the one it passed, so it must
    // go on with the returned pointer.
    EXPECT_EQ(object_register(nullptr, gensym("reg_shared"), second), first);
    ASSERT_TRUE(object_isalive(second));
    EXPECT_EQ(object_obex_registered_get(second), 0);
    object_free(second);
    EXPECT_FALSE(object_isalive(second));
    // The second registration counts for the first object.
    object_free(first);
    // Two registrations are held by first, one from each call, although the second call was made
    // with another object.
    EXPECT_TRUE(object_isalive(first));
    object_free(first);
    EXPECT_FALSE(object_isalive(first));
}

TEST(Register, ReregisteringMovesTheNameWithinItsNameSpaceOnly)
{
    t_object *x = new_thing();
    object_register(gensym("reg_space"), gensym("reg_old"), x);
    // A new name in the same name space replaces the old one and adds no hold, which is why a
    // single free ends the object later.
    EXPECT_EQ(object_register(gensym("reg_space"), gensym("reg_new"), x), x);
    EXPECT_EQ(object_findregistered(gensym("reg_space"), gensym("reg_old")), nullptr);
    EXPECT_EQ(object_findregistered(gensym("reg_space"), gensym("reg_new")), x);

    ConsoleCapture console;
    // Moving to another name space is refused, and the existing registration stays in force.
    EXPECT_EQ(object_register(gensym("reg_elsewhere"), gensym("reg_new"), x), nullptr);
    EXPECT_TRUE(console.contains(
        1, "object_register: object already registered in reg_elsewhere, cannot reregister in reg_space"));
    EXPECT_EQ(object_findregistered(gensym("reg_space"), gensym("reg_new")), x);

    EXPECT_EQ(object_register(gensym("reg_space"), ps_nothing, x), x);   // the empty name unregisters
    EXPECT_EQ(object_findregistered(gensym("reg_space"), gensym("reg_new")), nullptr);
    // The count falls to zero but the object lives on; the caller holds it again and frees it
    // once.
    EXPECT_EQ(object_obex_registered_get(x), 0);
    ASSERT_TRUE(object_isalive(x));
    object_free(x);
    EXPECT_FALSE(object_isalive(x));
}

TEST(Register, UniqueRegistrationNumbersTakenNames)
{
    std::vector<t_object *> objects;
    // Keeps every object it makes, because a name stays taken just as long as its object is
    // registered.
    auto reg = [&](const char *name) {
        objects.push_back(new_thing());
        return object_register_unique(nullptr, gensym(name), objects.back());
    };
    // The rows build on each other and must run in this order. A taken name loses its bracketed
    // number and counting restarts at 1: the second "ru_bar[3]" becomes "ru_bar[1]", and asking
    // for "ru_bar[1]" then finds that taken and gives "ru_bar[2]".
    struct Case {
        const char *asked;
        const char *given;
    } cases[] = {
        {"ru_foo", "ru_foo"},   {"ru_foo", "ru_foo[1]"}, {"ru_foo", "ru_foo[2]"},
        {"ru_bar[3]", "ru_bar[3]"}, {"ru_bar[3]", "ru_bar[1]"}, {"ru_bar[1]", "ru_bar[2]"},
    };
    for (const Case &c : cases) {
        t_symbol *given = reg(c.asked);
        EXPECT_EQ(given, gensym(c.given)) << c.asked;
        EXPECT_EQ(object_findregistered(nullptr, given), objects.back()) << c.asked;
    }
    // A missing name or a missing object gives null; no name is made up here, unlike in plain
    // registration.
    EXPECT_EQ(object_register_unique(nullptr, nullptr, objects[0]), nullptr);
    EXPECT_EQ(object_register_unique(nullptr, gensym("ru_foo"), nullptr), nullptr);
    for (t_object *x : objects)
        object_free(x);
}

TEST(Register, AnonymousNamesAreUniqueAndPooledAfterUnregistering)
{
    t_object *x = new_thing();
    // With a null name the register makes one up, and regname has to read it before the free below
    // gives it up.
    EXPECT_EQ(object_register(nullptr, nullptr, x), x);
    t_symbol *first = regname(x);
    EXPECT_TRUE(looks_unique(first)) << (first ? first->s_name : "(null)");
    object_free(x);

    // A released name comes back once more than 10,000 wait in the pool.
    for (int i = 0; i < 10000; i++) {
        // Each round adds one name to the pool. In the last round 1 + 9,999 = 10,000 are waiting,
        // still not more than the limit, so a new name is made; after it 10,001 wait and the
        // oldest, first, is handed out.
        t_object *y = new_thing();
        object_register(nullptr, nullptr, y);
        ASSERT_NE(regname(y), first);
        object_free(y);
    }
    EXPECT_EQ(symbol_unique(), first);
}

TEST(Register, NameSpaceTables)
{
    t_symbol *ns = gensym("reg_tables");
    // A lookup does not create a table, whereas the fromsym call below does so on first use and
    // then returns the same one.
    EXPECT_EQ(reg_object_namespace_lookup(ns), nullptr);
    EXPECT_EQ(reg_object_namespace_fromsym(nullptr), nullptr);
    EXPECT_EQ(reg_object_namespace_fromsym(ps_nothing), nullptr);
    t_hashtab *table = reg_object_namespace_fromsym(ns);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->slotcount, HASHTAB_DEFAULT_SLOTS);
    EXPECT_EQ(reg_object_namespace_fromsym(ns), table);
    // The box name space gets a larger table than the default.
    EXPECT_EQ(reg_object_namespace_fromsym(gensym("box"))->slotcount, 1999);

    t_object *x = new_thing();
    object_register(ns, gensym("reg_in_table"), x);
    // The record is fetched while the table still exists, because removing the table leaves this
    // pointer as the test's way to free it.
    t_reg_object *r = reg_object_findbyptr(x);
    EXPECT_EQ(reg_object_namespace_chuck(ns), ERR_NONE);
    EXPECT_EQ(reg_object_namespace_lookup(ns), nullptr);
    EXPECT_TRUE(object_isalive(r));   // chucking leaves the records to the caller
    // Freeing the record ends the registration, after which the object needs one free of its own.
    object_free(r);
    object_free(x);
    EXPECT_FALSE(object_isalive(x));
    // The table is already gone, so removing or deleting it again is an error and not a silent
    // success.
    EXPECT_EQ(reg_object_namespace_chuck(ns), ERR_GENERIC);
    EXPECT_EQ(reg_object_namespace_delete(ns), ERR_GENERIC);

    // Deleting a table ends its registrations; the object itself stays.
    t_object *y = new_thing();
    // Registering under the removed name space makes its table anew.
    object_register(ns, gensym("reg_in_table"), y);
    EXPECT_EQ(reg_object_namespace_delete(ns), ERR_NONE);
    EXPECT_EQ(reg_object_namespace_lookup(ns), nullptr);
    EXPECT_TRUE(object_isalive(y));
    // Deleting the table ended the registration without using up the caller's hold, so one free is
    // still due.
    object_free(y);
    EXPECT_FALSE(object_isalive(y));
}

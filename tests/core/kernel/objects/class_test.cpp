// Classes: method lists and the methods table, filing in name spaces,
// look-up by name, aliases and freeing.
#include <gtest/gtest.h>

#include <cstring>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/class_internal.h"

namespace {

struct t_thing {
    t_object ob;
};

// The tests compare these two methods by address and don't call them. Their different return
// values keep the bodies distinct, so a linker that folds identical functions can't give both the
// same address, which would make the replacement and alternation checks meaningless.
void *method_a(t_thing *) { return (void *)1; }
void *method_b(t_thing *) { return (void *)2; }

// The final 0 is the first constructor type code and so ends the code list at once. The class
// comes back unfiled: look-ups by name don't find it until the test registers it or stores it in a
// name space's table.
t_class *new_class(const char *name)
{
    return class_new(name, nullptr, nullptr, sizeof(t_thing), nullptr, 0);
}

} // namespace

TEST(Class, NewClassListsHeaderClassnameAndTerminator)
{
    t_class *c = new_class("classfresh");
    ASSERT_NE(c, nullptr);
    // The count takes in the header and the terminator as well as the one built-in method: header
    // at 0, "classname" at 1, null symbol at 2, hence 3.
    EXPECT_EQ(c->c_messcount, 3);
    // Entry 0 is no method. Its symbol field holds the class pointer itself, which is how code
    // that has only a message list gets back to the class.
    EXPECT_EQ((t_class *)c->c_messlist[0].m_sym, c);
    EXPECT_EQ(c->c_messlist[1].m_sym, gensym("classname"));
    EXPECT_EQ(c->c_messlist[1].m_type[0], ATOMTYPE_CANT);
    EXPECT_EQ(c->c_messlist[2].m_sym, nullptr);
    EXPECT_EQ(class_free(c), 0);
}

// The constructor's type codes come as callers pass them: the first in the
// short parameter, the rest as variable arguments up to the 0. Six are kept.
TEST(Class, ConstructorTypeCodesAreReadUpToTheZeroAndCutToSix)
{
    struct Case {
        t_class *c;
        std::string codes;
    };
    // The expected strings hold the codes as byte values, so ATOMTYPE_LONG, ATOMTYPE_DEFSYM and
    // ATOMTYPE_FLOAT read "\x01\x07\x02". The last case passes eight codes, 1 2 5 6 7 1 2 5, of
    // which the first six stay and the final 2 5 are dropped.
    const Case cases[] = {
        {class_new("classcodes0", nullptr, nullptr, sizeof(t_thing), nullptr, 0), ""},
        {class_new("classcodes1", nullptr, nullptr, sizeof(t_thing), nullptr, ATOMTYPE_GIMME, 0), "\x08"},
        {class_new("classcodes3", nullptr, nullptr, sizeof(t_thing), nullptr, ATOMTYPE_LONG, ATOMTYPE_DEFSYM,
                   ATOMTYPE_FLOAT, 0),
         "\x01\x07\x02"},
        {class_new("classcodes8", nullptr, nullptr, sizeof(t_thing), nullptr, 1, 2, 5, 6, 7, 1, 2, 5, 0),
         "\x01\x02\x05\x06\x07\x01"},
    };
    for (const Case &c : cases) {
        ASSERT_NE(c.c, nullptr);
        // Building a string from m_type stops at the first zero byte, so this also checks that a
        // zero follows the kept codes. Without one after the sixth, the string would run on and
        // differ.
        EXPECT_EQ(std::string(c.c->c_newmess->m_type), c.codes) << c.c->c_sym->s_name;
        class_free(c.c);
    }
}

TEST(Class, AddingAMethodTwiceReplacesItInPlace)
{
    t_class *c = new_class("classreplace");
    EXPECT_EQ(class_addmethod(c, (method)method_a, "m", 0), 0);
    // Taken after the first add, so the comparison below measures the second add alone.
    long count = c->c_messcount;
    EXPECT_EQ(class_addmethod(c, (method)method_b, "m", 0), 0);
    EXPECT_EQ(c->c_messcount, count);
    EXPECT_EQ(class_method(c, gensym("m")), (method)method_b);
    EXPECT_EQ(class_addmethod(nullptr, (method)method_a, "m", 0), ERR_INVALID_PTR);
    class_free(c);
}

// Instances point into their class's method list: adding methods once they
// exist must leave them a list to point into, and the new methods reach them.
TEST(Class, MethodsAddedAfterInstancesExistReachThem)
{
    t_class *c = new_class("classlate");
    // This instance is made before any method is added, so it points into the list as it stood
    // then. The 40 adds below can force that list to grow and move.
    auto *early = (t_object *)object_alloc(c);
    ASSERT_NE(early, nullptr);
    for (int i = 0; i < 40; i++)
        EXPECT_EQ(class_addmethod(c, (method)method_b, ("late" + std::to_string(i)).c_str(), 0), 0);
    // Whatever memory went back is handed out again and written over.
    std::vector<char *> reused;
    // The list grows to about 43 entries, three built in plus 40 added, and the sizes here run in
    // steps of 8 bytes up to 48 entries. If an outgrown list had been given back while an instance
    // still pointed to it, one of these blocks would probably land on it, and the 0xA5 bytes would
    // spoil the look-ups below.
    for (long size = 8; size <= 48 * (long)sizeof(t_messlist); size += 8) {
        for (int k = 0; k < 2; k++) {
            char *p = sysmem_newptr(size);
            memset(p, 0xA5, (size_t)size);
            reused.push_back(p);
        }
    }
    auto *late = (t_object *)object_alloc(c);
    // Both instances must give the same answers, one made before the adds and one after. "late0"
    // and "late39" are the first and last methods added, so they cover both ends of the grown
    // list.
    for (t_object *x : {early, late}) {
        EXPECT_EQ(object_class(x), c);
        EXPECT_EQ(object_classname(x), gensym("classlate"));
        EXPECT_EQ(object_getmethod(x, gensym("late0")), (method)method_b);
        EXPECT_EQ(object_getmethod(x, gensym("late39")), (method)method_b);
    }
    // The blocks are held until the checks are over, so that the pattern stays in whatever memory
    // they took.
    for (char *p : reused)
        sysmem_freeptr(p);
    object_free(early);
    object_free(late);
}

TEST(Class, LargeClassesAreSearchedThroughTheirMethodsTable)
{
    t_class *big = new_class("classbig");
    t_class *small = new_class("classsmall");
    // Twenty methods on top of the three entries a new class has give at least 23, enough to meet
    // the count check below. The small class gets one method under a name the big one also has.
    for (int i = 0; i < 20; i++)
        class_addmethod(big, (method)method_a, ("m" + std::to_string(i)).c_str(), 0);
    class_addmethod(small, (method)method_a, "m3", 0);
    ASSERT_EQ(class_register(gensym("nobox"), big), 0);
    ASSERT_EQ(class_register(gensym("nobox"), small), 0);
    EXPECT_GT(big->c_messcount, 20);
    ASSERT_NE(big->c_methods, nullptr);
    for (const char *name : {"m0", "m7", "m19", "classname"}) {
        t_messlist *fast = class_fastmess(big, gensym(name));
        ASSERT_NE(fast, nullptr) << name;
        EXPECT_EQ(fast->m_sym, gensym(name));
        // The pointers are compared, not the contents: the fast look-up and the method object have
        // to lead to one and the same list entry. A copy would go stale when a method is replaced
        // in place.
        EXPECT_EQ(fast, method_object_getmesslist(class_getmethod_object(big, gensym(name))));
    }
    EXPECT_EQ(class_fastmess(big, gensym("nosuch")), nullptr);
    EXPECT_EQ(class_fastmess(small, gensym("m3"))->m_fun, (method)method_a);
    // Unlike class_fastmess, which answers null for a selector the class lacks, class_mess answers
    // with a shared entry: g_mess_free for "free" here, and g_mess_nonmethod when there is no
    // class at all. Its result can therefore be used in these cases without a null check.
    EXPECT_EQ(class_mess(small, gensym("free")), &g_mess_free);
    EXPECT_EQ(class_mess(nullptr, gensym("m3")), &g_mess_nonmethod);
}

TEST(Class, FilingAndLookingUpByName)
{
    // The name mixes upper and lower case so that the exact and the case-free look-ups below can
    // give different answers.
    t_class *c = new_class("ClassLookup");
    ASSERT_EQ(class_register(gensym("nobox"), c), 0);
    EXPECT_EQ(class_namespace(c), gensym("nobox"));
    EXPECT_EQ(class_getifloaded(gensym("nobox"), gensym("ClassLookup")), c);
    // Two allowances at once: the name space may be null, and the ".zno" suffix is disregarded
    // when the name is matched.
    EXPECT_EQ(class_getifloaded(nullptr, gensym("ClassLookup.zno")), c);
    EXPECT_EQ(class_getifloaded(gensym("nobox"), gensym("classlookup")), nullptr);
    EXPECT_EQ(class_getifloaded_casefree(gensym("nobox"), gensym("classlookup")), c);
    EXPECT_EQ(class_getifloaded_casefree(gensym("nobox"), gensym("CLASSLOOKUP.zno")), c);
    EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("ClassLookup")), c);
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("p")), nullptr);
    EXPECT_EQ(class_findbyname(gensym("nobox"), nullptr), nullptr);

    long count = 0;
    t_symbol **names = nullptr;
    // The call allocates the array and hands it over, so the test frees it afterwards. The symbols
    // in it are shared and are not freed.
    ASSERT_EQ(class_namespace_getclassnames(nullptr, &count, &names), 0);
    bool found = false;
    // Other tests file classes in "nobox" too, so the test searches for its own name and relies on
    // neither the count nor the order.
    for (long i = 0; i < count; i++)
        found |= names[i] == gensym("ClassLookup");
    EXPECT_TRUE(found);
    sysmem_freeptr(names);
}

// A look-up by name is remembered; every change to the name space's table,
// or to the table of name spaces, must show in the very next look-up.
TEST(Class, LookupsByNameFollowEveryChangeToTheNameSpaces)
{
    t_symbol *ns = gensym("classmemo_space"), *name = gensym("classmemo_late");
    EXPECT_EQ(class_getifloaded(ns, name), nullptr);
    // The repeat matters: the first miss may be remembered and this one answered from memory.
    // Registering the class below has to overturn that remembered miss.
    EXPECT_EQ(class_getifloaded(ns, name), nullptr);

    t_class *c = new_class("classmemo_late");
    ASSERT_EQ(class_register(ns, c), 0);
    EXPECT_EQ(class_getifloaded(ns, name), c);
    EXPECT_EQ(class_getifloaded(ns, gensym("classmemo_late.zno")), c);
    // An answer belongs to a name space and a name together. Having just found this name in one
    // space must not make it appear in another.
    EXPECT_EQ(class_getifloaded(gensym("nobox"), name), nullptr);

    // This is the name space's own table, so the changes made through it below bypass
    // class_register. Look-ups have to notice them all the same.
    t_hashtab *table = class_namespace_fromsym(ns);
    t_class *other = new_class("classmemo_late");
    // Storing under a key already in use replaces c with other. The displaced class has to
    // survive, since c is filed again further down.
    ASSERT_EQ(hashtab_storeflags(table, name, (t_object *)other, ITEMFLAG_KEEP), 0);
    EXPECT_EQ(class_getifloaded(ns, name), other);
    // The suffixed name is a different symbol and may be remembered apart from the plain one, so
    // it is checked after each kind of change.
    EXPECT_EQ(class_getifloaded(ns, gensym("classmemo_late.zno")), other);
    ASSERT_EQ(hashtab_chuckkey(table, name), 0);
    EXPECT_EQ(class_getifloaded(ns, name), nullptr);
    EXPECT_EQ(class_getifloaded(ns, gensym("classmemo_late.zno")), nullptr);

    // Filing a new name space changes the table of name spaces only.
    EXPECT_EQ(class_getifloaded(gensym("classmemo_other_space"), name), nullptr);
    EXPECT_EQ(class_getifloaded(ns, name), nullptr);
    // The last look-up missed, so this store must overturn a remembered miss, this time without
    // class_register taking part.
    ASSERT_EQ(hashtab_storeflags(table, name, (t_object *)c, ITEMFLAG_KEEP), 0);
    EXPECT_EQ(class_getifloaded(ns, name), c);
    hashtab_chuckkey(table, name);
    class_free(other);
}

// Readers on many threads find what is filed while another thread files
// and withdraws classes; none ever sees a class under another's name.
TEST(Class, LookupsByNameFromManyThreadsWhileClassesAreFiled)
{
    constexpr int k_names = 64;
    t_symbol *ns = gensym("classmemo_threads");
    std::vector<t_class *> classes;
    std::vector<t_symbol *> names;
    // Both vectors are filled in step, so index i ties a class to its symbol. The readers depend
    // on this to tell a right answer from a wrong one.
    for (int i = 0; i < k_names; i++) {
        std::string name = "classmemo_thread" + std::to_string(i);
        classes.push_back(new_class(name.c_str()));
        names.push_back(gensym(name.c_str()));
    }
    // The 32 even-numbered classes are filed before any reader starts and stay filed. The odd ones
    // are left to the writer loop.
    for (int i = 0; i < k_names; i += 2)
        ASSERT_EQ(class_register(ns, classes[i]), 0);
    t_hashtab *table = class_namespace_fromsym(ns);
    std::atomic<bool> stop{false};
    std::atomic<long> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; t++) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                for (int i = 0; i < k_names; i++) {
                    t_class *c = class_getifloaded(ns, names[i]);
                    // An even name must be found every time, while an odd one may be absent at
                    // that moment. For i = 4 a null answer is wrong; for i = 5 it is allowed, but
                    // an answer other than classes[5] is not.
                    if ((c && c != classes[i]) || (i % 2 == 0 && !c))
                        wrong++;
                }
            }
        });
    }
    for (int round = 0; round < 20000; round++) {
        // Visits the odd indices in turn: round 0 gives 1, round 31 gives 63 and round 32 gives 1
        // again. Over 20000 rounds, each odd class is filed and withdrawn 625 times.
        int i = 1 + 2 * (round % (k_names / 2));
        hashtab_storeflags(table, names[i], (t_object *)classes[i], ITEMFLAG_KEEP);
        hashtab_chuckkey(table, names[i]);
    }
    // The readers loop until they see this flag and hold the vectors and counters by reference.
    // They have to be joined before the count is read, the classes are freed and those locals go
    // out of scope.
    stop = true;
    for (auto &r : readers)
        r.join();
    EXPECT_EQ(wrong.load(), 0);
    // Each round ended with a withdrawal, so no odd name may be left. Only these classes are
    // freed, as the even ones are still filed.
    for (int i = 1; i < k_names; i += 2) {
        EXPECT_EQ(class_getifloaded(ns, names[i]), nullptr);
        class_free(classes[i]);
    }
}

TEST(Class, TakenNamesAreReportedForBoxAndOtherClasses)
{
    t_class *first = new_class("classtaken");
    t_class *second = new_class("classtaken");
    EXPECT_EQ(class_register(gensym("nobox"), first), 0);
    // The refusal leaves the first class in place under the name. The refused class still belongs
    // to the caller, which is why second and box2 are freed at the end and the filed ones are not.
    EXPECT_EQ(class_register(gensym("nobox"), second), ERR_DUPLICATE);
    EXPECT_EQ(class_getifloaded(gensym("nobox"), gensym("classtaken")), first);

    t_class *box1 = new_class("boxtaken");
    t_class *box2 = new_class("boxtaken");
    EXPECT_EQ(class_register(gensym("box"), box1), 0);
    EXPECT_TRUE(class_is_box(box1));
    EXPECT_EQ(class_register(gensym("box"), box2), ERR_DUPLICATE);
    EXPECT_EQ(class_getifloaded(gensym("box"), gensym("boxtaken")), box1);
    class_free(second);
    class_free(box2);
}

TEST(Class, SelectorsAskedForBeforeTheirMethodsAreFoundOnceAdded)
{
    // Each selector is asked for while the class lacks it, then added; every
    // method added so far is still found, and names never added are not.
    t_class *c = new_class("classlatemethods");
    std::vector<t_symbol *> added;
    for (int i = 0; i < 18; i++) {
        t_symbol *s = gensym(("later" + std::to_string(i)).c_str());
        // Asking first gives the class a chance to remember the miss. The add that follows has to
        // undo it, or the checks below would find nothing.
        EXPECT_EQ(class_fastmess(c, s), nullptr) << s->s_name;
        class_addmethod(c, i % 2 ? (method)method_b : (method)method_a, s->s_name, 0);
        added.push_back(s);
        // Every add is followed by a check of all methods so far, 171 look-ups in all. Functions
        // alternate between even and odd positions, so an entry mistaken for its neighbour shows
        // up as a wrong pointer.
        for (size_t k = 0; k < added.size(); k++) {
            t_messlist *m = class_fastmess(c, added[k]);
            ASSERT_NE(m, nullptr) << added[k]->s_name << " after " << s->s_name;
            EXPECT_EQ(m->m_fun, k % 2 ? (method)method_b : (method)method_a);
        }
    }
    // A look-up that matched on less than the whole symbol, such as part of a hash, would be
    // likely to give a false hit among 200 absent names.
    for (int i = 0; i < 200; i++)
        EXPECT_EQ(class_fastmess(c, gensym(("neveradded" + std::to_string(i)).c_str())), nullptr) << i;
    EXPECT_NE(class_fastmess(c, gensym("classname")), nullptr);
    class_free(c);
}

TEST(Class, AliasAnswersTheSameMessagesAndFreesNothingTwice)
{
    t_class *c = new_class("classoriginal");
    class_addmethod(c, (method)method_a, "m", 0);
    ASSERT_EQ(class_register(gensym("nobox"), c), 0);
    ASSERT_EQ(class_alias(c, gensym("classalias")), 0);
    // class_alias returns only a status, so the alias has to be fetched by its name.
    t_class *alias = class_getifloaded(gensym("nobox"), gensym("classalias"));
    ASSERT_NE(alias, nullptr);
    // The alias can be found through "nobox", yet it reports no name space of its own.
    EXPECT_EQ(class_namespace(alias), ps_nothing);
    EXPECT_EQ(class_method(alias, gensym("m")), (method)method_a);

    // A second pair, freed both ways round: each shared table goes once.
    t_class *d = new_class("classfreed");
    class_addmethod(d, (method)method_a, "m", 0);
    ASSERT_EQ(class_register(gensym("nobox"), d), 0);
    ASSERT_EQ(class_alias(d, gensym("classfreedalias")), 0);
    t_class *dalias = class_getifloaded(gensym("nobox"), gensym("classfreedalias"));
    // The alias goes first, and the original must still free without an error, so freeing an alias
    // has to leave alone what it shares with its class.
    EXPECT_EQ(class_free(dalias), 0);
    EXPECT_EQ(class_free(d), 0);
}

TEST(Class, NamesOfMissingObjectsAndClasses)
{
    // Name queries on null answer with the empty symbol, so their result can be read as text.
    // Calls that return a status report the null as an error code.
    EXPECT_EQ(object_classname(nullptr), ps_nothing);
    EXPECT_EQ(class_namespace(nullptr), ps_nothing);
    EXPECT_EQ(class_free(nullptr), ERR_INVALID_PTR);
    EXPECT_EQ(class_register(gensym("nobox"), nullptr), ERR_INVALID_PTR);
}

TEST(Class, ExtrasAndStickyTables)
{
    t_class *c = new_class("classextras");
    EXPECT_EQ(class_extra_store(c, gensym("k"), nullptr), ERR_INVALID_PTR);
    // A negative path is stored and read back unchanged, and the class then counts as external.
    EXPECT_EQ(class_setpath(c, -5), 0);
    EXPECT_EQ(class_getpath(c), -5);
    EXPECT_TRUE(class_isexternal(c));
    t_object *mo = method_object_new((method)method_a, "x", 0);
    ASSERT_NE(mo, nullptr);
    EXPECT_EQ(class_sticky(c, gensym("kind"), gensym("key"), mo), 0);
    EXPECT_EQ(class_sticky_clear(c, gensym("kind"), gensym("key")), 0);
    // The first clear removed the key, so the second finds nothing and says so. A kind that was
    // never stored gives the same error, even with a null key.
    EXPECT_EQ(class_sticky_clear(c, gensym("kind"), gensym("key")), ERR_GENERIC);
    EXPECT_EQ(class_sticky_clear(c, gensym("nokind"), nullptr), ERR_GENERIC);
    EXPECT_EQ(class_addtypedwrapper(c, (method)method_b, "w", ATOMTYPE_LONG, 0), 0);
    ASSERT_NE(class_typedwrapper_get(c, gensym("w")), nullptr);
    EXPECT_EQ(class_typedwrapper_get(c, gensym("w"))->m_fun, (method)method_b);
    class_free(c);
}

// Registration makes the class's attributes read-only, and the attributes
// its attributes carry with them; each attribute of an attribute is still
// found, gained and lost as before, after the same look-ups were made.
TEST(Class, AttributesOfClassAttributesStayCurrentAfterRegistration)
{
    attr_init();
    t_class *c = new_class("classattrattrs");
    // The offset of 0 lies within the object header, as t_thing has no field to spare. That does
    // no harm here, since the test looks only at the attributes "level" carries and leaves its
    // value alone.
    class_addattr(c, (t_object *)attr_offset_new("level", gensym("long"), 0, nullptr, nullptr, 0));
    class_attr_addattr_parse(c, "level", "label", gensym("symbol"), 0, "Level");
    ASSERT_EQ(class_register(gensym("nobox"), c), 0);
    auto *x = (t_object *)object_alloc(c);
    t_symbol *level = gensym("level"), *label = gensym("label"), *style = gensym("style");
    // The second pass repeats both questions, so a remembered hit for "label" and a remembered
    // miss for "style" are both in place before the attribute changes below.
    for (int i = 0; i < 2; i++) {
        EXPECT_NE(object_attr_attr_get(x, level, label), nullptr);
        EXPECT_EQ(object_attr_attr_get(x, level, style), nullptr);
    }
    class_attr_addattr_parse(c, "level", "style", gensym("symbol"), 0, "text");
    EXPECT_NE(object_attr_attr_get(x, level, style), nullptr);
    // The attribute object of the class is itself the owner of "label", so it is the one passed
    // for deletion. The existing instance must see the loss at once and still find "style".
    EXPECT_EQ(object_deleteattr(class_attr_get(c, level), label), 0);
    EXPECT_EQ(object_attr_attr_get(x, level, label), nullptr);
    EXPECT_NE(object_attr_attr_get(x, level, style), nullptr);
    object_free(x);
}

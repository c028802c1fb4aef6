// Declaring attributes: attributes made with a value, attributes of
// attributes, local copies of class attributes and the disabled, invisible
// and frozen states of one object.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console_capture.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/messages/lexer.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_internal.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// The t_object header has to stay the first member: an instance is handled both as a t_object
// pointer and, through a cast, as a Thing pointer. The attribute "size" reaches its field by
// offsetof, so the field may move but must keep the type t_atom_long.
struct Thing {
    t_object ob;
    t_atom_long size;
};

// Holds just the latest message, so a test has to check it right after the call that should have
// sent it; a further notification overwrites it.
struct Listener {
    t_object ob;
    t_symbol *last;
};

// Stores the symbol pointer itself, without copying its text. Symbols are unique by name, so a
// test compares the field directly with gensym of the expected message.
void *listener_notify(Listener *x, t_symbol *, t_symbol *msg, void *, void *)
{
    x->last = msg;
    return nullptr;
}

t_class *thing_class()
{
    // The function-local static builds the class on the first call and shares it between all tests
    // of the process. Tests therefore change instances of it, or build a class of their own, but
    // leave this one as it is.
    static t_class *c = [] {
        // Has to come before the attribute below is made. Tests that build their own classes with
        // attributes rely on this call too, since SetUp reaches it through thing_class().
        attr_init();
        t_class *k = class_new("classattrtest_thing", nullptr, nullptr, sizeof(Thing), nullptr, 0);
        class_addattr(k, (t_object *)attr_offset_new("size", gensym("long"), 0, nullptr, nullptr,
                                                      offsetof(Thing, size)));
        t_atom label;
        atom_setsym(&label, gensym("Size"));
        // The attribute "size" must already be in the class here, because an attribute of an
        // attribute is attached by name. The next call shows the other outcome: an unknown name
        // gives ERR_GENERIC and adds nothing to "size".
        EXPECT_EQ(class_attr_addattr_atoms(k, "size", "label", gensym("symbol"), 0, 1, &label), 0);
        EXPECT_EQ(class_attr_addattr_atoms(k, "nosuch", "label", gensym("symbol"), 0, 1, &label), ERR_GENERIC);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

t_class *listener_class()
{
    static t_class *c = [] {
        t_class *k = class_new("classattrtest_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
        class_addmethod(k, fn_cast<method>(listener_notify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

class ClassAttr : public ::testing::Test {
protected:
    // Both objects come from the same class. Tests change a and use b as the control that has to
    // stay as the class made it.
    void SetUp() override
    {
        a = (t_object *)object_alloc(thing_class());
        b = (t_object *)object_alloc(thing_class());
    }
    void TearDown() override
    {
        object_free(a);
        object_free(b);
    }
    // Gives the table of attributes that belong to this one object, as kept in its obex under
    // "attributes". The pointer is borrowed from the object, so callers must not free it.
    t_hashtab *own_table(t_object *x)
    {
        t_object *t = nullptr;
        object_obex_lookup(x, gensym("attributes"), &t);
        return (t_hashtab *)t;
    }
    t_object *a = nullptr;
    t_object *b = nullptr;
};

// Passes one atom of its own as room, so there is nothing to free. A failed read or an empty value
// returns -999, which makes that number unusable as a test value.
long getlong(t_object *x, const char *name)
{
    t_atom v;
    long ac = 1;
    t_atom *av = &v;
    if (object_attr_getvalueof(x, gensym(name), &ac, &av) || ac < 1)
        return -999;
    return atom_getlong(&v);
}

// The result of the write is dropped, so a refused write shows up only when the value is read
// back.
void setlong(t_object *x, const char *name, t_atom_long n)
{
    t_atom v;
    atom_setlong(&v, n);
    object_attr_setvalueof(x, gensym(name), 1, &v);
}

TEST_F(ClassAttr, NewAttributesHoldTheirFirstValue)
{
    t_object *sym = attribute_new_atoms("s", gensym("symbol"), 0, 0, nullptr);
    t_object *lng = attribute_new_atoms("l", gensym("long"), 0, 0, nullptr);
    // The first value is stored even when later writes are refused.
    t_atom three;
    atom_setlong(&three, 3);
    t_object *ro = attribute_new_atoms("r", gensym("long"), ATTRFLAG_NOSET, 1, &three);
    // A count of 0 with a null pointer asks the getter to allocate the atoms, and the caller then
    // frees them. Both variables are reset before the next get, because the old pointer has been
    // freed and would otherwise be passed in as room.
    long ac = 0;
    t_atom *av = nullptr;
    object_method(sym, gensym("get"), nullptr, &ac, &av);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getsym(av), gensym(""));
    sysmem_freeptr(av);
    // Made without atoms, the long attribute has size 0, whereas the symbol attribute above
    // answers with one atom.
    EXPECT_EQ((long)(t_ptr_int)object_method(lng, gensym("getsize")), 0);
    ac = 0;
    av = nullptr;
    object_method(ro, gensym("get"), nullptr, &ac, &av);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 3);
    sysmem_freeptr(av);
    object_free(sym);
    object_free(lng);
    t_object *parsed = attribute_new_parse("p", gensym("long"), 0, "4 5 6");
    EXPECT_EQ((long)(t_ptr_int)object_method(parsed, gensym("getsize")), 3);
    object_free(parsed);
    object_free(ro);
}

TEST_F(ClassAttr, AParsedValueHoldsEveryAtomOfItsText)
{
    // Kept in a named variable because the table below stores its c_str() pointer, which has to
    // stay valid through both loops.
    const std::string long_word(300, 'w');
    const char *const texts[] = {
        "", "   ", "onoff", "\"Hide on Lock\"", "1 2 3 4 5 6 7", "1 2 3 4 5 6 7 8", "a b c d e f g h i",
        "0.5 x -3 ; y , \"z w\" 0x10 7 8 9 10 11 12 13 14 15 16 17 18 19",
        // Single words and numbers, read whichever lexer is on.
        "0", "1", "007", "268435456", "999999999", "2147483648", "99999999999", "-3", "1.", "0x1f", "1a",
        "_x", "a1", "float64", "Appearance", "text_onesymbol", "$1", "a$1", "A-b", "a.b", "a\\b", "onoff ",
        " onoff", "\xc3\xa9t\xc3\xa9", "\"Hint\"", long_word.c_str(),
    };
    for (long old_lexer : {0L, 1L}) {
        for (const char *text : texts) {
            SCOPED_TRACE(std::string(text) + (old_lexer ? " (old lexer)" : ""));
            // The call returns the former setting. It is put back before the first ASSERT, since a
            // failing ASSERT leaves the function at once and would pass the changed lexer on to
            // later tests.
            long was = cmdlex_setoldreadatom(old_lexer);
            long want_ac = 0;
            t_atom *want = nullptr;
            // The expected atoms come from atom_setparse under the same lexer and are not written
            // out. The test thus demands that the two ways of parsing agree, whichever lexer is
            // on.
            atom_setparse(&want_ac, &want, text);
            t_object *parsed = attribute_new_parse("p", gensym("atom"), 0, text);
            cmdlex_setoldreadatom(was);
            ASSERT_NE(parsed, nullptr);
            long ac = 0;
            t_atom *av = nullptr;
            object_method(parsed, gensym("get"), nullptr, &ac, &av);
            ASSERT_EQ(ac, want_ac);
            for (long i = 0; i < ac; i++) {
                // The type is compared first, then the atom as read by all three getters, so the
                // conversions have to match as well: a symbol must read as the same number on both
                // sides.
                EXPECT_EQ(atom_gettype(av + i), atom_gettype(want + i)) << i;
                EXPECT_EQ(atom_getsym(av + i), atom_getsym(want + i)) << i;
                EXPECT_EQ(atom_getlong(av + i), atom_getlong(want + i)) << i;
                EXPECT_EQ(atom_getfloat(av + i), atom_getfloat(want + i)) << i;
            }
            sysmem_freeptr(av);
            sysmem_freeptr(want);
            object_free(parsed);
        }
    }
}

TEST_F(ClassAttr, ClassAttributeAttributesAreSharedUntilMadeLocal)
{
    // While the object has no local copy, the look-up hands out the very object the class holds,
    // so the two pointers are equal.
    t_object *label = object_attr_attr_get(a, gensym("size"), gensym("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label, class_attr_attr_get(thing_class(), gensym("size"), gensym("label")));

    // Gives the object its own copy of the class attribute. The second call finds that copy and
    // still reports 0, which is why the table holds one entry and not two.
    EXPECT_EQ(object_attr_enforcelocal(a, gensym("size")), 0);
    EXPECT_EQ(object_attr_enforcelocal(a, gensym("size")), 0);   // already local: nothing added
    EXPECT_EQ(hashtab_getsize(own_table(a)), 1);
    t_object *local_label = object_attr_attr_get(a, gensym("size"), gensym("label"));
    ASSERT_NE(local_label, nullptr);
    EXPECT_NE(local_label, label);   // the copy carries copies of its attributes

    setlong(a, "size", 12);   // the local copy still reaches the field
    EXPECT_EQ(((Thing *)a)->size, 12);

    // Capturing starts right before the failing call, so the text found must come from it.
    ConsoleCapture cap;
    EXPECT_EQ(object_attr_enforcelocal(a, gensym("nosuch")), ERR_GENERIC);
    EXPECT_TRUE(cap.contains(0, "object_attr_enforcelocal: could not enforce nosuch in classattrtest_thing"));
}

TEST_F(ClassAttr, DisablingOneInstanceLeavesOthersAlone)
{
    auto *listener = (Listener *)object_alloc(listener_class());
    // Registers a and attaches the listener to it in one step. Without the attachment the listener
    // would get no message when the state of a changes.
    ASSERT_EQ(object_attach_byptr_register(listener, a, gensym("nobox")), 0);

    EXPECT_EQ(object_attr_setdisabled(a, gensym("size"), 1), 0);
    EXPECT_EQ(listener->last, gensym("attr_setdisabled"));
    // The state is stored where only a finds it: the same look-up gives null for b and for the
    // class.
    EXPECT_EQ(object_attr_attr_getlong(a, gensym("size"), gensym("disabled")), 1);
    EXPECT_EQ(object_attr_attr_get(b, gensym("size"), gensym("disabled")), nullptr);
    EXPECT_EQ(class_attr_attr_get(thing_class(), gensym("size"), gensym("disabled")), nullptr);

    EXPECT_EQ(object_attr_setdisabled(a, gensym("size"), 0), 0);   // changes the existing one
    EXPECT_EQ(object_attr_attr_getlong(a, gensym("size"), gensym("disabled")), 0);
    EXPECT_EQ(object_attr_setinvisible(a, gensym("size"), 1), 0);
    EXPECT_EQ(listener->last, gensym("attr_setinvisible"));
    EXPECT_EQ(object_attr_setinvisible(a, gensym("nosuch"), 1), ERR_GENERIC);

    // Undone while both objects are alive: first the attachment, then the registration, then the
    // listener. The object a itself is left for TearDown to free.
    object_detach_byptr(listener, a);
    object_unregister(a);
    object_free(listener);
}

TEST_F(ClassAttr, FrozenValueSurvivesLaterChanges)
{
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(object_attr_freeze(a, gensym("size"), 0), ERR_GENERIC);   // never frozen
    EXPECT_EQ(object_attr_getvalueof_frozen(a, gensym("size"), 1, &ac, &av), ERR_GENERIC);

    // The steps with numbers: 5 is frozen, then the live value becomes 9. A frozen read gives 5,
    // and copying the frozen value back replaces the live 9 with 5.
    setlong(a, "size", 5);
    EXPECT_EQ(object_attr_freeze(a, gensym("size"), 1), 0);
    setlong(a, "size", 9);
    t_atom v;
    // The count and the pointer go in as the offered room and come out as the result, so they are
    // set again before each read.
    ac = 1;
    av = &v;
    EXPECT_EQ(object_attr_getvalueof_frozen(a, gensym("size"), 1, &ac, &av), 0);
    EXPECT_EQ(atom_getlong(&v), 5);
    EXPECT_EQ(object_attr_copyfrozenvalue(a, gensym("size")), 0);
    EXPECT_EQ(getlong(a, "size"), 5);

    // Thawing drops the kept value, so copying it back fails from here on, while a read with flag
    // 0 falls through to the live 8.
    EXPECT_EQ(object_attr_freeze(a, gensym("size"), 0), 0);
    setlong(a, "size", 8);
    ac = 1;
    av = &v;
    EXPECT_EQ(object_attr_getvalueof_frozen(a, gensym("size"), 0, &ac, &av), 0);   // the live value
    EXPECT_EQ(atom_getlong(&v), 8);
    EXPECT_EQ(object_attr_copyfrozenvalue(a, gensym("size")), ERR_GENERIC);
    EXPECT_EQ(getlong(b, "size"), 0);
}

TEST_F(ClassAttr, StickyAttributesReachAttributesAddedLater)
{
    // A class of its own, because a sticky attribute would otherwise stay on the shared class. It
    // is not registered and is freed at the end of the test.
    t_class *k = class_new("classattrtest_sticky", nullptr, nullptr, sizeof(Thing), nullptr, 0);
    t_atom cat;
    atom_setsym(&cat, gensym("Behaviour"));
    // Must come before class_addattr: the sticky attribute is given to attributes added from now
    // on. The class takes over the new attribute object, so the test does not free it.
    class_sticky(k, gensym("sticky_attr"), gensym("category"),
                 attribute_new_atoms("category", gensym("symbol"), 0, 1, &cat));
    class_addattr(k, (t_object *)attr_offset_new("size", gensym("long"), 0, nullptr, nullptr, offsetof(Thing, size)));
    t_object *category = class_attr_attr_get(k, gensym("size"), gensym("category"));
    ASSERT_NE(category, nullptr);
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(class_attr_attr_getvalueof(k, gensym("size"), gensym("category"), &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getsym(av), gensym("Behaviour"));
    sysmem_freeptr(av);
    class_free(k);
}

// The atoms of an attribute's value as text: longs, floats and symbols.
std::string value_text(long ac, t_atom *av)
{
    // Frees the atoms it is given, so it must get an allocated block, and the caller has to reset
    // its pointer before using it again. The atoms 5, x and 2.5 become "5 x 2.5".
    std::string out;
    for (long i = 0; i < ac; i++) {
        // A symbol name of more than 63 characters is cut to fit this buffer.
        char buf[64];
        if (atom_gettype(av + i) == ATOMTYPE_SYMBOL)
            snprintf(buf, sizeof buf, "%s", atom_getsym(av + i)->s_name);
        else if (atom_gettype(av + i) == ATOMTYPE_FLOAT)
            snprintf(buf, sizeof buf, "%g", atom_getfloat(av + i));
        else
            snprintf(buf, sizeof buf, "%ld", (long)atom_getlong(av + i));
        out += (i ? " " : "") + std::string(buf);
    }
    sysmem_freeptr(av);
    return out;
}

TEST_F(ClassAttr, FormatFormsTakeTheirValueFromAFormat)
{
    // Each letter of the format takes one argument: l an integer, s a symbol and f a float. In
    // "lsf" they take 5, x and 2.5. The arguments are variadic, so their types must match the
    // letters.
    t_object *free_standing = attribute_new_format("fa", gensym("atom"), 0, "lsf", 5, gensym("x"), 2.5);
    ASSERT_NE(free_standing, nullptr);
    long ac = 0;
    t_atom *av = nullptr;
    object_method(free_standing, gensym("get"), nullptr, &ac, &av);
    EXPECT_EQ(value_text(ac, av), "5 x 2.5");
    object_free(free_standing);

    t_class *k = class_new("classattrtest_format", nullptr, nullptr, sizeof(Thing), nullptr, 0);
    ASSERT_EQ(class_addattr_format(k, "mode", gensym("symbol"), 0, "s", gensym("fast")), 0);
    // The letter z takes a plain C string, where s needs a symbol. The attribute "mode" has to
    // exist before it can be given a label.
    ASSERT_EQ(class_attr_addattr_format(k, "mode", "label", gensym("symbol"), 0, "z", "Mode"), 0);
    EXPECT_EQ(class_attr_addattr_format(k, "nosuch", "label", gensym("symbol"), 0, "z", "x"), ERR_GENERIC);
    ac = 0;
    av = nullptr;
    EXPECT_EQ(class_attr_attr_getvalueof(k, gensym("mode"), gensym("label"), &ac, &av), 0);
    EXPECT_EQ(value_text(ac, av), "Mode");
    // Read through the attribute itself with a null object: the value is held by the attribute,
    // not by a field of an instance.
    t_object *mode = class_attr_get(k, gensym("mode"));
    ASSERT_NE(mode, nullptr);
    ac = 0;
    av = nullptr;
    object_method(mode, gensym("get"), nullptr, &ac, &av);
    EXPECT_EQ(value_text(ac, av), "fast");
    class_free(k);

    // Object forms: an attribute of one object, and an attribute of its local
    // copy of a class attribute; the other instance sees neither.
    ASSERT_EQ(object_addattr_format(a, "extra", gensym("atom"), 0, "ll", 7, 8), 0);
    ac = 0;
    av = nullptr;
    EXPECT_EQ(object_attr_getvalueof(a, gensym("extra"), &ac, &av), 0);
    EXPECT_EQ(value_text(ac, av), "7 8");
    // First makes the local copy of "size" on a and adds "units" to that copy, which is why b
    // finds nothing. The failing call below shows the same path: its message comes from
    // object_attr_enforcelocal.
    ASSERT_EQ(object_attr_addattr_format(a, "size", "units", gensym("symbol"), 0, "s", gensym("ms")), 0);
    ac = 0;
    av = nullptr;
    EXPECT_EQ(object_attr_attr_getvalueof(a, gensym("size"), gensym("units"), &ac, &av), 0);
    EXPECT_EQ(value_text(ac, av), "ms");
    EXPECT_EQ(object_attr_get(b, gensym("extra")), nullptr);
    EXPECT_EQ(object_attr_attr_get(b, gensym("size"), gensym("units")), nullptr);
    ConsoleCapture cap;
    EXPECT_EQ(object_attr_addattr_format(a, "nosuch", "units", gensym("symbol"), 0, "s", gensym("ms")),
              ERR_GENERIC);
    EXPECT_TRUE(cap.contains(0, "object_attr_enforcelocal: could not enforce nosuch in classattrtest_thing"));
}

} // namespace

// Object extensions: where they live, the per-object table and its quick
// slots, the side record and reference counting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Checks where an object's extension is kept, who owns the values stored in it, and when counted
// references let an object go. The objects come from small classes that have an extension slot,
// have none and use the inlet chain, or are tiny and can hold no extension. Values are stored,
// looked up and cleared through the extension calls, and ownership is then read off by freeing the
// holder and asking which values are still alive. The classes are built once and shared by the
// tests.
struct t_withslot {
    t_object ob;
    void *obex;
};

// Has no t_object header and so no o_inlet, which leaves nowhere to hang an extension holder.
struct t_tiny {
    t_messlist *messlist;
    t_ptr_uint magic;
    long value;
};

struct t_boxed {
    t_object ob;
    // Borrowed from the test, which must set it before any message is sent: boxed_message uses it
    // unchecked.
    std::vector<std::string> *heard;
};

// An offset of 0 means the class has no slot for an extension. The offset and the tiny mark are
// set before the class is registered.
t_class *make_class(const char *name, long size, long offset, bool tiny)
{
    t_class *c = class_new(name, nullptr, nullptr, size, nullptr, 0);
    class_obexoffset_set(c, offset);
    c->c_tiny = tiny ? 1 : 0;
    class_register(gensym("nobox"), c);
    return c;
}

t_class *slot_class()
{
    static t_class *c = make_class("obextest_slot", sizeof(t_withslot), offsetof(t_withslot, obex), false);
    return c;
}

// Just the bare header with offset 0, so an extension has to go into the inlet chain.
t_class *inlet_class()
{
    static t_class *c = make_class("obextest_inlet", sizeof(t_object), 0, false);
    return c;
}

t_class *tiny_class()
{
    static t_class *c = make_class("obextest_tiny", sizeof(t_tiny), 0, true);
    return c;
}

t_err boxed_message(t_boxed *x, t_symbol *s, long ac, t_atom *av)
{
    // Joins the selector and its arguments into one string: poke with 4 and 5 becomes "poke 4 5".
    // Atoms are read as longs without a type check, so callers must pass longs.
    std::string text = s->s_name;
    for (long i = 0; i < ac; i++)
        text += " " + std::to_string(av[i].a_w.w_long);
    x->heard->push_back(text);
    return ERR_NONE;
}

t_class *boxed_class()
{
    // Built here and not by make_class, because the method has to be added before the class is
    // registered.
    static t_class *c = [] {
        t_class *k = class_new("obextest_box", nullptr, nullptr, sizeof(t_boxed), nullptr, 0);
        class_addmethod(k, as_method(boxed_message), "poke", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

t_object *new_object(t_class *c)
{
    return (t_object *)object_alloc(c);
}

} // namespace

TEST(Obex, ExtensionLivesAtClassOffsetOrInAHolderFirstInTheInletChain)
{
    t_object *with_slot = new_object(slot_class());
    t_obex *ext = object_obex_get(with_slot);
    ASSERT_NE(ext, nullptr);   // made at allocation for classes with an offset
    EXPECT_EQ(((t_withslot *)with_slot)->obex, ext);
    // With a slot in the object, no holder is put in the inlet chain.
    EXPECT_EQ(with_slot->o_inlet, nullptr);

    t_object *plain = new_object(inlet_class());
    EXPECT_EQ(object_obex_get(plain), nullptr);
    ASSERT_NE(object_obex_enforce(plain), nullptr);
    // Without a slot, the extension sits in a holder object at the head of the inlet chain, owned
    // by the object and pointing at the extension.
    t_inlet *holder = plain->o_inlet;
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(object_classname(holder), gensym("obex_container"));
    EXPECT_EQ(holder->i_owner, plain);
    EXPECT_EQ(holder->i_next, nullptr);
    EXPECT_EQ(holder->i_obex, object_obex_get(plain));
    EXPECT_EQ(object_obex_enforce(plain), object_obex_get(plain));   // made once

    t_object *tiny = new_object(tiny_class());
    EXPECT_EQ(object_obex_enforce(tiny), nullptr);
    EXPECT_EQ(object_obex_set(tiny, nullptr), ERR_GENERIC);
    EXPECT_EQ(object_retain(tiny), ERR_GENERIC);
    // A tiny object keeps no count, so retaining it fails and a release answers at once that it
    // can be freed.
    EXPECT_EQ(object_release_canfree(tiny), 1);

    // Freeing takes the holder and the extension with the object (the
    // sanitizer build reports any leak).
    object_free(with_slot);
    object_free(plain);
    object_free(tiny);
    // holder is only an address by now; it shows that the free of plain reached it.
    EXPECT_FALSE(object_isalive(holder));
}

TEST(Obex, SecondExtensionInTheHolderIsRefused)
{
    t_object *x = new_object(inlet_class());
    t_obex *first = object_obex_enforce(x);
    t_obex *second = obex_new();
    ConsoleCapture console;
    EXPECT_EQ(object_obex_set(x, second), ERR_GENERIC);
    EXPECT_TRUE(console.contains(1, "object_obex_set_sneaky: already existing outlet object hashtab for obextest_inlet"));
    EXPECT_EQ(object_obex_get(x), first);
    // A refused set does not take the extension over, so the test still has to free it.
    obex_free(second);
    object_free(x);
}

TEST(Obex, QuickKeysLiveInTheirSlots)
{
    t_object *x = new_object(slot_class());
    t_object *patcher = new_object(slot_class());
    t_object *attrs = new_object(slot_class());
    t_object *other = new_object(slot_class());
    t_mobex *m = object_mobex_get(x);
    ASSERT_NE(m, nullptr);

    object_obex_store(x, gensym("#P"), patcher);
    // Flags 0 hand attrs over to x, while ITEMFLAG_DATA on the next line stores other as plain
    // data that x will not free.
    object_obex_storeflags(x, gensym("attributes"), attrs, 0);
    object_obex_storeflags(x, gensym("other"), other, ITEMFLAG_DATA);
    EXPECT_EQ(m->m_patcher, patcher);
    EXPECT_EQ(m->m_attributes, attrs);

    // "#B" was never stored but is a quick key with a slot of its own, so its lookup succeeds with
    // null. "absent" goes to the table and fails, also giving null.
    struct Case {
        const char *key;
        t_err result;
        t_object *value;
    } cases[] = {
        {"#P", ERR_NONE, patcher},
        {"#B", ERR_NONE, nullptr},
        {"attributes", ERR_NONE, attrs},
        {"other", ERR_NONE, other},
        {"absent", ERR_GENERIC, nullptr},
    };
    for (const Case &c : cases) {
        t_object *val = patcher;   // must be overwritten
        EXPECT_EQ(object_obex_lookup(x, gensym(c.key), &val), c.result) << c.key;
        EXPECT_EQ(val, c.value) << c.key;
    }
    EXPECT_EQ(object_obex_lookup(x, gensym("#P"), nullptr), ERR_GENERIC);
    t_object *bare = new_object(inlet_class());
    t_object *val = x;
    // An object without an extension fails the lookup, yet the output is still set to null, so
    // callers never keep an old value.
    EXPECT_EQ(object_obex_lookup(bare, gensym("#P"), &val), ERR_GENERIC);
    EXPECT_EQ(val, nullptr);
    object_free(bare);

    // The extension owns "attributes" (flags 0) but neither the patcher
    // (slot only) nor a plain-data value.
    object_free(x);
    EXPECT_FALSE(object_isalive(attrs));
    EXPECT_TRUE(object_isalive(patcher));
    EXPECT_TRUE(object_isalive(other));
    object_free(patcher);
    object_free(other);
}

TEST(Obex, ChuckAndDumpoutLeaveTheValueAlive)
{
    t_object *x = new_object(slot_class());
    t_object *kept = new_object(slot_class());
    t_object *outlet = new_object(slot_class());
    object_obex_store(x, gensym("kept"), kept);
    object_obex_store(x, gensym("dumpout"), outlet);
    // Takes the entry out without freeing the value, unlike freeing the extension with an owned
    // entry still in it.
    EXPECT_EQ(object_obex_chuck(x, gensym("kept")), ERR_NONE);
    t_object *val = nullptr;
    EXPECT_EQ(object_obex_lookup(x, gensym("kept"), &val), ERR_GENERIC);
    t_object *bare = new_object(inlet_class());
    EXPECT_EQ(object_obex_chuck(bare, gensym("kept")), ERR_GENERIC);
    object_free(bare);
    object_free(x);
    // kept was taken out before x went, while outlet was still stored in x at that moment; both
    // survive.
    EXPECT_TRUE(object_isalive(kept));
    EXPECT_TRUE(object_isalive(outlet));
    object_free(kept);
    object_free(outlet);
}

TEST(Obex, StickyTablesByKind)
{
    t_object *x = new_object(inlet_class());
    t_symbol *kind = gensym("sticky_method");
    t_object *a = new_object(slot_class());
    t_object *b = new_object(slot_class());
    // A null value is refused before anything is created, as the next line still finds no
    // extension.
    EXPECT_EQ(object_sticky(x, kind, gensym("a"), nullptr), ERR_INVALID_PTR);
    EXPECT_EQ(object_sticky_clear(x, kind, gensym("a")), ERR_GENERIC);   // no extension yet
    // Storing passes ownership to x: clearing the entry below frees the object.
    EXPECT_EQ(object_sticky(x, kind, gensym("a"), a), ERR_NONE);
    EXPECT_EQ(object_sticky(x, kind, gensym("b"), b), ERR_NONE);

    EXPECT_EQ(object_sticky_clear(x, kind, gensym("a")), ERR_NONE);
    EXPECT_FALSE(object_isalive(a));
    EXPECT_EQ(object_sticky_clear(x, kind, gensym("a")), ERR_GENERIC);
    // "all" clears every entry left of this kind, here just b, whatever its name.
    EXPECT_EQ(object_sticky_clear(x, kind, gensym("all")), ERR_NONE);
    EXPECT_FALSE(object_isalive(b));
    EXPECT_EQ(object_sticky_clear(x, kind, nullptr), ERR_GENERIC);
    object_free(x);
}

TEST(Obex, RetainedObjectNeedsAFreeForEachReference)
{
    t_object *x = new_object(slot_class());
    EXPECT_EQ(object_canfree(x), 0);
    // The count starts at 1 and two retains make it 3. Two frees bring it back to 1, so x is still
    // alive, and the release takes it to 0 and frees it.
    object_retain(x);
    object_retain(x);
    object_free(x);
    object_free(x);
    EXPECT_TRUE(object_isalive(x));
    EXPECT_EQ(object_release(x), ERR_NONE);   // the last reference
    EXPECT_FALSE(object_isalive(x));

    // A retain gives an extension to an object that had none.
    t_object *y = new_object(inlet_class());
    // Only answers that y may be freed; it does not free it, and y is used again below.
    EXPECT_EQ(object_release_canfree(y), 1);
    // The new extension starts at 1 and the retain makes it 2, so the first free only lowers the
    // count and the second one frees y.
    EXPECT_EQ(object_retain(y), ERR_NONE);
    object_free(y);
    EXPECT_TRUE(object_isalive(y));
    object_free(y);
    EXPECT_FALSE(object_isalive(y));
}

TEST(Obex, SideRecordFlagsAndName)
{
    t_object *x = new_object(inlet_class());
    EXPECT_EQ(object_obex_flags_get(x), 0);
    // This setter needs an existing side record, whereas the autostimulate setter below creates
    // one.
    EXPECT_EQ(object_obex_registered_set(x, 1), ERR_GENERIC);   // no side record yet
    EXPECT_EQ(object_mobex_get(x), nullptr);

    EXPECT_EQ(object_obex_autostimulate_set(x, 1), ERR_NONE);   // makes the extension
    t_mobex *m = object_mobex_get(x);
    ASSERT_NE(m, nullptr);
    // A new record holds a marker for a notify method not yet looked up, and a count of 1 for the
    // object's first reference.
    EXPECT_EQ(m->m_notify, OBEX_NOTIFY_UNKNOWN);
    EXPECT_EQ(m->m_refcount, 1);
    object_obex_has_clients_set(x, 1);
    EXPECT_EQ(object_obex_flags_get(x), OBEX_FLAG_AUTOSTIMULATE | OBEX_FLAG_HAS_CLIENTS);
    // Clearing one flag leaves the others as they were.
    object_obex_autostimulate_set(x, 0);
    EXPECT_EQ(object_obex_flags_get(x), OBEX_FLAG_HAS_CLIENTS);

    object_obex_regname_set(x, gensym("box"), gensym("n"));
    t_symbol *ns = nullptr, *name = nullptr;
    // Either output may be null when the caller wants only the other half of the name.
    EXPECT_EQ(object_obex_regname_get(x, &ns, nullptr), ERR_NONE);
    EXPECT_EQ(object_obex_regname_get(x, nullptr, &name), ERR_NONE);
    EXPECT_EQ(ns, gensym("box"));
    EXPECT_EQ(name, gensym("n"));
    // The name was only written into the side record and x was never registered, so it is cleared
    // before x is freed.
    object_obex_regname_set(x, nullptr, nullptr);
    object_free(x);
}

TEST(Obex, SendboxPassesTheMessageToTheBox)
{
    std::vector<std::string> heard;
    auto *box = (t_boxed *)object_alloc(boxed_class());
    box->heard = &heard;
    t_object *x = new_object(slot_class());
    object_obex_store(x, gensym("#B"), (t_object *)box);

    t_atom av[3];
    av[0].a_type = ATOMTYPE_SYMBOL;
    av[0].a_w.w_sym = gensym("poke");
    av[1].a_type = ATOMTYPE_LONG;
    av[1].a_w.w_long = 4;
    av[2].a_type = ATOMTYPE_LONG;
    av[2].a_w.w_long = 5;
    // The first atom names the message for the box and the rest become its arguments, so the box
    // gets poke with two longs.
    EXPECT_EQ(object_sendbox(x, gensym("sendbox"), 3, av), ERR_NONE);
    EXPECT_EQ(heard, std::vector<std::string>{"poke 4 5"});

    av[0].a_w.w_sym = ps_nothing;
    EXPECT_EQ(object_sendbox(x, gensym("sendbox"), 3, av), ERR_GENERIC);
    t_object *boxless = new_object(slot_class());
    EXPECT_EQ(object_sendbox(boxless, gensym("sendbox"), 3, av), ERR_GENERIC);
    EXPECT_EQ(object_obex_dumpout(boxless, gensym("poke"), 0, nullptr), ERR_GENERIC);   // no dump outlet
    // Still the one entry from the first call: the failed calls delivered nothing to the box.
    EXPECT_EQ(heard.size(), 1u);
    object_free(boxless);
    object_free(x);
    // x held the box under "#B" without owning it, so the box is still alive and is freed here.
    object_free(box);
}

// The debug-counter registry: without the registry every call does nothing
// (as in the running system); once a developer makes it and enables it,
// counters become attributes holding their values.
#include <gtest/gtest.h>

#include "fresh_process.h"

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/zundebug.h"

// Nothing in the system makes the registry.
TEST(Zundebug, WithoutTheRegistryEverythingIsOff)
{
    EXPECT_EQ(zundebug_isenabled(), 0);
    EXPECT_EQ(zundebug_setformat(gensym("boxes"), "l", 3), 0);
    EXPECT_EQ(zundebug_setparse(gensym("boxes"), "3"), 0);
    t_atom a;
    atom_setlong(&a, 1);
    EXPECT_EQ(zundebug_setatoms(gensym("boxes"), 1, &a), ERR_GENERIC);
    EXPECT_EQ(gensym("zundebug")->s_thing, nullptr);
}

// The registry's class, once made, lasts as long as the process, and with
// it every call would make a registry: it is made in a process of its own.
TEST(Zundebug, EnabledRegistryKeepsCountersAsAttributes)
{
    expect_in_fresh_process([] {
        t_zundebug *x = zundebug_new();
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(gensym("zundebug")->s_thing, (t_object *)x);
        EXPECT_EQ(zundebug_isenabled(), 0);
        EXPECT_EQ(zundebug_setformat(gensym("patchers"), "l", 3), 0);
        EXPECT_EQ(object_attr_get((t_object *)x, gensym("patchers")), nullptr);   // off: nothing added

        object_attr_setlong(x, gensym("enabledebug"), 1);
        EXPECT_EQ(zundebug_isenabled(), 1);
        EXPECT_EQ(zundebug_setformat(gensym("patchers"), "ls", 3, gensym("open")), 0);
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof((t_object *)x, gensym("patchers"), &ac, &av);
        ASSERT_EQ(ac, 2);
        EXPECT_EQ(atom_getlong(av), 3);
        EXPECT_EQ(atom_getsym(av + 1), gensym("open"));
        sysmem_freeptr(av);
        EXPECT_EQ(zundebug_setparse(gensym("patchers"), "4 closed"), 0);
        EXPECT_EQ(object_attr_getlong(x, gensym("patchers")), 4);

        object_free(x);
        EXPECT_EQ(gensym("zundebug")->s_thing, nullptr);
        EXPECT_EQ(zundebug_isenabled(), 0);
    });
}

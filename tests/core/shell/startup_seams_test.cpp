// The seams the start-up joins: after the program's full start-up every slot
// of every seam is filled whose library is part of the program, and the
// slots that wait for a later layer are listed here with what will fill them,
// so that the list shrinks as those layers arrive. The slots that were left
// empty although their library was there are filled now: the behaviour they
// carry is tested here, through the libraries that ask.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/kernel/base/seam.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/itmlib/itm.h"
#include "core/sched/patcher_default.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "patcher_fixtures.h"

namespace {

// ---- Patchers found from what they hold --------------------------------------

// The subpatcher of a box of the test class that holds one.
t_jpatcher *subpatcher(t_jpatcher *p, const char *id)
{
    return jpatcher_subpatcherfrombox(jpatcher_getboxfromid(p, gensym(id)));
}

TEST(StartupSeams, PatcherDefaultsClimbToTheParentPatcher)
{
    Patcher top(patcher_json({subbox_json("zuntestsub", "obj-1", "outer",
                                          patcher_json({subbox_json("zuntestsub", "obj-2", "inner", patcher_json({}))}))}));
    t_jpatcher *middle = subpatcher(top, "obj-1");
    ASSERT_NE(middle, nullptr);
    t_jpatcher *bottom = subpatcher(middle, "obj-2");
    ASSERT_NE(bottom, nullptr);
    t_symbol *name = gensym("startupseams_default");
    t_atom set;
    atom_setlong(&set, 7);
    ASSERT_EQ(patcher_setdefault((t_object *)top.get(), name, 1, &set), ERR_NONE);
    for (t_jpatcher *p : {top.get(), middle, bottom}) {
        t_atom got;
        long ac = 0;
        ASSERT_EQ(patcher_getdefault((t_object *)p, name, &ac, &got), ERR_NONE);
        EXPECT_EQ(atom_getlong(&got), 7);
    }
    patcher_removedefault((t_object *)top.get(), name);
}

TEST(StartupSeams, AnObjectsTransportFollowsTheClockSourceItsPatcherNames)
{
    Patcher p(patcher_json({testbox_json("obj-1", 0, 0)}));
    t_object *object = (t_object *)jpatcher_getboxfromid(p, gensym("obj-1"));
    ASSERT_NE(object, nullptr);
    t_symbol *source = gensym("startupseams_source");
    object_obex_store(p.get(), gensym("##defaultclocksourcename##"), (t_object *)source);
    t_itm *transport = itm_getfromarg(object, gensym(""));   // the master asked for
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(itm_getname(transport), source);
    if (itm_getname(transport) == source)
        itm_dereference(transport);   // the one made for the request
}

} // namespace

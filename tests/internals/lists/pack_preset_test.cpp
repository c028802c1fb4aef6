// pack in a preset box's patcher: an object box is never asked by the
// whole-patcher pass, but records its list when a cord from the preset
// box's first outlet reaches it, and a recall sets its list again.
#include <gtest/gtest.h>

#include "jpatcherlib/patcher/box/jpreset.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "patcher_fixtures.h"
#include "relay_class.h"

namespace {

std::string preset_box()
{
    return R"({"box": {"zunclass": "preset", "id": "obj-1", "patching_rect": [10.0, 10.0, 100.0, 40.0]}})";
}

t_jpreset *preset_of(t_jpatcher *p)
{
    return (t_jpreset *)jbox_get_object(jpatcher_getboxfromid(p, gensym("obj-1")));
}

long slot_size(t_jpreset *x, long n)
{
    return atomarray_getsize(jpreset_nthbuf(x, n));
}

} // namespace

TEST(PackPreset, ObjectBoxesAreLeftOutOfTheWholePatcherButRecordThroughTheFirstOutlet)
{
    relay_class();
    {
        Patcher p(patcher_json({preset_box(), newobj_json("obj-2", "pack 1 2")}));
        jpreset_store(preset_of(p), 1);
        EXPECT_EQ(slot_size(preset_of(p), 1), 0);
    }
    Patcher p(patcher_json({preset_box(), newobj_json("obj-2", "pack 1 2"), newobj_json("obj-3", "zunrelay out")},
                           {cord_json("obj-1", 0, "obj-2", 0), cord_json("obj-2", 0, "obj-3", 0)}));
    t_jpreset *x = preset_of(p);
    jpreset_store(x, 1);
    EXPECT_EQ(slot_size(x, 1), 6);   // 6, the pack, "pack", "list", 1, 2
    t_object *pack = jbox_get_object(jpatcher_getboxfromid(p, gensym("obj-2")));
    t_atom two[2];
    atom_setlong(two, 7);
    atom_setlong(two + 1, 8);
    typedmess(pack, gensym("list"), 2, two);
    relay_log().clear();
    jpreset_execute(x, 1);
    object_method(pack, gensym("bang"));
    // The recalled list goes out (the relay hears its first element), and
    // a bang sends it again: 7 8 is gone.
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"out int 1", "out int 1"}));
}

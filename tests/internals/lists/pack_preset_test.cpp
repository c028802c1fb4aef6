// pack in a preset box's patcher: an object box is never asked by the
// whole-patcher pass, but records its list when a cord from the preset
// box's first outlet reaches it, and a recall sets its list again; saved,
// the record names the pack's box, and loaded again the pack inside it.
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

TEST(PackPreset, APackIsSavedByItsBoxsIdAndLoadedBackAsTheObjectInsideIt)
{
    relay_class();
    std::vector<std::string> lines = {cord_json("obj-1", 0, "obj-2", 0), cord_json("obj-2", 0, "obj-3", 0)};
    std::string data;
    {
        Patcher p(patcher_json({preset_box(), newobj_json("obj-2", "pack 3 4"), newobj_json("obj-3", "zunrelay out")},
                               lines));
        jpreset_store(preset_of(p), 1);
        t_dictionary *d = dictionary_new();
        jpreset_jsave(preset_of(p), d);
        long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(dictionary_getatoms(d, gensym("preset_data"), &ac, &av), ERR_NONE);
        ASSERT_EQ(ac, 1);
        long dc = 0;
        t_atom *dv = nullptr;
        ASSERT_EQ(dictionary_getatoms((t_dictionary *)atom_getobj(av), gensym("data"), &dc, &dv), ERR_NONE);
        ASSERT_EQ(dc, 6);
        EXPECT_EQ(atom_getsym(dv + 1), gensym("obj-2"));
        EXPECT_EQ(atom_getsym(dv + 2), gensym("pack"));
        object_free(d);
    }
    std::string saved = R"({"box": {"zunclass": "preset", "id": "obj-1", "patching_rect": [10.0, 10.0, 100.0, 40.0],)"
                        R"( "preset_data": [{"number": 1, "data": [6, "obj-2", "pack", "list", 7, 8]}]}})";
    Patcher q(patcher_json({saved, newobj_json("obj-2", "pack 3 4"), newobj_json("obj-3", "zunrelay out")}, lines));
    t_jpreset *x = preset_of(q);
    jpreset_loadbang(x);
    t_object *pack = jbox_get_object(jpatcher_getboxfromid(q, gensym("obj-2")));
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(atomarray_getatoms(jpreset_nthbuf(x, 1), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 6);
    EXPECT_EQ(atom_getobj(av + 1), pack);
    relay_log().clear();
    jpreset_execute(x, 1);
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"out int 7"}));
}

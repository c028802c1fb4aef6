// The seams the start-up joins: after the program's full start-up every slot
// of every seam is filled whose library is part of the program, and the
// slots that wait for a later layer are listed here with what will fill them,
// so that the list shrinks as those layers arrive. The slots that were left
// empty although their library was there are filled now: the behaviour they
// carry is tested here, through the libraries that ask.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/kernel/seams/seam.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/itmlib/itm.h"
#include "core/sched/patcher_default.h"
#include "core/shell/toolkit/clipboard_toolkit_internal.h"
#include "core/shell/toolkit/filedialog_toolkit_internal.h"
#include "core/shell/zun/zun.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "patcher_fixtures.h"
#include "test_folder.h"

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

// ---- The shell's preferences --------------------------------------------------

// Sets one of the zun object's preferences for the length of a scope.
class Preference {
public:
    Preference(const char *name, const t_atom &value) : name_(gensym(name))
    {
        object_attr_getvalueof(zun_object(), name_, &old_count_, &old_);
        t_atom v = value;
        object_attr_setvalueof(zun_object(), name_, 1, &v);
    }
    ~Preference()
    {
        object_attr_setvalueof(zun_object(), name_, old_count_, old_);
        sysmem_freeptr(old_);
    }
    Preference(const Preference &) = delete;
    Preference &operator=(const Preference &) = delete;

private:
    t_symbol *name_;
    long old_count_ = 0;
    t_atom *old_ = nullptr;
};

TEST(StartupSeams, NewPatchersTakeTheirFontFromTheShellsPreferences)
{
    t_atom font, size;
    atom_setsym(&font, gensym("Courier"));
    atom_setfloat(&size, 18);
    Preference name("default_fontname", font);
    Preference points("default_fontsize", size);
    Patcher p;
    EXPECT_EQ(jpatcher_get_default_fontname(p), gensym("Courier"));
    EXPECT_EQ(jpatcher_get_default_fontsize(p), 18);
}

// ---- Drawing, from the drawing library beside the patchers ----------------------

// An old file's font sizes are converted by the font's own height ratio.
TEST(StartupSeams, OldPatchersConvertTheirFontSizeByTheFontsHeightRatio)
{
    t_jfont *arial = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
    double ratio = jfont_get_heighttocharheightratio(arial);
    jfont_destroy(arial);
    ASSERT_GT(std::abs(ratio - 1.333333333333), 0.01);   // a conversion that shows
    Patcher old(patcher_json({}, {}, R"(, "fileversion": 0, "default_fontname": "Arial", "default_fontsize": 12)"));
    EXPECT_NEAR(jpatcher_get_default_fontsize(old), 12 * 1.333333333333 / ratio, 1e-3);
}

class Prototype : public TestFolder {};

// A prototype saved with a picture keeps it as PNG bytes.
TEST_F(Prototype, APrototypeSavedWithAPictureHoldsItsPreview)
{
    Patcher p(patcher_json({testbox_json("obj-1", 0, 0)}));
    t_jsurface *picture = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(jpatcher_writeprototype(p, jpatcher_getboxfromid(p, gensym("obj-1")), (t_object *)picture, "shown",
                                      rootid),
              ERR_NONE);
    jgraphics_surface_destroy(picture);
    t_dictionary *saved = nullptr;
    ASSERT_EQ(dictionary_read("shown.zunproto", rootid, &saved), ERR_NONE);
    t_atom *preview = nullptr;
    long count = 0;
    EXPECT_EQ(dictionary_getatoms(saved, gensym("preview_image"), &count, &preview), ERR_NONE);
    ASSERT_GE(count, 2);
    EXPECT_GT(atom_getlong(preview), 0);                    // its byte count
    EXPECT_EQ(atom_getsym(preview + 1), gensym("png"));
    object_free(saved);
}

// ---- No slot silently empty -----------------------------------------------------

// The slots that wait for a layer the program does not have yet, with what
// will fill them. A slot leaves this list when its layer arrives.
const std::map<std::string, std::string> k_waiting = {
    {"cluewindow.showmessage", "the clue window"},
    {"cluewindow.showtext", "the clue window"},
    {"cluewindow.clear", "the clue window"},
    {"cluewindow.getmessage", "the clue window: the built-in clues of its clues file"},
    {"cluewindow.lookup", "the clue window"},
    {"refpage.classinfo", "the documentation: reference information of classes"},
    {"rowdrag.dragtext", "drag and drop of objects: rows dragged out of tables"},
    {"reveal.object_show", "revealing objects in their patchers' windows"},
    {"reveal.object_inspect", "the inspector windows"},
    {"patchlinehandle.make", "the patch-cord handles of a selected cord"},
    {"fontpanelclient.setfontinfo", "the font panel bridge"},
    {"fontpanelclient.getfontinfo", "the font panel bridge"},
    {"fontpanelclient.show", "the font panel bridge"},
    {"fontpanelclient.hide", "the font panel bridge"},
    {"fontpanel.settarget", "the font panel"},
    {"parameter.hub_for_patcher", "the parameter layer: parameter hubs of device patchers"},
    {"parameter.contextmenu_items", "the parameter layer: a parameter box's context-menu items"},
    {"parameter.contextaction", "the parameter layer: a parameter box's context-menu items"},
    {"parameter.contextmenu_color", "the parameter layer: a parameter box's context-menu colours"},
    {"window.opentext", "the text editor's windows"},
    {"window.jed_binbuf", "the text editor's windows"},
    {"window.jed_openfile", "the text editor's windows"},
    {"window.fontpanel_addfavorite", "the font panel bridge"},
    {"window.fontpanel_addrecent", "the font panel: its recently used fonts"},
    {"window.fontpanel_getrecent", "the font panel: its recently used fonts"},
    {"window.fontpanel_getfavorites", "the font panel: its favourite fonts"},
    {"web.openweb", "the web view: web pages in windows of their own"},
    {"web.showdoc", "the documentation windows"},
    {"viewtools.tinge", "the highlights over boxes in patcher views"},
    {"viewtools.fadetinge", "the highlights over boxes in patcher views"},
    {"viewtools.setdisabled", "the disable screen of patcher views"},
    {"viewtools.togglescale", "the box scaling tool"},
    {"viewfind.updatefind", "find in a patcher view"},
    {"wiretap.wiretap_new", "watchpoints on patch cords (the Watchpoints window)"},
    {"wiretap.remove", "watchpoints on patch cords (the Watchpoints window)"},
    {"wiretap.setflags", "watchpoints on patch cords (the Watchpoints window)"},
    {"wiretap.get_id", "watchpoints on patch cords (the Watchpoints window)"},
    {"wiretap.get_flags", "watchpoints on patch cords (the Watchpoints window)"},
    {"wiretap.redraw", "watchpoints on patch cords (the Watchpoints window)"},
};

// Slots that only the toolkit application with a display fills (through
// zun_startup_display), never a test program; their tables are checked on
// their own below.
const std::set<std::string> k_display_only = {
    "clipboard.gettext", "clipboard.settext", "clipboard.clear", "clipboard.getpicture", "clipboard.setpicture",
    "filedialog.open",   "filedialog.save",   "filedialog.choosefolder",
};

// Slots that the program's entry fills with the plug-in API binding, a
// library above the shell that test programs do not link (the program's own
// test sees the binding load the stub library).
const std::set<std::string> k_program_only = {"binding.machoglue_init", "binding.machoglue_close"};

struct Slot {
    std::string name;   // "seam.slot"
    bool filled;
};

std::vector<Slot> every_slot()
{
    std::vector<Slot> slots;
    seam_list_each(
        [](const t_seam_info &info, void *arg) {
            for (size_t i = 0; i < info.count; i++)
                static_cast<std::vector<Slot> *>(arg)->push_back(
                    {std::string(info.name) + "." + info.slots[i], seam_slot_filled(info, i)});
        },
        &slots);
    return slots;
}

TEST(StartupSeams, EverySlotIsFilledUnlessItWaitsForALaterLayer)
{
    std::vector<Slot> slots = every_slot();
    ASSERT_GT(slots.size(), 50u);
    std::set<std::string> seen;
    for (const Slot &slot : slots) {
        seen.insert(slot.name);
        auto waiting = k_waiting.find(slot.name);
        if (waiting != k_waiting.end())
            EXPECT_FALSE(slot.filled) << slot.name << " is filled now: take it off the list of slots waiting for "
                                      << waiting->second;
        else if (k_display_only.count(slot.name) || k_program_only.count(slot.name))
            EXPECT_FALSE(slot.filled) << slot.name << " is filled in a test program";
        else
            EXPECT_TRUE(slot.filled) << slot.name << " is empty after start-up";
    }
    // The lists name real slots only.
    for (const auto &entry : k_waiting)
        EXPECT_TRUE(seen.count(entry.first)) << entry.first << " is no slot";
    for (const std::set<std::string> *list : {&k_display_only, &k_program_only})
        for (const std::string &name : *list)
            EXPECT_TRUE(seen.count(name)) << name << " is no slot";
}

// What the display fills: every slot of the toolkit's tables.
TEST(StartupSeams, TheDisplaysTablesFillTheirSeams)
{
    const t_filedialog_seam *dialogs = filedialog_toolkit_answers();
    EXPECT_TRUE(dialogs->open && dialogs->save && dialogs->choosefolder);
    const t_clipboard_seam *clipboard = clipboard_toolkit_answers();
    EXPECT_TRUE(clipboard->gettext && clipboard->settext && clipboard->clear);
    EXPECT_TRUE(clipboard->getpicture && clipboard->setpicture);
}

} // namespace

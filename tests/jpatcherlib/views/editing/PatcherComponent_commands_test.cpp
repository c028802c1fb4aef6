// The editing commands of an unlocked view through the edit controller:
// pastes at the running offset (also of compressed copies), duplicates
// keeping the distance the user gave the last copies until the selection
// changes, a clear of boxes and cords as one undo step, a duplicate while
// a box is edited taking that box; a locked view without a focused box
// doing nothing.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/containers/object_attr.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/data/clipboard.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"
#include "text_box.h"

namespace {

// Boxes a and b joined by a cord, and c (with a text field) on its own, in
// an unlocked view.
class Commands : public ::testing::Test {
protected:
    Commands()
        : p(patcher_json({testbox_json("a", 10, 10), testbox_json("b", 10, 60), textbox_json("c", 200, 10, "c")},
                         {cord_json("a", 0, "b", 0)})),
          view(p, 400, 300)
    {
        view.set_locked(false);
    }
    PatcherComponent &pc() { return view.component(); }
    t_jpatchercontroller *controller() { return (t_jpatchercontroller *)jpatcher_get_controller(p); }
    t_jbox *box(const char *id) { return jpatcher_getboxfromid(p, gensym(id)); }
    void select(std::vector<const char *> ids)
    {
        std::vector<t_atom> atoms(ids.size());
        for (size_t i = 0; i < ids.size(); i++)
            atom_setsym(&atoms[i], gensym(ids[i]));
        pc().setSelectedBoxes((long)atoms.size(), atoms.data());
    }
    // The corner of the one selected box.
    t_pt selected_corner()
    {
        EXPECT_EQ(pc().boxselectcount(), 1);
        t_rect r = {0, 0, 0, 0};
        if (pc().boxselectcount() == 1)
            jbox_get_patching_rect((t_jbox *)pc().getSelectedBoxSet().getSelectedItem(0)->getObject(), &r);
        return {r.x, r.y};
    }
    long cords()
    {
        long n = 0;
        for (t_jpatchline *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l))
            n++;
        return n;
    }
    void move_selection(double dx, double dy)
    {
        std::vector<t_atom> atoms(1);
        atom_setobj(&atoms[0], pc().getSelectedBoxSet().getSelectedItem(0)->getObject());
        jpatchercontroller_moveboxes(controller(), 1, atoms.data(), gensym("patching_rect"), dx, dy);
    }

    Patcher p;
    OffscreenView view;
};

TEST_F(Commands, PastesLandFifteenFurtherEachTime)
{
    select({"c"});
    pc().menu_copy(false);
    pc().menu_paste();
    t_pt first = selected_corner();
    pc().menu_paste();
    t_pt second = selected_corner();
    EXPECT_EQ(jpatcher_getcount(p), 5);
    EXPECT_DOUBLE_EQ(first.x, 215);
    EXPECT_DOUBLE_EQ(first.y, 25);
    EXPECT_DOUBLE_EQ(second.x, 230);
    EXPECT_DOUBLE_EQ(second.y, 40);

    // Compressed text pastes the same, from the copy's place again.
    select({"c"});
    pc().menu_copy(true);
    auto *clip = (t_clipboard *)object_new(gensym("nobox"), gensym("clipboard"));
    t_handle h = sysmem_newhandle(0);
    ASSERT_EQ(clipboard_getdata(clip, h, CLIPBOARD_TYPE_TEXT), 0);
    EXPECT_EQ(std::string(*h).find("\"boxes\""), std::string::npos) << "not compressed: " << *h;
    sysmem_freehandle(h);
    object_free(clip);
    pc().menu_paste();
    t_pt third = selected_corner();
    EXPECT_EQ(jpatcher_getcount(p), 6);
    EXPECT_DOUBLE_EQ(third.x, 215);
    EXPECT_DOUBLE_EQ(third.y, 25);
}

TEST_F(Commands, DuplicatesKeepTheDistanceTheUserGaveUntilTheSelectionChanges)
{
    struct Step {
        const char *what;
        double move_x, move_y;   // the copies moved before the next duplicate
        bool reselect;           // a click elsewhere and back in between
        double x, y;             // where the new copy lands
    } steps[] = {
        {"first copy: the controller's offset", 0, 0, false, 215, 25},
        {"moved 40 right, 5 down: 55 and 20 further again", 40, 5, false, 310, 50},
        {"unmoved: the same distance once more", 0, 0, false, 365, 70},
        {"after a click between: the controller's offset", 0, 0, true, 380, 85},
    };
    select({"c"});
    for (const Step &s : steps) {
        if (s.move_x || s.move_y)
            move_selection(s.move_x, s.move_y);
        if (s.reselect) {
            t_object *last = pc().getSelectedBoxSet().getSelectedItem(0)->getObject();
            pc().clearSelection();
            t_atom a;
            atom_setobj(&a, last);
            pc().setSelectedBoxes(1, &a);
        }
        pc().menu_dup();
        t_pt at = selected_corner();
        EXPECT_DOUBLE_EQ(at.x, s.x) << s.what;
        EXPECT_DOUBLE_EQ(at.y, s.y) << s.what;
    }
}

TEST_F(Commands, ClearOfBoxesAndTheirCordIsOneUndoStep)
{
    select({"a", "b"});
    t_atom cord;
    atom_setobj(&cord, jpatcher_get_firstline(p));
    pc().setSelectedLines(1, &cord);
    pc().menu_clear();
    EXPECT_EQ(jpatcher_getcount(p), 1);
    EXPECT_EQ(cords(), 0);
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_EQ(jpatcher_getcount(p), 3);
    EXPECT_EQ(cords(), 1);
    EXPECT_EQ(jpatchercontroller_canundo(controller()), 0) << "more than one step";

    // The cord alone is the controller's own removal.
    atom_setobj(&cord, jpatcher_get_firstline(p));
    pc().setSelectedLines(1, &cord);
    pc().menu_clear();
    EXPECT_EQ(cords(), 0);
    EXPECT_EQ(jpatcher_getcount(p), 3);
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_EQ(cords(), 1);
}

TEST_F(Commands, DuplicateWhileEditingDuplicatesTheEditedBox)
{
    t_object *field = jbox_get_textfield(box("c"));
    ASSERT_NE(field, nullptr);
    object_attr_setlong(field, gensym("editwhenunlocked"), 1);
    pc().beginEditBox(box("c"), nullptr);
    ASSERT_EQ(pc().getCurrentEditBox(), pc().boxComponentFromBox(box("c")));
    pc().menu_dup();
    EXPECT_EQ(pc().getCurrentEditBox(), nullptr);
    EXPECT_EQ(jpatcher_getcount(p), 4);
    t_pt at = selected_corner();
    EXPECT_DOUBLE_EQ(at.x, 215);
    EXPECT_DOUBLE_EQ(at.y, 25);
}

TEST_F(Commands, ALockedViewWithoutAFocusedBoxChangesNothing)
{
    auto *clip = (t_clipboard *)object_new(gensym("nobox"), gensym("clipboard"));
    ASSERT_NE(clip, nullptr);
    const std::string text = "plain words";
    clipboard_setdata(clip, (long)text.size(), CLIPBOARD_TYPE_TEXT, text.data());
    select({"c"});
    view.set_locked(true);
    pc().menu_copy(false);
    pc().menu_cut();
    pc().menu_paste();
    pc().menu_clear();
    pc().menu_dup();
    EXPECT_EQ(jpatcher_getcount(p), 3);
    EXPECT_EQ(cords(), 1);
    EXPECT_EQ(clipboard_hasdatatype(clip, CLIPBOARD_TYPE_JSON), 0);
    EXPECT_EQ(clipboard_getdatasize(clip, CLIPBOARD_TYPE_TEXT), (long)text.size());
    object_free(clip);
}

} // namespace

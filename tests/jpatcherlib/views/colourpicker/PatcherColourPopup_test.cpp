// The patcher colour popup over an unlocked view's selection: three boxes
// and a cord start from the cord's colour with the picker beside the cord,
// every pick colours all four, and one undo after the picker closed gives
// every colour back; a picker closed unchanged leaves no undo step; a
// first target without a colour opens nothing; the view's "color" message
// opens it from the toolkit's loop.
#include "jpatcherlib/views/colourpicker/PatcherColourPopup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/graphics/jrgba.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/views/colourpicker/JColourSelector.h"
#include "jpatcherlib/views/editing/PatchlineComponent.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"
#include "toolkit_loop.h"

namespace {

const t_jrgba k_cordcolour = {0.2, 0.4, 0.6, 1.0};

// Boxes a, b and c, a cord from a to b of its own colour, in an unlocked
// view with all four selected.
class Popup : public ::testing::Test {
protected:
    Popup()
        : p(patcher_json({testbox_json("a", 10, 10), testbox_json("b", 10, 60), testbox_json("c", 200, 10)},
                         {cord_json("a", 0, "b", 0)})),
          view(p, 400, 300)
    {
        view.set_locked(false);
        run_messages(100);   // the view settles into its unlocked state before the selection
        cord = jpatcher_get_firstline(p);
        object_attr_setcolor(cord, gensym("color"), &k_cordcolour);
        t_atom boxes[3], line;
        for (int i = 0; i < 3; i++)
            atom_setsym(&boxes[i], gensym(std::string(1, (char)('a' + i)).c_str()));
        atom_setobj(&line, cord);
        view.component().setSelectedBoxes(3, boxes);
        view.component().setSelectedLines(1, &line);
        for (t_object *o : targets())
            object_attr_getcolor(o, gensym("color"), &before[o]);
    }
    ~Popup() override { JColourSelector::setShowHook(nullptr); }

    std::vector<t_object *> targets()
    {
        return {(t_object *)cord, (t_object *)jpatcher_getboxfromid(p, gensym("a")),
                (t_object *)jpatcher_getboxfromid(p, gensym("b")), (t_object *)jpatcher_getboxfromid(p, gensym("c"))};
    }
    // Whether every target has the colour (to 8 bits).
    bool all(juce::Colour c)
    {
        for (t_object *o : targets()) {
            t_jrgba now;
            object_attr_getcolor(o, gensym("color"), &now);
            if (juce_color_from_jrgba(&now) != c)
                return false;
        }
        return true;
    }
    t_jpatchercontroller *controller() { return (t_jpatchercontroller *)jpatcher_get_controller(p); }

    Patcher p;
    OffscreenView view;
    t_jpatchline *cord;
    std::map<t_object *, t_jrgba> before;
};

TEST_F(Popup, EveryPickColoursAllTargetsAndOneUndoGivesEveryColourBack)
{
    int shown = 0;
    JColourSelector::setShowHook([&](JColourSelector &picker, juce::Component *anchor) {
        shown++;
        EXPECT_EQ(picker.getCurrentColour(), juce_color_from_jrgba(&k_cordcolour)) << "the cord's colour";
        auto *at = dynamic_cast<PatchlineComponent *>(anchor);
        EXPECT_TRUE(at && at->getPatchline() == cord) << "beside the cord";
        EXPECT_EQ(picker.getFlags(), 0x1f);
        for (juce::Colour c : {juce::Colours::blue, juce::Colour(0, 255, 0)}) {
            picker.setCurrentColour(c);
            run_messages();
            EXPECT_TRUE(all(c)) << c.toString();
        }
        return 0;
    });
    t_atom_long serial = jpatchercontroller_topserialnumber(controller());
    patchercolourpopup_run_selection(&view.component());
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(all(juce::Colour(0, 255, 0)));
    EXPECT_NE(jpatchercontroller_topserialnumber(controller()), serial) << "one step";
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_EQ(jpatchercontroller_topserialnumber(controller()), serial) << "one undo took all of it";
    for (t_object *o : targets()) {
        t_jrgba now;
        object_attr_getcolor(o, gensym("color"), &now);
        EXPECT_EQ(jrgba_compare(&now, &before[o]), 1) << object_classname(o)->s_name;
    }
}

TEST_F(Popup, APickerClosedUnchangedLeavesNoStepAndATargetWithoutColourOpensNothing)
{
    int shown = 0;
    JColourSelector::setShowHook([&](JColourSelector &, juce::Component *) {
        shown++;
        run_messages();
        return 0;
    });
    t_atom_long serial = jpatchercontroller_topserialnumber(controller());
    patchercolourpopup_run_selection(&view.component());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(jpatchercontroller_topserialnumber(controller()), serial);
    t_atom nocolour;
    atom_setobj(&nocolour, controller());
    PatcherColourPopup popup(&view.component(), 1, &nocolour);
    EXPECT_EQ(shown, 1);
}

TEST_F(Popup, TheViewsColorMessageOpensItFromTheToolkitsLoop)
{
    int shown = 0;
    JColourSelector::setShowHook([&](JColourSelector &, juce::Component *) { return ++shown, 0; });
    object_method_typed(view, gensym("color"), 0, nullptr, nullptr);
    EXPECT_EQ(shown, 0) << "not inside the sender's call";
    for (int i = 0; i < 100 && !shown; i++)
        run_messages();
    EXPECT_EQ(shown, 1);
}

} // namespace

// The model's notifications and the selection: a box that a "presentation"
// change hides leaves the selection, and so does one moved into a hidden
// background layer; a new box clears both selections, a box that goes
// leaves them with a notice; "opaque" and "useimagebuffer" follow the box;
// the background layer's boxes take clicks by lock and "bglocked".
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher_build.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"

namespace {

// Every test starts from an unlocked view of two boxes: "a" at (10, 10) is also in the
// presentation, while "b" at (10, 60) is only in the patching view. The patcher is declared before
// the view, so it is built first and destroyed last, and the view never outlives its model.
class Notifications : public ::testing::Test {
protected:
    Notifications()
        : p(patcher_json({testbox_json("a", 10, 10, 1, 1, R"(, "presentation": 1)"), testbox_json("b", 10, 60)})),
          view(p, 400, 300)
    {
        view.set_locked(false);
    }
    PatcherComponent &pc() { return view.component(); }
    t_jbox *box(const char *id) { return jpatcher_getboxfromid(p, gensym(id)); }
    BoxComponent *component(const char *id) { return pc().boxComponentFromBox(box(id)); }
    void select(const char *id)
    {
        t_atom a;
        atom_setsym(&a, gensym(id));
        pc().setSelectedBoxes(1, &a);
    }
    // Hands the component a notification directly, with the box as its sender. Tests change the
    // model first and call this afterwards, so the handler reads the new value from the box.
    void notify(const char *key, const char *id) { pc().boxnotify(gensym(key), box(id)); }

    Patcher p;
    OffscreenView view;
};

TEST_F(Notifications, APresentationChangeThatHidesABoxDeselectsIt)
{
    view.set_presentation(true);
    select("a");
    ASSERT_EQ(pc().boxselectcount(), 1);
    // The value is already 1, so this notification changes nothing visible. It shows that
    // "presentation" alone does not deselect; the box has to become hidden.
    jbox_set_presentation(box("a"), 1);   // still in the presentation: stays
    notify("presentation", "a");
    EXPECT_EQ(pc().boxselectcount(), 1);
    jbox_set_presentation(box("a"), 0);
    notify("presentation", "a");
    EXPECT_FALSE(component("a")->isVisible());
    EXPECT_EQ(pc().boxselectcount(), 0);
    EXPECT_FALSE(component("a")->isSelected());
}

TEST_F(Notifications, ABoxMovedIntoAHiddenBackgroundLayerLeavesTheSelection)
{
    select("b");
    jbox_set_background(box("b"), 1);
    notify("background", "b");
    EXPECT_EQ(component("b")->getParentComponent(), pc().getBackgroundLayer());
    EXPECT_EQ(pc().boxselectcount(), 1) << "a shown layer keeps it";

    jbox_set_background(box("b"), 0);
    notify("background", "b");
    // The box goes back to the foreground before the layer is hidden, so the second move differs
    // from the first only in the layer's visibility.
    pc().getBackgroundLayer()->setVisible(false);
    jbox_set_background(box("b"), 1);
    notify("background", "b");
    EXPECT_EQ(component("b")->getParentComponent(), pc().getBackgroundLayer());
    EXPECT_EQ(pc().boxselectcount(), 0);
    pc().getBackgroundLayer()->setVisible(true);
}

TEST_F(Notifications, ANewBoxClearsTheSelectionsAndAGoneBoxLeavesThem)
{
    select("b");
    t_dictionary *d = dictionary_from_json(patcher_json({testbox_json("c", 200, 10)}));
    jpatcher_pastefromdictionary(p, d);
    // The paste leaves the dictionary with the caller, which frees it here.
    object_free(d);
    ASSERT_NE(component("c"), nullptr);
    EXPECT_EQ(pc().boxselectcount(), 0);

    select("a");
    object_free(box("a"));
    EXPECT_EQ(component("a"), nullptr);
    EXPECT_EQ(pc().boxselectcount(), 0);
}

TEST_F(Notifications, OpaqueAndImageBufferFollowTheBox)
{
    BoxComponent *b = component("b");
    // On first, then off, so both the setting and the clearing of each property are seen on the
    // same component.
    for (long on : {1, 0}) {
        object_attr_setlong(box("b"), gensym("opaque"), on);
        object_attr_setlong(box("b"), gensym("useimagebuffer"), on);
        notify("opaque", "b");
        notify("useimagebuffer", "b");
        EXPECT_EQ(b->isOpaque(), on != 0);
        EXPECT_EQ(b->getCachedComponentImage() != nullptr, on != 0);
    }
}

TEST_F(Notifications, BackgroundBoxesTakeClicksByLockAndBglocked)
{
    juce::Component *layer = pc().getBackgroundLayer();
    struct Case {
        bool locked, bglocked, take;
    };
    // Clicks are refused in one case of the four: unlocked with "bglocked" set. In a locked view
    // "bglocked" makes no difference.
    for (Case k : {Case{false, false, true}, Case{false, true, false}, Case{true, true, true}, Case{true, false, true}}) {
        view.set_locked(k.locked);
        jpatcher_set_bglocked(p, k.bglocked);
        pc().patchernotify(gensym("bglocked"));
        // Starts as true, the opposite of the expected value, so the check passes only if the
        // layer really reports false. The layer itself takes no clicks in any case; only its boxes
        // may.
        bool self = true, children = false;
        layer->getInterceptsMouseClicks(self, children);
        EXPECT_FALSE(self) << k.locked << k.bglocked;
        EXPECT_EQ(children, k.take) << k.locked << k.bglocked;
    }
}

} // namespace

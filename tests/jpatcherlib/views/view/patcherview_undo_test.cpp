// The patcher view's "undo" and "redo": through the edit controller they
// take back and replay a step, enabled only while there is one; while a
// box's text is edited they belong to the text alone; a half-drawn cord is
// ended before a step is taken back.
#include "jpatcherlib/views/view/patcherview_internal.h"

#include <gtest/gtest.h>

#include <string>

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"
#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/box/TextfieldComponent.h"
#include "jpatcherlib/views/box/TextfieldTextEditor.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "mouse_events.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"
#include "text_box.h"

namespace {

// Boxes a and b, and c with a text field, in an unlocked view.
class ViewUndo : public ::testing::Test {
protected:
    ViewUndo()
        : p(patcher_json({testbox_json("a", 10, 10), testbox_json("b", 10, 60), textbox_json("c", 200, 10, "c")})),
          view(p, 400, 300)
    {
        view.set_locked(false);
    }
    PatcherComponent &pc() { return view.component(); }
    t_jpatchercontroller *controller() { return (t_jpatchercontroller *)jpatcher_get_controller(p); }
    t_jbox *box(const char *id) { return jpatcher_getboxfromid(p, gensym(id)); }
    double x_of(const char *id)
    {
        t_rect r = {0, 0, 0, 0};
        jbox_get_patching_rect(box(id), &r);
        return r.x;
    }
    // Box b moved 30 right as one step, as a drag records it.
    void move_b()
    {
        t_atom a;
        atom_setobj(&a, box("b"));
        jpatchercontroller_moveboxes(controller(), 1, &a, gensym("patching_rect"), 30, 0);
    }
    // The commands the view enables, of "undo" and "redo".
    std::string enabled()
    {
        std::string out;
        for (const char *name : {"undo", "redo"}) {
            long handled = 0;
            if (object_method(view, gensym("updatecommand"), gensym(name), &handled))
                out += std::string(out.empty() ? "" : " ") + name;
        }
        return out;
    }
    void send(const char *command)
    {
        t_atom rv;
        object_method_typed(view, gensym(command), 0, nullptr, &rv);
    }
    TextfieldTextEditor *edit_c()
    {
        object_attr_setlong(jbox_get_textfield(box("c")), gensym("editwhenunlocked"), 1);
        pc().beginEditBox(box("c"), nullptr);
        BoxComponent *edited = pc().getCurrentEditBox();
        return edited ? edited->getTextfieldComponent()->getTextEditor() : nullptr;
    }

    Patcher p;
    OffscreenView view;
};

TEST_F(ViewUndo, TheControllerTakesBackAndReplaysAStepEnabledOnlyWhileThereIsOne)
{
    EXPECT_EQ(enabled(), "");
    send("undo");   // nothing to take back: nothing changes
    EXPECT_DOUBLE_EQ(x_of("b"), 10);

    move_b();
    EXPECT_EQ(enabled(), "undo");
    send("undo");
    EXPECT_DOUBLE_EQ(x_of("b"), 10);
    EXPECT_EQ(enabled(), "redo");
    send("redo");
    EXPECT_DOUBLE_EQ(x_of("b"), 40);
    EXPECT_EQ(enabled(), "undo");
    EXPECT_DOUBLE_EQ(x_of("a"), 10) << "only the moved box";
}

TEST_F(ViewUndo, WhileEditingTheTextUndoesAndTheControllerKeepsItsStep)
{
    move_b();
    TextfieldTextEditor *editor = edit_c();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(enabled(), "") << "nothing typed: the controller's step is not offered";

    editor->moveCaretToEnd();
    editor->keyPressed(juce::KeyPress('x', 0, 'x'));
    ASSERT_EQ(editor->getText(), "cx");
    EXPECT_EQ(enabled(), "undo");
    send("undo");
    EXPECT_EQ(editor->getText(), "c");
    EXPECT_DOUBLE_EQ(x_of("b"), 40) << "the move stays";
    EXPECT_TRUE(jpatchercontroller_canundo(controller()));
    EXPECT_EQ(enabled(), "redo");
    send("redo");
    EXPECT_EQ(editor->getText(), "cx");
    pc().endEditBox();
}

TEST_F(ViewUndo, AHalfDrawnCordEndsBeforeTheStepIsTakenBack)
{
    move_b();
    juce::Component &canvas = *pc().getPatcherContentComponent();
    pc().startConnecting(box("a"), 0, true, mouse_event(canvas, {100, 150}, juce::ModifierKeys()));
    ASSERT_NE(pc().getPendingLine(), nullptr);
    send("undo");
    EXPECT_EQ(pc().getPendingLine(), nullptr);
    EXPECT_EQ(jpatcher_get_firstline(p), nullptr) << "no cord hangs from a";
    EXPECT_DOUBLE_EQ(x_of("b"), 10);
    EXPECT_EQ(enabled(), "redo") << "ending the cord recorded nothing";
}

} // namespace

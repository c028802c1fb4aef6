// Editing a box's text in place in a real view made offscreen: the key that
// starts an edit replaces the selection or is inserted (Return only
// starts), Shift-Return both ways, an unchanged edit commits nothing, when
// a commit refits the width, a click against a drag with "selectallonedit",
// and an edited object box committed as one undoable step.
#include "jpatcherlib/views/box/TextfieldComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "creation_standin.h"
#include "mouse_events.h"
#include "offscreen_view.h"
#include "paint_box.h"
#include "patcher_fixtures.h"
#include "relay_class.h"
#include "text_box.h"

#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/box/TextfieldTextEditor.h"

namespace {

// One text box reading "hello" in a locked view (where boxes edit without
// "editwhenunlocked").
struct Scene {
    // The order of the members matters: box, field and view are each initialised from the patcher
    // above them, and since members are destroyed in reverse order, the view goes before the
    // patcher it shows.
    Patcher patcher{patcher_json({textbox_json("obj-1", 10, 10, "hello")})};
    TextBox *box = (TextBox *)box_with_id(patcher, "obj-1");
    t_object *field = jbox_get_textfield(&box->box);
    std::unique_ptr<OffscreenView> view = std::make_unique<OffscreenView>(patcher, 400, 300);
    Scene()
    {
        // The view's lock state and the component's notice of it are two separate calls; each test
        // on a Scene starts with both made.
        view->set_locked(true);
        component()->notify_locked(true);
    }
    // Looked up afresh on each call, so no component pointer is kept across an edit.
    BoxComponent *component() { return view->component().boxComponentFromBox(&box->box); }
    TextfieldTextEditor *editor() { return component()->getTextfieldComponent()->getTextEditor(); }
    // An empty string can mean an empty editor or no editor at all, so the tests read the text
    // while the edit is still open.
    std::string text() { return editor() ? editor()->getText().toStdString() : ""; }
    void set(const char *attribute, long value) { object_attr_setlong(field, gensym(attribute), value); }
};

const juce::KeyPress k_return(juce::KeyPress::returnKey);
// The last argument is the typed character: with 0 there is none, so this key can be told only by
// its key code and modifier.
const juce::KeyPress k_shift_return(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0);

} // namespace

TEST(TextfieldComponent, TheKeyThatStartsAnEditReplacesTheSelectionOrIsInserted)
{
    struct Case {
        long selectallonedit;
        juce::KeyPress key;
        const char *text;
    };
    // With "selectallonedit" the x replaces all five selected letters and leaves "x"; without it
    // the x joins them, making six. Return leaves "hello" either way.
    const Case cases[] = {{1, juce::KeyPress('x', 0, 'x'), "x"},
                          {0, juce::KeyPress('x', 0, 'x'), "hellox"},
                          {1, k_return, "hello"},
                          {0, k_return, "hello"}};
    for (const Case &c : cases) {
        Scene s;
        s.set("selectallonedit", c.selectallonedit);
        ASSERT_TRUE(s.component()->beginEdit(&c.key));
        ASSERT_TRUE(s.component()->isEditing());
        // The starting key has been handled by now, so this can't decide where the x went. The
        // check below therefore asks for six characters with an x among them, not for a fixed
        // order.
        if (!c.selectallonedit)
            s.editor()->moveCaretToEnd();
        if (c.key.getKeyCode() == 'x' && !c.selectallonedit) {
            // Inserted at the caret, wherever the editor put it.
            EXPECT_EQ(s.text().size(), 6u);
            EXPECT_NE(s.text().find('x'), std::string::npos);
        } else {
            EXPECT_EQ(s.text(), c.text) << c.selectallonedit;
        }
        // Every change reaches the box at once.
        EXPECT_STREQ((const char *)object_method(s.field, gensym("getptr")), s.text().c_str());
        // The field's own "isediting" attribute has to follow the component's state, 1 while the
        // editor is open and 0 once the edit has ended.
        EXPECT_EQ(object_attr_getlong(s.field, gensym("isediting")), 1);
        s.component()->endEdit();
        EXPECT_FALSE(s.component()->isEditing());
        EXPECT_EQ(object_attr_getlong(s.field, gensym("isediting")), 0);
    }
}

// With "wantsreturn" 0, Shift-Return puts a line break in the text and the edit goes on; with 1 it
// ends the edit.
TEST(TextfieldComponent, ShiftReturnDoesWhatReturnWouldNot)
{
    struct Case {
        long wantsreturn;
        bool ends;
    };
    for (const Case &c : {Case{0, false}, Case{1, true}}) {
        Scene s;
        s.set("wantsreturn", c.wantsreturn);
        s.set("selectallonedit", 0);
        s.component()->beginEdit(nullptr);
        // Puts the caret after the "o", so that the line break gives exactly "hello\n".
        s.editor()->moveCaretToEnd();
        s.editor()->keyPressed(k_shift_return);
        EXPECT_EQ(!s.component()->isEditing(), c.ends) << c.wantsreturn;
        if (!c.ends) {
            EXPECT_EQ(s.text(), "hello\n");
        }
        // In the second case the key has already ended the edit, so this call also runs with none
        // open.
        s.component()->endEdit();
    }
}

TEST(TextfieldComponent, OnlyAChangedTextIsCommitted)
{
    struct Case {
        const char *typed;
        long enters;
    };
    for (const Case &c : {Case{"", 0}, Case{"y", 1}}) {
        Scene s;
        s.component()->beginEdit(nullptr);
        // For "" the loop sends no key, so the edit opens and closes on the same text and the
        // box's count stays 0; a single "y" brings it to 1.
        for (const char *t = c.typed; *t; t++)
            s.editor()->keyPressed(juce::KeyPress(*t, 0, (juce::juce_wchar)*t));
        s.component()->endEdit();
        EXPECT_EQ(s.box->enters, c.enters) << c.typed;
    }
}

TEST(TextfieldComponent, TheBoxsKeyFilterDropsKeysBeforeTheEditorSeesThem)
{
    Scene s;
    s.box->dropped = 'q';
    s.set("selectallonedit", 0);
    s.component()->beginEdit(nullptr);
    s.editor()->moveCaretToEnd();
    // The keys go in one at a time, so the filter meets each by itself: a and b pass, q is
    // dropped, and the keys after it still arrive.
    for (char c : std::string("aqb"))
        s.editor()->keyPressed(juce::KeyPress(c, 0, (juce::juce_wchar)c));
    EXPECT_EQ(s.text(), "helloab");
    s.component()->endEdit();
}

TEST(TextfieldComponent, UndoAndRedoKeysAreReportedAndAnsweredByTheEditor)
{
    Scene s;
    s.set("selectallonedit", 0);
    BoxComponent *c = s.component();
    EXPECT_FALSE(c->canUndoTextEditing()) << "not editing";
    c->beginEdit(nullptr);
    EXPECT_FALSE(c->canUndoTextEditing());
    EXPECT_TRUE(c->canSelectAllTextEditing());
    // With nothing selected there is nothing to cut or copy; the answer turns true after the
    // select-all further down.
    EXPECT_FALSE(c->canCutOrCopyTextEditing());
    s.editor()->moveCaretToEnd();
    s.editor()->keyPressed(juce::KeyPress('!', 0, '!'));
    EXPECT_TRUE(c->canUndoTextEditing());
    c->menu_undo();
    EXPECT_EQ(s.text(), "hello");
    // Undo through the menu call and redo through the key each bring the box one report, so the
    // count goes from 1 to 2.
    EXPECT_EQ(s.box->menuchanges, 1);
    EXPECT_TRUE(c->canRedoTextEditing());
    s.editor()->keyPressed(juce::KeyPress('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ(s.text(), "hello!");
    EXPECT_EQ(s.box->menuchanges, 2);
    c->menu_selectall();
    EXPECT_TRUE(c->canCutOrCopyTextEditing());
    c->endEdit();
}

TEST(TextfieldComponent, ACommitRefitsTheWidthByPreferenceFieldAltAndLock)
{
    struct Case {
        bool locked, preference, field, alt, refit;
    };
    // The rows follow one rule: refit only when unlocked, with the preference on, and when exactly
    // one of field and alt is true. Alt thus reverses the field's setting: field on with alt gives
    // no refit, field off with alt gives one.
    const Case cases[] = {
        {false, true, true, false, true},  {false, true, true, true, false}, {false, true, false, true, true},
        {false, false, true, false, false}, {true, true, true, false, false}, {true, true, false, true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextfieldComponent::refitOnCommit(c.locked, c.preference, c.field, c.alt), c.refit)
            << c.locked << c.preference << c.field << c.alt;
}

TEST(TextfieldComponent, AClickThatStartsAnEditSelectsAllAndADragDoesNot)
{
    for (bool dragged : {false, true}) {
        Scene s;
        s.set("selectallonedit", 1);
        TextfieldComponent *t = s.component()->getTextfieldComponent();
        juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier;
        t->mouseDown(mouse_event(*t, {2, 2}, button));
        ASSERT_TRUE(s.component()->isEditing());
        // Leaves a bare caret with no selection, so a highlighted length of 5 afterwards can come
        // only from the mouse-up.
        s.editor()->setCaretPosition(2);   // what the press put under the pointer
        // Both cases use the same positions and times, and differ only in the last argument, which
        // says whether the mouse was dragged since the press.
        juce::MouseEvent up(juce::Desktop::getInstance().getMainMouseSource(), {30, 2}, {},
                            juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, t, t, juce::Time(1100), {2, 2},
                            juce::Time(1000), 1, dragged);
        t->mouseUp(up);
        EXPECT_EQ(s.editor()->getHighlightedRegion().getLength(), dragged ? 0 : 5) << dragged;
        s.component()->endEdit();
    }
}

TEST(TextfieldComponent, AnEditedObjectBoxIsCommittedAsOneUndoableStep)
{
    // Both calls come before the patcher is built, because building it makes a box from the text
    // "zunrelay a".
    creation_standin();
    relay_class();
    Patcher p(patcher_json({newobj_json("obj-1", "zunrelay a")}));
    OffscreenView view(p, 400, 300);
    view.set_locked(false);
    t_jbox *b = box_with_id(p, "obj-1");
    BoxComponent *c = view.component().boxComponentFromBox(b);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->getTextfieldComponent(), nullptr);
    ASSERT_TRUE(c->beginEdit(nullptr));
    // The text read back later is "zunrelay b" alone, so the insertion has to replace the old
    // text, not add to it.
    c->insertText("zunrelay b");
    c->endEdit();
    auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(p);
    EXPECT_STREQ(jpatchercontroller_topundoname(controller), "typing");
    // The box is found again by its id after the commit, and once more after the undo; the earlier
    // box and component pointers are not used past the end of the edit.
    t_jbox *now = box_with_id(p, "obj-1");
    ASSERT_NE(now, nullptr);
    EXPECT_STREQ((const char *)object_method(jbox_get_textfield(now), gensym("getptr")), "zunrelay b");
    jpatchercontroller_undo(controller);
    now = box_with_id(p, "obj-1");
    ASSERT_NE(now, nullptr);
    EXPECT_STREQ((const char *)object_method(jbox_get_textfield(now), gensym("getptr")), "zunrelay a");
    // One undo has brought the old text back and nothing is left to undo, which shows that the
    // whole edit was a single step.
    EXPECT_EQ(jpatchercontroller_canundo(controller), 0);
}

// The modal editor window's placement beside its component inside the work
// area of the component's display, and its content's layout and keys; on a
// private X server of two screens, the real window moved left and up at the
// display's edges, following its component, and ended by Return, Escape and
// the buttons with 1 or 0.
#include "jpatcherlib/views/windows/ModalEditorWindow.h"

#include <gtest/gtest.h>

#include <memory>

#include "gui_session.h"
#include "jpatcherlib/views/windows/ModalEditorComponent.h"

namespace {

using namespace zun_test;

// The window is 418 by 260 and wants to sit 25 right of and below the component. Where that would
// cross the right or bottom edge, the edge minus the window's size is used, each axis on its own.
// From (1000, 100), x 1025 is cut to 1280 - 418 = 862, while y stays 125.
TEST(ModalEditorWindow, SitsBesideTheComponentMovedLeftOrUpToStayInTheWorkArea)
{
    struct Case {
        juce::Point<int> at;
        juce::Rectangle<int> area;
        juce::Point<int> placed;
    };
    // The second display begins at x 1280, so its right edge is 1280 + 800 = 2080. Limits taken
    // from the width alone would put windows on the wrong display.
    const juce::Rectangle<int> first{0, 0, 1280, 1024}, second{1280, 0, 800, 600};
    // The "just fits" case lands exactly on the limit: 1280 - 443 + 25 = 862 and 1024 - 285 + 25 =
    // 764, so it needs no move. A component at (1900, 500) on the second display would give (1925,
    // 525) and is moved to (1662, 340).
    const Case cases[] = {
        {{100, 100}, first, {125, 125}},
        {{1000, 100}, first, {1280 - 418, 125}},          // right edge
        {{100, 900}, first, {125, 1024 - 260}},           // bottom edge
        {{1200, 1000}, first, {1280 - 418, 1024 - 260}},  // both
        {{1280 - 443, 1024 - 285}, first, {1280 - 418, 1024 - 260}},   // just fits
        {{1300, 10}, second, {1325, 35}},                 // the second display
        {{1900, 500}, second, {2080 - 418, 600 - 260}},
    };
    for (const Case &c : cases) {
        juce::Point<int> p = ModalEditorWindow::placeFor(c.at, c.area);
        EXPECT_EQ(p, c.placed) << c.at.toString() << " in " << c.area.toString();
    }
}

TEST(ModalEditorComponent, LaysOutItsPartsAndKeepsTheText)
{
    juce::Component window;
    // The two bytes c3 a9 are one character in UTF-8. fromUTF8 is needed because a juce::String
    // built from a plain char pointer expects ASCII.
    ModalEditorComponent c(&window, juce::String::fromUTF8("caf\xc3\xa9"), "Label", false);
    // Setting the size makes JUCE call resized(), which places the parts, so the bounds can be
    // read only after this.
    c.setSize(418, 260);
    EXPECT_EQ(c.editor().getBounds(), juce::Rectangle<int>(21, 44, 418 - 43, 260 - 91));
    EXPECT_TRUE(c.editor().isMultiLine());
    EXPECT_TRUE(c.editor().getReturnKeyStartsNewLine());
    juce::Component *ok = nullptr, *cancel = nullptr;
    // The buttons are found by their component names; a missing or renamed one leaves its pointer
    // null and stops the test at the ASSERT.
    for (juce::Component *child : c.getChildren()) {
        if (child->getName() == "OK")
            ok = child;
        if (child->getName() == "Cancel")
            cancel = child;
    }
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->getBounds(), juce::Rectangle<int>(418 - 74, 260 - 36, 51, 18));
    EXPECT_EQ(cancel->getBounds(), juce::Rectangle<int>(418 - 133, 260 - 36, 51, 18));
    EXPECT_EQ(c.getText().toStdString(), "caf\xc3\xa9");
    // With the last argument true, Return doesn't start a new line, which leaves the key free to
    // end the window.
    ModalEditorComponent ends(&window, "", "", true);
    EXPECT_FALSE(ends.editor().getReturnKeyStartsNewLine());
}

} // namespace

namespace {

// A desktop window with a child where a box would be.
struct Scene {
    explicit Scene(int x, int y)
    {
        window.setBounds(x, y, 150, 100);
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window.setVisible(true);
        // The box sits at (10, 10) in its parent, so on the screen it is at x + 10, y + 10; the
        // expected positions below count on that.
        box.setBounds(10, 10, 60, 22);
        window.addAndMakeVisible(box);
    }
    // The native window is taken down before the members are destroyed.
    ~Scene() { window.removeFromDesktop(); }
    juce::Component window, box;
};

class ModalEditorChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In an ordinary run these tests are skipped, and a skip in SetUp keeps the body from
        // running. They need the display that OnItsOwnServer starts.
        if (!in_window_checks())
            GTEST_SKIP() << "run by ModalEditorWindow.OnItsOwnServer on its own X server";
    }
    // The modal result the window ends with after the action, or -1.
    static int result_after(ModalEditorWindow &w, const std::function<void()> &action)
    {
        // -1 means not ended, as the tests expect 0 or 1. JUCE delivers the modal result through
        // the message loop, not within the action, so the loop runs in steps of 10 ms, at most 100
        // of them, or about a second.
        int result = -1;
        w.enterModalState(true, juce::ModalCallbackFunction::create([&](int r) { result = r; }));
        action();
        for (int i = 0; i < 100 && result < 0; i++)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        return result;
    }
};

TEST(ModalEditorWindow, OnItsOwnServer)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x(true);
    ASSERT_TRUE(x.started());
    // The checks are named as text, so a name must match its test exactly. A new test of
    // ModalEditorChecks stays skipped in ordinary runs until it is listed here.
    for (const char *name : {"ModalEditorChecks.StaysOnItsDisplayAndFollowsItsComponent",
                             "ModalEditorChecks.KeysAndButtonsEndIt"})
        EXPECT_TRUE(window_checks_pass(x, name)) << name;
}

TEST_F(ModalEditorChecks, StaysOnItsDisplayAndFollowsItsComponent)
{
    struct Case {
        int x, y;
        juce::Rectangle<int> editor;
    };
    // The editor's place is the window's corner plus 10 for the box and 25 for the offset: 100 +
    // 10 + 25 = 135. At x 1100 that gives 1135, beyond the limit of 862, so the editor moves left.
    const Case cases[] = {
        {100, 100, {135, 135, 418, 260}},
        {1100, 100, {1280 - 418, 135, 418, 260}},          // the right edge
        {100, 900, {135, 1024 - 260, 418, 260}},           // the bottom edge
        {1100, 900, {1280 - 418, 1024 - 260, 418, 260}},   // both
    };
    for (const Case &c : cases) {
        Scene scene(c.x, c.y);
        // Declared after the scene and so destroyed before it, while the box it was given still
        // exists. Its end in each round is what lets the count be 1 in the next and 0 after the
        // loop.
        ModalEditorWindow w(&scene.box, "text", "Label", false);
        EXPECT_EQ(w.getBounds(), c.editor) << c.x << ", " << c.y;
        EXPECT_TRUE(w.isOnDesktop());
        EXPECT_EQ(ModalEditorWindow::openCount(), 1);
    }
    EXPECT_EQ(ModalEditorWindow::openCount(), 0);
    Scene scene(100, 100);
    ModalEditorWindow w(&scene.box, "text", "Label", false);
    // Only the parent moves, and the box's bounds within it stay the same; the editor must still
    // follow, to (335, 235).
    scene.window.setTopLeftPosition(300, 200);
    EXPECT_EQ(w.getPosition(), juce::Point<int>(300 + 10 + 25, 200 + 10 + 25));
}

TEST_F(ModalEditorChecks, KeysAndButtonsEndIt)
{
    Scene scene(100, 100);
    {
        ModalEditorWindow w(&scene.box, "old", "Label", true);
        ModalEditorComponent &c = *w.content();
        // The handlers are called directly, so the result doesn't depend on the keyboard focus of
        // the X server. Each way of ending gets a window of its own.
        EXPECT_EQ(result_after(w, [&] { c.textEditorReturnKeyPressed(c.editor()); }), 1);
    }
    {
        ModalEditorWindow w(&scene.box, "old", "Label", false);
        ModalEditorComponent &c = *w.content();
        EXPECT_EQ(result_after(w, [&] { c.textEditorEscapeKeyPressed(c.editor()); }), 0);
    }
    {
        ModalEditorWindow w(&scene.box, "old", "Label", false);
        ModalEditorComponent &c = *w.content();
        c.editor().setText("new text");
        juce::Button *ok = nullptr;
        for (juce::Component *child : c.getChildren())
            if (child->getName() == "OK")
                ok = dynamic_cast<juce::Button *>(child);
        ASSERT_NE(ok, nullptr);
        // OK ends the window with 1, as Return does, while Escape gave 0.
        EXPECT_EQ(result_after(w, [&] { c.buttonClicked(ok); }), 1);
        std::string text;
        // The text is read after the modal state has ended; the window object still exists and
        // must still hold what was typed.
        w.getEditorText(text);
        EXPECT_EQ(text, "new text");
    }
}

} // namespace

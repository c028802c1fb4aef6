// The modal editor window's placement beside its component inside the work
// area of the component's display, and its content's layout and keys.
#include "jpatcherlib/views/ModalEditorWindow.h"

#include <gtest/gtest.h>

#include "jpatcherlib/views/ModalEditorComponent.h"

namespace {

// The wanted spot is 25 pixels right of and below the component; each axis is then held back
// separately so that a 418 by 260 window ends inside the area. From (1000, 100), x would be 1025,
// past 1280 - 418 = 862, so 862 is used while y stays 125.
TEST(ModalEditorWindow, SitsBesideTheComponentMovedLeftOrUpToStayInTheWorkArea)
{
    struct Case {
        juce::Point<int> at;
        juce::Rectangle<int> area;
        juce::Point<int> placed;
    };
    // The second area starts at x 1280, so its right limit is 1280 + 800 = 2080: the limits come
    // from the area's edges, not from its size alone.
    const juce::Rectangle<int> first{0, 0, 1280, 1024}, second{1280, 0, 800, 600};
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
    // The last argument decides the Return key: with false it starts a new line in the editor,
    // with true it does not, as the second component below shows.
    ModalEditorComponent c(&window, juce::String::fromUTF8("caf\xc3\xa9"), "Label", false);
    c.setSize(418, 260);
    EXPECT_EQ(c.editor().getBounds(), juce::Rectangle<int>(21, 44, 418 - 43, 260 - 91));
    EXPECT_TRUE(c.editor().isMultiLine());
    EXPECT_TRUE(c.editor().getReturnKeyStartsNewLine());
    juce::Component *ok = nullptr, *cancel = nullptr;
    for (juce::Component *child : c.getChildren()) {
        if (child->getName() == "OK")
            ok = child;
        if (child->getName() == "Cancel")
            cancel = child;
    }
    // The buttons are found by component name, so renaming one stops the test here, before a null
    // pointer is used.
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->getBounds(), juce::Rectangle<int>(418 - 74, 260 - 36, 51, 18));
    EXPECT_EQ(cancel->getBounds(), juce::Rectangle<int>(418 - 133, 260 - 36, 51, 18));
    EXPECT_EQ(c.getText().toStdString(), "caf\xc3\xa9");
    ModalEditorComponent ends(&window, "", "", true);
    EXPECT_FALSE(ends.editor().getReturnKeyStartsNewLine());
}

} // namespace

// What menus and windows gain: the listeners of popup menus (order, each
// once, the answer to a click outside), the request to drop the click that
// ends a modal state, and the active-window lock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jpatcherlib/graphics/jgraphics_desktop.h"

namespace {

// Records what it is told in a shared log, and answers clicks outside.
struct Listener : PopupMenuListener {
    Listener(std::string name_, std::vector<std::string> &log_, bool keep_ = false)
        : name(std::move(name_)), log(log_), keep(keep_)
    {
    }
    void mouseOverMenuItem(const juce::PopupMenu &, const juce::String &text, int id, bool active, bool ticked,
                           bool separator) override
    {
        log.push_back(name + ":" + text.toStdString() + ":" + std::to_string(id) + (active ? "a" : "") +
                      (ticked ? "t" : "") + (separator ? "s" : ""));
    }
    bool mouseOutsideMenu(const juce::PopupMenu &) override
    {
        log.push_back(name + ":outside");
        return keep;
    }
    std::string name;
    std::vector<std::string> &log;
    bool keep;
};

// Uses the default answer to clicks outside.
struct Quiet : PopupMenuListener {
    void mouseOverMenuItem(const juce::PopupMenu &, const juce::String &, int, bool, bool, bool) override {}
};

TEST(PopupMenuListeners, EachOnceToldAndAskedFromTheLast)
{
    juce::PopupMenu menu;
    std::vector<std::string> log;
    // One array, so that the addresses (the set's order) are known: a < b.
    Listener both[2] = {{"a", log, true}, {"b", log, false}};
    PopupMenuListeners set;
    EXPECT_FALSE(set.clickOutsideMenu(menu)) << "without listeners the menu is dismissed";

    set.addPopupMenuListener(&both[1]);
    set.addPopupMenuListener(&both[0]);
    set.addPopupMenuListener(&both[0]);
    set.addPopupMenuListener(nullptr);
    EXPECT_EQ(set.size(), 2) << "each once, null ignored";

    set.highlightedItemChanged(menu, 7, "Open", true, false, true);
    set.highlightedItemChanged(menu, 0, "", false, false, false);
    EXPECT_TRUE(set.clickOutsideMenu(menu)) << "the answer of the one asked last (a keeps the menu)";
    EXPECT_EQ(log, (std::vector<std::string>{"b:Open:7as", "a:Open:7as", "b::0", "a::0", "b:outside", "a:outside"}));

    set.removePopupMenuListener(&both[0]);
    log.clear();
    EXPECT_FALSE(set.clickOutsideMenu(menu));
    EXPECT_EQ(log, (std::vector<std::string>{"b:outside"}));

    Quiet quiet;
    PopupMenuListeners defaults;
    defaults.addPopupMenuListener(&quiet);
    EXPECT_FALSE(defaults.clickOutsideMenu(menu)) << "listeners do not keep menus open unless they say so";
}

// A modal component that asks to drop the click when told to, and may
// delete the component the click was for.
struct Modal : juce::Component {
    void inputAttemptWhenModal() override
    {
        attempts++;
        if (request)
            component_setignoremodalexitevent(*this, true);
        if (victim)
            victim.reset();
    }
    bool request = false;
    int attempts = 0;
    std::unique_ptr<juce::Component> victim;
};

TEST(ModalExit, TheClickIsDroppedWhenAskedOrItsTargetIsGone)
{
    Modal modal;
    juce::Component blocked;

    EXPECT_FALSE(component_swallows_modal_exit_click(modal, &blocked)) << "not asked: the click goes on";
    component_setignoremodalexitevent(modal, true);
    EXPECT_FALSE(component_swallows_modal_exit_click(modal, &blocked)) << "an old request is cleared first";

    modal.request = true;
    EXPECT_TRUE(component_swallows_modal_exit_click(modal, &blocked)) << "asked while told of the click";
    modal.request = false;

    modal.victim = std::make_unique<juce::Component>();
    juce::Component *target = modal.victim.get();
    EXPECT_TRUE(component_swallows_modal_exit_click(modal, target)) << "the target was deleted meanwhile";
    EXPECT_EQ(modal.attempts, 4);
}

TEST(Desktop, ActiveWindowLockAndClicksOutsideMenus)
{
    EXPECT_FALSE(desktop_getactivewindowlocked()) << "unlocked at start";
    desktop_setactivewindowlocked(true);
    EXPECT_TRUE(desktop_getactivewindowlocked());
    desktop_setactivewindowlocked(false);
    EXPECT_TRUE(desktop_ignoreclickoutsidemenu());
}

}   // namespace

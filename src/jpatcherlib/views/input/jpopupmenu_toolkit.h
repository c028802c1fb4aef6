// The popup menu record and its look-and-feel (C++ only, for the program's
// own menus and their tests; not in the plug-in table). The look-and-feel
// gives a menu its colours and font, and reports the item it draws
// highlighted to the menu's listeners, as the toolkit tells no one else.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "jpatcherlib/graphics/jgraphics_desktop.h"
#include "jpatcherlib/patcher/drawing_seam.h"
#include "jpatcherlib/views/input/jpopupmenu.h"

// A menu's look-and-feel: the toolkit's, with a font of its own and hover reports.
class JPopupMenuLookAndFeel : public juce::LookAndFeel_V4 {
public:
    // Reports highlighted items of menu to its listeners (neither owned).
    JPopupMenuLookAndFeel(const juce::PopupMenu *menu, const PopupMenuListeners *listeners);
    juce::Font getPopupMenuFont() override { return font; }
    void setPopupMenuFont(const juce::Font &f) { font = f; }
    void drawPopupMenuItemWithOptions(juce::Graphics &g, const juce::Rectangle<int> &area, bool highlighted,
                                      const juce::PopupMenu::Item &item,
                                      const juce::PopupMenu::Options &options) override;

    // Tells the listeners that no item is highlighted (id 0, empty text),
    // when the item lost was the last one reported.
    void reportNoneIfStill(int lost);

private:
    juce::Font font;
    const juce::PopupMenu *menu;
    const PopupMenuListeners *listeners;
    int reported = 0;   // the id last reported, so each change is told once
};

struct _jpopupmenu {
    std::unique_ptr<JPopupMenuLookAndFeel> menu_look_and_feel;   // null until colours or a font are set
    juce::PopupMenu menu;                                        // destroyed before its look-and-feel
    PopupMenuListeners listeners;
};

// The menu's look-and-feel, made (and given to the menu) on first use.
JPopupMenuLookAndFeel &jpopupmenu_lookandfeel(t_jpopupmenu *menu);

// The screen areas the menus near and above a box attach to; empty when the
// view cannot place the box on the screen.
juce::Rectangle<int> jpopupmenu_nearbox_area(t_object *box, t_object *view);
juce::Rectangle<int> jpopupmenu_abovebox_area(t_object *box, t_object *view, int dx);

// A new menu (the caller destroys it) of a box's context menu: ids from 1,
// "---" a separator, its font and colours.
t_jpopupmenu *jpopupmenu_from_boxmenu(const t_boxmenu *menu);
// Shows a box's context menu near the box in the view; the id chosen, 0 for
// none. The patchers' drawing seam hands it on.
long jpopupmenu_boxmenu_popup(t_object *box, t_object *view, const t_boxmenu *menu);

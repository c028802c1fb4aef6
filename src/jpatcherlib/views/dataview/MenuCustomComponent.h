// The menu cell (kind 5; C++ only, for the program's own views): the cell's
// value and the marks of a menu; a click or Return opens the client's menu
// of items, or the font menu of recently used and favourite fonts, and the
// item chosen goes to the client framed by the begin and end of a change.
// Options: 0x1 indexed (the value is the chosen item's index from 0), 0x2
// the font menu, 0x4 painted as a plain cell, 0x8 the row selected first,
// 0x10 "Show Fonts" disabled, 0x20 a "Clear" item. Its construction sets
// the background of every popup menu of the application's look and feel
// to light yellow. Main thread.
#pragma once

#include <vector>

#include "core/kernel/base/types.h"
#include "jpatcherlib/views/dataview/DataTableComponent.h"

class MenuCustomComponent : public DataTableComponent {
public:
    static constexpr long OPTION_INDEXED = 0x1;
    static constexpr long OPTION_FONTMENU = 0x2;
    static constexpr long OPTION_PLAINCELL = 0x4;
    static constexpr long OPTION_SELECTROW = 0x8;
    static constexpr long OPTION_NOSHOWFONTS = 0x10;
    static constexpr long OPTION_CLEAR = 0x20;
    // Ids of the font menu's fixed items and first favourite.
    static constexpr int k_showfonts = 1;
    static constexpr int k_clear = 2;
    static constexpr int k_firstfavourite = 1000;
    static constexpr int k_addfavourite = 2000;

    MenuCustomComponent(DataViewComponent *table, long options);

    // An indexed menu painted as a menu reads its index.
    void setState() override;
    // Opens the menu; true.
    bool returnKeyPressed() override;
    void mouseDown(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;

    // Builds, shows and answers the menu.
    void popupMenu();
    // The font menu for the current font (null: none): "Show Fonts", "Clear",
    // the recent and the favourite fonts sorted, the item adding the font to
    // the favourites; the current font is first added to the recent ones.
    void populateFontMenu(juce::PopupMenu &menu, t_symbol *current);
    int getCurrentIndex() const { return currentIndex; }

private:
    // The text shown: the indexed item's, else the first value's; empty for none.
    juce::String shownText();
    // The value of a font menu's choice; false when the choice sets none.
    bool fontChoice(int id, t_symbol *current, t_atom *value);

    int currentIndex = 0;
    std::vector<t_symbol *> recentFonts;
    std::vector<t_symbol *> favouriteFonts;
};

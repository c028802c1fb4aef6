// The menu cell: what it shows, the client's menu or the font menu built
// from the font panel's lists, and the choice sent back to the client.
#include "jpatcherlib/views/dataview/MenuCustomComponent.h"

#include <algorithm>
#include <cstring>

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/window_seam.h"
#include "jpatcherlib/views/console/postrow.h"
#include "jpatcherlib/views/dataview/DataViewComponent.h"
#include "jpatcherlib/views/dataview/DataViewComponent_internal.h"
#include "jpatcherlib/views/dataview/tablecells.h"
#include "jpatcherlib/views/view/patcherview_internal.h"

namespace {

// Shows a cell's current choice with arrows, and on a click or the return key opens a menu and
// sends the choice to the client. The menu comes from the client's items or is built from the font
// panel's recent and favourite lists. In both cases the menu's ids carry the meaning: popupMenu
// turns them back into an item, an index or, through fontChoice, a font. The two font lists are
// kept as members because fontChoice must look into the same lists, in the same order, that
// populateFontMenu numbered.
constexpr long k_room = 512;
constexpr size_t k_addtext = 512;   // the "Add" item's text, with its end

// The keys of one of the font panel's lists, sorted by text.
std::vector<t_symbol *> sorted_fonts(t_dictionary *(*list)(void))
{
    std::vector<t_symbol *> out;
    t_dictionary *d = list ? list() : nullptr;
    long n = 0;
    t_symbol **keys = nullptr;
    if (!d || dictionary_getkeys(d, &n, &keys) != 0 || !keys)
        return out;
    // The keys are copied before their array is freed. The symbols themselves are not owned by
    // that array and stay valid.
    out.assign(keys, keys + n);
    dictionary_freekeys(d, n, keys);
    symbolarray_sort((long)out.size(), out.data());
    return out;
}

// "Add "NAME" to Favorites", the name cut on a character so that the whole
// text keeps within its buffer.
juce::String add_item_text(t_symbol *font)
{
    static const char prefix[] = "Add \"", suffix[] = "\" to Favorites";
    // The room is counted in bytes: 512 less 1 for the ending zero, 5 for the prefix and 14 for
    // the suffix leaves 492 for the name.
    const size_t room = k_addtext - 1 - (sizeof prefix - 1) - (sizeof suffix - 1);
    const size_t length = postrow_utf8_cut(font->s_name, strlen(font->s_name), room);
    return juce::String::fromUTF8(prefix) + juce::String::fromUTF8(font->s_name, (int)length) +
           juce::String::fromUTF8(suffix);
}

} // namespace

MenuCustomComponent::MenuCustomComponent(DataViewComponent *t, long o) : DataTableComponent(t, o)
{
    // Every popup menu of the application's look takes it, not only this cell's.
    zun_lookandfeel().setColour(juce::PopupMenu::backgroundColourId, juce::Colours::lightyellow);
}

void MenuCustomComponent::setState()
{
    // Only the indexed kind keeps state. The others read their value anew at each painting.
    if ((options & OPTION_INDEXED) && !(options & OPTION_PLAINCELL) && table)
        currentIndex = (int)table->getCellIntegerValue(row, columnId);
}

juce::String MenuCustomComponent::shownText()
{
    t_atom atoms[k_room];
    long count = k_room;
    if (options & OPTION_INDEXED) {
        char *flags = nullptr;
        juce::String text;
        // The index is checked against both the client's item count and the array's room; one that
        // is out of range shows no text.
        if (table->getCellMenu(row, columnId, &count, atoms, &flags) == 0 && currentIndex >= 0 &&
            currentIndex < std::min(count, k_room))
            text = dataview_atomtext(1, &atoms[currentIndex]);
        if (flags)
            sysmem_freeptr(flags);
        return text;
    }
    if (table->getCellValues(row, columnId, &count, atoms) != 0 || count <= 0)
        return {};
    return dataview_atomtext(1, atoms);
}

void MenuCustomComponent::paint(juce::Graphics &g)
{
    if (!table)
        return;
    // A plain cell looks like one without a component: it gets no arrows, but a click still opens
    // its menu.
    if (options & OPTION_PLAINCELL) {
        table->doPaintCell(g, row, columnId, getWidth(), getHeight());
        DataTableComponent::paint(g);
        return;
    }
    juce::String text = shownText();
    if (text.isNotEmpty())
        table->drawCellText(g, enabledColour(table->getCellTextColour(row, columnId)), text.toRawUTF8(),
                            table->getCellIndent(row, columnId), getWidth() - 10, getHeight(), 0);
    drawArrows(g, 10);
    DataTableComponent::paint(g);
}

bool MenuCustomComponent::returnKeyPressed()
{
    popupMenu();
    return true;
}

void MenuCustomComponent::mouseDown(const juce::MouseEvent &)
{
    popupMenu();
}

void MenuCustomComponent::populateFontMenu(juce::PopupMenu &menu, t_symbol *current)
{
    const t_window_seam &fonts = window_seam();
    menu.addItem(k_showfonts, "Show Fonts", !(options & OPTION_NOSHOWFONTS));
    if (options & OPTION_CLEAR)
        menu.addItem(k_clear, "Clear");
    // The current font is added before the recent list is read, so that the list can already
    // contain it.
    if (current && fonts.fontpanel_addrecent)
        fonts.fontpanel_addrecent(current);
    recentFonts = sorted_fonts(fonts.fontpanel_getrecent);
    if (!recentFonts.empty()) {
        menu.addSeparator();
        menu.addSectionHeader("Recently Used:");
        // Recent fonts are numbered after the fixed items, from 3 when "Clear" is there and from 2
        // when not. fontChoice subtracts the same amount, so both must change together.
        int id = (options & OPTION_CLEAR) ? 3 : 2;
        for (t_symbol *font : recentFonts)
            menu.addItem(id++, juce::String::fromUTF8(font->s_name), true, font == current);
    }
    favouriteFonts = sorted_fonts(fonts.fontpanel_getfavorites);
    if (!favouriteFonts.empty()) {
        menu.addSeparator();
        menu.addSectionHeader("Favorites:");
        int id = k_firstfavourite;
        for (t_symbol *font : favouriteFonts)
            menu.addItem(id++, juce::String::fromUTF8(font->s_name));
    }
    // No "Add" item is offered without a current font, or for one that is already a favourite.
    if (!current || std::find(favouriteFonts.begin(), favouriteFonts.end(), current) != favouriteFonts.end())
        return;
    if (!favouriteFonts.empty())
        menu.addSeparator();
    if (current != gensym(""))
        menu.addItem(k_addfavourite, add_item_text(current));
}

// Turns a font menu id into the value to send. False means there is nothing to send, as for
// showing the panel or adding a favourite, which do their work here.
bool MenuCustomComponent::fontChoice(int id, t_symbol *current, t_atom *value)
{
    const bool clear = (options & OPTION_CLEAR) != 0;
    if (id == k_showfonts) {
        table->updateFontPanel(true);
        return false;
    }
    if (id == k_clear && clear) {
        atom_setsym(value, gensym(""));
        return true;
    }
    if (id == k_addfavourite) {
        if (current && window_seam().fontpanel_addfavorite)
            window_seam().fontpanel_addfavorite(current);
        return false;
    }
    const std::vector<t_symbol *> &list = id < k_firstfavourite ? recentFonts : favouriteFonts;
    // With "Clear" in the menu the second recent font has id 4, and 4 - 2 - 1 gives index 1.
    const long at = id < k_firstfavourite ? id - 2 - (clear ? 1 : 0) : id - k_firstfavourite;
    if (at < 0 || at >= (long)list.size())
        return false;
    atom_setsym(value, list[(size_t)at]);
    return true;
}

void MenuCustomComponent::popupMenu()
{
    if (!isEnabled() || !table)
        return;
    if (options & OPTION_SELECTROW)
        table->notifyCellClicked(row, columnId);
    juce::PopupMenu menu;
    t_atom items[k_room];
    long count = k_room;
    t_symbol *current = nullptr;
    if (options & OPTION_FONTMENU) {
        if (table->getCellValues(row, columnId, &count, items) == 0 && count > 0)
            current = atom_getsym(&items[0]);
        populateFontMenu(menu, current);
    } else {
        char *flags = nullptr;
        if (table->getCellMenu(row, columnId, &count, items, &flags) != 0)
            count = 0;
        count = std::min(count, k_room);
        // A menu of one item offers no choice, so it is neither filled nor opened.
        for (long i = 0; count > 1 && i < count; i++) {
            juce::String text = dataview_atomtext(1, &items[i]);
            // A separator uses up its index: the items A, - and B give ids 1 and 3, and id 3 finds
            // B at index 2.
            if (text == "-")
                menu.addSeparator();
            else
                menu.addItem((int)i + 1, text, !flags || flags[i]);
        }
        if (flags)
            sysmem_freeptr(flags);
        if (count <= 1)
            return;
    }
    juce::Component::SafePointer<juce::Component> self(this);
    const int id = tablecell_showmenu(menu, juce::PopupMenu::Options().withTargetComponent(this));
    if (!self || id == 0)
        return;
    // Font menu ids are left out of this test, as they count through the font lists and not
    // through items.
    if (!(options & OPTION_FONTMENU) && (id < 1 || id > count))
        return;   // no item of the client's
    // The client may rebuild its table while it hears the value.
    juce::Component::SafePointer<DataViewComponent> owner(table);
    const int r = row, c = columnId;
    t_atom value;
    bool set = true;
    table->notifyBeginChange(r, c);
    // The indexed kind sends the position from 0: the third item sends 2.
    if (options & OPTION_INDEXED)
        atom_setlong(&value, id - 1);
    else if (options & OPTION_FONTMENU)
        set = fontChoice(id, current, &value);
    else
        value = items[id - 1];
    // A font menu action without a value still has its begin and end of change, but sets nothing.
    if (set && owner)
        owner->setCellValues(r, c, 1, &value);
    if (!owner)
        return;
    // The table can outlive this cell, so the end of the change is sent before the cell itself is
    // tested.
    owner->notifyEndChange(r, c);
    if (!self)
        return;
    // Read back from the table, so that the cell shows what the client took and not what was
    // chosen.
    setState();
    repaint();
}

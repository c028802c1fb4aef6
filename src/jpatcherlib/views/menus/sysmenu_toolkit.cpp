// The native menus on the toolkit: the menu bar model every top-level window
// shows, each menu built from the tree as it opens (after its update
// handlers ran), pop-up menus, and key presses that stand for an item's
// shortcut. Command is Ctrl, Option is Alt, Control is Super.
#include "jpatcherlib/views/menus/sysmenu_runtime.h"
#include "jpatcherlib/views/menus/sysmenu_internal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "core/kernel/base/console_runtime.h"
#include "jpatcherlib/views/input/jpopupmenu_toolkit.h"
#include "jpatcherlib/views/windows/jwind_internal.h"

namespace {

// What a built menu's item ids stand for: the menu, the item and its command id.
struct Code {
    t_sysmenu *menu;
    short item;
    uint32_t cmdid;
};

// A submenu nested deeper than this is not shown: a menu that leads back to
// one above it ends there.
constexpr int k_deepest = 16;

void (*s_command_handler)(uint32_t, t_object *) = nullptr;
t_object *s_menu_window = nullptr;   // whose bar menu or key press it is, meanwhile

// The window of a bar menu being built or a key press being handled.
class MenuWindow {
public:
    explicit MenuWindow(t_object *w) : was_(s_menu_window) { s_menu_window = w; }
    ~MenuWindow() { s_menu_window = was_; }
    MenuWindow(const MenuWindow &) = delete;
    MenuWindow &operator=(const MenuWindow &) = delete;

private:
    t_object *was_;
};

juce::String key_name(long character, long glyph)
{
    if (glyph)
        return "Backspace";
    if (!character)
        return {};
    return juce::String::charToString((juce::juce_wchar)toupper((int)character));
}

// The shortcut as the menu shows it beside the item's text.
juce::String shortcut_text(const t_sysitem &i)
{
    juce::String key = key_name(i.character, i.glyph);
    if (key.isEmpty())
        return {};
    juce::String text = "Ctrl+";
    if (i.modifiers & SYSMENU_CONTROL)
        text += "Super+";
    if (i.modifiers & SYSMENU_OPTION)
        text += "Alt+";
    if (i.modifiers & SYSMENU_SHIFT)
        text += "Shift+";
    return text + key;
}

juce::PopupMenu build(t_sysmenu *m, std::vector<Code> &codes, int depth)
{
    juce::PopupMenu menu;
    if (!sysmenu_islive(m) || depth > k_deepest)
        return menu;
    for (short k = 1; k <= (short)m->items.size(); k++) {
        const t_sysitem &i = m->items[(size_t)k - 1];
        if (i.separator) {
            menu.addSeparator();
            continue;
        }
        juce::PopupMenu::Item item(juce::String::fromUTF8(i.text.c_str()));
        item.isEnabled = i.enabled;
        item.isTicked = i.mark == SYSMENU_CHECKMARK;
        item.shortcutKeyDescription = shortcut_text(i);
        if (i.submenu) {
            item.subMenu = std::make_unique<juce::PopupMenu>(build(i.submenu, codes, depth + 1));
            // A submenu with nothing in it has nothing to offer.
            if (item.subMenu->getNumItems() == 0)
                item.isEnabled = false;
        } else {
            codes.push_back({m, k, i.cmdid});
            item.itemID = (int)codes.size();
        }
        menu.addItem(std::move(item));
    }
    return menu;
}

int code_of(const std::vector<Code> &codes, t_sysmenu *m, short item)
{
    for (size_t k = 0; k < codes.size(); k++)
        if (codes[k].menu == m && codes[k].item == item)
            return (int)k + 1;
    return 0;
}

void run_command(uint32_t cmdid, t_object *window)
{
    if (cmdid && s_command_handler)
        s_command_handler(cmdid, window);
}

class ZunMenuBarModel;

// Every window's model, told when the bar's menus change.
std::vector<ZunMenuBarModel *> &models()
{
    static std::vector<ZunMenuBarModel *> all;
    return all;
}

// The bar of one top-level window: what it opens and chooses is for that window.
class ZunMenuBarModel : public juce::MenuBarModel {
public:
    explicit ZunMenuBarModel(t_object *window) : window_(window) { models().push_back(this); }
    ~ZunMenuBarModel() override { models().erase(std::remove(models().begin(), models().end(), this), models().end()); }

    juce::StringArray getMenuBarNames() override
    {
        juce::StringArray names;
        for (t_sysmenu *m : sysmenu_barmenus())
            names.add(juce::String::fromUTF8(m->title.c_str()));
        return names;
    }

    juce::PopupMenu getMenuForIndex(int index, const juce::String &) override
    {
        std::vector<t_sysmenu *> shown = sysmenu_barmenus();
        codes_.clear();
        if (index < 0 || index >= (int)shown.size())
            return {};
        MenuWindow scope(window_);
        sysmenu_populate(shown[(size_t)index]);
        return build(shown[(size_t)index], codes_, 0);
    }

    void menuItemSelected(int id, int) override
    {
        if (id >= 1 && id <= (int)codes_.size())
            run_command(codes_[(size_t)id - 1].cmdid, window_);
    }

private:
    t_object *window_;
    std::vector<Code> codes_;   // the ids of the menu opened last
};

bool s_bar_hidden = false;

// The windows of window objects, which carry the menu bar.
template <class Fn> void each_window(Fn fn)
{
    if (!juce::MessageManager::getInstanceWithoutCreating())
        return;
    juce::Desktop &desktop = juce::Desktop::getInstance();
    for (int k = 0; k < desktop.getNumComponents(); k++)
        if (auto *w = dynamic_cast<ZunTopLevelWindow *>(desktop.getComponent(k)))
            fn(*w);
}

// The first item, in the bar's order and depth first, whose shortcut is the key.
bool find_shortcut(t_sysmenu *m, const juce::KeyPress &key, bool control, int depth, t_sysmenu **menu, short *item)
{
    if (!sysmenu_islive(m) || depth > k_deepest)
        return false;
    for (short k = 1; k <= (short)m->items.size(); k++) {
        const t_sysitem &i = m->items[(size_t)k - 1];
        if (i.submenu && find_shortcut(i.submenu, key, control, depth + 1, menu, item))
            return true;
        if (!i.separator && !i.submenu && sysmenu_shortcut_matches(i.character, i.modifiers, i.glyph, key, control)) {
            *menu = m;
            *item = k;
            return true;
        }
    }
    return false;
}

} // namespace

void sysmenu_setcommandhandler(void (*fn)(uint32_t cmdid, t_object *window))
{
    s_command_handler = fn;
}

t_object *sysmenu_menuwindow(void)
{
    return s_menu_window;
}

void sysmenu_barchanged(void)
{
    for (ZunMenuBarModel *m : models())
        m->menuItemsChanged();
}

std::unique_ptr<juce::MenuBarModel> sysmenu_newbarmodel(t_object *window)
{
    if (console_headless() || !juce::MessageManager::getInstanceWithoutCreating())
        return nullptr;
    return std::make_unique<ZunMenuBarModel>(window);
}

bool sysmenu_barshown(void)
{
    return !s_bar_hidden;
}

void sysmenu_showbar(long on)
{
    s_bar_hidden = !on;
    each_window([on](ZunTopLevelWindow &w) { w.showMenuBar(on != 0); });
}

void sysmenu_closebar(void)
{
    each_window([](ZunTopLevelWindow &w) { w.showMenuBar(false); });
}

std::pair<t_sysmenu *, short> sysmenu_toolkit_popup(t_sysmenu *m, short top, short left, short item)
{
    if (console_headless() || !juce::MessageManager::getInstanceWithoutCreating())
        return {nullptr, 0};
    std::vector<Code> codes;
    t_jpopupmenu *popup = jpopupmenu_create();
    if (!popup)
        return {nullptr, 0};
    popup->menu = build(m, codes, 0);
    int chosen = jpopupmenu_popup(popup, t_pt{(double)left, (double)top}, code_of(codes, m, item));
    jpopupmenu_destroy(popup);
    if (chosen < 1 || chosen > (int)codes.size())
        return {nullptr, 0};
    return {codes[(size_t)chosen - 1].menu, codes[(size_t)chosen - 1].item};
}

bool sysmenu_shortcut_matches(long character, long modifiers, long glyph, const juce::KeyPress &key, bool control)
{
    const juce::ModifierKeys mods = key.getModifiers();
    if (!mods.isCtrlDown() || mods.isShiftDown() != ((modifiers & SYSMENU_SHIFT) != 0) ||
        mods.isAltDown() != ((modifiers & SYSMENU_OPTION) != 0) || control != ((modifiers & SYSMENU_CONTROL) != 0))
        return false;
    int code = key.getKeyCode();
    if (glyph)
        return glyph == SYSMENU_GLYPH_DELETE &&
               (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey);
    return character > 0 && character < 128 && code > 0 && code < 128 && toupper((int)character) == toupper(code);
}

bool sysmenu_keypressed(const juce::KeyPress &key, bool control, t_object *window)
{
    MenuWindow scope(window);
    t_sysmenu *menu = nullptr;
    short item = 0;
    for (t_sysmenu *m : sysmenu_barmenus())
        if (find_shortcut(m, key, control, 0, &menu, &item))
            break;
    if (!menu)
        return false;
    sysmenu_update(menu);
    // The update may have changed the menu: the item runs only when it is
    // still there, still this shortcut, and enabled.
    t_sysitem *i = sysmenu_item(menu, item);
    if (i && i->enabled && !i->separator && sysmenu_shortcut_matches(i->character, i->modifiers, i->glyph, key, control))
        run_command(i->cmdid, window);
    return true;
}

std::string sysmenu_shortcut_x11key(long character, long modifiers, long glyph)
{
    static const std::pair<char, const char *> k_names[] = {
        {',', "comma"},       {'.', "period"},       {'/', "slash"},     {';', "semicolon"}, {'\'', "apostrophe"},
        {'[', "bracketleft"}, {']', "bracketright"}, {'\\', "backslash"}, {'-', "minus"},     {'=', "equal"},
        {'`', "grave"},       {' ', "space"},
    };
    std::string key;
    if (glyph == SYSMENU_GLYPH_DELETE)
        key = "BackSpace";
    else if (character > 0 && character < 128 && isalnum((int)character))
        key = std::string(1, (char)tolower((int)character));
    else
        for (const auto &n : k_names)
            if (n.first == character)
                key = n.second;
    if (key.empty())
        return {};
    std::string text = "ctrl+";
    if (modifiers & SYSMENU_OPTION)
        text += "alt+";
    if (modifiers & SYSMENU_CONTROL)
        text += "super+";
    if (modifiers & SYSMENU_SHIFT)
        text += "shift+";
    return text + key;
}

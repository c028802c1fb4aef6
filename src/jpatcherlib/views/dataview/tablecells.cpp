// The table cell components by kind, and the showing of their popup menus
// in the application's look and feel, which tests may answer instead.
#include "jpatcherlib/views/dataview/tablecells.h"

#include "jpatcherlib/views/dataview/CheckBoxCustomComponent.h"
#include "jpatcherlib/views/dataview/ColorCustomComponent.h"
#include "jpatcherlib/views/dataview/LabelCustomComponent.h"
#include "jpatcherlib/views/dataview/MenuCustomComponent.h"
#include "jpatcherlib/views/dataview/SliderCustomComponent.h"
#include "jpatcherlib/views/view/patcherview_internal.h"
#include "jpatcherlib/views/windows/modal_loop.h"

namespace {

// The hook sits in a function-local static, so it is constructed on first use whatever the order
// of static initialization; it starts empty, which selects the real menus.
TableCellMenuHook &menu_hook()
{
    static TableCellMenuHook hook;
    return hook;
}

} // namespace

DataTableComponent *tablecell_newcomponent(DataViewComponent *table, long kind, long options)
{
    switch (kind) {
    case 1: return new CheckBoxCustomComponent(table, options);
    case 2: return new LabelCustomComponent(table, options);
    case 3: return new SliderCustomComponent(table, options);
    case 4: return new ColorCustomComponent(table, options);
    case 5: return new MenuCustomComponent(table, options);
    // Kinds outside 1 to 5, such as 0 or 6, construct nothing, so a caller has to test for null
    // before using the result.
    default: return nullptr;
    }
}

int tablecell_showmenu(juce::PopupMenu &menu, const juce::PopupMenu::Options &options)
{
    // With a hook set, neither the look and feel nor the modal loop is touched, and the hook's
    // return value passes through unchanged as the chosen id.
    if (menu_hook())
        return menu_hook()(menu, options);
    menu.setLookAndFeel(&zun_lookandfeel());
    return modal_loop_showmenu(menu, options);
}

void tablecell_setmenuhook(TableCellMenuHook hook)
{
    menu_hook() = std::move(hook);
}

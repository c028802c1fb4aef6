// The label cell: its parts from the options, reading and writing the
// text (or the values with their unit), the button's file and window
// choices, the unit and value menus, and its painting.
#include "jpatcherlib/views/dataview/LabelCustomComponent.h"

#include <cstring>
#include <vector>

#include "core/files/io/filedialog.h"
#include "core/files/paths/path.h"
#include "core/files/search/locatefile.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/views/dataview/DataViewComponent.h"
#include "jpatcherlib/views/dataview/DataViewComponent_internal.h"
#include "jpatcherlib/views/dataview/tablecells.h"
#include "jpatcherlib/views/input/localize.h"
#include "jpatcherlib/views/view/ZoomController.h"

namespace {

// Moves a cell's text or values between the table and an editable label. setState fills the label
// without reporting an edit, while a typed text, a chosen file and an answer from the edit window
// all set the label so that labelTextChanged sends them to the client. The unit and value menus
// bypass the label and write the cell's values themselves, then read them back. In values mode the
// last value is the unit, which is painted beside the label and is not part of its text. Calls to
// the client and modal windows may destroy the cell or the table, hence the safe pointers.
constexpr long k_values = 16;      // room for a values-mode cell's atoms
constexpr long k_menuroom = 128;   // room for a value menu's items
constexpr size_t k_textsize = 2048;
constexpr t_fourcc k_folder = 0x666f6c64;   // 'fold'

// The file's name alone when the search path finds that very file by it,
// else its absolute path: a name that finds another file of that name
// would not name the file chosen.
std::string chosen_file_text(const char *name, short path, t_fourcc type)
{
    char chosen[MAX_PATH_CHARS] = "";
    if (path_topathname(path, name, chosen) != 0)
        return name;   // gone meanwhile: its name is all there is
    char found[MAX_FILENAME_CHARS];
    // The search gets a copy, since it may write the name of the file it found back into its
    // argument.
    snprintf(found, sizeof found, "%s", name);
    short foundpath = 0;
    t_fourcc foundtype = 0;
    // Only files of the chosen file's type are searched for, so a file of the same name but
    // another type does not count as a clash.
    if (locatefile_extended(found, &foundpath, &foundtype, &type, 1) == 0) {
        char located[MAX_PATH_CHARS] = "";
        path_topathname(foundpath, found, located);
        // If the user chose kick.wav in one folder and the search finds a kick.wav in another, the
        // two full paths differ and the absolute path is returned.
        if (!strcmp(located, chosen))
            return name;
    }
    return chosen;
}

} // namespace

LabelCustomComponent::LabelCustomComponent(DataViewComponent *t, long o)
    : DataTableComponent(t, o), label({}, {}, this, this)
{
    addAndMakeVisible(label);
    // A single click does not edit, a double click does unless the options forbid it, and losing
    // the focus keeps what was typed.
    label.setEditable(false, !(options & OPTION_NODOUBLECLICK), false);
    if (table)
        label.setFont(table->getGlobalFont());
    if (options & OPTION_BUTTON) {
        // Choose comes before view, and view before edit. The key doubles as the button's text
        // should the lookup leave the pointer as it is.
        const char *key = (options & OPTION_CHOOSE) ? "choose" : (options & OPTION_VIEW) ? "view" : "edit";
        buttonWidth = (options & OPTION_CHOOSE) ? 60 : 35;
        const char *text = key;
        localize_lookupstring(gensym("dataview"), gensym(key), &text);
        button = std::make_unique<BoxyTextButton>(juce::String::fromUTF8(text), juce::String());
        addAndMakeVisible(*button);
        button->addListener(this);
    }
    // With both number options set, the whole number wins.
    if (options & (OPTION_FLOAT | OPTION_INTEGER))
        label.setNumeric(!(options & OPTION_INTEGER));
}

LabelCustomComponent::~LabelCustomComponent()
{
    // A drag or an edit that outlives its cell still ends.
    if (label.isDragging())
        label.endDrag();
    // The table was told which cell is edited when the editor opened, and would otherwise go on
    // naming a cell that is gone.
    if (label.isBeingEdited() && table)
        table->clearEditCell();
}

// ---- Layout and painting

void LabelCustomComponent::resized()
{
    // Only the first matching option shapes the label. In a cell 200 by 20 the inner area is 196
    // by 16 at (2, 2): an icon leaves the label 176 wide from x 22, a "choose" button leaves it
    // 136 wide from x 62, and units make it 120 wide, since that share is taken of the whole cell.
    juce::Rectangle<int> r = getLocalBounds().reduced(2);
    if (options & OPTION_ICON) {
        r.removeFromLeft(20);
    } else if (options & OPTION_BUTTON) {
        if (button)
            button->setBounds(r.getX(), r.getY(), buttonWidth, r.getHeight());
        r.removeFromLeft(buttonWidth);
    } else if (options & (OPTION_UNITS | OPTION_VALUEMENU)) {
        r.setWidth(proportionOfWidth(0.6f));
    }
    label.setBounds(r);
}

void LabelCustomComponent::lookAndFeelChanged()
{
    if (table)
        label.setFont(table->getGlobalFont());
}

bool LabelCustomComponent::shouldNotPaint()
{
    t_jcolumn *c = table && table->getModel() ? jdataview_id2column(table->getModel(), columnId) : nullptr;
    return c && jcolumn_getcustompaint(c);
}

void LabelCustomComponent::paint(juce::Graphics &g)
{
    if (!table)
        return;
    // The client then paints the whole cell: colours, icon, unit and arrows below are all skipped.
    if (shouldNotPaint()) {
        t_jcolumn *c = jdataview_id2column(table->getModel(), columnId);
        const bool selected = table->getTable() && table->getTable()->isRowSelected(row);
        table->customPaint(jcolumn_getcustompaint(c), g, row, columnId, getWidth(), getHeight(), selected);
        return;
    }
    const juce::Colour text = table->getCellTextColour(row, columnId);
    // Set only when they change: each setting repaints.
    if (label.findColour(juce::Label::textColourId) != text)
        label.setColour(juce::Label::textColourId, text);
    const int style = table->getCellTextStyle(row, columnId);
    if (style != label.getFont().getStyleFlags())
        label.setFont(label.getFont().withStyle(style));
    if (options & OPTION_ICON) {
        ZoomController *zoom = table->getZoomController();
        t_jgraphics *context = jgraphics_create_internal(
            g, zoom ? zoom->getTransformForPaint() : juce::AffineTransform(), getWidth(), getHeight());
        t_object *icon = nullptr;
        table->getCellIcon(row, columnId, &icon);
        // The icon is drawn at its own size, one pixel in from the top left corner, within the
        // strip that resized keeps clear of the label. Without an icon the context must still be
        // destroyed.
        if (context && icon) {
            const double w = (double)jgraphics_image_surface_get_width((t_jsurface *)icon);
            const double h = (double)jgraphics_image_surface_get_height((t_jsurface *)icon);
            jgraphics_image_surface_draw(context, (t_jsurface *)icon, t_rect{0, 0, w, h}, t_rect{1, 1, w, h});
        }
        if (context)
            jgraphics_destroy(context);
    }
    if (options & OPTION_UNITS) {
        t_atom atoms[k_values];
        long count = k_values;
        if (table->getCellValues(row, columnId, &count, atoms) == 0 && count > 0) {
            const int x = proportionOfWidth(0.6f);
            // count goes in as the room and comes back as the number of values; the minimum keeps
            // the index inside the array should it come back larger.
            juce::String unit = dataview_atomtext(1, &atoms[std::min(count, k_values) - 1]);
            // In a cell 100 wide x is 60 and the width 30, so the unit runs from 64 to 90 and
            // leaves the last 10 pixels to the arrows.
            table->drawCellText(g, enabledColour(text), unit.toRawUTF8(), x, getWidth() - x - 10, getHeight(), 0);
        }
        drawArrows(g, 10);
    }
    if (options & OPTION_VALUEMENU)
        drawArrows(g, 10);
    DataTableComponent::paint(g);
}

// ---- Reading and writing

void LabelCustomComponent::setState()
{
    juce::String text;
    if (!table) {
        label.setText({}, false);
        return;
    }
    if (options & OPTION_UNITS) {
        t_atom atoms[k_values];
        long count = k_values;
        // The values 440 and Hz give the label "440". A single value counts as the unit, so the
        // label is then empty.
        if (table->getCellValues(row, columnId, &count, atoms) == 0 && count > 1)
            text = dataview_atomtext(std::min(count, k_values) - 1, atoms);
    } else {
        long length = 0;
        long asked = table->getCellTextLength(row, columnId, &length);
        // A length of 5 asks for 6 bytes, to hold the ending zero. If the length can't be had, a
        // buffer of fixed size is used; a length of 0 skips the reading and leaves the text empty.
        const size_t size = asked != 0 ? k_textsize : length > 0 ? (size_t)length + 1 : 0;
        if (size > 0) {
            std::vector<char> buffer(size, 0);
            table->getCellText(row, columnId, buffer.data(), (long)size);
            // Ends the string even if the reading filled the whole buffer.
            buffer.back() = 0;
            text = juce::String::fromUTF8(buffer.data());
        }
    }
    // Not reported as an edit, else every refresh would send the client its own text back as a
    // change.
    label.setText(text, false);
}

void LabelCustomComponent::labelTextChanged(juce::Label *)
{
    if (!table)
        return;
    // The text, the row and the column are copied before the client is called, because the cell
    // that holds them may not survive it.
    const std::string text = label.getText().toStdString();
    // The client may rebuild its table while it hears the value.
    juce::Component::SafePointer<DataViewComponent> owner(table);
    const int r = row, c = columnId;
    table->notifyBeginChange(r, c);
    if (options & OPTION_UNITS) {
        t_atom current[k_values];
        long count = k_values;
        // If the current values can't be read there is no unit to append, and the typed atoms are
        // sent alone.
        if (table->getCellValues(r, c, &count, current) != 0)
            count = 0;
        long parsed = 0;
        t_atom *atoms = nullptr;
        atom_setparse(&parsed, &atoms, text.c_str());
        if (parsed > 0 && atoms) {
            // The unit, the last value, follows whatever was typed; with no
            // value to keep the typed atoms go alone.
            std::vector<t_atom> out(atoms, atoms + parsed);
            // Typing 880 over the values 440 and Hz sends 880 and Hz. A text that parses to
            // nothing sets no values, though the begin and end of the change are still sent.
            if (count > 0)
                out.push_back(current[std::min(count, k_values) - 1]);
            table->setCellValues(r, c, (long)out.size(), out.data());
        }
        if (atoms)
            sysmem_freeptr(atoms);
    } else {
        table->setCellTextValue(r, c, text.c_str(), (options & OPTION_ONESYMBOL) != 0);
    }
    if (owner)
        owner->notifyEndChange(r, c);
}

void LabelCustomComponent::edit()
{
    label.showEditor();
}

bool LabelCustomComponent::returnKeyPressed()
{
    if (label.isBeingEdited())
        return false;
    label.showEditor();
    return true;
}

// ---- The button

void LabelCustomComponent::buttonClicked(juce::Button *)
{
    // The order matches the one that picked the button's text. A "view" button does nothing here.
    if (options & OPTION_CHOOSE)
        chooseFile();
    else if ((options & OPTION_EDIT) && !(options & OPTION_VIEW))
        editInWindow();
}

void LabelCustomComponent::chooseFile()
{
    long count = 0;
    t_fourcc *types = nullptr;
    char allocated = 0;
    table->getCellFileTypes(row, columnId, &count, &types, &allocated);
    std::string text;
    bool chosen = false;
    // A list with the folder type as its only entry asks for a folder instead of a file, and the
    // text becomes that folder's path.
    if (count == 1 && types && types[0] == k_folder) {
        short path = 0;
        char name[MAX_PATH_CHARS] = "";
        if (getfolder(&path) == 0 && path_topathname(path, "", name) == 0) {
            text = name;
            chosen = true;
        }
    } else {
        char name[MAX_FILENAME_CHARS] = "";
        short path = 0;
        t_fourcc type = 0;
        if (open_dialog(name, &path, &type, types, (short)(types ? count : 0)) == 0) {
            text = chosen_file_text(name, path, type);
            chosen = true;
        }
    }
    // The type list is freed only when the table says it was allocated, and only after the dialog
    // that reads it has closed.
    if (allocated && types)
        sysmem_freeptr(types);
    // Reported as an edit, so the choice reaches the client just as typed text does.
    if (chosen)
        label.setText(juce::String::fromUTF8(text.c_str()), true);
}

void LabelCustomComponent::editInWindow()
{
    auto edit = shell_seam().edittext;
    if (!edit || !table)
        return;
    char description[k_textsize];
    table->getCellDescription(row, columnId, description);
    char *answer = nullptr;
    juce::Component::SafePointer<juce::Component> self(this);
    const long ok = edit((void *)(juce::Component *)table, label.getText().toRawUTF8(), description, 0, &answer);
    // The cell may have gone while the window was open. The answer is freed below whether it was
    // used or not.
    if (ok == 1 && answer && self)
        label.setText(juce::String::fromUTF8(answer), true);
    if (answer)
        sysmem_freeptr(answer);
}

// ---- Unit and value menus

void LabelCustomComponent::mouseDown(const juce::MouseEvent &)
{
    if (table && (options & (OPTION_UNITS | OPTION_VALUEMENU)))
        unitOrValueMenu();
}

void LabelCustomComponent::unitOrValueMenu()
{
    table->notifyCellClicked(row, columnId);
    long count = 0;
    t_atom *units = nullptr;
    t_atom room[k_menuroom];
    const t_atom *items = nullptr;
    if (options & OPTION_UNITS) {
        table->getCellUnitSyms(row, columnId, &count, &units);
        items = units;
    } else {
        char *flags = nullptr;
        table->getCellMenu(row, columnId, &count, room, &flags);
        // The flags are not used here: every item of a value menu can be chosen.
        if (flags)
            sysmem_freeptr(flags);
        count = std::min(count, k_menuroom);
        items = room;
    }
    int id = 0;
    juce::Component::SafePointer<juce::Component> self(this);
    if (count > 0 && items) {
        juce::PopupMenu menu;
        // Item ids are the index plus 1, because the menu answers 0 when it is dismissed.
        for (long i = 0; i < count; i++)
            menu.addItem((int)i + 1, dataview_atomtext(1, &items[i]));
        // The menu opens under the cell, at the left of the unit: for a cell 200 wide, 120 pixels
        // in.
        const juce::Point<int> at = getScreenPosition() + juce::Point<int>(proportionOfWidth(0.6f), getHeight());
        id = tablecell_showmenu(menu, juce::PopupMenu::Options().withTargetScreenArea({at.x, at.y, 1, 1}));
    }
    // self is tested before table, since table is a member of the cell and can't be read once the
    // cell is gone.
    if (id > 0 && id <= count && self && table) {
        t_atom values[k_values];
        long n = k_values;
        if (table->getCellValues(row, columnId, &n, values) == 0 && n > 0) {
            n = std::min(n, k_values);
            juce::Component::SafePointer<DataViewComponent> owner(table);
            const int r = row, c = columnId;
            // Only the last value is replaced: choosing kHz for 440 and Hz sends 440 and kHz.
            values[n - 1] = items[id - 1];
            table->notifyBeginChange(r, c);
            table->setCellValues(r, c, n, values);
            if (owner)
                owner->notifyEndChange(r, c);
            // The cell may be gone after the client heard the change. If it is still there, it
            // shows what the client now holds, which may differ from the choice.
            if (self) {
                setState();
                repaint();
            }
        }
    }
    // Freed last, because items points into this memory in units mode and the chosen atom is read
    // from it above.
    if (units)
        sysmem_freeptr(units);
}

// Our table list box over the toolkit's: the keys it leaves, the cell and
// header column under the mouse, and the empty area below the rows, each
// handed to its model. The table component of a data view is its model.
#include "jpatcherlib/views/dataview/DataTableListBox.h"

namespace {

// The header's menu commands of the list (ids far from any column id).
constexpr int k_autosize_column = 0xf836743;
constexpr int k_autosize_all = 0xf836744;

} // namespace

// ---- The header

DataTableHeader::DataTableHeader(DataTableListBox &o) : owner(o) {}

void DataTableHeader::addColumnKept(const juce::String &name, int columnId, int width, int minimumWidth,
                                    int maximumWidth, int propertyFlags, int insertIndex)
{
    kept[columnId] = {propertyFlags, minimumWidth, maximumWidth};
    addColumn(name, columnId, width, minimumWidth, maximumWidth, propertyFlags, insertIndex);
}

void DataTableHeader::removeColumnKept(int columnId)
{
    kept.erase(columnId);
    removeColumn(columnId);
}

int DataTableHeader::getColumnFlags(int columnId) const
{
    auto k = kept.find(columnId);
    if (k == kept.end() || getIndexOfColumnId(columnId, false) < 0)
        return 0;
    int flags = k->second.flags & ~(visible | sortedForwards | sortedBackwards);
    if (isColumnVisible(columnId))
        flags |= visible;
    if (getSortColumnId() == columnId)
        flags |= isSortedForwards() ? sortedForwards : sortedBackwards;
    return flags;
}

int DataTableHeader::getColumnMinimumWidth(int columnId) const
{
    auto k = kept.find(columnId);
    return k == kept.end() ? 0 : k->second.minimumWidth;
}

int DataTableHeader::getColumnMaximumWidth(int columnId) const
{
    auto k = kept.find(columnId);
    return k == kept.end() ? 0 : k->second.maximumWidth;
}

// The toolkit offers no way to change a column once added: it is removed
// and added again at its index among all columns, as it was.
void DataTableHeader::readd(int columnId, const Kept &k)
{
    int index = getIndexOfColumnId(columnId, false);
    if (index < 0)
        return;
    juce::String name = getColumnName(columnId);
    int width = getColumnWidth(columnId);
    int flags = k.flags;
    removeColumn(columnId);
    kept[columnId] = k;
    addColumn(name, columnId, width, k.minimumWidth, k.maximumWidth, flags, index);
}

void DataTableHeader::setColumnFlags(int columnId, int flags, bool on)
{
    auto k = kept.find(columnId);
    if (k == kept.end())
        return;
    Kept now = {getColumnFlags(columnId), k->second.minimumWidth, k->second.maximumWidth};
    now.flags = on ? now.flags | flags : now.flags & ~flags;
    readd(columnId, now);
}

void DataTableHeader::setColumnWidthLimits(int columnId, int minimumWidth, int maximumWidth)
{
    if (!kept.count(columnId))
        return;
    readd(columnId, {getColumnFlags(columnId), minimumWidth, maximumWidth});
}

DataTableListBoxModel *DataTableHeader::hookModel() const
{
    return owner.getHookModel();
}

void DataTableHeader::addMenuItems(juce::PopupMenu &menu, int columnIdClicked)
{
    if (owner.isAutoSizeMenuOptionShown()) {
        menu.addItem(k_autosize_column, TRANS("Auto-size this column"), columnIdClicked != 0);
        menu.addItem(k_autosize_all, TRANS("Auto-size all columns"), getNumColumns(true) > 0);
        menu.addSeparator();
    }
    juce::TableHeaderComponent::addMenuItems(menu, columnIdClicked);
}

void DataTableHeader::reactToMenuItem(int menuReturnId, int columnIdClicked)
{
    if (menuReturnId == k_autosize_column)
        owner.autoSizeColumn(columnIdClicked);
    else if (menuReturnId == k_autosize_all)
        owner.autoSizeAllColumns();
    else
        juce::TableHeaderComponent::reactToMenuItem(menuReturnId, columnIdClicked);
}

void DataTableHeader::mouseEnter(const juce::MouseEvent &e)
{
    juce::TableHeaderComponent::mouseEnter(e);
    if (auto *m = hookModel())
        m->tableHeaderMouseEnter(this, getColumnIdAtX(e.x), e);
}

void DataTableHeader::mouseMove(const juce::MouseEvent &e)
{
    juce::TableHeaderComponent::mouseMove(e);
    if (auto *m = hookModel())
        m->tableHeaderMouseMove(this, getColumnIdAtX(e.x), e);
}

void DataTableHeader::mouseExit(const juce::MouseEvent &e)
{
    juce::TableHeaderComponent::mouseExit(e);
    if (auto *m = hookModel())
        m->tableHeaderMouseExit(this, getColumnIdAtX(e.x), e);
}

// ---- The cell under the mouse

// Follows the mouse over every row and cell component of the list: the rows
// are the toolkit's own components, so the list listens to all of them and
// works out the cell from the position.
class DataTableListBox::CellTracker : public juce::MouseListener {
public:
    explicit CellTracker(DataTableListBox &o) : owner(o) {}

    void mouseEnter(const juce::MouseEvent &e) override { follow(e); }
    void mouseMove(const juce::MouseEvent &e) override { follow(e); }
    void mouseDrag(const juce::MouseEvent &e) override { follow(e); }
    void mouseExit(const juce::MouseEvent &e) override
    {
        // Leaving one row for the next reports an exit first: only leaving
        // the rows altogether ends the cell.
        juce::MouseEvent local = e.getEventRelativeTo(&owner);
        auto *vp = owner.getViewport();
        if (vp && vp->getBounds().contains(local.getPosition()))
            return follow(e);
        leave(local);
    }

private:
    void follow(const juce::MouseEvent &e)
    {
        juce::MouseEvent local = e.getEventRelativeTo(&owner);
        int row = -1, col = 0;
        owner.cellAt(local.getPosition(), row, col);
        DataTableListBoxModel *m = owner.getHookModel();
        if (!m)
            return;
        if (row < 0 || col == 0)
            return leave(local);
        if (row == this->row && col == this->col) {
            m->mouseMovedInCell(row, col, local);
            return;
        }
        leave(local);
        this->row = row;
        this->col = col;
        m->mouseEnteredCell(row, col, local);
    }
    void leave(const juce::MouseEvent &local)
    {
        if (this->row < 0)
            return;
        int row = this->row, col = this->col;
        this->row = -1;
        this->col = 0;
        if (DataTableListBoxModel *m = owner.getHookModel())
            m->mouseExitedCell(row, col, local);
    }

    DataTableListBox &owner;
    int row = -1;
    int col = 0;
};

// ---- The list box

DataTableListBox::DataTableListBox(const juce::String &name, DataTableListBoxModel *model)
    : juce::TableListBox(name, model), hookModel(model), tracker(std::make_unique<CellTracker>(*this))
{
    setHeader(std::make_unique<DataTableHeader>(*this));
    // The model paints the area below the rows: the viewport must not cover
    // it with the list's own background.
    setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    if (auto *vp = getViewport())
        vp->addMouseListener(tracker.get(), true);
}

DataTableListBox::~DataTableListBox()
{
    if (auto *vp = getViewport())
        vp->removeMouseListener(tracker.get());
}

void DataTableListBox::cellAt(juce::Point<int> p, int &row, int &columnId) const
{
    row = -1;
    columnId = 0;
    auto *vp = getViewport();
    if (!vp || !vp->getBounds().contains(p))
        return;
    row = getRowContainingPosition(p.x, p.y);
    if (row >= (hookModel ? hookModel->getNumRows() : 0))
        row = -1;
    const juce::TableHeaderComponent &h = getHeader();
    columnId = h.getColumnIdAtX(p.x - h.getX());
}

bool DataTableListBox::keyPressed(const juce::KeyPress &key)
{
    if (hookModel && hookModel->ignoreAllKeyPresses())
        return false;
    if (juce::TableListBox::keyPressed(key))
        return true;
    return hookModel && hookModel->otherKeyPressed(key, getLastRowSelected());
}

void DataTableListBox::paint(juce::Graphics &g)
{
    juce::TableListBox::paint(g);
    auto *vp = getViewport();
    if (!hookModel || !vp)
        return;
    juce::Graphics::ScopedSaveState saved(g);
    g.setOrigin(vp->getPosition());
    hookModel->paintBackground(g, vp->getViewPositionX(), vp->getViewPositionY(), vp->getMaximumVisibleWidth(),
                               vp->getMaximumVisibleHeight());
}

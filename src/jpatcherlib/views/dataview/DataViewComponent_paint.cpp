// The table component's painting, which the list box calls while it paints:
// row bands (selection, alternating and per-cell colours, gradients, row
// insets with their white lines), the text or client painting of cells
// without a cell component, the grid, and the stripes of the empty area.
// Colours come from the model and its client. Main thread.
#include "jpatcherlib/views/dataview/DataViewComponent.h"

#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/views/view/ZoomController.h"
#include "jpatcherlib/views/view/patcherview_jgraphics.h"

namespace {

// Draws the table from back to front: a band behind a row, then a cell's content over it, and
// separately the striped area that has no rows. The drawing methods ask the model for colours at
// the moment of painting, so nothing about them is kept here. A cell goes either to the client,
// when its column names a paint message, or to the plain text drawing. The client and text
// routines take only a graphics context and a cell's place and size, which lets cell components
// paint through them too.
const juce::Colour k_grid = juce::Colours::black.withAlpha(0.2f);

juce::Colour colour_of(const t_jrgba &c)
{
    return juce_color_from_jrgba(&c);
}

juce::Colour row_colour(t_jdataview *dv, void *row, long odd)
{
    t_jrgba c;
    jdataview_getrowcolor(dv, row, odd, &c);
    return colour_of(c);
}

// A vertical gradient from the model's first row colour at y 0 to its
// second at y = height.
juce::ColourGradient row_gradient(t_jdataview *dv, int height)
{
    return juce::ColourGradient(row_colour(dv, nullptr, 0), 0, 0, row_colour(dv, nullptr, 1), 0, (float)height,
                                false);
}

// The white lines of row insets across a stretch of the row.
void inset_lines(juce::Graphics &g, int x, int width, int height, long top, long bottom)
{
    // An inset of any size gets a line one pixel high at the row's outer edge. With a top inset of
    // 3 the line is at y 0 and the band starts at y 3.
    g.setColour(juce::Colours::white);
    if (top)
        g.fillRect(x, 0, width, 1);
    if (bottom)
        g.fillRect(x, height - 1, width, 1);
}

} // namespace

void DataViewComponent::paintRowBackground(juce::Graphics &g, int row, int width, int height, bool selected)
{
    (void)width;
    if (!model)
        return;
    void *r = rowAt(row);
    juce::Rectangle<int> clip = g.getClipBounds();
    long top = 0, bottom = 0;
    jdataview_getrowinset(model, &top, &bottom);
    // The insets come off the band's height: a row 20 high with insets of 1 and 1 gets a band from
    // y 1, 18 high.
    juce::Rectangle<int> band(clip.getX(), (int)top, clip.getWidth(), height - (int)top - (int)bottom);
    // When the model has a custom selection colour, a selected row falls through to the ordinary
    // row colours below.
    if (selected && !jdataview_getcustomselectcolor(model)) {
        t_jrgba s;
        jdataview_getselectcolor(model, &s);
        juce::Colour c = colour_of(s);
        if (jdataview_getusegradient(model))
            g.setGradientFill(juce::ColourGradient(c.brighter(0.5f), 0, 0, c, 0, (float)height, false));
        else
            g.setColour(c);
        g.fillRect(band);
        return;
    }
    long odd = row & 1;
    if (jdataview_colorbycell(model) && table) {
        const juce::TableHeaderComponent &h = table->getHeader();
        int end = 0;
        // The header answers id 0 past its last visible column, which ends the loop. The index
        // counts visible columns only, as getColumnPosition expects.
        for (int i = 0;; i++) {
            int id = h.getColumnIdOfIndex(i, true);
            if (!id)
                break;
            juce::Rectangle<int> column = h.getColumnPosition(i);
            t_jrgba c;
            jdataview_getcellcolor(model, columnName(id), r, odd, &c);
            g.setColour(colour_of(c));
            g.fillRect(column.getX(), band.getY(), column.getWidth(), band.getHeight());
            inset_lines(g, column.getX(), column.getWidth(), height, top, bottom);
            end = column.getRight();
        }
        // The stretch right of the last column takes the row's own colour. With no visible column,
        // end is still 0 and the stretch starts at the left edge.
        g.setColour(row_colour(model, r, odd));
        g.fillRect(end, band.getY(), clip.getWidth() - end, band.getHeight());
        inset_lines(g, end, clip.getWidth() - end, height, top, bottom);
        return;
    }
    // The gradient is made without a row, so it is the same for odd and even rows.
    if (jdataview_getusegradient(model))
        g.setGradientFill(row_gradient(model, height));
    else
        g.setColour(row_colour(model, r, odd));
    g.fillRect(band);
    inset_lines(g, clip.getX(), clip.getWidth(), height, top, bottom);
}

void DataViewComponent::paintCell(juce::Graphics &g, int row, int columnId, int width, int height, bool selected)
{
    if (!model)
        return;
    t_jcolumn *c = jdataview_id2column(model, columnId);
    // An id without a column gives no message, so such a cell takes the text path.
    if (t_symbol *msg = c ? jcolumn_getcustompaint(c) : nullptr) {
        customPaint(msg, g, row, columnId, width, height, selected);
    } else {
        char text[2048];
        text[0] = 0;
        if (getCellText(row, columnId, text, sizeof text) == 0)
            drawCellText(g, getCellTextColour(row, columnId), text, getCellIndent(row, columnId), width, height,
                         getCellTextStyle(row, columnId));
    }
    // Drawn last, so that the line at the cell's right edge lies over whatever the cell painted.
    if (jdataview_getdrawgrid(model)) {
        g.setColour(k_grid);
        g.fillRect(width - 1, 0, 1, height);
    }
}

void DataViewComponent::doPaintCell(juce::Graphics &g, int row, int columnId, int width, int height)
{
    paintCell(g, row, columnId, width, height, table && table->isRowSelected(row));
}

void DataViewComponent::customPaint(t_symbol *msg, juce::Graphics &g, int row, int columnId, int width, int height,
                                    bool selected)
{
    ZoomController *zoom = getZoomController();
    juce::AffineTransform transform = zoom ? zoom->getTransformForPaint() : juce::AffineTransform();
    t_jgraphics *context = jgraphics_create_internal(g, transform, width, height);
    if (!context)
        return;
    // The view holds the context only while the client paints. It is cleared before the context is
    // destroyed, else the view would keep a dangling pointer.
    patcherview_set_jgraphics(patcherView, context);
    jdataview_clientpaintcell(model, msg, patcherView, columnId, row, width, height, selected ? 1 : 0);
    patcherview_set_jgraphics(patcherView, nullptr);
    jgraphics_destroy(context);
}

void DataViewComponent::drawCellText(juce::Graphics &g, juce::Colour colour, const char *text, double x,
                                     double width, double height, int style)
{
    juce::Font f = font;
    // A style of 0 keeps the table font's own style; any other replaces its flags.
    if (style)
        f.setStyleFlags(style);
    g.setColour(colour);
    g.setFont(f);
    g.drawText(juce::String::fromUTF8(text), juce::Rectangle<int>((int)(4.0 + x), 0, (int)(width - 4.0), (int)height),
               juce::Justification::centredLeft, true);
}

void DataViewComponent::paintBackground(juce::Graphics &g, int x, int, int width, int height)
{
    if (!model)
        return;
    g.reduceClipRegion(0, 0, width, height);
    // The row count field stays 0 unless set: the stripes start at the top,
    // under the rows, which paint over them.
    int y0 = (int)(rowCount * rowHeight);
    bool gradient = jdataview_getusegradient(model) != 0;
    if (gradient)
        g.setGradientFill(row_gradient(model, (int)rowHeight));
    long odd = rowCount & 1;
    // A row height of 0 must not enter the loop, as y would never advance.
    for (int y = y0; y <= height && rowHeight > 0; y = (int)(y + rowHeight), odd ^= 1) {
        if (!gradient)
            g.setColour(row_colour(model, nullptr, odd));
        g.fillRect(0, y, width, (int)rowHeight);
    }
    if (!jdataview_getdrawgrid(model) || !table)
        return;
    const juce::TableHeaderComponent &h = table->getHeader();
    g.setColour(k_grid);
    for (int i = 0; i < h.getNumColumns(true); i++) {
        juce::Rectangle<int> column = h.getColumnPosition(i);
        // Header positions are shifted by the scroll offset x: a column ending at 300 with x 50
        // gets its line at 249.
        int right = column.getRight() - x;
        if (right < width)
            g.fillRect(right - 1, y0, 1, height - y0);
    }
}

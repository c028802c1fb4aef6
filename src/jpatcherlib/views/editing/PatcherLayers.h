// The components inside an editing view's scrolling viewport (C++ only, for
// the program's own views; not in the plug-in table): the content component
// the viewport scrolls, which paints the patcher's background, device area,
// grid and empty-patcher hint and hands events to the editing component;
// the 65,536-pixel world that holds the layers; and the layers, each of
// which can keep its painted subtree in an image of the visible area so
// that scrolling repaints only the uncovered strips. Main thread.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherComponent;

class PatcherContentComponent : public juce::Component {
public:
    // The content of owner's view (not owned); asks for keyboard focus.
    explicit PatcherContentComponent(PatcherComponent *owner);
    // Deletes the children.
    ~PatcherContentComponent() override;

    PatcherComponent *getPatcherComponent() const { return owner; }

    // Brings the grid tile up to date with the patcher's "gridsize", the
    // zoom, the view's "grid" and the editing colour.
    void makeGridBrushImageCurrent();
    // The grid tile, invalid when there is no grid.
    const juce::Image &getGridBrushImage() const { return gridImage; }
    // The zoomed cell size the tile holds; 0 when there is no grid.
    double getCellWidth() const { return cellWidth; }
    double getCellHeight() const { return cellHeight; }
    // The tile's whole-pixel size less the exact size of its cells.
    double getCorrectionX() const { return correctionX; }
    double getCorrectionY() const { return correctionY; }

    // A traverser that lands on no box when focus enters the view.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void paint(juce::Graphics &g) override;
    // The rubber band and the frame of a drop onto the view, over the boxes.
    void paintOverChildren(juce::Graphics &g) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    // Keys go to the editing component (keyPressedFromContentComponent,
    // keyStateChangedFromContentComponent).
    bool keyPressed(const juce::KeyPress &key) override;
    bool keyStateChanged(bool isKeyDown) override;

private:
    void paintLocked(juce::Graphics &g);
    void paintUnlocked(juce::Graphics &g);
    juce::Rectangle<int> deviceArea(bool &shown);
    void paintGrid(juce::Graphics &g, juce::Point<int> origin);
    void paintDots(juce::Graphics &g, juce::Rectangle<int> visible, int ax, const std::vector<int> &rows);
    void paintEmptyHint(juce::Graphics &g, juce::Colour editing);

    PatcherComponent *owner;
    juce::Image gridImage;
    double cellWidth = 0, cellHeight = 0;
    double correctionX = 0, correctionY = 0;
    juce::Colour imageColour = juce::Colours::white;
    bool gridLines = false;
    std::vector<int> dotRows;   // the rows of a dot tile that hold dots
    std::vector<std::pair<int, int>> dotColumns;   // its runs of columns that hold dots: first, count
    juce::Colour dotColour;
};

// The keyboard focus order of a view: entering the view focuses no box; in
// a locked view Tab walks from a box to the box its "nextfocus" names (by
// scripting name, else box id), Shift-Tab to its "prevfocus"; otherwise the
// focus goes back to the content component (the editing component itself,
// going back).
class PatcherKeyboardFocusTraverser : public juce::KeyboardFocusTraverser {
public:
    // A traverser for owner's view (not owned).
    explicit PatcherKeyboardFocusTraverser(PatcherComponent *owner_) : owner(owner_) {}
    PatcherComponent *getPatcherComponent() const { return owner; }
    // No component.
    juce::Component *getDefaultComponent(juce::Component *) override { return nullptr; }
    juce::Component *getNextComponent(juce::Component *current) override;
    juce::Component *getPreviousComponent(juce::Component *current) override;

private:
    PatcherComponent *owner;
};

// The square of 65,536 pixels that holds the layers; takes no clicks itself.
class PatcherWorldComponent : public juce::Component {
public:
    PatcherWorldComponent();
    // Deletes the children.
    ~PatcherWorldComponent() override;
};

class PatcherLayerComponent : public juce::Component {
public:
    // A full-world layer of owner's view (not owned), unbuffered.
    explicit PatcherLayerComponent(PatcherComponent *owner);
    // Deletes the children, then drops the image.
    ~PatcherLayerComponent() override;

    // Turns painting through an image on or off; a change drops the image.
    void setBufferComponentAndChildrenToImage(bool on);
    bool getBufferComponentAndChildrenToImage() const { return buffered; }
    // While on, a buffered layer paints its children straight wherever that
    // costs less than copying its image there: the toolkit blends every
    // pixel of the image it copies, which for a view of short cords costs
    // more than stroking the cords again.
    void setPaintsStraightWhenCheaper(bool on) { weighsImage = on; }
    // Drops the image and forgets the last positions (the zoom stays).
    void invalidateBufferedImage();
    // The image of the visible area as last painted (invalid when none).
    const juce::Image &getBufferedImage() const { return image; }
    // The image pixels the last buffered paint cleared and repainted, to
    // measure how much a scroll or a change costs.
    const juce::RectangleList<int> &getLastRepaintedRegion() const { return lastRepainted; }
    // Asks the toolkit to repaint what the layer gathered while its owner
    // batched repaints, and forgets it.
    void repaintGathered();
    // What it gathered so far: at most a few rectangles.
    const std::vector<juce::Rectangle<int>> &getGathered() const { return gathered; }

private:
    class Buffer;
    friend class Buffer;
    void paintBuffered(juce::Graphics &g);
    bool changedMostOfTheImage(juce::Graphics &g, juce::Point<int> imageOrigin) const;
    bool straightCostsLess(juce::Graphics &g, juce::Rectangle<int> visible) const;
    long long childrenCost(juce::Rectangle<int> area, long long enough) const;
    void paintStraight(juce::Graphics &g);
    juce::RectangleList<int> regionToRepaint(juce::Graphics &g, int dx, int dy, juce::Point<int> imageOrigin);

    PatcherComponent *owner;
    bool buffered = false;
    bool weighsImage = false;
    juce::Image image;
    int lastViewX = 0, lastViewY = 0;
    int lastOriginX = 0, lastOriginY = 0;
    double lastZoom = 0.0;
    bool dirty = true;
    bool fullClear = false;
    float opacity = 1.0f;
    juce::RectangleList<int> invalidated;   // what the image does not hold yet
    juce::RectangleList<int> changed;       // what the children invalidated since the last paint
    juce::RectangleList<int> lastRepainted;
    // Repaints asked while the owner batches them, merged into a few
    // rectangles: a box moved alone keeps a rectangle of its own, many boxes
    // moved together share the nearest ones.
    std::vector<juce::Rectangle<int>> gathered;
    void gather(juce::Rectangle<int> area);
};

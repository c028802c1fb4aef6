// The component that shows one box in one editing view (C++ only, for the
// program's own views; not in the plug-in table). Its owner makes one per
// box and view, places it in canvas coordinates through the view's zoom
// controller, forwards the box notifications to its notify_* operations and
// deletes it with the box. It reaches 3 canvas units beyond the box on every
// side and paints, in this order: background (with border and ports first
// when locked without "drawinlast") from the cached layer "#bglayer", the
// file-drag ring, the class's "paint", the children, the class's
// "paintoverchildren", otherwise border and ports from "#framelayer", then
// the editing-focus and drag-hover rings, the annotation mark and the
// selection fill. Mouse, key and text editing come with the view's events.
// A component without children, buffering or opaque siblings paints
// unclipped, sparing the toolkit's clip and its pass over the later siblings
// for each box; it then keeps its drawing inside its bounds itself and
// skips paints the clip does not reach, as the toolkit would. A paint makes
// its drawing context only when something draws with it (the class, or
// rings and marks): its own layers are copied straight onto the toolkit's
// Graphics. Main thread.
#pragma once

#include "jpatcherlib/views/SelectableComponent.h"

#include "core/kernel/containers/hashtab.h"
#include "jpatcherlib/graphics/jgraphics_types.h"
#include "jpatcherlib/patcher/box/jbox.h"

class BoxComponentOwner;
struct t_boxlayer;

class BoxComponent : public SelectableComponent {
public:
    // The component property, set to true, that marks every box component.
    static constexpr const char *PROP_BOXCOMPONENT = "BoxComponent";
    // The property, set to true, of a parent that has held an opaque box
    // component: the toolkit keeps the earlier children's painting out of an
    // opaque child's bounds only for children it clips, so its box
    // components paint clipped from then on.
    static constexpr const char *PROP_HOLDSOPAQUEBOX = "holdsOpaqueBox";

    // A component for the box in the owner's view (neither owned), with the
    // owner's lock state applied.
    BoxComponent(BoxComponentOwner *owner, t_jbox *box);
    // Frees the layers and tells the class "freepatcherview".
    ~BoxComponent() override;

    // The canvas margin round the box: 3.
    static double getMargin() { return 3.0; }
    // The box rectangle for the view grown by the margin.
    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;

    t_jbox *getBox() const { return box; }
    t_object *getObject() override { return (t_object *)box; }
    // The symbol "box".
    t_symbol *getType() override;
    // True: selecting waits for in-box editing, which comes later.
    bool canSelect() override { return true; }
    BoxComponentOwner *getPatcherComponent() const { return owner; }

    // ---- Layers of this component (made at the view's zoom).
    // The named layer; made when missing and create is set, else null.
    t_boxlayer *getLayer(t_symbol *name, bool create);
    // Marks the layer invalid; 0, or -1 without such a layer.
    t_err invalidateLayer(t_symbol *name);
    // Marks every layer invalid (on every zoom change).
    void invalidateAllLayers();
    // Deletes the layer; -1 without a layer table.
    t_err removeLayer(t_symbol *name);

    // ---- Repainting.
    // Invalidates "#bglayer".
    void invalidateBG();
    // Invalidates "#framelayer", then "#bglayer".
    void invalidateFrame();
    // Invalidates "#bglayer" when the body colour or corner changed since.
    void invalidateBGIfChanged(const t_jboxdrawparams &params);
    // invalidateFrame when the border colour, thickness or corner changed.
    void invalidateFrameIfChanged(const t_jboxdrawparams &params);
    // True for a visible border: thickness and colour alpha above 0.
    static bool shouldCacheFrameToLayer(const t_jboxdrawparams &params);
    // Repaints the component inset by the margin plus inset canvas units.
    void repaintCanvasInset(double inset);
    // Shows or hides the ring of a file drag the box accepts.
    void setFileDragHighlight(bool on);

    // ---- Painting (through the zoomable base).
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    void paintOverChildren(juce::Graphics &g, const juce::AffineTransform &transform) override;
    // Border, inlets and outlets into the context, in box coordinates.
    void paintFrame(t_jgraphics *g, const t_jboxdrawparams &params);

    // ---- What the box class hosts inside the box.
    // Replaces the contained component (owned; null only removes).
    void setContainedComponent(juce::Component *c);
    juce::Component *getContainedComponent() const { return containedComponent; }

    void resized() override;
    void moved() override;
    void parentHierarchyChanged() override;
    void childrenChanged() override;

    // ---- Box notifications forwarded by the owner.
    void notify_rect();
    void notify_presentation_rect();
    void notify_presentation();
    void notify_locked(bool locked);
    void notify_canhilite(bool locked);

private:
    struct PaintSetup;
    PaintSetup beginPaint(juce::Graphics &g, const juce::AffineTransform &transform);
    t_jgraphics *context(PaintSetup &s);
    void endPaint(PaintSetup &s);
    void callClassDrawing(PaintSetup &s, t_symbol *selector);
    void paintCachedFrame(PaintSetup &s, t_symbol *layer, bool body, bool frame);
    void paintFrame(t_jgraphics *g, const t_jboxdrawparams &params, const t_rect &r, bool locked, bool presentation);
    void paintSelection(PaintSetup &s);
    bool paintsHere(juce::Graphics &g) const;
    void keepInside(PaintSetup &s);
    // The box rectangle for the view in the mode given (presentation or
    // not), as read when the component was last placed or told of a change
    // of the box's rectangles or presentation: every paint reads it.
    t_rect rectForView(t_object *view, bool presentation);
    void forgetRectForView();
    void updatePaintClipping();
    void placeContainedComponent();

    BoxComponentOwner *owner;
    t_jbox *box;
    juce::Component *containedComponent = nullptr;
    bool containedInterceptsClicks = false;
    bool containedInterceptsChildClicks = false;
    bool fileDragHighlight = false;
    t_hashtab *layers = nullptr;
    t_jboxdrawparams bgParams{};
    t_jboxdrawparams frameParams{};
    t_rect viewRect{};                 // rectForView's, valid while viewRectKnown
    bool viewRectKnown = false;
    bool viewRectPresentation = false;
    t_jpath *selectionPath = nullptr;
    double selectionPathBorder = 0;
    double selectionPathCorner = 0;
    double selectionPathWidth = 0;
    double selectionPathHeight = 0;
};

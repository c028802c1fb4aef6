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
// Main thread.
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
    // False while its text is being edited.
    bool canSelect() override;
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
    // A point hits the box when its class says so for the view
    // (jbox_hittest); only where the component takes clicks, unless the
    // special hit-test mode is on.
    bool hitTest(int x, int y) override;
    // While on (the tooltip window's search), boxes are hit whether or not
    // they take clicks. Process-wide.
    static void setSpecialHitTestMode(bool on);

    // ---- Box notifications forwarded by the owner.
    void notify_rect();
    void notify_presentation_rect();
    void notify_presentation();
    void notify_locked(bool locked);
    void notify_canhilite(bool locked);

private:
    struct PaintSetup;
    PaintSetup beginPaint(juce::Graphics &g, const juce::AffineTransform &transform);
    void endPaint(PaintSetup &s);
    void callClassDrawing(PaintSetup &s, juce::Graphics &g, t_symbol *selector);
    void paintCachedFrame(PaintSetup &s, t_symbol *layer, bool body, bool frame);
    void paintSelection(PaintSetup &s);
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
    t_jpath *selectionPath = nullptr;
    double selectionPathBorder = 0;
    double selectionPathCorner = 0;
    double selectionPathWidth = 0;
    double selectionPathHeight = 0;
};

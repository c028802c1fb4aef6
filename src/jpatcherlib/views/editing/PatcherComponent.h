// The editing component of a patcher view (C++ only, for the program's own
// views; not in the plug-in table). The view object makes one per view and
// owns it. It owns a scrolling viewport over a content component holding a
// world of 65,536 pixels square, canvas (0, 0) at world (32768, 32768), in
// which six layers carry, bottom to top, the background boxes, the other
// boxes, the cords, the tools, the patching tools and the presentation
// tools. It keeps one box component per box, in its layer in the patcher's
// drawing order, keeps the scrollable area fitted to the content (once per
// burst of changes), converts between canvas, world, component and screen
// pixels, scrolls, zooms, takes snapshots and answers the patcher's
// notifications that the view hands it. Main thread.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/base/types.h"
#include "core/sched/qelem.h"
#include "jpatcherlib/patcher/geometry.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/BoxComponent.h"
#include "jpatcherlib/views/BoxComponentOwner.h"
#include "jpatcherlib/views/ZoomController.h"
#include "jpatcherlib/views/editing/PatcherLayers.h"
#include "jpatcherlib/views/editing/PatcherViewport.h"
#include "jpatcherlib/views/editing/SelectedComponentSet.h"

class PatcherComponent : public juce::Component, public BoxComponentOwner {
public:
    // The component property that marks selected components.
    static constexpr const char *PROP_SELECTED = SelectableComponent::PROP_SELECTED;
    // Fade time of boxes that go, in milliseconds (preference
    // "patcher_boxfadetime").
    static int s_boxfadetime;
    // Duration of animated scrolling, in milliseconds (preference
    // "patcher_scrollanimatetime").
    static int s_scrollanimatetime;
    // The fill of selected boxes and the colours of assistance bubbles
    // (preferences "box_selectioncolor", "assistance_bgcolor",
    // "assistance_textcolor").
    static juce::Colour s_box_selectioncolor;
    static juce::Colour s_assistance_bgcolor;
    static juce::Colour s_assistance_textcolor;
    // Defines the five preferences above on the zun object, once per process
    // (the first editing component does), each taking over the value the
    // preferences file held.
    static void definePreferences();

    // The editing component of view (not owned) showing patcher; makes no
    // box components (the view sends "newobject" for each box it shows).
    PatcherComponent(t_jpatcher *patcher, t_object *view);
    // Deletes the box components, the layers and the viewport.
    ~PatcherComponent() override;
    PatcherComponent(const PatcherComponent &) = delete;
    PatcherComponent &operator=(const PatcherComponent &) = delete;

    // ---- What it shows and holds.
    t_jpatcher *getPatcher() const { return patcher; }
    t_object *getPatcherView() override { return view; }
    ZoomController *getZoomController() override { return zoom.get(); }
    double getZoomFactor() const { return zoom->getZoomFactor(); }
    PatcherViewport *getViewport() const { return viewport.get(); }
    PatcherContentComponent *getPatcherContentComponent() const { return content.get(); }
    PatcherWorldComponent *getWorldComponent() const { return world; }
    PatcherLayerComponent *getForegroundLayer() const { return foreground; }
    PatcherLayerComponent *getBackgroundLayer() const { return background; }
    PatcherLayerComponent *getCordsLayer() const { return cords; }
    PatcherLayerComponent *getToolsLayer() const { return tools; }
    PatcherLayerComponent *getPatchingToolsLayer() const { return patchingTools; }
    PatcherLayerComponent *getPresentationToolsLayer() const { return presentationTools; }
    // The box's component in this view, or null.
    BoxComponent *boxComponentFromBox(t_jbox *box) const;
    // The box components in creation order.
    const std::vector<BoxComponent *> &getBoxComponents() const { return boxComponents; }
    // The patcher of a content component of an editing view, else null.
    static t_jpatcher *patcherFromContentComponent(juce::Component *c);

    // ---- State of the view.
    // The view's "locked".
    bool getLocked() const;
    // The view's "presentation".
    bool getPresentation() const;
    // The view's "unlockedinteraction".
    bool getUnlockedInteraction() const;
    // "bgcolor" when locked, "editing_bgcolor" unlocked (white unreadable).
    juce::Colour getCurrentBackgroundColour() const;
    BoxComponent *getCurrentEditBox() override { return editBox; }
    juce::Colour getBoxSelectionColour() override;
    // True only while a snapshot is taken.
    bool getForcePaintBackground() const { return forcePaintBackground; }
    // Set while boxes are moved or sized: bounds updates wait.
    void setMovingOrSizing(bool on) { movingOrSizing = on; }
    // The rubber band the pointer drags, in world pixels, and whether it
    // shows; the content component draws it over the boxes.
    void setRubberBand(bool shown, juce::Rectangle<int> worldRect);
    bool getRubberBandShown() const { return rubberBandShown; }
    juce::Rectangle<int> getRubberBand() const { return rubberBand; }
    // Whether a drag and drop onto the view is under way (framed).
    void setDragAndDropActive(bool on);
    bool getDragAndDropActive() const { return dragAndDropActive; }

    // ---- The selections: box components and cord components.
    SelectedComponentSet &getSelectedBoxSet() { return selectedBoxes; }
    SelectedComponentSet &getSelectedLineSet() { return selectedLines; }
    long boxselectcount() const { return selectedBoxes.getNumSelected(); }
    long lineselectcount() const { return selectedLines.getNumSelected(); }
    // The selected boxes (cords) as object atoms (SelectedComponentSet::
    // getSelectedObjects); the cords with no extra atoms.
    t_err getSelectedBoxes(long *count, t_atom **atoms, long leading, long trailing);
    t_err getSelectedLines(long *count, t_atom **atoms);
    // Replaces the box (cord) selection by what the atoms designate.
    t_err setSelectedBoxes(long count, const t_atom *atoms);
    t_err setSelectedLines(long count, const t_atom *atoms);
    // Fits both selections to the view's lock and presentation.
    void updateSelectionForView();
    // Deselects every box and cord.
    void clearSelection();

    // ---- Coordinates.
    void worldToCanvas(int x, int y, double &cx, double &cy) const;
    void canvasToWorld(double cx, double cy, int &x, int &y) const;
    void componentPositionToCanvas(const juce::Component *c, int x, int y, double &cx, double &cy) const;
    void canvasToComponentPosition(const juce::Component *c, double cx, double cy, int &x, int &y) const;
    void screenToWorld(int x, int y, int &wx, int &wy) const;
    void worldToScreen(int wx, int wy, int &x, int &y) const;
    void canvasToScreen(double cx, double cy, int &x, int &y) const;
    void screenToCanvas(int x, int y, double &cx, double &cy) const;
    // The canvas rectangle the viewport shows (its target while scrolling).
    t_rect getVisibleCanvasRect() const;

    // ---- Bounds, scrolling and zoom.
    // Deferred: one update for every burst of requests; else at once.
    void updateBounds(bool deferred);
    // Fits the content area to the boxes, the view and "minimumviewspan";
    // nothing while boxes are moved or sized.
    void doUpdateBounds();
    // How many times the bounds were recomputed (to measure bursts).
    long getBoundsUpdateCount() const { return boundsUpdates; }
    // Makes the canvas point the top-left corner of the visible area.
    void scrollViewportTo(const t_pt *point, bool animate);
    // Scrolls the least that shows the canvas rectangle.
    void scrollViewportToShow(const t_rect *rect, bool animate);
    // Zooms, keeping the selection's centre or the visible centre in view;
    // factors within 0.01 of 1 become 1.
    void ZoomTo(double factor);

    // ---- Images.
    // A new image of the content, or of the canvas rectangle when it has a
    // width and height above 0 (null: the whole content).
    juce::Image createPatcherSnapshot(const t_rect *rect);
    // Drops the cached images of the view (when it is hidden).
    void freeCachedImages();

    // ---- Notifications the view hands over (key and object as received).
    void boxnotify(t_symbol *key, t_jbox *box);
    void patchernotify(t_symbol *key);
    // Cord notifications: until cords have components, the keys that change
    // the area ("newobject", "free", "hidden") ask for the bounds update.
    void linenotify(t_symbol *key, t_object *cord);
    // "viewspan": the bounds at once (the view shows or is set up).
    void patcherviewnotify_viewspan() { doUpdateBounds(); }
    // The view's "presentation" changed: the selections are fitted and the
    // component repainted.
    void patcherviewnotify_presentation();

    void paint(juce::Graphics &g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void makeLayers();
    void boxnotify_newobject(t_jbox *box);
    void boxnotify_free(t_jbox *box, BoxComponent *c);
    void boxnotify_zorder(t_jbox *box, BoxComponent *c);
    void boxnotify_hidden(t_jbox *box, BoxComponent *c);
    void boxnotify_presentation(t_jbox *box, BoxComponent *c);
    void boxnotify_ignoreclick(t_jbox *box, BoxComponent *c);
    void boxnotify_redrawcontents(t_jbox *box, BoxComponent *c);
    void boxnotify_opaque(t_jbox *box, BoxComponent *c);
    void boxnotify_useimagebuffer(t_jbox *box, BoxComponent *c);
    void patchernotify_bglocked();
    juce::Point<int> contentPositionOfCanvas(double cx, double cy) const;
    static void updateBoundsForPatcherComponent(PatcherComponent *x);

    t_jpatcher *patcher;
    t_object *view;
    std::unique_ptr<PatcherContentComponent> content;
    // The world and layers belong to their parents, which delete their
    // children.
    PatcherWorldComponent *world = nullptr;
    PatcherLayerComponent *background = nullptr;
    PatcherLayerComponent *foreground = nullptr;
    PatcherLayerComponent *cords = nullptr;
    PatcherLayerComponent *tools = nullptr;
    PatcherLayerComponent *patchingTools = nullptr;
    PatcherLayerComponent *presentationTools = nullptr;
    std::unique_ptr<ZoomController> zoom;
    std::unique_ptr<PatcherViewport> viewport;
    std::unordered_map<t_jbox *, std::unique_ptr<BoxComponent>> boxTable;
    std::vector<BoxComponent *> boxComponents;        // in creation order
    SelectedComponentSet selectedBoxes;
    SelectedComponentSet selectedLines;
    BoxComponent *editBox = nullptr;
    t_qelem *boundsQelem = nullptr;
    long boundsUpdates = 0;
    bool movingOrSizing = false;
    bool forcePaintBackground = false;
    bool rubberBandShown = false;
    juce::Rectangle<int> rubberBand;
    bool dragAndDropActive = false;
};

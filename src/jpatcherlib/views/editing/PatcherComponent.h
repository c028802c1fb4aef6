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
#include "jpatcherlib/views/editing/PatchlineComponent.h"
#include "jpatcherlib/views/editing/SelectedComponentSet.h"
#include "jpatcherlib/views/jkeys_toolkit.h"

// What a point of the view hits: the codes the pointer handling, cord
// creation, moving and sizing share (the index that goes with each is the
// inlet, outlet, sizing mode or segment number).
enum _HitTestResult : long {
    HITTEST_NOTHING = 0,
    HITTEST_BOX = 1,
    HITTEST_INLET = 2,
    HITTEST_OUTLET = 3,
    HITTEST_SIZINGHANDLE = 4,
    HITTEST_PATCHLINE = 5,
};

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
    // The cord's component in this view, or null.
    PatchlineComponent *PatchlineComponentFromPatchline(t_jpatchline *cord) const;
    // The cord components in creation order.
    const std::vector<PatchlineComponent *> &getLineComponents() const { return lineComponents; }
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
    // Cord notifications: components made, shown, hidden, repainted,
    // badged, pulsed and deleted with their cords.
    void linenotify(t_symbol *key, t_object *cord);
    // "viewspan": the bounds at once (the view shows or is set up).
    void patcherviewnotify_viewspan() { doUpdateBounds(); }
    // The view's "presentation" changed: the visibility pass, animated.
    void patcherviewnotify_presentation();
    // The view's "locked" changed: what the press, drag or edit under way
    // was doing ends, every box is told, and the visibility pass runs.
    void patcherviewnotify_locked();

    // ---- Lock, presentation and layer visibility (PatcherComponent_visibility.cpp).
    // Shows and hides boxes, cords and tool layers for the view's lock and
    // presentation, fading them over the fade time (with animate: the
    // patcher's "boxanimatetime", seven times longer with Shift held), and
    // keeps the canvas point at the top-left of the view there.
    void updateVisibilityOfContent(bool animate, bool updateBounds);
    // The cords layer paints through an image exactly when the view is not
    // in presentation and some cord component would show.
    void updateWhetherCordsLayerIsBufferedToImage();
    // The background layer shows and the foreground layer shows (always).
    bool getBackgroundVisible() const { return true; }
    bool getForegroundVisible() const { return true; }
    // The fade time of the last visibility pass, in milliseconds.
    int getLastFadeTime() const { return lastFadeTime; }

    // ---- Editing commands (PatcherComponent_commands.cpp). Each acts on
    // the text of the box being edited; else, in a locked view, on the box
    // that has the focus, sent "bcut", "bcopy", "bpaste" or "bclear" with
    // the view; else on the selection through the patcher's edit
    // controller, each change one undoable step.
    void menu_cut();
    // The selected boxes and the cords among them as JSON patcher text,
    // compressed when asked.
    void menu_copy(bool compressed);
    // Pastes at the controller's running offset (15 further for each paste)
    // and selects the new boxes here.
    void menu_paste();
    void menu_clear();
    // Duplicates the selected boxes; copies of copies keep the distance the
    // user gave the last copies, until the selection changes.
    void menu_dup();
    // Removes the selected boxes and cords: one step when both are selected.
    void deleteSelection();
    // Shows the scaling tool over the selected boxes, or removes it.
    void menu_scale();
    // Scrolls the span of the selected boxes into view.
    void scrollSelectedObjectsIntoView(bool animate);
    // The span of the boxes duplicated last (all zero when none, or since
    // the selection changed).
    t_rect getLastDuplicateSpan() const { return lastDuplicateSpan; }
    void clearLastDuplicateSpan() { lastDuplicateSpan = {0, 0, 0, 0}; }
    // A highlight over the canvas rectangle, scrolled into view first when
    // asked and both scroll bars show; held until fadeTinge with hold. The
    // highlight, or null.
    juce::Component *tinge(const t_rect *rect, bool scroll, bool animate, bool hold);
    // Lets a held highlight fade out (nothing for null).
    void fadeTinge(juce::Component *highlight);
    // Lays the disable screen over the view, or takes it away.
    void setPatcherDisabled(bool disabled);

    // ---- The edit box and the focus.
    // The box component of this view that holds the focus or contains the
    // focused component, else null.
    BoxComponent *getFocusedChildBoxComponent() const;
    // Makes the component the edit box (null: none).
    void setCurrentEditBox(BoxComponent *box);
    // Ends editing of the edit box; the component that shows its box now,
    // or null.
    BoxComponent *endEditBox();

    // ---- Pointer handling (PatcherComponent_mouse.cpp).
    // Box events (BoxComponentOwner): whether the box's object gets them.
    bool mouseDown(const juce::MouseEvent &e, BoxComponent *box, long hit, long index, bool editOnRelease) override;
    bool mouseDrag(const juce::MouseEvent &e, BoxComponent *box) override;
    bool mouseUp(const juce::MouseEvent &e, BoxComponent *box) override;
    bool mouseMove(const juce::MouseEvent &e, BoxComponent *box) override;
    bool mouseEnter(const juce::MouseEvent &e, BoxComponent *box) override;
    bool mouseExit(const juce::MouseEvent &e, BoxComponent *box) override;
    bool mouseDoubleClick(const juce::MouseEvent &e, BoxComponent *box) override;
    bool mouseWheelMove(const juce::MouseEvent &e, float dx, float dy, BoxComponent *box) override;
    bool keyPressed(const juce::KeyPress &key, BoxComponent *box) override;
    bool focusGained(juce::Component::FocusChangeType type, BoxComponent *box) override;
    // Its content component, which takes the view's keyboard focus.
    juce::Component *getEditingComponent() override { return content.get(); }
    // Canvas events, from the content component.
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    using juce::Component::keyPressed;
    using juce::Component::focusGained;

    // What the pointer is over: a hit code with its component and index;
    // the listeners hear of each change.
    void updateMouseNearParameters(long place, SelectableComponent *component, long index);
    BoxComponent *getMouseNearBox() const;
    PatchlineComponent *getMouseNearLine() const;
    long getMouseNearPlace() const { return hoverPlace; }
    long getMouseNearIndex() const { return hoverIndex; }
    // The rubber band's selection: boxes (and cords) touching the world
    // rectangle, or all with none; with toggle, those whose touching
    // differs from their selection at the drag's start.
    void selectWithin(bool selectBoxes, bool includeCords, const juce::Rectangle<int> *rectangle, bool toggle);
    // Repaints the rubber band's area grown by a pixel.
    void repaintDragRect();
    // Sends the view "objectpalette" with the event's canvas point (snapped
    // to the grid with "gridsnap").
    void showObjectPalette(const juce::MouseEvent &e);
    // The cord under the pointer (the selected cords first), with its
    // segment, or null; none while the cords layer is hidden.
    PatchlineComponent *getPatchLineForMouseEvent(const juce::MouseEvent &e, long *segment);
    // A press on a cord: selects it (toggled with Shift).
    void handleClickOnPatchline(const juce::MouseEvent &e, PatchlineComponent *cord, long segment);
    // The pressed component, the press's hit and whether the mouse is down.
    SelectableComponent *getPressedComponent() const { return pressedComponent; }
    long getPressHit() const { return pressHit; }
    bool isMouseDown() const { return mouseIsDown; }
    bool getSelectionChangedDuringPress() const { return selectionChangedDuringPress; }
    // Told by the selections of every change (while the mouse is down the
    // press remembers that the selection changed).
    void notifySelectionChanged(t_symbol *type);
    // A component that goes: out of the selection, the press and the hover.
    void forgetComponent(SelectableComponent *c);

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
    void linenotify_newobject(t_jpatchline *cord);
    void linenotify_free(t_jpatchline *cord, PatchlineComponent *c);
    void linenotify_linechanged(t_jpatchline *cord, PatchlineComponent *c);
    void linenotify_hidden(t_jpatchline *cord, PatchlineComponent *c);
    // Pointer handling's steps and the operations later tools fill in.
    juce::Point<int> worldPointOf(const juce::MouseEvent &e) const;
    void canvasPointOf(const juce::MouseEvent &e, double &cx, double &cy) const;
    ToolkitModifiers modifiersOf(const juce::MouseEvent &e) const;
    void notifyView(const char *message);
    void pressOnBox(const juce::MouseEvent &e, BoxComponent *box, long hit, const ToolkitModifiers &mods,
                    bool editOnRelease);
    void releaseReset();
    void dragRubberBand(const juce::MouseEvent &e);
    void updateHoverOverBox(const juce::MouseEvent &e, BoxComponent *box);
    void tellListenersLeaving(long place, SelectableComponent *c, long index);
    void tellListenersEntering(long place, SelectableComponent *c, long index);
    void endMoveBoxes() {}
    void endSizeBoxes() {}
    void dragBoxes(const juce::MouseEvent &, double, double) {}
    void sizeBoxes(const juce::MouseEvent &, double, double) {}
    void startConnecting(t_jbox *, long, bool, const juce::MouseEvent &) {}
    void handlePressWithPendingLine(const juce::MouseEvent &, bool) {}
    void updatePendingLineEndpoint(const juce::MouseEvent &) {}
    void finishPendingLine(const juce::MouseEvent &) {}
    void abandonPendingLine() {}
    void handleDragPatchline(const juce::MouseEvent &) {}
    void dragOpenRect(const juce::MouseEvent &) {}
    int canSizeOpenRect(const juce::MouseEvent &) { return 0; }
    void removeInspectorButtonAndSizingTool() {}
    void updateInspectorButtonAndSizingTool(const juce::MouseEvent &, BoxComponent *, long) {}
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
    std::unordered_map<t_jpatchline *, std::unique_ptr<PatchlineComponent>> lineTable;
    std::vector<PatchlineComponent *> lineComponents;   // in creation order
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
    int lastFadeTime = 0;
    t_rect lastDuplicateSpan = {0, 0, 0, 0};

    // The interaction state of the pointer; positions in world pixels.
    bool mouseIsDown = false;
    juce::Point<int> pressPoint;
    ToolkitModifiers pressModifiers;
    bool addedByPress = false;
    juce::Point<int> lastMousePoint;
    SelectableComponent *pressedComponent = nullptr;
    long pressHit = HITTEST_NOTHING;
    long previousPressHit = HITTEST_NOTHING;
    long pressIndex = 0;
    long hoverPlace = HITTEST_NOTHING;
    SelectableComponent *hoverComponent = nullptr;
    long hoverIndex = 0;
    bool editOnRelease = false;
    bool selectionChangedDuringPress = false;
    bool duplicatedByDrag = false;
    bool transactionOpen = false;
    bool rubberBandActive = false;
    bool openRectWidth = false, openRectHeight = false, deviceWidth = false;
    bool popupReleaseMarker = false;
    // The cord under construction and the segment dragged (their tools fill
    // them in).
    t_jpatchline *pendingCord = nullptr;
    bool segmentedConnecting = false;
    PatchlineComponent *draggedSegment = nullptr;
    long segmentIndex = 0;
};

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
#include <optional>
#include <unordered_map>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/base/types.h"
#include "core/sched/qelem.h"
#include "jpatcherlib/patcher/geometry.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/box/BoxComponentOwner.h"
#include "jpatcherlib/views/drag/DragRecipient.h"
#include "jpatcherlib/views/view/ZoomController.h"
#include "jpatcherlib/views/editing/PatcherLayers.h"
#include "jpatcherlib/views/editing/PatcherViewport.h"
#include "jpatcherlib/views/editing/PatchlineHandleComponent.h"
#include "jpatcherlib/views/editing/PatchlineComponent.h"
#include "jpatcherlib/views/editing/SelectedComponentSet.h"
#include "jpatcherlib/views/input/jkeys_toolkit.h"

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

// The edge or corner of the boxes that a size drags.
enum SizingMode : long {
    SIZING_TOPLEFT = 0,
    SIZING_TOP = 1,
    SIZING_TOPRIGHT = 2,
    SIZING_RIGHT = 3,
    SIZING_BOTTOMRIGHT = 4,
    SIZING_BOTTOM = 5,
    SIZING_BOTTOMLEFT = 6,
    SIZING_LEFT = 7,
    SIZING_NONE = 9,
};

// Corrects the edges a size of the mode proposes so that the rectangle keeps
// the start rectangle's aspect ratio, the edge or corner opposite the dragged
// one staying (the edges of a side drag grow symmetrically). A start
// rectangle of no width or no height has no ratio: the edges stay as given.
void constrainAspectRatio(long mode, double &left, double &top, double &right, double &bottom, const t_rect &start);

class PatcherComponentListener;
class BoxSizingComponent;
class InspectorButtonComponent;

class PatcherComponent : public juce::Component,
                         public BoxComponentOwner,
                         public DragRecipient,
                         public juce::FileDragAndDropTarget,
                         private juce::AsyncUpdater {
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
    // Whether the zun object's preference of that name is on (off without
    // the shell).
    static bool preferenceOn(const char *name);

    // The editing component of view (not owned) showing patcher; makes no
    // box components (the view sends "newobject" for each box it shows).
    PatcherComponent(t_jpatcher *patcher, t_object *view);
    // Tells every listener, the last first, that the component goes; then
    // deletes the tools, the box components, the layers and the viewport.
    ~PatcherComponent() override;
    PatcherComponent(const PatcherComponent &) = delete;
    PatcherComponent &operator=(const PatcherComponent &) = delete;

    // ---- What it shows and holds.
    t_jpatcher *getPatcher() const { return patcher; }
    t_object *getPatcherView() override { return view; }
    // Drags of the program's objects go to the patcher, with the view.
    t_object *getDragReceiver() override { return (t_object *)patcher; }
    t_object *getDragReference() override { return view; }
    // A drop of the program's own objects lands at its canvas point.
    void itemDropped(const SourceDetails &details) override;

    // ---- Files dragged from other programs: each step is a message to the
    // view with the point in this component's pixels and the files' paths
    // as symbols ("isinterestedinfiledrag", "dragenter", "dragmove",
    // "dragexit", "dropfiles"); a drop ends with "dragexit".
    bool isInterestedInFileDrag(const juce::StringArray &files) override;
    void fileDragEnter(const juce::StringArray &files, int x, int y) override;
    void fileDragMove(const juce::StringArray &files, int x, int y) override;
    void fileDragExit(const juce::StringArray &files) override;
    void filesDropped(const juce::StringArray &files, int x, int y) override;
    // Sends the view one of those messages; whether it answered nonzero.
    bool sendPatcherviewFileDragMessage(const char *message, const juce::StringArray &files, int x, int y);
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

    // ---- Listeners (the assistance, layout and probe listeners are made
    // with the component, in that order).
    // Adds a listener (not owned) unless it is in the list already.
    void addPatcherComponentListener(PatcherComponentListener *listener);
    // Takes a listener out of the list (nothing when it is not in it); it
    // hears nothing more, not even freeingPatcherComponent.
    void removePatcherComponentListener(PatcherComponentListener *listener);
    const std::vector<PatcherComponentListener *> &getListeners() const { return listeners; }
    // Calls the operation on every listener, the last added first.
    void notifyListeners(void (PatcherComponentListener::*operation)(PatcherComponent *));

    // ---- Tools over boxes: the inspector button and the sizing handle of
    // the box under the pointer (patching views), the eight handles of each
    // selected box (presentation views), the scaling tool.
    InspectorButtonComponent *getInspectorButton() const { return inspectorButton.get(); }
    BoxSizingComponent *getBoxSizingTool() const { return boxSizingTool.get(); }
    // Deletes the hover sizing handle when it is this one.
    void removeBoxSizingTool(BoxSizingComponent *tool);
    // Deletes the hover sizing handle and the inspector button.
    void removeInspectorButtonAndSizingTool();
    // Makes or deletes the eight presentation handles of a box component
    // as it is selected in a presentation view or not.
    void updatePresentationSizingHandles(BoxComponent *box, bool selected);
    // The presentation handles of the box (all boxes with null) deleted.
    void deletePresentationSizingHandles(BoxComponent *box);
    // The scaling tool showing, or null; setting one (null: none) deletes
    // the one before, and a new one is added to the tools layer and placed.
    ZoomableComponent *getScalingTool() const { return scalingTool.get(); }
    void setScalingTool(std::unique_ptr<ZoomableComponent> tool);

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

    // ---- Being on screen, and repaints of many components at once
    // (PatcherComponent_repaint.cpp).
    // Whether the view is on screen (shown and its window not minimised),
    // as the window's notices last said: no box or cord asks the window
    // system. One watcher per view hears those notices.
    bool isViewShowing() override { return viewShowing; }
    // Box components whose class hears of moves and visibility, told when
    // the view's window moves, scrolls, changes or shows or hides.
    void watchBoxMovement(BoxComponent *box, bool on) override;
    // The frames and bodies its box components share.
    BoxPictureCache *getBoxPictureCache() override { return boxPictures.get(); }
    // While one lives, the layers gather what their components ask to
    // repaint into a few rectangles each, and a cord told of changes is
    // placed once; both reach the toolkit when the outermost one ends. A
    // move or size of many boxes, a zoom, the visibility pass and the
    // rubber band's selection each hold one.
    class RepaintBatch {
    public:
        explicit RepaintBatch(PatcherComponent &owner);
        ~RepaintBatch();
        RepaintBatch(const RepaintBatch &) = delete;
        RepaintBatch &operator=(const RepaintBatch &) = delete;

    private:
        PatcherComponent &owner;
    };
    bool isBatchingRepaints() const { return repaintBatchDepth > 0; }
    // Re-places and repaints the cord (at once, or once at the batch's end).
    void cordChanged(PatchlineComponent *c);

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

    // ---- Moving and sizing boxes (PatcherComponent_move.cpp). Each gesture
    // is one transaction of the edit controller, closed by its end; the
    // offsets are canvas units from where the gesture began.
    // Starts moving the boxes (box atoms); verb names the transaction. The
    // corner points of the cords given are recorded first, so that an undo
    // puts them back after the boxes, where their ends line up again.
    void beginMoveBoxes(long count, t_atom *boxes, const char *verb, long lineCount = 0, t_atom *lines = nullptr);
    // Starts moving the selected boxes ("Move"); nothing without any.
    void beginMoveSelectedBoxes();
    // Places every current box at its start plus (dx, dy); with Shift held
    // a drag within 10 units of an axis keeps to it.
    void moveBoxes(double dx, double dy);
    void endMoveBoxes();
    // Starts sizing the boxes from the edge or corner of the mode.
    void beginSizeBoxes(long count, t_atom *boxes, long mode);
    // Starts sizing the selected boxes; nothing without any.
    void beginSizeSelectedBoxes(long mode);
    // Sizes every current box from its start rectangle by the offset.
    void sizeBoxes(double dx, double dy);
    void endSizeBoxes();
    // The common end of a move or size: the transaction closed, the bounds
    // updated, or the view scrolled to show the boxes.
    void finishMoveOrSizeObjects();
    bool isMovingBoxes() const { return moving; }
    bool isSizingBoxes() const { return sizing; }
    long getSizingMode() const { return sizingMode; }
    // The boxes taken by the move or size as object atoms: with *count 0
    // a new array the caller frees; -1 when *count is too small or an
    // argument is missing.
    t_err getCurrentBoxes(long *count, t_atom **atoms);
    // Whether the canvas point of the event lies on the right (width) or
    // bottom (height) edge of the initial window area; device: the owner
    // lets only the device width change.
    bool canSizeOpenRect(const juce::MouseEvent &e, bool &width, bool &height, bool &device);
    // Whether the scaling tool is showing.
    bool isScaleActive() const { return scalingTool != nullptr; }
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
    // Where the pointer was last seen moving or dragging, in screen pixels.
    juce::Point<int> getLastMouseScreenPosition() const;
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

    // ---- Patch-cord creation (PatcherComponent_connect.cpp). The cord under
    // construction is a real cord of the patcher with one free end, which
    // is its last point from an outlet and its first from an inlet.
    // Starts a pending cord at the box's outlet (fromOutlet) or inlet number
    // index, its free end at the event (an internal error while one exists).
    void startConnecting(t_jbox *box, long index, bool fromOutlet, const juce::MouseEvent &e);
    // Adds a point at the event's canvas position at the free end.
    void insertPendingLineEndpoint(const juce::MouseEvent &e);
    // Moves the free end to the event and finds the port it would join.
    void updatePendingLineEndpoint(const juce::MouseEvent &e);
    // Makes the inlet (outlet) the free end would join at the canvas point
    // the hover: the nearest box within 24 units (1 when segmented), not the
    // fixed end's box nor a background box under "bglocked", that can take
    // the cord; with none the hover is reset.
    void updateHighlightedInletOrOutlet(double x, double y);
    // A press while a cord is pending, on a box or on the canvas: Option on
    // the canvas takes the newest bend point back, Command on a box abandons,
    // else the cord finishes on the port under the pointer or bends there.
    void handlePressWithPendingLine(const juce::MouseEvent &e, bool onBox);
    // Connects the pending cord to the hovered port through the edit
    // controller (one "Connect" step) and ends it; with Shift the next cord
    // starts at once from the same port, segmented.
    void finishPendingLine(const juce::MouseEvent &e);
    // Ends the pending cord without connecting it (freed) and closes, or for
    // a reconnection cancels, the transaction this component opened.
    void abandonPendingLine();
    t_jpatchline *getPendingLine() const { return pendingCord; }
    bool getSegmentedConnecting() const { return segmentedConnecting; }
    bool getReconnecting() const { return reconnecting; }
    // One drag step of the inner segment pressed (one "movesegment" step).
    void handleDragPatchline(const juce::MouseEvent &e);
    // The first drag on an active cord handle: the cord's end is taken off
    // (moved, or with Option duplicated) into a new pending cord.
    void handleDragConnection(const juce::MouseEvent &e);
    // The handles of the single selected cord: remade for the selection,
    // each made through the handle seam and owned here.
    void createPatchlineHandleComponent(PatchlineComponent *line);
    void freePatchlineHandleComponents();
    void releasePatchlineHandleComponentLine(PatchlineComponent *line);
    void updatePatchlineHandleComponents();
    // The handle under the pointer (null when it leaves).
    void setPatchlineHandleComponent(PatchlineHandleComponent *handle);
    PatchlineHandleComponent *getActivePatchlineHandle() const { return activeHandle; }
    std::vector<PatchlineHandleComponent *> getPatchlineHandleComponents() const;
    // The view's window was activated (nonzero) or deactivated: a pending
    // cord is abandoned at the deactivation.
    void patcherviewnotify_activate(long flag);
    // ---- Keys, focus and the edit box (PatcherComponent_keys.cpp).
    // A key press that reached the content component: a pending cord takes
    // every key; an unlocked view without the mouse down nudges, deletes,
    // clears the selection (Tab), opens help, starts text editing or runs a
    // key command; every view reports the press to the key objects. Whether
    // the key was used.
    bool keyPressedFromContentComponent(const juce::KeyPress &key);
    // Reports the release of every held key the toolkit no longer has down;
    // false.
    bool keyStateChangedFromContentComponent();
    // The keyboard focus goes to the content component.
    void focusGained(juce::Component::FocusChangeType type) override;
    // The box component of this view that holds the focus or contains the
    // focused component, else null.
    BoxComponent *getFocusedChildBoxComponent() const;
    // The box notification "grabfocus": the box's hosted component (or its
    // component) takes the focus unless it or a child has it.
    void boxnotify_grabfocus(t_jbox *box);
    // Makes the component (or none) the edit box; the previous one's frame
    // is repainted and the view's clients hear "attr_modified" of "editbox".
    void setCurrentEditBox(BoxComponent *c) override;
    // Starts editing the box's text in this view, replacing it by text when
    // given; nothing in the debugger's trace loop or without a component.
    void beginEditBox(t_jbox *box, const char *text);
    // Ends the editing of the edit box; the component that shows its box
    // now (its text may have made a new box), or null.
    BoxComponent *endEditBox();
    // Selects characters (a negative length: to the end) of, or moves the
    // caret of, the edit box's text; nothing without an edit box.
    void setEditBoxHighlightedRegion(long start, long length);
    void setEditBoxCaretPosition(long index);

    void paint(juce::Graphics &g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void makeLayers();
    // The listeners made with the component, and the tools deleted before
    // the box components they follow (PatcherComponent_tools.cpp).
    void makeListeners();
    void deleteTools();
    void boxnotify_newobject(t_jbox *box);
    void boxnotify_free(t_jbox *box, BoxComponent *c);
    void boxnotify_zorder(t_jbox *box, BoxComponent *c);
    void boxnotify_hidden(t_jbox *box, BoxComponent *c);
    void boxnotify_presentation(t_jbox *box, BoxComponent *c);
    void boxnotify_ignoreclick(t_jbox *box, BoxComponent *c);
    void boxnotify_redrawcontents(t_jbox *box, BoxComponent *c);
    void boxnotify_showcaption(t_jbox *box, BoxComponent *c);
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
    // Drag steps of moves, sizes and the rubber band (the box's or the
    // canvas's): taken at once, or the newest kept while the events read
    // meanwhile are handed over (PatcherComponent_mouse.cpp).
    void takeDragStep(const juce::MouseEvent &e, bool onBox);
    void applyDragStep(const juce::MouseEvent &e, bool onBox);
    void handleAsyncUpdate() override;
    void flushDragSteps();
    void dropDragSteps();
    void finishDragSteps(const juce::MouseEvent &release, bool onBox);
    void updateHoverOverBox(const juce::MouseEvent &e, BoxComponent *box);
    void tellListenersLeaving(long place, SelectableComponent *c, long index);
    void tellListenersEntering(long place, SelectableComponent *c, long index);
    void dragBoxes(const juce::MouseEvent &e, double dx, double dy);
    void sizeBoxes(const juce::MouseEvent &e, double dx, double dy);
    void takeCurrentBoxes(long count, t_atom *boxes);
    void duplicateSelectionForDrag();
    void beginSizeOpenRect();
    void dragOpenRect(const juce::MouseEvent &e);
    int canSizeOpenRect(const juce::MouseEvent &e);
    void updateInspectorButtonAndSizingTool(const juce::MouseEvent &e, BoxComponent *box, long hit);
    // Keys' steps (PatcherComponent_keys.cpp) and the moving and deleting
    // they use.
    bool editingKeyPressed(const juce::KeyPress &key, bool repeat);
    bool nudgeSelectedBoxes(const juce::KeyPress &key);
    bool runKeyCommand(const juce::KeyPress &key);
    juce::Point<int> contentPositionOfCanvas(double cx, double cy) const;
    static void updateBoundsForPatcherComponent(PatcherComponent *x);

    t_jpatcher *patcher;
    t_object *view;
    std::vector<PatcherComponentListener *> listeners;
    std::unique_ptr<InspectorButtonComponent> inspectorButton;
    std::unique_ptr<BoxSizingComponent> boxSizingTool;
    std::unique_ptr<ZoomableComponent> scalingTool;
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
    t_rect openRectAtPress = {0, 0, 0, 0};
    bool popupReleaseMarker = false;
    // The cord under construction and the segment dragged.
    t_jpatchline *pendingCord = nullptr;
    bool segmentedConnecting = false;
    PatchlineComponent *draggedSegment = nullptr;
    long segmentIndex = 0;
    bool pendingFromOutlet = false;
    bool reconnecting = false;
    t_jbox *reconnectOriginBox = nullptr;
    long reconnectOriginIndex = -1;
    bool firstSegmentStep = false;
    PatchlineHandleComponent *activeHandle = nullptr;
    std::vector<std::unique_ptr<PatchlineHandleComponent>> lineHandles;
    // The move or size under way: the boxes taken (the last given first)
    // with where each stood in the layout the view does not show, for a
    // move in both layouts.
    bool moving = false;
    bool firstMoveStep = false;
    bool sizing = false;
    long sizingMode = SIZING_NONE;
    std::vector<BoxComponent *> currentBoxes;
    std::vector<t_pt> otherLayoutStarts;
    // The drag steps: whether a step was taken since the toolkit last came
    // back to posted updates, the newest step waiting (relative to the
    // world) and the world point of the last step taken.
    bool dragStepsWaiting = false;
    std::optional<juce::MouseEvent> waitingDrag;
    bool waitingDragOnBox = false;
    juce::Point<int> lastDragStep;
    std::unique_ptr<BoxPictureCache> boxPictures;
    // Being on screen and the batched repaints.
    class ViewWatcher;
    struct ViewWatcherDeleter {
        void operator()(ViewWatcher *w) const;
    };
    std::unique_ptr<ViewWatcher, ViewWatcherDeleter> viewWatcher;
    bool viewShowing = false;
    std::vector<BoxComponent *> watchingBoxes;
    int repaintBatchDepth = 0;
    std::vector<PatchlineComponent *> changedCords;   // placed at the batch's end
    void endRepaintBatch();
    void startWatchingView();
    void stopWatchingView();
    void tellWatchingBoxes(bool screenRect, bool visibility);
};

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
// selection fill. Mouse, key, focus, file-drag and tooltip events are
// offered to the owner first; only those it passes on reach the box's class
// as the box messages ("mousedown" with the view, the point from the box's
// top-left corner in canvas units and the modifier bits, and the others).
// A component without opaque siblings, and without children unless it is
// buffered (its picture holds them), paints unclipped, sparing the
// toolkit's clip and its pass over the later siblings for each box; it then
// keeps its drawing inside its bounds itself and skips paints the clip does
// not reach, as the toolkit would. A paint makes
// its drawing context only when something draws with it (the class, or
// rings and marks): its own layers are copied straight onto the toolkit's
// Graphics. Main thread.
#pragma once

#include "jpatcherlib/views/box/SelectableComponent.h"

#include <memory>
#include <vector>

#include "core/kernel/containers/hashtab.h"
#include "jpatcherlib/graphics/jgraphics_types.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/views/drag/DragRecipient.h"

class BoxComponentOwner;
class TextfieldComponent;
struct t_boxlayer;

class BoxComponent : public SelectableComponent,
                     public juce::FileDragAndDropTarget,
                     public DragRecipient,
                     public juce::TooltipClient {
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
    // Buffers the component's paint in the toolkit's image as the box's
    // "useimagebuffer" asks, up to zoom 4 (beyond, the image costs more
    // than it saves).
    void updateImageBuffer();
    void moved() override;
    // A point hits the box when its class says so for the view
    // (jbox_hittest); only where the component takes clicks, unless the
    // special hit-test mode is on.
    bool hitTest(int x, int y) override;
    // While on (the tooltip window's search), boxes are hit whether or not
    // they take clicks. Process-wide.
    static void setSpecialHitTestMode(bool on);

    // ---- Events (BoxComponent_events.cpp).
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;
    bool keyPressed(const juce::KeyPress &key) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    // Locked or in an unlocked interaction: the cursor set on the component;
    // otherwise the normal arrow.
    juce::MouseCursor getMouseCursor() override;
    // Drags of the program's objects go to the box, with the view.
    t_object *getDragReceiver() override { return (t_object *)box; }
    t_object *getDragReference() override;

    bool isInterestedInFileDrag(const juce::StringArray &files) override;
    void fileDragEnter(const juce::StringArray &files, int x, int y) override;
    void fileDragMove(const juce::StringArray &files, int x, int y) override;
    void fileDragExit(const juce::StringArray &files) override;
    void filesDropped(const juce::StringArray &files, int x, int y) override;
    // The box's hint when the view is locked and "hint_disabled" is off;
    // else empty (no tip).
    juce::String getTooltip() override;
    // 0, or what the class's "gethintdelay" stores, in milliseconds.
    int getDelayBeforeTipAppears();

    // Sends the mouse message with the event's point from the box's
    // top-left corner in canvas units and its modifiers; the method's
    // result, 0 without one.
    long sendMouseMessage(const juce::MouseEvent &e, t_symbol *message, double x = 0, double y = 0);
    // Sends "key"; true when the class consumed it (false without "key").
    bool sendKeyPressMessage(const juce::KeyPress &key);
    // Sends "keyfilter", which may change the key: true to keep the key
    // (also without the method), false to drop it.
    bool keyPressedFilter(juce::KeyPress &key);
    // Help for the box: asks the view's owner "helpok" first.
    void help();
    // The inlet's quick-reference menu (extended with Option). Its menu
    // comes with the reference pages: nothing shows yet.
    void showInletMenu(long inlet, bool extended);
    // The annotation of the box (or the reference of its class) in the clue
    // window, and clearing it.
    void showAnnotation();
    void clearAnnotation();
    // The caption bubble, one for the whole program, below the rectangle
    // (x, y, width, height) relative to the component on screen, a width or
    // height of 0 standing for the component's own; a bubble already showing
    // the same text below the same place stays (BoxComponent_caption.cpp).
    void showCaption(const char *text, long x, long y, long width, long height);
    // Deletes the caption bubble, if any.
    static void hideCaption();
    // The caption bubble showing, or null.
    static juce::Component *getCaption();
    bool getAnnotationShown() const { return annotationShown; }
    // Whether the box heard "mousedown" and is owed a "mouseup".
    bool getMouseDownSent() const { return mouseDownSent; }
    // Whether the box heard "focusgained" and is owed a "focuslost".
    bool getFocusMessageSent() const { return focusMessageSent; }
    void parentHierarchyChanged() override;
    void childrenChanged() override;
    void visibilityChanged() override;

    // ---- Moves and visibility, for a class that hears of them.
    // Whether the class has "boxscreenrectchanged" or "boxvisibilitychanged".
    bool watchesMovement() const { return watchingMovement; }
    // Sends "boxscreenrectchanged" with the view, when the class has it: the
    // component or the view's window moved, was resized or changed window.
    void reportScreenRectChanged();
    // Sends "boxvisibilitychanged" with the view and whether the component
    // shows now, when the class has it and that changed (always with force).
    void reportVisibility(bool force = false);

    // ---- Editing the box's text in place (BoxComponent_text.cpp).
    // The child editing the box text, or null for a box without a text field.
    TextfieldComponent *getTextfieldComponent() const { return textfieldComponent; }
    bool isEditing() const;
    // Starts editing with the key that started it (or null): false without
    // a text field, or unlocked unless the field has "editwhenunlocked".
    bool beginEdit(const juce::KeyPress *key);
    // Ends editing and commits a changed text; the box may be made anew.
    void endEdit();
    // Replaces the edited text, the caret after it.
    void insertText(const char *utf8);
    // Selects length characters from start (a negative length: to the end).
    void setTextHighlightedRegion(long start, long length);
    void setTextCaretPosition(long index);
    bool canUndoTextEditing() const;
    bool canRedoTextEditing() const;
    bool canCutOrCopyTextEditing() const;
    bool canSelectAllTextEditing() const;
    // The edit menu's operations on the edited text (nothing while idle).
    void menu_cut();
    void menu_copy();
    void menu_paste();
    void menu_clear();
    void menu_selectall();
    void menu_undo();
    void menu_redo();
    // Asks the completion list to complete now (unlocked only).
    void showAutocompletion();
    void editorKeyPressed(const juce::KeyPress &key);
    // The editor's reports: "settext" and the box following its text, then
    // "textchangedfrommenu" and "mousedownonchar" to the box.
    void textfieldComponentNotifyTextChanged(const char *utf8);
    void textfieldComponentNotifyTextChangedFromMenuCommand();
    void textfieldComponentMouseDownOnCharacter(long index, long character, t_symbol *word);
    // The text field's text or attributes changed ("textchanged", "textcolor" ...).
    void notify_textfield(t_symbol *key);

    // ---- Box notifications forwarded by the owner.
    void notify_rect();
    void notify_presentation_rect();
    void notify_presentation();
    void notify_locked(bool locked);
    void notify_canhilite(bool locked);

private:
    // Hint tracking and the patcher's box listeners, for the component and
    // every child.
    class MouseListener : public juce::MouseListener {
    public:
        explicit MouseListener(BoxComponent &owner);
        ~MouseListener() override;
        void mouseEnter(const juce::MouseEvent &e) override;
        void mouseMove(const juce::MouseEvent &e) override;
        void mouseDrag(const juce::MouseEvent &e) override;
        void mouseExit(const juce::MouseEvent &e) override;

    private:
        BoxComponent &box;
    };
    struct PaintSetup;
    // The listener, made with the component, and the watching of its moves
    // when the class hears of them.
    void startEvents();
    void stopEvents();
    // Whether it shows: it and its parents visible, and the view on screen
    // as the owner knows it.
    bool showsNow();
    PaintSetup beginPaint(juce::Graphics &g, const juce::AffineTransform &transform);
    t_jgraphics *context(PaintSetup &s);
    void endPaint(PaintSetup &s);
    void callClassDrawing(PaintSetup &s, t_symbol *selector);
    void paintCachedFrame(PaintSetup &s, t_symbol *layer, bool body, bool frame);
    std::vector<double> pictureKey(PaintSetup &s, t_symbol *layer, bool body, bool frame);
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
    bool canPlaceQuietly() override;

    BoxComponentOwner *owner;
    t_jbox *box;
    TextfieldComponent *textfieldComponent = nullptr;   // a child
    juce::Component *containedComponent = nullptr;
    bool containedInterceptsClicks = false;
    bool containedInterceptsChildClicks = false;
    bool fileDragHighlight = false;
    t_hashtab *layers = nullptr;
    t_jboxdrawparams bgParams{};
    t_jboxdrawparams frameParams{};
    juce::Component *mouseForwardTarget = nullptr;
    juce::MouseCursor savedCursor;
    bool focusMessageSent = false;
    bool mouseDownSent = false;
    bool annotationShown = false;
    juce::Point<int> mouseDownScreen;       // where the press was, on the screen
    // The class has "boxscreenrectchanged" or "boxvisibilitychanged": the
    // component reports its own moves and visibility, and its owner those
    // of the view's window.
    bool watchingMovement = false;
    bool reportedShowing = false;
    std::unique_ptr<MouseListener> mouseListener;
    // The screen point of the last drag report ("mousedragdelta"); one drag
    // runs at a time.
    static juce::Point<double> s_lastorigin;
    t_rect viewRect{};                 // rectForView's, valid while viewRectKnown
    bool viewRectKnown = false;
    bool viewRectPresentation = false;
    t_jpath *selectionPath = nullptr;
    double selectionPathBorder = 0;
    double selectionPathCorner = 0;
    double selectionPathWidth = 0;
    double selectionPathHeight = 0;
};

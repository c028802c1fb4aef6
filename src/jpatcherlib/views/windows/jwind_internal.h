// The window object's record and its native window, for this folder and its
// tests. Not offered to plug-ins; may change. C++ only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/objects/object.h"
#include "core/sched/qelem.h"
#include "jpatcherlib/views/windows/jwind.h"

class ZunTopLevelWindow;

// One window object: class "jwind" in "nobox".
struct t_jwind {
    t_object ob;
    void *obex;                     // the object's extension table
    ZunTopLevelWindow *window;      // the native window; owned; null without a display
    t_object *owner;                // whose component is shown ("assoc"); not owned
    int32_t refcount;               // raised by "imbed" and "retain"
    t_symbol *pending_flags[20];    // flags queued by the old "window" messages
    t_atom pending_rect[4];         // left, top, width, height queued by them
    int32_t pending_count;          // queued flags, 0 to 20
    t_qelem *repaint;               // repaints the native window once on the main thread
    char rect_pending;              // 1 while an old-style size waits for its "exec"
    char hasmenu;                   // "hasmenu"
    char active;                    // 1 while the window is the active window
    int32_t limits[4];              // content minimum and maximum width and height; 0 for none
};

// The native top-level window of a window object: a document window with
// the native title bar, placed by the cascade, titled and coloured from its
// owner, reporting activation. It carries the drags started inside it (rows
// dragged out of tables) to the drag recipients below it.
class ZunTopLevelWindow : public juce::DocumentWindow,
                          public juce::AsyncUpdater,
                          public juce::DragAndDropContainer {
public:
    // Style flags this system adds to the toolkit's peer flags.
    static constexpr int k_floating = 1024;
    static constexpr int k_plainborder = 2048;
    static constexpr int k_nocascade = 127;

    // The window is made at the content size it will have (800 x 600 when
    // none is given), so that it never asks the server for another size:
    // the toolkit takes a window's size from the server at each notice,
    // and a notice that came before the window manager carried out a
    // later resize gave the window the earlier size.
    ZunTopLevelWindow(t_jwind *jwind, t_object *owner, juce::Point<int> content_size = {});
    ~ZunTopLevelWindow() override;

    void setName(const juce::String &name) override;
    void paint(juce::Graphics &g) override;
    void resized() override;
    void moved() override;
    void activeWindowStatusChanged() override;
    int getDesktopWindowStyleFlags() const override;
    void closeButtonPressed() override;
    void handleAsyncUpdate() override;
    // A key that no component took: the shortcut of a menu item runs it.
    bool keyPressed(const juce::KeyPress &key) override;

    // The window's rectangle and size without the menu bar at its top: what
    // the owner's rectangles and the window object's attributes speak of.
    juce::Rectangle<int> getContentRect() const;
    void setContentRect(juce::Rectangle<int> r);
    void setContentSize(int width, int height);
    // Shows (or hides) the window's menu bar, keeping the content's size.
    void showMenuBar(bool on);
    // Makes the native window anew with the current style flags.
    void recreateDesktopWindow();

    t_jwind *getJWind() const { return jwind; }
    bool getHasZoomButton() const { return has_zoom; }
    void setHasZoomButton(bool on) { has_zoom = on; }
    bool getHasCloseButton() const { return has_close; }
    void setHasCloseButton(bool on) { has_close = on; }
    bool getHasMinimizeButton() const { return has_minimize; }
    void setHasMinimizeButton(bool on) { has_minimize = on; }
    void setMaximize(bool on);
    void setFullScreen(bool on);
    void setTopmost(bool on);
    bool canHaveTransparentBackground() const { return plain_border || full_screen; }
    void moveIfOffDisplay();
    void clearCanon();
    juce::Colour getOwnerBackgroundColor() const;
    void updateBackgroundColor();
    bool getRecreateDisabled() const { return recreate_disabled; }
    void setRecreateDisabled(bool on);
    bool isFloating() const { return floating; }
    void setFloating(bool on);
    bool isPlainBorder() const { return plain_border; }
    void setPlainBorder(bool on);
    bool hasMenu() const { return true; }
    void makeVisible();
    void makeInvisible();
    void updateDirty();
    void setProxyIcon() {}   // no proxy icons on this platform
    void updateTitle();
    int cascadeSlot() const { return cascade; }

private:
    void learnFrame();
    void takeCascadeSlot();
    void applyTitleBar();

    t_jwind *jwind;
    t_object *owner;
    std::unique_ptr<juce::MenuBarModel> menu_bar;   // the window's own bar; null without a display
    int cascade = k_nocascade;
    bool placing = false;   // the cascade's own move keeps the slot
    juce::Point<int> cascade_corner;   // where the cascade put the client area's corner
    bool dirty_shown = false;
    bool floating = false;
    bool plain_border = false;
    bool full_screen = false;
    bool has_zoom = true;
    bool has_close = true;
    bool has_minimize = true;
    bool recreate_pending = false;
    bool recreate_disabled = false;
};

// Raised while a window's title is set, so that the menu update ignores
// the requests the change causes.
extern bool jwind_inside_titleset;
// The lock of "allwindowsactive": on, a click brings no window to the front.
bool jwind_getactivelock(void);

// The counters of the six cascade slots (tests read them).
const signed char *jwind_cascade_counters(void);
// The native window order, backmost first: our windows only.
std::vector<ZunTopLevelWindow *> jwind_stacking_order(void);
// Puts the window directly behind the other one.
void jwind_native_sendbehind(ZunTopLevelWindow *w, ZunTopLevelWindow *other);
// Opens the window order's own connection to the X server before the
// toolkit's, naming the window-manager atoms the toolkit looks up, and from
// then on hands the toolkit, every few milliseconds, the X events that its
// X library has read and left waiting.
void jwind_x11_prepare(void);
// Whether a window manager keeps a stacking list on the display.
bool jwind_has_windowmanager(void);
// Handles the toolkit's X events that its X library has already read. The
// toolkit handles its events only when its connection has more to read, so
// that after a window is shown its configure notices may wait there until
// the next event arrives; the first event of a popup menu shown meanwhile
// would then dismiss the menu, as if the window had been dragged.
void jwind_dispatch_pending_x11_events(void);
// Names the native window for the window manager (_NET_WM_NAME), which the
// toolkit leaves unset.
void jwind_native_settitle(ZunTopLevelWindow *w, const juce::String &title);
// Asks the window manager, before the window is first shown, for the frame
// it will give it (_NET_FRAME_EXTENTS), so that a place given to the window
// is its client area's corner from the start: a window manager places an
// unframed window's corner where its frame's corner goes. True once the
// window carries its frame's extents; false without a window manager that
// offers them.
bool jwind_native_requestframe(ZunTopLevelWindow *w);
// Makes a dialog not yet shown a dialog of the window (the front window of
// ours when null) for the window manager: it stays with that window.
void jwind_native_settransient(juce::Component &dialog, juce::Component *parent);
// Brings the window to the front with the focus.
void jwind_native_tofront(ZunTopLevelWindow *w);

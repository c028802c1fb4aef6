// The toolbar of a patcher window: a row of square buttons at the bottom of
// the frame, one for each command or menu of the toolbar description that
// the view's "toolbarid" names, with separators and spacers. A button greys
// itself while its command is disabled, shows its down icon while the
// command is on, shows a caption bubble while the mouse is over it, and on
// a click runs the command (or pops its menu up) for the view's window.
// Inactive windows grey every button unless the mouse is over the toolbar.
// C++ only; main thread.
#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/objects/object.h"

struct _jtoolbaritem;
struct _jcommand;
class PatcherToolbarComponent;

// The caption bubble shown below a toolbar button or a box: a temporary
// desktop window that takes no clicks, kept on the monitor (above the
// rectangle when there is no room below it).
class ToolbarCaptionComponent : public juce::Component {
public:
    ToolbarCaptionComponent(const juce::String &text, bool enabledLook);
    ~ToolbarCaptionComponent() override;

    void showBelow(juce::Component *c);
    // Shows the bubble below the screen rectangle, centred on it.
    void showBelowGlobalRect(int x, int y, int w, int h);
    // The rectangle it was last shown below.
    void getShowBelowLocation(int &x, int &y, int &w, int &h) const;
    const juce::String &getText() const { return text; }
    void paint(juce::Graphics &g) override;

private:
    juce::String text;
    juce::Font font;
    bool enabledLook;
    juce::Rectangle<int> below;
};

// The overflow menu's look: a grey gradient behind the items.
class PatcherToolbarLookAndFeel : public juce::LookAndFeel_V1 {
public:
    void drawPopupMenuBackground(juce::Graphics &g, int width, int height) override;
};

// One button of the toolbar.
class PatcherToolbarButton : public juce::ToolbarItemComponent {
public:
    // Owns both images (the down image may be null); command is null for a
    // menu's button.
    PatcherToolbarButton(PatcherToolbarComponent *toolbar, int id, const juce::String &text,
                         const juce::String &downText, std::unique_ptr<juce::Drawable> image,
                         std::unique_ptr<juce::Drawable> downImage, _jcommand *command, bool removeCaptionOnClick);
    ~PatcherToolbarButton() override;

    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void visibilityChanged() override;
    bool getToolbarItemSizes(int depth, bool vertical, int &preferred, int &minimum, int &maximum) override;
    void paintButtonArea(juce::Graphics &g, int width, int height, bool over, bool down) override;
    void contentAreaChanged(const juce::Rectangle<int> &) override {}

    void createCaptionComponent();
    void destroyCaptionComponent() { caption.reset(); }
    // Makes the caption anew when the toggle state changed since it was made.
    void updateCaption();
    bool shouldDestroyCaptionOnClick() const { return removeCaptionOnClick; }
    ToolbarCaptionComponent *getCaption() const { return caption.get(); }
    juce::Drawable *getImage() const { return image.get(); }
    juce::Drawable *getDownImage() const { return downImage.get(); }

private:
    PatcherToolbarComponent *toolbar;
    std::unique_ptr<juce::Drawable> image;
    std::unique_ptr<juce::Drawable> downImage;
    juce::String downText;
    int captionState = -1;
    _jcommand *command;
    std::unique_ptr<ToolbarCaptionComponent> caption;
    bool removeCaptionOnClick;
};

// Makes the toolbar's items from the toolbar description.
class PatcherToolbarItemFactory : public juce::ToolbarItemFactory, public juce::Button::Listener {
public:
    PatcherToolbarItemFactory(PatcherToolbarComponent *toolbar, t_object *view, t_symbol *toolbarId);

    void appendToolbarItem(_jtoolbaritem *item) { items.push_back(item); }
    void getAllToolbarItemIds(juce::Array<int> &ids) override;
    void getDefaultItemSet(juce::Array<int> &ids) override;
    juce::ToolbarItemComponent *createItem(int itemId) override;
    void buttonClicked(juce::Button *button) override;
    // Every button follows its command's state (or greys, inactive).
    void updateToolbar();
    // The icon file of that name on the search path as a drawable, or null.
    static std::unique_ptr<juce::Drawable> createDrawableForIcon(t_symbol *icon);
    size_t getNumRecords() const { return items.size(); }

private:
    _jtoolbaritem *record(int id) const;

    PatcherToolbarComponent *toolbar;
    t_object *view;
    t_symbol *toolbarId;
    std::vector<_jtoolbaritem *> items;
};

class PatcherToolbarComponent : public juce::Toolbar, private juce::Timer {
public:
    // How often an active, visible toolbar refreshes its buttons.
    static constexpr int k_refreshInterval = 333;

    // The toolbar of the view (its "toolbarid"), with its items made.
    explicit PatcherToolbarComponent(t_object *view);
    ~PatcherToolbarComponent() override;

    void init();
    // Makes the items anew from the view's current "toolbarid".
    void toolbarChanged();
    void updateToolbar();
    void setActive(bool flag);
    bool getActive() const { return active; }
    void setIsMouseInside(bool flag);
    bool getIsMouseInside() const { return mouseInside; }
    void updateTimer();
    bool isRefreshing() const { return isTimerRunning(); }
    PatcherToolbarItemFactory *getFactory() const { return factory.get(); }

    void visibilityChanged() override;
    void paint(juce::Graphics &g) override;
    void resized() override;
    void timerCallback() override;

private:
    class MouseListener;
    void hookOverflowButton();

    t_object *view;
    std::unique_ptr<PatcherToolbarItemFactory> factory;
    std::unique_ptr<MouseListener> mouseListener;
    PatcherToolbarLookAndFeel overflowLook;
    bool active = false;
    bool mouseInside = false;
};

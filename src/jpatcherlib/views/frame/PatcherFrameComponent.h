// The frame of a patcher view shown in a window of its own: from top to
// bottom the message bar of obtrusive errors, the find bar, the view's
// editing component and the toolbar. The view makes it and keeps it; the
// window shows it as its content. C++ only; main thread.
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/objects/object.h"
#include "jpatcherlib/views/frame/MessageBarComponent.h"

class PatcherComponent;
class PatcherToolbarComponent;

class PatcherFrameComponent : public juce::Component,
                              public juce::ComponentListener,
                              public MessageBarComponentListener {
public:
    // The height the find bar takes while it shows.
    static constexpr int k_findHeight = 26;

    // The frame of the view (a "patcherview", which must have its editing
    // component); the toolbar is kept only when its description has items.
    explicit PatcherFrameComponent(t_object *view);
    ~PatcherFrameComponent() override;

    void focusGained(FocusChangeType) override {}
    void focusLost(FocusChangeType) override {}
    void resized() override;
    void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;
    // The current error's box: tinged in place when it is in the view's own
    // patcher, else shown in its own patcher's window.
    void messageBarClicked(MessageBarComponent *bar) override;
    // Removes the current error; the patcher's notice brings the next one.
    void messageBarClearButtonClicked(MessageBarComponent *bar) override;

    // Shows or hides the find bar, scrolling the view by the bar's height so
    // that the boxes stay where they were on the screen.
    void setFindVisible(bool visible, bool showSelectAll);
    juce::Component *getFindComponent() const { return find.get(); }
    void setToolbarVisible(bool visible);
    bool isToolbarVisible() const;
    // The toolbar's height while it shows, else 0.
    int getCurrentToolbarHeight() const;
    void setActive(bool active);
    bool getActive() const { return active; }
    // The toolbar's buttons follow their commands again.
    void invalidateToolbar();
    // The toolbar rebuilds its items from the view's "toolbarid".
    void toolbarChanged();
    void notifyLocked();
    // The message bar shows the patcher's current obtrusive error.
    void updateObtrusiveErrors();

    PatcherToolbarComponent *getToolbar() const { return toolbar.get(); }
    MessageBarComponent *getMessageBar() const { return messageBar.get(); }
    juce::Component *getEditingComponent() const { return editing.getComponent(); }

private:
    bool isFullScreen() const;

    t_object *view;
    int toolbarHeight = 26;
    juce::Component::SafePointer<juce::Component> editing;   // the view's; not owned
    std::unique_ptr<juce::Component> find;          // a stand-in until the find bar exists
    std::unique_ptr<PatcherToolbarComponent> toolbar;
    std::unique_ptr<MessageBarComponent> messageBar;
    bool active = false;
};

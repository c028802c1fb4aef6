// The program's native web views: the helper's plug embedded in the
// patcher window through the toolkit's XEmbed component, which the web
// view component holds as its child and places over the visible part of
// the box. Hiding takes the embedding out of the window (the toolkit then
// unmaps it); showing puts it back.
#include "jpatcherlib/web/native/webnative.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Ties one embedded window to one controller. program_make hands out only views whose controller
// was made, so the component never receives one that failed half-way.
class HelperView : public WebNativeView {
public:
    HelperView(juce::Component &host, const t_webnative_callbacks &cb) : host_(host)
    {
        // The arguments let the page take keyboard focus but keep it from resizing the component,
        // so setFrame alone decides the size. It must exist before the controller, which needs its
        // window number.
        embed_ = std::make_unique<juce::XEmbedComponent>(true, false);
        controller_ = NewZunWebInstance(embed_->getHostWindowID(), cb.context);
        if (!controller_)
            return;
        SetTitleCallback(controller_, cb.title);
        SetResourceCallback(controller_, cb.resource);
        SetHistoryCallback(controller_, cb.history);
        SetErrorCallback(controller_, cb.error);
        SetZunUrlCallback(controller_, cb.link);
        SetGoneCallback(controller_, cb.gone);
    }
    ~HelperView() override
    {
        // Null is accepted, so a view that failed in the constructor can be destroyed too. The
        // embedding leaves the host before embed_ is destroyed, so the host has to outlive this
        // view.
        FreeZunWebInstance(controller_);
        host_.removeChildComponent(embed_.get());
    }
    bool made() const { return controller_ != nullptr; }

    void setScrollbars(bool on) override { SetScrollbars(controller_, on); }
    void load(const char *address) override { LoadURL(controller_, address); }
    void reload() override { Reload(controller_); }
    void search(const char *text, bool backwards, bool fresh) override
    {
        if (backwards)
            SearchBackward(controller_, text, fresh);
        else
            SearchForward(controller_, text, fresh);
    }
    void copySelected() override { CopySelected(controller_); }
    // Works while hidden as well: the component keeps its bounds and has them when it is added
    // again.
    void setFrame(juce::Rectangle<int> frame) override { embed_->setBounds(frame); }
    void setVisible(bool on) override
    {
        // A view starts hidden and outside the host, so a first call with false does nothing and
        // the first with true adds the embedding.
        if (on == visible_)
            return;
        visible_ = on;
        if (on)
            host_.addAndMakeVisible(embed_.get());
        else
            host_.removeChildComponent(embed_.get());
    }
    bool isVisible() const override { return visible_; }

private:
    juce::Component &host_;
    std::unique_ptr<juce::XEmbedComponent> embed_;
    ZunWeb *controller_ = nullptr;
    bool visible_ = false;
};

void *program_window(t_object *view)
{
    // Filled in by the view through the pointer; stays null without a view.
    void *window = nullptr;
    if (view)
        object_method(view, gensym("nativewindow"), &window);
    return window;
}

std::unique_ptr<WebNativeView> program_make(juce::Component &host, const t_webnative_callbacks &cb)
{
    auto view = std::make_unique<HelperView>(host, cb);
    if (!view->made())
        return nullptr;
    return view;
}

const t_webnative_backend k_program = {program_window, program_make};
// Null selects k_program. Only the pointer is kept, so a backend that is set must stay valid while
// in use.
const t_webnative_backend *s_backend = nullptr;

} // namespace

const t_webnative_backend &webnative_backend(void)
{
    return s_backend ? *s_backend : k_program;
}

void webnative_setbackend(const t_webnative_backend *backend)
{
    s_backend = backend;
}

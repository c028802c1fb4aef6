// The native side of a web view component: the page's own window laid over
// the patcher view, placed, shown and hidden by the component, and its
// controller. The program's backend embeds the helper's plugs with the
// toolkit's XEmbed component; tests install a backend of their own that
// records what the component asks. For the runtime's web views alone; not
// offered to plug-ins. C++ only.
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/base/types.h"
#include "jpatcherlib/web/native/zunweb.h"

// What a native view reports, each with context first.
struct t_webnative_callbacks {
    void *context;
    t_zunweb_titlecallback title;
    t_zunweb_resourcecallback resource;
    t_zunweb_historycallback history;
    t_zunweb_errorcallback error;
    t_zunweb_linkcallback link;
    t_zunweb_gonecallback gone;
};

// One page's window and its controller (the controller's plain functions,
// through the view that owns it).
class WebNativeView {
public:
    virtual ~WebNativeView() = default;
    virtual void setScrollbars(bool on) = 0;
    // LoadURL of the controller.
    virtual void load(const char *address) = 0;
    virtual void reload() = 0;
    virtual void search(const char *text, bool backwards, bool fresh) = 0;
    virtual void copySelected() = 0;
    // The window's frame in the host component's coordinates.
    virtual void setFrame(juce::Rectangle<int> frame) = 0;
    virtual void setVisible(bool on) = 0;
    virtual bool isVisible() const = 0;
};

struct t_webnative_backend {
    // The native window the view is shown in, or null while it is in none.
    void *(*window)(t_object *view);
    // A native view laid over host (the component, which owns the result),
    // reporting through callbacks; null when none can be made.
    std::unique_ptr<WebNativeView> (*make)(juce::Component &host, const t_webnative_callbacks &callbacks);
};

// The backend in use: the program's, unless one was set.
const t_webnative_backend &webnative_backend(void);
// Sets the backend (null: the program's again). Main thread, for tests.
void webnative_setbackend(const t_webnative_backend *backend);

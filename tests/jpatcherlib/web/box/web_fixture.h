// What the web view box's tests share: a recording backend for native views
// (every view "has a window", and each native view logs what its component
// asks of it), a receiver that logs what a box sends out, a stand-in for the
// zun object, and a locked patcher of web view boxes shown in an offscreen
// view.
//
//     WebTest t(R"({"boxes": [{"box": {"zunclass": "jweb", "id": "w"}}]})");
//     t.box("w") ... native_log() ... t.out ...
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "atoms.h"
#include "bound_symbol.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"

#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/web/box/MyWebComponent.h"
#include "jpatcherlib/web/box/jweb_internal.h"
#include "jpatcherlib/web/native/webnative.h"

// What every recording native view did, in order, each line starting with
// the view's number ("1 load http://x.com").
inline std::vector<std::string> &native_log()
{
    static std::vector<std::string> log;
    return log;
}

class RecordingNative : public WebNativeView {
public:
    explicit RecordingNative(int n) : n_(std::to_string(n)) { note("made"); }
    ~RecordingNative() override { note("freed"); }
    void setScrollbars(bool on) override { note(std::string("scroll ") + (on ? "1" : "0")); }
    void load(const char *address) override { note(std::string("load ") + address); }
    void reload() override { note("reload"); }
    void search(const char *text, bool backwards, bool fresh) override
    {
        note(std::string("search ") + text + (backwards ? " back" : " forward") + (fresh ? " new" : " next"));
    }
    void copySelected() override { note("copy"); }
    void setFrame(juce::Rectangle<int> f) override
    {
        frame = f;
        note("frame " + std::to_string(f.getX()) + " " + std::to_string(f.getY()) + " " +
             std::to_string(f.getWidth()) + " " + std::to_string(f.getHeight()));
    }
    void setVisible(bool on) override
    {
        if (on != visible)
            note(std::string("visible ") + (on ? "1" : "0"));
        visible = on;
    }
    bool isVisible() const override { return visible; }

    juce::Rectangle<int> frame;
    bool visible = false;

private:
    void note(const std::string &what) { native_log().push_back(n_ + " " + what); }
    std::string n_;
};

// Installs the recording backend for the test's length.
class RecordingBackend {
public:
    RecordingBackend()
    {
        native_log().clear();
        made_ = 0;
        webnative_setbackend(&k_backend);
    }
    ~RecordingBackend() { webnative_setbackend(nullptr); }
    // The lines of the log that say one of the words.
    static std::vector<std::string> lines_with(const std::string &word)
    {
        std::vector<std::string> out;
        for (const std::string &l : native_log())
            if (l.find(" " + word) != std::string::npos)
                out.push_back(l);
        return out;
    }

private:
    static void *window(t_object *view) { return view; }
    static std::unique_ptr<WebNativeView> make(juce::Component &, const t_webnative_callbacks &)
    {
        return std::make_unique<RecordingNative>(++made_);
    }
    static inline int made_ = 0;
    static constexpr t_webnative_backend k_backend = {window, make};
};

// Logs every message that reaches it with its atoms described
// ("zunmessage S:set L:1 F:2.5 S:abc").
struct WebReceiver {
    t_object ob;
    std::vector<std::string> *log;
};

inline void webreceiver_anything(WebReceiver *x, t_symbol *s, long ac, t_atom *av)
{
    std::string line = s->s_name;
    for (const std::string &a : describe_all(ac, av))
        line += " " + a;
    x->log->push_back(line);
}

inline t_class *webreceiver_class()
{
    static t_class *c = [] {
        t_class *made =
            class_new("zunwebreceiver", nullptr, nullptr, sizeof(WebReceiver), nullptr, 0);
        class_addmethod(made, (method)webreceiver_anything, "anything", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

class Receiver {
public:
    Receiver()
    {
        x_ = (WebReceiver *)object_alloc(webreceiver_class());
        x_->log = &log;
    }
    ~Receiver() { object_free(x_); }
    Receiver(const Receiver &) = delete;
    Receiver &operator=(const Receiver &) = delete;
    t_object *object() const { return (t_object *)x_; }
    std::vector<std::string> log;

private:
    WebReceiver *x_;
};

// A locked patcher shown offscreen whose boxes' outlets go to out, with the
// zun object stood in by zun and the recording backend installed.
class WebTest {
public:
    explicit WebTest(const std::string &json, int width = 600, int height = 400, bool locked = true)
        : patcher(json)
    {
        view = std::make_unique<OffscreenView>(patcher.get(), width, height);
        view->set_locked(locked);
        view->show();
        for (t_jbox *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
            if (t_outlet *o = outlet_nth(jbox_get_object(b), 0))
                outlet_add(o, out.object());
    }
    t_jweb *box(const char *id)
    {
        for (t_jbox *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
            if (jbox_get_id(b) == gensym(id))
                return (t_jweb *)jbox_get_object(b);
        return nullptr;
    }
    MyWebComponent *component(const char *id)
    {
        juce::Component *c = nullptr;
        object_method(*view, gensym("getcontainedcomponent"), box(id), &c);
        return dynamic_cast<MyWebComponent *>(c);
    }
    // The box's view told it was shown, as a view does when it opens.
    void shown(const char *id) { object_method(box(id), gensym("patcherview_vis"), (t_object *)*view); }

    RecordingBackend backend;
    Receiver out;
    Receiver zun;
    BoundSymbol zun_binding{"zun", zun.object()};
    Patcher patcher;
    std::unique_ptr<OffscreenView> view;
};

// A web view box's dictionary for "boxes".
inline std::string jweb_json(const std::string &id, double x, double y, double w, double h,
                             const std::string &extra = "")
{
    return R"({"box": {"zunclass": "jweb", "id": ")" + id + R"(", "patching_rect": [)" + std::to_string(x) + ", " +
           std::to_string(y) + ", " + std::to_string(w) + ", " + std::to_string(h) + "]" + extra + "}}";
}

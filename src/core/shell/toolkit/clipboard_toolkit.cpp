// The clipboard object's texts and pictures on the display's CLIPBOARD
// selection, through selection code of our own on an X connection of its
// own (the toolkit's clipboard holds text only): one owner window that
// serves TARGETS, UTF8_STRING, STRING, "text/plain;charset=utf-8" and
// "image/png" (PNG is this platform's picture flavour), large data by INCR
// both ways, and reads that wait at most a second while still serving the
// requests that reach its own window. Its events are read on the main
// thread, from the toolkit's loop. The start-up installs it for the
// toolkit application with a display (zun_startup_display).
#include "core/shell/toolkit/clipboard_toolkit_internal.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "jpatcherlib/patcher/data/clipboard_seam.h"

namespace {

// Pictures above this are refused, both ways.
constexpr size_t k_max_picture = 64u << 20;
// Texts are held to the same bound when read.
constexpr size_t k_max_text = 64u << 20;
// Bytes per property change when data goes by INCR.
constexpr size_t k_chunk = 256u << 10;
constexpr auto k_read_wait = std::chrono::seconds(1);

#define CLIPBOARD_X11_CALLS(X)                                                                                   \
    X(XOpenDisplay) X(XCloseDisplay) X(XConnectionNumber) X(XDefaultRootWindow) X(XCreateSimpleWindow)        \
    X(XSelectInput) X(XInternAtom) X(XGetAtomName) X(XSetSelectionOwner) X(XGetSelectionOwner)                \
    X(XConvertSelection) X(XGetWindowProperty) X(XChangeProperty) X(XDeleteProperty) X(XSendEvent) X(XFree)   \
    X(XFlush) X(XPending) X(XNextEvent) X(XMaxRequestSize) X(XExtendedMaxRequestSize) X(XSetErrorHandler)     \
    X(XSync)

struct X11 {
#define CLIPBOARD_X11_FIELD(name) decltype(&::name) name = nullptr;
    CLIPBOARD_X11_CALLS(CLIPBOARD_X11_FIELD)
#undef CLIPBOARD_X11_FIELD
    bool loaded = false;

    X11()
    {
        void *lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);   // kept for the process
        if (!lib)
            return;
        bool ok = true;
#define CLIPBOARD_X11_FIND(name) ok = (name = reinterpret_cast<decltype(name)>(dlsym(lib, #name))) && ok;
        CLIPBOARD_X11_CALLS(CLIPBOARD_X11_FIND)
#undef CLIPBOARD_X11_FIND
        loaded = ok;
    }
};

const X11 &x11()
{
    static const X11 lib;
    return lib;
}

// A requestor that went away while data was sent must not end the program.
int ignore_errors(Display *, XErrorEvent *)
{
    return 0;
}

// What the clipboard holds while this process owns it: one text or one picture.
struct Content {
    std::string text;
    std::string png;
    bool has_text = false, has_png = false;
};

// An INCR transfer to another client, one chunk per deleted property.
struct Outgoing {
    Window requestor;
    Atom property, type;
    std::string bytes;
    size_t sent = 0;
    bool done = false;
};

class Selection {
public:
    static Selection *get()
    {
        static Selection s;
        return s.display_ ? &s : nullptr;
    }

    // ---- Owning.
    void own(Content c)
    {
        content_ = std::move(c);
        x11().XSetSelectionOwner(display_, a_.clipboard, window_, CurrentTime);
        owning_ = x11().XGetSelectionOwner(display_, a_.clipboard) == window_;
        x11().XFlush(display_);
    }
    void clear() { own(Content{}); }
    bool owner() const { return owning_; }
    const Content &content() const { return content_; }

    // ---- Reading what another client holds. True with the bytes of the
    // target; false when it is absent, too large or late (late() tells).
    bool read(const char *target, size_t limit, std::string *out);
    // The last read found the owner silent past the wait.
    bool late() const { return late_; }
    // The targets another client offers.
    std::vector<std::string> targets();
    // The selection's owner is the toolkit's own window (its text editors copy there).
    bool owned_by_toolkit();

    // Serves whatever reached the connection, waiting at most ms for more.
    void pump(int ms);

private:
    Selection()
    {
        const X11 &x = x11();
        const char *name = std::getenv("DISPLAY");
        if (!x.loaded || !name || !*name || !(display_ = x.XOpenDisplay(name)))
            return;
        x.XSetErrorHandler(ignore_errors);
        window_ = x.XCreateSimpleWindow(display_, x.XDefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        x.XSelectInput(display_, window_, PropertyChangeMask);
        a_ = {intern("CLIPBOARD"), intern("TARGETS"), intern("UTF8_STRING"), intern("text/plain;charset=utf-8"),
              intern("image/png"), intern("INCR"), intern("ZUN_CLIPBOARD"), intern("MULTIPLE"), intern("TIMESTAMP")};
        long max = x.XExtendedMaxRequestSize(display_);
        if (max <= 0)
            max = x.XMaxRequestSize(display_);
        chunk_ = std::min(k_chunk, (size_t)max * 4 / 2);
        int fd = x.XConnectionNumber(display_);
        if (juce::MessageManager::getInstanceWithoutCreating())
            juce::LinuxEventLoop::registerFdCallback(fd, [this](int) { pump(0); });
    }

    Atom intern(const char *name) { return x11().XInternAtom(display_, name, False); }
    void handle(XEvent &e);
    void serve(const XSelectionRequestEvent &r);
    bool answer(Window requestor, Atom target, Atom property);
    void continue_outgoing(const XPropertyEvent &p);
    template <typename Done> bool wait_for(Done done, std::chrono::steady_clock::time_point until);

    Display *display_ = nullptr;
    Window window_ = 0;
    struct Atoms {
        Atom clipboard, targets, utf8, text_plain, png, incr, property, multiple, timestamp;
    } a_{};
    size_t chunk_ = k_chunk;
    Content content_;
    bool owning_ = false;
    std::vector<Outgoing> outgoing_;
    // The reply to the read under way.
    bool notified_ = false;
    Atom notified_property_ = None;
    bool late_ = false;
};

void Selection::pump(int ms)
{
    const X11 &x = x11();
    x.XFlush(display_);
    if (ms > 0 && !x.XPending(display_)) {
        pollfd p{x.XConnectionNumber(display_), POLLIN, 0};
        poll(&p, 1, ms);
    }
    while (x.XPending(display_)) {
        XEvent e;
        x.XNextEvent(display_, &e);
        handle(e);
    }
}

void Selection::handle(XEvent &e)
{
    switch (e.type) {
    case SelectionRequest:
        serve(e.xselectionrequest);
        break;
    case SelectionClear:
        if (e.xselectionclear.selection == a_.clipboard) {
            owning_ = false;
            content_ = Content{};
        }
        break;
    case SelectionNotify:
        if (e.xselection.requestor == window_) {
            notified_ = true;
            notified_property_ = e.xselection.property;
        }
        break;
    case PropertyNotify:
        if (e.xproperty.state == PropertyDelete)
            continue_outgoing(e.xproperty);
        break;
    default:
        break;
    }
}

// Latin-1 for STRING: characters beyond it become '?'.
std::string latin1_of(const std::string &utf8)
{
    juce::String s = juce::String::fromUTF8(utf8.data(), (int)utf8.size());
    std::string out;
    for (juce::juce_wchar c : s)
        out.push_back(c < 256 ? (char)c : '?');
    return out;
}

bool Selection::answer(Window requestor, Atom target, Atom property)
{
    const X11 &x = x11();
    if (target == a_.targets) {
        std::vector<Atom> list{a_.targets, a_.timestamp};
        if (content_.has_text)
            list.insert(list.end(), {a_.utf8, XA_STRING, a_.text_plain});
        if (content_.has_png)
            list.push_back(a_.png);
        x.XChangeProperty(display_, requestor, property, XA_ATOM, 32, PropModeReplace, (unsigned char *)list.data(),
                          (int)list.size());
        return true;
    }
    std::string bytes;
    if (content_.has_text && (target == a_.utf8 || target == a_.text_plain))
        bytes = content_.text;
    else if (content_.has_text && target == XA_STRING)
        bytes = latin1_of(content_.text);
    else if (content_.has_png && target == a_.png)
        bytes = content_.png;
    else
        return false;
    if (bytes.size() > chunk_) {
        // Too large for one property: announced by INCR, then sent a chunk per deletion.
        x.XSelectInput(display_, requestor, PropertyChangeMask);
        long size = (long)bytes.size();
        x.XChangeProperty(display_, requestor, property, a_.incr, 32, PropModeReplace, (unsigned char *)&size, 1);
        outgoing_.push_back({requestor, property, target, std::move(bytes), 0, false});
        return true;
    }
    x.XChangeProperty(display_, requestor, property, target, 8, PropModeReplace, (const unsigned char *)bytes.data(),
                      (int)bytes.size());
    return true;
}

void Selection::serve(const XSelectionRequestEvent &r)
{
    const X11 &x = x11();
    Atom property = r.property != None ? r.property : r.target;   // obsolete clients name no property
    bool ok = r.selection == a_.clipboard && owning_ && r.target != a_.multiple && answer(r.requestor, r.target, property);
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display_;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.property = ok ? property : None;
    reply.xselection.time = r.time;
    x.XSendEvent(display_, r.requestor, False, 0, &reply);
    x.XFlush(display_);
}

void Selection::continue_outgoing(const XPropertyEvent &p)
{
    const X11 &x = x11();
    for (Outgoing &o : outgoing_) {
        if (o.done || o.requestor != p.window || o.property != p.atom)
            continue;
        size_t n = std::min(chunk_, o.bytes.size() - o.sent);
        // The last, empty chunk ends the transfer.
        x.XChangeProperty(display_, o.requestor, o.property, o.type, 8, PropModeReplace,
                          (const unsigned char *)o.bytes.data() + o.sent, (int)n);
        o.sent += n;
        o.done = n == 0;
        x.XFlush(display_);
    }
    std::erase_if(outgoing_, [](const Outgoing &o) { return o.done; });
}

template <typename Done> bool Selection::wait_for(Done done, std::chrono::steady_clock::time_point until)
{
    while (!done()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pump((int)std::min<long>(left.count(), 50));
    }
    return true;
}

bool Selection::read(const char *target_name, size_t limit, std::string *out)
{
    const X11 &x = x11();
    Atom target = intern(target_name);
    x.XDeleteProperty(display_, window_, a_.property);
    notified_ = false;
    x.XConvertSelection(display_, a_.clipboard, target, a_.property, window_, CurrentTime);
    auto until = std::chrono::steady_clock::now() + k_read_wait;
    late_ = !wait_for([this] { return notified_; }, until);
    if (late_ || notified_property_ == None)
        return false;
    // The property in parts of at most a megabyte, bounded by the limit.
    auto take = [&](Atom *type, std::string *bytes, bool *too_large) {
        bytes->clear();
        long offset = 0;
        for (;;) {
            Atom actual = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char *data = nullptr;
            if (x.XGetWindowProperty(display_, window_, a_.property, offset, 1 << 18, False, AnyPropertyType, &actual,
                                     &format, &count, &after, &data) != Success)
                return false;
            size_t unit = format == 32 ? sizeof(long) : (size_t)format / 8;
            size_t got = count * unit;
            if (bytes->size() + got > limit) {
                *too_large = true;
                x.XFree(data);
                return false;
            }
            bytes->append((const char *)data, got);
            x.XFree(data);
            *type = actual;
            // Offsets count 32-bit units whatever the format.
            offset += format == 32 ? (long)count : (long)(count * (size_t)format / 8) / 4;
            if (after == 0 || count == 0)
                break;
        }
        x.XDeleteProperty(display_, window_, a_.property);
        x.XFlush(display_);
        return true;
    };
    Atom type = None;
    bool too_large = false;
    std::string bytes;
    if (!take(&type, &bytes, &too_large))
        return false;
    if (type != a_.incr) {
        *out = std::move(bytes);
        return true;
    }
    // INCR: the announced size first, then chunks until an empty one.
    if (bytes.size() >= sizeof(long) && (size_t) * (const long *)bytes.data() > limit)
        return false;
    out->clear();
    for (;;) {
        bool changed = false;
        auto seen = [&] {
            XEvent e;
            // A new value of our property is the next chunk.
            while (x.XPending(display_)) {
                x.XNextEvent(display_, &e);
                if (e.type == PropertyNotify && e.xproperty.window == window_ && e.xproperty.atom == a_.property &&
                    e.xproperty.state == PropertyNewValue)
                    changed = true;
                else
                    handle(e);
            }
            return changed;
        };
        // Waited for here rather than by pumping, which would take the event.
        auto until_chunk = std::chrono::steady_clock::now() + k_read_wait;
        while (!seen()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until_chunk - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            x.XFlush(display_);
            pollfd p{x.XConnectionNumber(display_), POLLIN, 0};
            poll(&p, 1, (int)std::min<long>(left.count(), 50));
        }
        std::string chunk;
        if (!take(&type, &chunk, &too_large) || out->size() + chunk.size() > limit)
            return false;
        if (chunk.empty())
            return true;
        out->append(chunk);
    }
}

std::vector<std::string> Selection::targets()
{
    std::vector<std::string> names;
    std::string bytes;
    if (!read("TARGETS", 1 << 16, &bytes))
        return names;
    const auto *atoms = (const long *)bytes.data();
    for (size_t i = 0; i < bytes.size() / sizeof(long); i++) {
        if (char *name = x11().XGetAtomName(display_, (Atom)atoms[i])) {
            names.emplace_back(name);
            x11().XFree(name);
        }
    }
    return names;
}

bool Selection::owned_by_toolkit()
{
    // Window identifiers carry their client's resource base: the owner
    // belongs to the toolkit's connection when it shares the base of one
    // of the toolkit's windows.
    Window owner = x11().XGetSelectionOwner(display_, a_.clipboard);
    if (owner == None || owner == window_)
        return false;
    // The mask of the client bits is the same for every client of a server;
    // Xlib keeps ours in the display record's fourth private word.
    XID mask = ((_XPrivDisplay)display_)->private4;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); i++)
        if (auto *peer = juce::ComponentPeer::getPeer(i))
            if (((Window)(uintptr_t)peer->getNativeHandle() & ~mask) == (owner & ~mask))
                return true;
    return false;
}

// ---- The seam's answers.

bool get_text(std::string *text)
{
    Selection *s = Selection::get();
    if (!s)
        return false;
    if (s->owner()) {
        if (!s->content().has_text)
            return false;
        *text = s->content().text;
        return true;
    }
    if (s->owned_by_toolkit()) {
        juce::String t = juce::SystemClipboard::getTextFromClipboard();
        *text = t.toStdString();
        return t.isNotEmpty();
    }
    // Another form is asked for only when the owner refused one, not when it is silent.
    for (const char *target : {"UTF8_STRING", "text/plain;charset=utf-8"}) {
        if (s->read(target, k_max_text, text))
            return true;
        if (s->late())
            return false;
    }
    std::string latin1;
    if (!s->read("STRING", k_max_text, &latin1))
        return false;
    text->clear();
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            text->push_back((char)c);
        } else {
            text->push_back((char)(0xC0 | (c >> 6)));
            text->push_back((char)(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

void set_text(const std::string &text)
{
    if (Selection *s = Selection::get()) {
        Content c;
        c.text = text;
        c.has_text = true;
        s->own(std::move(c));
    }
}

void clear_text()
{
    if (Selection *s = Selection::get())
        s->clear();
}

bool get_picture(std::string *bytes)
{
    Selection *s = Selection::get();
    if (!s)
        return false;
    if (s->owner()) {
        if (!s->content().has_png)
            return false;
        *bytes = s->content().png;
        return true;
    }
    return !s->owned_by_toolkit() && s->read("image/png", k_max_picture, bytes);
}

bool set_picture(const std::string &png)
{
    Selection *s = Selection::get();
    if (!s || png.size() > k_max_picture)
        return false;
    Content c;
    c.png = png;
    c.has_png = true;
    s->own(std::move(c));
    return true;
}

} // namespace

const t_clipboard_seam *clipboard_toolkit_answers(void)
{
    static const t_clipboard_seam table = {get_text, set_text, clear_text, get_picture, set_picture};
    return &table;
}

void clipboard_toolkit_pump(int ms)
{
    if (Selection *s = Selection::get())
        s->pump(ms);
}

std::vector<std::string> clipboard_toolkit_targets(void)
{
    Selection *s = Selection::get();
    return s && !s->owner() ? s->targets() : std::vector<std::string>{};
}

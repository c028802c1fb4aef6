// The web view controllers: each stands for one page the helper draws, and
// turns the box's requests into the helper's lines and the helper's
// reports into the box's callbacks. Addresses that are message links never
// reach the helper: they go to the link callback at once, as a page's
// links of those schemes do through the helper.
#include "jpatcherlib/web/native/zunweb.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/kernel/base/post.h"
#include "jpatcherlib/web/native/webhelper_internal.h"
#include "webhelper/wire/webwire.h"
#include "webhelper/wire/webwire_text.h"

struct ZunWeb {
    uint32_t id = 0;                 // the helper's view; 0 once the helper ended
    void *context = nullptr;
    t_zunweb_titlecallback title = nullptr;
    t_zunweb_resourcecallback resource = nullptr;
    t_zunweb_historycallback history = nullptr;
    t_zunweb_errorcallback error = nullptr;
    t_zunweb_linkcallback link = nullptr;
    t_zunweb_gonecallback gone = nullptr;
};

namespace {

// Every controller alive, owned here: the helper's reports and its end
// reach only controllers that are still in it.
std::map<ZunWeb *, std::unique_ptr<ZunWeb>> &live()
{
    static std::map<ZunWeb *, std::unique_ptr<ZunWeb>> controllers;
    return controllers;
}

bool alive(ZunWeb *c)
{
    return c && live().count(c);
}

void send(ZunWeb *c, const char *verb, std::initializer_list<std::string_view> fields)
{
    if (!alive(c) || !c->id)
        return;
    std::string line = webwire_line(verb, fields);
    if (!line.empty())
        webhelper_send(line);
}

std::string number(long n)
{
    return std::to_string(n);
}

// A text handed to the link callback: what the box takes is UTF-8 of at
// most 1,023 bytes.
void hand_link(ZunWeb *c, long flag, std::string_view text)
{
    if (!c->link)
        return;
    if (!webwire_isutf8(text)) {
        zun::error("jweb: a link that is not UTF-8 text was not followed");
        return;
    }
    std::string cut(webwire_cututf8(text, k_webwire_maxtext));
    c->link(c->context, flag, cut.c_str());
}

} // namespace

ZunWeb *NewZunWebInstance(unsigned long window, void *context)
{
    auto made = std::make_unique<ZunWeb>();
    ZunWeb *c = made.get();
    c->context = context;
    live()[c] = std::move(made);
    c->id = webhelper_register(c);
    if (!c->id) {
        live().erase(c);
        return nullptr;
    }
    send(c, "new", {number(c->id), number((long)window)});
    return c;
}

void FreeZunWebInstance(ZunWeb *c)
{
    if (!alive(c))
        return;
    if (c->id) {
        send(c, "free", {number(c->id)});
        webhelper_unregister(c->id);
    }
    live().erase(c);
}

void LoadURL(ZunWeb *c, const char *address)
{
    if (!alive(c))
        return;
    std::string_view a = address ? address : "";
    if (a.substr(0, 4) == "zun:") {
        hand_link(c, 0, a.substr(4));
        return;
    }
    if (a.substr(0, 11) == "zunmessage:") {
        hand_link(c, 1, a.substr(11));
        return;
    }
    if (!webwire_isutf8(a)) {
        zun::error("jweb: the address is not UTF-8 text: nothing is loaded");
        return;
    }
    send(c, "load", {number(c->id), webwire_complete_address(a)});
}

void SetScrollbars(ZunWeb *c, long flag)
{
    if (alive(c))
        send(c, "scroll", {number(c->id), flag ? "1" : "0"});
}

void Reload(ZunWeb *c)
{
    if (alive(c))
        send(c, "reload", {number(c->id)});
}

void SearchForward(ZunWeb *c, const char *text, long newsearch)
{
    if (alive(c) && text)
        send(c, "find", {number(c->id), text, "0", newsearch ? "1" : "0"});
}

void SearchBackward(ZunWeb *c, const char *text, long newsearch)
{
    if (alive(c) && text)
        send(c, "find", {number(c->id), text, "1", newsearch ? "1" : "0"});
}

void CopySelected(ZunWeb *c)
{
    if (alive(c))
        send(c, "copy", {number(c->id)});
}

void SetTitleCallback(ZunWeb *c, t_zunweb_titlecallback fn)
{
    if (alive(c))
        c->title = fn;
}

void SetResourceCallback(ZunWeb *c, t_zunweb_resourcecallback fn)
{
    if (alive(c))
        c->resource = fn;
}

void SetHistoryCallback(ZunWeb *c, t_zunweb_historycallback fn)
{
    if (alive(c))
        c->history = fn;
}

void SetErrorCallback(ZunWeb *c, t_zunweb_errorcallback fn)
{
    if (alive(c))
        c->error = fn;
}

void SetZunUrlCallback(ZunWeb *c, t_zunweb_linkcallback fn)
{
    if (alive(c))
        c->link = fn;
}

void SetGoneCallback(ZunWeb *c, t_zunweb_gonecallback fn)
{
    if (alive(c))
        c->gone = fn;
}

// ---- The helper's side.

void zunweb_receive(ZunWeb *c, const WebwireMessage &m)
{
    if (!alive(c))
        return;
    const std::string &v = m.verb;
    if (v == "title" && c->title)
        c->title(c->context, m.fields[1].c_str());
    else if (v == "history" && c->history)
        c->history(c->context, m.fields[1].c_str());
    else if (v == "error" && c->error)
        c->error(c->context, m.fields[1].c_str());
    else if (v == "link")
        hand_link(c, m.number(1), m.fields[2]);
    else if (v == "resource" && c->resource)
        c->resource(c->context, m.number(1), m.number(2), m.number(3));
}

void zunweb_gone(ZunWeb *c)
{
    if (!alive(c))
        return;
    c->id = 0;
    if (c->gone)
        c->gone(c->context);
}

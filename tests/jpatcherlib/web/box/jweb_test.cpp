// The web view box with a recording backend: what it loads and when, what
// leaves its outlet, what a failed load leaves, the placeholder, the
// patcher's title, back and forward, find per view, and hiding.
#include "web_fixture.h"

#include "scheduler_time.h"

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"

namespace {

// Drives web view boxes by setting attributes, sending messages and calling the jweb callbacks
// directly, then checks the native views' log, the messages leaving the outlet and the box's own
// fields. The recording views report nothing back after a load, so a test that needs a loaded page
// plays its title, history or error event itself. The log is shared by the whole process:
// constructing a backend empties it, and tests that care only about later steps clear it again
// midway. Expected logs are compared as whole lists, so an extra, missing or reordered line fails.
void set_sym(t_jweb *x, const char *attr, const char *value)
{
    object_attr_setsym(x, gensym(attr), gensym(value));
}

// A null arg sends the message with no atoms at all, while an empty string sends one atom holding
// the empty symbol. The tests rely on this to tell a bare "read" from one with an address.
void send(t_jweb *x, const char *msg, const char *arg = nullptr)
{
    t_atom a;
    atom_setsym(&a, gensym(arg ? arg : ""));
    object_method_typed(x, gensym(msg), arg ? 1 : 0, &a, nullptr);
}

TEST(Jweb, AnEmptyUrlChangesNothingAndReadWithoutOneShowsABlankPage)
{
    WebTest t(patcher_json({jweb_json("w", 10, 10, 200, 100)}));
    set_sym(t.box("w"), "url", "http://example.com/");
    EXPECT_EQ(RecordingBackend::lines_with("load"), (Atoms{"1 load http://example.com/"}));
    // Setting the attribute to an empty symbol keeps the old address and adds no load line, unlike
    // the bare "read" below, which empties w_url and does load.
    set_sym(t.box("w"), "url", "");
    EXPECT_EQ(t.box("w")->w_url, gensym("http://example.com/"));
    EXPECT_EQ(RecordingBackend::lines_with("load").size(), 1u);
    send(t.box("w"), "read");
    EXPECT_EQ(t.box("w")->w_url, gensym(""));
    EXPECT_EQ(RecordingBackend::lines_with("load").back(), "1 load ");   // the controller makes it about:blank
}

TEST(Jweb, AnAddressSetWithNoViewLoadsHalfASecondAfterTheFirstViewShows)
{
    scheduler_time_reset();
    // Built by hand because WebTest shows its view in its constructor, and here nothing may count
    // as shown until the test sends patcherview_vis itself.
    RecordingBackend backend;
    Patcher p(patcher_json({jweb_json("w", 10, 10, 200, 100, R"(, "url": "http://example.com/")")}));
    OffscreenView view(p, 600, 400);
    EXPECT_TRUE(RecordingBackend::lines_with("load").empty());
    t_jweb *x = (t_jweb *)jbox_get_object(jpatcher_get_firstobject(p));
    object_method(x, gensym("patcherview_vis"), (t_object *)view);
    // Checks both sides of the boundary: nothing has loaded once the clock has run to 499 ms, and
    // the single poll at 500 ms produces the load.
    run_scheduler(0, 499);
    EXPECT_TRUE(RecordingBackend::lines_with("load").empty());
    poll_scheduler_at(500);
    EXPECT_EQ(RecordingBackend::lines_with("load"), (Atoms{"1 load http://example.com/"}));
}

TEST(Jweb, AFailedLoadAfterASuccessfulOneRestoresItsAddressAndTitle)
{
    WebTest t(patcher_json({jweb_json("w", 10, 10, 200, 100)}));
    t_jweb *x = t.box("w");
    send(x, "read", "http://a.example/page");
    jweb_titlecallback(x, "Page A");
    // Title and history reports for the first page arrive before the second read, which gives the
    // box an address and title to go back to when the second load fails.
    jweb_historycallback(x, "http://a.example/page");
    send(x, "read", "http://b.example/page");
    EXPECT_EQ(x->w_title, gensym(""));
    jweb_errorcallback(x, "Could not connect");
    EXPECT_EQ(x->w_url, gensym("http://a.example/page"));
    EXPECT_EQ(x->w_title, gensym("Page A"));
    // Going back is silent: the outlet carries the first page's title and address once each, then
    // the error, and nothing about the second address.
    EXPECT_EQ(t.out.log, (Atoms{"title S:Page A", "url S:http://a.example/page", "error S:Could not connect"}));
}

TEST(Jweb, TheHistoryNormalisesTheAddressItReports)
{
    WebTest t(patcher_json({jweb_json("w", 10, 10, 200, 100)}));
    // The reported address has no path, so a slash is added, and both the outlet message and w_url
    // carry the completed form.
    jweb_historycallback(t.box("w"), "http://example.com");
    EXPECT_EQ(t.out.log, (Atoms{"url S:http://example.com/"}));
    EXPECT_EQ(t.box("w")->w_url, gensym("http://example.com/"));
}

TEST(Jweb, ThePatcherIsTitledWithThePrefixAndThePageTitle)
{
    WebTest t(patcher_json({jweb_json("w", 10, 10, 200, 100,
                                      R"(, "patcher_title": 1, "patcher_title_prefix": "Documentation")")}));
    jweb_titlecallback(t.box("w"), "metro");
    // Prefix and page title are joined with a colon and a blank, and the result reaches the
    // patcher and its view alike. With the empty prefix set below, the joining characters go too,
    // leaving just "print".
    EXPECT_EQ(object_attr_getsym(t.patcher.get(), gensym("title")), gensym("Documentation: metro"));
    EXPECT_EQ(object_attr_getsym(*t.view, gensym("title")), gensym("Documentation: metro"));
    set_sym(t.box("w"), "patcher_title_prefix", "");
    jweb_titlecallback(t.box("w"), "print");
    EXPECT_EQ(object_attr_getsym(t.patcher.get(), gensym("title")), gensym("print"));
}

TEST(Jweb, BackAndForwardLoadTheStacksAddressesWithoutPushingThem)
{
    WebTest t(patcher_json({jweb_json("w", 10, 10, 200, 100)}));
    t_jweb *x = t.box("w");
    // Each read is followed by its history report, as a real page would do, so the stack holds two
    // addresses with the second one current.
    for (const char *page : {"file:///a/1.html", "file:///a/2.html"}) {
        send(x, "read", page);
        jweb_historycallback(x, page);
    }
    // Drops the load lines of the two reads, so the comparison below sees only what back and
    // forward loaded.
    native_log().clear();
    send(x, "back");
    jweb_historycallback(x, "file:///a/1.html");   // the page reached reports itself
    // Starts at a value that is neither answer, so a query that left it untouched could not pass
    // for a yes or a no.
    long can = -1;
    object_method(x, gensym("canforward"), &can);
    EXPECT_EQ(can, 1);
    send(x, "forward");
    jweb_historycallback(x, "file:///a/2.html");
    EXPECT_EQ(RecordingBackend::lines_with("load"), (Atoms{"1 load file:///a/1.html", "1 load file:///a/2.html"}));
    object_method(x, gensym("canforward"), &can);
    EXPECT_EQ(can, 0);
    // Neither step pushed its page again: two steps back still reach the first.
    object_method(x, gensym("canback"), &can);
    EXPECT_EQ(can, 1);
    // Two pages were read and two entries remain; a step that pushed its address would have made
    // the stack longer.
    EXPECT_EQ(linklist_getsize(x->w_history.stack), 2);
}

TEST(Jweb, ResourceCountsLeaveOnlyWhenReportingIsOn)
{
    WebTest t(patcher_json({jweb_json("w", 10, 10, 200, 100)}));
    jweb_resourcecallback(t.box("w"), 3, 2, 0);
    EXPECT_TRUE(t.out.log.empty());
    object_attr_setlong(t.box("w"), gensym("res_report"), 1);
    jweb_resourcecallback(t.box("w"), 3, 2, 1);
    EXPECT_EQ(t.out.log, (Atoms{"resource L:3 L:2 L:1"}));
}

// A stand-in for a view's find bar: it answers "getfindtext" with its text.
struct FindBar {
    t_object ob;
    const char *text;
};

// Gives the caller a new block on each call, sized with the terminating zero ("needle" takes 7
// bytes), so the bar's own text is never handed out.
void findbar_getfindtext(FindBar *x, char **out)
{
    size_t n = strlen(x->text) + 1;
    *out = (char *)sysmem_newptr((long)n);
    memcpy(*out, x->text, n);
}

FindBar *findbar_new(const char *text)
{
    // The class is made and registered on the first call and reused after that, so any number of
    // bars share one registration.
    static t_class *c = [] {
        t_class *made = class_new("zunwebfindbar", nullptr, nullptr, sizeof(FindBar), nullptr, 0);
        class_addmethod(made, (method)findbar_getfindtext, "getfindtext", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    auto *x = (FindBar *)object_alloc(c);
    // Keeps the pointer, not a copy, so the text must outlive the bar; the test passes string
    // literals.
    x->text = text;
    return x;
}

TEST(Jweb, EachBoxKeepsItsOwnFindState)
{
    WebTest t(patcher_json({jweb_json("a", 10, 10, 200, 100, R"(, "enablefind": 1)"),
                            jweb_json("b", 10, 150, 200, 100, R"(, "enablefind": 1)")}));
    // One bar serves both boxes as their view, so any difference between their searches comes from
    // state kept in the box.
    FindBar *bar = findbar_new("needle");
    for (const char *id : {"a", "b"}) {
        object_method(t.box(id), gensym("patcherview_vis"), bar);
        object_method(t.box(id), gensym("findtextchanged"));
    }
    native_log().clear();
    object_method(t.box("a"), gensym("findnextclicked"));
    // The number of a's native view, from its line.
    std::string a = native_log().back().substr(0, native_log().back().find(' '));
    // The backend numbers native views from 1 and this patcher has two boxes, so the other view's
    // number follows from a's, whichever was made first.
    std::string b = a == "1" ? "2" : "1";
    object_method(t.box("b"), gensym("findnextclicked"));
    object_method(t.box("a"), gensym("findreturnkeypressed"));
    object_method(t.box("a"), gensym("findprevclicked"));
    // The text is swapped before findtextchanged is sent, so that the search after it starts
    // afresh with "other".
    bar->text = "other";
    object_method(t.box("a"), gensym("findtextchanged"));
    object_method(t.box("a"), gensym("findnextclicked"));
    // Box b's first search is "new" although a has already looked for the same word, and a's
    // following ones are "next" although b searched in between.
    EXPECT_EQ(RecordingBackend::lines_with("search"),
              (Atoms{a + " search needle forward new", b + " search needle forward new",
                     a + " search needle forward next", a + " search needle back next",
                     a + " search other forward new"}));
    // Both boxes were handed the bar as a view, so each is told that view is going before the bar
    // is freed.
    for (const char *id : {"a", "b"})
        object_method(t.box(id), gensym("freepatcherview"), bar);
    object_free(bar);
}

TEST(Jweb, HidingTheBoxHidesItsPageAndUnlockingShowsThePlaceholder)
{
    WebTest t(patcher_json({jweb_json("w", 10, 10, 200, 100)}));
    t_jweb *x = t.box("w");
    send(x, "read", "http://example.com/");
    ASSERT_TRUE(t.component("w")->isNativeVisible());
    object_attr_setlong(x, gensym("hidden"), 1);
    EXPECT_FALSE(t.component("w")->isNativeVisible());
    object_attr_setlong(x, gensym("hidden"), 0);
    t.view->render(300, 200);   // painting shows it again
    EXPECT_TRUE(t.component("w")->isNativeVisible());
    // Locking alone switches between page and placeholder: no painting is needed in between,
    // unlike after clearing "hidden" above.
    t.view->set_locked(false);
    EXPECT_FALSE(t.component("w")->isNativeVisible());
    t.view->set_locked(true);
    EXPECT_TRUE(t.component("w")->isNativeVisible());
}

// The placeholder of an unlocked view: its address in the first line, or
// "jweb" when it has none.
TEST(Jweb, ThePlaceholderReadsJwebWithoutAnAddress)
{
    // Builds a fresh unlocked patcher for each picture, so nothing carries over between them. A
    // null url leaves the attribute out of the dictionary altogether instead of setting it empty.
    auto picture = [](const char *url) {
        std::string extra = url ? std::string(R"(, "url": ")") + url + "\"" : "";
        WebTest t(patcher_json({jweb_json("w", 10, 10, 200, 60, extra)}), 300, 100, false);
        return t.view->render(300, 100);
    };
    juce::Image none = picture(nullptr), named = picture("jweb"), other = picture("http://example.com/");
    // Loops over a's size only, which is enough because all pictures are rendered at 300 by 100.
    auto same = [](const juce::Image &a, const juce::Image &b) {
        for (int y = 0; y < a.getHeight(); y++)
            for (int x = 0; x < a.getWidth(); x++)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    };
    // An address that is literally "jweb" must draw the same pixels as no address; the unequal
    // pair below shows that the comparison does notice different text.
    EXPECT_TRUE(same(none, named));
    EXPECT_FALSE(same(none, other));
    // The placeholder's grey fills the box inside its edge.
    EXPECT_EQ(none.getPixelAt(20, 60).toDisplayString(false), "DDDDDD");
}

} // namespace

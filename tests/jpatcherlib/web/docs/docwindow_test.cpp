// The documentation window: one window for the pages shown unless a window
// of its own is asked for, a page that cannot be found said once, its boxes
// following the view's rectangle, the style whose rectangle is saved, and
// the address of a page on the online site.
#include "jpatcherlib/web/docs/docwindow_internal.h"

#include "console_capture.h"
#include "offscreen_view.h"

#include "core/kernel/containers/attr_args.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"

namespace {

struct Windows {
    ~Windows()
    {
        for (t_docwindow *w : made)
            object_free(w);
    }
    t_docwindow *show(const char *url, long newwindow = 0)
    {
        t_docwindow *w = docwindow_new(gensym(url), gensym(""), newwindow);
        if (std::find(made.begin(), made.end(), w) == made.end())
            made.push_back(w);
        return w;
    }
    std::vector<t_docwindow *> made;
};

t_symbol *url_of(t_docwindow *w)
{
    return object_attr_getsym(w->d_webbox, gensym("url"));
}

TEST(Docwindow, PagesShareTheCurrentWindowUnlessOneOfItsOwnIsAsked)
{
    Windows w;
    t_docwindow *first = w.show("http://example.com/one.html");
    t_docwindow *again = w.show("http://example.com/two.html");
    EXPECT_EQ(first, again);
    EXPECT_EQ(url_of(first), gensym("http://example.com/two.html"));
    t_docwindow *own = w.show("http://example.com/three.html", 1);
    EXPECT_NE(own, first);
    EXPECT_EQ(docwindow_current(), first);
    EXPECT_EQ(url_of(first), gensym("http://example.com/two.html"));
    // The current window goes with its patcher; the next page makes a new one.
    object_free(first->d_patcher);
    w.made.erase(w.made.begin());
    EXPECT_EQ(docwindow_current(), nullptr);
}

TEST(Docwindow, APageNotOnTheSearchPathIsABlankPageSaidOnce)
{
    Windows w;
    ConsoleCapture console;
    t_docwindow *x = w.show("no-such-page.zunvig.xml");
    EXPECT_EQ(x->d_url, gensym(""));
    // (The search field's class comes from a bundle this program cannot load.)
    std::vector<std::string> lines = console.texts();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string &l) { return l.find("no-such-page.zunvig.xml") != l.npos; }),
              1);
}

TEST(Docwindow, TheSearchFieldStays24HighAcrossTheTopOfAResizedWindow)
{
    Windows w;
    t_docwindow *x = w.show("http://example.com/", 1);
    ASSERT_NE(x->d_searchbox, nullptr);
    OffscreenView view((t_jpatcher *)x->d_patcher, 700, 500);
    x->d_view = view;
    for (int width : {700, 420}) {
        view.component().setSize(width, 500);
        t_rect r{100, 80, (double)width, 500};
        object_attr_setdouble_array(view, gensym("rect"), 4, (double *)&r);
        docwindow_resize(x);
        t_rect search{}, web{};
        jbox_get_rect_for_view((t_jbox *)x->d_searchbox, view, &search);
        jbox_get_rect_for_view((t_jbox *)x->d_webbox, view, &web);
        EXPECT_EQ(search.height, 24) << width;
        EXPECT_EQ(search.y, 0) << width;
        EXPECT_EQ(search.width, x->d_rect.width) << width;
        EXPECT_EQ(web.y, 24) << width;
        EXPECT_EQ(web.height, x->d_rect.height - 24) << width;
    }
    x->d_view = nullptr;
}

TEST(Docwindow, AStyleOutsideTheFiveIsSavedAsTheSearchStyle)
{
    Windows w;
    t_docwindow *x = docwindow_new(gensym("http://example.com/"), gensym("sidebar"), 1);
    w.made.push_back(x);
    docwindow_updatestyle(x);
    EXPECT_EQ(x->d_style, gensym("search"));
    x->d_style = gensym("reference");
    docwindow_updatestyle(x);
    EXPECT_EQ(x->d_style, gensym("reference"));
}

TEST(Docwindow, ALocalDocumentationPageHasAnAddressOnTheOnlineSite)
{
    struct Case {
        const char *url;
        const char *host;
        const char *web;
    } cases[] = {
        {"file:///usr/lib/zun/docs/refpages/zun-ref/metro.zunref.xml", "docs.example.org",
         "http://docs.example.org/docs/zun5/refpages/zun-ref/metro.html"},
        {"file:///usr/lib/zun/docs/vignettes/core/patchers.zunvig.xml", "h",
         "http://h/docs/zun5/vignettes/core/patchers.html"},
        {"file:///usr/lib/zun/docs/refpages/zun-ref/metro.zunref.xml", "", ""},   // no site set
        {"http://example.com/docs/a.zunref.xml", "h", ""},                         // not local
        {"file:///usr/lib/zun/pages/a.zunref.xml", "h", ""},                        // no docs
        {"file:///usr/lib/zun/docs/readme.html", "h", ""},                          // no ".xml"
    };
    for (const Case &c : cases)
        EXPECT_EQ(docwindow_weburl(c.url, c.host), c.web) << c.url;
}

} // namespace

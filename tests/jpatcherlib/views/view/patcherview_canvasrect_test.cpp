// Which part of the canvas a patcher view shows: read at zoom 1 and 2,
// applied by zooming (the scroll bars taken off, never below 1 when all
// would fit above 1), refused for fewer than four values and for a width or
// height of 0 or less; scrolling to a point, to a rectangle and to the
// selection, with the clients told; highlights over the span of boxes,
// handed back only when held, and one for each result of the find bar's
// Return key; the drag-and-drop state and the disable screen.
#include "jpatcherlib/views/view/patcherview_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/editing/viewtools_seam.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"
#include "seam_scope.h"

namespace {

// The rectangle starts at -1 on all sides, so a view that writes nothing into it gives values none
// of the expected rectangles match.
t_rect visible(t_object *view)
{
    t_rect r = {-1, -1, -1, -1};
    object_method(view, gensym("getvisiblecanvasrect"), &r);
    return r;
}

// Passes on exactly as many values as it is given, so a list of three reaches the setter as three
// atoms. The setter's error code is returned unchanged, which lets the callers tell 0 from a
// refusal of -1.
t_err set_visible(t_object *view, std::vector<double> values)
{
    std::vector<t_atom> av(values.size());
    for (size_t i = 0; i < values.size(); i++)
        atom_setfloat(&av[i], values[i]);
    return object_attr_setvalueof(view, gensym("visiblecanvasrect"), (long)av.size(), av.data());
}

double zoom_of(t_object *view)
{
    return object_attr_getfloat(view, gensym("zoomfactor"));
}

void expect_rect(const t_rect &r, double x, double y, double w, double h, const char *what)
{
    EXPECT_NEAR(r.x, x, 1e-6) << what;
    EXPECT_NEAR(r.y, y, 1e-6) << what;
    EXPECT_NEAR(r.width, w, 1e-6) << what;
    EXPECT_NEAR(r.height, h, 1e-6) << what;
}

// A view of 400 x 300 pixels with box a at (10, 10) and box b at (10, 60)
// joined by a cord, and box far at (1000, 800); scroll bars as asked.
class CanvasRect : public ::testing::Test {
protected:
    // The scroll bar switches are set after the view exists, through its attributes, and the lock
    // is taken off first. The derived fixture passes true to run the same setup with both bars.
    explicit CanvasRect(bool scrollbars = false)
        : p(patcher_json({testbox_json("a", 10, 10), testbox_json("b", 10, 60), testbox_json("far", 1000, 800)},
                         {cord_json("a", 0, "b", 0)})),
          view(p, 400, 300)
    {
        view.set_locked(false);
        object_attr_setlong(view, gensym("enablehscroll"), scrollbars);
        object_attr_setlong(view, gensym("enablevscroll"), scrollbars);
    }
    Patcher p;
    // Declared after the patcher it shows, so it is built from a finished patcher and destroyed
    // before it.
    OffscreenView view;
};

class CanvasRectWithScrollBars : public CanvasRect {
protected:
    CanvasRectWithScrollBars() : CanvasRect(true) {}
};

TEST_F(CanvasRect, ReadAtZoomOneAndTwo)
{
    expect_rect(visible(view), 0, 0, 400, 300, "zoom 1");
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(view, gensym("visiblecanvasrect"), &ac, &av), 0);
    ASSERT_EQ(ac, 4);
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 2), 400);
    // The call started from a null pointer and a count of 0, so the view allocated the atoms and
    // the caller has to free them.
    sysmem_freeptr(av);

    view.set_zoom(2);
    // The corner is asked for again after zooming, so the check does not depend on where the zoom
    // left the scroll position. At zoom 2 the 400 x 300 pixels then cover 400 / 2 = 200 by 300 / 2
    // = 150 units of canvas.
    t_pt corner = {0, 0};
    object_method(view, gensym("scrollto"), &corner, (void *)0);
    expect_rect(visible(view), 0, 0, 200, 150, "zoom 2");
}

TEST_F(CanvasRect, AppliedByZoomingAndRefusedWithoutFourValuesOrAnArea)
{
    // The accepted rectangles share the viewport's 4:3 shape, so both directions give one zoom:
    // 400 / 800 = 300 / 600 = 0.5, and 400 / 200 = 300 / 150 = 2. A refused rectangle must leave
    // the zoom at 1.
    struct Case {
        const char *what;
        std::vector<double> rect;
        t_err result;
        double zoom;   // after, starting from 1
    } cases[] = {
        {"twice the viewport", {0, 0, 800, 600}, 0, 0.5},
        {"half the viewport", {0, 0, 200, 150}, 0, 2},
        {"three values", {0, 0, 200}, -1, 1},
        {"no width", {0, 0, 0, 150}, -1, 1},
        {"no height", {0, 0, 200, 0}, -1, 1},
        {"a negative width", {0, 0, -200, 150}, -1, 1},
    };
    for (const Case &c : cases) {
        // Without going back to 1, a refused case would be compared with the zoom the case before
        // it left behind, for example 2 after "half the viewport".
        view.set_zoom(1);
        EXPECT_EQ(set_visible(view, c.rect), c.result) << c.what;
        EXPECT_NEAR(zoom_of(view), c.zoom, 1e-6) << c.what;
    }
    // The corner goes to the top left.
    EXPECT_EQ(set_visible(view, {100, 50, 200, 150}), 0);
    // The view reads back exactly what was set because 200 x 150 has the viewport's proportions:
    // at zoom 2 it fills 400 x 300 with nothing to spare.
    expect_rect(visible(view), 100, 50, 200, 150, "corner");
}

TEST_F(CanvasRectWithScrollBars, OnlyTheScrollBarsKeepingItFromFittingLeavesZoomOne)
{
    PatcherViewport *viewport = view.component().getViewport();
    ASSERT_TRUE(viewport->isHorizontalScrollBarShown() && viewport->isVerticalScrollBarShown());
    // The whole view would hold this rectangle above zoom 1, as 400 / 395 is about 1.013 and 300 /
    // 295 about 1.017. With more than 5 pixels lost to each bar the ratios drop below 1, and the
    // zoom must then stop at exactly 1.
    EXPECT_EQ(set_visible(view, {0, 0, 395, 295}), 0);
    EXPECT_DOUBLE_EQ(zoom_of(view), 1);
    EXPECT_EQ(set_visible(view, {0, 0, 800, 600}), 0);
    double t = viewport->getScrollBarThickness();
    // Here the rectangle is too large even without the bars, so the reduced ratios count. With
    // bars of 10 pixels they would be 390 / 800 = 0.4875 and 290 / 600 = 0.4833, and the smaller
    // one wins so that both directions fit.
    EXPECT_NEAR(zoom_of(view), std::min((400 - t) / 800, (300 - t) / 600), 1e-6);
}

// A client of the view that records the attributes it is told changed.
struct Client {
    t_object ob;
    std::vector<std::string> *heard;
};

// For "attr_modified" the data is the attribute that changed, and its name is copied into the
// list. Other messages, and a null data pointer, are ignored.
void client_notify(Client *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == gensym("attr_modified") && data)
        x->heard->push_back(((t_attr *)data)->name->s_name);
}

t_class *client_class()
{
    // The static local makes the class once, on the first call; later calls return the same
    // pointer instead of registering the name again.
    static t_class *c = [] {
        t_class *made = class_new("zuncanvasrectclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
        class_addmethod(made, (method)client_notify, "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

bool heard(const std::vector<std::string> &names, const char *name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(CanvasRect, ScrollingShowsTheRectangleOrTheSelectionAndTellsTheClients)
{
    std::vector<std::string> names;
    auto *client = (Client *)object_alloc(client_class());
    // Set before the client is attached, because each attribute notification writes through this
    // pointer.
    client->heard = &names;
    object_attach_byptr(client, view);

    // The place and size of box far, so its right edge is at 1000 + 100 = 1100 and its bottom at
    // 800 + 22 = 822, the numbers checked below.
    t_rect far = {1000, 800, 100, 22};
    object_method(view, gensym("scrollviewtoshow"), &far, (void *)0);
    t_rect v = visible(view);
    EXPECT_LE(v.x, 1000);
    EXPECT_GE(v.x + v.width, 1100);
    EXPECT_GE(v.y + v.height, 822);
    EXPECT_TRUE(heard(names, "visiblecanvasrect"));

    t_pt corner = {0, 0};
    // Goes back to the corner first, so that the box can come into view again only by way of the
    // selection.
    object_method(view, gensym("scrollto"), &corner, (void *)0);
    expect_rect(visible(view), 0, 0, 400, 300, "back at the corner");
    t_atom a;
    atom_setsym(&a, gensym("far"));
    view.component().setSelectedBoxes(1, &a);
    object_method(view, gensym("scrollselectedobjectsintoview"), (void *)0);
    v = visible(view);
    EXPECT_GE(v.x + v.width, 1100);
    EXPECT_GE(v.y + v.height, 822);

    // Drops what the scrolling reported, so "rect" can come only from the resize that follows.
    names.clear();
    view.component().setSize(300, 200);
    EXPECT_TRUE(heard(names, "rect"));
    // Detached before it is freed, since the view lives on to the end of the test and would
    // otherwise still have the client to notify.
    object_detach_byptr(client, view);
    object_free(client);
}

// The highlights a view asked for, with their rectangles and hold flags.
struct Highlight {
    t_rect rect;
    bool hold;
};
// The seam takes plain functions with no context argument, so what they record has to sit at file
// level. The Tinges constructor empties these lists before each test.
std::vector<Highlight> s_tinges;
std::vector<juce::Component *> s_faded;
std::vector<bool> s_disabled;
juce::Component s_highlight;

juce::Component *record_tinge(PatcherComponent *, const t_rect *rect, bool hold)
{
    // The rectangle is copied, as the pointer belongs to the caller. The returned address is what
    // a held highlight is later compared with.
    s_tinges.push_back({*rect, hold});
    return &s_highlight;
}

void record_fade(juce::Component *tinge)
{
    s_faded.push_back(tinge);
}

void record_disabled(PatcherComponent *, bool disabled)
{
    s_disabled.push_back(disabled);
}

// Kept at file level because three_results hands out a pointer to it that is read after the
// function has returned. The middle name belongs to no box of the fixture.
t_atom s_found[3];

void three_results(t_object *, long *count, t_atom **results)
{
    atom_setsym(s_found, gensym("a"));
    atom_setsym(s_found + 1, gensym("nothing"));
    atom_setsym(s_found + 2, gensym("far"));
    *count = 3;
    *results = s_found;
}

class Tinges : public CanvasRect {
protected:
    Tinges() : tools(viewtools_seam_install, table()), find(viewfind_seam_install, {three_results})
    {
        s_tinges.clear();
        s_faded.clear();
        s_disabled.clear();
    }
    static t_viewtools_seam table()
    {
        // Starts from the current table and replaces three entries, so the other view tools keep
        // working as they did.
        t_viewtools_seam t = viewtools_seam();
        t.tinge = record_tinge;
        t.fadetinge = record_fade;
        t.setdisabled = record_disabled;
        return t;
    }
    // Sends the box names as a count and an atom array, with the hold flag as the last argument.
    // Integers are cast to pointer size because the message passes its arguments as pointers.
    void *tinge(std::vector<const char *> ids, long hold)
    {
        std::vector<t_atom> av(ids.size());
        for (size_t i = 0; i < ids.size(); i++)
            atom_setsym(&av[i], gensym(ids[i]));
        return object_method(view, gensym("tinge"), (void *)(t_ptr_int)av.size(), av.data(), (void *)1, (void *)1,
                             (void *)(t_ptr_int)hold);
    }
    SeamScope<t_viewtools_seam> tools;
    SeamScope<t_viewfind_seam> find;
};

TEST_F(Tinges, HighlightTheSpanOfTheBoxesAndHandItBackOnlyWhenHeld)
{
    // record_tinge returns a component for this call too, so the null shows that the view itself
    // keeps back a highlight that is not held.
    EXPECT_EQ(tinge({"a", "b"}, 0), nullptr);
    ASSERT_EQ(s_tinges.size(), 1u);
    // Box a spans y from 10 to 32 and box b from 60 to 82, so the span is 82 - 10 = 72 high, while
    // the width stays 100.
    expect_rect(s_tinges[0].rect, 10, 10, 100, 72, "both boxes");
    EXPECT_FALSE(s_tinges[0].hold);

    EXPECT_EQ(tinge({"a"}, 1), &s_highlight);
    ASSERT_EQ(s_tinges.size(), 2u);
    EXPECT_TRUE(s_tinges[1].hold);
    object_method(view, gensym("fadetinge"), &s_highlight);
    EXPECT_EQ(s_faded, std::vector<juce::Component *>{&s_highlight});

    EXPECT_EQ(tinge({"nothing"}, 1), nullptr);
    EXPECT_EQ(s_tinges.size(), 2u) << "a name of no box highlights nothing";

    object_method(view, gensym("findreturnkeypressed"));
    // Two highlights were there before; of the three results, two name boxes and add one each,
    // which makes 2 + 2 = 4.
    ASSERT_EQ(s_tinges.size(), 4u) << "one for each box found";
    expect_rect(s_tinges[2].rect, 10, 10, 100, 22, "a");
    expect_rect(s_tinges[3].rect, 1000, 800, 100, 22, "far");
    EXPECT_FALSE(s_tinges[3].hold);
}

TEST_F(Tinges, DragAndDropStateAndTheDisableScreen)
{
    object_method(view, gensym("dragactive"), (void *)1);
    EXPECT_TRUE(view.component().getDragAndDropActive());
    object_method(view, gensym("dragactive"), (void *)0);
    EXPECT_FALSE(view.component().getDragAndDropActive());
    object_method(view, gensym("disableui"), (void *)1);
    object_method(view, gensym("disableui"), (void *)0);
    EXPECT_EQ(s_disabled, (std::vector<bool>{true, false}));
}

} // namespace

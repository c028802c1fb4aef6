// The console's table box: colours by kind, new rows reaching the model in
// batches of 128 with a scroll each, sorting back to the posting order,
// tooltips only for a message wider than its cell, cell texts cut on a
// character boundary, the names shown for posters (kept as weak
// references), and a font name taken as a value.
#include "jpatcherlib/views/console/zunviewer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/mess.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/patcher/dataview/dataview_seam.h"
#include "jpatcherlib/views/console/jzunwindow_runtime.h"
#include "patcher_fixtures.h"
#include "seam_scope.h"

namespace {

using t_rowcolorfn = void (*)(t_zunviewer *, t_postrow *, long, t_jrgba *);
using t_celltextfn = void (*)(t_zunviewer *, t_symbol *, t_postrow *, char *, long);
using t_tooltipfn = void (*)(t_zunviewer *, t_symbol *, t_postrow *, t_rect *, char *, long);

// Finds a method by the name under which the viewer's class answers it, so the tests call what the
// table would call. The cast is unchecked: Fn must match the method's real signature, which is why
// the types above spell out each one.
template <typename Fn> Fn client_method(t_zunviewer *v, const char *name)
{
    return (Fn)zgetfn((t_object *)v, gensym(name));
}

TEST_F(ConsoleTest, RowsAreColouredByKindWithOddColouredRowsDarkened)
{
    struct Case {
        long kind;
        long odd;
        t_jrgba expected;
    };
    // Odd rows of kinds 1 to 3 have red, green and blue divided by this and alpha left at 1: for
    // kind 1, 0.75 / 1.07 is about 0.701. Kind 0 has its own odd colour instead, 0.96, where
    // dividing 1 would give about 0.935.
    const double d = 1.07;
    const Case cases[] = {
        {0, 0, {1, 1, 1, 1}},
        {0, 1, {0.96, 0.96, 0.96, 1}},
        {1, 0, {1, 0.75, 0.74, 1}},
        {1, 1, {1 / d, 0.75 / d, 0.74 / d, 1}},
        {2, 1, {1 / d, 0.87 / d, 0.70 / d, 1}},
        {3, 0, {0.76, 0.87, 1, 1}},
        {9, 1, {0.96, 0.96, 0.96, 1}},   // another kind: as a post
    };
    auto rowcolor = client_method<t_rowcolorfn>(viewer(), "getrowcolor");
    for (const Case &k : cases) {
        SCOPED_TRACE("kind " + std::to_string(k.kind) + " odd " + std::to_string(k.odd));
        // Made directly and never added to the model, so the test owns the row and frees it at the
        // end of the pass.
        t_postrow *r = postrow_new(nullptr, nullptr, gensym(""), "x", k.kind);
        t_jrgba c = {};
        rowcolor(viewer(), r, k.odd, &c);
        EXPECT_NEAR(c.red, k.expected.red, 1e-6);   // defaults pass through 32-bit floats
        EXPECT_NEAR(c.green, k.expected.green, 1e-6);   // defaults pass through 32-bit floats
        EXPECT_NEAR(c.blue, k.expected.blue, 1e-6);   // defaults pass through 32-bit floats
        EXPECT_NEAR(c.alpha, k.expected.alpha, 1e-6);   // defaults pass through 32-bit floats
        object_free(r);
    }
}

// A view of the console's model that counts the rows each notification
// finds and the rows it is told to show.
struct CountingView {
    // Must stay the first member: makeview hands out the address of base, and notify casts the
    // pointer it gets back to CountingView.
    t_jdv_view base;
    t_jdataview *dv;
    std::vector<long> numrows;
    std::vector<std::string> shown;
};

TEST_F(ConsoleTest, DrainedRowsReachTheModelInBatchesOf128WithAScrollEach)
{
    // Static because the view keeps a pointer to the table. The lambdas capture nothing, as they
    // must to become plain function pointers.
    static const t_jdv_view_ops ops = [] {
        t_jdv_view_ops o{};
        o.notify = [](void *v, t_jdataview *dv, t_symbol *msg, void *data) {
            auto *c = (CountingView *)v;
            if (msg == gensym("numrowschanged"))
                c->numrows.push_back(jdataview_getnumrows(dv));
            if (msg == gensym("showrow"))
                c->shown.push_back(((t_postrow *)data)->p_text);
        };
        return o;
    }();
    // Static so that makeview can reach it without a capture; the next line empties it in case the
    // test runs more than once in a process.
    static CountingView view;
    view = {};
    view.base.ops = &ops;
    t_dataview_seam maker{};
    maker.makeview = [](t_jdataview *dv, t_object *) {
        view.dv = dv;
        return &view.base;
    };
    SeamScope<t_dataview_seam> scope(dataview_seam_install, maker);
    t_jdataview *dv = viewer()->z_dv;
    // The seam must be installed before this call, which has the model make its view through it.
    jdataview_patchervis(dv, nullptr, nullptr);
    for (int i = 0; i < 300; i++)
        post("row %d", i);
    drain();
    // 300 rows arrive as 128, 128 and 44, so the notifications find 128, 256 and 300 rows. The
    // scroll goes to the last row of each batch, at index 127, 255 and 299.
    EXPECT_EQ(view.numrows, (std::vector<long>{128, 256, 300}));
    EXPECT_EQ(view.shown, (std::vector<std::string>{"row 127", "row 255", "row 299"}));
    jdataview_patcherinvis(dv, nullptr);
}

TEST_F(ConsoleTest, SortingByTheOrderColumnRestoresThePostingOrder)
{
    for (const char *text : {"c", "a", "b"})
        post("%s", text);
    drain();
    t_jdataview *dv = viewer()->z_dv;
    jdataview_sort(dv, gensym("message"), 1);
    EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b", "c"}));
    // The sort by message reordered the model itself, so the posting order has to come from what
    // the rows keep for this column, not from where they stand.
    jdataview_sort(dv, gensym("order"), 1);
    EXPECT_EQ(texts(), (std::vector<std::string>{"c", "a", "b"}));
}

TEST_F(ConsoleTest, AMessageShowsATooltipOnlyWhenWiderThanItsCellLessFour)
{
    post("a message of some length");
    drain();
    auto tooltip = client_method<t_tooltipfn>(viewer(), "getcelltooltip");
    double width = 0, height = 0;
    // Measured in the console's own font name and size; with another font the one-pixel difference
    // between the cases below would mean nothing.
    t_jfont *font = jfont_create(jzunwindow_fontname()->s_name, JGRAPHICS_FONT_SLANT_NORMAL,
                                 JGRAPHICS_FONT_WEIGHT_NORMAL, jzunwindow_fontsize());
    jfont_text_measure(font, "a message of some length", &width, &height);
    jfont_destroy(font);
    struct Case {
        double cellwidth;
        const char *expected;
    };
    // The text must be wider than the cell less 4. A cell of width + 4 leaves exactly the text's
    // width, so there is no tooltip; width + 3 leaves one less, so the whole message is shown.
    for (const Case &k : {Case{width + 4, ""}, Case{width + 3, "a message of some length"}}) {
        t_rect cell = {0, 0, k.cellwidth, 18};
        // Old text in the buffer shows that the method clears it when there is no tooltip, rather
        // than leaving it alone.
        char text[64] = "stale";
        tooltip(viewer(), gensym("message"), row(0), &cell, text, sizeof text);
        EXPECT_STREQ(text, k.expected) << k.cellwidth;
    }
    char text[64] = "stale";
    t_rect narrow = {0, 0, 2, 18};
    tooltip(viewer(), gensym("object"), row(0), &narrow, text, sizeof text);
    EXPECT_STREQ(text, "") << "only the Message column has tooltips";
}

TEST_F(ConsoleTest, CellTextsAreCutToTheBufferOnACharacterBoundary)
{
    t_object *poster = new_poster();
    object_post(poster, "ab\xC3\xA9z");   // "abéz": é is two bytes
    drain();
    auto celltext = client_method<t_celltextfn>(viewer(), "getcelltext");
    struct Case {
        long size;
        const char *expected;
    };
    // The size counts the terminating zero. Size 3 leaves room for "ab"; size 4 leaves three
    // bytes, which would split the two-byte character, so it is dropped whole; size 5 holds it but
    // not the "z"; 64 holds everything.
    for (const Case &k : {Case{3, "ab"}, Case{4, "ab"}, Case{5, "ab\xC3\xA9"}, Case{64, "ab\xC3\xA9z"}}) {
        char text[64];
        // Filled with non-zero bytes so that the end of the string must come from the method.
        memset(text, '?', sizeof text);
        celltext(viewer(), gensym("message"), row(0), text, k.size);
        EXPECT_STREQ(text, k.expected) << k.size;
    }
    char name[64];
    celltext(viewer(), gensym("object"), row(0), name, sizeof name);
    EXPECT_STREQ(name, "zunposter");
    EXPECT_EQ(row(0)->p_text, "ab\xC3\xA9z") << "the row keeps its whole text";
    object_free(poster);
}

// The answer for the next call of "postname", set before each case: a class method is a plain
// function, so the test passes it the value through this variable.
t_symbol *answer_postname = nullptr;

void postname_answer(t_object *, t_symbol **name)
{
    *name = answer_postname;
}

TEST_F(ConsoleTest, PostersAreNamedByPostnameClassOrPatcherAndKeptAsWeakReferences)
{
    // Static so that the class is made and registered once, even if the test runs again in the
    // same process.
    static t_class *named = [] {
        t_class *c = class_new("zunnamedposter", (method) + []() -> void * { return nullptr; }, nullptr,
                               sizeof(t_object), nullptr, 0);
        class_addmethod(c, (method)postname_answer, "postname", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    Patcher p;
    t_object *o = (t_object *)object_alloc(named);
    struct Case {
        t_object *who;
        t_symbol *postname;
        const char *expected;
    };
    // The last two cases use the same object: its "postname" answer "custom" wins over the class
    // name, and the other answer gives way to it.
    const Case cases[] = {
        {nullptr, nullptr, ""},
        {(t_object *)p.get(), nullptr, "patcher"},
        {o, gensym("custom"), "custom"},
        {o, gensym(""), "zunnamedposter"},
    };
    for (const Case &k : cases) {
        answer_postname = k.postname;
        EXPECT_EQ(postrow_refname(k.who), gensym(k.expected)) << k.expected;
    }
    t_object *gone = new_poster();
    object_post(gone, "from a poster freed before its row is read");
    drain();
    // Freed after the drain, when the row already has its name. The row then tells three things
    // apart: the name stays, the object reads as null, and postrow_hasobject still says that there
    // was one.
    object_free(gone);
    EXPECT_EQ(row(0)->p_name, gensym("zunposter")) << "the name computed when posted stays";
    EXPECT_EQ(postrow_object(row(0)), nullptr) << "a freed poster is none";
    EXPECT_TRUE(postrow_hasobject(row(0)));
    object_free(o);
}

TEST_F(ConsoleTest, AFontNameHoldingAttributeTextStaysAName)
{
    // If the name were pasted into a line of box attributes and parsed, its "@fontsize 99" would
    // be taken as a size; the 12.0 checked below shows that it was not.
    t_symbol *odd = gensym("Odd @fontsize 99 \"Font");
    jzunwindow_setfont(nullptr, odd, -1);
    // Shutting down and showing again makes a new table box, which takes the font as it is
    // created. The old console is gone, so x has to be fetched anew.
    jzunwindow_shutdown();
    jzunwindow_show();
    x = jzunwindow_get();
    ASSERT_NE(viewer(), nullptr);
    EXPECT_EQ(viewer()->z_box.b_fontname, odd);
    EXPECT_EQ(viewer()->z_box.b_fontsize, 12.0);
    EXPECT_EQ(jdataview_getfontname(viewer()->z_dv), odd);
    // The font setting outlasts a shutdown, as the checks above rely on, so an ordinary name is
    // put back for the tests that follow.
    jzunwindow_setfont(nullptr, gensym("Arial"), 0);
    EXPECT_EQ(jzunwindow_fontsize(), 12.0) << "a size of 0 or below leaves it";
}

} // namespace

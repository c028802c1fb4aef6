// The table model: its defaults, the notification each setter sends, the
// order in which a new view is set up, the relays' answers without a client
// method, freeing a model while views and edits remain, the header clue.
#include <gtest/gtest.h>

#include "dataview_fixture.h"
#include "core/sched/qelem.h"

namespace {

using Log = std::vector<std::string>;

TEST(DataView, NewModelHasTheDefaults)
{
    Model dv;
    EXPECT_EQ(jdataview_getheight(dv), 18);
    EXPECT_EQ(jdataview_getcolumnheaderheight(dv), 22.0);
    EXPECT_EQ(jdataview_getfontsize(dv), 14.0);
    Row r;
    // Rows with odd set to 0 are plain white and those with 1 a light grey of 0.95, the three
    // colour parts being equal.
    struct Case {
        long odd;
        double grey;
    } cases[] = {{0, 1.0}, {1, 0.95}};
    for (const Case &c : cases) {
        // Cleared first, so that even the alpha of 1.0 must come from the call.
        t_jrgba colour = {};
        jdataview_getrowcolor(dv, &r, c.odd, &colour);
        EXPECT_EQ(colour.red, c.grey);
        EXPECT_EQ(colour.green, c.grey);
        EXPECT_EQ(colour.blue, c.grey);
        EXPECT_EQ(colour.alpha, 1.0);
    }
    // Until a border colour has been set, the getter answers 0 and leaves the caller's colour as
    // it was. A caller has to check the answer before using the colour.
    t_jrgba untouched = {0.1, 0.2, 0.3, 0.4};
    EXPECT_EQ(jdataview_getbordercolor(dv, &untouched), 0);
    EXPECT_EQ(untouched.red, 0.1);
    EXPECT_EQ(untouched.alpha, 0.4);
    t_jrgba red = {1, 0, 0, 1};
    jdataview_setbordercolor(dv, &red);
    EXPECT_EQ(jdataview_getbordercolor(dv, &untouched), 1);
    EXPECT_EQ(untouched.green, 0.0);
}

TEST(DataView, HeightIsStoredAsADoubleAndReadTruncated)
{
    Model dv;
    jdataview_setheight(dv, 25);
    // Reading the field directly shows the stored double, which the getter turns into a whole
    // number.
    EXPECT_EQ(dv->height, 25.0);
    EXPECT_EQ(jdataview_getheight(dv), 25);
}

TEST(DataView, EachSetterTellsTheViewsWhatItSays)
{
    FakeViews views;
    Model dv;
    jdataview_patchervis(dv, nullptr, nullptr);
    ASSERT_EQ(views.size(), 1u);
    t_jrgba c = {0.5, 0.5, 0.5, 1};
    // An empty log means that the setter stores its value without telling the views. The lambdas
    // capture nothing, so they convert to the same plain function pointer as the colour setters,
    // which already have that signature and are passed as they are.
    struct Case {
        const char *what;
        void (*set)(t_jdataview *, t_jrgba *);
        Log expected;
    } cases[] = {
        {"height", [](t_jdataview *dv, t_jrgba *) { jdataview_setheight(dv, 20); }, {"rowheightchanged"}},
        {"autoheight", [](t_jdataview *dv, t_jrgba *) { jdataview_setautoheight(dv, 0); }, {"autoheightchanged"}},
        {"header height", [](t_jdataview *dv, t_jrgba *) { jdataview_setcolumnheaderheight(dv, 30); }, {}},
        {"row colour 1", jdataview_setrowcolor1, {"rowcolorchanged"}},
        {"row colour 2", jdataview_setrowcolor2, {"rowcolorchanged"}},
        {"select colour", jdataview_setselectcolor, {"rowcolorchanged"}},
        {"select multiple", [](t_jdataview *dv, t_jrgba *) { jdataview_setcanselectmultiple(dv, 1); }, {"canselectchanged"}},
        {"copy", [](t_jdataview *dv, t_jrgba *) { jdataview_setcancopy(dv, 1); }, {"cancopychanged"}},
        {"paste", [](t_jdataview *dv, t_jrgba *) { jdataview_setcanpaste(dv, 1); }, {"canpastechanged"}},
        {"border thickness", [](t_jdataview *dv, t_jrgba *) { jdataview_setborderthickness(dv, 2); }, {"borderchanged"}},
        {"border colour", jdataview_setbordercolor, {"borderchanged"}},
        {"key focus", [](t_jdataview *dv, t_jrgba *) { jdataview_setkeyfocusable(dv, 0); }, {"keyfocuschanged"}},
        {"font name", [](t_jdataview *dv, t_jrgba *) { jdataview_setfontname(dv, gensym("Arial")); }, {"fontnamechanged"}},
        {"font size", [](t_jdataview *dv, t_jrgba *) { jdataview_setfontsize(dv, 11.0); }, {"fontsizechanged"}},
        {"gradient", [](t_jdataview *dv, t_jrgba *) { jdataview_setusegradient(dv, 1); }, {}},
        {"grid", [](t_jdataview *dv, t_jrgba *) { jdataview_setdrawgrid(dv, 0); }, {}},
        {"inset", [](t_jdataview *dv, t_jrgba *) { jdataview_setinset(dv, 3); }, {}},
        {"row inset", [](t_jdataview *dv, t_jrgba *) { jdataview_setrowinset(dv, 1, 2); }, {}},
        {"show hidden", [](t_jdataview *dv, t_jrgba *) { object_method(dv, gensym("showhidden")); }, {"showallcolumns"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Opening the view writes its own set-up entries, and each earlier case adds more, so the
        // log is emptied to leave just what this setter sends.
        views[0].log.clear();
        k.set(dv, &c);
        EXPECT_EQ(views[0].log, k.expected);
    }
}

TEST(DataView, TypedMessagesCannotReachTheHiddenMethods)
{
    FakeViews views;
    Model dv;
    jdataview_patchervis(dv, nullptr, nullptr);
    views[0].log.clear();
    // The same showhidden answers to object_method in the setter table above. Sent as a typed
    // message it has to fail, and the empty log afterwards shows that the refused call did not
    // reach the view either.
    for (const char *name : {"showhidden", "notifycomponents"}) {
        t_atom rv;
        EXPECT_NE(object_method_typed(dv, gensym(name), 0, nullptr, &rv), ERR_NONE) << name;
    }
    EXPECT_TRUE(views[0].log.empty());
}

TEST(DataView, ANewViewIsSetUpInOrder)
{
    FakeViews views;
    Model dv;
    // Both settings are made before any view exists, so the view can learn of them only from the
    // set-up done when it is opened.
    jdataview_setusecharheightfont(dv, 1);
    jdataview_setscrollvisible(dv, 0, 1);
    jdataview_patchervis(dv, nullptr, nullptr);
    ASSERT_EQ(views.size(), 1u);
    // The exact sequence is compared, so moving, adding or dropping a set-up step fails here. The
    // entry deferredinit is not in it yet: that step waits in the queue until the queue is run.
    EXPECT_EQ(views[0].log, (Log{"usecharheight", "patchervis", "rowheightchanged", "fontnamechanged",
                                 "fontsizechanged", "canselectchanged", "update", "keyfocuschanged",
                                 "borderchanged"}));
    // The second argument of jdataview_setscrollvisible is the vertical bar and the third the
    // horizontal one, so (0, 1) hides the vertical and shows the horizontal.
    EXPECT_EQ(views[0].vvisible, 0);
    EXPECT_EQ(views[0].hvisible, 1);
    sched_dequeue();   // the deferred set-up, at low priority
    EXPECT_EQ(views[0].log.back(), "deferredinit");
}

TEST(DataView, WithoutAViewMakerNoViewIsMade)
{
    Model dv;
    // No FakeViews stands in this test, so there is nothing to make a view with. The call must
    // leave the list of views empty, and the questions that a view would answer then give 0 or
    // null.
    jdataview_patchervis(dv, nullptr, nullptr);
    EXPECT_EQ(linklist_getsize(dv->views), 0);
    EXPECT_EQ(jdataview_selectedrowcount(dv), 0);
    EXPECT_EQ(jdataview_getselectedrows(dv), nullptr);
    EXPECT_EQ(jdataview_getsortcolumn(dv), 0);
}

TEST(DataView, PatcherInvisWithdrawsOnlyTheViewOfThatPatcherView)
{
    FakeViews views;
    Model dv;
    // The two objects serve merely as distinct patcher views: their addresses tell the model which
    // of its views is meant.
    TestClient pv1("dvbareclient"), pv2("dvbareclient");
    jdataview_patchervis(dv, pv1.get(), nullptr);
    jdataview_patchervis(dv, pv2.get(), nullptr);
    // Withdrawing the first view also has to cancel its pending set-up, since both views are still
    // waiting for their deferred step at this point.
    jdataview_patcherinvis(dv, pv1.get());
    EXPECT_EQ(views[0].log.back(), "patcherinvis");
    EXPECT_NE(views[1].log.back(), "patcherinvis");
    EXPECT_EQ(linklist_getsize(dv->views), 1);
    sched_dequeue();   // only the view still shown is set up
    EXPECT_NE(views[0].log.back(), "deferredinit");
    EXPECT_EQ(views[1].log.back(), "deferredinit");
}

TEST(DataView, RelaysAnswerTheirDefaultsWithoutTheClientsMethod)
{
    Model dv;
    TestClient bare("dvbareclient");
    Row r;
    t_symbol *col = gensym("a");
    // Filled beforehand, so that the empty string found afterwards proves that the call wrote to
    // the buffer although it failed.
    char text[8] = "junk";
    EXPECT_EQ(jdataview_getcelltext(dv, col, &r, text, sizeof text), -1);   // no client yet
    EXPECT_STREQ(text, "");
    // From here on there is a client, but one without the methods asked for. The defaults differ
    // by question: a cell counts as editable, a selection answers -1, and colouring by cell is
    // off.
    jdataview_setclient(dv, bare.get());
    EXPECT_EQ(jdataview_getcelleditable(dv, col, &r), 1);
    EXPECT_EQ(jdataview_getcelltext(dv, nullptr, &r, text, sizeof text), -1);
    EXPECT_EQ(jdataview_getcelltext(dv, col, nullptr, text, sizeof text), -1);
    // With a client, a column and a row present the answer is 0, even though the client has no
    // method to supply the text. The -1 is kept for a missing client, column or row.
    EXPECT_EQ(jdataview_getcelltext(dv, col, &r, text, sizeof text), 0);
    EXPECT_EQ(jdataview_selected(dv, col, &r), -1);
    EXPECT_EQ(jdataview_colorbycell(dv), 0);
    t_jrgba c;
    // With no colour from the client, the row gets the model's own shade for odd rows.
    jdataview_getrowcolor(dv, &r, 1, &c);
    EXPECT_EQ(c.red, 0.95);
    // Starts at a value other than 0 to show that the length is reset although the call answers
    // -1.
    long length = 7;
    EXPECT_EQ(jdataview_getcelltextlength(dv, col, &r, &length), -1);
    EXPECT_EQ(length, 0);
}

TEST(DataView, FreeingTellsRemainingViewsAndAnOpenEditWantsFree)
{
    // Two views are open on the model when it is freed. With a cell edit under way both are sent
    // wantfree; without one their logs stay empty. In either case both learn that the model is
    // gone.
    struct Case {
        bool editing;
        Log tail;
    } cases[] = {{true, {"wantfree"}}, {false, {}}};
    for (const Case &c : cases) {
        // Declared before the model, so the views can still be inspected after the model has been
        // released.
        FakeViews views;
        Model dv;
        jdataview_addcolumn(dv, gensym("a"), nullptr, 0);
        jdataview_patchervis(dv, nullptr, nullptr);
        jdataview_patchervis(dv, nullptr, nullptr);
        Row r;
        if (c.editing)
            jdataview_begincellchange(dv, gensym("a"), &r);
        // The set-up and the start of the edit have been logged by now; clearing leaves just what
        // freeing the model sends.
        views[0].log.clear();
        views[1].log.clear();
        dv.release();
        for (size_t i = 0; i < 2; i++) {
            EXPECT_EQ(views[i].log, c.tail);
            EXPECT_TRUE(views[i].modelgone);
        }
    }
}

// ---- The clue window of column headers

struct ClueLog {
    // The log is reached through a static function because the clue functions below are plain
    // function pointers: their lambdas cannot capture a log local to the test.
    static Log &get()
    {
        static Log log;
        return log;
    }
};

// The object header comes first, as the kernel handles the client through a t_object pointer. The
// other fields are the answers the client will give, refilled for each case.
struct HeaderClient {
    t_object ob;
    t_symbol *name;
    t_symbol *text;
    char isclue;
};

// Gives back whatever the test has stored, null pointers included, and ignores the column and the
// mouse event. Choosing what to show is thus left entirely to the model.
void header_clue(HeaderClient *x, t_jcolumn *, long, t_symbol **name, t_symbol **text, char *isclue)
{
    *name = x->name;
    *text = x->text;
    *isclue = x->isclue;
}

TEST(DataView, ColumnHeaderClues)
{
    // Three outcomes are told apart: a message looked up by category and key, a text with its
    // heading, and clearing.
    t_cluewindow_seam clue = {};
    clue.showmessage = [](t_symbol *cat, t_symbol *key) {
        ClueLog::get().push_back(std::string("message ") + cat->s_name + " " + key->s_name);
    };
    clue.showtext = [](t_symbol *head, t_symbol *text, long) {
        ClueLog::get().push_back(std::string("text ") + head->s_name + " " + text->s_name);
    };
    clue.clear = [] { ClueLog::get().push_back("clear"); };
    SeamScope<t_cluewindow_seam> scope(cluewindow_seam_install, clue);
    // The static initialiser builds and registers the class once, however often the test runs in
    // the process. The plus sign turns the lambda into a function pointer, which can then be cast
    // to a method.
    static t_class *cls = [] {
        t_class *c = class_new("dvheaderclient", (method)+[]() -> void * { return nullptr; }, nullptr,
                               sizeof(HeaderClient), nullptr, 0);
        class_addmethod(c, (method)header_clue, "headerclue", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    auto *client = (HeaderClient *)object_alloc(cls);
    Model dv;
    t_jcolumn *col = jdataview_addcolumn(dv, gensym("a"), nullptr, 0);
    // Events 0 and 1 show a clue and 2 clears it, whatever the client answers. With neither name
    // nor text the model falls back to its standard message, but a name without text shows
    // nothing. When isclue is set, the two symbols are taken as category and key rather than as
    // heading and words.
    struct Case {
        const char *what;
        const char *name;
        const char *text;
        char isclue;
        long event;
        bool asks;
        Log expected;
    } cases[] = {
        {"no message to ask", nullptr, nullptr, 0, 0, false, {"message jdataview columnheader"}},
        {"neither", nullptr, nullptr, 0, 1, true, {"message jdataview columnheader"}},
        {"a name without text", "Name", nullptr, 0, 0, true, {}},
        {"name and text", "Name", "Words", 0, 0, true, {"text Name Words"}},
        {"a clue message", "cat", "key", 1, 0, true, {"message cat key"}},
        {"leaving", "Name", "Words", 0, 2, true, {"clear"}},
    };
    jdataview_setclient(dv, (t_object *)client);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClueLog::get().clear();
        client->name = c.name ? gensym(c.name) : nullptr;
        client->text = c.text ? gensym(c.text) : nullptr;
        client->isclue = c.isclue;
        // A null message name means that the client is not asked at all, although it does have the
        // method.
        jdataview_setcolumnheadercluemsg(dv, c.asks ? gensym("headerclue") : nullptr);
        jdataview_columnheadermouse(dv, col, c.event);
        EXPECT_EQ(ClueLog::get(), c.expected);
    }
    ClueLog::get().clear();
    // Without a column the clue is cleared even for event 0, which otherwise shows one.
    jdataview_columnheadermouse(dv, nullptr, 0);
    EXPECT_EQ(ClueLog::get(), (Log{"clear"}));
    object_free(client);
}

} // namespace

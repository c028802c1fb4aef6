// The patcher's windows and views: window requests kept until the first
// view and replayed in order, headless showing that keeps them, "getsize"
// without a view, "view" to one view or all, the rectangle and zoom factor
// kept by the first view, old background colours, closing, deferred
// showing, finding views and tinges. The view class is a recording stand-in
// registered here as "patcherview", which makes views only while a test
// lets it (otherwise the program is as headless as without a view class).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "atoms.h"
#include "patcher_fixtures.h"
#include "relay_class.h"
#include "seam_scope.h"

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/objects/object_call.h"
#include "core/files/paths/path.h"
#include "core/files/search/patcherload_seam.h"
#include "core/kernel/seams/shell_seam.h"
#include "core/kernel/seams/window_seam.h"
#include "core/sched/qelem.h"
#include "jpatcherlib/patcher/edit/jundo.h"
#include "jpatcherlib/patcher/file/jpatcher_state.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_window.h"

namespace {

// ---- The stand-in view.

struct FakeView {
    // Has to stay the first field, because a view is passed around as a t_object pointer and cast
    // back.
    t_object ob;
    t_jpatcher *patcher;
    t_object *owner;
    double rect[4];
    double zoomfactor;
    char locked;
    char presentation;
    char visible;
    char framed;              // answers "getframecomponent" with a component
    // How many entries of selected are in use; the "selectedboxes" attribute reads its length from
    // here, up to 8.
    t_atom_long nselected;
    t_object *selected[8];
    // Held by pointer because object_alloc runs no C++ constructor; fakeview_new creates it and
    // fakeview_free deletes it.
    std::vector<std::string> *log;
};

// Read each time a view is asked for: while it is false fakeview_new returns null, and the patcher
// has to do without.
bool s_views_allowed = false;
// The views alive now: fakeview_new adds to it and fakeview_free removes, so the fixture can free
// views whose patcher is already gone.
std::vector<FakeView *> s_views;

// Puts a space before each atom, so the result can be appended straight to a message name:
// "window" and two atoms give "window flags nogrow". Objects become a fixed word, as their
// addresses change from run to run.
std::string words(long argc, t_atom *argv)
{
    std::string out;
    for (long i = 0; i < argc; i++)
        out += " " + (argv[i].a_type == ATOMTYPE_OBJECT ? std::string("<object>") : relay_atomtext(argv + i));
    return out;
}

void fakeview_window(FakeView *x, t_symbol *, long argc, t_atom *argv)
{
    // The patcher comes first.
    if (argc > 0 && atom_getobj(argv) == (t_object *)x->patcher)
        x->log->push_back("window" + words(argc - 1, argv + 1));
    else
        x->log->push_back("window without its patcher");
}

// Takes the view out of its patcher but does not free it, so a test can still read the log of a
// closed view. The fixture frees it later.
void fakeview_wclose(FakeView *x)
{
    x->log->push_back("wclose");
    jpatcher_unlinkview(x->patcher, (t_object *)x);
}

// Answers three notifications without logging them, so the logs compared in the tests hold just
// the messages of interest.
void fakeview_patchernotify(FakeView *, t_symbol *, long, t_atom *)
{
}

void fakeview_moveifoffdisplay(FakeView *x)
{
    x->log->push_back("moveifoffdisplay");
}

void fakeview_select(FakeView *x)
{
    x->log->push_back("select");
}

// Returns the view itself as the tinge, a known value by which fakeview_fadetinge can tell whether
// the patcher hands back what it was given.
void *fakeview_tinge(FakeView *x, long count, t_atom *, long keep)
{
    x->log->push_back("tinge " + std::to_string(count) + " keep " + std::to_string(keep));
    return x;
}

void fakeview_fadetinge(FakeView *x, void *tinge)
{
    x->log->push_back(tinge == x ? "fadetinge" : "fadetinge of another");
}

void *fakeview_getframecomponent(FakeView *x)
{
    return x->framed ? x : nullptr;
}

// "fullscreen" and "topmost" come with the patcher and a flag.
void fakeview_flag(FakeView *x, const char *what, t_jpatcher *p, t_ptr_int flag)
{
    // The flag follows the name, as in "fullscreen 1"; a wrong patcher changes the text, so a
    // comparison of logs catches that too.
    x->log->push_back(std::string(what) + (p == x->patcher ? " " : " without its patcher ") + std::to_string(flag));
}

void fakeview_fullscreen(FakeView *x, t_jpatcher *p, t_ptr_int flag)
{
    fakeview_flag(x, "fullscreen", p, flag);
}

void fakeview_topmost(FakeView *x, t_jpatcher *p, t_ptr_int flag)
{
    fakeview_flag(x, "topmost", p, flag);
}

void fakeview_savewindow(FakeView *x, t_ptr_int a, t_ptr_int b)
{
    x->log->push_back("savewindow " + std::to_string(a) + " " + std::to_string(b));
}

// Editing a box's text: the box by its id.
void fakeview_editbox(FakeView *x, t_symbol *s, long argc, t_atom *argv)
{
    // A box is logged by its id, as in "begineditbox b". Other arguments, such as the region 0 -1,
    // are written out as words.
    if (argc == 1 && argv[0].a_type == ATOMTYPE_OBJECT)
        x->log->push_back(std::string(s->s_name) + " " + box_id((t_jbox *)atom_getobj(argv)));
    else
        x->log->push_back(s->s_name + words(argc, argv));
}

// Removing the view from s_views is what ends the loop in TearDown; an entry left behind would be
// freed a second time.
void fakeview_free(FakeView *x)
{
    delete x->log;
    std::erase(s_views, x);
}

// Declared ahead because fakeview_new allocates from the class, while the class is made with
// fakeview_new as its constructor.
t_class *fakeview_class();

// Expects the patcher first and, if given, the owner second. Without a patcher, or while views are
// not allowed, it returns null before allocating anything.
void *fakeview_new(t_symbol *, long argc, t_atom *argv)
{
    if (!s_views_allowed || argc < 1 || !atom_getobj(argv))
        return nullptr;
    auto *x = (FakeView *)object_alloc(fakeview_class());
    x->patcher = (t_jpatcher *)atom_getobj(argv);
    x->owner = argc > 1 ? (t_object *)atom_getobj(argv + 1) : nullptr;
    x->zoomfactor = 1;
    x->visible = 1;
    x->log = new std::vector<std::string>;
    s_views.push_back(x);
    // Linked last, when the log exists, because a message that arrives during linking would be
    // written to it.
    jpatcher_linkview(x->patcher, (t_object *)x);
    return x;
}

// A size of 1 adds a plain field, a larger one an array. countoffset is the place of the field
// that holds the array's current length; the default 0 gives a fixed length, as for "rect" with
// its four numbers.
void add(t_class *c, const char *name, const char *type, long size, long offset, long countoffset = 0)
{
    t_attr *a = size == 1 ? attr_offset_new(name, gensym(type), 0, nullptr, nullptr, offset)
                          : attr_offset_array_new(name, gensym(type), size, 0, nullptr, nullptr, countoffset, offset);
    class_addattr(c, (t_object *)a);
}

// The class is made and registered on the first call and the same one is returned after that, so
// each user can call this without caring about order.
t_class *fakeview_class()
{
    static t_class *c = [] {
        t_class *made = class_new("patcherview", (method)fakeview_new, (method)fakeview_free, sizeof(FakeView),
                                  nullptr, ATOMTYPE_GIMME, 0);
        class_addmethod(made, (method)fakeview_window, "window", ATOMTYPE_GIMME, 0);
        class_addmethod(made, (method)fakeview_wclose, "wclose", 0);
        for (const char *name : {"patchernotify", "boxnotify", "linenotify"})
            class_addmethod(made, (method)fakeview_patchernotify, name, ATOMTYPE_GIMME, 0);
        class_addmethod(made, (method)fakeview_moveifoffdisplay, "moveifoffdisplay", 0);
        class_addmethod(made, (method)fakeview_select, "select", 0);
        for (const char *name : {"begineditbox", "seteditboxhighlightedregion"})
            class_addmethod(made, (method)fakeview_editbox, name, ATOMTYPE_GIMME, 0);
        // From here the methods take plain C arguments and not atoms, which is why their handlers
        // have typed parameters.
        class_addmethod(made, (method)fakeview_tinge, "tinge", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)fakeview_fadetinge, "fadetinge", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)fakeview_getframecomponent, "getframecomponent", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)fakeview_fullscreen, "fullscreen", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)fakeview_topmost, "topmost", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)fakeview_savewindow, "savewindow", ATOMTYPE_CANT, 0);
        add(made, "rect", "float64", 4, offsetof(FakeView, rect));
        add(made, "zoomfactor", "float64", 1, offsetof(FakeView, zoomfactor));
        add(made, "locked", "char", 1, offsetof(FakeView, locked));
        add(made, "presentation", "char", 1, offsetof(FakeView, presentation));
        add(made, "visible", "char", 1, offsetof(FakeView, visible));
        add(made, "owner", "object", 1, offsetof(FakeView, owner));
        // Passes the place of nselected too, so a reader gets as many boxes as the test has set,
        // not all eight slots.
        add(made, "selectedboxes", "object", 8, offsetof(FakeView, selected), offsetof(FakeView, nselected));
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

class Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The class has to be registered before a patcher looks up "patcherview" by name.
        fakeview_class();
        s_views_allowed = true;
    }
    void TearDown() override
    {
        // Switched off first, so that nothing done while the patcher is freed can open a new view.
        s_views_allowed = false;
        p.free();   // views outlive their patcher here, as windows closing later do
        // fakeview_free takes each view off the list, so this ends. It also frees the views that
        // tests made for patchers of their own.
        while (!s_views.empty())
            object_free(s_views.back());
    }

    // Sends to the fixture's patcher with arguments as atoms; av is taken by value because the
    // call wants atoms it may change.
    void send(const char *message, std::vector<t_atom> av)
    {
        object_method_typed(p, gensym(message), (long)av.size(), av.data(), nullptr);
    }
    // Counts from 0. The result is null past the last view, so log() may be used only for a view
    // known to exist.
    FakeView *view(long i) { return (FakeView *)jpatcher_getnthview(p, i); }
    std::vector<std::string> &log(long i) { return *view(i)->log; }
    // The number of requests waiting for a first view. They are kept in an undo command group, and
    // no group at all counts as none.
    long stored()
    {
        auto *group = (t_jundo_commandgroup *)p.get()->p_vismessages;
        return group ? jundo_commandgroup_getsize(group) : 0;
    }

    Patcher p;
};

// A relay whose outlet stands for the control object's, bound to
// "g_thispatcher_out" while it lives, and a sink at the end of it.
class ControlOutlet {
public:
    // Takes over the binding of "g_thispatcher_out" and keeps the former one, so that what the
    // patcher sends to the control object ends up in received().
    ControlOutlet()
    {
        relay_class();
        t_atom tag = S("control");
        m_relay = (Relay *)relay_new(nullptr, 1, &tag);
        m_sink = (t_object *)object_alloc(sink_class());
        outlet_add(m_relay->out, m_sink);
        m_saved = gensym("g_thispatcher_out")->s_thing;
        gensym("g_thispatcher_out")->s_thing = (t_object *)m_relay->out;
        // The lines are static and outlast the object, so those of an earlier use are dropped.
        received().clear();
    }
    ~ControlOutlet()
    {
        // The symbol gets its former binding back before the relay goes, so it does not point at a
        // freed outlet.
        gensym("g_thispatcher_out")->s_thing = m_saved;
        object_free(m_relay);
        object_free(m_sink);
    }
    static std::vector<std::string> &received()
    {
        static std::vector<std::string> lines;
        return lines;
    }

private:
    // Bound to "anything", so a message of whatever name is recorded with its arguments.
    static void sink_anything(t_object *, t_symbol *s, long argc, t_atom *argv)
    {
        received().push_back(s->s_name + words(argc, argv));
    }
    static t_class *sink_class()
    {
        static t_class *c = [] {
            t_class *made = class_new("zunwindowsink", nullptr, nullptr, sizeof(t_object), nullptr, 0);
            class_addmethod(made, (method)sink_anything, "anything", ATOMTYPE_GIMME, 0);
            class_register(gensym("nobox"), made);
            return made;
        }();
        return c;
    }

    Relay *m_relay;
    t_object *m_sink;
    t_object *m_saved;
};

} // namespace

TEST_F(Windows, RequestsBeforeAnyViewReachTheFirstViewInOrder)
{
    send("window", {S("flags"), S("nogrow")});
    send("window", {S("exec")});
    EXPECT_EQ(jpatcher_getnumviews(p), 0);
    EXPECT_EQ(stored(), 2);
    // The 1 asks for the position check, which adds "moveifoffdisplay" after the replayed
    // requests; showing with 0, as in the next test, sends none.
    t_object *first = jpatcher_vis_imp(p, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(log(0), (std::vector<std::string>{"window flags nogrow", "window exec", "moveifoffdisplay"}));
    EXPECT_EQ(p.get()->p_vismessages, nullptr);

    // With a view, a request goes straight to it and nothing is kept.
    send("window", {S("size"), L(1), L(2), L(3), L(4)});
    EXPECT_EQ(log(0).back(), "window size 1 2 3 4");
    EXPECT_EQ(p.get()->p_vismessages, nullptr);
}

TEST_F(Windows, ASelectedBoxWaitsForAViewAndThenHasItsWholeTextSelected)
{
    Patcher q(patcher_json({testbox_json("a", 0, 0), testbox_json("b", 0, 40)}));
    t_atom a = S("b");
    // No view exists yet, so the request to edit the box has to be kept until the one made below.
    object_method_typed(q, gensym("selectbox"), 1, &a, nullptr);
    ASSERT_NE(jpatcher_vis_imp(q, 0), nullptr);
    // The region runs from 0 to -1, which stands for the end of the text, and it has to follow the
    // opening of the editor.
    EXPECT_EQ(*((FakeView *)jpatcher_getnthview(q, 0))->log,
              (std::vector<std::string>{"begineditbox b", "seteditboxhighlightedregion 0 -1"}));
}

TEST_F(Windows, PopShowsThePatcherOnlyWhenAsked)
{
    jpatcher_pop(p, 0);
    EXPECT_EQ(jpatcher_getnumviews(p), 0);
    jpatcher_pop(p, 1);
    EXPECT_EQ(jpatcher_getnumviews(p), 1);
}

TEST_F(Windows, ShowingWithoutAViewKeepsTheRequestsForLater)
{
    s_views_allowed = false;   // headless: no view can be made
    send("window", {S("flags"), S("float")});
    // Both ways of showing try to make a view and fail. Neither may use up the stored request, so
    // one is still counted afterwards.
    send("vis", {});
    jpatcher_vis_imp(p, 0);
    EXPECT_EQ(jpatcher_getnumviews(p), 0);
    EXPECT_EQ(stored(), 1);

    s_views_allowed = true;
    jpatcher_vis(p);
    ASSERT_EQ(jpatcher_getnumviews(p), 1);
    EXPECT_EQ(log(0).front(), "window flags float");
    EXPECT_EQ(stored(), 0);
}

TEST_F(Windows, PatcherKeepsLinecountAndFontRequests)
{
    send("window", {S("linecount"), L(3)});
    send("window", {S("linecount"), F(4)});   // not an integer: ignored
    EXPECT_EQ(jpatcher_getlinecount(p), 3);

    send("window", {S("setfont"), S("Sans Serif"), F(10)});
    // Fetched once and used to the end of the test: later "setfont" requests change this same
    // record, they do not replace it.
    t_oldfont *font = p.get()->p_oldfont;
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->f_name, p.get()->p_default_fontname);
    EXPECT_EQ(font->f_size, 10);
    send("window", {S("setfont"), S("Zun Nowhere Sans")});
    EXPECT_EQ(font->f_name, gensym("Zun Nowhere Sans"));
    EXPECT_EQ(font->f_number, -100);   // no legacy number
    EXPECT_EQ(font->f_size, 10);       // no size given: kept

    // A name in the substitution list is recorded as its replacement.
    t_shell_seam shell = shell_seam();
    // Stands in for the list of substitutions: it maps one name and hands any other back unchanged
    // with mapped at 0.
    shell.fontmap_getmapping = [](t_symbol *f, long *mapped) {
        *mapped = f == gensym("Old Face");
        return *mapped ? gensym("New Face") : f;
    };
    SeamScope<t_shell_seam> scope(shell_seam_install, shell);
    send("window", {S("setfont"), S("Old Face"), L(12)});
    EXPECT_EQ(font->f_name, gensym("New Face"));
    EXPECT_EQ(font->f_number, -200);
    EXPECT_EQ(font->f_size, 12);
    // The patcher answers "linecount" and "setfont" itself, so nothing is left waiting for a view.
    EXPECT_EQ(stored(), 0);
}

TEST_F(Windows, GetsizeWithoutAViewAnswersWithTheStoredRectangle)
{
    ControlOutlet control;
    // The rectangle is kept as origin and size but answered as corners: 10 + 300 = 310 and 20 +
    // 200 = 220.
    p.get()->p_defrect = {10, 20, 300, 200};
    send("window", {S("getsize")});
    EXPECT_EQ(ControlOutlet::received(), (std::vector<std::string>{"window size 10 20 310 220"}));
    EXPECT_EQ(stored(), 0);
}

TEST_F(Windows, NogrowInAnOldFormatPatcherHidesTheToolbar)
{
    p.get()->p_toolbarvisible = 1;
    send("window", {S("flags"), S("grow")});
    EXPECT_EQ(p.get()->p_toolbarvisible, 1);
    // Marks the patcher as made from old-format arguments; the toolbar follows "nogrow" under this
    // condition.
    p.get()->p_fromargs = 1;
    send("window", {S("flags"), S("nogrow")});
    EXPECT_EQ(p.get()->p_toolbarvisible, 0);
}

TEST_F(Windows, ViewMessagesReachOneViewByIndexOrAll)
{
    jpatcher_makeview(p, nullptr);
    jpatcher_makeview(p, nullptr);
    // A leading integer picks the view, counted from 0, and the rest is the message for it;
    // without one the message goes to both views.
    send("view", {L(1), S("zoomfactor"), F(2)});
    EXPECT_EQ(view(0)->zoomfactor, 1);
    EXPECT_EQ(view(1)->zoomfactor, 2);
    send("view", {S("zoomfactor"), F(3)});
    EXPECT_EQ(view(0)->zoomfactor, 3);
    EXPECT_EQ(view(1)->zoomfactor, 3);
    send("view", {L(5), S("zoomfactor"), F(4)});   // no such view
    send("view", {L(0)});                          // no message
    EXPECT_EQ(view(0)->zoomfactor, 3);
}

TEST_F(Windows, FullscreenTopmostAndSavewindowReachTheFirstViewOnly)
{
    send("fullscreen", {L(1)});   // no view yet: nothing, and nothing kept
    send("topmost", {L(1)});
    // The numbers travel as pointer-sized values, which is how fakeview_savewindow takes them.
    object_method(p, gensym("savewindow"), (void *)1, (void *)2);
    EXPECT_EQ(stored(), 0);
    jpatcher_makeview(p, nullptr);
    jpatcher_makeview(p, nullptr);
    send("fullscreen", {L(1)});
    send("topmost", {L(0)});
    object_method(p, gensym("savewindow"), (void *)3, (void *)4);
    EXPECT_EQ(log(0), (std::vector<std::string>{"fullscreen 1", "topmost 0", "savewindow 3 4"}));
    EXPECT_TRUE(log(1).empty());
}

TEST_F(Windows, RectAndZoomAreTheFirstViewsWhenThereIsOne)
{
    p.get()->p_defrect = {1, 2, 300, 400};
    double r[4] = {};
    object_attr_getdouble_array(p, gensym("rect"), 4, r);
    EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{1, 2, 300, 400}));
    object_attr_setfloat(p, gensym("zoomfactor"), 1.5f);
    EXPECT_EQ(jpatcher_getzoomfactor(p), 1.5);

    jpatcher_makeview(p, nullptr);
    jpatcher_makeview(p, nullptr);
    // 80.1 has no exact 32-bit form, so a value narrowed on its way to the view differs from the
    // one set; a round number would hide that.
    double set[4] = {5, 6, 70, 80.1};
    object_attr_setdouble_array(p, gensym("rect"), 4, set);
    EXPECT_EQ(view(0)->rect[3], (double)80.1f);   // through 32-bit precision
    EXPECT_EQ(view(1)->rect[2], 0);
    // With a view open, setting "rect" reaches that view and leaves the patcher's stored rectangle
    // as it was.
    EXPECT_EQ(p.get()->p_defrect.x, 1);
    object_attr_getdouble_array(p, gensym("rect"), 4, r);
    EXPECT_EQ(r[0], 5);
    double three[3] = {1, 2, 3};
    // The rectangle needs four numbers, and three are refused with an error.
    EXPECT_NE(object_attr_setdouble_array(p, gensym("rect"), 3, three), 0);

    // Unlike "rect", the zoom factor is set in both views, while reading it back takes the first
    // view's.
    object_attr_setfloat(p, gensym("zoomfactor"), 2);
    EXPECT_EQ(view(0)->zoomfactor, 2);
    EXPECT_EQ(view(1)->zoomfactor, 2);
    view(0)->zoomfactor = 0.5;
    EXPECT_EQ(object_attr_getfloat(p, gensym("zoomfactor")), 0.5);
}

TEST_F(Windows, BackgroundColourFromOldMessages)
{
    // "brgb" counts from 0 to 255 and "brgba" from 0 to 1: 51 / 255 = 0.2. A missing blue is 0,
    // and "brgb" gives an alpha of 1.
    struct Case {
        const char *message;
        std::vector<t_atom> args;
        std::vector<double> rgba;
    } cases[] = {
        {"brgb", {L(255), L(0)}, {1, 0, 0, 1}},
        {"brgb", {L(0), L(255), L(51)}, {0, 1, (double)0.2f, 1}},   // atoms hold 32-bit floats
        {"brgba", {F(0.25), F(0.5), F(0.75), F(0.5)}, {0.25, 0.5, 0.75, 0.5}},
    };
    for (auto &c : cases) {
        send(c.message, c.args);
        const t_jrgba &bg = p.get()->p_bgcolor;
        EXPECT_EQ((std::vector<double>{bg.red, bg.green, bg.blue, bg.alpha}), c.rgba) << c.message;
    }
}

TEST_F(Windows, WcloseClosesEveryViewAndGetnthviewFindsThem)
{
    t_object *made[3];
    for (auto &v : made)
        v = jpatcher_makeview(p, nullptr);
    EXPECT_EQ(jpatcher_getnthview(p, 2), made[2]);
    EXPECT_EQ(jpatcher_getnthview(p, 3), nullptr);
    EXPECT_EQ(jpatcher_getnthview(p, -1), nullptr);
    // Views leave the list while it is being worked through; a walk that lost its place would skip
    // one, or close one twice.
    send("wclose", {});
    EXPECT_EQ(jpatcher_getnumviews(p), 0);
    for (auto *v : made)
        EXPECT_EQ(*((FakeView *)v)->log, (std::vector<std::string>{"wclose"}));
}

TEST_F(Windows, FrontWaitsForTheQueueAndOnlyFrontCorrects)
{
    send("front", {});
    EXPECT_EQ(jpatcher_getnumviews(p), 0);
    // "front" puts the showing in the queue, and running the queue here makes the view.
    sched_dequeue();
    ASSERT_EQ(jpatcher_getnumviews(p), 1);
    EXPECT_EQ(log(0), (std::vector<std::string>{"moveifoffdisplay"}));
    send("frontnocheck", {});
    sched_dequeue();
    // The log has not grown, so "frontnocheck" did not ask for the position check.
    EXPECT_EQ(log(0).size(), 1u);

    // A patcher freed before its turn is not shown.
    Patcher gone;
    object_method(gone, gensym("front"));
    // The request is still in the queue when the patcher goes, so freeing has to cancel it, or the
    // queue would run on a freed object.
    gone.free();
    sched_dequeue();
}

TEST_F(Windows, OwnerAndViewSearch)
{
    Patcher owner;
    jpatcher_ownervis(p, (t_object *)owner.get());
    ASSERT_EQ(jpatcher_getnumviews(p), 1);
    EXPECT_EQ(view(0)->owner, (t_object *)owner.get());

    // With the first view hidden, a search for a visible one has to go on to the second.
    view(0)->visible = 0;
    t_object *second = jpatcher_makeview(p, nullptr);
    EXPECT_EQ(jpatcher_getview(p, JPATCHER_GETVIEW_VISIBLE), second);
    // Neither view answers "getframecomponent" yet, so none counts as having a window.
    EXPECT_EQ(jpatcher_getview(p, JPATCHER_GETVIEW_WINDOW), nullptr);
    ((FakeView *)second)->framed = 1;
    EXPECT_EQ(jpatcher_getview(p, JPATCHER_GETVIEW_VISIBLE | JPATCHER_GETVIEW_WINDOW), second);

    // An enclosing patcher's view, only when asked to look there.
    std::string inner = patcher_json({});
    Patcher outer(patcher_json({subbox_json("zuntestsub", "obj-1", "sub", inner)}));
    // The object held by the box is the inner patcher, which has no view of its own.
    auto *sub = (t_jpatcher *)jbox_getobject(jpatcher_getfirstobject(outer));
    ASSERT_NE(sub, nullptr);
    t_object *outerview = jpatcher_makeview(outer, nullptr);
    EXPECT_EQ(jpatcher_getview(sub, 0), nullptr);
    EXPECT_EQ(jpatcher_getview(sub, JPATCHER_GETVIEW_PARENTS), outerview);
}

TEST_F(Windows, SelectionInOneViewTingesTheOthersOfTheOtherMode)
{
    Patcher boxes(patcher_json({testbox_json("A", 0, 0)}));
    t_object *a = jpatcher_makeview(boxes, nullptr), *b = jpatcher_makeview(boxes, nullptr),
             *c = jpatcher_makeview(boxes, nullptr);
    auto *va = (FakeView *)a, *vb = (FakeView *)b, *vc = (FakeView *)c;
    // a is not in presentation and holds the selection. b differs in mode and is unlocked, so it
    // is tinged; c differs too, but its lock rules it out.
    vb->presentation = 1;
    vc->presentation = 1;
    vc->locked = 1;   // locked views show no tinges
    // Set directly in the fields behind "selectedboxes", where the patcher reads the selection.
    va->selected[0] = (t_object *)jpatcher_getfirstobject(boxes);
    va->nselected = 1;

    // The patcher hears a drag start in view a, then its end.
    object_method(boxes, gensym("notify"), gensym("nobox"), gensym("startdrag"), a, nullptr);
    EXPECT_EQ(*vb->log, (std::vector<std::string>{"tinge 1 keep 1"}));
    object_method(boxes, gensym("notify"), gensym("nobox"), gensym("enddrag"), a, nullptr);
    // The drag's end fades the tinge kept since its start and then shows one that is not kept. The
    // log would say "fadetinge of another" if a different tinge had been handed back.
    EXPECT_EQ(*vb->log, (std::vector<std::string>{"tinge 1 keep 1", "fadetinge", "tinge 1 keep 0"}));
    EXPECT_TRUE(vc->log->empty());
    EXPECT_TRUE(va->log->empty());

    // Nothing selected: nothing tinged.
    va->nselected = 0;
    EXPECT_EQ(jpatcher_checktinge(boxes, a, 3, 0, 1), nullptr);
    EXPECT_EQ(vb->log->size(), 3u);
    // The three views stay behind without their patcher; TearDown frees them.
    boxes.free();
}

TEST_F(Windows, NewDefaultPatchersAreUntitledAndShown)
{
    t_jpatcher *made = jpatcher_newdefault();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(jpatcher_get_name(made), gensym("Untitled"));
    EXPECT_EQ(jpatcher_getnumviews(made), 1);
    EXPECT_EQ(jpatcher_get_locked(made), 0) << "new views of it open unlocked";
    // The new patcher belongs to the caller; its view is freed by TearDown.
    object_free(made);

}

TEST_F(Windows, SelectGoesToTheFrontViewOnlyWhenItShowsThisPatcher)
{
    // Static because the seam holds a plain function pointer, and a lambda can become one only if
    // it captures nothing.
    static t_object *s_front = nullptr;
    jpatcher_makeview(p, nullptr);
    Patcher other;
    t_object *elsewhere = jpatcher_makeview(other, nullptr);
    t_window_seam windows = window_seam();
    windows.topwindow_object = [] { return s_front; };
    SeamScope<t_window_seam> scope(window_seam_install, windows);
    // The front view shows the other patcher, so this first "select" must reach neither view.
    s_front = elsewhere;
    send("select", {});
    sched_dequeue();
    s_front = jpatcher_getfirstview(p);
    send("select", {});
    EXPECT_TRUE(log(0).empty());   // only when the queue runs
    sched_dequeue();
    EXPECT_EQ(log(0), (std::vector<std::string>{"select"}));
    EXPECT_TRUE(((FakeView *)elsewhere)->log->empty());
}

TEST_F(Windows, OpenoriginalOpensTheFileOrElseTheSourceFileAndShowsIt)
{
    static std::vector<std::string> s_opened;
    static std::vector<t_object *> s_made;
    // Cleared because static lists keep their contents if the test is run again in the same
    // program.
    s_opened.clear();
    s_made.clear();
    t_patcherload_seam load = patcherload_seam();
    load.fileload_type = [](const char *name, short path, t_fourcc) -> void * {
        // Notes what was asked for and returns a fresh patcher in place of a loaded file, so no
        // file has to exist.
        s_opened.push_back(std::string(name) + " in " + std::to_string(path));
        s_made.push_back((t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
        return s_made.back();
    };
    SeamScope<t_patcherload_seam> scope(patcherload_seam_install, load);

    EXPECT_EQ(jpatcher_openoriginal(p), -1);   // neither a file nor a source file
    p.get()->p_sourcefilename = gensym("source.zunpat");
    p.get()->p_path = -5;
    // Success is 0, which comes back from the untyped call as a null pointer. With no file of its
    // own the patcher opens its source file.
    EXPECT_EQ(object_method(p, gensym("openoriginal")), nullptr);
    // Once both names are set, the patcher's own file goes first, looked up in the same path.
    p.get()->p_filename = gensym("own.zunpat");
    EXPECT_EQ(jpatcher_openoriginal(p), 0);
    EXPECT_EQ(s_opened, (std::vector<std::string>{"source.zunpat in -5", "own.zunpat in -5"}));
    // Two successful calls made two patchers. Each has been shown and left open, so they are freed
    // here.
    for (t_object *made : s_made) {
        EXPECT_EQ(jpatcher_getnumviews((t_jpatcher *)made), 1);
        object_free(made);
    }
}

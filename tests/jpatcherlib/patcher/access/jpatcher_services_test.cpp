// The patcher's small services: the last cord's colour, the permissions the
// view asks for, titles, descriptions and help names, scripted selection
// without a view, the search of a tree, the files it uses, an abstraction's
// context menu and modification, open windows, touched marks, reloading the
// abstractions of a changed file and the global names at quit.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include <sys/stat.h>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "console_capture.h"
#include "fresh_process.h"
#include "patcher_fixtures.h"
#include "relay_class.h"
#include "creation_standin.h"
#include "seam_scope.h"
#include "test_folder.h"
#include "core/kernel/messages/atom.h"
#include "core/files/search/pathlist.h"
#include "core/files/search/patcherload_seam.h"
#include "core/kernel/base/quittask.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/patcher.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/seams/window_seam.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/dataview/dataview_seam.h"
#include "jpatcherlib/patcher/file/jpatcher_coll.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"
#include "jpatcherlib/patcher/jpatcher_build.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/access/jpatcher_services.h"

namespace {

// Object boxes of the tests' own classes, whichever test makes the first
// (and before a fixture's own patchers are made).
class PatcherServices : public ::testing::Test {
protected:
    // The classes are made in the constructor and not in SetUp because a derived fixture such as
    // Find has patchers as members. Those are built after this constructor but before SetUp runs.
    PatcherServices()
    {
        creation_standin();
        relay_class();
    }
};

// The id is the one given in the test's JSON; it is not the box's scripting name.
t_jbox *box(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

bool same(const t_jrgba &a, const t_jrgba &b)
{
    // Exact comparison is enough, as the expected colours are either the same literals or come
    // from the same lookups as the cord's colour.
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

TEST_F(PatcherServices, LcolorColoursTheLastCordByIndex)
{
    Patcher empty(patcher_json({testbox_json("a", 0, 0)}));
    jpatcher_lcolor(empty, 1);   // no cord made yet: nothing happens

    Patcher p(patcher_json({testbox_json("a", 0, 0), testbox_json("b", 0, 50)}));
    jpatcher_connectobj(p, box(p, "a"), 0, box(p, "b"), 0, 0, 0);
    ASSERT_NE(p.get()->p_lastline, nullptr);
    // plcolor starts with the colour that the loop gives the cord. Should the lookup leave it as
    // it is, the cases for 0 and -4 expect a cord that has kept its colour.
    t_jrgba palette3 = {0, 0, 0, 1}, plcolor = {0.25, 0.5, 0.75, 1};
    set_jrgba_from_boxcolor_index(3, &palette3);
    jpatcher_getdefaultcolor(p, gensym("default_plcolor"), &plcolor);
    struct Case {
        long index;
        t_jrgba expected;
    };
    // Index 1 is a fixed grey, 3 comes from the palette, and 0 and negative numbers give the
    // patcher's default cord colour.
    const Case cases[] = {{1, {0.6667, 0.6667, 0.6667, 1}}, {3, palette3}, {0, plcolor}, {-4, plcolor}};
    for (const Case &c : cases) {
        // The colour is reset before each case, so a case can't pass on the result of the one
        // before it.
        p.get()->p_lastline->pl_color = {0.25, 0.5, 0.75, 1};
        jpatcher_lcolor(p, c.index);
        EXPECT_TRUE(same(p.get()->p_lastline->pl_color, c.expected)) << c.index;
    }
}

TEST_F(PatcherServices, ASubpatcherOfAnUnsavedPatcherCannotSaveUntilTheTopHasAFile)
{
    Patcher top, sub;
    Patcher holders(patcher_json({testbox_json("s", 0, 0)}));
    // The nesting is put together by hand: sub points to a box, and that box is told that it lies
    // in top. Climbing from sub through its box therefore ends at top, whose file name decides.
    sub.get()->p_box = box(holders, "s");
    box(holders, "s")->b_patcher = top;
    EXPECT_EQ(jpatcher_save_disabled(top), 0);
    EXPECT_EQ(jpatcher_save_disabled(sub), 1);
    top.get()->p_filename = gensym("top.zunpat");
    EXPECT_EQ(jpatcher_save_disabled(sub), 0);
    // The two flags block different things: p_noedit stops saving but still allows saving under
    // another name, and p_fromargs stops that as well.
    sub.get()->p_noedit = 1;
    EXPECT_EQ(jpatcher_save_disabled(sub), 1);
    EXPECT_EQ(jpatcher_saveas_disabled(sub), 0);
    sub.get()->p_fromargs = 1;
    EXPECT_EQ(jpatcher_saveas_disabled(sub), 1);
    // holders is declared last and so destroyed first. The link is cut here so that sub is not
    // left pointing at a box that is gone.
    sub.get()->p_box = nullptr;
}

TEST_F(PatcherServices, TitlesAndHelpNamesOfATopPatcher)
{
    Patcher p;
    // The flag starts at a value that is neither 0 nor 1, so the check below proves that the call
    // wrote it.
    char flag = 9;
    char help[512];
    jpatcher_helpname(p, help);
    EXPECT_STREQ(help, "patcher");
    EXPECT_EQ(jpatcher_get_windowtitle(p, &flag), gensym(""));
    EXPECT_EQ(flag, 0);
    p.get()->p_name = gensym("synth.zunpat");
    jpatcher_helpname(p, help);
    // The help name is the patcher's name without its extension: "synth.zunpat" gives "synth".
    // Without a name it was the general "patcher".
    EXPECT_STREQ(help, "synth");
    EXPECT_EQ(jpatcher_get_windowtitle(p, &flag), gensym("synth.zunpat"));
    // A title wins over the name, and the flag tells the two apart: 1 when the text is a title, 0
    // when it is the name or empty.
    p.get()->p_title = gensym("Mixer");
    EXPECT_EQ(jpatcher_get_windowtitle(p, &flag), gensym("Mixer"));
    EXPECT_EQ(flag, 1);
    // The buffer starts with text in it to show that a top patcher, which has no holder box, gets
    // an empty description written and not just an untouched buffer.
    char text[64] = "x";
    jpatcher_getdescription(p, text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST_F(PatcherServices, SelectboxWithoutAViewWaitsForOne)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0)}));
    ASSERT_EQ(p.get()->p_vismessages, nullptr);
    t_atom a;
    atom_setsym(&a, gensym("a"));
    // There is no view to select in, so the message is kept in p_vismessages, which was null until
    // now.
    typedmess((t_object *)p.get(), gensym("selectbox"), 1, &a);
    EXPECT_NE(p.get()->p_vismessages, nullptr);
    atom_setsym(&a, gensym("nobox"));
    // A second patcher is needed because p already has a message waiting. A name that fits no box
    // must not leave one behind.
    Patcher q(patcher_json({testbox_json("a", 0, 0)}));
    typedmess((t_object *)q.get(), gensym("selectbox"), 1, &a);
    EXPECT_EQ(q.get()->p_vismessages, nullptr);
}

// The description in search results names the holder: an object box holding
// an abstraction or a subpatcher, another box by its own class.
TEST_F(PatcherServices, DescriptionsNameTheHolderBox)
{
    Patcher objectbox(patcher_json({newobj_json("n", "zunrelay drums")}));
    Patcher p(patcher_json({subbox_json("zuntestsub", "s", "", patcher_json({}))}));
    t_jpatcher *sub = jpatcher_subpatcherfrombox(box(p, "s"));
    // The real holder is remembered because the loop points the subpatcher at other boxes.
    t_jbox *holder = sub->p_box;
    struct Case {
        // In an object box the file name decides the word: with one it is "abstraction" and the
        // file, without one "subpatcher" and the name from the box text. The size counts the final
        // null, so 9 leaves eight characters of "abstraction drums.zunpat", which is "abstract".
        bool in_object_box;
        const char *filename;
        long size;
        const char *description;
    };
    const Case cases[] = {
        {true, "drums.zunpat", 64, "abstraction drums.zunpat"},
        {true, "", 64, "subpatcher drums"},
        {false, "drums.zunpat", 64, "zuntestsub drums.zunpat"},
        {true, "drums.zunpat", 9, "abstract"},   // cut to the caller's size
    };
    for (const Case &c : cases) {
        sub->p_box = c.in_object_box ? box(objectbox, "n") : holder;
        sub->p_filename = gensym(c.filename);
        char text[64] = "x";
        jpatcher_getdescription(sub, text, c.size);
        EXPECT_STREQ(text, c.description);
    }
    // The true holder and the empty file name go back before the patchers are destroyed, or the
    // subpatcher would still point into another patcher's box.
    sub->p_box = holder;
    sub->p_filename = gensym("");
}

// ---- Searching the tree.

// Two boxes here, a subpatcher with one box and a subpatcher of its own
// with three more; object boxes of relays have texts. Matches come in box
// list order, the file's last box first, each box before the contents of
// its subpatcher.
class Find : public PatcherServices {
protected:
    // The order of these members matters: C++ initialises them as declared, and inner is built
    // from deeper and p from inner.
    std::string deeper = patcher_json({newobj_json("d1", "zunrelay metronome"), testbox_json("d2", 0, 40),
                                       newobj_json("d3", "zunrelay tempo", 10, 80)});
    std::string inner = patcher_json({newobj_json("i1", "zunrelay metro 5"), subbox_json("zuntestsub", "deep", "", deeper)});
    Patcher p{patcher_json({newobj_json("a", "zunrelay Metro 100", 10, 10, R"(, "varname": "Clock")"),
                            testbox_json("b", 0, 40), subbox_json("zuntestsub", "s", "", inner)})};
};

TEST_F(Find, BoxesHereByIdAndOtherPatchersByCount)
{
    t_jpatcher *in = jpatcher_subpatcherfrombox(box(p, "s"));
    ASSERT_NE(in, nullptr);
    t_jpatcher *deep = jpatcher_subpatcherfrombox(box(in, "deep"));
    ASSERT_NE(deep, nullptr);
    using Counts = std::vector<std::pair<t_jpatcher *, long>>;
    // Matches in the searched patcher are expected as box ids, matches further down as a patcher
    // and its number of matches.
    struct Case {
        const char *text;
        long flags;
        std::vector<std::string> boxes;
        Counts patchers;
    };
    // The first three flags choose what is searched and may be combined; the other two narrow how
    // the text has to match.
    const long C = JPATCHER_FIND_CLASSNAME, T = JPATCHER_FIND_TEXT, V = JPATCHER_FIND_VARNAME;
    const long CASE = JPATCHER_FIND_CASE, WHOLE = JPATCHER_FIND_WHOLE;
    // Take "METRO" in texts: "Metro 100" matches here, "metronome" in deep and "metro 5" in inner.
    // When case counts, "Metro" matches just the first. deep is listed before its parent because
    // the box holding it is the last one of inner, so its contents are searched before box i1.
    const Case cases[] = {
        // Both sides are lower-cased unless the case must agree.
        {"ZUNTEST", C, {"b"}, {{deep, 1}}},
        {"ZUNTEST", C | CASE, {}, {}},
        {"zuntestbox", C | WHOLE, {"b"}, {{deep, 1}}},
        {"zuntest", C | WHOLE, {}, {}},
        {"RELAY", C, {"a"}, {{deep, 2}, {in, 1}}},
        // A box holding a subpatcher is found by its object, the patcher.
        {"jpatcher", C, {"s"}, {{in, 1}}},
        {"METRO", T, {"a"}, {{deep, 1}, {in, 1}}},
        {"Metro", T | CASE, {"a"}, {}},
        {"zunrelay metro 5", T | WHOLE, {}, {{in, 1}}},
        {"t", T, {"a"}, {{deep, 2}, {in, 1}}},
        {"clock", V, {"a"}, {}},
        {"clock", T, {}, {}},
    };
    for (const Case &c : cases) {
        long count = -1, patchercount = -1;
        t_atom *boxes = nullptr, *patchers = nullptr;
        // The counts start at -1, a value no search returns, so a count that was not written shows
        // up below.
        ASSERT_EQ(jpatcher_find(p, c.text, c.flags, &count, &boxes, &patchercount, &patchers), 0) << c.text;
        std::vector<std::string> found;
        for (long i = 0; i < count; i++)
            found.push_back(atom_getsym(boxes + i)->s_name);
        Counts counted;
        // The second array holds two atoms for each patcher: the id at 2 * i and the number of
        // matches at 2 * i + 1.
        for (long i = 0; i < patchercount; i++)
            counted.push_back({jpatcher_frompatcherid(atom_getsym(patchers + 2 * i)), atom_getlong(patchers + 2 * i + 1)});
        EXPECT_EQ(found, c.boxes) << c.text << " " << c.flags;
        EXPECT_EQ(counted, c.patchers) << c.text << " " << c.flags;
        // An array is null exactly when its count is 0, so callers can test either one.
        EXPECT_EQ(boxes == nullptr, count == 0) << c.text;
        EXPECT_EQ(patchers == nullptr, patchercount == 0) << c.text;
        // Both arrays belong to the caller, who has to free them.
        sysmem_freeptr(boxes);
        sysmem_freeptr(patchers);
    }
}

TEST_F(Find, NullArgumentsAreRefusedAndAnEmptyTextFindsNothing)
{
    long count = 7, patchercount = 7;
    // The pointers start as non-null rubbish so that the search for an empty text must set them to
    // null itself. They must not be freed after a refused call.
    t_atom *boxes = (t_atom *)&count, *patchers = (t_atom *)&count;
    EXPECT_EQ(jpatcher_find(nullptr, "a", 1, &count, &boxes, &patchercount, &patchers), -1);
    EXPECT_EQ(jpatcher_find(p, nullptr, 1, &count, &boxes, &patchercount, &patchers), -1);
    EXPECT_EQ(jpatcher_find(p, "a", 1, &count, &boxes, nullptr, &patchers), -1);
    // An empty text is a valid search without matches, not an error: the result is 0 with counts
    // of 0 and no arrays.
    EXPECT_EQ(jpatcher_find(p, "", 7, &count, &boxes, &patchercount, &patchers), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(patchercount, 0);
    EXPECT_EQ(boxes, nullptr);
    EXPECT_EQ(patchers, nullptr);
}

// ---- Files of the tree, help files, open windows.

class ServicesFolder : public TestFolder {
protected:
    std::string folder()
    {
        char name[MAX_PATH_CHARS] = "";
        // The path comes from the file system layer and not from root, so that it is spelled the
        // same way as the paths that are posted.
        path_topathname(rootid, "", name);
        return name;
    }
};

// A box class that counts as loaded from a plug-in file in the folder of the
// first test to make it.
struct PluginBox {
    // The box has to be the first member, because a PluginBox pointer is also used as a box and as
    // an object.
    t_jbox box;
};

void pluginbox_free(PluginBox *x)
{
    jbox_free(&x->box);
}

// The folder counts on the first call alone, since the static initializer runs once. Later calls,
// such as the one in the constructor below, use the default 0 and just get the class back.
t_class *pluginbox_class(short folder = 0)
{
    static t_class *c = [folder] {
        t_class *k = class_new("zunlistedplugin", nullptr, (method)pluginbox_free, sizeof(PluginBox), nullptr,
                               ATOMTYPE_GIMME, 0);
        // The constructor is set after class_new, which was given none. The lambda captures
        // nothing, so it converts to a plain function pointer.
        k->c_newmess->m_fun = (method) + [](t_symbol *, long argc, t_atom *argv) -> void * {
            auto *x = (PluginBox *)object_alloc(pluginbox_class());
            jbox_new(&x->box, 0, argc, argv);
            // The box is its own object. This is set before jbox_ready, so that the box is
            // complete when it is declared ready.
            x->box.b_heldobject = (t_object *)x;
            jbox_ready(&x->box);
            return x;
        };
        jbox_initclass(k, 0);
        class_setpath(k, folder);
        class_register(gensym("box"), k);
        return k;
    }();
    return c;
}

TEST_F(ServicesFolder, ListfilesPostsEachPatcherFileOnceThenEachPluginClass)
{
    // This call comes before any box of the class is made, because the first call fixes the folder
    // that the list is built from.
    t_class *plugin = pluginbox_class(rootid);
    mkdir((root + "/zunlistedplugin.zno").c_str(), 0755);   // the bundle, in the class's folder
    char bundle[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_topathname(class_getpath(plugin), "zunlistedplugin.zno", bundle), 0);
    // Two of the subpatchers will share alpha.zunpat, and the plug-in box lies inside one of them,
    // so the walk has to go down into the tree. "none" gets no file and must add no line.
    Patcher p(patcher_json({subbox_json("zuntestsub", "z", "", patcher_json({})),
                            subbox_json("zuntestsub", "a1", "", patcher_json({R"({"box": {"zunclass": "zunlistedplugin", "id": "t"}})"})),
                            subbox_json("zuntestsub", "a2", "", patcher_json({})),
                            subbox_json("zuntestsub", "none", "", patcher_json({}))}));
    object_attr_setsym(p.get(), gensym("title"), gensym("main"));
    jpatcher_filename(jpatcher_subpatcherfrombox(box(p, "z")), gensym("zeta.zunpat"), rootid);
    jpatcher_filename(jpatcher_subpatcherfrombox(box(p, "a1")), gensym("alpha.zunpat"), rootid);
    jpatcher_filename(jpatcher_subpatcherfrombox(box(p, "a2")), gensym("alpha.zunpat"), rootid);
    ConsoleCapture cap;
    jpatcher_listfiles(p);
    std::string name = jpatcher_get_name(p)->s_name;
    // alpha.zunpat is posted once although two subpatchers use it, and the plug-in's bundle comes
    // after the patcher files.
    EXPECT_EQ(cap.texts(0), (std::vector<std::string>{"Externals and subpatcher files for " + name + ":",
                                                      folder() + "/alpha.zunpat", folder() + "/zeta.zunpat", bundle,
                                                      "--------------"}));
}

TEST_F(ServicesFolder, AHeldPatcherIsHelpedByItsOwnHelpFileElseByItsHolder)
{
    std::ofstream(root + "/synth.zunhelp") << R"({"patcher": {"boxes": [], "lines": []}})";
    std::ofstream(root + "/drum.help") << R"({"patcher": {"boxes": [], "lines": []}})";
    // Help files are looked for along the search path, so the test folder is added to it. The path
    // is shared by the process, which is why it is removed at the end.
    path_addsearchpath(rootid, 0);
    // This fixture does not derive from PatcherServices, so the classes have to be made here
    // before the patchers that use them.
    creation_standin();
    relay_class();
    Patcher objectbox(patcher_json({newobj_json("n", "zunrelay a")}));
    Patcher p(patcher_json({subbox_json("zuntestsub", "s", "", patcher_json({}))}));
    t_jpatcher *sub = jpatcher_subpatcherfrombox(box(p, "s"));
    struct Case {
        const char *name;
        bool in_object_box;
        const char *help;
    };
    // "organ" has no help file and falls back to its holder: the class "zuntestsub", or "patcher"
    // when the holder is an object box. "synth" has a file of its own, which wins in both kinds of
    // holder.
    const Case cases[] = {
        {"synth", false, "synth"},     {"synth.zunpat", false, "synth"}, {"drum", false, "drum"},
        {"organ", false, "zuntestsub"}, {"organ", true, "patcher"},      {"synth", true, "synth"},
    };
    t_jbox *holder = sub->p_box;
    for (const Case &c : cases) {
        sub->p_name = gensym(c.name);
        sub->p_box = c.in_object_box ? box(objectbox, "n") : holder;
        char help[512] = "";
        jpatcher_helpname(sub, help);
        EXPECT_STREQ(help, c.help) << c.name << " " << c.in_object_box;
    }
    sub->p_box = holder;
    path_removepath(rootid);
}

// Windows whose associated object is a view of a patcher: one class for
// both, with the attributes "assoc" and "patcher".
struct FakeWindow {
    // A view fills in the patcher field and a window the assoc field. The object header must stay
    // first so that either can be passed as an object.
    t_object ob;
    t_object *assoc;
    t_object *patcher;
};

t_class *fakewindow_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zunservicewindow", nullptr, nullptr, sizeof(FakeWindow), nullptr, 0);
        // The attribute reads the pointer straight from the field at this offset, so setting assoc
        // or patcher in the struct is enough for a lookup by attribute name.
        class_addattr(k, (t_object *)attr_offset_new("assoc", gensym("object"), 0, nullptr, nullptr,
                                                     offsetof(FakeWindow, assoc)));
        class_addattr(k, (t_object *)attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr,
                                                     offsetof(FakeWindow, patcher)));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// The list lives outside the test because the functions put into the window seam capture nothing
// and could not reach a local.
std::vector<t_object *> s_windows;

TEST_F(PatcherServices, AnOpenWindowOfAFileIsFoundByNameAndFolderButNotInABox)
{
    Patcher top;
    Patcher holder(patcher_json({subbox_json("zuntestsub", "s", "", patcher_json({}))}));
    t_jpatcher *held = jpatcher_subpatcherfrombox(box(holder, "s"));
    // Both patchers get the same file name and folder, so nothing but the holder box tells them
    // apart.
    for (t_jpatcher *x : {held, top.get()}) {
        x->p_filename = gensym("song.zunpat");
        x->p_path = -7;
    }
    EXPECT_EQ(jpatcher_windowalreadyopen("song.zunpat", 0), nullptr);   // no windows at all
    std::vector<t_object *> made;
    s_windows.clear();
    // The held patcher's window goes in first, so a search that took the first match by name would
    // return the wrong patcher.
    for (t_jpatcher *x : {held, top.get()}) {
        auto *view = (FakeWindow *)object_alloc(fakewindow_class());
        view->patcher = (t_object *)x;
        auto *window = (FakeWindow *)object_alloc(fakewindow_class());
        window->assoc = (t_object *)view;
        made.insert(made.end(), {(t_object *)view, (t_object *)window});
        s_windows.push_back((t_object *)window);
    }
    // A null entry at index 0 has to be skipped without ending the search, as the window that is
    // wanted comes after it.
    s_windows.insert(s_windows.begin(), nullptr);   // a window that is none of ours
    t_window_seam windows = window_seam();
    windows.window_count = [] { return (long)s_windows.size(); };
    windows.window_at = [](long i) { return s_windows[(size_t)i]; };
    SeamScope<t_window_seam> scope(window_seam_install, windows);
    struct Case {
        const char *name;
        short path;
        t_jpatcher *found;
    };
    // Folder 0 matches a file in whichever folder it is; another number must agree, so -7 finds
    // top and -8 finds nothing.
    const Case cases[] = {{"song.zunpat", 0, top}, {"song.zunpat", -7, top}, {"song.zunpat", -8, nullptr},
                          {"other.zunpat", 0, nullptr}};
    for (const Case &c : cases)
        EXPECT_EQ(jpatcher_windowalreadyopen(c.name, c.path), c.found) << c.name << " " << c.path;
    held->p_filename = top.get()->p_filename = gensym("");
    held->p_path = top.get()->p_path = 0;
    // Views and windows were allocated by the test, so the test frees them.
    for (t_object *o : made)
        object_free(o);
}

// ---- Abstractions: the context menu and modification.

struct OpenCall {
    std::string name;
    short path;
};

std::vector<OpenCall> &open_calls()
{
    // The calls are kept in a static because the replaced loader captures nothing.
    static std::vector<OpenCall> calls;
    return calls;
}

TEST_F(PatcherServices, AnAbstractionOffersToOpenItsOriginalUnlessItMayBeModified)
{
    Patcher holder(patcher_json({subbox_json("zuntestsub", "s", "", patcher_json({}))}));
    t_jpatcher *sub = jpatcher_subpatcherfrombox(box(holder, "s"));
    sub->p_abstraction = 1;
    // The name is in brackets, as the label check needs: the entry has to read "synth" without
    // them.
    sub->p_name = gensym("[synth]");
    struct Case {
        char abstraction, allowmod;
        long count;
        const char *label;
    };
    // The entry is offered when the patcher is an abstraction and may not be modified; changing
    // either flag takes it away.
    const Case cases[] = {{1, 0, 1, "Open Original \"synth\""}, {1, 1, 0, ""}, {0, 0, 0, ""}};
    for (const Case &c : cases) {
        sub->p_abstraction = c.abstraction;
        sub->p_allowmod = c.allowmod;
        // The value passed in count chooses the mode: 0 asks for the entries and is replaced by
        // their number, while 1, used further down, chooses the first entry.
        long count = 0;
        t_symbol *labels[2] = {gensym(""), gensym("")};
        jpatcher_contextmenu(sub, &count, labels);
        EXPECT_EQ(count, c.count) << c.label;
        EXPECT_STREQ(labels[0]->s_name, c.label);
    }
    long count = 0;
    t_symbol *label = gensym("");
    jpatcher_contextmenu(holder, &count, &label);
    EXPECT_EQ(count, 0);   // a top-level patcher is no abstraction

    // Choosing the entry opens the original file.
    t_patcherload_seam loads = patcherload_seam();
    loads.fileload_type = [](const char *name, short path, t_fourcc) -> void * {
        open_calls().push_back({name, path});
        return nullptr;
    };
    SeamScope<t_patcherload_seam> scope(patcherload_seam_install, loads);
    open_calls().clear();
    // The file to open comes from p_sourcefilename and not from the bracketed p_name.
    sub->p_sourcefilename = gensym("synth.zunpat");
    count = 1;
    jpatcher_contextmenu(sub, &count, &label);
    ASSERT_EQ(open_calls().size(), 1u);
    EXPECT_EQ(open_calls()[0].name, "synth.zunpat");
    sub->p_sourcefilename = gensym("");
}

TEST_F(PatcherServices, AllowmodMarksTheTreeOfTheNearestFileAndWarnsForOneMadeFromArguments)
{
    std::string deeper = patcher_json({});
    Patcher p(patcher_json({subbox_json("zuntestsub", "s", "", patcher_json({subbox_json("zuntestsub", "d", "", deeper)})),
                            subbox_json("zuntestsub", "own", "", patcher_json({}))}));
    t_jpatcher *s = jpatcher_subpatcherfrombox(box(p, "s"));
    t_jpatcher *d = jpatcher_subpatcherfrombox(box(s, "d"));
    t_jpatcher *own = jpatcher_subpatcherfrombox(box(p, "own"));
    // s and d have no folder of their own and so belong to the file of p, while own gets a
    // different one and starts a tree of its own.
    p.get()->p_path = -7;
    own->p_path = -8;   // a file of its own: another original
    ConsoleCapture quiet;
    // The call starts at the innermost patcher, climbs over s to p, which has a file, and marks
    // the tree downwards from there. It stops before own.
    jpatcher_allowmod(d);
    EXPECT_EQ(p.get()->p_allowmod, 1);
    EXPECT_EQ(s->p_allowmod, 1);
    EXPECT_EQ(d->p_allowmod, 1);
    EXPECT_EQ(own->p_allowmod, 0);
    EXPECT_TRUE(quiet.lines().empty());

    // Made from arguments, it warns with the built-in clue when there is one.
    t_cluewindow_seam clues{};
    // The text is supplied for this class and element alone, so a lookup under another name would
    // not give the expected warning.
    clues.getmessage = [](t_symbol *cls, t_symbol *element, t_symbol **, t_symbol **text) {
        if (cls == gensym("jpatcher") && element == gensym("allowmodwarning"))
            *text = gensym("changes stay in this copy");
    };
    SeamScope<t_cluewindow_seam> scope(cluewindow_seam_install, clues);
    // The flag is set on p while the call is made on s, so the warning shows that the patcher with
    // the file is the one asked.
    p.get()->p_fromargs = 1;
    ConsoleCapture cap;
    jpatcher_allowmod(s);
    EXPECT_TRUE(cap.contains(1, "changes stay in this copy"));
    p.get()->p_fromargs = 0;
    p.get()->p_path = own->p_path = 0;
}

// ---- Touched marks.

TEST_F(PatcherServices, TouchedMarksAreTheClassesAndAreClearedOverTheTree)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0),
                            subbox_json("zuntestsub", "s", "", patcher_json({testbox_json("i", 0, 0)}))}));
    t_jbox *inner = box(jpatcher_subpatcherfrombox(box(p, "s")), "i");
    // The mark is set on one box and read from another in a subpatcher, since it is kept in the
    // class they share.
    jbox_set_touchedflag(box(p, "a"), 1);
    // The getter returns the bit 0x10, not 1, so callers should test for non-zero and not compare
    // with the value they set.
    EXPECT_EQ(jbox_get_touchedflag(inner), 0x10);   // the same class
    EXPECT_EQ(jbox_get_touchedflag(box(p, "s")), 0);
    jbox_set_touchedflag(box(p, "s"), 1);
    EXPECT_EQ(jbox_get_touchedflag(box(p, "s")), 0x10);
    // Clearing has to reach the classes of the boxes here and in subpatchers, so both marks set
    // above must be gone.
    jpatcher_touchedflag_clear(p);
    EXPECT_EQ(jbox_get_touchedflag(inner), 0);
    EXPECT_EQ(jbox_get_touchedflag(box(p, "s")), 0);
    // A mark of its own: the box class stays a user-interface class.
    EXPECT_EQ(class_is_ui(testbox_class()), 1);
}

// ---- Reloading the abstractions of a changed file.

TEST_F(PatcherServices, ClassupdateReloadsTheSubpatchersOfTheFileThatMayNotBeModified)
{
    Patcher p(patcher_json({subbox_json("zuntestsub", "file", "", patcher_json({})),
                            subbox_json("zuntestsub", "source", "", patcher_json({})),
                            subbox_json("zuntestsub", "edited", "", patcher_json({})),
                            subbox_json("zuntestsub", "other", "", patcher_json({})),
                            subbox_json("poly~", "poly", "", patcher_json({}), 2), testbox_json("t", 0, 0)}));
    auto sub = [&](const char *id) { return jpatcher_subpatcherfrombox(box(p, id)); };
    t_symbol *file = gensym("abs.zunpat");
    // The file may stand in either field: "file" has it as its file name and "source" as its
    // source file name, and both must be reloaded. "edited" matches too but may be modified, so
    // reloading would lose its changes.
    sub("file")->p_filename = file;
    sub("source")->p_sourcefilename = file;
    sub("edited")->p_filename = file;
    sub("edited")->p_allowmod = 1;
    sub("other")->p_filename = gensym("else.zunpat");
    // poly~ holds its copies itself: each copy of the file is its own update.
    long index = 0;
    // Each call moves index on and returns the next patcher that the object holds, until null ends
    // the loop. The poly~ box holds two here, and both get the file name.
    while (auto *copy = (t_jpatcher *)object_subpatcher(jbox_get_object(box(p, "poly")), &index, nullptr))
        copy->p_filename = file;
    // Making the boxes may have logged events already; what counts is what the update causes.
    testbox_log().clear();
    jpatcher_classupdate(p, file);
    std::vector<std::string> updated;
    for (const TestEvent &e : testbox_log())
        if (e.what == "pupdate")
            updated.push_back(e.box);
    // The walk starts at the file's last box: poly is listed twice, once for each copy, then
    // source before file. "edited" and "other" are passed over.
    EXPECT_EQ(updated, (std::vector<std::string>{"poly", "poly", "source", "file"}));   // box list order
}

// ---- The global names at quit.

TEST(PatcherQuit, AfterTheQuitTaskNoPatcherTakesAGlobalName)
{
    // The quit task changes state of the whole process and can't be undone, so it runs in a
    // process of its own where no other test sees the result.
    expect_in_fresh_process([] {
        Patcher p;
        object_attr_setsym(p.get(), gensym("globalpatchername"), gensym("before"));
        // The marker object is registered while names can be taken, which makes its absence after
        // the quit task meaningful.
        EXPECT_NE(object_findregistered(gensym("nobox"), gensym("__pattr_marker_tab")), nullptr);
        quittask_exec();
        EXPECT_EQ(object_findregistered(gensym("nobox"), gensym("__pattr_marker_tab")), nullptr);
        t_atom a;
        atom_setsym(&a, gensym("after"));
        // After the quit task the setter refuses with -1 and leaves the old name in place, so the
        // patcher still reads "before".
        EXPECT_EQ(object_attr_setvalueof((t_object *)p.get(), gensym("globalpatchername"), 1, &a), -1);
        EXPECT_EQ(object_attr_getsym(p.get(), gensym("globalpatchername")), gensym("before"));
    });
}

// ---- The close check.

TEST_F(PatcherServices, APatcherWithAnObjectOnTheMessageStackMayNotClose)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0), testbox_json("b", 0, 40)}));
    Patcher other(patcher_json({testbox_json("c", 0, 0)}));
    t_msg_stack *stack = msg_stack_current();
    // A message to the object of box b is put on the stack by hand, as if b were in the middle of
    // handling it. That keeps p from closing but not other, which owns no object on the stack.
    ASSERT_NE(msg_stack_push(stack, jbox_get_object(box(p, "b")), gensym("bang"), 0, nullptr), nullptr);
    ConsoleCapture cap;
    EXPECT_EQ(jpatcher_forbidclose(other), 0);
    EXPECT_EQ(jpatcher_forbidclose(p), 1);
    // The entry is taken off before the patchers are destroyed, since it points to an object of p.
    msg_stack_pop(stack);
    EXPECT_EQ(jpatcher_forbidclose(p), 0);
    // Three checks were made but one line is expected: the refusal explains itself, and the checks
    // that allow closing say nothing.
    EXPECT_EQ(cap.texts(1), (std::vector<std::string>{"patcher cannot be closed because objects are in use by debugger"}));
}

} // namespace

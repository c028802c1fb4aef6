// Saving patchers: the patcher dictionary's keys and default rules, files
// that load and save again to the same bytes, failed saves that keep the old
// file and the patcher dirty, the dirty flag, boxes written front to back,
// bagged cords and box replacement.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "atoms.h"
#include "console_capture.h"
#include "patcher_fixtures.h"
#include "test_folder.h"

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/jsonwriter.h"
#include "core/kernel/containers/object_attr.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path.h"
#include "jpatcherlib/patcher/file/jpatcher_depend.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"

namespace {

std::string json_of(t_jpatcher *p)
{
    t_handle text = nullptr;
    long length = 0;
    EXPECT_EQ(jpatcher_tojsontext(p, &text, &length), 0);
    std::string out = text ? std::string(*text, (size_t)length) : "";
    if (text)
        sysmem_freehandle(text);
    return out;
}

// A patcher loaded from a patcher file's text ({"patcher": ...}).
class Loaded {
public:
    explicit Loaded(const std::string &file)
    {
        t_dictionary *d = dictionary_from_json(file);
        t_object *inner = nullptr;
        dictionary_getdictionary(d, gensym("patcher"), &inner);
        EXPECT_NE(inner, nullptr) << file;
        t_atom arg;
        atom_setobj(&arg, inner);
        m_patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &arg);
        object_free(d);
    }
    ~Loaded() { object_free(m_patcher); }
    operator t_jpatcher *() const { return m_patcher; }

private:
    t_jpatcher *m_patcher = nullptr;
};

// The patcher's "patcher" dictionary, in a dictionary the caller frees.
t_dictionary *saved(t_jpatcher *p, t_dictionary **inner)
{
    t_dictionary *d = dictionary_new();
    EXPECT_EQ(jpatcher_appendtodictionary(p, d), 0);
    t_object *o = nullptr;
    dictionary_getdictionary(d, gensym("patcher"), &o);
    *inner = (t_dictionary *)o;
    return d;
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A patcher that exercises every saving rule: boxes with saved attributes
// and a scripting name, a box in the presentation, a hidden cord, a cord
// with midpoints and one of its own colour, and a subpatcher whose window
// settings and own boxes and cords are saved inside its box.
std::string fixture_json()
{
    std::string inner = patcher_json({testbox_json("obj-1", 10, 10), testbox_json("obj-2", 10, 60),
                                      R"({"box": {"zunclass": "inlet", "id": "obj-3", "patching_rect": [10.0, 0.0, 25.0, 25.0], "comment": "in"}})",
                                      R"({"box": {"zunclass": "outlet", "id": "obj-4", "patching_rect": [10.0, 90.0, 25.0, 25.0]}})"},
                                     {cord_json("obj-3", 0, "obj-1", 0), cord_json("obj-1", 0, "obj-2", 0),
                                      cord_json("obj-2", 0, "obj-4", 0)},
                                     R"(, "rect": [40.0, 40.0, 300.0, 200.0], "title": "inside")");
    return patcher_json(
        {testbox_json("obj-1", 10, 10, 2, 2, R"(, "varname": "first", "hint": "a hint", "background": 1)"),
         testbox_json("obj-2", 10, 60, 2, 1,
                      R"(, "presentation": 1, "presentation_rect": [5.0, 5.0, 80.0, 20.0], "hidden": 1)"),
         testbox_json("obj-3", 200, 60), subbox_json("zuntestsub", "obj-5", "sub", inner)},
        {cord_json("obj-1", 0, "obj-2", 0, R"(, "midpoints": [20.0, 40.0, 30.0, 50.0])"),
         cord_json("obj-1", 1, "obj-2", 1, R"(, "hidden": 1)"),
         cord_json("obj-1", 0, "obj-3", 0, R"(, "color": [1.0, 0.0, 0.0, 1.0])")},
        R"(, "rect": [10.0, 20.0, 500.0, 400.0], "bglocked": 1, "gridsize": [10.0, 5.0], "title": "main window",)"
        R"( "globalpatchername": "saver", "defaultfocusbox": "obj-3", "openinpresentation": 1,)"
        R"( "bgcolor": [0.5, 0.5, 0.5, 1.0], "dependencies": [{"name": "data.txt", "type": "TEXT"}])");
}

// The patcher's dictionary, boxes and cords as arrays of dictionaries (as
// copying makes it), written as JSON.
std::string dictionary_json(t_jpatcher *p)
{
    t_dictionary *inner = nullptr;
    t_dictionary *d = saved(p, &inner);
    t_object *writer = jsonwriter_new();
    t_handle text = nullptr;
    EXPECT_EQ(jsonwriter_writedictionary(writer, (t_object *)d), 0);
    EXPECT_EQ(jsonwriter_getoutput(writer, &text), 0);
    std::string out = text ? std::string(*text, (size_t)((t_jsonwriter *)writer)->w_length) : "";
    object_free(writer);
    object_free(d);
    return out;
}

// A box class whose class marks the box attributes "hint" and "varname" to
// be saved: the box writes them once by itself and once as attributes, and
// the second entry of a key replaces the first at the end.
struct HintBox {
    t_jbox box;
};

void *hintbox_new(t_symbol *, long argc, t_atom *argv);

t_class *hintbox_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunhintbox", (method)hintbox_new, (method)jbox_free, sizeof(HintBox), nullptr,
                                  ATOMTYPE_GIMME, 0);
        jbox_initclass(made, 0);
        class_attr_addattr_parse(made, "hint", "save", gensym("long"), 0, "1");
        class_attr_addattr_parse(made, "varname", "save", gensym("long"), 0, "1");
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

void *hintbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (HintBox *)object_alloc(hintbox_class());
    if (!x)
        return nullptr;
    jbox_new(&x->box, 0, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    jbox_ready(&x->box);
    return x;
}

} // namespace

TEST(PatcherDictionary, NewPatcherWritesItsSettingsInOrderAndNothingAtItsDefault)
{
    Patcher p;
    t_dictionary *inner = nullptr;
    t_dictionary *d = saved(p, &inner);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(dictionary_keys(inner), (std::vector<std::string>{
                                  "fileversion", "rect", "bglocked", "locked", "defrect", "openrect", "openinpresentation",
                                  "default_fontsize", "default_fontface", "default_fontname", "gridonopen", "gridsize",
                                  "gridsnaponopen", "toolbarvisible", "boxanimatetime", "imprint", "enablehscroll",
                                  "enablevscroll", "devicewidth", "boxes", "lines"}));
    t_atom_long version = 0;
    dictionary_getlong(inner, gensym("fileversion"), &version);
    EXPECT_EQ(version, 1);
    long n = -1;
    t_atom *av = nullptr;
    EXPECT_EQ(dictionary_getatoms(inner, gensym("boxes"), &n, &av), ERR_NONE);
    EXPECT_EQ(n, 0);
    object_free(d);

    // "imprint" writes the background colour even at its default;
    // "savingdefault" leaves out boxes and cords.
    object_attr_setlong(p.get(), gensym("imprint"), 1);
    object_attr_setlong(p.get(), gensym("savingdefault"), 1);
    d = saved(p, &inner);
    std::vector<std::string> keys = dictionary_keys(inner);
    EXPECT_EQ(keys[2], "bgcolor");
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "boxes"), 0);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "lines"), 0);
    object_free(d);
}

// The lock a patcher is read with is written back, so that it reopens as
// it was saved; a file without one reads locked.
TEST(PatcherDictionary, TheLockIsWrittenAsItWasRead)
{
    struct Case {
        const char *setting;
        t_atom_long written;
    } cases[] = {{R"(, "locked": 0)", 0}, {R"(, "locked": 1)", 1}, {"", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        Loaded p("{\"patcher\": " + patcher_json({}, {}, c.setting) + "}");
        t_dictionary *inner = nullptr;
        t_dictionary *d = saved(p, &inner);
        t_atom_long locked = -1;
        EXPECT_EQ(dictionary_getlong(inner, gensym("locked"), &locked), ERR_NONE);
        EXPECT_EQ(locked, c.written);
        Loaded again(json_of(p));
        EXPECT_EQ(object_attr_getlong((t_object *)(t_jpatcher *)again, gensym("locked")), c.written);
        object_free(d);
    }
}

TEST(PatcherDictionary, BoxesAreWrittenFromTheFrontToTheBack)
{
    Patcher p(patcher_json({testbox_json("obj-1", 0, 0), testbox_json("obj-2", 0, 40)}));
    object_method(jpatcher_getboxfromid(p, gensym("obj-2")), gensym("bringtofront"));
    t_dictionary *inner = nullptr;
    t_dictionary *d = saved(p, &inner);
    long n = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(inner, gensym("boxes"), &n, &av), ERR_NONE);
    ASSERT_EQ(n, 2);
    std::vector<std::string> ids;
    for (long i = 0; i < n; i++) {
        t_object *box = nullptr;
        dictionary_getdictionary((t_dictionary *)atom_getobj(av + i), gensym("box"), &box);
        t_symbol *id = nullptr;
        dictionary_getsym((t_dictionary *)box, gensym("id"), &id);
        ids.push_back(id ? id->s_name : "");
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"obj-2", "obj-1"}));
    object_free(d);
}

TEST(PatcherDictionary, SaveLoadSaveGivesTheSameBytes)
{
    Patcher first(fixture_json());
    std::string once = json_of(first);
    ASSERT_FALSE(once.empty());
    // What the fixture said is kept.
    for (const char *kept : {"\"midpoints\"", "\"hidden\" : 1", "\"varname\" : \"first\"", "\"hint\" : \"a hint\"",
                             "\"presentation_rect\"", "\"title\" : \"inside\"", "\"title\" : \"main window\"", "\"globalpatchername\" : \"saver\"",
                             "\"bgcolor\"", "\"dependencies\"", "\"data.txt\"", "\"defaultfocusbox\" : \"obj-3\"", "\"comment\" : \"in\"",
                             "\"zunclass\" : \"outlet\""})
        EXPECT_NE(once.find(kept), std::string::npos) << kept << "\n" << once;
    first.free();

    Loaded second(once);
    std::string twice = json_of(second);
    EXPECT_EQ(once, twice);

    // And the reloaded patcher still runs: obj-1's left outlet reaches obj-2
    // and obj-3, obj-3 (further right) first.
    testbox_log().clear();
    object_method(jbox_getobject(jpatcher_getboxfromid(second, gensym("obj-1"))), gensym("bang"));
    std::vector<std::string> got;
    for (const TestEvent &e : testbox_log())
        if (e.what == "int")
            got.push_back(e.box);
    EXPECT_EQ(got, (std::vector<std::string>{"obj-3", "obj-2"}));

    // Through the subpatcher: obj-2 into its inlet, on to obj-1 inside.
    t_jpatcher *inner = jpatcher_subpatcherfrombox(jpatcher_getboxfromid(second, gensym("obj-5")));
    ASSERT_NE(inner, nullptr);
    jpatcher_connectobj(second, jpatcher_getboxfromid(second, gensym("obj-3")), 0,
                        jpatcher_getboxfromid(second, gensym("obj-5")), 0, 0, 0);
    testbox_log().clear();
    object_method(jbox_getobject(jpatcher_getboxfromid(second, gensym("obj-3"))), gensym("bang"));
    ASSERT_GE(testbox_log().size(), 2u);
    EXPECT_EQ(testbox_log()[1].box, "obj-1");
}

// A file's text is written straight from the patcher, its dictionary by the
// boxes' and cords' dictionaries: the two give the same bytes for boxes that
// save themselves (the subpatcher's box), boxes that write a key twice,
// texts that need escapes and cords of every kind.
TEST(PatcherDictionary, TheFileTextIsThePatcherDictionaryWritten)
{
    hintbox_class();
    std::string file = fixture_json();
    file.insert(file.find("\"boxes\": [") + 10,
                R"({"box": {"zunclass": "zunhintbox", "id": "obj-9", "patching_rect": [1.5, 2.25, 30.0, 40.0],)"
                R"( "hint": "say \"so\"\n", "varname": "named"}}, )");
    Patcher p(file);
    std::string text = json_of(p);
    EXPECT_EQ(text, dictionary_json(p));
    // The keys written twice are there once, after the box's other keys.
    size_t id = text.find("\"obj-9\"");
    ASSERT_NE(id, std::string::npos) << text;
    size_t begin = text.rfind("{", id);
    std::string box = text.substr(begin, text.find("}", id) - begin);
    for (const char *key : {"\"hint\"", "\"varname\""}) {
        size_t at = box.find(key);
        ASSERT_NE(at, std::string::npos) << key << "\n" << box;
        EXPECT_EQ(box.find(key, at + 1), std::string::npos) << key << "\n" << box;
        EXPECT_GT(at, box.find("\"patching_rect\"")) << key << "\n" << box;
    }
}

using SaveFile = TestFolder;

TEST_F(SaveFile, WriteSavesTheFileAndCleansThePatcher)
{
    Patcher p(fixture_json());
    jpatcher_dirty(p);
    EXPECT_EQ(object_attr_getlong(p.get(), gensym("dirty")), 1);
    ASSERT_EQ(jpatcher_saveto(p, nullptr, "saved.zunpat", rootid, 0), 0);
    EXPECT_EQ(object_attr_getlong(p.get(), gensym("dirty")), 0);
    EXPECT_EQ(p.get()->p_filename, gensym("saved.zunpat"));
    EXPECT_EQ(p.get()->p_name, gensym("saved"));
    std::string bytes = read_file(root + "/saved.zunpat");
    EXPECT_EQ(bytes, json_of(p));
    // "savetohandle" hands out the same bytes in memory.
    t_handle h = nullptr;
    object_method(p.get(), gensym("savetohandle"), &h);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::string(*h, (size_t)sysmem_handlesize(h)), bytes);
    sysmem_freehandle(h);

    // A change makes it dirty; "write" saves to its own file again.
    object_attr_setlong(p.get(), gensym("bglocked"), 0);
    EXPECT_EQ(object_attr_getlong(p.get(), gensym("dirty")), 1);
    EXPECT_EQ(object_method(p.get(), gensym("write")), nullptr);
    EXPECT_EQ(object_attr_getlong(p.get(), gensym("dirty")), 0);
    EXPECT_NE(read_file(root + "/saved.zunpat"), bytes);

    // "dirty" and "clean" set and clear the flag.
    object_method(p.get(), gensym("dirty"));
    EXPECT_EQ(object_attr_getlong(p.get(), gensym("dirty")), 1);
    object_method(p.get(), gensym("clean"));
    EXPECT_EQ(object_attr_getlong(p.get(), gensym("dirty")), 0);
}

TEST_F(SaveFile, FailedSaveReportsKeepsTheOldFileAndStaysDirty)
{
    Patcher p(patcher_json({testbox_json("obj-1", 0, 0)}));
    ASSERT_EQ(jpatcher_saveto(p, nullptr, "keep.zunpat", rootid, 0), 0);
    std::string before = read_file(root + "/keep.zunpat");
    ASSERT_FALSE(before.empty());

    // A disk that takes no more bytes: files may not grow past 100 bytes.
    Patcher bigger(patcher_json({testbox_json("obj-1", 0, 0), testbox_json("obj-2", 0, 40)}));
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 100;
    void (*oldsig)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ConsoleCapture console;
    jpatcher_filename(bigger, gensym("keep.zunpat"), rootid);
    jpatcher_dirty(bigger);
    t_err err = jpatcher_saveto(bigger, nullptr, "keep.zunpat", rootid, 0);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldsig);

    EXPECT_NE(err, 0);
    EXPECT_TRUE(console.mentions(1, "jpatcher_saveto: error"));
    EXPECT_EQ(read_file(root + "/keep.zunpat"), before);
    EXPECT_EQ(object_attr_getlong(bigger.get(), gensym("dirty")), 1);
}

TEST(PatcherDictionary, ChangesToTheModelMakeThePatcherDirty)
{
    Patcher p(patcher_json({testbox_json("obj-1", 0, 0), testbox_json("obj-2", 0, 40)}));
    EXPECT_EQ(object_attr_getlong(p.get(), gensym("dirty")), 0);
    jpatcher_connectobj(p, jpatcher_getboxfromid(p, gensym("obj-1")), 0, jpatcher_getboxfromid(p, gensym("obj-2")), 0,
                        0, 0);
    jpatcher_flushnotifications(p);
    EXPECT_EQ(object_attr_getlong(p.get(), gensym("dirty")), 1);
}

TEST(BoxesAndCords, BaggedCordsComeBackAfterTheirBoxIsRemade)
{
    Patcher p(patcher_json({testbox_json("obj-1", 0, 0, 1, 2), testbox_json("obj-2", 0, 40, 2, 1)},
                           {cord_json("obj-1", 0, "obj-2", 0), cord_json("obj-1", 1, "obj-2", 1)}));
    t_jbox *b = jpatcher_getboxfromid(p, gensym("obj-2"));
    long n = 0;
    t_atom *lines = nullptr;
    ASSERT_EQ(jpatcher_baglines(p, b, &n, &lines), 0);
    ASSERT_EQ(n, 2);
    jpatcher_freeconnectedlines(p, b);
    EXPECT_EQ(jpatcher_getfirstline(p), nullptr);
    EXPECT_EQ(jpatcher_restorelines(p, n, lines), 0);
    EXPECT_NE(jpatcher_getpatchline(p, jpatcher_getboxfromid(p, gensym("obj-1")), 1, b, 1), nullptr);
    for (long i = 0; i < n; i++)
        object_free(atom_getobj(lines + i));
    sysmem_freeptr(lines);

    // A box without cords bags nothing.
    t_jbox *alone = jpatcher_getboxfromid(p, gensym("obj-1"));
    jpatcher_freeconnectedlines(p, alone);
    EXPECT_EQ(jpatcher_baglines(p, alone, &n, &lines), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(lines, nullptr);
}

TEST(BoxesAndCords, ACordBeingDrawnOutIsNotSaved)
{
    Patcher p(patcher_json({testbox_json("obj-1", 0, 0, 1, 1), testbox_json("obj-2", 0, 40, 1, 1)},
                           {cord_json("obj-1", 0, "obj-2", 0)}));
    const std::string before = json_of(p);
    // The cord a view draws out from an outlet: its destination is still open.
    t_atom av[5];
    atom_setobj(av, p);
    atom_setobj(av + 1, jpatcher_getboxfromid(p, gensym("obj-2")));
    atom_setlong(av + 2, 0);
    atom_setobj(av + 3, nullptr);
    atom_setlong(av + 4, -1);
    t_object *pending = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(json_of(p), before);
    t_dictionary *inner = nullptr;
    t_dictionary *d = saved(p, &inner);
    long n = 0;
    t_atom *lines = nullptr;
    ASSERT_EQ(dictionary_getatoms(inner, gensym("lines"), &n, &lines), 0);
    EXPECT_EQ(n, 1);
    object_free(d);
    object_free(pending);
}

TEST(BoxesAndCords, ReplaceKeepsIdPlaceOrderAndTheCordsThatStillFit)
{
    Patcher p(patcher_json({testbox_json("obj-1", 0, 0, 1, 2, R"(, "varname": "old")"),
                            testbox_json("obj-2", 0, 40, 2, 1), testbox_json("obj-3", 50, 40)},
                           {cord_json("obj-1", 0, "obj-2", 0), cord_json("obj-1", 1, "obj-2", 1)}));
    struct Case {
        long keep;
        const char *name;   // the new box's name
    } cases[] = {{1, "old"}, {0, ""}};
    for (const Case &c : cases) {
        t_dictionary *d = dictionary_from_json(
            R"({"boxes": [{"box": {"zunclass": "zuntestbox", "numinlets": 1, "numoutlets": 1, "patching_rect": [300, 300, 60, 30]}}]})");
        t_atom av[3];
        atom_setobj(av, d);
        atom_setlong(av + 1, c.keep);
        atom_setsym(av + 2, gensym("obj-1"));
        EXPECT_EQ(object_method_typed(p.get(), gensym("replace"), 3, av, nullptr), ERR_NONE);
        object_free(d);

        t_jbox *b = jpatcher_getboxfromid(p, gensym("obj-1"));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->b_patching_rect.x, 0);
        EXPECT_EQ(b->b_patching_rect.width, 60);
        EXPECT_STREQ(b->b_varname->s_name, c.name);
        EXPECT_EQ(jpatcher_getlastobject(p), b) << "the front-most box stays front-most";
        // The one-outlet box keeps the cord from outlet 0 only.
        EXPECT_NE(jpatcher_getpatchline(p, b, 0, jpatcher_getboxfromid(p, gensym("obj-2")), 0), nullptr);
        EXPECT_EQ(jpatcher_getpatchline(p, b, 1, jpatcher_getboxfromid(p, gensym("obj-2")), 1), nullptr);
    }
    // A box in the middle stays in the middle, at its own default size
    // when the description gives none.
    t_dictionary *d = dictionary_from_json(R"({"boxes": [{"box": {"zunclass": "zuntestbox"}}]})");
    t_atom av[2];
    atom_setobj(av, d);
    atom_setsym(av + 1, gensym("obj-2"));
    object_method_typed(p.get(), gensym("replace"), 2, av, nullptr);
    object_free(d);
    t_jbox *middle = jpatcher_getboxfromid(p, gensym("obj-2"));
    EXPECT_EQ(jpatcher_getnthobject(p, 1), middle);
    EXPECT_EQ(middle->b_patching_rect.y, 40);
}

TEST_F(SaveFile, SavingTellsThePatchersOfTheSameFileAndOnlyThoseInBoxesReload)
{
    Patcher saver(patcher_json({testbox_json("obj-1", 0, 0)}));
    ASSERT_EQ(jpatcher_saveto(saver, nullptr, "shared.zunpat", rootid, 0), 0);
    Patcher holder(patcher_json({subbox_json("zuntestsub", "obj-1", "sub", patcher_json({}))}));
    t_jpatcher *inside = jpatcher_subpatcherfrombox(jpatcher_getboxfromid(holder, gensym("obj-1")));
    ASSERT_NE(inside, nullptr);
    Patcher toplevel;
    jpatcher_filename(inside, gensym("shared.zunpat"), rootid);
    jpatcher_filename(toplevel, gensym("shared.zunpat"), rootid);
    EXPECT_EQ(inside->p_name, gensym("shared"));

    testbox_log().clear();
    ASSERT_EQ(jpatcher_saveto(saver, nullptr, "shared.zunpat", rootid, 0), 0);
    // The box holding the patcher reloads it; the top-level patcher does nothing.
    ASSERT_EQ(testbox_log().size(), 1u);
    EXPECT_EQ(testbox_log()[0].box, "obj-1");
    EXPECT_EQ(testbox_log()[0].what, "pupdate");
}

TEST(PatcherState, AccessorsAndTheirEdgeCases)
{
    Patcher p;
    // "filename": the title until there is a file.
    EXPECT_EQ(object_attr_getsym(p.get(), gensym("filename")), gensym(""));
    object_attr_setsym(p.get(), gensym("title"), gensym("my title"));
    EXPECT_EQ(object_attr_getsym(p.get(), gensym("filename")), gensym("my title"));

    // "gridsize": whole values above 1 replace their axis; the views hear
    // "snaptogrid" unless nothing changed.
    RecordingView view(p);
    struct {
        std::vector<double> set;
        double x, y;
        long notices;   // "snaptogrid" notices so far
    } grid[] = {{{10.7, 5}, 10, 5, 1}, {{1}, 10, 5, 2}, {{10, 5}, 10, 5, 2}};
    for (auto &g : grid) {
        std::vector<t_atom> av(g.set.size());
        for (size_t i = 0; i < g.set.size(); i++)
            atom_setfloat(&av[i], g.set[i]);
        object_attr_setvalueof((t_object *)p.get(), gensym("gridsize"), (long)av.size(), av.data());
        jpatcher_flushnotifications(p);
        double v[2] = {0, 0};
        object_attr_getdouble_array(p.get(), gensym("gridsize"), 2, v);
        EXPECT_EQ(v[0], g.x);
        EXPECT_EQ(v[1], g.y);
        auto keys = view.keys("patchernotify");
        EXPECT_EQ(std::count(keys.begin(), keys.end(), "snaptogrid"), g.notices);
    }

    // "presentation" without views is stored; colours fill missing values.
    Patcher bare;
    object_attr_setlong(bare.get(), gensym("presentation"), 1);
    EXPECT_EQ(object_attr_getlong(bare.get(), gensym("presentation")), 1);
    t_atom red[1];
    atom_setfloat(red, 0.5);
    object_attr_setvalueof((t_object *)bare.get(), gensym("bgcolor"), 1, red);
    double c[4] = {9, 9, 9, 9};
    object_attr_getdouble_array(bare.get(), gensym("bgcolor"), 4, c);
    EXPECT_EQ(c[0], 0.5);
    EXPECT_EQ(c[1], 0);
    EXPECT_EQ(c[3], 1);
    // The three font aliases set the default font attributes.
    object_attr_setsym(bare.get(), gensym("fontname"), gensym("Courier"));
    object_attr_setfloat(bare.get(), gensym("fontsize"), 18);
    EXPECT_EQ(jpatcher_get_default_fontname(bare), gensym("Courier"));
    EXPECT_EQ(jpatcher_get_default_fontsize(bare), 18);
}

// The patcher keeps its own dependency entries: each once, saved in its
// dictionary and read back, removed and cleared. The "dependency" message
// that edits them is the documents library's, and is tested there.
TEST(PatcherState, DependenciesAreKeptOnceSavedAndReadBack)
{
    const t_fourcc text = FOURCC('T', 'E', 'X', 'T'), folder = FOURCC('f', 'o', 'l', 'd');
    Patcher p;
    EXPECT_EQ(jpatcher_adddependency(p, gensym("data.txt"), text), ERR_NONE);
    EXPECT_EQ(jpatcher_adddependency(p, gensym("media"), folder), ERR_NONE);
    EXPECT_NE(jpatcher_adddependency(p, gensym("data.txt"), text), ERR_NONE);   // once only
    EXPECT_EQ(jpatcher_getnumdependencies(p), 2);
    std::string once = json_of(p);
    EXPECT_NE(once.find("\"media\""), std::string::npos);

    Loaded again(once);
    EXPECT_EQ(jpatcher_getnumdependencies(again), 2);
    EXPECT_EQ(jpatcher_getdependencyindex(again, gensym("media"), 0), 1);
    EXPECT_EQ(jpatcher_removedependency(p, gensym("data.txt"), 0), ERR_NONE);
    EXPECT_EQ(jpatcher_getnumdependencies(p), 1);
    jpatcher_cleardependencies(p);
    EXPECT_EQ(jpatcher_getnumdependencies(p), 0);
    EXPECT_EQ(json_of(p).find("\"dependencies\""), std::string::npos);
}

TEST_F(SaveFile, PrototypeFilesHoldTheOneBox)
{
    Patcher p(patcher_json({testbox_json("obj-1", 0, 0, 1, 1, R"(, "varname": "proto")"), testbox_json("obj-2", 0, 40)}));
    ASSERT_EQ(jpatcher_writeprototype(p, jpatcher_getboxfromid(p, gensym("obj-1")), nullptr, "mine", rootid), 0);
    t_dictionary *d = dictionary_from_json(read_file(root + "/mine.zunproto"));
    ASSERT_NE(d, nullptr);
    long n = 0;
    t_atom *boxes = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("boxes"), &n, &boxes), ERR_NONE);
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(dictionary_hasentry(d, gensym("preview_image"))) << "no drawing layer, no preview";
    object_free(d);
    EXPECT_NE(jpatcher_writeprototype(p, jpatcher_getboxfromid(p, gensym("obj-1")), nullptr, "x", -32000), 0);
}

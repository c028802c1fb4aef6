// Object defaults: the defaults file written at shutdown only with what
// changed, definitions for classes that register later, skins saved through
// the dialog service and loaded into open patchers, "dumpclass", the "newex"
// look-up and local defaults objects that override and fall back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/search/pathlist.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/settings/defaults.h"
#include "core/shell/settings/defaults_internal.h"
#include "core/shell/dialogs/dialog.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "console_capture.h"
#include "fresh_process.h"
#include "patcher_fixtures.h"
#include "test_folder.h"

namespace {

// A file that cannot be opened reads as an empty string, so tests check separately that the file
// exists where that matters.
std::string read_file(const std::string &name)
{
    std::ifstream in(name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool exists(const std::string &name)
{
    struct stat st;
    return stat(name.c_str(), &st) == 0;
}

std::string defaults_file()
{
    // Reads the environment at each call. XDG_CONFIG_HOME must be set, since a std::string cannot
    // be built from a null pointer.
    return std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/" DEFAULTS_FILENAME;
}

std::vector<double> atoms_of(long ac, const t_atom *av)
{
    std::vector<double> out;
    for (long i = 0; i < ac; i++)
        out.push_back(atom_getfloat(av + i));
    return out;
}

// The object's attribute as numbers.
std::vector<double> value_of(t_object *x, const char *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    // An attribute that cannot be read gives an empty vector, which fails any comparison with real
    // numbers instead of stopping the test.
    if (object_attr_getvalueof(x, gensym(name), &ac, &av) != ERR_NONE)
        return {};
    std::vector<double> out = atoms_of(ac, av);
    // With av passed in as null the call allocates the atoms, and they belong to this function;
    // atoms_of has copied the numbers by now.
    sysmem_freeptr(av);
    return out;
}

// The default that the object takes for the attribute, as numbers.
std::vector<double> default_of(t_object *x, const char *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    char mustfree = 0;
    if (defaults_attr_getvalueof(x, gensym(name), &ac, &av, &mustfree) != ERR_NONE)
        return {};
    std::vector<double> out = atoms_of(ac, av);
    // The look-up may hand out atoms that still belong to the defaults. Only the flag tells, so
    // they are freed just when it is set.
    if (mustfree)
        sysmem_freeptr(av);
    return out;
}

void set_numbers(t_object *x, const char *name, const std::vector<double> &values)
{
    std::vector<t_atom> atoms(values.size());
    for (size_t i = 0; i < values.size(); i++)
        atom_setfloat(&atoms[i], (t_atom_float)values[i]);
    object_attr_setvalueof(x, gensym(name), (long)atoms.size(), atoms.data());
}

// A message to the Object Defaults object, as the inspector sends it.
void send_defs(const char *entry, const std::vector<double> &values)
{
    std::vector<t_atom> atoms(values.size());
    for (size_t i = 0; i < values.size(); i++)
        atom_setfloat(&atoms[i], (t_atom_float)values[i]);
    // The entry's name is the message itself and the values are its arguments. The object is found
    // through the symbol "defs", which must be bound to it by then.
    typedmess(gensym("defs")->s_thing, gensym(entry), (long)atoms.size(), atoms.data());
}

// A class "NAME" in "box" whose attribute "shade" names a default.
t_class *shaded_class(const char *name, const char *defaultname)
{
    // A class registers once per process. A second call with the same name returns the first
    // class, and its defaultname is then ignored.
    if (t_class *c = class_findbyname(gensym("box"), gensym(name)))
        return c;
    // An instance is a bare t_object and one pointer more, at offset sizeof(t_object), which the
    // next line names as the obex slot. No struct field holds "shade".
    t_class *c = class_new(name, (method)object_alloc, nullptr, sizeof(t_object) + sizeof(void *), nullptr, 0);
    class_obexoffset_set(c, sizeof(t_object));
    class_addattr_atoms(c, "shade", gensym("atom"), 0, 0, nullptr);
    class_attr_addattr_parse(c, "shade", "label", gensym("symbol"), 0, "Shade");
    class_attr_addattr_parse(c, "shade", "style", gensym("symbol"), 0, "rgba");
    class_attr_addattr_parse(c, "shade", "defaultname", gensym("atom"), 0, defaultname);
    // Comes last because registering is what makes or completes the entry NAME_shade in the
    // defaults, with label, style and default taken from the attribute as it stands.
    class_register(gensym("box"), c);
    return c;
}

// A box class "zzdefs_skinbox" whose fill colour names a default; boxes
// made from their dictionaries, as a patcher file makes them.
struct SkinBox {
    // Must stay the first member, so that a pointer to the SkinBox is also a valid pointer to its
    // box.
    t_jbox box;
    // Type and length must agree with the "float64" array of 4 that the class declares at this
    // offset.
    double fill[4];
};

// Declared ahead because the constructor needs the class and the class needs the constructor.
t_class *skinbox_class();

void *skinbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (SkinBox *)object_alloc(skinbox_class());
    jbox_new(&x->box, 0, argc, argv);
    // The box is its own held object, so the pointers that box_objects collects can be asked for
    // "fillcolor".
    x->box.b_heldobject = (t_object *)x;
    // Attributes written in the box's dictionary are applied here, before the box is declared
    // ready. A box without "fillcolor" keeps the default, one with it gets its own colour.
    if (t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv))
        attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

void skinbox_free(SkinBox *x)
{
    jbox_free(&x->box);
}

t_class *skinbox_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zzdefs_skinbox", (method)skinbox_new, (method)skinbox_free, sizeof(SkinBox),
                                  nullptr, ATOMTYPE_GIMME, 0);
        // Asks for the box's dictionary to be passed to the constructor, where
        // object_dictionaryarg picks it out of the arguments.
        made->c_flags |= CLASS_FLAG_NEWDICTIONARY;
        jbox_initclass(made, 0);
        class_addattr(made, (t_object *)attr_offset_array_new("fillcolor", gensym("float64"), 4, 0, nullptr, nullptr,
                                                               0, offsetof(SkinBox, fill)));
        class_attr_addattr_parse(made, "fillcolor", "defaultname", gensym("atom"), 0, "0.2 0.3 0.4 1.");
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

// The objects of the patcher's boxes, by box id.
std::map<std::string, t_object *> box_objects(t_jpatcher *p)
{
    // Two boxes with one id would share an entry and the later would win, so the caller checks the
    // size of the map before using it.
    std::map<std::string, t_object *> out;
    for (t_jbox *b = jpatcher_getfirstobject(p); b; b = jbox_get_nextobject(b))
        out[box_id(b)] = jbox_getobject(b);
    return out;
}

// Adds a folder of the test's to the search path (with its subfolders).
class DefaultsTest : public TestFolder {
protected:
    std::string folder(const char *name)
    {
        std::string path = root + "/" + name;
        // The result is not looked at: if the folder is already there, mkdir fails and the path is
        // returned all the same. The dumpclass test asks for one folder twice.
        mkdir(path.c_str(), 0755);
        return path;
    }
    void search_here() { path_addpath(rootid, 1, 0); }
    // The search path belongs to the process, so the test's folder is taken off it for the tests
    // that follow.
    void TearDown() override { path_removepath(rootid); }
};

TEST_F(DefaultsTest, NothingChangedWritesNoFileAndAChangeUndoneLeavesItOut)
{
    expect_in_fresh_process([] {
        defaults_shutdown();
        EXPECT_FALSE(exists(defaults_file()));
    });
    expect_in_fresh_process([] {
        // The starting value is read instead of written out, so that the second message below
        // restores exactly what was there.
        std::vector<double> white = value_of(gensym("defs")->s_thing, "jpatcher_bgcolor");
        ASSERT_EQ(white.size(), 4u);
        send_defs("jpatcher_bgcolor", {0.5, 0.25, 0.0, 1.0});
        send_defs("jpatcher_bgcolor", white);
        defaults_shutdown();
        // A change was made, so the file is written even though it was undone; only the entry,
        // equal to its default again, is missing from it.
        ASSERT_TRUE(exists(defaults_file()));
        std::string text = read_file(defaults_file());
        EXPECT_NE(text.find("\"defaults\""), std::string::npos) << text;
        EXPECT_EQ(text.find("jpatcher_bgcolor"), std::string::npos) << text;
    });
}

TEST_F(DefaultsTest, AChangedDefaultAndOneOfAnUnloadedClassSurviveARestart)
{
    expect_in_fresh_process([] {
        // An entry for a class that nobody has registered yet. Start-up has to hold on to it
        // without a definition, and shutdown has to write it out again.
        std::ofstream(defaults_file()) << R"({ "defaults" : { "zzdefs_kept_shade" : [ 1, 2, 3 ] } })";
        defaults_startup();   // as at start-up: the file is read again
        send_defs("jpatcher_bgcolor", {0.5, 0.25, 0.0, 1.0});
        defaults_shutdown();
        std::string text = read_file(defaults_file());
        EXPECT_NE(text.find("jpatcher_bgcolor"), std::string::npos) << text;
        EXPECT_NE(text.find("zzdefs_kept_shade"), std::string::npos) << text;
        // The class loads: its entry takes the kept value.
        t_class *c = shaded_class("zzdefs_kept", "9 9 9");
        ASSERT_NE(c, nullptr);
        // Each entry is an attribute of the defaults object. The attribute is an object too, with
        // label, category and style as attributes of its own.
        t_object *e = object_attr_get(gensym("defs")->s_thing, gensym("zzdefs_kept_shade"));
        ASSERT_NE(e, nullptr);
        // The class registered with 9 9 9, but the value kept from the file goes first.
        EXPECT_EQ(value_of(gensym("defs")->s_thing, "zzdefs_kept_shade"), (std::vector<double>{1, 2, 3}));
        EXPECT_EQ(object_attr_getsym(e, gensym("label")), gensym("Shade (zzdefs_kept)"));
    });
}

TEST_F(DefaultsTest, ADefinitionForAClassLoadedLaterGetsItsCategoryAndKeepsItsValue)
{
    // A class name of this run's own: a class registers once per process.
    static int run = 0;
    std::string cls = "zzdefs_later" + std::to_string(run++);
    // Three definitions: a full one, one without "class", for which no entry can be named, and one
    // without label or default. The last still has to arrive, so the bad one in the middle must
    // not end the reading.
    std::ofstream(folder("default-definitions") + "/later.zundefines")
        << R"({ "definitions" : [ { "class" : ")" << cls << R"(", "attr" : "shade", "label" : "Shade",
              "default" : [ 1, 2, 3 ] }, { "attr" : "nameless" }, { "class" : ")" << cls
        << R"(", "attr" : "size" } ] })";
    search_here();
    defaults_startup();
    t_object *defs = defaults_getinstance();
    t_object *e = object_attr_get(defs, gensym((cls + "_shade").c_str()));
    ASSERT_NE(e, nullptr);
    // The category stays empty as long as the class is unknown; registering the class below fills
    // it with the class's name.
    EXPECT_EQ(object_attr_getsym(e, gensym("category")), gensym(""));
    EXPECT_EQ(value_of(defs, (cls + "_size").c_str()), (std::vector<double>{0}));   // no "default": 0
    shaded_class(cls.c_str(), "7 8 9");
    EXPECT_EQ(object_attr_getsym(e, gensym("category")), gensym(cls.c_str()));
    EXPECT_EQ(object_attr_getsym(e, gensym("label")), gensym(("Shade (" + cls + ")").c_str()));
    // The file gave no style, so this one comes from the class, whereas the value below stays the
    // file's 1 2 3 and not the class's 7 8 9.
    EXPECT_EQ(object_attr_getsym(e, gensym("style")), gensym("rgba"));
    EXPECT_EQ(value_of(defs, (cls + "_shade").c_str()), (std::vector<double>{1, 2, 3}));
}

TEST_F(DefaultsTest, ASkinLoadedUpdatesPatchersAndBoxesAtTheOldDefaultAndKeepsHandSetColours)
{
    std::string settings = folder("default-settings");
    search_here();
    // The class must be registered before its entry is read below, as registering is what creates
    // "zzdefs_skinbox_fillcolor".
    skinbox_class();
    t_object *defs = defaults_getinstance();
    std::vector<double> white = value_of(defs, "jpatcher_bgcolor");
    std::vector<double> fill = value_of(defs, "zzdefs_skinbox_fillcolor");
    ASSERT_EQ(fill.size(), 4u);
    dialog_script_text("zzskin");
    // Saved while the defaults are untouched, so the skin holds the values in white and fill.
    // Loading it later has to bring back exactly these.
    ASSERT_EQ(defaults_saveskin(defs), ERR_NONE);
    ASSERT_TRUE(exists(settings + "/zzskin.zundefaults"));
    EXPECT_NE(read_file(settings + "/zzskin.zundefaults").find("jpatcher_bgcolor"), std::string::npos);

    const std::vector<double> blue = {0.0, 0.0, 1.0, 1.0}, grey = {0.5, 0.5, 0.5, 1.0};
    // "plain" stays at the default and must follow it; "painted" gets a colour of its own and must
    // not. The two boxes repeat the pair, obj-1 without a colour and obj-2 with blue.
    Patcher plain, painted;
    set_numbers((t_object *)painted.get(), "bgcolor", blue);
    Patcher boxes(R"({"boxes": [
        {"box": {"zunclass": "zzdefs_skinbox", "id": "obj-1", "patching_rect": [10, 10, 50, 20]}},
        {"box": {"zunclass": "zzdefs_skinbox", "id": "obj-2", "patching_rect": [10, 40, 50, 20],
                 "fillcolor": [0.0, 0.0, 1.0, 1.0]}}]})");
    std::map<std::string, t_object *> made = box_objects(boxes);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(value_of(made["obj-1"], "fillcolor"), fill);
    EXPECT_EQ(value_of(made["obj-2"], "fillcolor"), blue);

    // Objects are open at this point, and those whose value equals the old default move along:
    // plain goes from white to grey, obj-1 from fill to grey.
    send_defs("jpatcher_bgcolor", grey);
    send_defs("zzdefs_skinbox_fillcolor", grey);
    EXPECT_EQ(value_of((t_object *)plain.get(), "bgcolor"), grey);
    EXPECT_EQ(value_of(made["obj-1"], "fillcolor"), grey);
    // The load compares with the defaults in force just before, now grey. Plain and obj-1 are grey
    // and go back to white and fill; painted and obj-2 are blue, differ from grey and are left
    // alone.
    ASSERT_EQ(defaults_loadskin(defs, gensym("zzskin")), ERR_NONE);
    EXPECT_EQ(value_of(defs, "jpatcher_bgcolor"), white);
    EXPECT_EQ(value_of((t_object *)plain.get(), "bgcolor"), white);
    EXPECT_EQ(value_of((t_object *)painted.get(), "bgcolor"), blue);
    EXPECT_EQ(value_of(made["obj-1"], "fillcolor"), fill);
    EXPECT_EQ(value_of(made["obj-2"], "fillcolor"), blue);
}

TEST(Defaults, ANewPatcherTakesTheChangedDefault)
{
    t_object *defs = defaults_getinstance();
    std::vector<double> white = value_of(defs, "jpatcher_bgcolor");
    send_defs("jpatcher_bgcolor", {0.25, 0.5, 0.75, 1.0});
    {
        // The patcher lives in a block of its own, so it is gone before the default is put back.
        Patcher p;
        EXPECT_EQ(value_of((t_object *)p.get(), "bgcolor"), (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
        EXPECT_EQ(defaults_comparevalue((t_object *)p.get(), gensym("bgcolor")), 1);
    }
    // The defaults object is shared by all tests in this process, so the change must not stay
    // behind.
    send_defs("jpatcher_bgcolor", white);
}

// On the display the skin's name is asked in the display's text dialog,
// titled "Settings Filename" and starting with "untitled": an answer saves
// under it, a cancel or a dialog that cannot be shown saves nothing.
TEST_F(DefaultsTest, OnTheDisplayTheSkinsNameIsAskedInTheTextDialog)
{
    std::string settings = folder("default-settings");
    search_here();
    struct Asked {
        std::string prompt, text;
        long result = 0;
        const char *answer = nullptr;
    };
    // Static so that the lambda can use it without a capture; only a lambda without captures
    // converts to a plain function pointer.
    static Asked asked;
    t_dialog_textbackend before = dialog_settextbackend([](const t_dialog_textrequest *r, char **answer) -> long {
        asked.prompt = r->t_prompt;
        asked.text = r->t_text;
        // Only result 1 carries an answer. It is a copy from sysmem_newptr with room for the
        // closing zero, 6 bytes for "night", and not a pointer to the literal.
        if (asked.result == 1) {
            *answer = sysmem_newptr((long)strlen(asked.answer) + 1);
            strcpy(*answer, asked.answer);
        }
        return asked.result;
    });
    t_object *defs = defaults_getinstance();
    // The fields in order are prompt, text, result and answer. Clearing the first two shows that
    // what is checked afterwards came from this call.
    asked = {"", "", 1, "night"};
    EXPECT_EQ(defaults_saveskin(defs), ERR_NONE);
    EXPECT_EQ(asked.prompt, "Settings Filename");
    EXPECT_EQ(asked.text, "untitled");
    EXPECT_TRUE(exists(settings + "/night.zundefaults"));
    for (long result : {0L, -1L}) {
        asked = {"", "", result, nullptr};
        EXPECT_NE(defaults_saveskin(defs), ERR_NONE) << result;
        EXPECT_EQ(asked.prompt, "Settings Filename") << result;
    }
    EXPECT_FALSE(exists(settings + "/untitled.zundefaults")) << "never the default name unasked";
    // The backend is global, so the one that was in place before is put back.
    dialog_settextbackend(before);
}

TEST_F(DefaultsTest, SkinNamesAreRefusedUnlessPlainAndACancelledNameSavesNothing)
{
    std::string settings = folder("default-settings");
    search_here();
    t_object *defs = defaults_getinstance();
    // A null text plays a cancelled dialog.
    dialog_script_text(nullptr);
    EXPECT_NE(defaults_saveskin(defs), ERR_NONE);
    // Each name would leave the settings folder or name no file. "../escape" would end up beside
    // the folder, as root/escape.zundefaults, and the empty name would become ".zundefaults"; both
    // places are checked after the loop.
    for (const char *name : {"../escape", "a/b", "..", ""}) {
        ConsoleCapture console;
        // Scripted anew for each name, because saving asks the dialog whereas loading takes the
        // name as an argument.
        dialog_script_text(name);
        EXPECT_NE(defaults_saveskin(defs), ERR_NONE) << name;
        EXPECT_NE(defaults_loadskin(defs, gensym(name)), ERR_NONE) << name;
    }
    EXPECT_FALSE(exists(root + "/escape.zundefaults"));
    EXPECT_FALSE(exists(settings + "/.zundefaults"));
}

TEST_F(DefaultsTest, DumpclassWritesTheDefinitionsOfAClassOrSaysWhyNot)
{
    search_here();
    t_object *defs = defaults_getinstance();
    shaded_class("zzdefs_dumped", "0.25 0.5 0.75 1.");
    shaded_class("zzdefs_blocked", "1 1 1 1.");
    struct Case {
        const char *classname;
        const char *said;
    };
    // A folder in the place of the file the dump writes is not replaced
    // (the file layer says why); the failure is said once.
    const Case refused[] = {
        {"nosuch", "defaults dump: unknown class nosuch"},
        {"zzdefs_dumped", "defaults dump: no default-definitions folder"},
        {"zzdefs_blocked", "error -5001 writing zzdefs_blocked.zundefines"},
    };
    // The order of the cases matters: the second needs "default-definitions" to be absent, and the
    // third creates it.
    for (const Case &c : refused) {
        SCOPED_TRACE(c.classname);
        if (!strcmp(c.classname, "zzdefs_blocked"))
            mkdir((folder("default-definitions") + "/zzdefs_blocked.zundefines").c_str(), 0755);
        // Capturing starts once the folders are ready and ends with the round, so each case sees
        // only its own messages.
        ConsoleCapture console;
        EXPECT_NE(defaults_dumpclass(defs, gensym(c.classname), nullptr), ERR_NONE);
        const std::vector<std::string> said = console.texts();
        ASSERT_FALSE(said.empty());
        // Other messages may come first, so the expected one is looked for at the end, and the
        // count below makes sure that it is not repeated.
        EXPECT_EQ(said.back(), c.said);
        EXPECT_EQ(std::count(said.begin(), said.end(), c.said), 1);
    }
    std::string definitions = folder("default-definitions");
    ASSERT_EQ(defaults_dumpclass(defs, gensym("zzdefs_dumped"), gensym("")), ERR_NONE);
    std::string text = read_file(definitions + "/zzdefs_dumped.zundefines");
    for (const char *part : {"\"definitions\"", "\"class\" : \"zzdefs_dumped\"", "\"attr\" : \"shade\"",
                             "\"label\" : \"Shade\"", "\"style\" : \"rgba\"", "0.75"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    {
        ConsoleCapture console;
        // The name "onecopy" in "box" is a case of its own: the call succeeds, says nothing and
        // writes no file, unlike the unknown class above.
        EXPECT_EQ(defaults_dumpclass(defs, gensym("onecopy"), gensym("box")), ERR_NONE);
        EXPECT_TRUE(console.texts().empty());
        EXPECT_FALSE(exists(definitions + "/onecopy.zundefines"));
    }
}

TEST(Defaults, NewexReadsTheEntriesOfNewobj)
{
    t_object *defs = defaults_getinstance();
    // Stored under "newobj" only; the look-up below asks for "newex" and must reach the same
    // entry.
    defaults::add_entry(defs, defaults_define_parse("newobj", "zzdefs_tint", "Tint", "", "", "0.5 0.25"));
    t_atom a;
    ASSERT_EQ(defaults_getatom(defs, gensym("newex"), gensym("zzdefs_tint"), &a), ERR_NONE);
    // A default of several numbers comes back as one atom holding an atomarray, here of size 2.
    ASSERT_TRUE(atomisatomarray(&a));
    EXPECT_EQ(atomarray_getsize((t_atomarray *)atom_getobj(&a)), 2);
    EXPECT_NE(defaults_getatom(defs, gensym("newex"), gensym("zzdefs_nosuch"), &a), ERR_NONE);
}

void follow_changes()
{
    t_object *defs = defaults_getinstance();
    // Gives the looked-up default as a plain list, or an empty one if there is none, so that every
    // step below is a single comparison.
    auto looked_up = [&] {
        t_atom a;
        if (defaults_getatom(defs, gensym("zzdefs_followed"), gensym("size"), &a) != ERR_NONE)
            return std::vector<double>{};
        long ac = 0;
        t_atom *av = nullptr;
        if (atomisatomarray(&a))
            atomarray_getatoms((t_atomarray *)atom_getobj(&a), &ac, &av);
        // For a single number ac is still 0 and the atom itself is the value: "12" gives {12}. For
        // "3 4" ac is 2 and the numbers come from the array.
        return atoms_of(ac ? ac : 1, ac ? av : &a);
    };
    // Looks before the entry exists, so that a remembered miss would show up as a failure right
    // after the entry is added.
    EXPECT_TRUE(looked_up().empty());
    defaults::add_entry(defs, defaults_define_parse("zzdefs_followed", "size", "Size", "", "", "12"));
    EXPECT_EQ(looked_up(), std::vector<double>{12});
    send_defs("zzdefs_followed_size", {14});
    EXPECT_EQ(looked_up(), std::vector<double>{14});
    // Brings entries back to their registered defaults, so 14 becomes 12 again.
    defaults_defaultdefaults(defs);
    EXPECT_EQ(looked_up(), std::vector<double>{12});
    defaults::add_entry(defs, defaults_define_parse("zzdefs_followed", "size", "Size", "", "", "3 4"));
    EXPECT_EQ(looked_up(), (std::vector<double>{3, 4}));
    // The class registers with a default of another size: its own replaces it.
    t_class *c = class_new("zzdefs_followed", (method)object_alloc, nullptr, sizeof(t_object) + sizeof(void *),
                           nullptr, 0);
    class_obexoffset_set(c, sizeof(t_object));
    class_addattr_atoms(c, "size", gensym("atom"), 0, 0, nullptr);
    class_attr_addattr_parse(c, "size", "defaultname", gensym("atom"), 0, "9");
    class_register(gensym("box"), c);
    EXPECT_EQ(looked_up(), std::vector<double>{9});
    // From here the default is asked through an object of the class, a second road that must
    // follow changes as well.
    t_object *o = (t_object *)object_alloc(c);
    EXPECT_EQ(default_of(o, "size"), std::vector<double>{9});
    send_defs("zzdefs_followed_size", {10});
    EXPECT_EQ(default_of(o, "size"), std::vector<double>{10});
    object_free(o);
}

// Look-ups are remembered for speed: every change of an entry shows in the
// next one, whichever road it took.
TEST(Defaults, LookUpsFollowEveryChangeOfAnEntry)
{
    expect_in_fresh_process([] { follow_changes(); });   // a class registers once a process
}

// The description of each new box takes the defaults as they stand then:
// one changed between two boxes of a class shows in the second, whether
// the default is one number or a list.
TEST(Defaults, EachNewBoxDescriptionTakesTheDefaultAsItStandsThen)
{
    struct Case {
        const char *classname;
        const char *defaultname;
        std::vector<std::vector<double>> changes;
    } cases[] = {{"zzdefs_described_one", "7", {{9}, {3}}},
                 {"zzdefs_described_list", "0.5 0.5 0.5 1.", {{1, 0.25, 0, 1}, {0, 0, 1, 1}}}};
    for (const Case &k : cases) {
        t_class *c = shaded_class(k.classname, k.defaultname);
        auto described = [c] {
            // A new dictionary for each look, as dictionary_copyunique_defaults fills in what is
            // not there yet; a reused one would keep the old "shade".
            t_dictionary *d = dictionary_new();
            dictionary_copyunique_defaults(d, c);
            long ac = 0;
            t_atom *av = nullptr;
            std::vector<double> shade;
            if (dictionary_getatoms(d, gensym("shade"), &ac, &av) == ERR_NONE)
                shade = atoms_of(ac, av);
            // The atoms belong to the dictionary and go with it, so the numbers were copied out
            // first and av is not freed.
            object_free(d);
            return shade;
        };
        const std::string entry = std::string(k.classname) + "_shade";
        const std::vector<double> first = described();
        EXPECT_FALSE(first.empty()) << k.classname;
        for (const std::vector<double> &shade : k.changes) {
            send_defs(entry.c_str(), shade);
            EXPECT_EQ(described(), shade) << k.classname;
            EXPECT_EQ(described(), shade) << k.classname;   // and again, as the next box of the class
        }
        send_defs(entry.c_str(), first);
    }
}

TEST(Defaults, DefinedValuesFromTextAndTheirRegisteredDefaults)
{
    struct Case {
        const char *text;
        std::vector<double> value;
    } cases[] = {{"", {0}}, {"3", {3}}, {"1. 0.5 0.25 1.", {1, 0.5, 0.25, 1}}};
    t_object *defs = defaults_getinstance();
    for (const Case &c : cases) {
        // The size alone would not tell the cases apart, since empty text and "3" both give one
        // number. The names become zzparse1e, zzparse1x and zzparse4x.
        std::string attr = std::string("zzparse") + std::to_string(c.value.size()) + (c.text[0] ? "x" : "e");
        t_object *e = defaults_define_parse("zzdefs_parsed", attr.c_str(), "", "", "", c.text);
        ASSERT_NE(e, nullptr);
        defaults::add_entry(defs, e);
        std::string entry = "zzdefs_parsed_" + attr;
        EXPECT_EQ(value_of(defs, entry.c_str()), c.value) << c.text;
        long ac = 0;
        t_atom *av = nullptr;
        // The registered default is kept apart from the entry's current value; right after adding,
        // both must hold the parsed numbers.
        ASSERT_EQ(dictionary_getatoms(defaults::registered(), gensym(entry.c_str()), &ac, &av), ERR_NONE);
        EXPECT_EQ(atoms_of(ac, av), c.value) << c.text;
    }
}

TEST(Defaults, ALocalDefaultsObjectOverridesAndFallsBack)
{
    t_class *c = shaded_class("zzdefs_local", "0.1 0.2 0.3 1.");
    t_object *defs = defaults_getinstance();
    defaults::add_entry(defs, defaults_define_parse("zzdefs_local", "size", "Size", "", "", "12"));
    t_object *o = (t_object *)object_alloc(c);
    t_object *local = (t_object *)object_new(gensym("nobox"), gensym("defaults"));
    ASSERT_NE(local, nullptr);
    t_object *copy = defaults_initnameddefault(local, gensym("zzdefs_local_shade"));
    ASSERT_NE(copy, nullptr);
    // Asking again returns the copy already made, so a value set on the local object is not
    // overwritten by a fresh one.
    EXPECT_EQ(defaults_initnameddefault(local, gensym("zzdefs_local_shade")), copy);
    set_numbers(local, "zzdefs_local_shade", {1, 1, 0, 1});
    // Look-ups for o find the local object under this name and ask it before the shared defaults.
    object_obex_store(o, gensym("defaults"), local);
    EXPECT_EQ(default_of(o, "shade"), (std::vector<double>{1, 1, 0, 1}));
    // The local object was given only "shade", so "size" comes from the shared entry. The class
    // itself has no such attribute; the entry's name is enough.
    EXPECT_EQ(default_of(o, "size"), (std::vector<double>{12}));                 // falls back
    EXPECT_EQ(value_of(defs, "zzdefs_local_shade").size(), 4u);
    EXPECT_NEAR(value_of(defs, "zzdefs_local_shade")[0], 0.1, 1e-6);             // shares nothing
    // Gathers the overridden values under the attribute's plain name, "shade", without the class
    // in front. The caller frees the dictionary.
    t_dictionary *proto = defaults_createoverridenprototype(local, c);
    ASSERT_NE(proto, nullptr);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(proto, gensym("shade"), &ac, &av), ERR_NONE);
    EXPECT_EQ(atoms_of(ac, av), (std::vector<double>{1, 1, 0, 1}));
    object_free(proto);
    // Takes the local object out of o without freeing it. Otherwise freeing o would free it too,
    // and the last line would free it a second time.
    object_obex_chuck(o, gensym("defaults"));
    object_free(o);
    object_free(local);
}

TEST(Defaults, ComparisonsWithTheDefault)
{
    shaded_class("zzdefs_compared", "0.5 0.25 0 1.");
    t_class *c = class_findbyname(gensym("box"), gensym("zzdefs_compared"));
    t_object *o = (t_object *)object_alloc(c);
    set_numbers(o, "shade", {0.5, 0.25, 0, 1});
    EXPECT_EQ(defaults_comparevalue(o, gensym("shade")), 1);
    t_jrgba same = {0.5, 0.25, 0, 1}, other = {0.5, 0.25, 0.1, 1};
    EXPECT_EQ(defaults_comparecolor(o, gensym("shade"), &same), 1);
    EXPECT_EQ(defaults_comparecolor(o, gensym("shade"), &other), 0);
    // The three numbers match the first three of the default, but a shorter list does not count as
    // equal.
    set_numbers(o, "shade", {0.5, 0.25, 0});
    EXPECT_EQ(defaults_comparevalue(o, gensym("shade")), 0);
    // An attribute that the class does not have answers 0, the same as a value that differs.
    EXPECT_EQ(defaults_comparevalue(o, gensym("nosuch")), 0);
    object_free(o);
}

TEST(Defaults, TheWindowAsksTheClassForItsLook)
{
    t_object *defs = defaults_getinstance();
    EXPECT_STREQ((const char *)object_method(defs, gensym("inspector_title")), "Object Defaults");
    EXPECT_EQ((t_symbol *)object_method(defs, gensym("inspector_toolbarid")), gensym("defaultswindow"));
    EXPECT_EQ((long)object_method(defs, gensym("inspector_tabheight")), 30);
    // Starts out as zeros, so the 500 and 400 checked below can only have been written by the
    // method.
    double rect[4] = {0, 0, 0, 0};
    object_method(defs, gensym("inspector_rect"), rect);
    EXPECT_EQ(rect[2], 500);
    EXPECT_EQ(rect[3], 400);
    EXPECT_EQ((long)object_method(defs, gensym("command_enable"), gensym("anything")), 1);
}

} // namespace

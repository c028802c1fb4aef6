// The preferences folder and text preference files: where the folder is,
// what a written file holds, and that reading one reaches the zun object
// and nothing else.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bound_symbol.h"
#include "console_capture.h"
#include "file_tree.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path_internal.h"
#include "core/files/io/textpreferences.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// XDG_CONFIG_HOME must be set before the tests run, since a string cannot be built from a null
// pointer.
std::string config_folder()
{
    return std::string(getenv("XDG_CONFIG_HOME")) + "/Zun";
}

// Binary mode keeps the carriage returns that end each line. A file that cannot be opened reads as
// an empty string.
std::string read_file(const std::string &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An object that records the messages it is sent.
struct Recorder {
    // The object header has to stay first, because the memory from object_alloc is used both as an
    // object and as a Recorder.
    t_object ob;
    // The vector belongs to the test, so its lines can still be checked after the recorder has
    // been freed.
    std::vector<std::string> *seen;
};

// Joins the selector and the arguments with single spaces, so the message first with argument 1 is
// recorded as "first 1".
void recorder_anything(Recorder *x, t_symbol *s, long ac, t_atom *av)
{
    std::string line = s->s_name;
    for (long i = 0; i < ac; i++) {
        // Starting from null and size 0 leaves the allocation to atom_gettext. Each atom gets its
        // own text, which is freed before the next one.
        char *text = nullptr;
        long size = 0;
        atom_gettext(1, av + i, &size, &text, 0);
        line += std::string(" ") + (text ? text : "");
        sysmem_freeptr(text);
    }
    x->seen->push_back(line);
}

t_class *recorder_class()
{
    // The static is initialised once, so the class is registered a single time however many
    // recorders the tests make.
    static t_class *c = [] {
        t_class *k = class_new("textprefs_test_recorder", as_method(+[]() -> void * { return nullptr; }), nullptr,
                               sizeof(Recorder), nullptr, 0);
        class_addmethod(k, as_method(recorder_anything), "anything", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

Recorder *recorder(std::vector<std::string> *seen)
{
    auto *x = static_cast<Recorder *>(object_alloc(recorder_class()));
    x->seen = seen;
    return x;
}

// A recorder bound to a name for the test's length.
class Bound {
public:
    Bound(const char *name, std::vector<std::string> *seen) : obj_(recorder(seen)), bound_(name, &obj_->ob) {}
    ~Bound() { object_free(obj_); }

private:
    // This must stay declared above bound_. Members are initialised in the order of declaration,
    // and bound_ takes the address of the object held here.
    Recorder *obj_;
    BoundSymbol bound_;
};

} // namespace

TEST(TextPreferences, ThePreferencesFolderIsMadeOnceAndNamedFolderBesideIt)
{
    short first = 0, second = 0;
    // A null name and an empty name both mean the program's own folder, and asking again gives the
    // same identifier.
    ASSERT_EQ(preferences_path(nullptr, 1, &first), 0);
    ASSERT_EQ(preferences_path("", 1, &second), 0);
    EXPECT_EQ(first, second);
    std::string p;
    ASSERT_EQ(path_syspath(first, nullptr, p), 0);
    EXPECT_EQ(p, config_folder());

    short plug = 0;
    EXPECT_NE(preferences_path("Plug", 0, &plug), 0);          // not made without create
    // A given name gets " Folder" added, so "Plug" becomes "Plug Folder" beside the program's own
    // folder, which has no such ending.
    ASSERT_EQ(preferences_path("Plug", 1, &plug), 0);
    ASSERT_EQ(path_syspath(plug, nullptr, p), 0);
    EXPECT_EQ(p, std::string(getenv("XDG_CONFIG_HOME")) + "/Plug Folder");
    EXPECT_EQ(preferences_path("../escape", 1, &plug), -1);    // a name from outside stays one name

    short sub = 0;
    // Without the create argument a missing subfolder is an error. Once it has been made, the same
    // call finds it and returns the same identifier.
    EXPECT_EQ(preferences_subpath("cache", first, 0, &sub), -1);
    ASSERT_EQ(preferences_subpath("cache", first, 1, &sub), 0);
    short again = 0;
    ASSERT_EQ(preferences_subpath("cache", first, 0, &again), 0);
    EXPECT_EQ(again, sub);
}

TEST(TextPreferences, LinesAreMessagesToZunEndedBySemicolonsAndCarriageReturns)
{
    t_binbuf *b = textpreferences_open();
    // Each letter of the format stands for one argument: s a symbol, l a long, f a float. The
    // arguments must match in type, hence 1L and not 1 below. The add calls put zun in front of
    // the line themselves, and addoption also puts setoption, while addraw writes just what it is
    // given.
    textpreferences_add(b, "sss", gensym("one"), gensym("two"), gensym("three"));
    textpreferences_addoption(b, "sl", gensym("usesearchpath"), 1L);
    textpreferences_addrect(b, "windowrect", 10, 20, 300, 400);
    textpreferences_addraw(b, "sfx", gensym("raw"), 0.5);
    t_handle h = nullptr;
    long length = 0;
    ASSERT_EQ(textpreferences_closetohandle(b, &h, &length), 0);
    std::string text(*h, size_t(length));
    sysmem_freehandle(h);
    EXPECT_EQ(text, "zun one two three;\rzun setoption usesearchpath 1;\rzun windowrect 10 20 300 400;\rraw 0.5;\r");
}

TEST(TextPreferences, ReadingReachesTheZunObjectAndNothingElse)
{
    short folder = 0;
    ASSERT_EQ(preferences_path(nullptr, 1, &folder), 0);
    t_binbuf *b = textpreferences_open();
    textpreferences_add(b, "sl", gensym("first"), 1L);
    // The foreign line sits between two lines to zun, so the test also shows that skipping it does
    // not end the reading.
    textpreferences_addraw(b, "ss", gensym("textprefs_other"), gensym("hello"));
    textpreferences_add(b, "ss", gensym("second"), gensym("word"));
    ASSERT_EQ(textpreferences_close(b, "test-prefs.txt", folder), 0);
    EXPECT_EQ(read_file(config_folder() + "/test-prefs.txt"),
              "zun first 1;\rtextprefs_other hello;\rzun second word;\r");

    std::vector<std::string> zun_seen, other_seen;
    {
        // The inner scope ends this binding, so that further down the name zun can be bound to a
        // recorder that must stay empty.
        Bound zun("zun", &zun_seen);
        Bound other("textprefs_other", &other_seen);
        ConsoleCapture cap;
        EXPECT_EQ(textpreferences_read("test-prefs.txt", 0, 0), 0);
        EXPECT_TRUE(cap.contains(1, "test-prefs.txt: only lines to zun are read: line ignored"));
    }
    EXPECT_EQ(zun_seen, (std::vector<std::string>{"first 1", "second word"}));
    EXPECT_TRUE(other_seen.empty());

    // Another folder reads nothing; a missing file is -1.
    std::vector<std::string> none;
    Bound zun("zun", &none);
    // The folder passed here is the one that holds the file, yet nothing is read and the result is
    // still 0. Only a path of 0 reads the preferences folder, and a result of 0 does not prove
    // that any line was delivered.
    EXPECT_EQ(textpreferences_read("test-prefs.txt", folder, 0), 0);
    EXPECT_EQ(textpreferences_read("absent.txt", 0, 0), -1);
    EXPECT_TRUE(none.empty());
    ConsoleCapture cap;
    // With the last argument set, a missing file still returns -1 but also posts a message. Its
    // text is compared letter for letter, spelling included.
    EXPECT_EQ(textpreferences_read("absent.txt", 0, 1), -1);
    EXPECT_TRUE(cap.contains(3, "textprefernces_default: not longer supported"));
}

TEST(TextPreferences, ResourceCopiesOfOlderPluginsSayTheyAreGone)
{
    ConsoleCapture cap;
    EXPECT_EQ(rescopy(FOURCC('T', 'E', 'X', 'T'), 5), 0);
    // This second rescopy call returns 0 like the first but adds no line: the list below holds
    // just the TEXT message and the one from resnamecopy.
    EXPECT_EQ(rescopy(FOURCC('S', 'T', 'R', '#'), 5), 0);
    EXPECT_EQ(resnamecopy(FOURCC('P', 'I', 'C', 'T'), "logo"), 0);
    EXPECT_EQ(cap.texts(3), (std::vector<std::string>{"rescopy is no longer supported (called with TEXT 5)",
                                                      "resnamecopy is no longer supported (called with PICT logo)"}));
}

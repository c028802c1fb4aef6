// The zun object's one-off commands as a patcher sends them: their errors,
// patchers opened once by name and again after a close, a patcher closed by
// a box of its own, highlighted boxes, device files of each kind, the date
// diagnostic, jargon in the clue window, and the browser and reference-page
// commands handing a hostile URL to the desktop's opener as one argument
// without a shell, and a file only as its resolved path.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/files/io/filedialog.h"
#include "core/files/io/filedialog_seam.h"
#include "core/files/paths/path.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/dialogs/dialog.h"
#include "core/shell/tick.h"
#include "core/shell/zun/zun.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/dataview/dataview_seam.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/views/console/reveal_seam.h"
#include "atoms.h"
#include "console_capture.h"
#include "offscreen_view.h"
#include "own_folder.h"
#include "patcher_fixtures.h"
#include "relay_class.h"
#include "seam_scope.h"

namespace {

// Sends the zun object a message of symbol, long and float atoms written as text.
void zun(const std::string &message)
{
    // Splits at whitespace, first word as the selector, so an argument that holds a space cannot
    // be sent this way; launch() builds its atom by hand for that reason.
    std::istringstream in(message);
    std::string selector, word;
    in >> selector;
    std::vector<t_atom> av;
    while (in >> word) {
        t_atom a;
        char *end = nullptr;
        long n = strtol(word.c_str(), &end, 10);
        // A word is a long only when strtol reads it to its end: "144" becomes the number 144,
        // "zc_a" a symbol. "0.5" stops at the point and becomes a symbol too, so float atoms have
        // to be built by hand, as DiagnosticsPostTheirTexts does.
        if (*end == 0)
            atom_setlong(&a, n);
        else
            atom_setsym(&a, gensym(word.c_str()));
        av.push_back(a);
    }
    // A message of the selector alone, such as "killjargon", goes out with a count of 0.
    object_method_typed(zun_object(), gensym(selector.c_str()), (long)av.size(), av.data(), nullptr);
}

class ZunCommands : public OwnFolder {
protected:
    void TearDown() override
    {
        // An answer scripted for a dialog but not used up would otherwise be waiting for the next
        // test in this process.
        filedialog_script_clear();
        dialog_script_clear();
        // Symbols outlive the test, and some tests leave zc_b bound to something that is no
        // patcher or to a patcher already destroyed. The binding is only overwritten here, never
        // followed.
        for (const char *name : {"zc_a", "zc_b", "zc_c"})
            gensym(name)->s_thing = nullptr;
    }
    // A patcher file in the test's folder whose load-bang prints the word.
    std::string patcher_file(const std::string &file, const std::string &word,
                             const std::vector<std::string> &more = {}, const std::vector<std::string> &cords = {})
    {
        // Takes the ids obj-1 and obj-2, so boxes passed in more have to start at obj-3.
        std::vector<std::string> boxes{newobj_json("obj-1", "loadbang"), newobj_json("obj-2", "print " + word)};
        boxes.insert(boxes.end(), more.begin(), more.end());
        std::vector<std::string> lines{cord_json("obj-1", 0, "obj-2", 0)};
        lines.insert(lines.end(), cords.begin(), cords.end());
        std::string path = root + "/" + file;
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the caller gets its path.
        std::ofstream(path) << R"({"patcher": )" << patcher_json(boxes, lines) << "}";
        return path;
    }
    // How many load-bangs were printed.
    static long bangs(const ConsoleCapture &cap)
    {
        // Compares whole lines among the plain posts (kind 0; the tests look for errors under kind
        // 1), so other console text does not disturb the count.
        std::vector<std::string> posts = cap.texts(0);
        return (long)std::count(posts.begin(), posts.end(), "bang");
    }
    // The patcher of the print box that posted the first load-bang.
    static t_object *patcher_that_printed(const ConsoleCapture &cap, const std::string &)
    {
        // Serves the tests that use openfilefront, which does not bind the name's symbol and so
        // gives no other way to the patcher. It finds the first bang still captured; once that
        // patcher is freed, the line's object must not be used.
        for (const CapturedLine &line : cap.lines())
            if (line.text == "bang" && line.object) {
                t_object *p = nullptr;
                object_obex_lookup(line.object, gensym("#P"), &p);
                return p;
            }
        return nullptr;
    }
};

TEST_F(ZunCommands, ErrorsSayWhatIsMissing)
{
    std::string file = patcher_file("errors.json", "errors_loaded");
    gensym("zc_b")->s_thing = (t_object *)gensym("zc_b");   // bound to something that is no patcher
    struct Case {
        std::string message;
        std::string error;
    };
    // The first file is good and the second name is free, so each openfile case fails for a single
    // reason. In "exportimage 3" the argument is a number, which gives no name, and the message
    // ends after "with ".
    const Case cases[] = {
        {"openfile zc_b " + file, "openfile: zc_b: symbol in use"},
        {"openfile zc_a " + root + "/missing.json", "openfile: " + root + "/missing.json: file not found"},
        {"closefile zc_c", "closefile: no patcher associated with zc_c"},
        {"closefile zc_b", "closefile: no patcher associated with zc_b"},
        {"exportimage", "exportimage: missing arguments\n"},
        {"exportimage zc_b", "exportimage: no patcher associated with zc_b"},
        {"exportimage 3", "exportimage: no patcher associated with "},
    };
    for (const Case &c : cases) {
        // A capture for each case, so that an error from the case before cannot satisfy this one.
        ConsoleCapture cap;
        zun(c.message);
        EXPECT_TRUE(cap.contains(1, c.error)) << c.message << ": " << cap.last_text();
    }
    // A patcher without a view cannot be pictured.
    ConsoleCapture cap;
    // Succeeds only because the failed openfile above left zc_a unbound; otherwise this would say
    // "symbol in use".
    zun("openfile zc_a " + file);
    ASSERT_NE(gensym("zc_a")->s_thing, nullptr) << cap.last_text();
    zun("exportimage zc_a");
    EXPECT_TRUE(cap.contains(1, "exportimage: no patcherview for patcher"));
    zun("openfile zc_a " + file);
    EXPECT_TRUE(cap.contains(1, "openfile: zc_a: symbol in use"));
    zun("closefile zc_a");
    EXPECT_EQ(gensym("zc_a")->s_thing, nullptr);
    // closefile unbinds the name at once but leaves the patcher itself to the tick, so the tick
    // has to run here for it to be freed before the test ends.
    zun_tick();
}

TEST_F(ZunCommands, OpenFileFrontOpensOncePerNameAndAnewAfterAClose)
{
    std::string file = patcher_file("front.json", "front_loaded");
    ConsoleCapture cap;
    // Two equal messages in a row must give one load: the second finds the patcher already open
    // under that name, so a single bang is printed.
    zun("openfilefront zc_a " + file);
    zun("openfilefront zc_a " + file);
    EXPECT_EQ(bangs(cap), 1);
    EXPECT_EQ(gensym("zc_a")->s_thing, nullptr);   // only the table refers to it
    t_object *patcher = patcher_that_printed(cap, "front_loaded");
    ASSERT_NE(patcher, nullptr);
    EXPECT_EQ(object_attr_getsym(patcher, gensym("openfrontname")), gensym("zc_a"));
    object_free(patcher);   // as its window's close does
    // The freed patcher must no longer count as open under zc_a. A stale entry would bring no
    // second bang here, or lead to freed memory.
    zun("openfilefront zc_a " + file);
    EXPECT_EQ(bangs(cap), 2);
    t_object *again = nullptr;
    // patcher_that_printed() would return to the first bang, whose print box went with the first
    // patcher. The newest line belongs to the second load.
    object_obex_lookup(cap.lines().back().object, gensym("#P"), &again);
    ASSERT_NE(again, nullptr);
    object_free(again);
}

// A box that hands every message to the zun object, as a message box's
// "; zun ..." does, and records whether its own patcher outlived the call.
struct Closer {
    // The object header has to be the first member, because the kernel handles a Closer through a
    // t_object pointer. The box keeps no state; its finding goes to patcher_alive_after_call().
    t_object ob;
};

bool &patcher_alive_after_call()
{
    // The kernel calls closer_anything with nothing but the box and the message, so the result
    // reaches the test through this one flag, which the test resets before it sends.
    static bool alive = false;
    return alive;
}

void closer_anything(Closer *x, t_symbol *s, long ac, t_atom *av)
{
    t_object *patcher = nullptr;
    // Looked up before the message goes out, since afterwards the box may no longer be there to
    // ask.
    object_obex_lookup(x, gensym("#P"), &patcher);
    typedmess(zun_object(), s, (short)ac, av);
    // Both are tested by liveness and not by reading them: if closefile had freed the patcher
    // inside the call, x would have gone with it and this function would be returning into a freed
    // box.
    patcher_alive_after_call() = patcher && object_isalive(patcher) && object_isalive(x);
}

void *closer_new(t_symbol *, long, t_atom *)
{
    // Looked up once, at the first box made, and kept. closer_class() must therefore have run
    // before any patcher with such a box is loaded.
    static t_class *c = class_findbyname(gensym("box"), gensym("zc_closer"));
    return object_alloc(c);
}

void closer_class()
{
    // The static's initialiser runs once in the process, so calling closer_class() again does not
    // register the class twice.
    static bool made = [] {
        t_class *c = class_new("zc_closer", (method)closer_new, nullptr, sizeof(Closer), nullptr, ATOMTYPE_GIMME, 0);
        // "anything" takes messages that have no method of their own, which is how closefile
        // arrives in closer_anything with its selector in s.
        class_addmethod(c, (method)closer_anything, "anything", ATOMTYPE_GIMME, 0);
        class_register(gensym("box"), c);
        return true;
    }();
    (void)made;
}

// The message goes from closer_anything to the zun object, which unbinds zc_a and returns while
// patcher and box still live; zun_tick() then frees them. Freeing during the call would pull the
// box from under its own method.
TEST_F(ZunCommands, APatcherClosedByItsOwnBoxGoesAfterTheBoxsCall)
{
    closer_class();
    std::string file = patcher_file("closing.json", "closing_loaded", {newobj_json("obj-3", "zc_closer")});
    ConsoleCapture cap;
    zun("openfile zc_a " + file);
    auto *patcher = (t_jpatcher *)gensym("zc_a")->s_thing;
    ASSERT_NE(patcher, nullptr) << cap.last_text();
    t_object *closer = jbox_get_object(jpatcher_getboxfromid(patcher, gensym("obj-3")));
    ASSERT_NE(closer, nullptr);
    // Cleared so that a true left by an earlier run cannot pass for this one's result, and so that
    // a message that never arrives fails the test.
    patcher_alive_after_call() = false;
    t_atom name;
    atom_setsym(&name, gensym("zc_a"));
    typedmess(closer, gensym("closefile"), 1, &name);
    EXPECT_TRUE(patcher_alive_after_call());
    EXPECT_EQ(gensym("zc_a")->s_thing, nullptr);   // unbound at once
    zun_tick();
    // The pointer is stale by now and may only be handed to the liveness check.
    EXPECT_FALSE(object_isalive(patcher));
    EXPECT_EQ(cap.count(1), 0u) << cap.last_text();
}

// Width and height from a PNG file's header; 0, 0 when it is none.
std::pair<long, long> png_size(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    // A PNG starts with 8 signature bytes, then the first chunk's length and type, 4 bytes each.
    // Width follows at 16 and height at 20, so 24 bytes are enough.
    unsigned char h[24] = {};
    in.read((char *)h, sizeof h);
    // A missing or shorter file fails the read and counts as no PNG. The comparison starts at byte
    // 1 because the first signature byte is not a letter.
    if (!in || std::string((char *)h + 1, 3) != "PNG")
        return {0, 0};
    // The numbers are big-endian: bytes 0, 0, 1, 44 give 1 * 256 + 44 = 300. The array is
    // unsigned, so bytes above 127 do not turn negative.
    auto be = [&](int at) { return (long)h[at] << 24 | (long)h[at + 1] << 16 | (long)h[at + 2] << 8 | h[at + 3]; };
    return {be(16), be(20)};
}

TEST_F(ZunCommands, ExportImageWritesTheViewsAreaAtItsZoom)
{
    std::string file = patcher_file("export.json", "export_loaded");
    ConsoleCapture cap;
    zun("openfile zc_a " + file);
    auto *patcher = (t_jpatcher *)gensym("zc_a")->s_thing;
    ASSERT_NE(patcher, nullptr);
    std::string png = root + "/picture.png";
    {
        // The view goes before its patcher.
        OffscreenView view(patcher, 400, 300);
        // The size follows the rectangle and the zoom, not the resolution: 100 by 50 at 144 still
        // gives 100 by 50 pixels, and zoom 2 below gives 200 by 100.
        zun("exportimage zc_a " + png + " 144 0 0 100 50");
        EXPECT_EQ(png_size(png), (std::pair<long, long>{100, 50})) << cap.last_text();
        view.set_zoom(2);
        zun("exportimage zc_a " + png + " 0 0 0 100 50");   // resolution 0: the preference's
        EXPECT_EQ(png_size(png), (std::pair<long, long>{200, 100})) << cap.last_text();
        view.set_zoom(1);
        // No rectangle: the boxes' span (their boxes fit their texts).
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
        // The edges start inside out (left at 1e9, right at -1e9), so the first box sets all four
        // and later ones can only widen the span. Boxes from x 10 to 60 and 40 to 90 would give 10
        // to 90, a width of 80.
        for (t_jbox *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
            t_rect r{};
            jbox_get_patching_rect(b, &r);
            left = std::min(left, r.x);
            top = std::min(top, r.y);
            right = std::max(right, r.x + r.width);
            bottom = std::max(bottom, r.y + r.height);
        }
        zun("exportimage zc_a " + png);
        EXPECT_EQ(png_size(png), (std::pair<long, long>{std::lround(right - left), std::lround(bottom - top)}))
            << cap.last_text();
        // This path does not start at the root as the others do; an error that names it is
        // expected instead of a picture.
        zun("exportimage zc_a sub/picture.png");
        EXPECT_TRUE(cap.mentions(1, "sub/picture.png")) << cap.last_text();
    }
    zun("closefile zc_a");
    zun_tick();

    // Declared before its view, so that the view, destroyed in reverse order, goes first here as
    // well.
    Patcher empty;
    // Bound by hand, since this patcher came from no file and openfile never saw it.
    gensym("zc_b")->s_thing = (t_object *)empty.get();
    OffscreenView none(empty, 100, 100);
    zun("exportimage zc_b " + png);
    EXPECT_TRUE(cap.contains(0, "export image: nothing to do since patcher is empty"));
}

// Records what the zun object asks to highlight.
std::vector<std::vector<t_object *>> &shown()
{
    static std::vector<std::vector<t_object *>> calls;
    return calls;
}

t_object *record_show(long count, t_object **objects)
{
    // Copies the list, as the array belongs to the caller. One entry is added per call, so
    // shown().size() counts calls and shown()[i].size() the boxes of one call.
    shown().emplace_back(objects, objects + count);
    return nullptr;
}

TEST_F(ZunCommands, TingeHighlightsTheBoxesFoundAtMost256AndOnlyShownPatchersUnlessShowtinge)
{
    std::string file = patcher_file("tinge.json", "tinge_loaded",
                                    {newobj_json("obj-3", "t b", 10, 10, R"(, "varname": "one")"),
                                     newobj_json("obj-4", "t b", 10, 10, R"(, "varname": "two")")});
    // Starts from the answers now installed and replaces one, so the rest of the seam keeps
    // working.
    t_reveal_seam t = reveal_seam();
    t.object_show = record_show;
    SeamScope<t_reveal_seam> scope(reveal_seam_install, t);
    shown().clear();
    ConsoleCapture cap;
    zun("openfilefront zc_a " + file);
    t_object *patcher = patcher_that_printed(cap, "tinge_loaded");
    ASSERT_NE(patcher, nullptr);
    // openfilefront left the symbol unbound, so showtinge has to find the patcher by the name it
    // was opened under. "nothere" matches no box and is passed over, which leaves two.
    zun("showtinge zc_a one nothere two");
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].size(), 2u);
    std::string many = "showtinge zc_a";
    // 300 names for two boxes: repeats are not merged, so the list reaches the limit and is cut to
    // 256 instead of running past it.
    for (int i = 0; i < 300; i++)
        many += i % 2 ? " one" : " two";
    zun(many);
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1].size(), 256u);
    zun("tinge zc_a one two");   // no view: nothing highlighted
    zun("showtinge zc_a nothere");
    zun("showtinge zc_b one");
    // Still two calls: a search that finds no box, or no patcher, makes no call at all, not one
    // with an empty list.
    EXPECT_EQ(shown().size(), 2u);
    object_free(patcher);
}

TEST_F(ZunCommands, MakeAzndWritesTheHeaderOfEachKindBeforeThePatchersBytes)
{
    struct Case {
        std::string args;      // before the file name; "dialog": the kind alone, the file from the dialog
        const char *kind;
    };
    // Long and short words for a kind must give the same four letters, and a missing kind counts
    // as audio.
    const Case cases[] = {{"audio", "aaaa"}, {"a", "aaaa"},          {"midi", "mmmm"}, {"m", "mmmm"},
                          {"instrument", "iiii"}, {"i", "iiii"},    {"", "aaaa"},
                          {"midi dialog", "mmmm"}};
    std::string file = patcher_file("device.v1.json", "device");
    std::ifstream in(file, std::ios::binary);
    std::string patcher((std::istreambuf_iterator<char>(in)), {});
    // Only the last extension is replaced: device.v1.json becomes device.v1.aznd, not device.aznd.
    std::string device = root + "/device.v1.aznd";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        // The cases share one output name, so the file of the case before would hide a command
        // that wrote nothing.
        unlink(device.c_str());
        ConsoleCapture cap;
        if (c.args == "midi dialog") {
            // The scripted dialog answers with a folder and a bare file name, so the full path is
            // split first.
            short folder = 0;
            char name[MAX_FILENAME_CHARS];
            ASSERT_EQ(path_frompathname(file.c_str(), &folder, name), 0);
            filedialog_script(FILEDIALOG_OPEN, name, folder, -1);
            zun("makeaznd midi");
        } else if (c.args.empty()) {
            zun("makeaznd " + file + " " + file);   // two arguments, the first no kind: the first is the file
        } else {
            zun("makeaznd " + c.args + " " + file);
        }
        std::ifstream out(device, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(out)), {});
        // The header is five fields of 4 bytes, 20 in all. This has to stop the test on a
        // mismatch, because substr(20) below throws when the file is shorter than that.
        ASSERT_EQ(bytes.size(), patcher.size() + 20) << cap.last_text();
        uint32_t n = patcher.size();
        // The length 4 is given explicitly because a plain literal would end at its first zero
        // byte. The last field is the patcher's size with the low byte first: 1000 is 0x3E8 and is
        // written as E8 03 00 00.
        std::string header = std::string("ampf") + std::string("\4\0\0\0", 4) + c.kind + "ptch" +
                             std::string{(char)(n & 255), (char)(n >> 8 & 255), (char)(n >> 16 & 255), (char)(n >> 24)};
        EXPECT_EQ(bytes.substr(0, 20), header);
        EXPECT_EQ(bytes.substr(20), patcher);
    }
}

TEST_F(ZunCommands, MakeAzndSaysWhyItWroteNothing)
{
    std::string empty = root + "/empty.json";
    // Opening the stream creates the file; nothing is written, so its size is 0.
    std::ofstream(empty).flush();
    struct Case {
        std::string message;
        std::string error;
    };
    const Case cases[] = {
        {"makeaznd midi " + empty, "makeaznd: empty.json: the file is empty"},
        {"makeaznd midi " + root + "/none.json", "makeaznd: " + root + "/none.json: file not found"},
    };
    for (const Case &c : cases) {
        ConsoleCapture cap;
        zun(c.message);
        EXPECT_TRUE(cap.contains(1, c.error)) << cap.last_text();
    }
    // The empty source must be noticed before the device file is created, or an empty.aznd would
    // be left behind.
    EXPECT_NE(access((root + "/empty.aznd").c_str(), F_OK), 0);
    // The dialog cancelled: nothing, and nothing said.
    filedialog_script(FILEDIALOG_OPEN, nullptr, 0, -1);
    ConsoleCapture cap;
    zun("makeaznd");
    EXPECT_EQ(cap.count(1), 0u);
}

TEST_F(ZunCommands, DiagnosticsPostTheirTexts)
{
    const char *tz = getenv("TZ");
    // Copied because setenv may invalidate the string tz points to. From here on tz only tells
    // whether the variable was set.
    std::string was = tz ? tz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    ConsoleCapture cap;
    // The result is the seconds since 1 January 1904 in hexadecimal: 96 years with 24 leap days
    // are 35064 days, times 86400 is 3029529600, or b492f400. Another time zone could shift it,
    // hence UTC.
    zun("goto 1 1 2000");
    EXPECT_TRUE(cap.contains(0, "b492f400")) << cap.last_text();
    zun("goto 1 1 1904");
    EXPECT_TRUE(cap.contains(0, "0"));
    // A variable that was not set is removed again, since an empty TZ is not the same as none.
    // tzset() then makes the C library read it anew.
    tz ? setenv("TZ", was.c_str(), 1) : unsetenv("TZ");
    tzset();
    t_atom f[5];
    // Values 0.5, 1.5, 2.5 and on; the message below passes the first three.
    for (int i = 0; i < 5; i++)
        atom_setfloat(f + i, i + 0.5);
    object_method_typed(zun_object(), gensym("test3floats"), 3, f, nullptr);
    EXPECT_TRUE(cap.contains(0, "f1=0.500000, f2=1.500000, f3=2.500000"));
    zun("debug 1");
    EXPECT_TRUE(cap.contains(0, "turning on debugging"));
    zun("debug 0");
    EXPECT_TRUE(cap.contains(0, "turning off debugging"));
    gensym("zc_c")->s_thing = nullptr;
    zun("printsymvalue zc_c");
    EXPECT_TRUE(cap.contains(0, "zc_c value 0 (0)"));
    // A scripted text stands for a confirmed dialog, result 1 with that text; a null one below
    // stands for a cancelled dialog, result 0.
    dialog_script_text("typed");
    zun("testdialog Prompt default");
    EXPECT_TRUE(cap.contains(0, "result is 1"));
    EXPECT_TRUE(cap.contains(0, "and text is typed"));
    dialog_script_text(nullptr);
    zun("testdialog Prompt default");
    EXPECT_TRUE(cap.contains(0, "result is 0"));
}

// The clue window's texts as the jargon shows them.
std::vector<std::string> &clues()
{
    static std::vector<std::string> shown;
    return shown;
}

void record_clue(t_symbol *heading, t_symbol *text, long)
{
    // Heading and text are joined by a bar, so an emptied clue window is recorded as "|".
    clues().push_back(std::string(heading->s_name) + "|" + text->s_name);
}

TEST_F(ZunCommands, JargonShowsDefinitionsLeavesUnknownWordsAndClearEmpties)
{
    t_cluewindow_seam t = cluewindow_seam();
    t.showtext = record_clue;
    SeamScope<t_cluewindow_seam> scope(cluewindow_seam_install, t);
    clues().clear();
    zun("definejargon patcher a document of boxes");
    // "clear" stays a command even after a definition under that word: "jargon clear" must still
    // empty the window.
    zun("definejargon clear never stored");
    zun("jargon patcher");
    zun("jargon unknown");
    zun("jargon clear");
    zun("jargon 3");
    zun("definejargon patcher boxes and cords");
    zun("jargon patcher");
    zun("killjargon");
    zun("jargon patcher");
    // Seven messages could show something, yet four calls are expected: the unknown word and the
    // word asked for after killjargon make none, while "clear" and the number each empty the
    // window. A second definition replaces the first.
    EXPECT_EQ(clues(), (std::vector<std::string>{"patcher|a document of boxes", "|", "|", "patcher|boxes and cords"}));
}

TEST(ZunUrls, EncodeWithinTheirCapacity)
{
    struct Case {
        const char *path;
        long size;
        long result;
        const char *url;
    };
    // The size counts the closing zero: "abc" fits in 4 but not in 3, which returns -1 and leaves
    // "ab". Bytes outside ASCII are escaped one by one, so a two-byte letter becomes two escapes.
    const Case encode[] = {
        {"a b<c>#{}|\\^~[]%()", 100, 0, "a%20b%3Cc%3E%23%7B%7D%7C%5C%5E%7E%5B%5D%25%28%29"},
        {"caf\xc3\xa9\t", 100, 0, "caf%C3%A9%09"},
        {"abc", 4, 0, "abc"},
        {"abc", 3, -1, "ab"},
        {"a b", 4, -1, "a"},   // the escape does not fit: nothing of it is written
    };
    for (const Case &c : encode) {
        char out[100];
        EXPECT_EQ(zun_urlencode(c.path, out, c.size), c.result) << c.path;
        // Checked after failures too: the output must be a terminated string even when the result
        // is -1.
        EXPECT_STREQ(out, c.url);
    }
    const Case local[] = {
        {"/home/u/my page.html", 100, 0, "file:///home/u/my%20page.html"},
        {"Disk:folder:a/b.html", 100, 0, "file:///Disk/folder/a%2Fb.html"},
        {"/a", 10, 0, "file:///a"},
        {"/a", 9, -1, "file:///"},
    };
    for (const Case &c : local) {
        char out[100];
        EXPECT_EQ(zun_localpath2url(c.path, out, c.size), c.result) << c.path;
        EXPECT_STREQ(out, c.url);
    }
    char out[4];
    // A null path or a null output gives -1 and is not followed.
    EXPECT_EQ(zun_urlencode(nullptr, out, 4), -1);
    EXPECT_EQ(zun_localpath2url("/a", nullptr, 4), -1);
}

class ZunLaunch : public OwnFolder {
protected:
    void SetUp() override
    {
        // Has to come first, since root is used by the next line.
        OwnFolder::SetUp();
        // A fake opener that writes each argument it gets on a line of its own.
        std::string bin = root + "/bin";
        mkdir(bin.c_str(), 0755);
        record = root + "/opened.txt";
        // The arguments go to a .part file that is then renamed, so opened() can never read a
        // half-written record. One line per argument makes a split argument visible.
        std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << record
                                         << ".part\nmv " << record << ".part " << record << "\n";
        chmod((bin + "/xdg-open").c_str(), 0755);
        path = getenv("PATH");
        // The fake's folder goes in front so that it is found before a real opener; the old path
        // stays behind it because the script needs mv.
        setenv("PATH", (bin + ":" + path).c_str(), 1);
    }
    // The environment belongs to the whole process, so later tests would otherwise still find the
    // fake opener.
    void TearDown() override { setenv("PATH", path.c_str(), 1); }

    // What the opener got, once it ran; empty when it did not within the wait.
    std::string opened(std::chrono::milliseconds wait = std::chrono::seconds(10))
    {
        auto end = std::chrono::steady_clock::now() + wait;
        // The opener runs as a process of its own and may finish after the message returns, so its
        // record is polled for every 10 ms until the deadline.
        while (access(record.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        // Removed so that the next call waits for a new launch and does not read this one again.
        unlink(record.c_str());
        return text;
    }
    void launch(const std::string &url)
    {
        t_atom a;
        // The URL becomes a single symbol whatever it contains, spaces and quotes included.
        atom_setsym(&a, gensym(url.c_str()));
        object_method_typed(zun_object(), gensym("launchbrowser"), 1, &a, nullptr);
    }

    std::string record, path;
};

TEST_F(ZunLaunch, AHostileUrlIsOneArgumentAndNothingElseRuns)
{
    std::string marker = root + "/ran";
    // Three ways a shell would run the command: $( ), backticks and a semicolon. Any of them would
    // create the marker file.
    std::string url = "http://example.com/a b \"q\" 'r' $(touch " + marker + ") `touch " + marker + "`; touch " +
                      marker;
    launch(url);
    EXPECT_EQ(opened(), url + "\n");
    // Looked for only after opened() has returned, when the launch has had its time to run.
    EXPECT_NE(access(marker.c_str(), F_OK), 0);
}

// A file goes to the opener as its resolved path, and only when it is no
// program and holds nothing the opener would decode again: among the
// refused is a file whose name spells, in the opener's own escapes, a walk
// out of the folder beside it to a program.
TEST_F(ZunLaunch, OnlyWebMailAndFileUrlsOfNonProgramsGoOut)
{
    char real[PATH_MAX];
    // The test folder may itself lie behind a link, and the opener gets resolved paths, so the
    // expected ones are built from here and not from root.
    ASSERT_NE(realpath(root.c_str(), real), nullptr);
    const std::string here = real;
    std::ofstream(root + "/page one.html") << "<html></html>";
    mkdir((root + "/x").c_str(), 0755);
    std::ofstream(root + "/x\\x2f..\\x2f..\\x2f..\\x2fusr\\x2fbin\\x2fid") << "plain";
    // The name really contains "%41". Its URL spells the percent sign as %25, so one decoding
    // gives this name and a second would turn it into aA.html, another file; such names are
    // refused.
    std::ofstream(root + "/a%41.html") << "<html></html>";
    std::ofstream(root + "/line\nbreak.html") << "<html></html>";
    std::ofstream(root + "/entry.desktop") << "[Desktop Entry]\nExec=id\n";
    // Named like a page and created without execute permission, so its first line is what has to
    // give it away.
    std::ofstream(root + "/script.html") << "#!/bin/sh\nid\n";
    symlink("/bin/sh", (root + "/shell.html").c_str());
    // Links are followed before the decision: this one leads to a page and opens as that page's
    // path, while shell.html leads to a program and is refused.
    symlink((root + "/page one.html").c_str(), (root + "/link.html").c_str());
    struct Case {
        std::string url;
        std::string opens;   // what the opener gets; empty: refused
    };
    const Case cases[] = {
        {"https://example.com", "https://example.com"},
        {"HTTP://example.com", "HTTP://example.com"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"file://" + root + "/page%20one.html", here + "/page one.html"},
        {"file://localhost" + root + "/page%20one.html", here + "/page one.html"},
        {"file://" + root + "/link.html", here + "/page one.html"},
        {"file://" + root + "/x/", here + "/x"},
        {"file://" + root + "/x%5Cx2f..%5Cx2f..%5Cx2f..%5Cx2fusr%5Cx2fbin%5Cx2fid", ""},
        {"file://" + root + "/a%2541.html", ""},
        {"file://" + root + "/line%0Abreak.html", ""},
        {"file://" + root + "/entry.desktop", ""},
        {"file://" + root + "/script.html", ""},
        {"file://" + root + "/shell.html", ""},          // a link to a program
        {"file:///bin/sh", ""},                            // a program
        {"file://" + root + "/none.html", ""},           // no such file
        {"file://otherhost" + root + "/page%20one.html", ""},
        {"https://example.com/\n--version", ""},
        {"-help", ""},
        {"--version", ""},
        {"javascript:alert(1)", ""},
        {"/etc/passwd", ""},
        {"ftp://example.com", ""},
    };
    for (const Case &c : cases) {
        ConsoleCapture cap;
        launch(c.url);
        // An accepted URL is read back at once, which also removes its record, so the final check
        // after the loop sees only what a refused one might have started.
        if (!c.opens.empty())
            EXPECT_EQ(opened(), c.opens + "\n") << c.url;
        else
            EXPECT_TRUE(cap.contains(1, "Zun could not launch URL. err = -50")) << c.url;
    }
    // The refused started no opener (the last opened one was read above).
    EXPECT_EQ(opened(std::chrono::milliseconds(300)), "");
    // A number is no URL: nothing happens.
    ConsoleCapture cap;
    t_atom n;
    atom_setlong(&n, 5);
    object_method_typed(zun_object(), gensym("launchbrowser"), 1, &n, nullptr);
    EXPECT_EQ(cap.count(), 0u);
}

TEST_F(ZunLaunch, AReferencePageNotOnTheSearchPathIsSaidSo)
{
    ConsoleCapture cap;
    t_atom a;
    atom_setsym(&a, gensym("zc_nosuchpage"));
    object_method_typed(zun_object(), gensym("htmlref"), 1, &a, nullptr);
    // Compares the complete list of errors, so an extra line or a different order fails too. The
    // name is given without its extension; the command adds .html.
    EXPECT_EQ(cap.texts(1), (std::vector<std::string>{"Zun could not locate zc_nosuchpage.html",
                                                      "Please make sure that the html object ",
                                                      "reference is in the Zun search path."}));
    EXPECT_EQ(opened(std::chrono::milliseconds(300)), "");
}

// A page found on the search path goes as its resolved path, under the same
// checks as a file URL.
TEST_F(ZunLaunch, AReferencePageGoesToTheOpenerAsItsPath)
{
    char real[PATH_MAX];
    ASSERT_NE(realpath(root.c_str(), real), nullptr);
    std::ofstream(root + "/zc_page.html") << "<html></html>";
    std::ofstream(root + "/zc_script.html") << "#!/bin/sh\nid\n";
    short folder = 0;
    char leaf[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(root.c_str(), &folder, leaf), 0);
    // The search path is shared by the process, so the folder is taken off again at the end of the
    // test.
    path_addsearchpath(folder, 0);
    auto ref = [](const char *name) {
        t_atom a;
        atom_setsym(&a, gensym(name));
        object_method_typed(zun_object(), gensym("htmlref"), 1, &a, nullptr);
    };
    ref("zc_page");
    EXPECT_EQ(opened(), std::string(real) + "/zc_page.html\n");
    ConsoleCapture cap;
    // Being found on the search path does not exempt a page: this one begins like a script and is
    // refused with the same error as a file URL.
    ref("zc_script");
    EXPECT_TRUE(cap.contains(1, "Zun could not launch URL. err = -50")) << cap.last_text();
    EXPECT_EQ(opened(std::chrono::milliseconds(300)), "");
    path_remove(path_searchlist(), folder, 0);
}

} // namespace

// The clipboard: the kinds of text it tells apart, box counts, copied text,
// copy and paste of boxes and cords (plain and compressed), unreadable JSON,
// and opening a patcher (with its load-bang pass) or a text window from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console_capture.h"
#include "creation_standin.h"
#include "patcher_fixtures.h"
#include "relay_class.h"

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/binbuf.h"
#include "jpatcherlib/patcher/loadbang_queue.h"
#include "jpatcherlib/patcher/data/clipboard.h"
#include "jpatcherlib/graphics/images/jgraphics_image.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "core/kernel/seams/window_seam.h"
#include "seam_scope.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"

namespace {

// A clipboard object for one test, over an emptied clipboard.
class Clip {
public:
    // Clearing in the constructor means that a test sees only what it puts there itself. The
    // object is owned by this Clip and freed in the destructor, so a Clip is used as a local and
    // not copied.
    Clip() : m_clip((t_clipboard *)object_new(gensym("nobox"), gensym("clipboard"))) { clipboard_clear(m_clip); }
    ~Clip() { object_free(m_clip); }
    // The conversion lets a Clip be passed straight to the clipboard functions.
    operator t_clipboard *() const { return m_clip; }
    void put(const std::string &text)
    {
        // The length leaves out the terminating zero, which is why the size reported for a text
        // later equals its character count.
        EXPECT_EQ(clipboard_setdata(m_clip, (long)text.size(), CLIPBOARD_TYPE_TEXT, text.data()), 0);
    }

private:
    t_clipboard *m_clip;
};

} // namespace

TEST(Clipboard, KindsOfText)
{
    const std::string compressed_marker = "----------begin_zun5_patcher----------";
    // The key "boxes" makes JSON only inside an object: the same word in an array leaves the kind
    // undefined. Leading spaces do not hide an old-format text, and the compressed marker counts
    // even in the middle of a sentence. Every row is also plain text, whatever else it is.
    struct {
        std::string text;
        long kind;             // clipboard_gettypeoftext
        bool text_, binbuf, json, attributes;
    } cases[] = {
        {R"({ "boxes" : [ ] })", CLIPBOARD_TYPE_JSON, true, false, true, false},
        {R"({ "attributes" : { } })", CLIPBOARD_TYPE_JSON_ATTRIBUTES, true, false, false, true},
        {"hello", CLIPBOARD_TYPE_UNDEFINED, true, false, false, false},
        {"   #N vpatcher 10 10 200 200;", CLIPBOARD_TYPE_BINBUF, true, true, false, false},
        {"#P newex 10 10 50 196617 print;", CLIPBOARD_TYPE_BINBUF, true, true, false, false},
        {"zun v2;\r#P pop;", CLIPBOARD_TYPE_BINBUF, true, true, false, false},
        {"see " + compressed_marker + " here", CLIPBOARD_TYPE_JSON, true, false, true, false},
        {R"([ "boxes" ])", CLIPBOARD_TYPE_UNDEFINED, true, false, false, false},
    };
    Clip clip;
    for (auto &c : cases) {
        clip.put(c.text);
        EXPECT_EQ(clipboard_gettypeoftext(c.text.c_str()), c.kind) << c.text;
        EXPECT_EQ(clipboard_hasdatatype(clip, CLIPBOARD_TYPE_TEXT), c.text_) << c.text;
        EXPECT_EQ(clipboard_hasdatatype(clip, CLIPBOARD_TYPE_BINBUF), c.binbuf) << c.text;
        EXPECT_EQ(clipboard_hasdatatype(clip, CLIPBOARD_TYPE_JSON), c.json) << c.text;
        EXPECT_EQ(clipboard_hasdatatype(clip, CLIPBOARD_TYPE_JSON_ATTRIBUTES), c.attributes) << c.text;
        EXPECT_EQ(clipboard_hasdatatype(clip, CLIPBOARD_TYPE_IMAGE), 0);
        EXPECT_EQ(clipboard_getdatasize(clip, CLIPBOARD_TYPE_TEXT), (long)c.text.size());
    }
    clipboard_clear(clip);
    EXPECT_EQ(clipboard_hasdatatype(clip, CLIPBOARD_TYPE_TEXT), 0);
    t_handle h = sysmem_newhandle(0);
    // Reading from an empty clipboard fails, but the handle remains the caller's to free.
    EXPECT_NE(clipboard_getdata(clip, h, CLIPBOARD_TYPE_TEXT), 0);
    sysmem_freehandle(h);
    t_object *surface = nullptr;
    EXPECT_NE(clipboard_getimage(clip, &surface), 0) << "no picture on the clipboard";
}

TEST(Clipboard, BoxCounts)
{
    // The nested object inside the box must not be counted as another box.
    std::string one = R"({"boxes": [{"box": {"id": "obj-1", "nested": {"a": 1}}}], "lines": []})";
    std::string three = R"({"boxes": [{"box": {"id": "obj-1"}}, {"box": {"id": "obj-2"}}, {"box": {"id": "obj-3"}}]})";
    // The count tells none, one and several apart: three boxes give 2 in the JSON form and in the
    // old format alike. Window and connect lines are not boxes. A copycount line overrides the
    // count, so two newex lines after "copycount 1" give 1.
    struct {
        std::string text;
        long count;
    } cases[] = {
        {one, 1},
        {three, 2},
        {R"({"boxes": []})", 0},
        {"#P window setfont \"Sans Serif\" 9.;\r#P newex 10 10 50 196617 print;\r", 1},
        {"#P newex 1 1 1 1 a;\r#P newex 1 1 1 1 b;\r#P newex 1 1 1 1 c;\r#P connect 0 0 1 0;\r", 2},
        {"#P window clipboard copycount 1;\r#P newex 1 1 1 1 a;\r#P newex 1 1 1 1 b;\r", 1},
        {"hello", 0},
    };
    Clip clip;
    for (auto &c : cases) {
        clip.put(c.text);
        EXPECT_EQ(clipboard_objectcount(clip), c.count) << c.text;
    }
    // Compressed text is not unpacked for counting.
    t_dictionary *d = dictionary_from_json(three);
    ASSERT_EQ(clipboard_fromdictionary_compress(clip, d, 1), 0);
    EXPECT_EQ(clipboard_objectcount(clip), 0);
    // The kind is still JSON, so a count of 0 must not be taken to mean that there is nothing to
    // paste.
    EXPECT_EQ(clipboard_hasdatatype(clip, CLIPBOARD_TYPE_JSON), 1);
    object_free(d);
}

TEST(Clipboard, CopiedTextOfOldFormatText)
{
    Clip clip;
    // The words are quoted in the message but come back without their quotes.
    clip.put("#P window clipboard copytext \"some words\"\r#E\r");
    t_handle h = sysmem_newhandle(0);
    clipboard_getcopytext(clip, h);
    EXPECT_STREQ(*h, "some words");
    sysmem_freehandle(h);
}

TEST(Clipboard, CopyThenPasteMakesTheBoxesAndCordsAgainWithNewIds)
{
    Patcher p(patcher_json({testbox_json("obj-1", 0, 0), testbox_json("obj-2", 0, 40), testbox_json("obj-3", 80, 40)},
                           {cord_json("obj-1", 0, "obj-2", 0), cord_json("obj-1", 0, "obj-3", 0)}));
    // Both rounds paste into the same patcher, which grows from 3 boxes to 5 and then to 7. That
    // is why the list of earlier boxes is taken anew in each round.
    for (long compress : {0L, 1L}) {
        // Copy obj-1 and obj-2 with the cord between them.
        t_atom chosen[2];
        atom_setsym(chosen, gensym("obj-1"));
        atom_setsym(chosen + 1, gensym("obj-2"));
        t_dictionary *copy = dictionary_new();
        jpatcher_appendboxestodictionary(p, copy, 2, chosen);
        long n = 0;
        t_atom *lines = nullptr;
        // Only cords with both ends among the chosen boxes are returned. The one from obj-1 to
        // obj-3 is left out, so n is 1. The array is the caller's to free.
        jpatcher_getfullyconnectedlines(p, 2, chosen, &n, &lines);
        ASSERT_EQ(n, 1);
        jpatcher_appendlinestodictionary(p, copy, n, lines);
        sysmem_freeptr(lines);
        Clip clip;
        ASSERT_EQ(clipboard_fromdictionary_compress(clip, copy, compress), 0);
        // The copy can go before the paste, since the clipboard holds it as text.
        object_free(copy);

        std::vector<t_jbox *> before = jpatcher_boxvector(p);
        t_dictionary *pasted = nullptr;
        ASSERT_EQ(clipboard_todictionary(clip, &pasted), 0);
        ASSERT_NE(pasted, nullptr);
        jpatcher_pastefromdictionary(p, pasted);
        object_free(pasted);

        // Two new boxes with ids of their own, joined like the originals.
        std::vector<t_jbox *> made;
        for (t_jbox *box : jpatcher_boxvector(p))
            if (std::find(before.begin(), before.end(), box) == before.end())
                made.push_back(box);
        ASSERT_EQ(made.size(), 2u);
        // Ids are symbols, and equal names share one symbol, so comparing the pointers compares
        // the names.
        for (t_jbox *box : made)
            for (t_jbox *old : before)
                EXPECT_NE(box->b_id, old->b_id);
        // The order of the new boxes in the list is not assumed, so the cord may run either way
        // between them.
        EXPECT_TRUE(jpatcher_getpatchline(p, made[0], 0, made[1], 0) || jpatcher_getpatchline(p, made[1], 0, made[0], 0))
            << "compressed " << compress;
    }
}

TEST(Clipboard, UnreadableJsonIsReported)
{
    Clip clip;
    clip.put(R"({ "boxes" : [ { "box" : )");
    ConsoleCapture console;
    // A pointer that is not null shows that the failing call itself resets it.
    t_dictionary *d = (t_dictionary *)1;
    EXPECT_NE(clipboard_todictionary(clip, &d), 0);
    EXPECT_EQ(d, nullptr);
    EXPECT_TRUE(console.contains(1, "clipboard JSON conversion"));
    // A null result also comes back when a text window is opened, as the next test shows, so here
    // the console message is what marks the failure.
    EXPECT_EQ(clipboard_newfrom(clip), nullptr);
}

TEST(Clipboard, NewFromOpensAPatcherOrATextWindow)
{
    // Being static, the list can be used by the lambda below without a capture. It also outlives
    // the test, hence the clear.
    static std::vector<std::string> events;
    events.clear();
    // Starting from a copy of the current seam keeps its other hooks, and only the two that the
    // test watches are replaced.
    t_window_seam windows = window_seam();
    windows.nextuntitled = [] { return gensym("Untitled7"); };
    windows.opentext = [](t_symbol *title, const std::string &text) {
        events.push_back(std::string("text ") + title->s_name + " " + text);
    };
    SeamScope<t_window_seam> text_windows(window_seam_install, windows);
    testbox_class();

    Clip clip;
    clip.put(R"({"patcher": {"boxes": [{"box": {"zunclass": "zuntestbox", "id": "obj-1"}}], "lines": []}})");
    auto *p = (t_jpatcher *)clipboard_newfrom(clip);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(jpatcher_getcount(p), 1);
    // The pasted text gives no file version, so the 1 was filled in on opening.
    EXPECT_EQ(p->p_fileversion, 1);
    EXPECT_EQ(p->p_name, gensym("Untitled7"));
    // The new patcher counts as changed from the start, since it has not been saved anywhere.
    EXPECT_EQ(object_attr_getlong(p, gensym("dirty")), 1);
    EXPECT_TRUE(events.empty());
    object_free(p);

    events.clear();
    clip.put("just words");
    // Plain text makes no patcher, so the result is null although the call did its work: the
    // window's title and text appear in events.
    EXPECT_EQ(clipboard_newfrom(clip), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"text Untitled7 just words"}));
}

// What a user pastes as a new patcher runs like one that was opened: its
// load-bang pass reaches its objects once, and nothing of it stays queued
// for a later pass of the load-bang queue.
TEST(Clipboard, APastedPatcherRunsItsLoadBangOnce)
{
    creation_standin();
    relay_class();
    // The log is shared and may hold entries from earlier tests.
    relay_log().clear();
    Clip clip;
    clip.put(R"({"patcher": )" + patcher_json({newobj_json("obj-1", "zunrelay pasted")}) + "}");
    t_object *p = clipboard_newfrom(clip);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"pasted loadbang 1"}));
    EXPECT_EQ(loadbang_queuesize(), 0);
    // Running the queue once more is the real proof: an entry left behind would send a second
    // load-bang and the log would grow to 2.
    loadbang_dequeue();
    EXPECT_EQ(relay_log().size(), 1u);
    object_free(p);
}

TEST(Clipboard, OldFormatTextIsWrappedInANewPatcher)
{
    Clip clip;
    clip.put("#P newex 10 10 50 196617 print;\r");
    t_binbuf *b = binbuf_new();
    // It starts as 1 so that the 0 checked below must have been written by the call.
    long wrap = 1;
    ASSERT_EQ(clipboard_tobinbuf(clip, b, &wrap), 0);
    EXPECT_EQ(wrap, 0);
    t_handle h = sysmem_newhandle(0);
    long length = 0;
    binbuf_totext(b, h, &length);
    std::string text(*h, (size_t)length);
    // Neither this header nor "pop" is in the clipboard's text, so both were added around the
    // single box line.
    EXPECT_NE(text.find("vpatcher 100 100 700 500"), std::string::npos) << text;
    EXPECT_NE(text.find("pop"), std::string::npos) << text;
    sysmem_freehandle(h);
    binbuf_free(b);
}

namespace {

// A PNG of w x h pixels of one colour, as the drawing library writes it.
std::string png_of(long w, long h, t_jrgba colour)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h);
    for (long y = 0; y < h; y++)
        for (long x = 0; x < w; x++)
            jgraphics_image_surface_set_pixel(s, x, y, colour);
    void *data = nullptr;
    long size = 0;
    jgraphics_write_image_surface_to_filedata(s, JGRAPHICS_FILEFORMAT_PNG, &data, &size);
    jgraphics_surface_destroy(s);
    // The size is passed because PNG data holds zero bytes, at which a plain C string would end.
    // The library's block can be freed once the bytes are copied.
    std::string bytes((const char *)data, (size_t)size);
    sysmem_freeptr(data);
    return bytes;
}

} // namespace

TEST(Clipboard, PicturesArePngKeptUntilATextReplacesThem)
{
    Clip clip;
    std::string png = png_of(20, 10, {0, 0.5, 1, 1});
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(clipboard_setdata(clip, (long)png.size(), CLIPBOARD_TYPE_IMAGE, png.data()), 0);
    EXPECT_EQ(clipboard_hasdatatype(clip, CLIPBOARD_TYPE_IMAGE), 1);
    EXPECT_EQ(clipboard_hasdatatype(clip, CLIPBOARD_TYPE_TEXT), 0) << "the picture is the only content";
    EXPECT_EQ(clipboard_getdatasize(clip, CLIPBOARD_TYPE_IMAGE), (long)png.size());
    t_handle h = sysmem_newhandle(0);
    ASSERT_EQ(clipboard_getdata(clip, h, CLIPBOARD_TYPE_IMAGE), 0);
    EXPECT_EQ(std::string(*h, png.size()), png);
    sysmem_freehandle(h);
    t_object *surface = nullptr;
    ASSERT_EQ(clipboard_getimage(clip, &surface), 0);
    auto *s = (t_jsurface *)surface;
    EXPECT_EQ(jgraphics_image_surface_get_width(s), 20);
    EXPECT_EQ(jgraphics_image_surface_get_height(s), 10);
    t_jrgba c{};
    // (19, 9) is the last pixel of a 20 by 10 picture, so it would lie outside if width and height
    // were swapped.
    jgraphics_image_surface_get_pixel(s, 19, 9, &c);
    // With eight bits per channel 0.5 cannot be stored exactly: 127 or 128 out of 255 gives about
    // 0.498 or 0.502, which the tolerance allows.
    EXPECT_NEAR(c.green, 0.5, 0.01);
    EXPECT_NEAR(c.blue, 1, 0.01);
    jgraphics_surface_destroy(s);

    clip.put("text next");
    EXPECT_EQ(clipboard_hasdatatype(clip, CLIPBOARD_TYPE_IMAGE), 0) << "a text replaces the picture";

    // What is not a PNG, or claims a size beyond the bounds, is refused.
    std::string huge = png;
    // In a PNG the width follows the 8-byte signature and the 8 bytes of chunk length and type,
    // highest byte first. Changing byte 16 turns 20 into 0x7f000014, which is 2130706452.
    huge[16] = 0x7f;   // the header's width: about two thousand million pixels
    for (const std::string &bad : {std::string("GIF89a not a png"), huge}) {
        EXPECT_NE(clipboard_setdata(clip, (long)bad.size(), CLIPBOARD_TYPE_IMAGE, bad.data()), 0);
        // A refused picture must not empty the clipboard first, or the user would lose the earlier
        // content and gain nothing.
        EXPECT_EQ(clipboard_hasdatatype(clip, CLIPBOARD_TYPE_TEXT), 1) << "the text stays";
    }
    clipboard_clear(clip);
    EXPECT_NE(clipboard_getimage(clip, &surface), 0);
}

// The shell's small tables through the zun object's messages: the load font
// map replaced per font, the save map appended to, shortcuts found by their
// key (numbers as floats); and the "onecopy" class, whose file opening
// shows the patcher a window already shows rather than a second copy.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/settings/fontmap.h"
#include "core/shell/onecopy.h"
#include "core/shell/zun/zun.h"
#include "jpatcherlib/patcher/file/jpatcher_state.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "fresh_process.h"
#include "patcher_fixtures.h"
#include "test_folder.h"
#include "window_standin.h"

namespace {

// Sends the zun object a message written as text.
void send(const std::string &text)
{
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(atom_setparse(&ac, &av, text.c_str()), ERR_NONE);
    ASSERT_GT(ac, 0);
    typedmess(zun_object(), atom_getsym(av), ac - 1, av + 1);
    sysmem_freeptr(av);
}

} // namespace

TEST(FontMap, ALaterFontmapReplacesTheFontsEntryWhileSaveEntriesAccumulate)
{
    long mapped = -1;
    EXPECT_EQ(fontmap_getmapping(gensym("FontmapTestUnmapped"), &mapped), gensym("FontmapTestUnmapped"));
    EXPECT_EQ(mapped, 0);

    send("fontmap FontmapTestGeneva Arial");
    send("fontmap FontmapTestGeneva Helvetica");
    EXPECT_EQ(fontmap_getmapping(gensym("FontmapTestGeneva"), &mapped), gensym("Helvetica"));
    EXPECT_EQ(mapped, 1);
    send("genericfontmap FontmapTestSerif Times");
    EXPECT_EQ(fontmap_getmapping(gensym("FontmapTestSerif"), nullptr), gensym("Times"));

    send("savefontmap FontmapTestMonaco Courier");
    send("savefontmap FontmapTestMonaco Menlo");
    EXPECT_EQ(fontmap_getsavemapping(gensym("FontmapTestMonaco")), gensym("Courier"));   // the first answers
    send("genericsavefontmap FontmapTestSans Arial");
    EXPECT_EQ(fontmap_getsavemapping(gensym("FontmapTestSans")), gensym("Arial"));
    EXPECT_EQ(fontmap_getsavemapping(gensym("FontmapTestGeneva")), gensym("FontmapTestGeneva"));
}

// An old-format file's "window setfont" sets the font its later boxes take:
// a name of the load map by its replacement, "Sans Serif" by the patcher's
// default font, any other name as it is, its number then deciding.
TEST(FontMap, OldFormatSetfontGoesThroughTheLoadMap)
{
    send("fontmap FontmapTestChicago FontmapTestMapped");
    struct Case {
        const char *font;
        long boxfont;          // the box's own old font number
        const char *expected;
    } cases[] = {
        {"FontmapTestChicago", 3, "FontmapTestMapped"},
        {"Geneva", 0, "Geneva"},
        {"FontmapTestUnknown", 3, "Geneva"},   // no number: the box's number decides
    };
    for (const Case &c : cases) {
        Patcher p;
        t_atom av[3];
        atom_setsym(av, gensym("setfont"));
        atom_setsym(av + 1, gensym(c.font));
        atom_setfloat(av + 2, 10);
        typedmess((t_object *)p.get(), gensym("window"), 3, av);
        double size = 0;
        t_symbol *name = nullptr;
        jpatcher_getboxfont(p, c.boxfont, &size, &name);
        EXPECT_EQ(name, gensym(c.expected)) << c.font;
        EXPECT_GT(size, 0) << c.font;
    }
    Patcher p;
    t_atom av[2];
    atom_setsym(av, gensym("setfont"));
    atom_setsym(av + 1, gensym("Sans Serif"));
    typedmess((t_object *)p.get(), gensym("window"), 2, av);
    t_symbol *name = nullptr;
    jpatcher_getboxfont(p, 0, nullptr, &name);
    EXPECT_EQ(name, jpatcher_get_default_fontname(p));
}

TEST(Shortcut, KeysAreFoundByTheTextsFirstAtom)
{
    t_symbol *found = nullptr;
    send("shortcut 98765");   // a key alone does nothing
    EXPECT_EQ(shortcut_interrogate("98765", &found), 0);

    send("shortcut 5 open foo");
    send("shortcut 5 second entry");
    send("shortcut shortcuttest_key close");
    struct Case {
        const char *text;
        long result;
        const char *found;
    };
    const Case cases[] = {
        {"5", 1, "open foo"},
        {"5.0 and more", 1, "open foo"},
        {"shortcuttest_key", 1, "close"},
        {"6", 0, nullptr},
        {"", 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        found = nullptr;
        EXPECT_EQ(shortcut_interrogate(c.text, &found), c.result);
        if (c.found) {
            EXPECT_EQ(found, gensym(c.found));
        }
    }
}

class OneCopy : public TestFolder {};

TEST_F(OneCopy, TheClassIsFiledAndAFileOpensOnceWhileItIsShown)
{
    EXPECT_NE(class_findbyname(gensym("box"), gensym("onecopy")), nullptr);
    t_object *o = onecopy_new();
    ASSERT_NE(o, nullptr);
    object_free(o);

    std::ofstream(root + "/onecopytest.zunpat") << R"({"patcher": {"rect": [10, 10, 200, 200], "boxes": [], "lines": []}})";
    EXPECT_EQ(onecopy_fileload("nosuchfile.zunpat", rootid), nullptr);
    // Which file a window shows is asked of the window class, which lasts.
    expect_in_fresh_process([this] {
        WindowStandIn windows;
        ASSERT_TRUE(windows.ours());
        void *first = onecopy_fileload("onecopytest.zunpat", rootid);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(object_classname(first), gensym("jpatcher"));
        void *again = onecopy_fileload("onecopytest.zunpat", rootid);   // not shown: a second copy
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again, first);
        object_free(again);
        windows.show((t_object *)first);
        EXPECT_EQ(onecopy_fileload("onecopytest.zunpat", rootid), first);
        object_free(first);
    });
}

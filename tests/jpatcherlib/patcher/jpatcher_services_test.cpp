// The patcher's small services: the last cord's colour, the permissions the
// view asks for, titles, descriptions and help names, scripted selection
// without a view, and enabling objects.
#include <gtest/gtest.h>

#include <cstring>

#include "patcher_fixtures.h"
#include "core/kernel/messages/atom.h"
#include "jpatcherlib/patcher/jpatcher_build.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_services.h"

namespace {

t_jbox *box(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

// Compares exactly, without tolerance, so an expected colour has to come from the same literals or
// the same calls as the one under test.
bool same(const t_jrgba &a, const t_jrgba &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

TEST(PatcherServices, LcolorColoursTheLastCordByIndex)
{
    Patcher empty(patcher_json({testbox_json("a", 0, 0)}));
    jpatcher_lcolor(empty, 1);   // no cord made yet: nothing happens

    Patcher p(patcher_json({testbox_json("a", 0, 0), testbox_json("b", 0, 50)}));
    jpatcher_connectobj(p, box(p, "a"), 0, box(p, "b"), 0, 0, 0);
    ASSERT_NE(p.get()->p_lastline, nullptr);
    // plcolor starts as the colour that each case puts on the cord, so if the default look-up
    // leaves it alone, indexes 0 and -4 expect an unchanged cord.
    t_jrgba palette3 = {0, 0, 0, 1}, plcolor = {0.25, 0.5, 0.75, 1};
    set_jrgba_from_boxcolor_index(3, &palette3);
    jpatcher_getdefaultcolor(p, gensym("default_plcolor"), &plcolor);
    struct Case {
        long index;
        t_jrgba expected;
    };
    const Case cases[] = {{1, {0.6667, 0.6667, 0.6667, 1}}, {3, palette3}, {0, plcolor}, {-4, plcolor}};
    for (const Case &c : cases) {
        // Reset for each case, so that a colour left by the case before cannot pass for this one's
        // result.
        p.get()->p_lastline->pl_color = {0.25, 0.5, 0.75, 1};
        jpatcher_lcolor(p, c.index);
        EXPECT_TRUE(same(p.get()->p_lastline->pl_color, c.expected)) << c.index;
    }
}

TEST(PatcherServices, ASubpatcherOfAnUnsavedPatcherCannotSaveUntilTheTopHasAFile)
{
    Patcher top, sub;
    Patcher holders(patcher_json({testbox_json("s", 0, 0)}));
    // Nests sub by hand: its p_box is box "s", whose b_patcher is redirected to top, so the way up
    // runs sub, "s", top.
    sub.get()->p_box = box(holders, "s");
    box(holders, "s")->b_patcher = top;
    EXPECT_EQ(jpatcher_save_disabled(top), 0);
    EXPECT_EQ(jpatcher_save_disabled(sub), 1);
    // Only top gets a file name; the answer for sub changes from 1 to 0 through its parent.
    top.get()->p_filename = gensym("top.zunpat");
    EXPECT_EQ(jpatcher_save_disabled(sub), 0);
    sub.get()->p_noedit = 1;
    EXPECT_EQ(jpatcher_save_disabled(sub), 1);
    EXPECT_EQ(jpatcher_saveas_disabled(sub), 0);
    sub.get()->p_fromargs = 1;
    EXPECT_EQ(jpatcher_saveas_disabled(sub), 1);
    // Locals are destroyed in reverse order, so holders and its box go before sub, which must not
    // keep a pointer to that box.
    sub.get()->p_box = nullptr;
}

TEST(PatcherServices, TitlesAndHelpNamesOfATopPatcher)
{
    Patcher p;
    // Starts at 9 so that the later check for 0 shows the call wrote it.
    char flag = 9;
    char help[512];
    jpatcher_helpname(p, help);
    EXPECT_STREQ(help, "patcher");
    EXPECT_EQ(jpatcher_get_windowtitle(p, &flag), gensym(""));
    EXPECT_EQ(flag, 0);
    p.get()->p_name = gensym("synth.zunpat");
    jpatcher_helpname(p, help);
    EXPECT_STREQ(help, "synth");
    EXPECT_EQ(jpatcher_get_windowtitle(p, &flag), gensym("synth.zunpat"));
    // A title wins over the name, and the flag turns 1.
    p.get()->p_title = gensym("Mixer");
    EXPECT_EQ(jpatcher_get_windowtitle(p, &flag), gensym("Mixer"));
    EXPECT_EQ(flag, 1);
    char text[64] = "x";
    jpatcher_getdescription(p, text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST(PatcherServices, SelectboxWithoutAViewWaitsForOne)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0)}));
    ASSERT_EQ(p.get()->p_vismessages, nullptr);
    t_atom a;
    atom_setsym(&a, gensym("a"));
    typedmess((t_object *)p.get(), gensym("selectbox"), 1, &a);
    EXPECT_NE(p.get()->p_vismessages, nullptr);
    // An id that no box has leaves nothing waiting; this needs a fresh patcher, as p_vismessages
    // of p is already set.
    atom_setsym(&a, gensym("nobox"));
    Patcher q(patcher_json({testbox_json("a", 0, 0)}));
    typedmess((t_object *)q.get(), gensym("selectbox"), 1, &a);
    EXPECT_EQ(q.get()->p_vismessages, nullptr);
}

} // namespace

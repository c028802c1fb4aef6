// The patcher record and building a patcher from its dictionary: creation
// forms, member lists, messages flowing through the cords of a built
// patcher in inlet order, freeing in order, placeholders, pasting, and the
// "connect" and "fasten" messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "console_capture.h"
#include "patcher_fixtures.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "core/kernel/containers/dictionary_runtime.h"

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "jpatcherlib/patcher/box/jbox_internal.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/patcher.h"
#include "jpatcherlib/patcher/drawing_seam.h"
#include "seam_scope.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"
#include "jpatcherlib/patcher/loadbang_queue.h"

namespace {

// The id is text in which a number follows the first four characters, so the digits start at
// s_name + 4. stol throws when no digits stand there, which fails the test that asked.
long patcher_number(t_jpatcher *p)
{
    return std::stol(jpatcher_get_patcherid(p)->s_name + 4);
}

// The lookup goes by symbol, so the id is interned first; an id is matched by identity of the
// symbol, not by comparing text.
t_jbox *box(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

// Names the boxes that logged an "int", in order of arrival; a box reached twice appears twice.
// Other events, such as the "bang" sent to a source box, are skipped, so what is left is the
// delivery order.
std::vector<std::string> ints_received()
{
    std::vector<std::string> out;
    for (const TestEvent &e : testbox_log())
        if (e.what == "int")
            out.push_back(e.box);
    return out;
}

} // namespace

TEST(Patcher, EmptyPatcherIsLockedWithTheDefaultWindowAndQueuedForItsLoadBang)
{
    // The queue is shared by the whole program, so patchers queued by earlier tests would be
    // counted below. After clearing, the size of 2 comes from first and second alone.
    loadbang_clearqueue();
    Patcher first, second;
    t_rect r{};
    jpatcher_get_rect(first, &r);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 480);
    EXPECT_EQ(object_attr_getlong(first.get(), gensym("locked")), 1);
    EXPECT_EQ(loadbang_queuesize(), 2);
    EXPECT_EQ(patcher_number(second), patcher_number(first) + 1);
    EXPECT_EQ(jpatcher_frompatcherid(jpatcher_get_patcherid(first)), first.get());

    // Building re-applies the defaults and so takes a second number.
    Patcher built("{}");
    // With first numbered n, second is n + 1, built takes n + 2 and then n + 3, and after gets n +
    // 4. So built ends one below after and two above second.
    Patcher after;
    EXPECT_EQ(patcher_number(after), patcher_number(built) + 1);
    EXPECT_EQ(patcher_number(built), patcher_number(second) + 2);
}

TEST(Patcher, OldFormatArgumentsMakeTheWindowAndStayBeingBuiltUntilPopped)
{
    t_symbol *poundp = gensym("#P");
    // Kept to compare after the pop: making an old-format patcher binds "#P" to it, and popping
    // has to put back whatever was bound before, null included.
    t_object *before = poundp->s_thing;
    t_atom av[4];
    atom_setlong(av, 10);
    atom_setlong(av + 1, 20);
    atom_setlong(av + 2, 300);
    atom_setlong(av + 3, 200);
    // Four integers in place of a dictionary select the old format; they are the window's x, y,
    // width and height.
    auto *p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 4, av);
    ASSERT_NE(p, nullptr);
    t_rect r{};
    jpatcher_get_rect(p, &r);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.width, 300);
    EXPECT_EQ(r.height, 226);   // the toolbar's height is added
    EXPECT_EQ(poundp->s_thing, (t_object *)p);
    EXPECT_EQ(object_attr_getlong(p, gensym("importing")), 1);
    // The pop ends the building: it restores "#P" and turns "importing" off. The 0 asks for no
    // view. It comes before object_free so that "#P" is not left pointing at a freed patcher.
    jpatcher_pop(p, 0);
    EXPECT_EQ(poundp->s_thing, before);
    EXPECT_EQ(object_attr_getlong(p, gensym("importing")), 0);
    object_free(p);
}

TEST(Patcher, KeepsTheLockItIsHandedForItsNewViews)
{
    struct Case {
        const char *what;
        std::string json;   // empty: old-format arguments
        long argument;      // the old format's fifth argument, -1 for none
        long locked;
    } cases[] = {
        {"a file without one", "{}", -1, 1},
        {"a file unlocked", R"({"locked": 0})", -1, 0},
        {"a file locked", R"({"locked": 1})", -1, 1},
        {"old-format unlocked", "", 0, 0},
        {"old-format without one", "", -1, 1},
    };
    for (const Case &c : cases) {
        t_jpatcher *p = nullptr;
        // An empty json selects the old-format branch below. In the dictionary cases argument
        // plays no part, and made is freed at the end of this block, before the next case.
        if (!c.json.empty()) {
            Patcher made(c.json);
            EXPECT_EQ(jpatcher_get_locked(made), c.locked) << c.what;
            continue;
        }
        t_atom av[5];
        for (int i = 0; i < 4; i++)
            atom_setlong(av + i, 100);
        atom_setlong(av + 4, c.argument);
        // Five atoms are filled each time and the count decides whether the fifth is seen: an
        // argument of -1 passes 4, while 0 passes 5 and so arrives as an explicit "unlocked".
        p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), c.argument < 0 ? 4 : 5, av);
        ASSERT_NE(p, nullptr) << c.what;
        // Without the pop "#P" would still be bound to this patcher when the next case makes its
        // own.
        jpatcher_pop(p, 0);
        EXPECT_EQ(jpatcher_get_locked(p), c.locked) << c.what;
        object_free(p);
    }
}

// The kernel's vpatcher makes a patcher of this library when none waits.
TEST(Patcher, VpatcherMakesAPatcherWhoseHeightTakesInItsToolbar)
{
    // The numbers are left, top, right and bottom: 10, 20, 110, 220 gives a width of 110 - 10 =
    // 100 and a height of 220 - 20 = 200, to which the toolbar is added.
    auto *made = static_cast<t_object *>(vpatcher_new(10, 20, 110, 220));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ispatcher(made), 1);
    EXPECT_EQ(isnewex(made), 0);
    double rect[4] = {};
    object_attr_getdouble_array(made, gensym("rect"), 4, rect);
    // Read from the patcher itself, so the expected height follows the toolbar's instead of
    // repeating a number.
    double toolbar = object_attr_getfloat(made, gensym("toolbarheight"));
    EXPECT_EQ(std::vector<double>(rect, rect + 4), (std::vector<double>{10, 20, 100, 200 + toolbar}));
    object_free(made);
}

TEST(Patcher, BoxesLinkAtTheBackAndViewsInTheOrderMade)
{
    Patcher p(patcher_json({testbox_json("obj-1", 0, 0), testbox_json("obj-2", 0, 0), testbox_json("obj-3", 0, 0)}));
    // The file lists the front box first; each new box goes to the back.
    std::vector<std::string> order;
    // The walk runs from the back box to the front one, which turns the file's order round.
    for (t_jbox *b = jpatcher_getfirstobject(p); b; b = jbox_get_nextobject(b))
        order.push_back(box_id(b));
    EXPECT_EQ(order, (std::vector<std::string>{"obj-3", "obj-2", "obj-1"}));
    // a is made before b and has to stay the first view once b is linked as well.
    RecordingView a(p), b(p);
    EXPECT_EQ(jpatcher_get_firstview(p), a.object());
    jpatcher_unlinkbox(p, nullptr);   // not there: nothing changes
    EXPECT_EQ(jpatcher_getcount(p), 3);
}

// An outlet sends to the inlets rightmost first; at exactly the same x the
// lower box first; inlets less than a unit apart keep the order they were
// connected in.
TEST(Patcher, ABuiltPatcherDeliversThroughItsCordsInInletOrder)
{
    struct Case {
        const char *name;
        std::vector<std::pair<double, double>> places;   // x, y of the receiving boxes r1, r2, r3
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"rightmost first", {{10, 100}, {50, 100}, {30, 100}}, {"r2", "r3", "r1"}},
        {"same x: lower first", {{40, 100}, {40, 160}, {40, 130}}, {"r2", "r3", "r1"}},
        {"under a unit apart: as connected", {{10, 100}, {10.5, 100}, {10.25, 100}}, {"r3", "r2", "r1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // src is the sender, and the receivers are named r1 to r3 by their place in the case. The
        // cords are listed in that same order; the last case expects r3, r2, r1, so there the cord
        // listed last delivers first.
        std::vector<std::string> boxes{testbox_json("src", 0, 0)}, lines;
        for (size_t i = 0; i < c.places.size(); i++) {
            std::string id = "r" + std::to_string(i + 1);
            boxes.push_back(testbox_json(id, c.places[i].first, c.places[i].second));
            lines.push_back(cord_json("src", 0, id, 0));
        }
        Patcher p(patcher_json(boxes, lines));
        // Checked before the bang, so that a cord that was not made is not mistaken for a wrong
        // delivery order.
        ASSERT_EQ(linklist_getsize(p.get()->p_lines), 3);
        // Building a patcher can log events too; clearing leaves what the bang causes.
        testbox_log().clear();
        object_method(box(p, "src"), gensym("bang"));
        EXPECT_EQ(ints_received(), c.expected);
    }
}

TEST(Patcher, MessagesReachTheInletTheCordNames)
{
    // a has one inlet and two outlets, b three inlets and one outlet. The cord's inlet 2, counted
    // from 0, is therefore b's last, and a delivery that lost the number would show as inlet 0.
    Patcher p(patcher_json({testbox_json("a", 0, 0, 1, 2), testbox_json("b", 0, 50, 3, 1)},
                           {cord_json("a", 0, "b", 2)}));
    testbox_log().clear();
    object_method(box(p, "a"), gensym("int"), (long)7);
    // a logs the 7 it was sent and b logs the 7 that came through the cord, hence two events with
    // b's at index 1.
    ASSERT_EQ(testbox_log().size(), 2u);
    EXPECT_EQ(testbox_log()[1].box, "b");
    EXPECT_EQ(testbox_log()[1].inlet, 2);
    EXPECT_EQ(testbox_log()[1].value, 7);
}

TEST(Patcher, FreeingDisconnectsEveryCordOnceBeforeAnyBoxGoes)
{
    // The counts after freeing are compared with these and not with zero, because objects made
    // elsewhere may still be alive.
    long boxes = jbox_instances(), cords = jpatchline_instances(), patchers = jpatcher_instances();
    Patcher p(patcher_json({testbox_json("a", 0, 0), testbox_json("b", 50, 50), testbox_json("c", 100, 50)},
                           {cord_json("a", 0, "b", 0), cord_json("a", 0, "c", 0), cord_json("b", 0, "c", 0)}));
    EXPECT_EQ(jbox_instances(), boxes + 3);
    EXPECT_EQ(jpatchline_instances(), cords + 3);
    // The events of building go, so that what is counted below comes from the freeing.
    testbox_log().clear();
    p.free();
    long disconnects = 0;
    // Starts past the end of the log, so a disconnect passes as long as no box has been freed. If
    // the first "freed" stands at index 6, updates at 0 to 5 pass and one at 7 fails, since 7 is
    // not below 6.
    size_t firstfree = testbox_log().size();
    for (size_t i = 0; i < testbox_log().size(); i++) {
        const TestEvent &e = testbox_log()[i];
        // In an "update" event the inlet field holds 0 when a cord goes away, which sets a
        // disconnect apart from other updates.
        if (e.what == "update" && e.inlet == 0) {
            disconnects++;
            EXPECT_LT(i, firstfree) << "a cord went after a box";
        }
        if (e.what == "freed")
            firstfree = std::min(firstfree, i);
    }
    EXPECT_EQ(disconnects, 6);   // each cord tells both its ends, once
    EXPECT_EQ(jbox_instances(), boxes);
    EXPECT_EQ(jpatchline_instances(), cords);
    EXPECT_EQ(jpatcher_instances(), patchers);
}

TEST(Patcher, AMissingClassLeavesAPlaceholderWithTheErrorAndGrowsItsPorts)
{
    // Opened before the patcher is built, because the error is posted during the building.
    ConsoleCapture cap;
    // The box gives a position without a size, so the rectangle expected below takes 30, 40 from
    // here and the placeholder's own 100 by 20.
    Patcher p(patcher_json(
        {R"({"box": {"zunclass": "nosuchthing", "id": "obj-7", "patching_position": [30, 40], "mood": "blue"}})",
         testbox_json("src", 0, 0)},
        {cord_json("src", 0, "obj-7", 3)}));
    t_jbox *b = box(p, "obj-7");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(jbox_get_bogus(b), 1);
    EXPECT_EQ(object_classname(b), gensym("juibogus"));
    t_rect r{};
    jbox_get_patching_rect(b, &r);
    EXPECT_EQ((std::vector<double>{r.x, r.y, r.width, r.height}), (std::vector<double>{30, 40, 100, 20}));
    // An assertion that stops the test, since the next line takes the first captured error by
    // index.
    ASSERT_TRUE(cap.contains(1, "nosuchthing: no such object"));
    EXPECT_EQ(cap.lines(1)[0].object, (t_object *)b);
    EXPECT_EQ(object_attr_getsym(b, gensym("realclass")), gensym("nosuchthing"));
    EXPECT_EQ(object_attr_getsym(b, gensym("mood")), gensym("blue"));   // kept to be saved back
    EXPECT_GE(jbox_numinlets(b), 4);   // the cord to inlet 3 made it grow
    EXPECT_NE(jpatcher_getfirstline(p), nullptr);
}

// A port number from a file never makes a placeholder build millions of ports.
TEST(Patcher, APlaceholderDoesNotGrowBeyondAnyReasonablePortCount)
{
    ConsoleCapture cap;
    // The port number fits a 32-bit integer, so it arrives as written and has to be turned down
    // for its size. The cord is then refused with an error, not moved to some lower inlet.
    Patcher p(patcher_json({R"({"box": {"zunclass": "nosuchthing", "id": "obj-7", "patching_rect": [0, 0, 50, 20]}})",
                            testbox_json("src", 0, 0)},
                           {cord_json("src", 0, "obj-7", 2000000000)}));
    t_jbox *b = box(p, "obj-7");
    ASSERT_NE(b, nullptr);
    // A loose bound: the exact number of inlets a placeholder starts with is not fixed here.
    EXPECT_LT(jbox_numinlets(b), 10);
    EXPECT_EQ(jpatcher_getfirstline(p), nullptr);
    EXPECT_TRUE(cap.contains(1, "jpatchline_new: index out of range"));
}

TEST(Patcher, PastingIntoItsOwnPatcherRemapsTheIdsAndTheCordsJoinTheCopies)
{
    // The same content builds the patcher and is pasted into it, so both pasted ids are already
    // taken: obj-1 becomes obj-3 and obj-2 becomes obj-4.
    std::string content = patcher_json({testbox_json("obj-1", 10, 10), testbox_json("obj-2", 10, 60)},
                                       {cord_json("obj-1", 0, "obj-2", 0), cord_json("obj-2", 0, "obj-2", 0)});
    Patcher p(content);
    t_dictionary *paste = dictionary_from_json(content);
    jpatcher_pastefromdictionary(p, paste);
    // The paste leaves the dictionary with its caller, who frees it; the copies are examined after
    // that and cannot depend on it.
    object_free(paste);
    ASSERT_EQ(jpatcher_getcount(p), 4);
    t_jbox *copy1 = box(p, "obj-3"), *copy2 = box(p, "obj-4");
    ASSERT_NE(copy1, nullptr);
    ASSERT_NE(copy2, nullptr);
    EXPECT_NE(jpatcher_getpatchline(p, copy1, 0, copy2, 0), nullptr);
    EXPECT_NE(jpatcher_getpatchline(p, copy2, 0, copy2, 0), nullptr);   // a copy's cord to itself
    // A cord whose source was remapped but whose destination was not would run from the copy to
    // the original obj-2.
    EXPECT_EQ(jpatcher_getpatchline(p, copy1, 0, box(p, "obj-2"), 0), nullptr);
    EXPECT_EQ(linklist_getsize(p.get()->p_lines), 4);
    EXPECT_EQ(p.get()->p_namechanges, nullptr);   // the log lived only for the paste
}

// A document's elements are read where they stand; elements that a reader
// has made dictionaries already are read as dictionaries. Both make the same
// patcher, with the same console lines, from elements of every shape: a box
// under "box", an element that is the box itself, a "box" that is no
// dictionary, a class that cannot be made, a number, and cords with and
// without their "patchline".
TEST(Patcher, ElementsReadWhereTheyStandBuildWhatElementsMadeDictionariesBuild)
{
    // Six box elements give five boxes, as the bare 3 makes none. The six line elements name four
    // different pairs of boxes: 1 to 2, 2 to 3, 3 to 5 and 1 to 4.
    const std::string content = patcher_json(
        {testbox_json("obj-1", 10, 10),
         R"({"zunclass": "zuntestbox", "id": "obj-2", "patching_rect": [10.0, 40.0, 100.0, 22.0], "numinlets": 1, "numoutlets": 1})",
         R"({"box": 5, "zunclass": "zuntestbox", "id": "obj-3", "patching_rect": [10.0, 70.0, 100.0, 22.0], "numinlets": 1, "numoutlets": 1})",
         R"({"box": {"zunclass": "nosuchthing", "id": "obj-4", "patching_position": [30, 100], "mood": "blue"}})", "3",
         testbox_json("obj-5", 10, 130, 1, 1, R"(, "varname": "last", "hint": "the end")")},
        {cord_json("obj-1", 0, "obj-2", 0), R"({"other": {"source": ["obj-2", 0], "destination": ["obj-3", 0]}})",
         cord_json("obj-2", 0, "obj-3", 0, R"(, "hidden": 1)"), cord_json("obj-3", 0, "obj-5", 0), "7",
         cord_json("obj-1", 0, "obj-4", 2)});
    struct Built {
        std::string saved;
        std::vector<std::string> console;
        long boxes, lines;
    };
    // Builds a patcher from a fresh copy of the content and returns what can be compared: the
    // saved text, the console lines and the counts. made_first decides whether the elements are
    // turned into dictionaries before the patcher reads them.
    auto build = [&](bool made_first) {
        t_dictionary *d = dictionary_from_json(content);
        for (const char *list : {"boxes", "lines"}) {
            t_symbol *key = gensym(list);
            t_symbol *entry = gensym(list[0] == 'b' ? "box" : "patchline");
            for (long i = 0; i < dictionary_elementcount(d, key); i++) {
                // Called for its effect on d: once asked for as a dictionary, the element is one
                // from then on. The result is not needed.
                if (made_first)
                    dictionary_elementdictionary(d, key, i);
                // An entry can be found this way only while the element has not been made a
                // dictionary. Element 0 of each list has the entry asked for, so a null there
                // tells how it is read and not that the entry is absent.
                if (i == 0) {   // which way the elements are read
                    EXPECT_EQ(dictionary_elemententry(d, key, i, entry) != nullptr, !made_first) << list;
                }
            }
        }
        // Opened after the preparation above, so it holds the lines of the building. They are
        // copied into out before the patcher is saved, which keeps lines from saving out of the
        // comparison.
        ConsoleCapture cap;
        t_atom arg;
        atom_setobj(&arg, d);
        auto *p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &arg);
        // The patcher is saved after its source is gone, so the saved text shows what it kept for
        // itself.
        object_free(d);
        Built out{"", cap.texts(), 0, 0};
        EXPECT_NE(p, nullptr);
        if (!p)
            return out;
        t_dictionary *saved = dictionary_new();
        jpatcher_appendtodictionary(p, saved);
        t_handle h = nullptr;
        EXPECT_EQ(dictionary_serializeblob(saved, &h), 0);
        out.saved = h ? *h : "";
        sysmem_freehandle(h);
        object_free(saved);
        out.boxes = jpatcher_getcount(p);
        out.lines = linklist_getsize(p->p_lines);
        object_free(p);
        return out;
    };
    // The content names "zuntestbox", so that class is set up before the first build; otherwise
    // the two builds might not start alike.
    testbox_class();
    const Built in_place = build(false), made = build(true);
    EXPECT_EQ(in_place.boxes, 5);   // "box": 5 leaves the element itself the box
    EXPECT_EQ(in_place.lines, 4);
    // Guards the comparison below, which two empty lists would also pass. The class missing for
    // obj-4 gives at least one line.
    EXPECT_FALSE(in_place.console.empty());
    EXPECT_EQ(in_place.boxes, made.boxes);
    EXPECT_EQ(in_place.lines, made.lines);
    EXPECT_EQ(in_place.console, made.console);
    EXPECT_FALSE(in_place.saved.empty());
    EXPECT_EQ(in_place.saved, made.saved);
}

TEST(Patcher, SettingsComeFromTheDictionary)
{
    t_drawing_seam drawing = drawing_seam();
    // A fixed ratio keeps the expected font size independent of the fonts installed on the
    // machine.
    drawing.font_heightratio = [](t_symbol *, double, double *ratio) {
        *ratio = 1.25;
        return true;
    };
    SeamScope<t_drawing_seam> fonts(drawing_seam_install, drawing);
    struct Case {
        const char *settings;
        double fontsize;
        std::vector<double> rect;
    };
    // Without a "fileversion" the size 12 is converted: 12 * 1.3333 / 1.25 = 12.8; with version 1
    // it stays 12. "openrect" replaces the origin or the size only when both numbers of that pair
    // are nonzero: [0, 50, 400, 300] changes the size alone, and [70, 50, 0, 300] the origin
    // alone.
    const Case cases[] = {
        {R"("default_fontsize": 12, "rect": [5, 6, 300, 200])", 12 * 1.333333333333 / 1.25, {5, 6, 300, 200}},
        {R"("fileversion": 1, "default_fontsize": 12)", 12, {0, 0, 640, 480}},
        {R"("rect": [5, 6, 300, 200], "openrect": [0, 0, 400, 300])", 12, {5, 6, 400, 300}},
        {R"("rect": [5, 6, 300, 200], "openrect": [0, 50, 400, 300])", 12, {5, 6, 400, 300}},
        {R"("rect": [5, 6, 300, 200], "openrect": [70, 50, 0, 300])", 12, {70, 50, 300, 200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.settings);
        Patcher p(std::string("{") + c.settings + "}");
        EXPECT_NEAR(jpatcher_get_default_fontsize(p), c.fontsize, 1e-4);
        t_rect r{};
        jpatcher_get_rect(p, &r);
        EXPECT_EQ((std::vector<double>{r.x, r.y, r.width, r.height}), c.rect);
        // Holds for the cases without a "fileversion" too: once read, a patcher counts as version
        // 1, so its font size is not converted again.
        EXPECT_EQ(object_attr_getlong(p.get(), gensym("fileversion")), 1);
    }
    Patcher named(R"({"name": "synth", "title": "Synth", "gridsize": [8, 9], "arguments": [5, "x"]})");
    EXPECT_EQ(jpatcher_get_name(named), gensym("synth"));
    EXPECT_EQ(jpatcher_get_title(named), gensym("Synth"));
    EXPECT_EQ(named.get()->p_gridsize.width, 8);
    long ac = 0;
    t_atom *av = nullptr;
    // With a null av the getter allocates the atoms, and the caller has to free them.
    ASSERT_EQ(object_attr_getvalueof((t_object *)named.get(), gensym("arguments"), &ac, &av), ERR_NONE);
    EXPECT_EQ(ac, 2);
    sysmem_freeptr(av);
}

TEST(Patcher, ConnectMakesOneCordWithItsColourAndHiddenFlag)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0), testbox_json("b", 0, 50)}));
    t_jpatcher *x = p;
    auto connect = [&](std::vector<long> args) {
        std::vector<t_atom> av(args.size());
        for (size_t i = 0; i < args.size(); i++)
            atom_setlong(&av[i], (t_atom_long)args[i]);
        // Cleared before each message, so a cord left from an earlier call cannot pass for a new
        // one: a null afterwards means that nothing was connected.
        x->p_lastline = nullptr;
        t_err err = object_method_typed(x, gensym("connect"), (long)av.size(), av.data(), nullptr);
        return std::make_pair(err == ERR_NONE ? (long)(t_ptr_int)0 : -1L, x->p_lastline);
    };
    x->p_hidenewobjects = 1;
    auto made = connect({0, 0, 1, 0});
    ASSERT_NE(made.second, nullptr);
    EXPECT_EQ(jpatchline_get_hidden(made.second), 1);
    x->p_hidenewobjects = 0;
    // The ends are the ones of the cord just made, given as boxes instead of indices.
    EXPECT_EQ(jpatcher_connectobj(x, jpatcher_getnthobject(x, 0), 0, jpatcher_getnthobject(x, 1), 0, 0, 0), -1)
        << "the same cord twice";
    // Freed so that the next "connect" between the same ends is not refused as a duplicate.
    object_free(made.second);

    // A fifth argument of -1 hides the cord by itself; p_hidenewobjects is 0 by now.
    made = connect({0, 0, 1, 0, -1});
    ASSERT_NE(made.second, nullptr);
    EXPECT_EQ(jpatchline_get_hidden(made.second), 1);
    object_free(made.second);

    made = connect({0, 0, 1, 0, 3});
    ASSERT_NE(made.second, nullptr);
    t_jrgba c{}, expected{};
    jpatchline_get_color(made.second, &c);
    set_jrgba_from_boxcolor_index(2, &expected);   // palette entry 2, counted from 1
    EXPECT_EQ((std::vector<double>{c.red, c.green, c.blue}),
              (std::vector<double>{expected.red, expected.green, expected.blue}));
    // A value written out here, about 0.612, since the comparison above takes both sides from the
    // same palette.
    EXPECT_NEAR(c.green, 156 / 255.0, 1e-6);
    EXPECT_EQ(jpatchline_get_hidden(made.second), 0);
    object_free(made.second);

    ConsoleCapture cap;
    t_atom bad[4];
    atom_setsym(bad, gensym("a"));
    atom_setlong(bad + 1, 0);
    atom_setlong(bad + 2, 1);
    atom_setlong(bad + 3, 0);
    object_method_typed(x, gensym("connect"), 4, bad, nullptr);
    // Starting at the second atom gives three integers, so here the types are right and the count
    // is one short. The call before has the right count but a symbol first. Each posts one error.
    object_method_typed(x, gensym("connect"), 3, bad + 1, nullptr);
    EXPECT_EQ(cap.count(1), 2u);
    EXPECT_TRUE(cap.contains(1, "patcher: connect: invalid arguments"));
    EXPECT_EQ(jpatcher_getfirstline(x), nullptr);
}

TEST(Patcher, FastenGivesTheCordItsMidpointsDroppingAnOddLastNumber)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0), testbox_json("b", 0, 50)}));
    t_atom av[7];
    // A bend far from both ends keeps the values given.
    long values[] = {0, 0, 1, 0, 60, 20, 30};
    for (int i = 0; i < 7; i++)
        atom_setlong(av + i, (t_atom_long)values[i]);
    object_method_typed(p.get(), gensym("fasten"), 7, av, nullptr);
    t_jpatchline *l = jpatcher_getfirstline(p);
    ASSERT_NE(l, nullptr);
    t_pt pts[4];
    // There is room for four points, so a return of 1 shows that the odd number made no second
    // one.
    ASSERT_EQ(jpatchline_get_midpoints(l, pts, 4), 1);
    EXPECT_EQ(pts[0].x, 60);
    EXPECT_EQ(pts[0].y, 20);
}

TEST(Patcher, NewobjectWithoutAClassNameMakesNothing)
{
    Patcher p;
    t_dictionary *d = dictionary_from_json(R"({"box": {"id": "obj-1"}})");
    t_atom arg, result;
    atom_setobj(&arg, d);
    // Preset to an integer, so that a null object found afterwards must have been written by the
    // failed call.
    atom_setlong(&result, 99);
    EXPECT_EQ(object_method_typed(p.get(), ps_newobject, 1, &arg, &result), -1);
    EXPECT_EQ(result.a_type, ATOMTYPE_OBJECT);
    EXPECT_EQ(result.a_w.w_obj, nullptr);
    EXPECT_EQ(jpatcher_getcount(p), 0);
    object_free(d);
}

TEST(Patcher, LibrarySymbolsAreTheInternedTexts)
{
// The included list uses JPATCHER_SYM once per symbol; defined this way it turns each entry into a
// comparison of the variable with its interned text, so new entries are checked without a change
// here.
#define JPATCHER_SYM(var, text) EXPECT_EQ(ps_##var, gensym(text)) << text;
#include "jpatcherlib/patcher/jpatcher_syms.inc"
#undef JPATCHER_SYM
    // The list supplies both sides of the checks above; these two compare with texts written here.
    EXPECT_STREQ(ps_jp_position->s_name, "position");
    EXPECT_STREQ(ps__set->s_name, "set");
}

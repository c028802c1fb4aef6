// Drag objects and drops on patchers: the registry that turns a drag's text
// back into a live drag only, the items' names and roles, the actions a
// patcher offers by role, the choice among them with Option and the menu,
// and the boxes a drop makes, one undoable step each, with dragged names
// kept as one token however they are spelt.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "atoms.h"
#include "drag_rows.h"
#include "patcher_fixtures.h"
#include "seam_scope.h"

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atombuf.h"
#include "core/kernel/objects/mess.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_contextmenu.h"
#include "jpatcherlib/patcher/box/jbox_internal.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/box/jbox_save.h"
#include "jpatcherlib/patcher/drag/drop_seam.h"
#include "jpatcherlib/patcher/drag/jbox_drag.h"
#include "jpatcherlib/patcher/drag/jdrag.h"
#include "jpatcherlib/patcher/drag/jdrag_runtime.h"
#include "jpatcherlib/patcher/drag/jpatcher_drag.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"
#include "jpatcherlib/patcher/edit/edit_seam.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"

namespace {

// ---- A patcher view: its patcher, locked or not, whether it shows a drag
// as active, and the boxes selected in it.

struct DropView {
    // The header must stay the first member, because the object functions work on the view through
    // a t_object pointer. The patcher below it is borrowed: the fixture fills it in and frees it
    // separately.
    t_object ob;
    t_object *patcher;
    char locked;
    long active;
};

void dropview_dragactive(DropView *x, long on)
{
    // Keeps the latest state only. After a drop it must be back at 0, or the view would still show
    // a drag as active.
    x->active = on;
}

// Accepts any selection and keeps none of it, so that code which selects boxes through the
// attribute meets no error.
t_err dropview_select_set(t_object *, void *, long, t_atom *)
{
    return 0;
}

// Answers an empty selection: the count is 0 and the atom pointer is left as the caller had it, so
// the pointer means nothing after this call.
t_err dropview_select_get(t_object *, void *, long *ac, t_atom **)
{
    *ac = 0;
    return 0;
}

t_class *dropview_class()
{
    // Built and registered once, then shared by the tests through the static.
    static t_class *c = [] {
        t_class *k = class_new("zuntestdropview", nullptr, nullptr, sizeof(DropView), nullptr, 0);
        // The attributes patcher and locked are tied to the struct by offset, so a test that
        // writes view->locked directly changes what the attribute reads, with no setter in
        // between.
        class_addattr(k, (t_object *)attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr,
                                                     (long)offsetof(DropView, patcher)));
        class_addattr(k, (t_object *)attr_offset_new("locked", gensym("char"), 0, nullptr, nullptr,
                                                     (long)offsetof(DropView, locked)));
        class_addattr(k, (t_object *)attribute_new("selectedboxes", gensym("atom"), 0,
                                                   (method)dropview_select_get, (method)dropview_select_set));
        // Registered with ATOMTYPE_CANT, so it takes its raw C argument and is not open to typed
        // messages.
        class_addmethod(k, (method)dropview_dragactive, "dragactive", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// What the views answer: the keys held and the menu's choice, recorded.
struct Keys {
    // The choice counts from 1 in the order of the menu's texts, and 0 stands for a menu dismissed
    // without choosing. The list holds the texts of the last menu shown and stays empty while none
    // has been opened.
    long modifiers = 0;
    long choice = 0;
    std::vector<std::string> menu;
};
// The seam's functions cannot capture anything, so they find the current test's keys through this
// pointer. It is set by the fixture's constructor and null again after its destructor.
Keys *s_keys = nullptr;

t_drop_seam keys_seam()
{
    t_drop_seam t{};
    t.modifiers = [] { return s_keys->modifiers; };
    t.actionmenu = [](long count, const char *const *texts, long, long) {
        // Copies the texts into strings, replacing those of an earlier menu, because the pointers
        // belong to the caller.
        s_keys->menu.assign(texts, texts + count);
        return s_keys->choice;
    };
    return t;
}

constexpr long k_option = 8;

// The patcher starts with a single box, obj-1, which made() leaves out. The seam is installed
// while the members are built, before the constructor's body sets s_keys, so nothing in between
// may ask for keys or a menu.
struct DropFixture : ::testing::Test {
    Patcher p{patcher_json({testbox_json("obj-1", 100, 200)}, {})};
    DropView *view = (DropView *)object_alloc(dropview_class());
    DragRows rows;
    Keys keys;
    SeamScope<t_drop_seam> scope{drop_seam_install, keys_seam()};
    t_jdrag *d = jdrag_new();

    DropFixture()
    {
        s_keys = &keys;
        view->patcher = (t_object *)(t_jpatcher *)p;
    }
    ~DropFixture() override
    {
        // The body of the destructor runs before the members are destroyed, so the drag is
        // released and the view freed while the patcher and the rows they refer to still exist.
        jdrag_release(d);
        object_free(view);
        s_keys = nullptr;
    }

    t_object *v() { return (t_object *)view; }
    std::vector<std::string> offered()
    {
        // Lists the actions already on the drag and does not ask the patcher for new ones.
        std::vector<std::string> out;
        for (long i = 0; i < jdrag_actioncount(d); i++)
            out.push_back(jdrag_actiondescription(d, i));
        return out;
    }
    // Asks the patcher and drops at (x, y); whether an action was performed.
    long drop(double x = 30, double y = 40)
    {
        // The same drag is dropped several times in some tests; clearing keeps actions from an
        // earlier round out of this one.
        jdrag_clearactions(d);
        if (!jpatcher_acceptsdrag(p, d, v()))
            return 0;
        // Read before the drop and returned after it: the result is the number of actions offered,
        // such as 3 for an audio file, and it is the same when the menu is then dismissed. A
        // refused drag gives 0.
        long before = jdrag_actioncount(d);
        jpatcher_dragdrop(p, d, v(), nullptr, (long)x, (long)y);
        return before;
    }
    std::vector<t_jbox *> made()
    {
        std::vector<t_jbox *> out;
        // Follows the patcher's own order of boxes, in which the tests find the newest box last.
        for (t_jbox *b = jpatcher_getfirstobject(p); b; b = jbox_get_nextobject(b))
            if (b != jpatcher_getboxfromid(p, gensym("obj-1")))
                out.push_back(b);
        return out;
    }
};

// The class and text a box saves.
std::string saved(t_jbox *b)
{
    // The result has the form "class: text", as in "message: read plain". A missing class shows as
    // a question mark and a missing text as nothing, so a comparison fails readably instead of
    // reading a null pointer.
    t_dictionary *dict = dictionary_new();
    jbox_appendtodictionary(b, dict);
    t_symbol *cls = nullptr;
    const char *text = nullptr;
    dictionary_getsym(dict, gensym("zunclass"), &cls);
    dictionary_getstring(dict, gensym("text"), &text);
    std::string out = std::string(cls ? cls->s_name : "?") + ": " + (text ? text : "");
    // Freed only after the string has been put together, since the text pointer refers to memory
    // held by the dictionary.
    object_free(dict);
    return out;
}

t_rect rect_of(t_jbox *b)
{
    // Zeroed, so that a box without the rectangle gives zeros rather than stray values.
    t_rect r{};
    jbox_get_rect_for_sym(b, gensym("patching_rect"), &r);
    return r;
}

} // namespace

// ---- The registry of live drags.

TEST(DragRegistry, OnlyALiveDragIsFoundFromItsText)
{
    // Counts are compared with this starting value, so drags alive elsewhere in the process do not
    // matter.
    long before = jdrag_livecount();
    t_jdrag *live = jdrag_new();
    t_jdrag *gone = jdrag_new();
    // Both texts are taken while the drags are alive; the one for gone is then stale by the time
    // it is looked up.
    std::string live_text = jdrag_tostring(live), gone_text = jdrag_tostring(gone);
    object_free(gone);
    EXPECT_EQ(jdrag_fromstring(live_text.c_str()), live);
    char upper[64];
    std::snprintf(upper, sizeof upper, "%llX", (unsigned long long)(uintptr_t)live);
    EXPECT_EQ(jdrag_fromstring(upper), live) << "hexadecimal in either case";
    // The address of a real variable that is no drag: a well-formed number must still be found in
    // the registry before it counts as a drag.
    int local = 0;
    char stack[64];
    std::snprintf(stack, sizeof stack, "%llx", (unsigned long long)(uintptr_t)&local);
    std::string longer = live_text + "0";
    // Besides stale and foreign addresses, the list has forms that strtoull would accept in base
    // 16, such as a leading space, a minus sign or 0x, and here they must be refused. The long run
    // of f has more digits than a 64-bit address can hold, and the live text with an extra 0 names
    // a different address.
    for (const char *text : {gone_text.c_str(), (const char *)stack, "0", "", "zz", "0x1234", "-1", longer.c_str(),
                             "ffffffffffffffffff", " 1", (const char *)nullptr})
        EXPECT_EQ(jdrag_fromstring(text), nullptr) << (text ? text : "null");
    // One more than at the start: gone has left the registry, and none of the failed lookups has
    // added or removed an entry.
    EXPECT_EQ(jdrag_livecount(), before + 1);
    jdrag_release(live);
    EXPECT_EQ(jdrag_fromstring(live_text.c_str()), nullptr);
    EXPECT_EQ(jdrag_livecount(), before);
    EXPECT_STREQ(jdrag_tostring(nullptr), "");
}

TEST_F(DropFixture, ItemsAnswerTheirNamesRolesAndSymbols)
{
    jdrag_addsource(d, rows.add("audiofile", "/sounds/drum loop.aif"), nullptr);
    jdrag_addsource(d, rows.add("audiofile", "/patchers/synth.zunpat"), nullptr);
    jdrag_addsource(d, rows.add("textfile", "plain"), nullptr);
    EXPECT_EQ(jdrag_itemcount(d), 3);
    // Three items have the indices 0 to 2, so 3 is just past the end and gives null, as an index
    // of 7 gives an empty string further down.
    EXPECT_EQ(jdrag_getobject(d, 3), nullptr);
    EXPECT_STREQ(jdrag_getitemstring(d, 0, 0, 0), "/sounds/drum loop.aif");
    // The third argument asks for quotes where the name needs them and the fourth forces them. The
    // space in "drum loop.aif" brings quotes with (1, 0), while "plain" gets them only with (1,
    // 1).
    EXPECT_STREQ(jdrag_getitemstring(d, 0, 1, 0), "\"/sounds/drum loop.aif\"");
    EXPECT_STREQ(jdrag_getitemstring(d, 2, 1, 0), "plain");
    EXPECT_STREQ(jdrag_getitemstring(d, 2, 1, 1), "\"plain\"");
    EXPECT_STREQ(jdrag_getitemstring(d, 7, 1, 1), "");
    // The symbol is the name without its folder, and the patcher's extension is dropped as well:
    // "/patchers/synth.zunpat" becomes synth. Other extensions stay, as in "drum loop.aif".
    EXPECT_EQ(jdrag_getitemsymbol(d, 1), gensym("synth"));
    EXPECT_EQ(jdrag_getitemsymbol(d, 0), gensym("drum loop.aif"));
    // With 1 as the last argument one matching item is enough; with 0 every item must match, which
    // the text file prevents here.
    EXPECT_TRUE(jdrag_matchdragrole(d, gensym("audiofile"), 1));
    EXPECT_FALSE(jdrag_matchdragrole(d, gensym("audiofile"), 0));
    EXPECT_FALSE(jdrag_matchdragrole(d, gensym("patcher"), 1));
    long count = 0;
    t_atom *names = nullptr;
    ASSERT_EQ(jdrag_attribute_getnames(d, &count, &names), ERR_NONE);
    EXPECT_EQ(describe_all(count, names), (Atoms{"S:/sounds/drum loop.aif", "S:/patchers/synth.zunpat", "S:plain"}));
    // The array of names is allocated for the caller, who has to free it.
    sysmem_freeptr(names);
    t_jdrag *empty = jdrag_new();
    // Taken literally, "every item matches" would hold for a drag with no items. The answer must
    // be no, or an empty drag would be offered actions.
    EXPECT_FALSE(jdrag_matchdragrole(empty, gensym("audiofile"), 0)) << "no items have no role";
    EXPECT_NE(jdrag_attribute_getnames(empty, &count, &names), ERR_NONE);
    jdrag_release(empty);
}

// ---- What a patcher offers.

TEST_F(DropFixture, TheFirstRoleEveryItemHasGivesTheActions)
{
    // The count is what the patcher adds for a single item of that role, and first is the action
    // that a drop without Option performs. A role with no actions makes the patcher refuse the
    // drag.
    struct Case {
        const char *role;
        size_t actions;
        const char *first;
    } cases[] = {
        {"audiofile", 3, "Create a message box with 'open drum.aif'"},
        {"javascript", 2, "Create a jsui object that loads drum.aif"},
        {"patcher", 5, "Create an instance of drum.aif as an abstraction"},
        {"helpfile", 5, "Create an instance of drum.aif as an abstraction"},
        {"attribute", 2, "Create a message box with this attribute"},
        {"file", 1, "Create a message box with 'read drum.aif'"},
        {"nothing known", 0, nullptr},
    };
    for (const Case &c : cases) {
        // Fresh rows for each case, declared before the drag so that they outlast it.
        DragRows own;
        t_jdrag *one = jdrag_new();
        jdrag_addsource(one, own.add(c.role, "drum.aif"), nullptr);
        EXPECT_EQ(jpatcher_acceptsdrag(p, one, v()), c.actions > 0 ? 1 : 0) << c.role;
        ASSERT_EQ((size_t)jdrag_actioncount(one), c.actions) << c.role;
        if (c.first) {
            EXPECT_STREQ(jdrag_actiondescription(one, 0), c.first) << c.role;
        }
        jdrag_release(one);
    }
    // Mixed roles share none; a locked view gets nothing.
    jdrag_addsource(d, rows.add("audiofile", "a.aif"), nullptr);
    // Each of the two roles names a file, but a drag is accepted only when its items have a role
    // in common.
    jdrag_addsource(d, rows.add("imagefile", "b.png"), nullptr);
    EXPECT_EQ(jpatcher_acceptsdrag(p, d, v()), 0);
    t_jdrag *attr = jdrag_new();
    jdrag_addsource(attr, rows.add("attribute", "bgcolor"), nullptr);
    // An attribute is accepted with two actions in the table above, so the refusal here comes from
    // the lock. It is the view that is locked, not the patcher.
    view->locked = 1;
    EXPECT_EQ(jpatcher_acceptsdrag(p, attr, v()), 0);
    EXPECT_EQ(jdrag_actioncount(attr), 0);
    jdrag_release(attr);
}

// ---- Dropping.

TEST_F(DropFixture, OptionPicksTheSecondOfTwoAndAMenuOfMore)
{
    jdrag_addsource(d, rows.add("audiofile", "drum.aif"), nullptr);
    // Three actions are offered, and without Option the first is performed at once.
    EXPECT_EQ(drop(), 3);
    ASSERT_EQ(made().size(), 1u);
    EXPECT_EQ(saved(made()[0]), "message: open drum.aif");
    EXPECT_TRUE(keys.menu.empty()) << "no menu without Option";

    keys.modifiers = k_option;
    // Choices count from 1, so 3 picks the last of the three texts, the buffer~ object.
    keys.choice = 3;
    drop();
    EXPECT_EQ(keys.menu, (std::vector<std::string>{"Create a message box with 'open drum.aif'",
                                                   "Create an sfplay~ object with drum.aif",
                                                   "Create a buffer~ object with drum.aif"}));
    ASSERT_EQ(made().size(), 2u);
    EXPECT_EQ(saved(made()[1]), "newobj: buffer~ drum.aif drum.aif -1");

    // The drag is still accepted and the menu still opens, but a choice of 0 performs no action,
    // so the number of boxes stays at two.
    keys.choice = 0;
    drop();
    EXPECT_EQ(made().size(), 2u) << "a dismissed menu makes nothing";

    t_jdrag *js = jdrag_new();
    jdrag_addsource(js, rows.add("javascript", "draw.js"), nullptr);
    // The choice is still 0 from the step before. Had a menu been opened, nothing would have been
    // made, so the js box can only come from Option picking the second action directly.
    keys.menu.clear();
    ASSERT_TRUE(jpatcher_acceptsdrag(p, js, v()));
    jpatcher_dragdrop(p, js, v(), nullptr, 10, 10);
    EXPECT_TRUE(keys.menu.empty()) << "two actions need no menu";
    ASSERT_EQ(made().size(), 3u);
    EXPECT_EQ(saved(made()[2]), "newobj: js draw.js");
    jdrag_release(js);
}

TEST_F(DropFixture, EachItemMakesABoxAtTheDropPointInOneUndoableStep)
{
    // Three items in one drag: the action runs over them in order, which the last box's text "open
    // c.aif" confirms.
    for (const char *name : {"a.aif", "b.aif", "c.aif"})
        jdrag_addsource(d, rows.add("audiofile", name), nullptr);
    drop(30, 40);
    std::vector<t_jbox *> boxes = made();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(saved(boxes[2]), "message: open c.aif");
    // The first box stands exactly at the drop point; the places of the other two are not fixed by
    // this test.
    EXPECT_EQ(rect_of(boxes[0]).x, 30);
    EXPECT_EQ(rect_of(boxes[0]).y, 40);
    // A single undo has to remove the three boxes together.
    jpatchercontroller_undo((t_jpatchercontroller *)jpatcher_get_controller(p));
    EXPECT_EQ(made().size(), 0u) << "the drop is one step";
    EXPECT_EQ(view->active, 0);
}

TEST_F(DropFixture, ABoxMadeBesideAnAnchorStandsFortyAboveItAndClearOfOthers)
{
    t_jbox *anchor = jpatcher_getboxfromid(p, gensym("obj-1"));
    jdrag_addsource(d, rows.add("file", "notes.txt"), nullptr);
    // With an anchor set, the drop at (500, 500) does not decide the place; the box is put beside
    // the anchor instead.
    jdrag_setboxlocation(d, anchor);
    drop(500, 500);
    ASSERT_EQ(made().size(), 1u);
    t_rect a = rect_of(anchor), r = rect_of(made()[0]);
    EXPECT_EQ(r.y, a.y - 40);
    EXPECT_GE(r.x, a.x);
    // Either clearance will do: the new box starts at or past the anchor's right edge, or it ends
    // at or above the anchor's top. Its top is 40 above the anchor's, so a box 20 high ends 20
    // clear, but one taller than 40 would have to move right.
    EXPECT_TRUE(r.x >= a.x + a.width || r.y + r.height <= a.y) << "clear of the anchor";
    // Used once: the next drop goes to its point.
    drop(500, 500);
    // The anchor is forgotten after one drop, so the second box has its x at 500 again.
    ASSERT_EQ(made().size(), 2u);
    EXPECT_EQ(rect_of(made()[1]).x, 500);
}

// Names that message text would read as more than one symbol, or as an
// attribute or a message, stay one symbol atom of the box text.
TEST_F(DropFixture, DraggedNamesAreOneAtomOfTheBoxText)
{
    // A patcher file offers five actions, so Option opens the menu and the choice of 2 decides.
    keys.modifiers = k_option;
    keys.choice = 2;   // "Create a subpatcher with the contents of ..."
    // Read as message text, the space would split a name, the semicolon would end the message, @
    // would begin an attribute, and quotes and backslashes would be consumed. The name 1.5 would
    // become a number.
    for (const char *name : {"a b", "x;zun quit", "@embed 1", "\"q\"", "back\\slash", "plain", "1.5"}) {
        t_jdrag *one = jdrag_new();
        jdrag_addsource(one, rows.add("patcher", name), nullptr);
        size_t before = made().size();
        ASSERT_TRUE(jpatcher_acceptsdrag(p, one, v()));
        jpatcher_dragdrop(p, one, v(), nullptr, 10, 10);
        ASSERT_EQ(made().size(), before + 1) << name;
        t_jbox *b = made().back();
        ASSERT_TRUE(b->b_boxtext) << name;
        // Exactly two atoms are expected, p and the whole name. The S marks a symbol, so 1.5 must
        // come out as a symbol and not as a float.
        EXPECT_EQ(describe_all(b->b_boxtext->a_argc, b->b_boxtext->a_argv),
                  (Atoms{"S:p", std::string("S:") + name}))
            << name;
        jdrag_release(one);
    }
}

// A message box's text is built from atoms: a name holding a semicolon
// or a comma stays one quoted atom, not a second message.
TEST_F(DropFixture, DraggedNamesInMessageBoxesAreQuoted)
{
    // Here the saved text is compared, not the atoms, so the quotes are visible. They appear
    // around names with a space, comma or semicolon, while "plain" stays bare. The role file
    // offers one action, so no Option or menu is involved.
    struct Case {
        const char *name;
        const char *text;
    } cases[] = {
        {"x;zun quit", "message: read \"x;zun quit\""},
        {"a, b", "message: read \"a, b\""},
        {"a b", "message: read \"a b\""},
        {"plain", "message: read plain"},
    };
    for (const Case &c : cases) {
        t_jdrag *one = jdrag_new();
        jdrag_addsource(one, rows.add("file", c.name), nullptr);
        ASSERT_TRUE(jpatcher_acceptsdrag(p, one, v()));
        jpatcher_dragdrop(p, one, v(), nullptr, 10, 10);
        EXPECT_EQ(saved(made().back()), c.text) << c.name;
        jdrag_release(one);
    }
}

TEST_F(DropFixture, AReleasedDragInUseIsFreedWhenItsDropEnds)
{
    // Includes the fixture's own drag, which stays alive throughout the test.
    long before = jdrag_livecount();
    t_jdrag *x = jdrag_new();
    jdrag_addsource(x, rows.add("file", "a.txt"), nullptr);
    ASSERT_TRUE(jpatcher_acceptsdrag(p, x, v()));
    // A menu's loop may end the toolkit's drag while the drop uses it.
    static t_jdrag *s_ending;
    // The menu function below cannot capture the drag, so it finds it through this static pointer.
    s_ending = x;
    t_drop_seam ending{};
    ending.modifiers = [] { return k_option; };
    ending.actionmenu = [](long, const char *const *, long, long) {
        // Releases the drag in the middle of its own drop. The memory must last until
        // jpatcher_dragdrop has finished with it, because the chosen action still has to read the
        // item's name.
        jdrag_release(s_ending);
        return 1L;
    };
    // A file offers a single action, and these two bring the count to three. With two, Option
    // would pick the second directly and the menu, where the release happens, would never open.
    jdrag_add(x, (t_object *)(t_jpatcher *)p, gensym("drag_file_message"), "two", nullptr);
    jdrag_add(x, (t_object *)(t_jpatcher *)p, gensym("drag_file_message"), "three", nullptr);
    {
        // Takes the place of the fixture's seam for this one drop; the inner block ends it before
        // the checks.
        SeamScope<t_drop_seam> menu{drop_seam_install, ending};
        jpatcher_dragdrop(p, x, v(), nullptr, 5, 5);
    }
    // The chosen action still makes its box although the drag was released before it ran.
    EXPECT_EQ(made().size(), 1u);
    // The count is back at its start without a release after the drop: the one in the menu took
    // effect once the drop was over, and a second one here would be one too many.
    EXPECT_EQ(jdrag_livecount(), before);
}

// ---- Drops on boxes.

namespace {

struct BoxDropFixture : DropFixture {
    t_jbox *target = jpatcher_getboxfromid(p, gensym("obj-1"));
    std::vector<std::string> offered_by_box(t_jdrag *x)
    {
        // Clears the earlier offers first, so one drag can be asked again after the view's state
        // has changed. A refusal gives an empty list.
        jdrag_clearactions(x);
        std::vector<std::string> out;
        if (jbox_acceptsdrag(target, x, v()))
            for (long i = 0; i < jdrag_actioncount(x); i++)
                out.push_back(jdrag_actiondescription(x, i));
        return out;
    }
    long cords()
    {
        // Walks the patcher's chain of patch cords to its end, so an empty patcher counts 0.
        long n = 0;
        for (t_jpatchline *l = jpatcher_getfirstline(p); l; l = jpatchline_get_nextline(l))
            n++;
        return n;
    }
};

} // namespace

TEST_F(BoxDropFixture, AttributesTheBoxHasBecomeAMessageBoxConnectedAboveIt)
{
    // The box has varname but not the other attribute. One message box is to carry the whole drag,
    // so a single unknown name withdraws the offer.
    t_jdrag *lacking = jdrag_new();
    jdrag_addsource(lacking, rows.add("attribute", "varname"), nullptr);
    jdrag_addsource(lacking, rows.add("attribute", "nosuchattribute"), nullptr);
    EXPECT_TRUE(offered_by_box(lacking).empty()) << "one name the box lacks offers nothing";
    jdrag_release(lacking);

    jdrag_addsource(d, rows.add("attribute", "varname"), nullptr);
    EXPECT_EQ(offered_by_box(d), (std::vector<std::string>{"Connect a message box to this object"}));
    // Entering sets the hover mark and the drop has to undo it, along with the view remembered for
    // the drop. Otherwise the box would go on looking like a drop target.
    jbox_dragenter(target, (t_object *)d, v());
    EXPECT_EQ(target->b_draghover, 1);
    jbox_dragdrop(target, d, v(), nullptr, 5, 5);
    EXPECT_EQ(target->b_draghover, 0) << "the drop ends the hover";
    EXPECT_EQ(target->b_dropview, nullptr);
    ASSERT_EQ(made().size(), 1u);
    t_jbox *message = made()[0];
    EXPECT_EQ(saved(message), "message: varname");
    t_rect a = rect_of(target), m = rect_of(message);
    EXPECT_EQ(m.y, a.y - 40);
    ASSERT_EQ(cords(), 1);
    t_jpatchline *l = jpatcher_getfirstline(p);
    // The cord runs from the new message box into the target, so the message can set the
    // attribute.
    EXPECT_EQ(jpatchline_get_box1(l), message);
    EXPECT_EQ(jpatchline_get_box2(l), target);
    // The cord and the box are removed by one undo, which leaves the patcher as it was before the
    // drop.
    jpatchercontroller_undo((t_jpatchercontroller *)jpatcher_get_controller(p));
    EXPECT_EQ(made().size(), 0u) << "box and cord are one step";
    EXPECT_EQ(cords(), 0);

    view->locked = 1;
    EXPECT_TRUE(offered_by_box(d).empty()) << "a locked view asks the object, which offers nothing";
}

TEST_F(BoxDropFixture, AStoredPrototypeOfTheBoxsClassCanBeApplied)
{
    // Starts from a copy of the current seam and replaces one function, so the others keep working
    // as before.
    t_edit_seam protos = edit_seam();
    protos.prototype_contains = [](t_symbol *cls, t_symbol *name) -> long {
        // Matches on both the box's class and the bare name: "/prototypes/big.zunpat" has to
        // arrive here as big, without folder or extension. A prototype called small is not known,
        // so it brings no offer.
        return cls == gensym("zuntestbox") && name == gensym("big");
    };
    SeamScope<t_edit_seam> scope(edit_seam_install, protos);
    jdrag_addsource(d, rows.add("prototype", "/prototypes/big.zunpat"), nullptr);
    EXPECT_EQ(offered_by_box(d), (std::vector<std::string>{"Apply the big prototype to this object"}));
    t_jdrag *other = jdrag_new();
    jdrag_addsource(other, rows.add("prototype", "small"), nullptr);
    EXPECT_TRUE(offered_by_box(other).empty());
    jdrag_release(other);
    // The action asks the controller, which finds no stored prototype here.
    EXPECT_EQ(jbox_drag_applyprototype(target, d, 0, v(), nullptr), -1);
}

TEST_F(BoxDropFixture, ADroppedFileIsSentToTheBoxOrConnectedAsAMessage)
{
    jdrag_addsource(d, rows.add("file", "a b.txt"), nullptr);
    // This locks the patcher itself, while other tests lock the view. Sending the file to the box
    // needs no editing and stays on offer, but a connection would change the patcher.
    jpatcher_set_locked(p, 1);
    jdrag_box_add(d, (t_object *)target, gensym("read"));
    EXPECT_EQ(offered(), (std::vector<std::string>{"Read a b.txt into this object (using message read)"}))
        << "a locked patcher offers no connection";
    // The earlier offer is still on the drag; left there, it would be listed a second time once
    // the patcher is unlocked.
    jdrag_clearactions(d);
    jpatcher_set_locked(p, 0);
    jdrag_box_add(d, (t_object *)target, gensym("read"));
    ASSERT_EQ(offered(), (std::vector<std::string>{"Read a b.txt into this object (using message read)",
                                                   "Connect a message box containing 'read a b.txt' to this object"}));
    // Calls the action directly instead of dropping, which gives back the box it made.
    t_jbox *message = jbox_drag_jbox_connect(target, d, 0, v(), gensym("read"));
    ASSERT_NE(message, nullptr);
    // The action's description shows the name bare, but in the box it is quoted, so that "a b.txt"
    // reaches the target as one symbol.
    EXPECT_EQ(saved(message), "message: read \"a b.txt\"");
    EXPECT_EQ(cords(), 1);
}

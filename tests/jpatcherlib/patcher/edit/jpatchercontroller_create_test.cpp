// Creating, pasting, duplicating, retyping and removing boxes through the
// edit controller: where the new boxes go, what is selected, and that each
// command is one undo step that undo and redo reverse and replay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atoms.h"
#include "console_capture.h"
#include "creation_standin.h"
#include "patcher_fixtures.h"
#include "relay_class.h"
#include "seam_scope.h"
#include "test_folder.h"

#include <fstream>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/files/paths/path.h"
#include "core/kernel/objects/mess.h"
#include "jpatcherlib/patcher/edit/edit_seam.h"
#include "jpatcherlib/patcher/box/jbox_internal.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/data/clipboard.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"

namespace {

// Runs the edit controller's commands on a small patcher and reads the outcome back from the
// patcher itself: the box list, the cord list and the patching rectangles. Where a test needs to
// see selection or scrolling, it hands the controller a SelectView, whose attribute setter and
// methods write down what they are sent; the view is detached again before it is freed. Steps are
// counted through undo: one undo that brings back the earlier state and leaves canundo at 0 shows
// that the whole command was a single step.
t_jpatchercontroller *controller(t_jpatcher *p)
{
    return (t_jpatchercontroller *)jpatcher_get_controller(p);
}

t_jbox *box(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

t_rect rect_of(t_jbox *b)
{
    // Zeroed first, so a call that writes nothing yields an empty rectangle and not leftover stack
    // values.
    t_rect r{};
    jbox_get_rect_for_sym(b, gensym("patching_rect"), &r);
    return r;
}

std::vector<t_jbox *> boxes(t_jpatcher *p)
{
    // The list runs from the back of the drawing order to the front, so back() is the frontmost
    // box, which is where the tests expect a pasted one.
    std::vector<t_jbox *> out;
    for (t_jbox *b = jpatcher_getfirstobject(p); b; b = jbox_get_nextobject(b))
        out.push_back(b);
    return out;
}

long cords(t_jpatcher *p)
{
    long n = 0;
    for (t_jpatchline *l = jpatcher_getfirstline(p); l; l = jpatchline_get_nextline(l))
        n++;
    return n;
}

// A view that keeps what the controller selects in it, shows a fixed part
// of the canvas and counts the requests to scroll.
struct SelectView {
    // Must stay the first member: the object system and the controller handle the view through a
    // t_object pointer to the same address.
    t_object ob;
    // A pointer to a vector owned by the test, because object_alloc runs no C++ constructors. It
    // has to be set before the controller selects anything, and the vector must outlive that use.
    std::vector<t_object *> *selected;
    t_rect visible;
    long scrolls;
};

void view_getvisiblecanvasrect(SelectView *x, t_rect *r)
{
    *r = x->visible;
}

// The rectangle and the flag are ignored; only the number of requests matters to the tests.
void view_scrollviewtoshow(SelectView *x, t_rect *, long)
{
    x->scrolls++;
}

t_err select_set(t_object *x, void *, long ac, t_atom *av)
{
    auto *v = (SelectView *)x;
    // Setting the attribute replaces the whole selection, so the old entries go first; a call with
    // no atoms leaves it empty.
    v->selected->clear();
    for (long i = 0; i < ac; i++)
        v->selected->push_back((t_object *)atom_getobj(av + i));
    return 0;
}

// Reports an empty value and leaves the atom pointer alone. The tests read the vector directly
// instead of asking the attribute.
t_err select_get(t_object *, void *, long *ac, t_atom **)
{
    *ac = 0;
    return 0;
}

t_class *selectview_class()
{
    // The static local builds and registers the class on the first call; later calls return the
    // same pointer, so several tests can allocate views without registering it twice.
    static t_class *c = [] {
        t_class *k = class_new("zuntestselectview", nullptr, nullptr, sizeof(SelectView), nullptr, 0);
        // The controller reaches the selection by this attribute name, so the setter above sees
        // what a command selects.
        class_addattr(k, (t_object *)attribute_new("selectedboxes", gensym("atom"), 0, (method)select_get,
                                                   (method)select_set));
        // ATOMTYPE_CANT marks the method as untyped: it is called with raw C arguments, here a
        // t_rect pointer to fill, and not with a list of atoms.
        class_addmethod(k, (method)view_getvisiblecanvasrect, "getvisiblecanvasrect", ATOMTYPE_CANT, 0);
        class_addmethod(k, (method)view_scrollviewtoshow, "scrollviewtoshow", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

std::string text_of(t_jbox *b)
{
    // A missing box and a box without text both give an empty string, so a failed lookup shows up
    // as a text mismatch and not as a crash.
    return b && b->b_boxtext ? jbox_atombuf_string(b->b_boxtext) : "";
}

struct CreateFixture : ::testing::Test {
    Patcher p{patcher_json({testbox_json("obj-1", 10, 50), testbox_json("obj-2", 100, 60)},
                           {cord_json("obj-1", 0, "obj-2", 0)})};
    // Declared after p on purpose: members are initialised in order of declaration, and the
    // controller is fetched from the finished patcher.
    t_jpatchercontroller *c = controller(p);
};

} // namespace

TEST_F(CreateFixture, EachPasteOfACopyStandsFifteenFurtherAndCopyingRestarts)
{
    t_atom one = S("obj-1");
    ASSERT_EQ(jpatchercontroller_copyboxes(c, 1, &one, 0), 0);
    // The offset is counted from the box that was copied, not from the last paste: x goes 25, 40,
    // 55 and y goes 65, 80, 95.
    for (int i = 1; i <= 3; i++) {
        jpatchercontroller_paste(c);
        t_rect r = rect_of(boxes(p).back());
        EXPECT_EQ(r.x, 10 + 15 * i) << i;
        EXPECT_EQ(r.y, 50 + 15 * i) << i;
    }
    // Two boxes from the fixture and three pastes.
    EXPECT_EQ(boxes(p).size(), 5u);
    // A fresh copy sets the offset back, so the next paste stands at 10 + 15 = 25 again and not at
    // 70.
    jpatchercontroller_copyboxes(c, 1, &one, 0);
    jpatchercontroller_paste(c);
    EXPECT_EQ(rect_of(boxes(p).back()).x, 25);
    // Takes back only the latest paste, from six boxes to five.
    jpatchercontroller_undo(c);
    EXPECT_EQ(boxes(p).size(), 5u);
}

TEST_F(CreateFixture, DuplicatingConnectedBoxesIsOneStepOfSelectedCopiesInFront)
{
    std::vector<t_object *> selected;
    auto *view = (SelectView *)object_alloc(selectview_class());
    view->selected = &selected;
    // The view is attached just around the command, so the vector holds the selection that
    // duplicating left and nothing from the undo below.
    jpatchercontroller_setpatcherview(c, (t_object *)view);
    t_atom both[2] = {S("obj-1"), S("obj-2")};
    jpatchercontroller_duplicateboxes(c, 2, both);
    jpatchercontroller_setpatcherview(c, nullptr);

    std::vector<t_jbox *> all = boxes(p);
    ASSERT_EQ(all.size(), 4u);
    // The original cord plus the one between the copies; a cord whose two ends are both duplicated
    // is duplicated too.
    EXPECT_EQ(cords(p), 2);
    // The copies are the last two in the list (the front) and selected.
    std::vector<t_object *> front = {(t_object *)all[2], (t_object *)all[3]};
    EXPECT_EQ(selected.size(), 2u);
    for (t_object *o : selected)
        EXPECT_TRUE(o == front[0] || o == front[1]);
    for (t_jbox *copy : {all[2], all[3]}) {
        t_rect r = rect_of(copy);
        // The originals at (10, 50) and (100, 60), each moved by 15 both ways. Either copy may
        // come first in the list, so both places are accepted for each.
        bool of1 = r.x == 25 && r.y == 65, of2 = r.x == 115 && r.y == 75;
        EXPECT_TRUE(of1 || of2) << r.x << " " << r.y;
    }
    // The copied cord joins the copies.
    t_jbox *copy1 = rect_of(all[2]).x == 25 ? all[2] : all[3], *copy2 = copy1 == all[2] ? all[3] : all[2];
    EXPECT_NE(jpatcher_getpatchline(p, copy1, 0, copy2, 0), nullptr);
    EXPECT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_EQ(boxes(p).size(), 2u);
    EXPECT_EQ(cords(p), 1);
    // One undo emptied the history, so boxes, cord and selection were recorded as a single step.
    EXPECT_EQ(jpatchercontroller_canundo(c), 0);
    object_free(view);
}

TEST_F(CreateFixture, RemovingBoxesIsUndoneWithTheirCordsAndPlaceInTheOrder)
{
    std::vector<t_jbox *> before = boxes(p);
    t_atom first = S("obj-1");
    EXPECT_EQ(jpatchercontroller_removeobjects(c, 1, &first), 0);
    EXPECT_EQ(box(p, "obj-1"), nullptr);
    // The cord goes with the box it was attached to, although only the box was named.
    EXPECT_EQ(cords(p), 0);
    jpatchercontroller_undo(c);
    ASSERT_NE(box(p, "obj-1"), nullptr);
    EXPECT_EQ(rect_of(box(p, "obj-1")).x, 10);
    // The same single undo restores the cord as well as the box.
    EXPECT_EQ(cords(p), 1);
    std::vector<std::string> ids;
    for (t_jbox *b : boxes(p))
        ids.push_back(box_id(b));
    EXPECT_EQ(ids, (std::vector<std::string>{box_id(before[0]), box_id(before[1])}));
    jpatchercontroller_redo(c);
    EXPECT_EQ(box(p, "obj-1"), nullptr);
}

TEST_F(CreateFixture, AnObjectOnTheMessageStackIsNotRemoved)
{
    // Has to exist before the refused removal, or the message would be printed without being
    // captured.
    ConsoleCapture cap;
    t_jbox *b = box(p, "obj-1");
    // Makes obj-1 look like the receiver of a message still being handled, which is what the
    // removal checks for.
    msg_stack_push(msg_stack_current(), jbox_get_object(b), gensym("bang"), 0, nullptr);
    t_atom first = S("obj-1");
    EXPECT_EQ(jpatchercontroller_removeobjects(c, 1, &first), -1);
    // Balances the push before any result is checked, so the shared stack is left as it was found.
    msg_stack_pop(msg_stack_current());
    EXPECT_TRUE(cap.contains(1, "removeobject: object in use by debugger"));
    // Compares pointers: the very same box is still there, not one removed and made again.
    EXPECT_EQ(box(p, "obj-1"), b);
    EXPECT_EQ(jpatchercontroller_canundo(c), 0);
}

TEST_F(CreateFixture, CreatingABoxWithAutoEditLeavesItUnselectedAndClearsTheFlag)
{
    t_dictionary *d = dictionary_from_json(R"({"zunclass": "zuntestbox", "patching_rect": [300, 20, 50, 22]})");
    // Applies to the next box made, so it has to come before createobject.
    jpatchercontroller_setautoeditnextbox(c);
    t_jbox *made = jpatchercontroller_createobject(c, d, JPC_NEWOBJ_SELECT);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(rect_of(made).x, 300);
    // The flag serves one box only: creating it resets the flag, and a later box is not opened for
    // editing by accident.
    EXPECT_EQ(c->c_autoeditnextbox, 0);
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "insertobject");
    jpatchercontroller_undo(c);
    EXPECT_EQ(boxes(p).size(), 2u);
}

TEST(CreateRetype, RetypingAnObjectBoxIsUndoneAndRedone)
{
    creation_standin();
    relay_class();
    Patcher p(patcher_json({newobj_json("obj-1", "zunrelay a"), testbox_json("obj-2", 10, 80)},
                           {cord_json("obj-1", 0, "obj-2", 0)}));
    t_jpatchercontroller *c = controller(p);
    t_atom b = S("obj-1");
    // Prepares the undo for the typing and so must precede entertext, which commits the new text.
    jpatchercontroller_beginentertext(c, &b);
    EXPECT_EQ(jpatchercontroller_entertext(c, &b, 0, "zunrelay b"), 0);
    EXPECT_EQ(text_of(box(p, "obj-1")), "zunrelay b");
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "typing");
    jpatchercontroller_undo(c);
    EXPECT_EQ(text_of(box(p, "obj-1")), "zunrelay a");
    // The cord to obj-2 has to survive the change of text in both directions, here after undo and
    // below after redo.
    EXPECT_EQ(cords(p), 1);
    jpatchercontroller_redo(c);
    EXPECT_EQ(text_of(box(p, "obj-1")), "zunrelay b");
    EXPECT_EQ(cords(p), 1);
}

namespace {

struct PasteFile : TestFolder {
    Patcher p{patcher_json({testbox_json("obj-1", 10, 50)})};
    t_jpatchercontroller *c = controller(p);
    // Read while the fixture is constructed, before a test body points the default path at its own
    // folder.
    short saved = path_getdefault();
    void TearDown() override
    {
        // The default path is shared by the whole process, so it is put back before the base class
        // ends the test folder; later tests would otherwise look files up there.
        path_setdefault(saved, 0);
        TestFolder::TearDown();
    }
};

} // namespace

TEST_F(PasteFile, AFileIsPastedWithItsCornerAtThePointAndAMissingOneAnswersMinusOne)
{
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the paste reads it.
    std::ofstream(root + "/dropped.json") << "{\"patcher\": " << patcher_json({testbox_json("obj-1", 0, 0)}) << "}";
    // Lets the bare file names below be found in the test folder.
    path_setdefault(rootid, 0);
    EXPECT_EQ(jpatchercontroller_pastefileat(c, gensym("nosuchfile.json"), 0, 0), -1);
    // A file that is not found leaves no empty step behind.
    EXPECT_EQ(jpatchercontroller_canundo(c), 0);
    EXPECT_EQ(jpatchercontroller_pastefileat(c, gensym("dropped.json"), 200, 100), 0);
    ASSERT_EQ(boxes(p).size(), 2u);
    t_rect r = rect_of(boxes(p).back());
    // The box is stored at (0, 0) in the file, so its corner lands exactly on the requested point.
    EXPECT_EQ(r.x, 200);
    EXPECT_EQ(r.y, 100);
    jpatchercontroller_undo(c);
    EXPECT_EQ(boxes(p).size(), 1u);
}

TEST_F(CreateFixture, ApplyingAStoredPrototypeReplacesTheBoxAndAnswersZeroOnlyWhenItDid)
{
    // Starts from a copy of the installed seam and replaces one hook, so the other hooks keep
    // working.
    t_edit_seam t = edit_seam();
    t.prototype_getdictionary = [](t_symbol *, t_symbol *name) -> t_dictionary * {
        // gensym gives one pointer per name, so comparing symbols with == compares the names.
        if (name == gensym("hollow"))   // stored, but holding no box
            return dictionary_from_json(R"({"boxes": []})");
        if (name != gensym("wide"))
            return nullptr;
        return dictionary_from_json(R"({"boxes": [{"box": {"zunclass": "zuntestbox", "patching_rect": [0, 0, 300, 22],
                                                            "numinlets": 1, "numoutlets": 1}}]})");
    };
    SeamScope<t_edit_seam> scope(edit_seam_install, t);
    // The hook knows no "none" and returns null, which is answered with -1 before anything is
    // replaced.
    EXPECT_EQ(jpatchercontroller_applyboxprototype(c, box(p, "obj-2"), gensym("none"), 0), -1);
    // A replacement that makes nothing fails and leaves no step, whose undo
    // would make a second copy of the box that is still there.
    EXPECT_EQ(jpatchercontroller_applyboxprototype(c, box(p, "obj-2"), gensym("hollow"), 0), -1);
    EXPECT_EQ(jpatchercontroller_canundo(c), 0);
    EXPECT_EQ(boxes(p).size(), 2u);
    EXPECT_EQ(jpatchercontroller_applyboxprototype(c, box(p, "obj-2"), gensym("wide"), 0), 0);
    // The prototype carries no id, yet the replacement is found as obj-2: it takes over the id of
    // the box it replaces.
    ASSERT_NE(box(p, "obj-2"), nullptr);
    EXPECT_EQ(rect_of(box(p, "obj-2")).width, 300);
    EXPECT_EQ(cords(p), 1);
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "applyprototype (wide)");
    jpatchercontroller_undo(c);
    // Back to the 100 that testbox_json gives the box; the cord is still in place too.
    EXPECT_EQ(rect_of(box(p, "obj-2")).width, 100);
    EXPECT_EQ(cords(p), 1);
}

TEST(CreateAvoid, ANewBoxMovesRightPastEveryBoxItOverlapsUnlessThatTakesOver500)
{
    struct Case {
        std::vector<std::string> boxes;
        // The left edge asked for and the one expected after avoiding other boxes.
        double x, want;
    };
    const Case cases[] = {
        // Past obj-1 (10..110), which leads onto obj-2 (100..200): the
        // widened span's left edge (x - 3) goes to 200.
        {{testbox_json("obj-1", 10, 50), testbox_json("obj-2", 100, 60)}, 20, 203},
        // Clear of everything: it stays.
        {{testbox_json("obj-1", 10, 300)}, 20, 20},
        // Past a box 600 wide: 593 is too far, it stays.
        {{R"({"box": {"zunclass": "zuntestbox", "id": "obj-1", "patching_rect": [0, 50, 600, 22]}})"}, 10, 10},
    };
    // Each new box asks for y 50 to 72. In the second case obj-1 shares its x range but starts at
    // y 300, so nothing overlaps.
    for (const Case &k : cases) {
        Patcher p(patcher_json(k.boxes));
        t_dictionary *d = dictionary_from_json(R"({"zunclass": "zuntestbox", "patching_rect": [)" + std::to_string(k.x) +
                                               R"(, 50, 50, 22]})");
        t_jbox *made = jpatchercontroller_createobject(controller(p), d, JPC_NEWOBJ_AVOID);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(rect_of(made).x, k.want) << k.x;
        // Avoiding moves a box to the right only; its row stays.
        EXPECT_EQ(rect_of(made).y, 50);
    }
}

TEST_F(CreateFixture, TheHistoryDumpGoesOnTheClipboard)
{
    t_atom one = S("obj-1");
    // Gives the history one step to dump.
    jpatchercontroller_removeobjects(c, 1, &one);
    jpatchercontroller_copyjundo(c);
    auto *clip = (t_clipboard *)object_new(gensym("nobox"), gensym("clipboard"));
    ASSERT_NE(clip, nullptr);
    t_dictionary *d = nullptr;
    std::string text;
    // Starts empty; clipboard_getdata fills it with the text.
    t_handle h = sysmem_newhandle(0);
    // The text is copied out of the handle only on success, and before the handle is freed below.
    if (clipboard_getdata(clip, h, CLIPBOARD_TYPE_TEXT) == 0)
        text = *h;
    sysmem_freehandle(h);
    object_free(clip);
    d = dictionary_from_json(text);
    ASSERT_NE(d, nullptr) << text;
    t_object *undo = nullptr, *stack = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("undo"), &undo), 0);
    EXPECT_EQ(dictionary_getdictionary((t_dictionary *)undo, gensym("undostack"), &stack), 0);
    // The step is named for the removal and holds what makes the box again.
    EXPECT_NE(text.find("\"removeobject\""), std::string::npos) << text;
    EXPECT_NE(text.find("newobjects"), std::string::npos) << text;
    // Frees the nested dictionaries too; undo and stack only point into d and must not be freed
    // themselves.
    object_free(d);
    // Dumping reads the history without using it up: the removal can still be undone.
    EXPECT_EQ(jpatchercontroller_canundo(c), 1);
}

TEST(CreatePaste, PastesOutsideTheVisiblePartComeInAtItsCornerPlusTheOffsetWhichRestarts)
{
    Patcher p(patcher_json({testbox_json("obj-1", 300, 300)}));
    t_jpatchercontroller *c = controller(p);
    std::vector<t_object *> selected;
    auto *view = (SelectView *)object_alloc(selectview_class());
    view->selected = &selected;
    // An 80 by 80 view at the origin, while obj-1 stands at 300, so a normal paste at 315 would be
    // out of sight.
    view->visible = {0, 0, 80, 80};
    jpatchercontroller_setpatcherview(c, (t_object *)view);
    t_atom one = S("obj-1");
    jpatchercontroller_copyboxes(c, 1, &one, 0);
    // The offset passes 80 - 50 at the third paste and restarts at 15.
    for (double want : {15.0, 30.0, 15.0}) {
        jpatchercontroller_paste(c);
        t_rect r = rect_of(boxes(p).back());
        EXPECT_EQ(r.x, want);
        EXPECT_EQ(r.y, want);
        // Each paste replaces the selection with its own box and does not add to it.
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_EQ(selected[0], (t_object *)boxes(p).back());
    }
    // One scroll request for each of the three pastes.
    EXPECT_EQ(view->scrolls, 3);
    jpatchercontroller_setpatcherview(c, nullptr);
    // Each paste, moved in with it, is one step.
    jpatchercontroller_undo(c);
    jpatchercontroller_undo(c);
    jpatchercontroller_undo(c);
    EXPECT_EQ(boxes(p).size(), 1u);
    EXPECT_EQ(jpatchercontroller_canundo(c), 0);
    object_free(view);
}

// The edit controller: transactions (nested, empty, cancelled), undo and redo
// with the patcher's dirty state, the names of steps, and the commands on
// boxes and cords that exist (moving, lining up, drawing order, cords).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atoms.h"
#include "patcher_fixtures.h"
#include "seam_scope.h"

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"

namespace {

// Exercises the history of the edit controller: changes made inside or outside a transaction, then
// undo, redo or cancel, with the resulting positions, order, cords, step names and dirty state
// read back from the patcher. A command called on its own forms its own step, while commands
// between begintransaction and the matching end are gathered into one. Boxes are named by id and
// looked up again for each check, so the helpers read the state of the moment. Some tests replace
// a seam or attach a listener to observe what the controller asks for or announces.
t_jpatchercontroller *controller(t_jpatcher *p)
{
    return (t_jpatchercontroller *)jpatcher_get_controller(p);
}

t_jbox *box(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

t_rect rect(t_jpatcher *p, const char *id)
{
    // Zeroed first, so that a call that writes nothing gives zeros and not stray values.
    t_rect r{};
    jbox_get_rect_for_sym(box(p, id), gensym("patching_rect"), &r);
    return r;
}

// Ids from the back of the drawing order to the front, in a form that can be compared whole before
// and after a command.
std::vector<std::string> order(t_jpatcher *p)
{
    std::vector<std::string> out;
    for (t_jbox *b = jpatcher_getfirstobject(p); b; b = jbox_get_nextobject(b))
        out.push_back(box_id(b));
    return out;
}

// The distances are relative to where the box stands now, so repeated calls add up. With no
// transaction open, each call is a step of its own named "move".
long move(t_jpatchercontroller *c, const char *id, double dx, double dy)
{
    t_atom b = S(id);
    return jpatchercontroller_moveboxes(c, 1, &b, gensym("patching_rect"), dx, dy);
}

// An object attached to the acting view, keeping the notifications it hears.
struct Listener {
    t_object ob;
    // Points to a vector in the test, since object_alloc constructs no C++ members; it must be set
    // before the first notification arrives.
    std::vector<std::string> *heard;
};

// Keeps only the message name, in order of arrival; the sender and data are not looked at.
void listener_notify(Listener *x, t_symbol *, t_symbol *msg, void *, void *)
{
    x->heard->push_back(msg->s_name);
}

t_class *listener_class()
{
    // Built and registered once, on first use; both the acting view and the listener in the test
    // below are objects of this class.
    static t_class *c = [] {
        t_class *k = class_new("zuntransactionlistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
        class_addmethod(k, (method)listener_notify, "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Three boxes, obj-1's outlet joined to obj-2's inlet.
struct ControllerFixture : ::testing::Test {
    Patcher p{patcher_json({testbox_json("obj-1", 10, 50), testbox_json("obj-2", 100, 60), testbox_json("obj-3", 200, 40)},
                           {cord_json("obj-1", 0, "obj-2", 0)})};
    // Follows p because members are initialised in order of declaration and the controller comes
    // from the patcher.
    t_jpatchercontroller *c = controller(p);
};

} // namespace

TEST_F(ControllerFixture, ThePatcherMakesItsControllerWithAnEmptyHistory)
{
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->c_patcher, p.get());
    EXPECT_EQ(jpatchercontroller_canundo(c), 0);
    // With no step on the stack the serial number is 0; the first step made gets 1.
    EXPECT_EQ(jpatchercontroller_topserialnumber(c), 0);
    // With no transaction open, both ending and cancelling are refused.
    EXPECT_EQ(jpatchercontroller_endtransaction(c), -1);
    EXPECT_EQ(jpatchercontroller_canceltransaction(c), -1);
}

TEST_F(ControllerFixture, NestedTransactionsAreOneStepThatUndoesTheLastChangeFirst)
{
    // x moves obj-1 to 20 inside B, y moves it to 25 inside A: undoing y
    // first puts it at 20, then B's inverse at 10; the other order would
    // leave it at 20.
    jpatchercontroller_begintransaction(c, "A");
    jpatchercontroller_begintransaction(c, "B");
    move(c, "obj-1", 10, 0);
    // Closing B succeeds but makes no step yet: its changes become part of A, which is still open.
    EXPECT_EQ(jpatchercontroller_endtransaction(c), 0);
    move(c, "obj-1", 5, 0);
    EXPECT_EQ(jpatchercontroller_endtransaction(c), 0);
    // The step takes the name of the outermost transaction.
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "A");
    EXPECT_EQ(rect(p, "obj-1").x, 25);
    EXPECT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_EQ(rect(p, "obj-1").x, 10);
    EXPECT_EQ(jpatchercontroller_canundo(c), 0);
    // Redo replays the moves forwards, 10 to 20 to 25, from the state the undo restored.
    EXPECT_EQ(jpatchercontroller_redo(c), 0);
    EXPECT_EQ(rect(p, "obj-1").x, 25);
}

TEST_F(ControllerFixture, TheActingViewHearsTheStartOfEachEditAndTheEndOfEachStep)
{
    std::vector<std::string> heard;
    auto *view = (t_object *)object_alloc(listener_class());
    auto *listener = (Listener *)object_alloc(listener_class());
    listener->heard = &heard;
    // Registers the view and subscribes the listener to it in one call; what the view announces
    // then arrives in listener_notify.
    ASSERT_EQ(object_attach_byptr_register(listener, view, gensym("nobox")), 0);
    jpatchercontroller_setpatcherview(c, view);
    jpatchercontroller_begintransaction(c, "A");
    jpatchercontroller_begintransaction(c, "B");
    move(c, "obj-1", 1, 0);
    jpatchercontroller_endtransaction(c);
    jpatchercontroller_endtransaction(c);
    // Only the outer transaction is announced: neither B nor the move inside it adds a message.
    EXPECT_EQ(heard, (std::vector<std::string>{"begintransaction", "endtransaction"}));
    // Nothing recorded, or cancelled: the start is heard, no end.
    heard.clear();
    jpatchercontroller_begintransaction(c, "empty");
    jpatchercontroller_endtransaction(c);
    jpatchercontroller_begintransaction(c, "dropped");
    move(c, "obj-1", 1, 0);
    jpatchercontroller_canceltransaction(c);
    EXPECT_EQ(heard, (std::vector<std::string>{"begintransaction", "begintransaction"}));
    // The controller lets go of the view and the listener detaches before either is freed, so
    // nothing is left pointing at a freed object.
    jpatchercontroller_setpatcherview(c, nullptr);
    object_detach_byptr(listener, view);
    object_free(listener);
    object_free(view);
}

TEST_F(ControllerFixture, AnEmptyTransactionLeavesNoStepAndKeepsTheRedoStack)
{
    // Leaves one step on the redo stack, which the empty transaction must not clear.
    move(c, "obj-1", 10, 0);
    jpatchercontroller_undo(c);
    ASSERT_EQ(jpatchercontroller_canredo(c), 1);
    jpatchercontroller_begintransaction(c, "nothing");
    // Ending an empty transaction is a success, not an error; it just records nothing.
    EXPECT_EQ(jpatchercontroller_endtransaction(c), 0);
    EXPECT_EQ(jpatchercontroller_canundo(c), 0);
    EXPECT_EQ(jpatchercontroller_canredo(c), 1);
}

TEST_F(ControllerFixture, ACancelledMovePutsTheBoxBackAndTouchesNeitherStack)
{
    // A move and its undo put one step on the redo stack, so the check below can show that
    // cancelling leaves that stack alone as well.
    move(c, "obj-2", 0, 5);
    jpatchercontroller_undo(c);
    jpatchercontroller_begintransaction(c, "drag");
    move(c, "obj-1", 30, 40);
    // Cancelling applies the inverses of what was recorded so far: obj-1 goes from (40, 90) back
    // to (10, 50).
    EXPECT_EQ(jpatchercontroller_canceltransaction(c), 0);
    EXPECT_EQ(rect(p, "obj-1").x, 10);
    EXPECT_EQ(rect(p, "obj-1").y, 50);
    EXPECT_EQ(jpatchercontroller_canundo(c), 0);
    EXPECT_EQ(jpatchercontroller_canredo(c), 1);
    // No transaction is left open, so the next command starts a step of its own.
    EXPECT_EQ(jpatchercontroller_toptransaction(c), nullptr);
}

TEST_F(ControllerFixture, UndoThenRedoOfAMoveMakesAPatcherSavedAfterItCleanAgain)
{
    move(c, "obj-1", 10, 0);
    // Marks the state after the first step as the saved one.
    jpatcher_clean(p);
    EXPECT_EQ(jpatcher_getdirty(p), 0);
    jpatchercontroller_undo(c);
    // Undoing past the saved state makes the patcher differ from it, so it counts as changed.
    EXPECT_EQ(jpatcher_getdirty(p), 1);
    jpatchercontroller_redo(c);
    // The redone step keeps its serial number 1, the number on top when the patcher was marked
    // clean, and so the dirty state clears.
    EXPECT_EQ(jpatchercontroller_topserialnumber(c), 1);
    EXPECT_EQ(jpatcher_getdirty(p), 0);
    // A fresh edit after an undo empties the redo stack.
    jpatchercontroller_undo(c);
    move(c, "obj-3", 1, 1);
    EXPECT_EQ(jpatchercontroller_canredo(c), 0);
    // The new step gets 2 although step 1 has been dropped. Numbers are not handed out again, so
    // this state cannot pass for the saved one.
    EXPECT_EQ(jpatchercontroller_topserialnumber(c), 2);
}

TEST_F(ControllerFixture, StepsAreNamedByCommandLabelOrByTheirKeyWhileNoTextsAreLoaded)
{
    jpatchercontroller_begintransaction_command(c, gensym("nosuchcommand"));
    move(c, "obj-1", 1, 0);
    jpatchercontroller_endtransaction(c);
    // A command that is not known has no label, so the step exists with an empty name.
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "");
    move(c, "obj-1", 1, 0);
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "move");
    // The name moves with the step, from the undo side to the redo side.
    jpatchercontroller_undo(c);
    EXPECT_STREQ(jpatchercontroller_topredoname(c), "move");
}

TEST_F(ControllerFixture, TwentyMovesInOneEnclosingTransactionUndoAsOneStep)
{
    jpatchercontroller_begintransaction(c, "drag");
    for (int i = 0; i < 20; i++)
        move(c, "obj-1", 3, 2);
    jpatchercontroller_endtransaction(c);
    // 10 + 20 * 3 = 70; y has gone from 50 to 90 in the same way.
    EXPECT_EQ(rect(p, "obj-1").x, 70);
    jpatchercontroller_undo(c);
    // One undo takes back all twenty moves.
    EXPECT_EQ(rect(p, "obj-1").x, 10);
    EXPECT_EQ(rect(p, "obj-1").y, 50);
    EXPECT_EQ(jpatchercontroller_canundo(c), 0);
}

TEST(Controller, LiningUpMakesARowWhenBoxesSpreadWiderAndAColumnOtherwise)
{
    struct Case {
        std::vector<std::pair<double, double>> at;   // x, y of each box
        std::vector<std::pair<double, double>> want;
    };
    // In the first case x spreads over 190 and y over 20, so the boxes form a row at obj-1's y of
    // 50, not at the smallest y, 40. In the second x spreads over 2 and y over 290, so they form a
    // column at obj-1's x of 10, not at the mean, 11.
    const Case cases[] = {
        {{{10, 50}, {100, 60}, {200, 40}}, {{10, 50}, {100, 50}, {200, 50}}},
        {{{10, 10}, {12, 300}}, {{10, 10}, {10, 300}}},
    };
    for (const Case &k : cases) {
        std::vector<std::string> boxes;
        std::vector<t_atom> ids;
        for (size_t i = 0; i < k.at.size(); i++)
            boxes.push_back(testbox_json("obj-" + std::to_string(i + 1), k.at[i].first, k.at[i].second));
        Patcher p(patcher_json(boxes));
        // The ids count from 1, matching those given to the boxes above.
        for (size_t i = 0; i < k.at.size(); i++)
            ids.push_back(S(("obj-" + std::to_string(i + 1)).c_str()));
        jpatchercontroller_alignboxes(controller(p), gensym("patching_rect"), (long)ids.size(), ids.data());
        for (size_t i = 0; i < k.want.size(); i++) {
            t_rect r = rect(p, ("obj-" + std::to_string(i + 1)).c_str());
            EXPECT_EQ(r.x, k.want[i].first) << i;
            EXPECT_EQ(r.y, k.want[i].second) << i;
        }
        // One undo puts every box back: in the row case y returns from 50 to 60 for obj-2 and to
        // 40 for obj-3.
        jpatchercontroller_undo(controller(p));
        for (size_t i = 0; i < k.at.size(); i++)
            EXPECT_EQ(rect(p, ("obj-" + std::to_string(i + 1)).c_str()).y, k.at[i].second) << i;
    }
}

TEST_F(ControllerFixture, DrawingOrderIsRestoredByUndo)
{
    std::vector<std::string> before = order(p);
    // The first id in the list is the backmost box, which has the longest way to the front.
    t_atom back = S(before.front().c_str());
    jpatchercontroller_bringtofront(c, 1, &back);
    // Expected order: the others keep their relative order and the moved box comes last.
    std::vector<std::string> after(before.begin() + 1, before.end());
    after.push_back(before.front());
    EXPECT_EQ(order(p), after);
    jpatchercontroller_undo(c);
    EXPECT_EQ(order(p), before);
    jpatchercontroller_redo(c);
    EXPECT_EQ(order(p), after);
}

TEST_F(ControllerFixture, SetzorderRefusesOddListsAndStopsOnPairsThatCannotAllHold)
{
    // Fetched by its message name, since it is called here as a message method; the cast has to
    // match the signature used for messages with a list of atoms.
    auto setzorder = (long (*)(t_jpatchercontroller *, t_symbol *, long, t_atom *))zgetfn((t_object *)c, gensym("setzorder"));
    ASSERT_NE(setzorder, nullptr);
    std::vector<t_atom> odd = {S("obj-1"), S("obj-2"), S("obj-3")};
    // The list is read in pairs, a box and the box it must stand directly before, so three entries
    // are refused before anything moves.
    EXPECT_EQ(setzorder(c, gensym("setzorder"), 3, odd.data()), -1);
    EXPECT_EQ(jpatchercontroller_canundo(c), 0);
    // obj-1 and obj-2 both must stand directly before obj-3: the passes end.
    std::vector<t_atom> conflict = {S("obj-1"), S("obj-3"), S("obj-2"), S("obj-3")};
    EXPECT_EQ(setzorder(c, gensym("setzorder"), 4, conflict.data()), 0);
    // Which of the two conflicting wishes wins is left open; what counts is that the call returns
    // and no box is lost.
    EXPECT_EQ(order(p).size(), 3u);
    EXPECT_EQ(jpatchercontroller_canundo(c), 1);
}

TEST_F(ControllerFixture, CordsRemovedAndMadeThroughTheControllerComeBackWithUndo)
{
    t_jpatchline *l = jpatcher_getfirstline(p);
    ASSERT_NE(l, nullptr);
    // The cord is passed as an object, since it is picked by pointer and not by id as the boxes
    // are.
    t_atom cord = O(l);
    jpatchercontroller_removelines(c, 1, &cord);
    EXPECT_EQ(jpatcher_getfirstline(p), nullptr);
    jpatchercontroller_undo(c);
    // Looked up by its two ends and not through l, because the cord that was removed is not relied
    // on after the undo.
    ASSERT_NE(jpatcher_getpatchline(p, box(p, "obj-1"), 0, box(p, "obj-2"), 0), nullptr);
    jpatchercontroller_redo(c);
    EXPECT_EQ(jpatcher_getfirstline(p), nullptr);
    jpatchercontroller_connectobjects(c, (t_object *)box(p, "obj-2"), 0, (t_object *)box(p, "obj-3"), 0);
    EXPECT_NE(jpatcher_getpatchline(p, box(p, "obj-2"), 0, box(p, "obj-3"), 0), nullptr);
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "removeline");   // connecting directly records nothing
}

TEST_F(ControllerFixture, ARefusedConnectionLeavesNoStep)
{
    // A cord that is already connected refuses to be completed again.
    t_jpatchline *l = jpatcher_getfirstline(p);
    EXPECT_EQ(jpatchercontroller_completeconnection(c, (t_object *)l, (t_object *)box(p, "obj-3"), 0), -1);
    // The refusal also closes what the command opened, so no empty step remains.
    EXPECT_EQ(jpatchercontroller_canundo(c), 0);
}

TEST_F(ControllerFixture, AttributeChangesAreUndoneAndRedone)
{
    t_atom b = S("obj-2");
    jpatchercontroller_hideobjects(c, 1, &b);
    EXPECT_EQ(box(p, "obj-2")->b_hidden, 1);
    jpatchercontroller_undo(c);
    EXPECT_EQ(box(p, "obj-2")->b_hidden, 0);
    jpatchercontroller_redo(c);
    EXPECT_EQ(box(p, "obj-2")->b_hidden, 1);
    // A negative number of values is refused before the attribute is touched.
    EXPECT_EQ(jpatchercontroller_setattr(c, 1, &b, gensym("hidden"), -1, nullptr), -1);
}

TEST_F(ControllerFixture, LiningUpConnectionsMovesTheDestinationUnderItsSource)
{
    std::vector<t_atom> both = {S("obj-1"), S("obj-2")};
    jpatchercontroller_alignconnections(c, 2, both.data());
    // Both boxes have their one port at the same place: the boxes line up.
    EXPECT_EQ(rect(p, "obj-2").x, 10);
    EXPECT_EQ(rect(p, "obj-2").y, 60);
    EXPECT_EQ(rect(p, "obj-1").x, 10);
    jpatchercontroller_undo(c);
    EXPECT_EQ(rect(p, "obj-2").x, 100);
}

TEST_F(ControllerFixture, ResettingToDefaultsSetsWhatDiffersAndIsOneStep)
{
    // Object defaults that know one attribute: "hidden", whose default is 0.
    t_shell_seam t = shell_seam();
    // Captures nothing, so it converts to the plain function pointer the seam holds. Any attribute
    // other than "hidden" is reported as having no default.
    t.defaults_attr_getvalueof = [](t_object *, t_symbol *attr, long *ac, t_atom **av, char *mustfree) -> t_err {
        if (attr != gensym("hidden"))
            return -1;
        *av = (t_atom *)sysmem_newptr(sizeof(t_atom));
        atom_setlong(*av, 0);
        *ac = 1;
        *mustfree = 1;
        // Setting mustfree to 1 hands the atom to the caller to free, which is why it comes from
        // sysmem_newptr.
        return 0;
    };
    // Answers true when the value given already equals the default, so that attribute needs no
    // change.
    t.defaults_comparevalue = [](t_object *, t_symbol *, long ac, t_atom *av) {
        return ac == 1 && atom_getlong(av) == 0;
    };
    SeamScope<t_shell_seam> scope(shell_seam_install, t);
    t_atom b = S("obj-3");
    // Moves the attribute away from its default of 0, so there is something to reset.
    jpatchercontroller_hideobjects(c, 1, &b);
    ASSERT_EQ(box(p, "obj-3")->b_hidden, 1);
    // Only attributes that name an object default take part.
    jpatchercontroller_setdefaults(c, 1, &b);
    EXPECT_EQ(box(p, "obj-3")->b_hidden, 1);
    t_object *obj3 = (t_object *)box(p, "obj-3");
    // Gives obj-3 its own copy of the attribute, so the default name added next stays on this box
    // and does not reach the class shared with the others.
    ASSERT_EQ(object_attr_enforcelocal(obj3, gensym("hidden")), 0);
    ASSERT_EQ(object_attr_addattr_parse(obj3, "hidden", "defaultname", gensym("atom"), 0, "0"), 0);
    ASSERT_EQ(object_attr_hasdefault(obj3, gensym("hidden")), 1);
    // The same call as before now takes effect, because the attribute names a default and its
    // value 1 differs from it.
    jpatchercontroller_setdefaults(c, 1, &b);
    EXPECT_EQ(box(p, "obj-3")->b_hidden, 0);
    jpatchercontroller_undo(c);
    EXPECT_EQ(box(p, "obj-3")->b_hidden, 1);
    // Nothing differs now but "hidden" again; with it at its default, no step.
    jpatchercontroller_showobjects(c, 1, &b);
    // Undoes the showing and then the hiding, which leaves "hidden" at 0 with no steps. The limit
    // of 10 ends the loop even if undo stopped making progress.
    long steps = 0;
    while (jpatchercontroller_canundo(c) && steps < 10) {
        jpatchercontroller_undo(c);
        steps++;
    }
    jpatchercontroller_setdefaults(c, 1, &b);
    // Everything is at its default already, so the command changes nothing and leaves no step.
    EXPECT_EQ(jpatchercontroller_canundo(c), 0);
}

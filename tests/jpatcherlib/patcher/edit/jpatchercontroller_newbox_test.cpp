// A new empty object box opened for editing and the text typed into it are
// one undo step; a new box left empty goes without leaving a step; any box
// that is not that new one keeps the usual "typing" steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "creation_standin.h"
#include "patcher_fixtures.h"
#include "relay_class.h"

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "jpatcherlib/patcher/box/jbox_internal.h"
#include "jpatcherlib/patcher/box/textfield.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller_newbox.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"

namespace {

// A view that keeps the boxes the controller opens for editing.
struct EditView {
    t_object ob;
    t_jbox *editing;
};

void editview_begineditbox(EditView *x, long n, t_atom *boxes)
{
    x->editing = n > 0 ? (t_jbox *)atom_getobj(boxes) : nullptr;
}

t_class *editview_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zuntesteditview", nullptr, nullptr, sizeof(EditView), nullptr, 0);
        class_addmethod(k, (method)editview_begineditbox, "begineditbox", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

std::vector<t_jbox *> boxes(t_jpatcher *p)
{
    std::vector<t_jbox *> out;
    for (t_jbox *b = jpatcher_getfirstobject(p); b; b = jbox_get_nextobject(b))
        out.push_back(b);
    return out;
}

// The texts of the boxes, sorted.
std::vector<std::string> texts(t_jpatcher *p)
{
    std::vector<std::string> out;
    for (t_jbox *b : boxes(p))
        out.push_back(b->b_boxtext ? jbox_atombuf_string(b->b_boxtext) : "");
    std::sort(out.begin(), out.end());
    return out;
}

struct Canvas {
    Canvas()
    {
        textfield_initclass();
        creation_standin();
        relay_class();
    }
    ~Canvas() { object_free(view); }
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    Patcher p{patcher_json({newobj_json("obj-1", "zunrelay old", 10, 10), newobj_json("obj-2", "", 10, 60)})};
    t_jpatchercontroller *c = (t_jpatchercontroller *)jpatcher_get_controller(p);
    EditView *view = (EditView *)object_alloc(editview_class());

    // What a double click on the empty canvas does: an empty object box,
    // made through the controller and opened for editing in the view.
    t_jbox *make_new_box(double x = 200, double y = 100)
    {
        t_dictionary *d = dictionary_new();
        dictionary_appendsym(d, gensym("zunclass"), gensym("newobj"));
        dictionary_appendstring(d, gensym("text"), "");
        t_atom rect[4];
        atom_setfloat(rect, x);
        atom_setfloat(rect + 1, y);
        atom_setfloat(rect + 2, 100);
        atom_setfloat(rect + 3, 22);
        dictionary_appendatoms(d, gensym("patching_rect"), 4, rect);
        jpatchercontroller_setpatcherview(c, (t_object *)view);
        jpatchercontroller_setautoeditnextbox(c);
        t_jbox *made = jpatchercontroller_createobject(c, d, JPC_NEWOBJ_FRONT | JPC_NEWOBJ_SELECT);
        jpatchercontroller_setpatcherview(c, nullptr);
        EXPECT_EQ(view->editing, made);
        return made;
    }

    // Typing into the box: the first change prepares its undo, the commit
    // enters the text.
    long type(t_jbox *b, const char *text)
    {
        t_atom a;
        atom_setobj(&a, b);
        jpatchercontroller_beginentertext(c, &a);
        return jpatchercontroller_entertext(c, &a, 0, text);
    }

    // Moves a box by one unit, a step of its own.
    void nudge(t_jbox *b)
    {
        t_atom a;
        atom_setobj(&a, b);
        jpatchercontroller_moveboxes(c, 1, &a, gensym("patching_rect"), 1, 0);
    }

    // The number of undo steps, counted by undoing them all and redoing them.
    long steps()
    {
        long n = 0;
        while (jpatchercontroller_canundo(c) && n < 10) {
            jpatchercontroller_undo(c);
            n++;
        }
        while (jpatchercontroller_canredo(c))
            jpatchercontroller_redo(c);
        return n;
    }
};

struct NewBoxFixture : ::testing::Test, Canvas {};

} // namespace

TEST_F(NewBoxFixture, ANewBoxAndItsTextAreOneStepThatUndoRemovesAndRedoBringsBack)
{
    t_jbox *b = make_new_box();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(type(b, "zunrelay new"), 0);
    EXPECT_EQ(texts(p), (std::vector<std::string>{"", "zunrelay new", "zunrelay old"}));
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "insertobject");
    EXPECT_EQ(jpatcher_getdirty(p), 1);

    EXPECT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_EQ(texts(p), (std::vector<std::string>{"", "zunrelay old"}));
    EXPECT_EQ(jpatchercontroller_canundo(c), 0);
    EXPECT_EQ(jpatcher_getdirty(p), 0);

    EXPECT_EQ(jpatchercontroller_redo(c), 0);
    EXPECT_EQ(texts(p), (std::vector<std::string>{"", "zunrelay new", "zunrelay old"}));
    EXPECT_NE(relay_args(jbox_get_object(boxes(p).back())), "");
    EXPECT_EQ(jpatchercontroller_canredo(c), 0);
    EXPECT_EQ(steps(), 1);
}

TEST(NewBoxLeftEmpty, ItGoesAndLeavesTheHistoryAndTheDirtyStateAsTheyWere)
{
    // Left as it was made (the edit ends unchanged), or typed into and
    // emptied again.
    for (bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "emptied" : "untouched");
        Canvas s;
        s.nudge(boxes(s.p).front());
        long dirty = jpatcher_getdirty(s.p);
        t_jbox *b = s.make_new_box();
        ASSERT_NE(b, nullptr);
        if (typed)
            EXPECT_EQ(s.type(b, ""), 0);
        else
            EXPECT_EQ(jpatchercontroller_discardnewbox(s.c, (t_object *)b, nullptr), 1);
        EXPECT_EQ(texts(s.p), (std::vector<std::string>{"", "zunrelay old"}));
        EXPECT_STREQ(jpatchercontroller_topundoname(s.c), "move");
        EXPECT_EQ(jpatchercontroller_canredo(s.c), 0);
        EXPECT_EQ(jpatcher_getdirty(s.p), dirty);
        EXPECT_EQ(s.steps(), 1);
    }
}

TEST(NewBoxGuard, AnyOtherBoxKeepsItsMakingAndTypingAsStepsOfTheirOwn)
{
    struct Case {
        const char *name;
        t_jbox *(*make)(Canvas &);
        long steps;   // undo steps once a text is committed
    };
    const Case cases[] = {
        {"an empty box of the file", [](Canvas &s) { return jpatcher_getboxfromid(s.p, gensym("obj-2")); }, 1},
        {"another step after its making",
         [](Canvas &s) {
             t_jbox *b = s.make_new_box();
             s.nudge(b);
             return b;
         },
         3},
        {"its making undone and redone",
         [](Canvas &s) {
             t_symbol *id = jbox_get_id(s.make_new_box());
             jpatchercontroller_undo(s.c);
             jpatchercontroller_redo(s.c);
             return jpatcher_getboxfromid(s.p, id);
         },
         2},
        {"made inside a larger step",
         [](Canvas &s) {
             jpatchercontroller_begintransaction(s.c, "larger");
             t_jbox *b = s.make_new_box();
             jpatchercontroller_endtransaction(s.c);
             return b;
         },
         2},
    };
    for (const Case &k : cases) {
        for (const char *text : {"", "zunrelay x"}) {
            SCOPED_TRACE(std::string(k.name) + ", committing \"" + text + "\"");
            Canvas s;
            t_jbox *b = k.make(s);
            ASSERT_NE(b, nullptr);
            size_t n = boxes(s.p).size();
            EXPECT_EQ(s.type(b, text), 0);
            EXPECT_EQ(boxes(s.p).size(), n);
            if (*text) {
                EXPECT_STREQ(jpatchercontroller_topundoname(s.c), "typing");
                EXPECT_EQ(s.steps(), k.steps);
            }
        }
    }
}

// Keys of a real view made offscreen: the arrows nudge the selection by the
// grid or by one unit as "gridsnap" and Shift say, each press one "Move"
// undo step; Tab and Delete act on the selection; a held, repeating key
// reaches the key objects once down and once up; key commands fall back to
// the other case; a locked view's Tab walks "nextfocus" and "prevfocus";
// the edit box ends with the component of the box its text made; a double
// click on the empty canvas makes an empty object box there, opened for
// editing, which with its first text is one undo step and left empty goes.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"
#include "jpatcherlib/views/box/TextfieldComponent.h"
#include "jpatcherlib/views/box/TextfieldTextEditor.h"
#include "bound_symbol.h"
#include "creation_standin.h"
#include "event_box.h"
#include "mouse_events.h"
#include "offscreen_view.h"
#include "paint_box.h"
#include "patcher_fixtures.h"
#include "seam_scope.h"

namespace {

constexpr int k_shift = juce::ModifierKeys::shiftModifier;

using K = juce::KeyPress;

// Boxes a (10, 10) and b (100, 10), 60 x 20, in an unlocked view with a
// grid of 15 by 15.
struct Scene {
    Patcher patcher;
    OffscreenView view;
    explicit Scene(const std::string &settings = R"(, "locked": 0, "gridsize": [15.0, 15.0])")
        : patcher(patcher_json({eventbox_json("a", 10, 10, 60, 20), eventbox_json("b", 100, 10, 60, 20)}, {},
                               settings)),
          view(patcher, 600, 400)
    {
    }
    PatcherComponent &pc() { return view.component(); }
    t_jbox *box(const char *id) { return box_with_id(patcher, id); }
    BoxComponent *component(const char *id) { return pc().boxComponentFromBox(box(id)); }
    void select(const char *id)
    {
        pc().clearSelection();
        pc().getSelectedBoxSet().addToSelection(component(id));
    }
    bool press(int code, int mods = 0, juce::juce_wchar c = 0)
    {
        return pc().keyPressedFromContentComponent(K(code, juce::ModifierKeys(mods), c));
    }
    t_rect rect(const char *id)
    {
        t_rect r{};
        jbox_get_rect_for_view(box(id), view, &r);
        return r;
    }
    t_jpatchercontroller *controller() { return (t_jpatchercontroller *)jpatcher_get_controller(patcher); }
    ~Scene() { pc().keyStateChangedFromContentComponent(); }
};

// What the key objects hear, through the shell's seam.
std::vector<std::string> &key_reports()
{
    static std::vector<std::string> reports;
    return reports;
}

long heard_down(long character, long, long, long code)
{
    key_reports().push_back("down " + std::to_string(character) + " " + std::to_string(code));
    return 1;
}

long heard_up(long character, long, long, long code)
{
    key_reports().push_back("up " + std::to_string(character) + " " + std::to_string(code));
    return 1;
}

struct KeyReports {
    t_shell_seam table = [] {
        t_shell_seam t = shell_seam();
        t.unicodekeydown = heard_down;
        t.unicodekeyup = heard_up;
        return t;
    }();
    SeamScope<t_shell_seam> scope{shell_seam_install, table};
    KeyReports() { key_reports().clear(); }
};

} // namespace

TEST(PatcherComponentKeys, ArrowsNudgeByGridOrUnitAsGridsnapAndShiftSay)
{
    struct Case {
        bool gridsnap;
        int mods;
        double step;
    };
    const Case cases[] = {{true, 0, 15}, {true, k_shift, 1}, {false, 0, 1}, {false, k_shift, 15}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.gridsnap) + " " + std::to_string(c.mods));
        Scene s;
        object_attr_setlong(s.view, gensym("gridsnap"), c.gridsnap);
        s.select("a");
        EXPECT_TRUE(s.press(K::rightKey, c.mods));
        EXPECT_TRUE(s.press(K::upKey, c.mods));
        EXPECT_DOUBLE_EQ(s.rect("a").x, 10 + c.step);
        EXPECT_DOUBLE_EQ(s.rect("a").y, 10 - c.step);
        EXPECT_DOUBLE_EQ(s.rect("b").x, 100);   // not selected
        // Each press is one step of its own.
        EXPECT_EQ(std::string(jpatchercontroller_topundoname(s.controller())).rfind("Move", 0), 0u);
        jpatchercontroller_undo(s.controller());
        EXPECT_DOUBLE_EQ(s.rect("a").x, 10 + c.step);
        EXPECT_DOUBLE_EQ(s.rect("a").y, 10);
        jpatchercontroller_undo(s.controller());
        EXPECT_DOUBLE_EQ(s.rect("a").x, 10);
    }
}

TEST(PatcherComponentKeys, ArrowsWithoutSelectionAndLockedViewsMoveNothingButReachTheKeyObjects)
{
    KeyReports heard;
    Scene s;
    EXPECT_FALSE(s.press(K::leftKey));
    s.pc().keyStateChangedFromContentComponent();
    s.select("a");
    s.view.set_locked(true);
    EXPECT_FALSE(s.press(K::leftKey));
    EXPECT_DOUBLE_EQ(s.rect("a").x, 10);
    s.pc().keyStateChangedFromContentComponent();
    EXPECT_EQ(key_reports(), (std::vector<std::string>{"down 28 -11", "up 28 -11", "down 28 -11", "up 28 -11"}));
}

TEST(PatcherComponentKeys, TabClearsTheSelectionAndDeleteRemovesIt)
{
    Scene s;
    s.select("a");
    EXPECT_TRUE(s.press(K::tabKey));
    EXPECT_EQ(s.pc().boxselectcount(), 0);
    s.select("b");
    EXPECT_TRUE(s.press(K::deleteKey));
    EXPECT_EQ(s.box("b"), nullptr);
    EXPECT_NE(s.box("a"), nullptr);
    // Nothing selected: Backspace is not the view's.
    EXPECT_FALSE(s.press(K::backspaceKey));
}

TEST(PatcherComponentKeys, DeletingABoxAndItsSelectedCordIsOneStep)
{
    // The box's removal takes its cord with it: the cord selected too must
    // not be removed a second time.
    Patcher p(patcher_json({eventbox_json("a", 10, 10, 60, 20), eventbox_json("c", 10, 100, 60, 20)},
                           {cord_json("a", 0, "c", 0)}, R"(, "locked": 0)"));
    OffscreenView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    pc.getSelectedBoxSet().addToSelection(pc.boxComponentFromBox(box_with_id(p, "a")));
    ASSERT_EQ(pc.getLineComponents().size(), 1u);
    pc.getSelectedLineSet().addToSelection(pc.getLineComponents()[0]);
    EXPECT_TRUE(pc.keyPressedFromContentComponent(K(K::backspaceKey, juce::ModifierKeys(), 8)));
    EXPECT_EQ(box_with_id(p, "a"), nullptr);
    EXPECT_EQ(jpatcher_get_firstline(p), nullptr);
    auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(p);
    jpatchercontroller_undo(controller);
    EXPECT_NE(box_with_id(p, "a"), nullptr);
    EXPECT_NE(jpatcher_get_firstline(p), nullptr);
    pc.keyStateChangedFromContentComponent();
}

TEST(PatcherComponentKeys, ARepeatingKeyIsReportedDownOnceAndUpOnce)
{
    KeyReports heard;
    Scene s;
    for (int i = 0; i < 3; i++)
        s.press('a', 0, 'a');
    s.press('b', 0, 'b');
    s.pc().keyStateChangedFromContentComponent();
    // Without a display no key is down any more: both are released.
    EXPECT_EQ(key_reports(), (std::vector<std::string>{"down 97 97", "down 98 98", "up 98 98", "up 97 97"}));
    // Command keys belong to the menus and are not reported.
    key_reports().clear();
    EXPECT_FALSE(s.press('c', juce::ModifierKeys::commandModifier, 'c'));
    EXPECT_TRUE(key_reports().empty());
}

namespace {

// A zun object with one key command, "n" in "patcher": "zunkeycommand" 7.
t_atomarray *s_command = nullptr;

long fake_lookupcommand(t_object *, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    atom_setsym(rv, gensym(""));
    if (ac == 2 && atom_getsym(av) == gensym("patcher") && atom_getsym(av + 1) == gensym("n"))
        atom_setobj(rv, s_command);
    return 0;
}

std::vector<std::string> &commands_heard()
{
    static std::vector<std::string> heard;
    return heard;
}

void view_keycommand(t_object *, t_symbol *, long ac, t_atom *av)
{
    std::string line;
    for (long i = 0; i < ac; i++)
        line += (i ? " " : "") + std::to_string((long)atom_getfloat(av + i));
    commands_heard().push_back(line);
}

t_class *fake_zun_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zunfakekeycommands", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(k, (method)fake_lookupcommand, "lookupcommand", ATOMTYPE_GIMMEBACK, 0);
        class_register(gensym("nobox"), k);
        class_addmethod(class_findbyname(gensym("nobox"), gensym("patcherview")), (method)view_keycommand,
                        "zunkeycommand", ATOMTYPE_GIMME, 0);
        return k;
    }();
    return c;
}

} // namespace

TEST(PatcherComponentKeys, KeyCommandsFallBackToTheOtherCase)
{
    Scene s;
    t_object *zun = (t_object *)object_alloc(fake_zun_class());
    BoundSymbol bound("zun", zun);
    t_atom block[4];
    atom_setlong(block, 1);
    atom_setlong(block + 1, 0);
    atom_setsym(block + 2, gensym("zunkeycommand"));
    atom_setlong(block + 3, 7);
    s_command = atomarray_new(4, block);
    commands_heard().clear();

    EXPECT_TRUE(s.press('N', k_shift, 'N'));   // none for "N": the one for "n"
    EXPECT_FALSE(s.press('N', k_shift, 'N'));   // its automatic repeat runs nothing
    s.pc().keyStateChangedFromContentComponent();
    EXPECT_TRUE(s.press('n', 0, 'n'));
    EXPECT_FALSE(s.press('x', 0, 'x'));
    ASSERT_EQ(commands_heard().size(), 2u);
    // The count, the argument, then the pointer's canvas point.
    EXPECT_EQ(commands_heard()[0].substr(0, 4), "1 7 ");
    object_free(s_command);
    object_free(zun);
}

namespace {

// Adds a symbol attribute of its own to the box (as a class's "nextfocus").
void give_focus_attribute(t_jbox *b, const char *name, const char *value)
{
    object_addattr((t_object *)b, (t_object *)attribute_new(name, gensym("symbol"), 0, nullptr, nullptr));
    object_attr_setsym(b, gensym(name), gensym(value));
}

} // namespace

TEST(PatcherComponentKeys, LockedTabWalksNextfocusAndPrevfocus)
{
    Scene s(R"(, "locked": 1)");
    BoxComponent *a = s.component("a");
    BoxComponent *b = s.component("b");
    a->setWantsKeyboardFocus(true);
    b->setWantsKeyboardFocus(true);
    give_focus_attribute(s.box("a"), "nextfocus", "b");
    give_focus_attribute(s.box("b"), "prevfocus", "a");
    PatcherKeyboardFocusTraverser walk(&s.pc());
    EXPECT_EQ(walk.getNextComponent(a), b);
    EXPECT_EQ(walk.getPreviousComponent(b), a);
    // No name: back to the view.
    EXPECT_EQ(walk.getNextComponent(b), s.pc().getPatcherContentComponent());
    EXPECT_EQ(walk.getPreviousComponent(a), &s.pc());
    // Unlocked, the boxes' names are not followed.
    s.view.set_locked(false);
    EXPECT_EQ(walk.getNextComponent(a), s.pc().getPatcherContentComponent());
}

TEST(PatcherComponentKeys, EndEditBoxGivesTheComponentOfTheBoxTheTextMade)
{
    creation_standin();
    eventbox_class();
    Patcher p(patcher_json({R"({"box": {"zunclass": "newobj", "id": "t", "text": "zunnosuch",
                                "patching_rect": [10.0, 10.0, 80.0, 20.0]}})"},
                           {}, R"(, "locked": 0)"));
    OffscreenView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    t_jbox *old = box_with_id(p, "t");
    EXPECT_EQ(pc.endEditBox(), nullptr);   // no edit box

    pc.beginEditBox(old, "zuneventbox");
    ASSERT_EQ(pc.getCurrentEditBox(), pc.boxComponentFromBox(old));
    BoxComponent *now = pc.endEditBox();
    t_jbox *made = box_with_id(p, "t");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(object_classname(made), gensym("zuneventbox"));
    EXPECT_EQ(now, pc.boxComponentFromBox(made));
    EXPECT_EQ(pc.getCurrentEditBox(), nullptr);
}

TEST(PatcherComponentKeys, DoubleClickOnTheEmptyCanvasMakesAnEmptyObjectBoxOpenForEditing)
{
    Patcher p(patcher_json({}, {}, R"(, "locked": 0)"));
    OffscreenView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    juce::Component &canvas = *pc.getPatcherContentComponent();
    int x, y;
    pc.canvasToComponentPosition(&canvas, 120, 80, x, y);
    Click click(canvas);
    click.click({(float)x, (float)y});
    EXPECT_EQ(jpatcher_get_count(p), 0);
    click.click({(float)x, (float)y}, 0, 2);
    ASSERT_EQ(jpatcher_get_count(p), 1);
    t_jbox *made = jpatcher_get_firstobject(p);
    EXPECT_EQ(object_classname(made), gensym("newobj"));
    t_rect r{};
    jbox_get_rect_for_view(made, view, &r);
    EXPECT_DOUBLE_EQ(r.x, 120);
    EXPECT_DOUBLE_EQ(r.y, 80);
    EXPECT_EQ(pc.getCurrentEditBox(), pc.boxComponentFromBox(made));
    // Locking ends the edit, and the box left empty goes; a locked view makes none.
    view.set_locked(true);
    EXPECT_EQ(jpatcher_get_count(p), 0);
    t_atom at[2];
    atom_setfloat(at, 120);
    atom_setfloat(at + 1, 80);
    object_method_typed(view, gensym("objectpalette"), 2, at, nullptr);
    EXPECT_EQ(jpatcher_get_count(p), 0);
}

TEST(PatcherComponentKeys, ANewBoxAndTheTextTypedIntoItAreOneUndoStepAndOneLeftEmptyGoes)
{
    creation_standin();
    eventbox_class();
    for (const char *typed : {"zuneventbox", ""}) {
        SCOPED_TRACE(*typed ? "typed" : "left empty");
        Patcher p(patcher_json({}, {}, R"(, "locked": 0)"));
        OffscreenView view(p, 400, 300);
        PatcherComponent &pc = view.component();
        auto *c = (t_jpatchercontroller *)jpatcher_get_controller(p);
        juce::Component &canvas = *pc.getPatcherContentComponent();
        int x, y;
        pc.canvasToComponentPosition(&canvas, 120, 80, x, y);
        Click click(canvas);
        click.click({(float)x, (float)y}, 0, 2);
        BoxComponent *editing = pc.getCurrentEditBox();
        ASSERT_NE(editing, nullptr);
        TextfieldTextEditor *editor = editing->getTextfieldComponent()->getTextEditor();
        ASSERT_NE(editor, nullptr);
        for (const char *k = typed; *k; k++)
            editor->keyPressed(K(*k, 0, (juce::juce_wchar)*k));
        pc.endEditBox();
        if (!*typed) {
            EXPECT_EQ(jpatcher_get_count(p), 0);
            EXPECT_EQ(jpatchercontroller_canundo(c), 0);
            EXPECT_EQ(jpatcher_getdirty(p), 0);
            continue;
        }
        ASSERT_EQ(jpatcher_get_count(p), 1);
        EXPECT_EQ(object_classname(jpatcher_get_firstobject(p)), gensym("zuneventbox"));
        EXPECT_STREQ(jpatchercontroller_topundoname(c), "insertobject");
        jpatchercontroller_undo(c);
        EXPECT_EQ(jpatcher_get_count(p), 0);
        EXPECT_EQ(jpatchercontroller_canundo(c), 0);
        jpatchercontroller_redo(c);
        ASSERT_EQ(jpatcher_get_count(p), 1);
        EXPECT_EQ(object_classname(jpatcher_get_firstobject(p)), gensym("zuneventbox"));
    }
}

// A box's context menu in a locked view: the parameter layer's items first,
// then the class's, numbered from 1 with separators counted; each choice
// goes back to whoever offered the item; none shows without items; more
// than 256 are refused with a console error. The drag-hover messages, and
// which object boxes are empty.
#include "jpatcherlib/patcher/box/jbox_contextmenu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "jpatcherlib/patcher/drawing_seam.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/parameter_seam.h"
#include "patcher_fixtures.h"
#include "seam_scope.h"

namespace {

// A box class whose "locked_contextmenu" offers the items of `offered`
// (reporting `claimed` of them when not -1) and records the ids chosen.
struct MenuBox {
    // First member, so that a pointer to the box and one to the MenuBox can be cast into each
    // other, as the tests do.
    t_jbox box;
    // Tells the menu whether to ask the parameter layer. The tests set the field directly; the
    // attribute over its offset makes it visible by name.
    t_atom_long parameter_enable;
};

std::vector<std::string> &offered()
{
    static std::vector<std::string> items;
    return items;
}
// With -1 the class reports the number it really wrote; another value lets it claim more than it
// wrote.
long s_claimed = -1;
std::vector<long> &chosen_by_class()
{
    static std::vector<long> ids;
    return ids;
}

// One method serves both directions, told apart by *count: 0 on entry asks for items, a positive
// value brings back the chosen id. That id counts through the whole menu, so the class's only item
// after two parameter items comes back as 3.
void menubox_contextmenu(MenuBox *, long *count, t_jbox_contextmenu_tables *at)
{
    if (*count > 0) {   // a choice comes back
        chosen_by_class().push_back(*count);
        return;
    }
    // Counts only the items written, which stop at the room of the table.
    long n = 0;
    for (const std::string &item : offered())
        if (n < at->room)
            at->items[n++] = gensym(item.c_str());
    *count = s_claimed >= 0 ? s_claimed : n;
}

void *menubox_new(t_symbol *, long argc, t_atom *argv);

t_class *menubox_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunmenubox", (method)menubox_new, (method)jbox_free, sizeof(MenuBox), nullptr,
                                  ATOMTYPE_GIMME, 0);
        jbox_initclass(made, 0);
        class_addmethod(made, (method)menubox_contextmenu, "locked_contextmenu", ATOMTYPE_CANT, 0);
        class_addattr(made, (t_object *)attr_offset_new("parameter_enable", gensym("long"), 0, nullptr, nullptr,
                                                        offsetof(MenuBox, parameter_enable)));
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

void *menubox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (MenuBox *)object_alloc(menubox_class());
    // The order matters: jbox_new sets up the box part from the arguments, then the box is named
    // as its own held object, and jbox_ready comes last, once both are in place.
    jbox_new(&x->box, 0, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    jbox_ready(&x->box);
    return x;
}

// What the drawing seam was asked to show, and the id it answers.
struct Shown {
    std::vector<std::string> items;
    long answer = 0;
    int times = 0;
};
Shown s_shown;

// Takes the place of a real popup: copies the item names, since the menu belongs to the caller,
// and returns the prepared answer at once. An answer of 0 stands for a menu closed without a
// choice.
long record_popup(t_object *, t_object *, const t_boxmenu *menu)
{
    s_shown.times++;
    s_shown.items.clear();
    for (long i = 0; i < menu->count; i++)
        s_shown.items.push_back(menu->items[i]->s_name);
    return s_shown.answer;
}

std::vector<long> s_parameter_actions;

// Fills the first two places and returns how many it used, which makes the class's first item
// number 3.
long parameter_items(t_object *, t_jbox_contextmenu_tables *at)
{
    at->items[0] = gensym("Edit Value");
    at->items[1] = gensym("Map");
    return 2;
}

void parameter_action(t_object *, long index)
{
    s_parameter_actions.push_back(index);
}

// A patcher with one menu box and the recording popup installed. Members are initialised in the
// order of their declaration, so the patcher exists before its first object is looked up.
struct MenuScene {
    // The comma expression registers the class before the patcher's text, which names it, is read.
    Patcher patcher{(menubox_class(), patcher_json({R"({"box": {"zunclass": "zunmenubox", "id": "obj-1", "patching_rect": [10, 10, 40, 20]}})"}))};
    t_jbox *box;
    SeamScope<t_drawing_seam> drawing;
    MenuScene(std::vector<std::string> items, long answer = 0, long claimed = -1)
        : box(jpatcher_get_firstobject(patcher)), drawing(drawing_seam_install, with_popup())
    {
        // The records are shared by all scenes, so each new scene resets them. A second scene in
        // the same test therefore takes over the items and the answer of the first.
        offered() = std::move(items);
        s_claimed = claimed;
        chosen_by_class().clear();
        s_parameter_actions.clear();
        s_shown = {};
        s_shown.answer = answer;
    }
    static t_drawing_seam with_popup()
    {
        // Starts from the seam in force and replaces the popup alone, so other drawing calls keep
        // their behaviour.
        t_drawing_seam t = drawing_seam();
        t.boxmenu_popup = record_popup;
        return t;
    }
    // Returns the number of items in the menu, not the choice: 256 items closed without a choice
    // still give 256.
    long click() { return (long)(t_ptr_int)object_method(box, gensym("boxcontextmenu"), nullptr, nullptr, 0); }
};

TEST(BoxContextMenu, ClassItemsAreNumberedWithTheSeparatorAndTheChoiceGoesBack)
{
    MenuScene s({"one", "---", "two"}, 3);
    ASSERT_NE(s.box, nullptr);
    EXPECT_EQ(s.click(), 3);
    EXPECT_EQ(s_shown.items, (std::vector<std::string>{"one", "---", "two"}));
    EXPECT_EQ(chosen_by_class(), std::vector<long>{3});

    MenuScene none({"one"}, 0);   // closed without a choice
    none.click();
    EXPECT_TRUE(chosen_by_class().empty());
}

TEST(BoxContextMenu, ParameterItemsComeFirstAndTheirChoicesGoToTheParameterLayer)
{
    t_parameter_seam p = parameter_seam();
    p.contextmenu_items = parameter_items;
    p.contextaction = parameter_action;
    SeamScope<t_parameter_seam> parameters(parameter_seam_install, p);
    // Answer 2 picks "Map". The parameter layer receives it as index 1, counted from 0, whereas
    // the class receives its ids unchanged.
    MenuScene s({"own"}, 2);
    ((MenuBox *)s.box)->parameter_enable = 1;
    EXPECT_EQ(s.click(), 3);
    EXPECT_EQ(s_shown.items, (std::vector<std::string>{"Edit Value", "Map", "own"}));
    EXPECT_EQ(s_parameter_actions, std::vector<long>{1});
    EXPECT_TRUE(chosen_by_class().empty());
    // The same scene clicked again with answer 3, now past the two parameter items, so the choice
    // belongs to the class.
    s_shown.answer = 3;
    s.click();
    EXPECT_EQ(chosen_by_class(), std::vector<long>{3});
    // Without "parameter_enable" the layer is not asked.
    ((MenuBox *)s.box)->parameter_enable = 0;
    EXPECT_EQ(s.click(), 1);
}

TEST(BoxContextMenu, NoItemsShowNothingAndMoreThanTheTablesHoldAreRefused)
{
    MenuScene empty({});
    EXPECT_EQ(empty.click(), 0);
    EXPECT_EQ(s_shown.times, 0);

    // Has to exist before the click that writes the error.
    ConsoleCapture console;
    // Writes 256 items but claims 257, so the refusal must come from the reported count; nothing
    // is shown.
    MenuScene many(std::vector<std::string>(256, "item"), 0, 257);
    EXPECT_EQ(many.click(), 0);
    EXPECT_EQ(s_shown.times, 0);
    EXPECT_TRUE(console.mentions(ConsoleCapture::k_any_kind, "257 items, more than 256"));
    // Exactly 256 is still allowed. The count of popups starts at 0 again with this scene, hence 1
    // below.
    MenuScene full(std::vector<std::string>(256, "item"));
    EXPECT_EQ(full.click(), 256);
    EXPECT_EQ(s_shown.times, 1);
}

TEST(BoxDrag, EnterShowsTheHoverRingExitTakesItAway)
{
    Patcher p(patcher_json({testbox_json("obj-1", 10, 10)}));
    t_jbox *b = jpatcher_get_firstobject(p);
    object_method(b, gensym("dragenter"), nullptr, nullptr);
    EXPECT_EQ(b->b_draghover, 1);
    EXPECT_EQ(b->b_redrawpending, 2);   // a full redraw
    // Moving within the box leaves the ring as "dragenter" set it.
    object_method(b, gensym("dragmove"), nullptr, nullptr);
    EXPECT_EQ(b->b_draghover, 1);
    object_method(b, gensym("dragexit"), nullptr, nullptr);
    EXPECT_EQ(b->b_draghover, 0);
}

// A text field standing in for the box text's editor: it answers
// "gettextptr" with its text (null: none).
struct FieldObject {
    t_object ob;
    // Borrowed, not copied: it points at the text of the test case, which outlives the field.
    const char *text;
};

// The caller may pass no size; a null text reports the length 0.
void field_gettextptr(FieldObject *x, const char **text, long *size)
{
    *text = x->text;
    if (size)
        *size = x->text ? (long)std::strlen(x->text) : 0;
}

t_class *field_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zuntestfield", nullptr, nullptr, sizeof(FieldObject), nullptr, 0);
        class_addmethod(made, (method)field_gettextptr, "gettextptr", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

TEST(BoxNames, AnObjectBoxIsEmptyWhenItsTextFieldHasNoText)
{
    struct Case {
        const char *cls;   // the box's class
        bool field;        // has a text field
        const char *text;
        long empty;
    };
    // Only an object box that has a text field without text counts as empty. One without a field
    // does not, nor does a box of another class whose field is empty.
    const Case cases[] = {
        {"newobj", true, "", 1},   {"newobj", true, nullptr, 1}, {"newobj", true, "+ 1", 0},
        {"newobj", false, "", 0},  {"zuntestbox", true, "", 0},
    };
    for (const Case &c : cases) {
        std::string json = std::string(c.cls) == "newobj"
                               ? R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "", "patching_rect": [0, 0, 50, 22]}})"
                               : testbox_json("obj-1", 0, 0);
        Patcher p(patcher_json({json}));
        t_jbox *b = jpatcher_get_firstobject(p);
        ASSERT_NE(b, nullptr) << c.cls;
        auto *field = (FieldObject *)object_alloc(field_class());
        field->text = c.text;
        t_object *own = b->b_textfield;
        int32_t state = b->b_textfieldstate;
        b->b_textfield = c.field ? (t_object *)field : nullptr;
        b->b_textfieldstate = 0;   // nor a field still to make
        EXPECT_EQ(jbox_is_empty_newobj(b), c.empty) << c.cls << " " << (c.text ? c.text : "(none)");
        b->b_textfield = own;
        b->b_textfieldstate = state;
        object_free(field);
    }
    EXPECT_EQ(jbox_is_empty_newobj(nullptr), 0);
}

} // namespace

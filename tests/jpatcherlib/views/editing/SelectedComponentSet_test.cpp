// Selections of an editing view: read as atoms between empty leading and
// trailing atoms in selection order, into new or given storage; set from box
// ids and boxes, skipping what names nothing and, in presentation, boxes
// outside it; an item that refuses selection staying out with one notice to
// the view's clients; lock and presentation fitting both selections; a
// selected cord rising above the others; the view's "selectedboxes" as its
// clients see it.
#include "jpatcherlib/views/editing/SelectedComponentSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"

namespace {

// A client of the view that records the attributes it is told were
// modified.
struct ClientObject {
    t_object ob;
    std::vector<std::string> *heard;
};

void client_notify(ClientObject *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == gensym("attr_modified") && data)
        x->heard->push_back(((t_attr *)data)->name->s_name);
}

t_class *client_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunselectclient", nullptr, nullptr, sizeof(ClientObject), nullptr, 0);
        class_addmethod(made, (method)client_notify, "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// A selectable stand-in for kinds of components the view makes later: a
// cord component, or a box whose text is being edited (which refuses).
class Selectable : public SelectableComponent {
public:
    Selectable(PatcherComponent &pc, const char *type, bool selectable)
        : SelectableComponent(pc.getZoomController()), type(gensym(type)), selectable(selectable)
    {
    }
    t_object *getObject() override { return (t_object *)this; }
    t_symbol *getType() override { return type; }
    bool canSelect() override { return selectable; }
    void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override { x = y = 0, w = h = 10; }

private:
    t_symbol *type;
    bool selectable;
};

// Boxes a, b and c (b in the presentation), and d, in an unlocked view with
// a client listening.
class Selection : public ::testing::Test {
protected:
    Selection()
        : p(patcher_json({testbox_json("a", 10, 10), testbox_json("b", 10, 50, 1, 1, R"(, "presentation": 1)"),
                          testbox_json("c", 10, 90), testbox_json("d", 10, 130)})),
          view(p, 400, 300)
    {
        view.set_locked(false);
        client = (ClientObject *)object_alloc(client_class());
        client->heard = &heard;
        object_attach_byptr(client, view);
    }
    ~Selection() override
    {
        object_detach_byptr(client, view);
        object_free(client);
    }
    PatcherComponent &pc() { return view.component(); }
    t_jbox *box(const char *id) { return jpatcher_getboxfromid(p, gensym(id)); }
    // Selects the boxes by id, in that order.
    void select(std::initializer_list<const char *> ids)
    {
        std::vector<t_atom> av;
        for (const char *id : ids) {
            av.emplace_back();
            atom_setsym(&av.back(), gensym(id));
        }
        pc().setSelectedBoxes((long)av.size(), av.data());
    }
    std::vector<std::string> selected_ids()
    {
        std::vector<std::string> ids;
        for (int i = 0; i < pc().getSelectedBoxSet().getNumSelected(); i++)
            ids.push_back(box_id((t_jbox *)pc().getSelectedBoxSet().getSelectedItem(i)->getObject()));
        return ids;
    }

    Patcher p;
    OffscreenView view;
    ClientObject *client = nullptr;
    std::vector<std::string> heard;
};

TEST_F(Selection, ReadAsAtomsIntoNewOrGivenStorage)
{
    select({"c", "a", "d"});
    Selectable cord1(pc(), "patchline", true), cord2(pc(), "patchline", true);
    pc().getSelectedLineSet().addToSelection(&cord1);
    pc().getSelectedLineSet().addToSelection(&cord2);
    struct Case {
        bool lines;
        long given;   // 0: new storage
        long leading, trailing;
        t_err result;
        long count;   // afterwards
        std::vector<void *> objects;   // null: an empty atom
    };
    void *a = box("a"), *c = box("c"), *d = box("d");
    const Case cases[] = {
        {false, 0, 1, 2, 0, 6, {nullptr, c, a, d, nullptr, nullptr}},
        {false, 0, 0, 0, 0, 3, {c, a, d}},
        {false, 3, 0, 0, 0, 3, {c, a, d}},
        {false, 2, 0, 0, -1, 2, {}},
        {true, 5, 0, 0, 0, 5, {&cord1, &cord2}},
        {true, 1, 0, 0, -1, 1, {}},
    };
    for (const Case &k : cases) {
        std::vector<t_atom> storage(8);
        long count = k.given;
        t_atom *atoms = k.given ? storage.data() : nullptr;
        t_err err = k.lines ? pc().getSelectedLines(&count, &atoms)
                            : pc().getSelectedBoxes(&count, &atoms, k.leading, k.trailing);
        SCOPED_TRACE(testing::Message() << "lines " << k.lines << " given " << k.given);
        EXPECT_EQ(err, k.result);
        EXPECT_EQ(count, k.count);
        for (size_t i = 0; err == 0 && i < k.objects.size(); i++) {
            if (k.objects[i])
                EXPECT_EQ(atom_getobj(atoms + i), k.objects[i]) << i;
            else
                EXPECT_EQ(atom_gettype(atoms + i), ATOMTYPE_NONE) << i;
        }
        if (!k.given)
            sysmem_freeptr(atoms);
    }
    long count = 4;
    t_atom *none = nullptr;   // a count without storage: new storage, as attribute getters have it
    EXPECT_EQ(pc().getSelectedBoxes(&count, &none, 0, 0), 0);
    EXPECT_EQ(count, 3);
    sysmem_freeptr(none);
    EXPECT_EQ(pc().getSelectedBoxes(&count, nullptr, 0, 0), -1);
    EXPECT_EQ(pc().getSelectedBoxes(nullptr, nullptr, 0, 0), -1);
    pc().getSelectedLineSet().deselectAll();
}

TEST_F(Selection, SetFromAtomsSkippingWhatNamesNothing)
{
    Patcher other(patcher_json({testbox_json("x", 10, 10)}));
    std::vector<t_atom> av(4);
    atom_setsym(&av[0], gensym("c"));
    atom_setsym(&av[1], gensym("nosuchbox"));
    atom_setobj(&av[2], jpatcher_get_firstobject(other));   // another patcher's box
    atom_setobj(&av[3], box("a"));
    EXPECT_EQ(pc().setSelectedBoxes(4, av.data()), 0);
    EXPECT_EQ(selected_ids(), (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(pc().boxselectcount(), 2);
    EXPECT_TRUE(pc().boxComponentFromBox(box("a"))->isSelected());
    EXPECT_FALSE(pc().boxComponentFromBox(box("b"))->isSelected());

    // Replaced, not added to.
    select({"b"});
    EXPECT_EQ(selected_ids(), std::vector<std::string>{"b"});
    EXPECT_FALSE(pc().boxComponentFromBox(box("a"))->isSelected());

    // In presentation only boxes in it are taken.
    view.set_presentation(true);
    select({"a", "b", "c"});
    EXPECT_EQ(selected_ids(), std::vector<std::string>{"b"});
}

TEST_F(Selection, AnItemThatRefusesStaysOutAndClientsHearOnce)
{
    Selectable edited(pc(), "box", false);
    heard.clear();
    pc().getSelectedBoxSet().addToSelection(&edited);
    EXPECT_EQ(pc().boxselectcount(), 0);
    EXPECT_FALSE(edited.isSelected());
    EXPECT_EQ(heard, std::vector<std::string>{"selectedboxes"});

    // Each box selected or deselected is one notice; cords notify their own.
    heard.clear();
    select({"a", "c"});
    EXPECT_EQ(heard, (std::vector<std::string>{"selectedboxes", "selectedboxes"}));
    heard.clear();
    Selectable cord(pc(), "patchline", true);
    pc().getSelectedLineSet().addToSelection(&cord);
    EXPECT_EQ(heard, std::vector<std::string>{"selectedlines"});
    pc().getSelectedLineSet().deselectAll();
}

TEST_F(Selection, LockAndPresentationFitBothSelections)
{
    Selectable cord(pc(), "patchline", true);
    struct Case {
        bool locked, presentation;
        std::vector<std::string> boxes;
        long cords;
    };
    for (Case k : {Case{false, false, {"a", "b", "c"}, 1}, Case{true, false, {}, 0}, Case{false, true, {"b"}, 0},
                   Case{true, true, {}, 0}}) {
        view.set_locked(false);
        view.set_presentation(false);
        select({"a", "b", "c"});
        pc().getSelectedLineSet().addToSelection(&cord);
        view.set_locked(k.locked);
        view.set_presentation(k.presentation);
        pc().updateSelectionForView();
        EXPECT_EQ(selected_ids(), k.boxes) << k.locked << k.presentation;
        EXPECT_EQ(pc().lineselectcount(), k.cords) << k.locked << k.presentation;
        EXPECT_EQ(cord.isSelected(), k.cords == 1);
    }
    pc().getSelectedLineSet().deselectAll();
}

TEST_F(Selection, SwitchingTheViewToPresentationKeepsOnlyItsBoxes)
{
    select({"a", "b", "c"});
    object_attr_setlong(view, gensym("presentation"), 1);
    EXPECT_EQ(selected_ids(), std::vector<std::string>{"b"});
}

TEST_F(Selection, ASelectedCordRisesAboveTheOthers)
{
    juce::Component *layer = pc().getCordsLayer();
    Selectable first(pc(), "patchline", true), second(pc(), "patchline", true);
    layer->addAndMakeVisible(first);
    layer->addAndMakeVisible(second);
    ASSERT_EQ(layer->getChildComponent(layer->getNumChildComponents() - 1), &second);
    pc().getSelectedLineSet().addToSelection(&first);
    EXPECT_EQ(layer->getChildComponent(layer->getNumChildComponents() - 1), &first);
    pc().getSelectedLineSet().deselectAll();
    layer->removeChildComponent(&first);
    layer->removeChildComponent(&second);
}

TEST_F(Selection, TheViewsSelectedboxesAttributeReadsAndSetsTheSelection)
{
    std::vector<t_atom> av(2);
    atom_setsym(&av[0], gensym("d"));
    atom_setobj(&av[1], box("b"));
    heard.clear();
    object_attr_setvalueof(view, gensym("selectedboxes"), 2, av.data());
    // One notice for each box selected, one for the attribute set.
    EXPECT_EQ(heard, std::vector<std::string>(3, "selectedboxes"));
    long ac = 0;
    t_atom *read = nullptr;
    ASSERT_EQ(object_attr_getvalueof(view, gensym("selectedboxes"), &ac, &read), 0);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getobj(read), (t_object *)box("d"));
    EXPECT_EQ(atom_getobj(read + 1), (t_object *)box("b"));
    sysmem_freeptr(read);
    object_attr_setvalueof(view, gensym("selectedboxes"), 0, nullptr);
    EXPECT_EQ(pc().boxselectcount(), 0);
}

} // namespace

// The patcher view's attributes: the whole table in registration order with
// types, sizes and the read-only flags; the scroll-bar aliases sharing one
// flag; "fonttarget" answering the patcher with nothing selected or edited;
// "selectedboxes" read from an owner that has it; "editbox" without a value.
#include "jpatcherlib/views/view/patcherview_internal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"

namespace {

// The attributes as a view is to have them, in order: name, element type,
// element count, read-only.
struct Expected {
    const char *name;
    // Compared as a symbol with the attribute's own type, so the spelling must match exactly.
    const char *type;
    // 1 for a single value, 4 for rectangles, spans and colours held as arrays.
    long size;
    bool readonly;
};

// Compared with the registered table index by index, so a new attribute needs its row at the same
// position here, not just somewhere in the list.
const Expected k_table[] = {
    {"visible", "char", 1, false},          {"locked", "char", 1, false},
    {"unlockedinteraction", "char", 1, false}, {"presentation", "char", 1, false},
    {"zoomfactor", "float64", 1, false},    {"nextview", "object", 1, true},
    {"rect", "float64", 4, false},          {"windowrect", "float64", 4, false},
    {"viewspan", "float64", 4, true},       {"minimumviewspan", "float64", 4, false},
    {"visiblecanvasrect", "float64", 4, false}, {"patcher", "object", 1, true},
    {"topview", "object", 1, true},         {"owner", "object", 1, false},
    {"listwindow", "char", 1, false},       {"enablehscroll", "char", 1, false},
    {"enablevscroll", "char", 1, false},    {"hashorizscroll", "char", 1, false},
    {"hasvertscroll", "char", 1, false},    {"selectedboxes", "object", 1, false},
    {"fonttarget", "object", 1, true},      {"selectedlines", "object", 1, false},
    {"editbox", "object", 1, true},         {"dirty", "char", 1, false},
    {"title", "symbol", 1, false},          {"titleoverride", "char", 1, true},
    {"name", "symbol", 1, true},            {"filepath", "symbol", 1, true},
    {"savefilepath", "symbol", 1, true},    {"filename", "symbol", 1, true},
    {"bgcolor", "float64", 4, false},       {"active", "char", 1, false},
    {"grid", "char", 1, false},             {"gridsnap", "char", 1, false},
    {"toolbarid", "symbol", 1, false},      {"toolbarheight", "long", 1, false},
    {"toolbarvisible", "char", 1, false},   {"findmaster", "object", 1, false},
};

// Passing a zero count and a null pointer makes the getter allocate the atoms, which are freed
// here after copying. The result is empty both when the getter reports an error and when it has no
// value, so callers cannot tell the two apart.
std::vector<t_atom> value_of(t_object *x, const char *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<t_atom> out;
    if (object_attr_getvalueof(x, gensym(name), &ac, &av) == 0)
        out.assign(av, av + ac);
    sysmem_freeptr(av);
    return out;
}

// An owner with an attribute "selectedboxes" of its own.
struct OwnerObject {
    // Must stay the first member, since the tests cast between OwnerObject and t_object pointers.
    t_object ob;
    t_object *chosen;
};

// The static initializer runs once, so the class is registered a single time however often a test
// asks for it.
t_class *owner_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunselectowner", nullptr, nullptr, sizeof(OwnerObject), nullptr, 0);
        // No getter or setter is given, so the attribute reads and writes the chosen field
        // directly at its offset.
        class_addattr(made, (t_object *)attr_offset_new("selectedboxes", gensym("object"), 0, nullptr, nullptr,
                                                        offsetof(OwnerObject, chosen)));
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

} // namespace

TEST(PatcherViewAttributes, TheTableInOrderWithTypesSizesAndReadOnlyFlags)
{
    Patcher p;
    OffscreenView view(p, 200, 100);
    std::span<const t_patcherview_attribute> registered = patcherview_attributes();
    // Stops the test on a mismatch, which keeps k_table[i] in range in the loop below.
    ASSERT_EQ(registered.size(), std::size(k_table));
    // A read-only attribute must carry both flags and a writable one neither; having just one of
    // them fails the comparison.
    const long readonly_flags = ATTRFLAG_NOSET | ATTRFLAG_USER_NOSET;
    for (size_t i = 0; i < registered.size(); i++) {
        const Expected &e = k_table[i];
        EXPECT_STREQ(registered[i].name, e.name) << i;
        auto *attr = (t_attr *)object_attr_get(view, gensym(e.name));
        ASSERT_NE(attr, nullptr) << e.name;
        EXPECT_EQ(attr->type, gensym(e.type)) << e.name;
        EXPECT_EQ(attr->flags & readonly_flags, e.readonly ? readonly_flags : 0) << e.name;
        // No flag beyond those two may be set on any attribute.
        EXPECT_EQ(attr->flags & ~readonly_flags, 0) << e.name;
        // Only the array kind of attribute has a size field, so the class name is checked before
        // the cast and everything else counts as 1. "rect" takes the first way and gives 4,
        // "visible" the second.
        long size = object_classname(attr) == gensym("attr_offset_array") ? ((struct _attr_offset_array *)attr)->size : 1;
        EXPECT_EQ(size, e.size) << e.name;
    }
}

TEST(PatcherViewAttributes, TheScrollAliasesShareTheirFlags)
{
    Patcher p;
    OffscreenView view(p, 200, 100);
    struct Case {
        const char *set;
        const char *reads;
    };
    // The horizontal pair is tried in both directions, the vertical one from the alias only.
    for (Case c : {Case{"hashorizscroll", "enablehscroll"}, Case{"enablehscroll", "hashorizscroll"},
                   Case{"hasvertscroll", "enablevscroll"}}) {
        // Ends on 0, so setting "hashorizscroll" to 1 after the loops is a real change that the
        // viewport has to follow.
        for (long on : {1, 0}) {
            object_attr_setlong(view, gensym(c.set), on);
            EXPECT_EQ(object_attr_getlong(view, gensym(c.reads)), on) << c.set;
        }
    }
    object_attr_setlong(view, gensym("hashorizscroll"), 1);
    EXPECT_TRUE(view.component().getViewport()->isHorizontalScrollBarShown());
    // Only a long is taken.
    object_attr_setfloat(view, gensym("hashorizscroll"), 0.0);
    // Reads the view's field itself, under the other name of the pair: the float 0.0 left the 1 in
    // place.
    EXPECT_EQ(view.object()->enablehscroll, 1);
}

TEST(PatcherViewAttributes, FonttargetIsThePatcherUntilABoxIsSelected)
{
    Patcher p(patcher_json({testbox_json("a", 10, 10), testbox_json("b", 10, 60)}));
    OffscreenView view(p, 200, 100);
    // Nothing is selected or edited yet, so the patcher itself is the target, while the selection
    // and the edit box have no value at all.
    std::vector<t_atom> target = value_of(view, "fonttarget");
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ(atom_getobj(&target[0]), (t_object *)p.get());
    EXPECT_TRUE(value_of(view, "selectedboxes").empty());
    EXPECT_TRUE(value_of(view, "editbox").empty());

    t_atom b;
    atom_setsym(&b, gensym("b"));
    // The box is named by its id as a symbol; what "fonttarget" then answers is the box object.
    object_attr_setvalueof(view, gensym("selectedboxes"), 1, &b);
    // value_of returns a copy, so the target has to be read again after the selection changes.
    target = value_of(view, "fonttarget");
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ(atom_getobj(&target[0]), (t_object *)jpatcher_getboxfromid(p, gensym("b")));
}

TEST(PatcherViewAttributes, AnOwnerWithASelectionAnswersForTheView)
{
    Patcher p(patcher_json({testbox_json("a", 10, 10)}));
    auto *owner = (OwnerObject *)object_alloc(owner_class());
    // The patcher is no box and could not come from the view's own selection, so finding it in the
    // answer proves that the owner was asked.
    owner->chosen = (t_object *)p.get();
    OffscreenView view(p, 200, 100);
    object_attr_setobj(view, gensym("owner"), (t_object *)owner);
    t_atom a;
    atom_setsym(&a, gensym("a"));
    // Setting and reading part ways here: the set selects box a in the view, and the read gives
    // the owner's chosen object.
    object_attr_setvalueof(view, gensym("selectedboxes"), 1, &a);
    EXPECT_EQ(view.component().boxselectcount(), 1) << "set in the view";
    std::vector<t_atom> read = value_of(view, "selectedboxes");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(atom_getobj(&read[0]), (t_object *)p.get()) << "read from the owner";
    // The view is destroyed only at the end of the scope, after the owner is freed, so it must let
    // go of the owner first or it would keep a dangling pointer.
    object_attr_setobj(view, gensym("owner"), nullptr);
    object_free(owner);
}

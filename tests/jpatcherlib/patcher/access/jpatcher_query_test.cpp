// Box queries: the chainable filters and the attribute test with its
// errors, the nearest port and box, the click hit test, the span of boxes
// with their cords, the orderings and the canonical dictionary order.
#include "jpatcherlib/patcher/access/jpatcher_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console_capture.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/dictionary.h"
#include "jpatcherlib/patcher/box/jbox_hittest.h"
#include "jpatcherlib/patcher/file/jpatcher_marks.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"
#include "patcher_fixtures.h"
#include "query_view.h"

namespace {

// A box class with font attributes, for attribute queries.
struct FontBox {
    // Has to come first: the class frees its objects with jbox_free and the patcher handles them
    // as t_jbox, both using the pointer to the whole struct.
    t_jbox box;
};

// Declared ahead because the two functions need each other: the constructor allocates from the
// class, and the class is made with the constructor.
t_class *fontbox_class();

// The order matters. jbox_new() sets up the box part from the arguments, then the box is made its
// own held object, and jbox_ready() comes last, once the box is complete.
void *fontbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (FontBox *)object_alloc(fontbox_class());
    jbox_new(&x->box, BOXFLAG_FONTATTRS, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    jbox_ready(&x->box);
    return x;
}

t_class *fontbox_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunqueryfontbox", (method)fontbox_new, (method)jbox_free, sizeof(FontBox), nullptr,
                                  ATOMTYPE_GIMME, 0);
        // Must use the same font flag as the jbox_new() call in the constructor, so that the class
        // has the font attributes its boxes are set up for.
        jbox_initclass(made, BOXFLAG_FONTATTRS);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

std::string fontbox_json(const std::string &id, double fontsize)
{
    // Registers the class before a patcher is built from the returned text; otherwise the name in
    // it would belong to no known class.
    fontbox_class();
    return R"({"box": {"zunclass": "zunqueryfontbox", "id": ")" + id +
           R"(", "patching_rect": [0, 0, 50, 20], "fontsize": )" + std::to_string(fontsize) + "}}";
}

// The boxes of a patcher as candidates, in list order.
std::vector<t_atom> all_boxes(t_jpatcher *p)
{
    long n = 0;
    t_atom *av = nullptr;
    // The call allocates the array and leaves it to the caller, so the atoms are copied into a
    // vector and the array is freed here.
    jpatcher_getboxes(p, &n, &av);
    std::vector<t_atom> out(av, av + n);
    sysmem_freeptr(av);
    return out;
}

// The count is separate from the vector because the filters work in place: they move the kept
// boxes to the front and lower the count, while the vector keeps its old length.
std::vector<std::string> ids(const std::vector<t_atom> &boxes, long count)
{
    std::vector<std::string> out;
    for (long i = 0; i < count; i++)
        out.push_back(box_id((t_jbox *)atom_getobj(&boxes[(size_t)i])));
    return out;
}

t_jbox *box_of(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

void set_long(t_jpatcher *p, const char *id, t_symbol *attr, long v)
{
    object_attr_setlong(box_of(p, id), attr, v);
}

using Ids = std::vector<std::string>;

// A patcher of boxes given back to front (a patcher file lists its front
// box first).
std::string stacked(std::vector<std::string> boxes, const std::vector<std::string> &lines = {})
{
    // Reversed on the local copy, so that all_boxes() later returns the boxes in the order a test
    // wrote them, with the last one in front. The expected id lists and the stacking tests depend
    // on this.
    std::reverse(boxes.begin(), boxes.end());
    return patcher_json(boxes, lines);
}

}  // namespace

TEST(JpatcherQuery, AttributeTestsCompareByOperation)
{
    Patcher p(stacked({fontbox_json("f10", 10.0), fontbox_json("f12", 12.0), fontbox_json("f14", 14.0)}));
    // The operation says how the attribute compares with 12.0, and invert turns the answer around.
    // Operation 1 includes equality, so f12 passes it and the result is the same as for an
    // inverted -1.
    struct Case {
        long op, invert;
        Ids kept;
    } cases[] = {
        {-1, 0, {"f10"}},         // below 12.0
        {1, 0, {"f12", "f14"}},   // not below 12.0
        {-1, 1, {"f12", "f14"}},
        {0, 0, {"f12"}},
        {0, 1, {"f10", "f14"}},
    };
    for (const Case &c : cases) {
        // Fetched anew for each case, because the query overwrites both the candidates and their
        // count.
        std::vector<t_atom> boxes = all_boxes(p);
        long count = (long)boxes.size();
        t_atom value;
        atom_setfloat(&value, 12.0);
        EXPECT_EQ(jpatcher_queryattr(p, gensym("fontsize"), c.op, c.invert, 1, &value, &count, boxes.data()), 0);
        EXPECT_EQ(ids(boxes, count), c.kept) << "op " << c.op << " invert " << c.invert;
    }
}

// A comparison that can't be made counts as false for each box, so normally none is kept and with
// invert all are. Such a case still returns 0 and only prints a line; -1 is for a call without a
// value to compare with.
TEST(JpatcherQuery, AttributeTestsThatCannotCompareKeepNothingUnlessInverted)
{
    Patcher p(stacked({fontbox_json("a", 10.0), fontbox_json("b", 12.0)}));
    t_atom sym, rect[4], one;
    atom_setsym(&sym, gensym("Arial"));
    atom_setlong(&one, 1);
    for (t_atom &a : rect)
        atom_setfloat(&a, 0);
    struct Case {
        const char *attr;
        long op, invert, valuec;
        t_atom *value;
        const char *line;
        long kept;
    } cases[] = {
        {"fontname", -1, 0, 1, &sym, "jpatcher_queryattr: not meaningful on this data type", 0},
        {"fontname", -1, 1, 1, &sym, "jpatcher_queryattr: not meaningful on this data type", 2},
        {"patching_rect", -1, 0, 4, rect, "jpatcher_queryattr: can't test array attr in this way", 0},
        {"fontsize", 7, 0, 1, &one, "jpatcher_queryattr: unknown attr_op", 0},
        {"nosuchattribute", 0, 1, 1, &one, nullptr, 0},   // no value at all: dropped even inverted
    };
    for (const Case &c : cases) {
        // One capture per row, so a message printed by an earlier row can't satisfy a later one.
        ConsoleCapture console;
        std::vector<t_atom> boxes = all_boxes(p);
        long count = (long)boxes.size();
        EXPECT_EQ(jpatcher_queryattr(p, gensym(c.attr), c.op, c.invert, c.valuec, c.value, &count, boxes.data()), 0);
        EXPECT_EQ(count, c.kept) << c.attr << " " << c.op;
        if (c.line) {
            EXPECT_TRUE(console.contains(1, c.line)) << c.line;
        }
    }
    std::vector<t_atom> boxes = all_boxes(p);
    long count = (long)boxes.size();
    // Here the value count is 0. The call fails before filtering, so both candidates are still
    // there.
    EXPECT_EQ(jpatcher_queryattr(p, gensym("fontsize"), 0, 0, 0, &one, &count, boxes.data()), -1);
    EXPECT_EQ(count, 2);
}

// Each filter takes the count and array the previous one left, so calls can be put in a row to
// narrow one list. Hidden = 0 drops b, then ignoreclick = 0 drops c.
TEST(JpatcherQuery, FiltersChainToTheClickableBoxes)
{
    Patcher p(stacked({testbox_json("a", 0, 0), testbox_json("b", 0, 40), testbox_json("c", 0, 80),
                            testbox_json("d", 0, 120)}));
    set_long(p, "b", ps_hidden, 1);
    set_long(p, "c", ps_ignoreclick, 1);
    std::vector<t_atom> boxes = all_boxes(p);
    long count = (long)boxes.size();
    t_atom zero;
    atom_setlong(&zero, 0);
    jpatcher_queryattr(p, ps_hidden, 0, 0, 1, &zero, &count, boxes.data());
    jpatcher_queryattr(p, ps_ignoreclick, 0, 0, 1, &zero, &count, boxes.data());
    EXPECT_EQ(ids(boxes, count), (Ids{"a", "d"}));
    // The rectangle covers y 100 to 130. d starts at 120 and touches it; a ends well above. c,
    // from 80 to 102, would touch it as well but is already gone, which shows that the filter
    // looks only at the remaining candidates.
    t_rect r{-10, 100, 20, 30};
    jpatcher_rectintersectsboxrect(p, &r, ps_patching_rect, &count, boxes.data());
    EXPECT_EQ(ids(boxes, count), (Ids{"d"}));
}

TEST(JpatcherQuery, ExcludingBoxesKeepsTheCallersMarks)
{
    Patcher p(stacked({testbox_json("a", 0, 0), testbox_json("b", 0, 40), testbox_json("c", 0, 80)}));
    // Saves the current marks so that this test can use its own; the pop at the end must match it.
    jpatcher_box_pushtemp(p);
    jpatcher_box_cleartemp(p);
    // Only a is marked, and b is the box to exclude. If the exclusion left its own marks behind, a
    // would have lost its mark or b gained one.
    jpatcher_box_settemp(p, box_of(p, "a"), 1);
    std::vector<t_atom> boxes = all_boxes(p);
    long count = (long)boxes.size();
    t_atom exclude;
    atom_setobj(&exclude, box_of(p, "b"));
    EXPECT_EQ(jpatcher_excludeboxes(p, 1, &exclude, &count, boxes.data()), 0);
    EXPECT_EQ(ids(boxes, count), (Ids{"a", "c"}));
    EXPECT_TRUE(jpatcher_box_checktemp(p, box_of(p, "a")));
    EXPECT_FALSE(jpatcher_box_checktemp(p, box_of(p, "b")));
    jpatcher_box_poptemp(p);
}

TEST(JpatcherQuery, NearestInletTiesKeepTheEarlierCandidate)
{
    // Inlet centres at (9.5, 1.5) and (9.5, 101.5): the point is as near to both.
    Patcher p(stacked({testbox_json("a", 0, 0), testbox_json("b", 0, 100)}));
    std::vector<t_atom> boxes = all_boxes(p);
    t_jbox *found = nullptr;
    // An inlet number that can't be a result, so the check below shows that the call wrote it.
    long inlet = -7;
    EXPECT_EQ(jpatcher_nearestinlet(p, nullptr, 9.5, 51.5, 2, boxes.data(), &found, &inlet), 0);
    EXPECT_EQ(box_id(found), "a");
    EXPECT_EQ(inlet, 0);
    // The distance is 50 to either inlet, so swapping the candidates must also swap the winner.
    std::swap(boxes[0], boxes[1]);
    jpatcher_nearestinlet(p, nullptr, 9.5, 51.5, 2, boxes.data(), &found, &inlet);
    EXPECT_EQ(box_id(found), "b");
    // The source box itself never counts; so the other box's inlet is chosen.
    jpatcher_nearestconnectableinlet(p, nullptr, 9.5, 1.5, box_of(p, "a"), 0, 2, boxes.data(), &found, &inlet);
    EXPECT_EQ(box_id(found), "b");
    // Without candidates the call fails, but it still resets both outputs, which held b and its
    // inlet from the call before.
    EXPECT_EQ(jpatcher_nearestinlet(p, nullptr, 0, 0, 2, nullptr, &found, &inlet), -1);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(inlet, -1);
}

// The search has two stages: the front box under the point wins, and with no box there the one
// with the smallest gap is given. In that case the code is JBOX_HITNOTHING although a box is
// returned, so callers must look at the code and not just at the box.
TEST(JpatcherQuery, HitTestFindsTheFrontBoxElseTheNearestByGap)
{
    // "back" and "front" overlap at x 50 to 100; "far" lies above and to the
    // right of an empty spot 30 right of "back".
    Patcher p(stacked({testbox_json("back", 0, 0), testbox_json("front", 50, 0),
                            R"({"box": {"zunclass": "zuntestbox", "id": "far", "patching_rect": [190, -30, 100, 35]}})"}));
    QueryView view;
    long code = -7, index = -7;
    t_jbox *hit = nullptr;
    EXPECT_EQ(jpatcher_hittest(p, view, 75, 10, &code, &hit, &index), 0);
    EXPECT_EQ(box_id(hit), "front");
    EXPECT_EQ(code, JBOX_HITBODY);
    // Empty space at (180, 10): 30 right of "front" (gap² 900), 10 left of
    // and 5 below "far" (gap² 125).
    jpatcher_hittest(p, view, 180, 10, &code, &hit, &index);
    EXPECT_EQ(box_id(hit), "far");
    EXPECT_EQ(code, JBOX_HITNOTHING);
    // The same through the patcher's message, and its span message.
    t_pt pt{180, 10};
    // Cleared first, since it still holds "far" from the direct call and the check would pass
    // without the message doing anything.
    hit = nullptr;
    object_method(p.get(), gensym("hittest"), (t_object *)view, &pt, &code, &hit, &index);
    EXPECT_EQ(box_id(hit), "far");
    t_rect span{};
    object_method(p.get(), gensym("boxspan"), (t_object *)view, (void *)0, nullptr, &span);
    // With no list of boxes given, the span covers the whole patcher. "far" sets both limits: its
    // right edge is 190 + 100 = 290 and its top is -30.
    EXPECT_EQ(span.x + span.width, 290);
    EXPECT_EQ(span.y, -30);
    // The same answers from the nearest box of all candidates.
    std::vector<t_atom> boxes = all_boxes(p);
    // This variant takes the candidates in list order, back to front, and still prefers the front
    // one where two overlap.
    jpatcher_nearestbox(p, view, 75, 10, (long)boxes.size(), boxes.data(), &hit);
    EXPECT_EQ(box_id(hit), "front");
    jpatcher_nearestbox(p, view, 180, 10, (long)boxes.size(), boxes.data(), &hit);
    EXPECT_EQ(box_id(hit), "far");
    // A box that is hidden or ignores clicks leaves the click to the next one
    // (behind it, or farther away); so does a background box while the
    // background is locked.
    set_long(p, "front", ps_hidden, 1);
    jpatcher_hittest(p, view, 75, 10, &code, &hit, &index);
    EXPECT_EQ(box_id(hit), "back");
    set_long(p, "far", ps_ignoreclick, 1);
    // "far" ignores clicks and "front" is still hidden, so "back" is the answer even though its
    // right edge is 80 away from the point.
    jpatcher_hittest(p, view, 180, 10, &code, &hit, &index);
    EXPECT_EQ(box_id(hit), "back");
    set_long(p, "back", ps_background, 1);
    // Being a background box is not enough to be passed over; the patcher's background must also
    // be locked, which happens next.
    jpatcher_hittest(p, view, 75, 10, &code, &hit, &index);
    EXPECT_EQ(box_id(hit), "back");
    object_attr_setlong(p, ps_bglocked, 1);
    jpatcher_hittest(p, view, 75, 10, &code, &hit, &index);
    // Each box is now ruled out for its own reason: front is hidden, far ignores clicks and back
    // is in the locked background. The result is then null and not the nearest of them.
    EXPECT_EQ(hit, nullptr);
    EXPECT_EQ(jpatcher_hittest(p, nullptr, 75, 10, &code, &hit, &index), -1);
    EXPECT_EQ(hit, nullptr);
}

TEST(JpatcherQuery, BoxSpanTakesCordBendsOutsidePresentation)
{
    // The cord bends out to x 300, far beyond the boxes, which end at x 100. The right edge of the
    // span thus tells whether cords were counted.
    Patcher p(stacked({testbox_json("a", 0, 0), testbox_json("b", 0, 100)},
                           {cord_json("a", 0, "b", 0, R"(, "midpoints": [300, 50, 300, 80])")}));
    // Both boxes join the presentation, since the second half of the test needs something to
    // measure there.
    for (const char *id : {"a", "b"})
        set_long(p, id, ps_presentation, 1);
    QueryView view;
    t_rect span{};
    ASSERT_EQ(jpatcher_boxspan(p, view, 0, nullptr, &span), 0);
    EXPECT_EQ(span.x, 0);
    EXPECT_EQ(span.y, 0);
    // b begins at 100 and is 22 high; the bends at y 50 and 80 lie between the boxes and add
    // nothing to the height.
    EXPECT_EQ(span.height, 122);
    EXPECT_GT(span.x + span.width, 300);      // the bend, with the cord's margin
    EXPECT_LE(span.x + span.width, 307.5);
    view.set_presentation(1);
    ASSERT_EQ(jpatcher_boxspan(p, view, 0, nullptr, &span), 0);
    // In presentation the cord no longer counts, and the span shrinks back to the right edge of
    // the boxes.
    EXPECT_EQ(span.x + span.width, 100);
    Patcher empty;
    // span still holds the last result, so the zeros below show that an empty patcher writes an
    // empty rectangle.
    jpatcher_boxspan(empty, view, 0, nullptr, &span);
    EXPECT_EQ(span.width, 0);
    EXPECT_EQ(span.height, 0);
}

TEST(JpatcherQuery, SortsAreStableByEdgeAndFollowTheStackingOrder)
{
    Patcher p(stacked({testbox_json("a", 30, 0), testbox_json("b", 10, 20), testbox_json("c", 30, 10),
                            testbox_json("d", 10, 0)}));
    // Equal edges keep the given order.
    std::vector<t_atom> boxes = all_boxes(p);
    // b and d share the left edge 10, and a and c share 30. Each pair must stay in the order of
    // the list, so an unstable sort would fail here.
    jpatcher_sortboxes_byxpos(p, nullptr, 1, (long)boxes.size(), boxes.data());
    EXPECT_EQ(ids(boxes, 4), (Ids{"b", "d", "a", "c"}));
    boxes = all_boxes(p);
    jpatcher_sortboxes_byypos(p, nullptr, 1, (long)boxes.size(), boxes.data());
    EXPECT_EQ(ids(boxes, 4), (Ids{"a", "d", "c", "b"}));
    // The reverse orders run from the largest edge down.
    boxes = all_boxes(p);
    jpatcher_sortboxes_byypos(p, nullptr, 0, (long)boxes.size(), boxes.data());
    // Only the first two are compared: b at 20 and c at 10 are distinct, while a and d tie at 0
    // and their order is left open.
    EXPECT_EQ(ids(boxes, 2), (Ids{"b", "c"}));
    boxes = all_boxes(p);
    jpatcher_sortboxes_byxpos(p, nullptr, 0, (long)boxes.size(), boxes.data());
    Ids right_first = ids(boxes, 2);
    // a and c tie at x 30, so they are put in a fixed order before comparing; the test asks only
    // that both come before the boxes at 10.
    std::sort(right_first.begin(), right_first.end());
    EXPECT_EQ(right_first, (Ids{"a", "c"}));
    // Starts as b, d, a, which is neither of the two expected orders, so both sorts have work to
    // do. With 1 the front box comes first, which is d as the last one given to stacked(); with 0
    // the back box does.
    std::vector<t_atom> some = {all_boxes(p)[1], all_boxes(p)[3], all_boxes(p)[0]};
    jpatcher_sortboxes_byzorder(p, 1, 3, some.data());
    EXPECT_EQ(ids(some, 3), (Ids{"d", "b", "a"}));
    jpatcher_sortboxes_byzorder(p, 0, 3, some.data());
    EXPECT_EQ(ids(some, 3), (Ids{"a", "b", "d"}));
}

// The input is out of order on each level: boxes, the keys of a box, the boxes of a nested
// patcher, and cords that differ in just one part of their ends.
TEST(JpatcherQuery, SortDictionaryPutsBoxesCordsAndKeysInCanonicalOrder)
{
    t_dictionary *d = dictionary_from_json(R"({"patcher": {
        "boxes": [{"box": {"id": "obj-2", "zeta": 1, "alpha": 2}},
                  {"box": {"id": "obj-10", "patcher": {"boxes": [{"box": {"id": "b"}}, {"box": {"id": "a"}}]}}},
                  {"box": {"id": "obj-1"}}],
        "lines": [{"patchline": {"source": ["obj-2", 0], "destination": ["obj-1", 0]}},
                  {"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 1]}},
                  {"patchline": {"source": ["obj-1", 1], "destination": ["obj-2", 0]}},
                  {"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 3]}}]}})");
    ASSERT_NE(d, nullptr);
    jpatcher_sortdictionary(d);
    // Steps from a parent into element i of one of its arrays and then through the wrapper key,
    // such as "box", to the inner dictionary. The result belongs to d, so reading has to be
    // finished before d is freed.
    auto element_dict = [](t_dictionary *parent, const char *key, long i, const char *inner) {
        t_object *array = nullptr;
        dictionary_getatomarray(parent, gensym(key), &array);
        t_atom a;
        atomarray_getindex((t_atomarray *)array, i, &a);
        t_object *o = nullptr;
        dictionary_getdictionary((t_dictionary *)atom_getobj(&a), gensym(inner), &o);
        return (t_dictionary *)o;
    };
    t_object *patcher = nullptr;
    dictionary_getdictionary(d, gensym("patcher"), &patcher);
    auto id_at = [&](t_dictionary *parent, long i) {
        t_symbol *s = nullptr;
        dictionary_getsym(element_dict(parent, "boxes", i, "box"), gensym("id"), &s);
        return std::string(s ? s->s_name : "");
    };
    auto *pd = (t_dictionary *)patcher;
    // Ids are ordered as text and not by their number, so obj-10 comes before obj-2.
    EXPECT_EQ((Ids{id_at(pd, 0), id_at(pd, 1), id_at(pd, 2)}), (Ids{"obj-1", "obj-10", "obj-2"}));
    EXPECT_EQ(dictionary_keys(element_dict(pd, "boxes", 2, "box")), (Ids{"alpha", "id", "zeta"}));
    t_object *inner = nullptr;
    dictionary_getdictionary(element_dict(pd, "boxes", 1, "box"), gensym("patcher"), &inner);
    // The nested patcher held b before a; finding a first shows that the sort also goes into
    // subpatchers.
    EXPECT_EQ(id_at((t_dictionary *)inner, 0), "a");
    // Writes a cord as source:outlet>destination:inlet, so that one string comparison covers both
    // ends.
    auto line_at = [&](long i) {
        t_dictionary *l = element_dict(pd, "lines", i, "patchline");
        long ac = 0;
        t_atom *src = nullptr, *dst = nullptr;
        dictionary_getatoms(l, gensym("source"), &ac, &src);
        std::string out = std::string(atom_getsym(src)->s_name) + ":" + std::to_string(atom_getlong(src + 1));
        dictionary_getatoms(l, gensym("destination"), &ac, &dst);
        return out + ">" + atom_getsym(dst)->s_name + ":" + std::to_string(atom_getlong(dst + 1));
    };
    // Cords go by source id upwards, but within one source the higher outlet comes first, and for
    // the same outlet the higher inlet. That puts outlet 1 of obj-1 before its outlet 0, and inlet
    // 3 before inlet 1.
    EXPECT_EQ((Ids{line_at(0), line_at(1), line_at(2), line_at(3)}),
              (Ids{"obj-1:1>obj-2:0", "obj-1:0>obj-2:3", "obj-1:0>obj-2:1", "obj-2:0>obj-1:0"}));
    EXPECT_EQ(dictionary_keys(element_dict(pd, "lines", 0, "patchline")), (Ids{"destination", "source"}));
    object_free(d);
    // Where one id is the start of the other, the shorter one sorts first.
    EXPECT_LT(jpatcher_string_cmpfn("obj-1", "obj-10"), 0);
    EXPECT_LT(jpatcher_string_cmpfn("\xc3", "a"), 0);   // compared as signed: below 'a'
    EXPECT_EQ(jpatcher_string_cmpfn("obj-2", "obj-2"), 0);
}

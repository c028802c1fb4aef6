// The accessor interface: char, rectangle, point and colour values through
// the kernel's attributes with their result codes, the patcher, box and cord
// accessors over a small patcher, and views and text fields as small fake
// classes that only have the attributes.
#include <gtest/gtest.h>

#include <cstddef>

#include "patcher_fixtures.h"

#include "core/kernel/base/legacycolor.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher_names.h"

namespace {

// A stand-in for a patcher view or a box's text field: plain attributes.
struct Fake {
    // The object header must stay the first member: object_alloc() returns this struct and
    // FakeObject::get() passes the same pointer on as a t_object.
    t_object ob;
    char presentation;
    // One byte serves locked, wordwrap and readonly, so a value written under one of these names
    // reads back under the others.
    char flag;
    // A float, to match the float32 type given in fake_class(); a zoom factor of 1.1 therefore
    // comes back as 1.1f.
    float zoomfactor;
    double rect[4];
    // Three values fit neither a point (two) nor a rectangle or colour (four), so the accessors
    // for those types have to refuse this attribute.
    double triple[3];
    double textmargins[4];
    double textcolor[4];
    t_symbol *emptytext;
    t_object *patcher;
};

// The size picks the kind of attribute: 1 makes a single value, a larger size an array of that
// many elements stored inside the struct. The type name must match the C type of the field at the
// offset, because the attribute reads and writes the object's bytes there directly; "float64" on
// the float zoomfactor would run over into the next field.
void add(t_class *c, const char *name, const char *type, long size, long offset)
{
    t_attr *a = size == 1 ? attr_offset_new(name, gensym(type), 0, nullptr, nullptr, offset)
                          : attr_offset_array_new(name, gensym(type), size, 0, nullptr, nullptr, 0, offset);
    class_addattr(c, (t_object *)a);
}

t_class *fake_class()
{
    // The static local builds and registers the class on the first call only, and later calls
    // return the same pointer. The attributes have to be added before the class is handed out,
    // since the tests allocate objects from it straight away.
    static t_class *c = [] {
        t_class *made = class_new("zunfakeview", nullptr, nullptr, sizeof(Fake), nullptr, 0);
        add(made, "presentation", "char", 1, offsetof(Fake, presentation));
        for (const char *name : {"locked", "wordwrap", "readonly"})
            add(made, name, "char", 1, offsetof(Fake, flag));
        add(made, "zoomfactor", "float32", 1, offsetof(Fake, zoomfactor));
        add(made, "rect", "float64", 4, offsetof(Fake, rect));
        add(made, "triple", "float64", 3, offsetof(Fake, triple));
        add(made, "textmargins", "float64", 4, offsetof(Fake, textmargins));
        add(made, "textcolor", "float64", 4, offsetof(Fake, textcolor));
        add(made, "emptytext", "symbol", 1, offsetof(Fake, emptytext));
        add(made, "patcher", "object", 1, offsetof(Fake, patcher));
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// Owns one Fake for the length of a test: allocated when the variable is made, freed when it goes
// out of scope. Tests set fields directly through x and pass get() to the accessors. Use it as a
// plain local and don't copy it, since each copy would free the same x.
struct FakeObject {
    Fake *x = (Fake *)object_alloc(fake_class());
    ~FakeObject() { object_free(x); }
    t_object *get() const { return (t_object *)x; }
};

// Compares exactly, without a tolerance. That works because the rectangles given to it hold whole
// numbers, which survive the trip through single precision unchanged.
bool same_rect(const t_rect &a, const t_rect &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// obj-1 is in the presentation and its two rectangles differ in each number, so a result shows
// which layout it was read from. obj-2 gives no presentation values, which covers the default. The
// cord runs from outlet 0 of obj-1 to inlet 0 of obj-2.
const char *k_two_boxes = R"({"boxes": [
    {"box": {"zunclass": "zuntestbox", "id": "obj-1", "patching_rect": [10.0, 20.0, 30.0, 40.0],
             "presentation": 1, "presentation_rect": [1.0, 2.0, 50.0, 60.0]}},
    {"box": {"zunclass": "zuntestbox", "id": "obj-2", "patching_rect": [100.0, 20.0, 30.0, 40.0]}}],
  "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]})";

} // namespace

// The setter takes a long but the attribute stores a char, so only the low 8 bits survive, and the
// getter widens them back with their sign.
TEST(Accessors, CharAttributesReadSignedAndAreWrittenTruncatedTo8Bits)
{
    FakeObject field;
    struct Case {
        long written;
        long read;
    };
    // 200 is 0xC8, which as a signed byte is 200 - 256 = -56. 456 is 256 + 200 and keeps the same
    // low byte, so it also reads -56, while 256 has a low byte of 0. 127 and -1 fit and come back
    // unchanged.
    for (const Case &c : {Case{200, -56}, Case{456, -56}, Case{127, 127}, Case{-1, -1}, Case{256, 0}}) {
        EXPECT_EQ(textfield_set_wordwrap(field.get(), c.written), ERR_NONE);
        EXPECT_EQ(textfield_get_wordwrap(field.get()), c.read) << c.written;
        EXPECT_EQ(patcherview_get_locked(field.get()), c.read) << "one char field behind both names";
    }
    EXPECT_EQ(textfield_get_underline(field.get()), 0) << "a missing attribute reads 0";
    // Writing a missing attribute reports an error. The getter has no result code to do so with,
    // so its 0 looks the same as a stored 0.
    EXPECT_NE(textfield_set_underline(field.get(), 1), ERR_NONE);
}

// A typed getter checks the number of values before it writes to the output, so a caller's
// defaults survive a failed read. Null objects, null values and unknown names end in the same
// error code.
TEST(Accessors, ValuesOfTheWrongCountGiveMinusOneAndLeaveTheOutputAlone)
{
    FakeObject o;
    // Four different numbers, so that even a partial write by the failing getter would show in the
    // comparison.
    const t_rect untouched{7, 8, 9, 10};
    t_rect r = untouched;
    EXPECT_EQ(object_attr_get_rect(o.get(), gensym("triple"), &r), ERR_GENERIC);
    EXPECT_TRUE(same_rect(r, untouched));
    t_jrgba color{0.5, 0.5, 0.5, 0.5};
    EXPECT_EQ(object_attr_getcolor(o.get(), gensym("triple"), &color), ERR_GENERIC);
    EXPECT_EQ(color.alpha, 0.5);
    t_pt pt{3, 4};
    // Too many values are refused like too few: the four of rect are not cut down to the two of a
    // point.
    EXPECT_EQ(object_attr_getpt(o.get(), gensym("rect"), &pt), ERR_GENERIC);
    EXPECT_EQ(pt.x, 3);
    EXPECT_EQ(object_attr_get_rect(nullptr, gensym("rect"), &r), ERR_GENERIC);
    EXPECT_EQ(object_attr_get_rect(o.get(), gensym("rect"), nullptr), ERR_GENERIC);
    EXPECT_EQ(object_attr_set_rect(o.get(), gensym("rect"), nullptr), ERR_GENERIC);
    EXPECT_EQ(object_attr_setcolor(nullptr, gensym("textcolor"), &color), ERR_GENERIC);
    EXPECT_EQ(object_attr_get_rect(o.get(), gensym("nosuchattribute"), &r), ERR_GENERIC);
}

// The fields behind rect and textcolor are doubles, yet the values pass through float on the way,
// so the expected numbers are the float roundings. 0.1 comes back as (double)0.1f, which is not
// equal to 0.1.
TEST(Accessors, ValuesTravelAsSinglePrecisionFloats)
{
    FakeObject o;
    const t_rect written{0.1, 1e10, -2.5, 1.0 / 3};
    ASSERT_EQ(patcherview_set_rect(o.get(), &written), ERR_NONE);
    t_rect r{};
    ASSERT_EQ(patcherview_get_rect(o.get(), &r), ERR_NONE);
    EXPECT_EQ(r.x, (double)0.1f);
    EXPECT_EQ(r.y, (double)1e10f);
    // -2.5 has an exact float form, so this one can be compared with the plain literal.
    EXPECT_EQ(r.width, -2.5);
    EXPECT_EQ(r.height, (double)(1.0f / 3));
    const t_jrgba color{0.2, 0.4, 0.6, 0.8};
    ASSERT_EQ(textfield_set_textcolor(o.get(), &color), ERR_NONE);
    t_jrgba back{};
    ASSERT_EQ(textfield_get_textcolor(o.get(), &back), ERR_NONE);
    EXPECT_EQ(back.red, (double)0.2f);
    EXPECT_EQ(back.alpha, (double)0.8f);
    ASSERT_EQ(patcherview_set_zoomfactor(o.get(), 1.1), ERR_NONE);
    EXPECT_EQ(patcherview_get_zoomfactor(o.get()), (double)1.1f);
}

TEST(Accessors, TextMarginsAndEmptyTextOfATextField)
{
    FakeObject field;
    ASSERT_EQ(textfield_set_textmargins(field.get(), 1, 2, 3, 4), ERR_NONE);
    // Only the first and last margins are asked for; the getter skips the outputs passed as null.
    // Because 1 and 4 differ, a swapped order would be noticed.
    double left = 0, bottom = 0;
    ASSERT_EQ(textfield_get_textmargins(field.get(), &left, nullptr, nullptr, &bottom), ERR_NONE);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(bottom, 4);
    EXPECT_EQ(textfield_set_textmargins(nullptr, 1, 2, 3, 4), ERR_GENERIC);
    ASSERT_EQ(textfield_set_emptytext(field.get(), gensym("type here")), ERR_NONE);
    // Comparing pointers is enough here, since gensym() gives the same symbol for the same text.
    EXPECT_EQ(textfield_get_emptytext(field.get()), gensym("type here"));
}

// The view only decides which of the box's two rectangles is meant: its presentation attribute
// picks the presentation rectangle when set and the patching rectangle otherwise. A null view
// counts as patching. The setter makes the same choice and writes just that rectangle.
TEST(Accessors, BoxRectangleForAViewFollowsTheViewsPresentationMode)
{
    Patcher p(k_two_boxes);
    t_jbox *b = jpatcher_getboxfromid(p, gensym("obj-1"));
    ASSERT_NE(b, nullptr);
    FakeObject view;
    struct Case {
        const char *what;
        t_object *view;
        char presentation;
        t_rect expected;
    };
    for (const Case &c : {Case{"no view", nullptr, 0, {10, 20, 30, 40}},
                          Case{"patching view", view.get(), 0, {10, 20, 30, 40}},
                          Case{"presentation view", view.get(), 1, {1, 2, 50, 60}}}) {
        // Set on the one shared fake before each call, because the accessor reads the mode from
        // the view at the time of the call. In the row without a view this has no effect.
        view.x->presentation = c.presentation;
        t_rect r{};
        EXPECT_EQ(jbox_get_rect_for_view(b, c.view, &r), ERR_NONE) << c.what;
        EXPECT_TRUE(same_rect(r, c.expected)) << c.what << ": " << r.x << " " << r.y << " " << r.width;
    }
    // The loop already ended with this mode; setting it again keeps the part below independent of
    // the order of the rows.
    view.x->presentation = 1;
    const t_rect moved{5, 6, 50, 60};
    ASSERT_EQ(jbox_set_rect_for_view(b, view.get(), &moved), ERR_NONE);
    t_rect r{};
    ASSERT_EQ(jbox_get_presentation_rect(b, &r), ERR_NONE);
    EXPECT_TRUE(same_rect(r, moved));
    ASSERT_EQ(jbox_get_patching_rect(b, &r), ERR_NONE);
    // The inner parentheses are needed: without them the preprocessor would take the commas inside
    // the braces as separating macro arguments.
    EXPECT_TRUE(same_rect(r, (t_rect{10, 20, 30, 40}))) << "the patching rectangle stays";
}

// The setters without a layout in their name change both rectangles, so the new size and position
// must be readable from the patching and the presentation getters alike. obj-1 starts with
// different values in the two layouts, so a setter that missed one would leave its old number
// behind.
TEST(Accessors, BoxSettersOfBothLayoutsSetPresentationThenPatching)
{
    Patcher p(k_two_boxes);
    t_jbox *b = jpatcher_getboxfromid(p, gensym("obj-1"));
    const t_size size{70, 80};
    ASSERT_EQ(jbox_set_size(b, &size), ERR_NONE);
    t_size got{};
    ASSERT_EQ(jbox_get_patching_size(b, &got), ERR_NONE);
    EXPECT_EQ(got.width, 70);
    EXPECT_EQ(got.height, 80);
    ASSERT_EQ(jbox_get_presentation_size(b, &got), ERR_NONE);
    EXPECT_EQ(got.width, 70);
    const t_pt pos{15, 25};
    ASSERT_EQ(jbox_set_position(b, &pos), ERR_NONE);
    t_pt at{};
    ASSERT_EQ(jbox_get_patching_position(b, &at), ERR_NONE);
    EXPECT_EQ(at.x, 15);
    ASSERT_EQ(jbox_get_presentation_position(b, &at), ERR_NONE);
    EXPECT_EQ(at.y, 25);
    EXPECT_EQ(jbox_set_size(b, nullptr), ERR_GENERIC);
    // The ones match no rectangle of the box, so reading x as 1 afterwards proves that the failed
    // getter wrote nothing.
    t_rect r{1, 1, 1, 1};
    EXPECT_NE(jbox_set_rect_for_sym(b, gensym("nosuchrect"), &r), ERR_NONE);
    EXPECT_NE(jbox_get_rect_for_sym(b, gensym("nosuchrect"), &r), ERR_NONE);
    EXPECT_EQ(r.x, 1) << "an unknown name leaves the rectangle alone";
}

TEST(Accessors, PatcherBoxAndCordAccessorsReadTheirAttributes)
{
    Patcher p(k_two_boxes);
    t_jbox *first = jpatcher_getboxfromid(p, gensym("obj-1"));
    t_jbox *second = jpatcher_getboxfromid(p, gensym("obj-2"));
    EXPECT_EQ(jpatcher_get_count(p), 2);
    // Which box of the file ends up in front is left open here; the check accepts either order.
    // What matters is that the links agree with it: going back from the last object reaches the
    // first, and from there null.
    t_jbox *back = jpatcher_get_firstobject(p), *front = jpatcher_get_lastobject(p);
    EXPECT_TRUE((back == first && front == second) || (back == second && front == first));
    EXPECT_EQ(jbox_get_prevobject(front), back);
    EXPECT_EQ(jbox_get_prevobject(back), nullptr);
    EXPECT_EQ(jbox_get_zunclass(first), gensym("zuntestbox"));
    EXPECT_EQ(jbox_get_presentation(first), 1);
    EXPECT_EQ(jbox_get_presentation(second), 0);
    EXPECT_NE(jbox_get_understanding(first, gensym("int")), 0);
    EXPECT_EQ(jbox_get_understanding(first, gensym("nosuchmessage")), 0);
    EXPECT_EQ(jbox_get_prototypename(first), gensym(""));
    t_jpatchline *l = jpatcher_get_firstline(p);
    ASSERT_NE(l, nullptr);
    // box1 is the source end of the cord, which the file gives as obj-1.
    EXPECT_EQ(jpatchline_get_box1(l), first);
    EXPECT_EQ(jpatchline_get_pending(l), 0);
    ASSERT_EQ(jpatchline_set_straightthresh(l, 2.5), ERR_NONE);
    EXPECT_EQ(jpatchline_get_straightthresh(l), 2.5);
    ASSERT_EQ(jpatchline_set_straightend(l, 1), ERR_NONE);
    EXPECT_EQ(jpatchline_get_straightend(l), 1);
    // The check tells a patcher from a box by the object itself, and null is a valid argument that
    // answers 0.
    EXPECT_EQ(jpatcher_is_patcher((t_object *)p.get()), 1);
    EXPECT_EQ(jpatcher_is_patcher((t_object *)first), 0);
    EXPECT_EQ(jpatcher_is_patcher(nullptr), 0);
    EXPECT_EQ(jpatcher_get_currentfileversion(), 1);
    // A patcher that is not inside another one is its own top patcher, and its parent is null.
    EXPECT_EQ(jpatcher_get_toppatcher(p), p.get());
    EXPECT_EQ(jpatcher_get_parentpatcher(p), nullptr);
}

// Grid size, background colour and window rectangle are written and read back on an empty patcher.
// A null output pointer is skipped, while a null patcher is an error for both the grid getter and
// setter.
TEST(Accessors, PatcherGridSizeAndColoursGoThroughTheirAttributes)
{
    Patcher p;
    ASSERT_EQ(jpatcher_set_gridsize(p, 12, 18), ERR_NONE);
    double x = 0;
    ASSERT_EQ(jpatcher_get_gridsize(p, &x, nullptr), ERR_NONE);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(jpatcher_get_gridsize(nullptr, &x, nullptr), ERR_GENERIC);
    EXPECT_EQ(jpatcher_set_gridsize(nullptr, 1, 1), ERR_GENERIC);
    // Components of 0 and 1 are exact as floats, so they can be compared without rounding.
    const t_jrgba blue{0, 0, 1, 1};
    ASSERT_EQ(jpatcher_set_bgcolor(p, &blue), ERR_NONE);
    t_jrgba got{};
    ASSERT_EQ(jpatcher_get_bgcolor(p, &got), ERR_NONE);
    EXPECT_EQ(got.blue, 1);
    EXPECT_EQ(got.red, 0);
    const t_rect window{50, 60, 300, 200};
    ASSERT_EQ(jpatcher_set_rect(p, &window), ERR_NONE);
    t_rect r{};
    ASSERT_EQ(jpatcher_get_rect(p, &r), ERR_NONE);
    EXPECT_TRUE(same_rect(r, window));
    EXPECT_EQ(jpatcher_get_locked(p), 1) << "a new empty patcher is locked";
}

TEST(Accessors, ViewsAnswerThroughTheirAttributes)
{
    Patcher p;
    FakeObject view;
    // The fake only borrows the patcher. p is declared before view, so the view is destroyed first
    // and never holds a pointer to a freed patcher.
    view.x->patcher = (t_object *)p.get();
    EXPECT_EQ(patcherview_get_patcher(view.get()), p.get());
    EXPECT_EQ(patcherview_get_nextview(view.get()), nullptr) << "a missing attribute answers null";
    ASSERT_EQ(patcherview_set_presentation(view.get(), 1), ERR_NONE);
    EXPECT_EQ(patcherview_get_presentation(view.get()), 1);
}

// Covers the conversions from an index to a colour and the search from a colour back to its box
// colour index.
TEST(Accessors, PaletteAndBoxColourConverters)
{
    t_jrgba first{}, c{};
    set_jrgba_from_boxcolor_index(1, &first);
    // These three indexes give the same colour as index 1 instead of failing or leaving c
    // untouched.
    for (long index : {0L, 17L, -3L}) {
        set_jrgba_from_boxcolor_index(index, &c);
        EXPECT_EQ(c.red, first.red) << index;
        EXPECT_EQ(c.blue, first.blue) << index;
    }
    set_jrgba_from_palette_index(2, &c);   // CE00 9C00 6300
    // Palette channels are 16-bit numbers divided by 65,535, so 0xCE00, or 52,736, becomes about
    // 0.805.
    EXPECT_DOUBLE_EQ(c.red, 0xCE00 / 65535.0);
    EXPECT_DOUBLE_EQ(c.green, 0x9C00 / 65535.0);
    EXPECT_DOUBLE_EQ(c.blue, 0x6300 / 65535.0);
    EXPECT_EQ(c.alpha, 1);
    struct Case {
        t_jrgba color;
        long index;
    };
    // The search ignores alpha, as the second row with 0.2 still finds index 1, but the other
    // channels must match: a blue of 0xD709 gives 15, and one step less gives -1. Black is not
    // among the box colours and gives -1 too.
    for (const Case &k : {Case{{0xAAAA / 65535.0, 0xAAAA / 65535.0, 0xAAAA / 65535.0, 1}, 0},
                          Case{{0xCCCC / 65535.0, 0x9C28 / 65535.0, 0x6147 / 65535.0, 0.2}, 1},
                          Case{{0xFFFF / 65535.0, 0x8A3C / 65535.0, 0xD709 / 65535.0, 1}, 15},
                          Case{{0xFFFF / 65535.0, 0x8A3C / 65535.0, 0xD708 / 65535.0, 1}, -1},
                          Case{{0, 0, 0, 1}, -1}})
        EXPECT_EQ(get_boxcolor_index_from_jrgba(&k.color), k.index) << k.color.red;
}

// Box rectangles: the constraints a new rectangle passes, fonts, and fitting
// a text box to its text through a text field (a simple stand-in here: 7
// units a character, 15 a line, words broken at blanks).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <sstream>

#include "patcher_fixtures.h"

#include "core/kernel/containers/class_attr.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/drawing_seam.h"
#include "seam_scope.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"

namespace {

struct Field {
    t_object ob;
    char text[512];
};

long s_layouts = 0;   // layouts made by the stand-in field
// The minimum width the stand-in field reports in place of its longest
// word's, when set.
std::optional<double> s_minwidth;

// Lays the text out in lines at most width wide.
void field_layout(Field *x, long, double *width, double *height, long *lines, double *minwidth, double *needed)
{
    s_layouts++;
    std::istringstream words(x->text);
    std::string word;
    double line = 0, widest = 0, longest = 0;
    long n = 0;
    while (words >> word) {
        double w = 7.0 * (double)word.size();
        longest = std::max(longest, w);
        if (n == 0 || line + 7 + w > *width) {
            n++;
            line = w;
        } else {
            line += 7 + w;
        }
        widest = std::max(widest, line);
    }
    *lines = n;
    *minwidth = s_minwidth.value_or(longest);
    *needed = 15.0 * (double)std::max(n, 1L);
    *height = *needed;
    *width = widest;
}

void field_settext(Field *x, const char *text)
{
    strncpy(x->text, text ? text : "", sizeof x->text - 1);
}

void field_gettextptr(Field *x, char **text, long *size)
{
    *text = x->text;
    *size = (long)std::strlen(x->text);
}

struct TextBox {
    t_jbox box;
};

// The box takes the stand-in field in place of the program's text field,
// then fits itself to the text as a new text box does: its rectangle
// through the constraints, and the lines its dictionary asks for.
void *textbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (TextBox *)object_alloc(class_findbyname(gensym("box"), gensym("zuntextfieldbox")));
    jbox_new(&x->box, BOXFLAG_FIXWIDTH, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    auto *field = (Field *)object_alloc(class_findbyname(gensym("nobox"), gensym("zunlayoutfield")));
    field->text[0] = 0;
    x->box.b_textfield = (t_object *)field;
    t_dictionary *d = argc > 1 ? object_dictionaryarg(1, argv + 1) : nullptr;
    const char *text = nullptr;
    if (d && dictionary_getstring(d, gensym("text"), &text) == ERR_NONE && text)
        field_settext(field, text);
    jbox_validaterects(&x->box);
    t_atom_long lines = 1;   // one line unless the dictionary asks for more
    if (d)
        dictionary_getlong(d, gensym("linecount"), &lines);
    jbox_reline(&x->box, ps_patching_rect, lines);
    jbox_ready(&x->box);
    return x;
}

void textbox_free(TextBox *x)
{
    jbox_free(&x->box);
}

void make_classes()
{
    if (class_findbyname(gensym("box"), gensym("zuntextfieldbox")))
        return;
    t_class *f = class_new("zunlayoutfield", nullptr, nullptr, sizeof(Field), nullptr, 0);
    class_addmethod(f, (method)field_layout, "getlayoutinfo", ATOMTYPE_CANT, 0);
    class_addmethod(f, (method)field_settext, "settext", ATOMTYPE_CANT, 0);
    class_addmethod(f, (method)field_gettextptr, "gettextptr", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), f);
    t_class *c = class_new("zuntextfieldbox", (method)textbox_new, (method)textbox_free, sizeof(TextBox), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, BOXFLAG_TEXTFIELD | BOXFLAG_FIXWIDTH);
    class_register(gensym("box"), c);
}

t_jbox *box(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

std::vector<double> rect_of(t_jbox *b, t_symbol *which = ps_patching_rect)
{
    t_rect r{};
    jbox_getrect(b, which, &r);
    return {r.x, r.y, r.width, r.height};
}

void *smallbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (TextBox *)object_alloc(class_findbyname(gensym("box"), gensym("zunsmallbox")));
    jbox_new(&x->box, 0, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    jbox_ready(&x->box);
    return x;
}

long refuse_sizes(t_object *, t_rect *r, t_symbol *)
{
    r->width = 3;
    return 0;
}

} // namespace

TEST(BoxRect, ProposedRectanglesMeetTheSizeLimits)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0)}));
    t_jbox *a = box(p, "a");
    RecordingView v(p);
    jbox_setrect(a, ps_patching_rect, 1, 2, 5, 5);
    EXPECT_EQ(rect_of(a), (std::vector<double>{1, 2, 10, 10}));
    v.notices().clear();
    jbox_setrect(a, ps_patching_rect, 1, 2, 10, 10);
    EXPECT_TRUE(v.notices().empty()) << "an unchanged rectangle says nothing";
    jbox_setrect(a, gensym("elsewhere"), 1, 2, 300, 300);
    EXPECT_EQ(rect_of(a), (std::vector<double>{1, 2, 10, 10}));
    t_rect untouched{9, 9, 9, 9};
    jbox_getrect(a, gensym("elsewhere"), &untouched);
    EXPECT_EQ(untouched.x, 9);

    object_attr_addattr_parse((t_object *)a, "patching_size", "max", gensym("float64"), 0, "200. 200.");
    jbox_setrect(a, ps_patching_rect, 0, 0, 500, 150);
    EXPECT_EQ(rect_of(a), (std::vector<double>{0, 0, 200, 150}));
    // A bound of another type, set later, holds as well.
    object_attr_addattr_parse((t_object *)a, "patching_size", "min", gensym("long"), 0, "20 30");
    jbox_setrect(a, ps_patching_rect, 0, 0, 5, 5);
    EXPECT_EQ(rect_of(a), (std::vector<double>{0, 0, 20, 30}));
    t_atom wider[2];
    atom_setfloat(wider, 100);
    atom_setfloat(wider + 1, 120);
    object_attr_attr_setvalueof((t_object *)a, ps_patching_size, gensym("max"), 2, wider);
    jbox_setrect(a, ps_patching_rect, 0, 0, 500, 150);
    EXPECT_EQ(rect_of(a), (std::vector<double>{0, 0, 100, 120}));
}

TEST(BoxRect, AClassThatAcceptsASizeBypassesTheLimits)
{
    static t_class *c = [] {
        t_class *made = class_new("zunsmallbox", (method)smallbox_new, (method)textbox_free, sizeof(TextBox),
                                  nullptr, ATOMTYPE_GIMME, 0);
        jbox_initclass(made, 0);
        class_addmethod(made, (method)refuse_sizes, "oksize", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    (void)c;
    Patcher p(patcher_json({R"({"box": {"zunclass": "zunsmallbox", "id": "s", "patching_rect": [0, 0, 50, 50]}})"}));
    t_jbox *s = box(p, "s");
    ASSERT_NE(s, nullptr);
    jbox_setrect(s, ps_patching_rect, 0, 0, 5, 5);
    EXPECT_EQ(rect_of(s), (std::vector<double>{0, 0, 3, 5}));
}

TEST(BoxRect, FontsTakeNamesAndSizesByTheirRules)
{
    make_classes();
    t_drawing_seam drawing = drawing_seam();
    drawing.font_heightratio = [](t_symbol *, double, double *ratio) {
        *ratio = 1.25;
        return true;
    };
    SeamScope<t_drawing_seam> fonts(drawing_seam_install, drawing);
    Patcher p(patcher_json({R"({"box": {"zunclass": "zuntextfieldbox", "id": "t", "text": "x"}})"}));
    t_jbox *t = box(p, "t");
    struct Case {
        t_atom value;
        long face;
    };
    t_atom italic, other, number, real;
    atom_setsym(&italic, gensym("italic"));
    atom_setsym(&other, gensym("oblique"));
    atom_setlong(&number, 3);
    atom_setfloat(&real, 1.0);
    const Case faces[] = {{italic, 2}, {other, 0}, {number, 3}, {real, 3}};
    for (const Case &c : faces) {
        t_atom v = c.value;
        object_attr_setvalueof((t_object *)t, ps_fontface, 1, &v);
        EXPECT_EQ(t->b_fontface, c.face);
    }
    object_attr_setfloat(t, ps_fontsize, 12);
    EXPECT_EQ(t->b_fontsize, 12);
    object_attr_setlong(p.get(), gensym("fileversion"), 0);   // an old file's sizes are converted
    object_attr_setfloat(t, ps_fontsize, 12);
    EXPECT_NEAR(t->b_fontsize, 12 * 1.333333333333 / 1.25, 1e-4);
}

TEST(BoxRect, ATextBoxFitsItsWidthAndLinesToItsText)
{
    make_classes();
    Patcher p(patcher_json({R"({"box": {"zunclass": "zuntextfieldbox", "id": "t", "text": "aaaa bbbb cccc",
                                "patching_rect": [0, 0, 40, 15], "linecount": 3}})",
                            R"({"box": {"zunclass": "zuntextfieldbox", "id": "e", "text": "",
                                "patching_rect": [0, 0, 40, 15]}})",
                            R"({"box": {"zunclass": "zuntextfieldbox", "id": "d", "text": "aaaa bbbb cccc",
                                "patching_rect": [0, 0, 40, 15]}})"}));
    // A new text box keeps one line by default: it widens until the text fits.
    EXPECT_EQ(rect_of(box(p, "d")), (std::vector<double>{0, 0, 7 * 14, 15}));
    t_jbox *t = box(p, "t");
    // Three lines asked for at 40 wide: the text needs 45 units of height.
    EXPECT_EQ(rect_of(t)[3], 45);
    jbox_reline(t, ps_patching_rect, 1);
    EXPECT_EQ(rect_of(t)[2], 7 * 14);   // widened until one line holds it
    EXPECT_EQ(rect_of(t)[3], 15);
    jbox_bfixwidth(t, ps_bfixwidth, 0, nullptr);
    EXPECT_EQ(rect_of(t)[2], 7 * 14 + 2);
    t_jbox *e = box(p, "e");
    std::vector<double> before = rect_of(e);
    jbox_bfixwidth(e, ps_bfixwidth, 0, nullptr);
    EXPECT_EQ(rect_of(e), before) << "an empty text leaves the box alone";
}

// Line fitting stops at the first width, one unit at a time from the box's
// own, at which the text has the lines asked for; past them (the lines jump
// over the count) or out of bounds, the box keeps the larger of its width and
// the text's minimum. A long walk takes a few layouts, not one a unit.
TEST(BoxRect, LineFittingStopsWhereAWalkOfSingleUnitsWould)
{
    make_classes();
    const std::string wide(100, 'w'), twelve = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll";
    struct Case {
        const char *why;
        std::string text;
        double width;
        long linecount;
        std::vector<double> size;   // width, height after fitting
    } cases[] = {
        {"narrowed to three lines", "aaaa bbbb cccc", 98, 3, {62, 45}},
        {"the lines jump from four to two", "aaaa bbbb cccc dddd", 40, 3, {40, 60}},
        {"one line needs more than 1200 units", wide + " " + wide, 40, 1, {700, 30}},
        {"two words never take three lines", "aaaa bbbb", 200, 3, {200, 15}},
        {"widened far to one line", twelve, 40, 1, {413, 15}},
        {"a width with a fraction steps in whole units from it", "aaaa bbbb cccc", 98.5, 3, {62.5, 45}},
        {"widened far from a width with a fraction", twelve, 40.5, 1, {413.5, 15}},
    };
    for (const Case &c : cases) {
        std::ostringstream text;
        text << R"({"box": {"zunclass": "zuntextfieldbox", "id": "t", "text": ")" << c.text
            << R"(", "patching_rect": [0, 0, )" << c.width << R"(, 15], "linecount": )" << c.linecount << "}}";
        s_layouts = 0;
        Patcher p(patcher_json({text.str()}));
        std::vector<double> r = rect_of(box(p, "t"));
        EXPECT_EQ((std::vector<double>{r[2], r[3]}), c.size) << c.why;
        EXPECT_LE(s_layouts, 40) << c.why;
    }
}

// A field's minimum width that is no width (below zero, infinite or not a
// number) bounds the narrowing walk at zero: the fitting ends, where it
// would end for a minimum of zero.
TEST(BoxRect, LineFittingEndsWhateverMinimumWidthTheFieldReports)
{
    make_classes();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *text;
        double width;
        long linecount;
        std::vector<double> size;   // width, height after fitting
    } cases[] = {
        {"aaaa bbbb cccc", 98, 3, {62, 45}},
        {"aaaa bbbb", 200, 3, {200, 15}},   // narrowed to the bound, then back
        {"aaaa bbbb cccc", 98.5, 3, {62.5, 45}},
    };
    for (double minwidth : {-inf, -1e300, -5.0, std::nan(""), inf}) {
        for (const Case &c : cases) {
            std::ostringstream text;
            text << R"({"box": {"zunclass": "zuntextfieldbox", "id": "t", "text": ")" << c.text
                 << R"(", "patching_rect": [0, 0, )" << c.width << R"(, 15], "linecount": )" << c.linecount << "}}";
            s_minwidth = minwidth;
            Patcher p(patcher_json({text.str()}));
            s_minwidth.reset();
            std::vector<double> r = rect_of(box(p, "t"));
            EXPECT_EQ((std::vector<double>{r[2], r[3]}), c.size) << c.text << " at a minimum width of " << minwidth;
        }
    }
}

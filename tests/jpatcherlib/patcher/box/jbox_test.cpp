// The box header and its attributes: what a new box reads from its box
// dictionary, the creation flags, the attribute setters with their rules,
// argument placeholders of abstractions, and registration.
#include <gtest/gtest.h>

#include <map>

#include "console_capture.h"
#include "patcher_fixtures.h"

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/messages/atombuf.h"
#include "core/kernel/objects/register.h"
#include "jpatcherlib/patcher/box/jbox_internal.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"

namespace {

// Box classes that differ only in their creation flags.
struct FlagBox {
    t_jbox box;
};

std::map<t_class *, long> &class_flags()
{
    static std::map<t_class *, long> flags;
    return flags;
}

void *flagbox_new(t_symbol *s, long argc, t_atom *argv)
{
    t_class *c = class_findbyname(gensym("box"), s);
    auto *x = (FlagBox *)object_alloc(c);
    jbox_new(&x->box, class_flags()[c], argc, argv);
    x->box.b_heldobject = (t_object *)x;
    jbox_ready(&x->box);
    return x;
}

void flagbox_free(FlagBox *x)
{
    jbox_free(&x->box);
}

void flagbox_class(const char *name, long flags)
{
    if (class_findbyname(gensym("box"), gensym(name)))
        return;
    t_class *c = class_new(name, (method)flagbox_new, (method)flagbox_free, sizeof(FlagBox), nullptr,
                           ATOMTYPE_GIMME, 0);
    // The constructor learns its class from the name it is made by.
    c->c_newmess->m_type[0] = ATOMTYPE_GIMME;
    jbox_initclass(c, flags);
    class_register(gensym("box"), c);
    class_flags()[c] = flags;
}

std::string flagbox_json(const char *cls, const char *id, const std::string &extra = "")
{
    return std::string(R"({"box": {"zunclass": ")") + cls + R"(", "id": ")" + id + "\"" + extra + "}}";
}

t_jbox *box(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

std::vector<double> rect_of(t_jbox *b, t_symbol *which)
{
    t_rect r{};
    jbox_getrect(b, which, &r);
    return {r.x, r.y, r.width, r.height};
}

} // namespace

TEST(Box, ANewBoxTakesItsRectanglesAndTextsFromItsDictionary)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0), R"({"box": {"zunclass": "zuntestbox", "id": "b",
                              "rect": [5, 6, 70, 30], "presentation": 1, "presentation_rect": [1, 2, 0, 40],
                              "hint": "tip", "annotation": "note", "color": [0.5, 0.25, 0, 1]}})"}));
    t_jbox *b = box(p, "b");
    EXPECT_EQ(rect_of(b, ps_patching_rect), (std::vector<double>{5, 6, 70, 30}));
    // A presentation rectangle without width is ignored: it stays the copy.
    EXPECT_EQ(rect_of(b, ps_presentation_rect), (std::vector<double>{5, 6, 70, 30}));
    EXPECT_STREQ(jbox_get_hintstring(b), "tip");
    EXPECT_STREQ(jbox_get_annotation(b), "note");
    EXPECT_EQ(b->b_color.green, 0.25);
    EXPECT_EQ(jbox_get_patcher(b), p.get());
    EXPECT_EQ(g_zun_newest_box, (t_object *)jpatcher_getfirstobject(p));
}

// What a box dictionary lacks comes from its class's prototype, also an
// entry the prototype gained after boxes of the class were made; what the
// dictionary has wins, a presentation rectangle counts only from the box
// dictionary (the box is not in the presentation), and keys no box
// attribute reads change nothing.
TEST(Box, KeysTheDictionaryLacksComeFromTheClassPrototype)
{
    flagbox_class("zunprototyped", BOXFLAG_COLOR | BOXFLAG_FONTATTRS);
    t_class *c = class_findbyname(gensym("box"), gensym("zunprototyped"));
    t_dictionary *prototype = dictionary_prototypefromclass(c);
    Patcher before(patcher_json({flagbox_json("zunprototyped", "a")}));
    dictionary_readonly(prototype, 0);
    dictionary_appendstring(prototype, gensym("hint"), "from the class");
    t_atom color[4];
    for (int i = 0; i < 4; i++)
        atom_setfloat(color + i, i == 1 ? 1.0 : 0.0);
    dictionary_appendatoms(prototype, ps_color, 4, color);
    t_atom rect[4];
    for (int i = 0; i < 4; i++)
        atom_setlong(rect + i, (i + 1) * 10);
    dictionary_appendatoms(prototype, gensym("rect"), 4, rect);
    long kept_n = 0;
    t_atom *kept_v = nullptr;
    ASSERT_EQ(dictionary_copyatoms(prototype, ps_presentation_rect, &kept_n, &kept_v), ERR_NONE);
    dictionary_appendatoms(prototype, ps_presentation_rect, 4, rect);
    struct Case {
        const char *extra;
        const char *hint;
        double green, red;
        std::vector<double> patching;
    };
    const Case cases[] = {
        {"", "from the class", 1, 0, {10, 20, 30, 40}},
        {R"(, "hint": "own", "color": [1, 0.5, 0, 1], "rect": [1, 2, 30, 20], "zunnotread": [1, 2])", "own", 0.5, 1,
         {1, 2, 30, 20}},
        {R"(, "patching_rect": [5, 6, 70, 30], "fontname": "Arial", "fontsize": 14, "zunnotread": "x")",
         "from the class", 1, 0, {5, 6, 70, 30}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.extra);
        Patcher p(patcher_json({flagbox_json("zunprototyped", "b", k.extra)}));
        t_jbox *b = box(p, "b");
        ASSERT_NE(b, nullptr);
        EXPECT_STREQ(jbox_get_hintstring(b), k.hint);
        EXPECT_EQ(b->b_color.green, k.green);
        EXPECT_EQ(b->b_color.red, k.red);
        EXPECT_EQ(rect_of(b, ps_patching_rect), k.patching);
        EXPECT_EQ(rect_of(b, ps_presentation_rect), (std::vector<double>{0, 0, 0, 0}));
    }
    Patcher fonts(patcher_json({flagbox_json("zunprototyped", "f", R"(, "fontname": "Arial", "fontsize": 14)")}));
    EXPECT_EQ(box(fonts, "f")->b_fontname, gensym("Arial"));
    EXPECT_EQ(box(fonts, "f")->b_fontsize, 14);
    // The box made before the prototype changed keeps what it was made with.
    EXPECT_STREQ(jbox_get_hintstring(box(before, "a")), "");
    for (const char *key : {"hint", "color", "rect"})
        dictionary_deleteentry(prototype, gensym(key));
    dictionary_appendatoms(prototype, ps_presentation_rect, kept_n, kept_v);
    sysmem_freeptr(kept_v);
    dictionary_readonly(prototype, 1);
}

// Keys that are no attributes but place and name the box. The list runs
// newest first: a box ordered before another comes right in front of it,
// one ordered before a box that is not there keeps its place, and a box
// without a prototype name has the empty one.
TEST(Box, KeysThatAreNoAttributesPlaceAndNameTheBox)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0), testbox_json("b", 0, 0),
                            testbox_json("c", 0, 0, 1, 1, R"(, "orderbefore": "a", "prototypename": "proto")"),
                            testbox_json("d", 0, 0, 1, 1, R"(, "orderbefore": "none")")}));
    std::vector<std::string> order;
    for (t_jbox *b = jpatcher_getfirstobject(p); b; b = jbox_get_nextobject(b))
        order.push_back(box_id(b));
    EXPECT_EQ(order, (std::vector<std::string>{"d", "b", "c", "a"}));
    EXPECT_EQ(box(p, "c")->b_prototypename, gensym("proto"));
    EXPECT_EQ(box(p, "a")->b_prototypename, gensym(""));
}

TEST(Box, CreationFlagsSetTheHeaderAndChooseAttributes)
{
    flagbox_class("zunframeless", BOXFLAG_NOFRAME);
    flagbox_class("zunclickthrough", BOXFLAG_IGNORECLICK | BOXFLAG_FONTATTRS);
    Patcher p(patcher_json({flagbox_json("zunframeless", "f", R"(, "color": [1, 0, 0, 1])"),
                            flagbox_json("zunclickthrough", "c"), testbox_json("t", 0, 0)}));
    t_jboxdrawparams params{};
    jbox_getdrawparams(box(p, "f"), nullptr, &params);
    EXPECT_EQ(params.d_borderthickness, 0);
    jbox_getdrawparams(box(p, "t"), nullptr, &params);
    EXPECT_EQ(params.d_borderthickness, 1);
    EXPECT_FLOAT_EQ(params.d_bordercolor.red, 146 / 255.0f);

    // Without the colour flag there is no "color"; the dictionary's is ignored.
    EXPECT_EQ(object_attr_get((t_object *)box(p, "f"), ps_color), nullptr);
    EXPECT_EQ(box(p, "f")->b_color.green, 1);
    EXPECT_NE(object_attr_get((t_object *)box(p, "t"), ps_color), nullptr);

    // Clicks pass through: read-only, default 1, annotation disabled.
    t_jbox *c = box(p, "c");
    EXPECT_EQ(c->b_ignoreclick, 1);
    EXPECT_FALSE(object_attr_usercanset((t_object *)c, ps_ignoreclick));
    EXPECT_EQ(object_attr_attr_getlong((t_object *)c, gensym("annotation"), gensym("disabled")), 1);
    EXPECT_EQ(object_attr_attr_getlong((t_object *)c, ps_ignoreclick, gensym("invisible")), 1);
}

TEST(Box, AttributeSettersFollowTheirRules)
{
    flagbox_class("zunfontbox", BOXFLAG_FONTATTRS | BOXFLAG_COLOR);
    Patcher p(patcher_json({flagbox_json("zunfontbox", "b", R"(, "patching_rect": [10, 20, 60, 30])")}));
    t_jbox *b = box(p, "b");
    RecordingView view(p);

    object_attr_setfloat(b, ps_fontsize, 2);
    EXPECT_EQ(b->b_fontsize, 4);

    struct ColourCase {
        std::vector<double> values;
        bool ok;
        t_jrgba expected;
    };
    const ColourCase colours[] = {
        {{20}, true, {1, 1, 1, 1}},   {{-1}, true, {1, 1, 1, 1}},      {{3}, true, jbox_palette(3)},
        {{0.5, 0.5, 0.5}, true, {0.5, 0.5, 0.5, 1}}, {{0.1, 0.2}, false, {0.5, 0.5, 0.5, 1}},
    };
    for (const ColourCase &c : colours) {
        std::vector<t_atom> av(c.values.size());
        for (size_t i = 0; i < av.size(); i++) {
            if (c.values.size() == 1)
                atom_setlong(&av[i], (t_atom_long)c.values[i]);   // a palette index
            else
                atom_setfloat(&av[i], c.values[i]);
        }
        t_err err = object_attr_setvalueof((t_object *)b, ps_color, (long)av.size(), av.data());
        EXPECT_EQ(err == ERR_NONE, c.ok);
        EXPECT_FLOAT_EQ(b->b_color.red, c.expected.red);
        EXPECT_EQ(b->b_color.alpha, c.expected.alpha);
    }

    view.notices().clear();
    object_attr_setlong(b, ps_presentation, 1);
    EXPECT_EQ(rect_of(b, ps_presentation_rect), (std::vector<double>{10, 20, 60, 30}));
    object_attr_setlong(b, ps_presentation, 1);
    object_attr_setlong(b, ps_presentation, 0);
    EXPECT_EQ(rect_of(b, ps_presentation_rect), (std::vector<double>{0, 0, 0, 0}));
    std::vector<std::string> keys = view.keys("boxnotify", b);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "presentation"), 2);

    EXPECT_NE(object_attr_setsym(b, ps_hint, gensym("")), ERR_NONE);
    object_attr_setlong(b, ps_hidden, 9);
    EXPECT_EQ(b->b_hidden, 1);
    object_attr_setlong(b, ps_background, 1);
    EXPECT_EQ(b->b_background, 1);
}

TEST(Box, AbstractionArgumentsReplaceThePlaceholdersAndTheTypedValuesAreKept)
{
    flagbox_class("zuntextbox", BOXFLAG_BOXTEXT);
    // An abstraction's arguments: its own number for #0, then #1, #2...
    Patcher p(R"({"arguments": [1001, 5, 7], "boxes": [{"box": {"zunclass": "zuntextbox", "id": "t",
                  "text": "+ #1", "patching_rect": [10, 10, 100, "#2"]}}]})");
    t_jbox *t = box(p, "t");
    ASSERT_NE(t->b_boxtext, nullptr);
    ASSERT_EQ(atombuf_count(t->b_boxtext), 2);
    EXPECT_EQ(atom_getlong(t->b_boxtext->a_argv + 1), 5);
    auto *frozen = (t_string *)object_attr_getobj(t, gensym("frozen_text"));
    ASSERT_NE(frozen, nullptr);
    EXPECT_STREQ(string_getptr(frozen), "+ #1");
    EXPECT_EQ(t->b_patching_rect.height, 10);   // 7, raised to the minimum size
    EXPECT_EQ(object_attr_attr_getlong((t_object *)t, ps_patching_rect, gensym("frozen")), 1);
    EXPECT_EQ(object_attr_attr_getlong((t_object *)t, ps_patching_rect, gensym("autofrozen")), 1);
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_attr_getvalueof((t_object *)t, ps_patching_rect, gensym("freezevalue"), &ac, &av);
    ASSERT_EQ(ac, 4);
    EXPECT_EQ(atom_getsym(av + 3), gensym("#2"));
    sysmem_freeptr(av);
}

TEST(Box, TextAndCommentBoxesAreNotRegistered)
{
    flagbox_class("comment", 0);
    Patcher p(patcher_json({flagbox_json("comment", "c"), testbox_json("t", 0, 0)}));
    t_symbol *space = nullptr, *name = nullptr;
    EXPECT_NE(object_findregisteredbyptr(&space, &name, box(p, "c")), ERR_NONE);
    EXPECT_EQ(object_findregisteredbyptr(&space, &name, box(p, "t")), ERR_NONE);
    EXPECT_EQ(space, gensym("box"));
}

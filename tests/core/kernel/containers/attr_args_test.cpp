// Attribute groups among creation arguments and in dictionaries, typed
// attribute access both ways of the getter convention, and the filters
// attached to attributes.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "atoms.h"
#include "console_capture.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/jsonreader.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// Storage behind the attributes that probe_class() registers by field offset. The kernel header
// comes first because the same pointer is used both as a t_probe and as a t_object. The tests also
// read fields directly, to tell what was stored from what a getter answers.
struct t_probe {
    t_object ob;
    t_atom_long size_count;
    // Longer than the 256 values that one array set passes on, so
    // ArraysCopyAtMostTheLimitAndSetAtMost256 meets that limit and not the end of the field.
    t_atom_long size[300];
    t_atom_long color;
    t_atom_long locked;
    double gain;
    // Kept apart from gain: a filter is attached to the attribute of the shared class and outlives
    // the test that added it, so a test that expects unfiltered values must not use this field.
    double scaled;
    double clipped;   // the only attributes that get filters
    t_symbol *name;
    t_object *target;
    char ch;
    t_atom_long rect;
};

// Every call of a recording setter, as "name:count:first".
std::vector<std::string> g_log;
// What the last call of the convention probe's getter was handed.
bool g_getter_had_storage = false;

// Logs the call before it stores anything, so a call without values leaves a trace too. One long 7
// gives "color:1:7"; an empty group gives "color:0:", since av is not read when ac is 0.
t_err color_set(t_probe *x, t_attr *attr, long ac, t_atom *av)
{
    g_log.push_back(std::string(attr->name->s_name) + ":" + std::to_string(ac) + ":" +
                    (ac ? std::to_string(atom_getlong(av)) : ""));
    // An empty call keeps the old colour instead of resetting it to 0.
    if (ac)
        x->color = atom_getlong(av);
    return 0;
}

// A getter that follows the convention: three longs 10 20 30.
t_err convention_get(t_probe *, t_attr *, long *ac, t_atom **av)
{
    // Room counts as given only if there is both a positive count and a pointer. The answer goes
    // into a global so that GetterConventionBothWays can tell which way the accessor called.
    g_getter_had_storage = *ac > 0 && *av;
    long n = 3;
    // Without room the getter allocates the block and the caller has to free it with the sysmem
    // functions.
    if (!g_getter_had_storage) {
        *av = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
    } else {
        // In the caller's room the count is cut to fit: room for one atom gives n = 1 and the
        // single value 10.
        n = std::min(n, *ac);
    }
    for (long i = 0; i < n; i++)
        atom_setlong(*av + i, 10 * (i + 1));
    *ac = n;
    return 0;
}

// Rewrites the atoms in place, which is how a filter procedure hands its result on. Whatever
// number came in leaves as a float: 1.5 becomes 3.0.
t_err doubling_proc(t_object *, t_attr *, long ac, t_atom *av)
{
    for (long i = 0; i < ac; i++)
        atom_setfloat(av + i, atom_getfloat(av + i) * 2);
    return 0;
}

// A setter that records how the values came: as an atom array or as atoms.
t_err shape_set(t_probe *, t_attr *attr, long ac, t_atom *av)
{
    // Only a lone atom that holds an atom array counts as "array"; the count is tested first, so
    // av is not looked at for an empty call.
    std::string shape = ac == 1 && atomisatomarray(av) ? "array" : "atoms";
    g_log.push_back(std::string(attr->name->s_name) + ":" + std::to_string(ac) + ":" + shape);
    return 0;
}

t_symbol *sym(const char *s) { return gensym(s); }

void add(t_class *c, t_attr *a) { class_addattr(c, (t_object *)a); }

// Builds the class on the first call and hands the same one to every later caller. Changes made to
// its attributes, such as the filters, therefore last for the rest of the process.
t_class *probe_class()
{
    static t_class *c = [] {
        attr_init();   // in case start-up has not made the attribute classes
        t_class *k = class_new("attrargsprobe", nullptr, nullptr, sizeof(t_probe), nullptr, 0);
        // Takes two offsets: size_count receives the number of values in use, and size holds up to
        // 300 of them.
        add(k, attr_offset_array_new("size", sym("long"), 300, 0, nullptr, nullptr, offsetof(t_probe, size_count),
                                     offsetof(t_probe, size)));
        add(k, attr_offset_new("color", sym("long"), 0, nullptr, (method)color_set, offsetof(t_probe, color)));
        // With this flag an "@locked" group is refused like an unknown name, and the field keeps
        // its 0.
        add(k, attr_offset_new("locked", sym("long"), ATTRFLAG_USER_NOSET, nullptr, nullptr,
                               offsetof(t_probe, locked)));
        add(k, attr_offset_new("gain", sym("float64"), 0, nullptr, nullptr, offsetof(t_probe, gain)));
        add(k, attr_offset_new("scaled", sym("float64"), 0, nullptr, nullptr, offsetof(t_probe, scaled)));
        add(k, attr_offset_new("clipped", sym("float64"), 0, nullptr, nullptr, offsetof(t_probe, clipped)));
        add(k, attr_offset_new("name", sym("symbol"), 0, nullptr, nullptr, offsetof(t_probe, name)));
        add(k, attr_offset_new("target", sym("object"), 0, nullptr, nullptr, offsetof(t_probe, target)));
        add(k, attr_offset_new("ch", sym("char"), 0, nullptr, nullptr, offsetof(t_probe, ch)));
        // The flag makes attr_dictionary_process pass over the key "rect".
        // OwnAttributesAndOnesAddedLaterAreFound later covers it with an attribute that lacks the
        // flag.
        add(k, attr_offset_new("rect", sym("long"), ATTRFLAG_JBOXATTR, nullptr, nullptr, offsetof(t_probe, rect)));
        // The offset is 0 because convention_get makes up its values and reads no field of the
        // object.
        add(k, attr_offset_new("convention", sym("long"), 0, (method)convention_get, nullptr, 0));
        // "whole" and "parts" share type and setter and differ only in the "atomarray" attribute
        // parsed onto "whole" below. A difference in their logged shapes can thus come from
        // nothing else.
        add(k, attr_offset_new("whole", sym("atom"), 0, nullptr, (method)shape_set, 0));
        class_attr_addattr_parse(k, "whole", "atomarray", sym("long"), 0, "1");
        add(k, attr_offset_new("parts", sym("atom"), 0, nullptr, (method)shape_set, 0));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Gives each test a fresh probe and an empty log, while the class behind the probe stays shared.
// g_getter_had_storage is not reset here, so it means something only right after a read of
// "convention".
class AttrArgs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first test to get here also creates the class, through probe_class().
        x = (t_probe *)object_alloc(probe_class());
        g_log.clear();
    }
    void TearDown() override { object_free(x); }
    t_object *obj() { return (t_object *)x; }

    t_probe *x = nullptr;
};

} // namespace

// A group starts at a symbol whose first character is "@", and the offset is the number of atoms
// before it. "size" has no "@" and "x@y" has it inside, so both count as plain and the answer is
// 2. With no group the offset is the whole count.
TEST(AttrArgsOffset, CountsPlainArgumentsAheadOfGroups)
{
    struct Case {
        std::vector<t_atom> atoms;
        long expected;
    } cases[] = {
        {{L(1), L(2), S("@size"), L(3)}, 2},
        {{L(1), L(2), L(3)}, 3},
        {{S("@size"), L(3)}, 0},
        {{S("size"), S("x@y")}, 2},
        {{}, 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(attr_args_offset((short)c.atoms.size(), c.atoms.data()), c.expected);
}

TEST_F(AttrArgs, GroupsApplyInOrderAndLeavePlainArgumentsAlone)
{
    // Falls into the plain 5, then @size with 3 and 4, an empty @color, @color with 7 and @color
    // with 9. A group runs up to the next "@" symbol or to the end of the arguments.
    t_atom av[] = {L(5), S("@size"), L(3), L(4), S("@color"), S("@color"), L(7), S("@color"), L(9)};
    ConsoleCapture cap;
    attr_args_process(x, (short)std::size(av), av);
    EXPECT_EQ(x->size_count, 2);
    EXPECT_EQ(x->size[0], 3);
    EXPECT_EQ(x->size[1], 4);
    // Repeated groups are not merged: the setter runs once for each, in order, and the empty group
    // reaches it with a count of 0. The last one decides the final colour, 9.
    EXPECT_EQ(g_log, (std::vector<std::string>{"color:0:", "color:1:7", "color:1:9"}));
    EXPECT_EQ(x->color, 9);
    EXPECT_EQ(cap.count(1), 0u);
}

TEST_F(AttrArgs, UnknownOrLockedAttributesAreReportedAndSkipped)
{
    t_atom av[] = {S("@nosuch"), L(1), S("@locked"), L(2), S("@color"), L(3)};
    ConsoleCapture cap;
    attr_args_process(x, (short)std::size(av), av);
    EXPECT_TRUE(cap.contains(1, "attrargsprobe: \"nosuch\" is not a valid attribute argument"));
    EXPECT_TRUE(cap.contains(1, "attrargsprobe: \"locked\" is not a valid attribute argument"));
    // One report for each refused group. Its values go with it: neither 1 nor 2 is handed to
    // another attribute.
    EXPECT_EQ(cap.count(1), 2u);
    EXPECT_EQ(x->locked, 0);
    EXPECT_EQ(x->color, 3);   // later groups still apply
}

// Follows a value through both halves: groups become dictionary entries, and the dictionary then
// sets the object. Plain arguments ahead of the first group get no entry.
TEST_F(AttrArgs, GroupsCopyIntoDictionaryAndDictionarySetsAttributes)
{
    t_dictionary *d = dictionary_new();
    t_atom av[] = {L(1), S("@size"), L(3), S("@color"), S("@gain"), L(2), L(6)};
    attr_args_dictionary(d, (short)std::size(av), av);
    t_atom_long v = 0;
    EXPECT_EQ(dictionary_getlong(d, sym("size"), &v), 0);
    EXPECT_EQ(v, 3);
    // A group without values makes no entry, unlike in attr_args_process, where the setter is
    // still called with a count of 0.
    EXPECT_FALSE(dictionary_hasentry(d, sym("color")));
    long n = 0;
    t_atom *atoms = nullptr;
    EXPECT_EQ(dictionary_getatoms(d, sym("gain"), &n, &atoms), 0);
    EXPECT_EQ(n, 2);

    // The text with a space must arrive as one symbol, not be split into two atoms.
    dictionary_appendstring(d, sym("name"), "hello world");
    dictionary_appendlong(d, sym("rect"), 99);
    // A key that names no attribute is passed over, and the other keys still take effect.
    dictionary_appendlong(d, sym("notanattribute"), 1);
    attr_dictionary_process(x, d);
    EXPECT_EQ(x->size_count, 1);
    EXPECT_EQ(x->size[0], 3);
    EXPECT_EQ(x->gain, 2.0);    // the first value of the two
    EXPECT_EQ(x->name, sym("hello world"));
    EXPECT_EQ(x->rect, 0);      // box-header attributes are the box's to restore
    // Processing leaves the dictionary with its caller, who frees it.
    object_free(d);
}

TEST_F(AttrArgs, SingleValuesReadAndWriteThroughTheAttribute)
{
    // Setting one value on the array attribute leaves size_count at 1. The getchar check further
    // down relies on that when it writes size[0] directly.
    EXPECT_EQ(object_attr_setlong(x, sym("size"), -12), 0);
    EXPECT_EQ(object_attr_getlong(x, sym("size")), -12);
    EXPECT_EQ(object_attr_setfloat(x, sym("gain"), 0.1f), 0);
    // The float is widened to double, so the field holds the float nearest to 0.1. Comparing with
    // the double literal 0.1 would fail.
    EXPECT_EQ(x->gain, (double)0.1f);
    EXPECT_EQ(object_attr_getfloat(x, sym("gain")), 0.1f);
    EXPECT_EQ(object_attr_setsym(x, sym("name"), sym("foo")), 0);
    EXPECT_EQ(object_attr_getsym(x, sym("name")), sym("foo"));
    EXPECT_EQ(object_attr_setobj(x, sym("target"), obj()), 0);
    EXPECT_EQ(object_attr_getobj(x, sym("target")), obj());

    // A char travels sign-extended, and reads back cut to 8 bits.
    EXPECT_EQ(object_attr_setchar(x, sym("color"), (char)200), 0);
    // 200 does not fit a signed char and becomes 200 - 256 = -56, which is what the setter of
    // color receives.
    EXPECT_EQ(g_log.back(), "color:1:-56");
    // Written straight into the field to get a value wider than 8 bits: 300 - 256 = 44 is what
    // comes back.
    x->size[0] = 300;
    EXPECT_EQ(object_attr_getchar(x, sym("size")), (char)300);

    // Failures read as 0 or null; setters refuse null arguments.
    EXPECT_EQ(object_attr_getlong(x, sym("nosuch")), 0);
    EXPECT_EQ(object_attr_getsym(x, sym("nosuch")), nullptr);
    EXPECT_EQ(object_attr_getlong(nullptr, sym("size")), 0);
    // A null name and a null object both answer -1, while the getters have no error to give and
    // answer 0 or null.
    EXPECT_EQ(object_attr_setlong(x, nullptr, 1), -1);
    EXPECT_EQ(object_attr_setlong(nullptr, sym("size"), 1), -1);
}

TEST_F(AttrArgs, GetterConventionBothWays)
{
    // A single value is read into the caller's own one-atom storage...
    EXPECT_EQ(object_attr_getlong(x, sym("convention")), 10);
    EXPECT_TRUE(g_getter_had_storage);
    // ...an array read asks for an allocated block (freed afterwards).
    t_atom_long vals[5] = {};
    // Room for five, but the answer is the three values that the getter has; the entries after
    // them keep their 0.
    EXPECT_EQ(object_attr_getlong_array(x, sym("convention"), 5, vals), 3);
    EXPECT_FALSE(g_getter_had_storage);
    EXPECT_EQ(vals[2], 30);
    EXPECT_EQ(vals[3], 0);
}

TEST_F(AttrArgs, ArraysCopyAtMostTheLimitAndSetAtMost256)
{
    const t_atom_long five[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(object_attr_setlong_array(x, sym("size"), 5, five), 0);
    // The third entry lies beyond the limit of 2 passed below, and its -1 shows whether the copy
    // went too far.
    t_atom_long two[3] = {0, 0, -1};
    // The answer is the attribute's full count, 5, although only two values are copied. A caller
    // must not take it as the number of entries filled.
    EXPECT_EQ(object_attr_getlong_array(x, sym("size"), 2, two), 5);
    EXPECT_EQ(two[1], 2);
    EXPECT_EQ(two[2], -1);

    std::vector<t_atom_long> many(300);
    for (int i = 0; i < 300; i++)
        many[i] = i + 1;
    // The attribute has room for all 300, so the cut to 256 comes from the setting call. It still
    // answers 0, and the last value kept is size[255] = 256.
    EXPECT_EQ(object_attr_setlong_array(x, sym("size"), 300, many.data()), 0);
    EXPECT_EQ(x->size_count, 256);
    EXPECT_EQ(x->size[255], 256);

    // Stored in a long field, 0.1 becomes 0 and 2.5 becomes 2, so the doubles come back without
    // their fractions.
    const double doubles[2] = {0.1, 2.5};
    EXPECT_EQ(object_attr_setdouble_array(x, sym("size"), 2, doubles), 0);
    double back[2] = {};
    EXPECT_EQ(object_attr_getdouble_array(x, sym("size"), 2, back), 2);
    EXPECT_EQ(back[1], 2.0);   // stored by a long attribute

    // 250 stays 250 here: the array call takes unsigned bytes, where object_attr_setchar would
    // sign-extend and pass on -6.
    const unsigned char chars[2] = {250, 3};
    EXPECT_EQ(object_attr_setchar_array(x, sym("size"), 2, chars), 0);
    EXPECT_EQ(x->size[0], 250);
    unsigned char cback[2] = {};
    EXPECT_EQ(object_attr_getchar_array(x, sym("size"), 2, cback), 2);
    EXPECT_EQ(cback[0], 250);

    // A null destination reads as 0 values and a null source is refused with -1, as for the
    // single-value calls.
    EXPECT_EQ(object_attr_getlong_array(x, sym("size"), 2, nullptr), 0);
    EXPECT_EQ(object_attr_getlong_array(x, sym("nosuch"), 2, two), 0);
    EXPECT_EQ(object_attr_setlong_array(x, sym("size"), 2, nullptr), -1);
}

TEST_F(AttrArgs, FiltersClipScaleAndRunProcedures)
{
    t_class *c = probe_class();
    // Fetched from the class, so the filter acts on the attribute that all probes share, not on x
    // alone.
    t_object *scaled = class_attr_get(c, sym("scaled"));
    ASSERT_NE(scaled, nullptr);
    // The scale works in both directions: setting 2 stores 2 * 10 = 20, and reading divides the 10
    // out again to give 2. Both limits are switched off by the last two zeros.
    EXPECT_EQ(attr_addfilter_clip_scale(scaled, 10, 0, 0, 0, 0), 0);
    object_attr_setfloat(x, sym("scaled"), 2.0f);
    EXPECT_DOUBLE_EQ(x->scaled, 20.0);
    EXPECT_FLOAT_EQ(object_attr_getfloat(x, sym("scaled")), 2.0f);

    t_object *clipped = class_attr_get(c, sym("clipped"));
    // Limits of 0 and 10, both switched on: 15 is stored as 10 and -1 as 0.
    EXPECT_EQ(attr_addfilterset_clip(clipped, 0, 10, 1, 1), 0);
    object_attr_setfloat(x, sym("clipped"), 15);
    EXPECT_EQ(x->clipped, 10.0);
    object_attr_setfloat(x, sym("clipped"), -1);
    EXPECT_EQ(x->clipped, 0.0);

    // The procedure runs on the way in, so setting 1.5 leaves 3.0 in the field.
    EXPECT_EQ(attr_addfilterset_proc(clipped, (method)doubling_proc), 0);
    object_attr_setfloat(x, sym("clipped"), 1.5f);
    EXPECT_EQ(x->clipped, 3.0);

    EXPECT_EQ(attr_addfilter_clip(nullptr, 0, 1, 1, 1), -1);
    EXPECT_EQ(attr_addfilterget_proc(nullptr, (method)doubling_proc), -1);
}

// A document's lists are kept without objects until read: they set an
// attribute as the same lists made atom arrays do, as their atoms, as the
// atom array where the attribute asks for one, and with their texts read as
// symbols.
TEST_F(AttrArgs, ListsOfADocumentSetWhatTheirAtomArraysSet)
{
    const char *text = R"({"size": [3, 4, 5], "whole": [1, 2], "parts": [6, 7.5], "color": [8, "x"], "gain": [2.5],
                           "name": ["a", "b"]})";
    std::vector<std::string> logs[2];
    std::vector<t_atom_long> sizes[2];
    // The first pass processes the lists just as they were parsed. The second asks for each as an
    // atom array beforehand, and both passes must give the same log and sizes.
    for (int made = 0; made < 2; made++) {
        t_object *reader = jsonreader_new();
        t_atom parsed{};
        ASSERT_EQ(jsonreader_parse(reader, text, &parsed), 0);
        object_free(reader);
        // The reader is already freed, so the parsed dictionary has to stand by itself; it belongs
        // to the test, which frees it at the end of the pass.
        auto *d = (t_dictionary *)parsed.a_w.w_obj;
        t_object *array = nullptr;
        for (const char *key : {"size", "whole", "parts", "color", "gain", "name"}) {
            if (made) {
                ASSERT_EQ(dictionary_getatomarray(d, sym(key), &array), 0) << key;
            }
        }
        g_log.clear();
        attr_dictionary_process(x, d);
        logs[made] = g_log;
        // Copies only the values in use, as counted by size_count, because the object is reused
        // for the second pass.
        sizes[made].assign(x->size, x->size + x->size_count);
        EXPECT_EQ(x->gain, 2.5);
        EXPECT_EQ(x->name, sym("a"));
        EXPECT_EQ(x->color, 8);
        object_free(d);
    }
    // Only attributes with a recording setter show up, in the order of the document. "whole" gets
    // one atom holding the array, "parts" gets its two atoms, and color gets both 8 and "x" but
    // uses just the first.
    EXPECT_EQ(logs[0], (std::vector<std::string>{"whole:1:array", "parts:2:atoms", "color:2:8"}));
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(sizes[0], (std::vector<t_atom_long>{3, 4, 5}));
    EXPECT_EQ(sizes[0], sizes[1]);
}

namespace {

// A dictionary of the keys and longs given, in that order.
t_dictionary *longs_dictionary(std::vector<std::pair<const char *, t_atom_long>> entries)
{
    // The caller owns the dictionary returned and has to free it.
    t_dictionary *d = dictionary_new();
    for (auto &[key, value] : entries)
        dictionary_appendlong(d, sym(key), value);
    return d;
}

} // namespace

// Objects of one class are set from dictionary after dictionary: each sets
// its own keys, whatever their order and whichever came before.
TEST_F(AttrArgs, DictionariesOfOneClassEachSetTheirOwnKeys)
{
    // Expected fields for each dictionary, 0 where a key is absent, unknown or, like rect, left to
    // the box. The third sets only ch: "nosuch" has no attribute and rect 7 is passed over.
    struct Case {
        std::vector<std::pair<const char *, t_atom_long>> entries;
        t_atom_long color, ch, rect;
    } cases[] = {
        {{{"color", 1}, {"ch", 2}}, 1, 2, 0},
        {{{"ch", 3}, {"color", 4}, {"nosuch", 5}}, 4, 3, 0},
        {{{"nosuch", 6}, {"rect", 7}, {"ch", 8}}, 0, 8, 0},
        {{{"color", 9}}, 9, 0, 0},
    };
    for (auto &c : cases) {
        // A new object each round, of the same class. A 0 in the last case, where only color is
        // given, therefore shows that nothing was carried over from the dictionary before.
        auto *o = (t_probe *)object_alloc(probe_class());
        t_dictionary *d = longs_dictionary(c.entries);
        attr_dictionary_process(o, d);
        EXPECT_EQ(o->color, c.color);
        EXPECT_EQ(o->ch, c.ch);
        EXPECT_EQ(o->rect, c.rect);
        object_free(d);
        object_free(o);
    }
}

// An attribute of the object's own stands in for its class's, and one its
// class gains later is found, however many dictionaries came before.
TEST_F(AttrArgs, OwnAttributesAndOnesAddedLaterAreFound)
{
    t_dictionary *d = longs_dictionary({{"rect", 5}, {"color", 1}});
    attr_dictionary_process(x, d);
    EXPECT_EQ(x->rect, 0);   // the class's is the box's
    // The new attribute has the same name and field as the class's but not the box flag. The same
    // dictionary, processed again, now stores the 5 that it passed over before.
    ASSERT_EQ(object_addattr(obj(), (t_object *)attr_offset_new("rect", sym("long"), 0, nullptr, nullptr,
                                                               offsetof(t_probe, rect))),
              0);
    attr_dictionary_process(x, d);
    EXPECT_EQ(x->rect, 5);
    object_free(d);

    // The counter gives each run within one process a class name of its own, so the class starts
    // out without "gain" even if the test is repeated.
    static int made = 0;
    const std::string name = "attrargslate" + std::to_string(made++);
    t_class *late = class_new(name.c_str(), nullptr, nullptr, sizeof(t_probe), nullptr, 0);
    add(late, attr_offset_new("color", sym("long"), 0, nullptr, nullptr, offsetof(t_probe, color)));
    class_register(gensym("nobox"), late);
    auto *o = (t_probe *)object_alloc(late);
    d = longs_dictionary({{"color", 2}, {"gain", 3}});
    attr_dictionary_process(o, d);
    EXPECT_EQ(o->color, 2);
    // The dictionary already holds gain 3, but the class has no such attribute yet, so the field
    // stays 0.
    EXPECT_EQ(o->gain, 0.0);
    // Added after the class was registered, the object made and a dictionary processed. The lookup
    // for the next dictionary must find it all the same, without a new object.
    add(late, attr_offset_new("gain", sym("float64"), 0, nullptr, nullptr, offsetof(t_probe, gain)));
    attr_dictionary_process(o, d);
    EXPECT_EQ(o->gain, 3.0);
    object_free(d);
    object_free(o);
}

// The preset box: storing by either road, recalling in stored order, the
// slot range, the preset API outside a pass, saved data in the box
// dictionary and their resolving at load-bang, old-format slots, preset
// files, a linked storage box, and saved data that lie about slot numbers,
// record lengths or types.
#include <gtest/gtest.h>

#include <fstream>

#include "console_capture.h"
#include "patcher_fixtures.h"
#include "pattrstorage_standin.h"
#include "seam_scope.h"
#include "test_folder.h"

#include "core/files/io/filedialog_seam.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/objects/notify.h"
#include "core/sched/defer.h"
#include "core/sched/qelem.h"
#include "jpatcherlib/patcher/box/jpreset.h"
#include "jpatcherlib/patcher/box/jpreset_internal.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/parameter_seam.h"

namespace {

// ---- A preset-aware box: records "set" with its value; logs what it gets.

struct Aware {
    // The box must stay the first member: the code casts freely between Aware, t_jbox and t_object
    // pointers to the same address.
    t_jbox box;
    t_atom_long value;
};

// Called by the preset box during a store pass. preset_set records the message "set" with the
// current value, which recall later sends back to aware_set.
void aware_preset(Aware *x)
{
    preset_set((t_object *)x, x->value);
}

// Logs the value and leaves x->value alone, so a recall does not change what a later store would
// record.
void aware_set(Aware *x, t_atom_long v)
{
    testbox_log().push_back({box_id(&x->box), "set", 0, (long)v});
}

void aware_int(Aware *x, t_atom_long v)
{
    testbox_log().push_back({box_id(&x->box), "int", 0, (long)v});
}

void aware_free(Aware *x)
{
    jbox_free(&x->box);
}

// Declared ahead because aware_class registers this function while the function itself allocates
// from aware_class.
void *aware_new(t_symbol *, long argc, t_atom *argv);

t_class *aware_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunpresetaware", (method)aware_new, (method)aware_free, sizeof(Aware), nullptr,
                                  ATOMTYPE_GIMME, 0);
        jbox_initclass(made, BOXFLAG_DRAWFIRSTIN);
        // This method is what makes the class preset-aware: boxes without it, such as obj-4 in the
        // patchers below, take no part in a store.
        class_addmethod(made, (method)aware_preset, "preset", 0);
        class_addmethod(made, (method)aware_set, "set", ATOMTYPE_LONG, 0);
        class_addmethod(made, (method)aware_int, "int", ATOMTYPE_LONG, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

void *aware_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (Aware *)object_alloc(aware_class());
    jbox_new(&x->box, BOXFLAG_DRAWFIRSTIN, argc, argv);
    // A user interface box is its own object. jbox_get_object depends on this when aware_of casts
    // its result.
    x->box.b_heldobject = (t_object *)x;
    // The box dictionary is looked for from the second atom on, so with one argument or none there
    // is nothing to search.
    t_dictionary *d = argc > 1 ? object_dictionaryarg(1, argv + 1) : nullptr;
    dictionary_getlong(d, gensym("value"), &x->value);
    // Comes last, once the held object and the value are in place.
    jbox_ready(&x->box);
    return x;
}

// Registers the class as a side effect, so a patcher built from this text can load without a
// separate call.
std::string aware_json(const std::string &id, long value)
{
    aware_class();
    return R"({"box": {"zunclass": "zunpresetaware", "id": ")" + id + R"(", "value": )" + std::to_string(value) +
           R"(, "patching_rect": [10.0, 100.0, 50.0, 22.0]}})";
}

// The extra text goes right after the rectangle and before the closing braces, so it has to begin
// with a comma. The 100 by 40 size is what the grid tests count on.
std::string preset_json(const std::string &id, const std::string &extra = "")
{
    return R"({"box": {"zunclass": "preset", "id": ")" + id + R"(", "patching_rect": [10.0, 10.0, 100.0, 40.0])" +
           extra + "}}";
}

// The cast is unchecked, so the id must be that of a preset box.
t_jpreset *preset_of(t_jpatcher *p, const char *id)
{
    return (t_jpreset *)jbox_get_object(jpatcher_getboxfromid(p, gensym(id)));
}

Aware *aware_of(t_jpatcher *p, const char *id)
{
    return (Aware *)jbox_get_object(jpatcher_getboxfromid(p, gensym(id)));
}

// The slot's data in text: "5 obj-2 zunpresetaware set 12" with objects by box id.
std::string slot_text(t_jpreset *x, long n)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::string out;
    // "none" means that there was no buffer to read, while a slot that exists without data gives
    // "".
    if (atomarray_getatoms(jpreset_nthbuf(x, n), &ac, &av) != ERR_NONE)
        return "none";
    for (long i = 0; i < ac; i++) {
        out += i ? " " : "";
        const t_atom &a = av[i];
        if (a.a_type == ATOMTYPE_LONG)
            out += std::to_string(a.a_w.w_long);
        else if (a.a_type == ATOMTYPE_SYMBOL)
            out += a.a_w.w_sym->s_name;
        else if (a.a_type == ATOMTYPE_OBJECT)
            out += !a.a_w.w_obj                               ? "null"
                   : class_is_ui(object_class(a.a_w.w_obj)) ? box_id((t_jbox *)a.a_w.w_obj)
                                                              : "object";
        else
            out += "?";
    }
    return out;
}

// Turns the shared log into lines such as "obj-2 set 12": box id, message, value. The event's
// remaining field is left out.
std::vector<std::string> events()
{
    std::vector<std::string> out;
    for (const TestEvent &e : testbox_log())
        out.push_back(e.box + " " + e.what + " " + std::to_string(e.value));
    return out;
}

using Lines = std::vector<std::string>;

// obj-1 the preset; obj-2 (12) and obj-3 (7) preset-aware; obj-4 logs ints.
std::string three_boxes(const std::vector<std::string> &lines)
{
    return patcher_json({preset_json("obj-1"), aware_json("obj-2", 12), aware_json("obj-3", 7),
                         testbox_json("obj-4", 200, 200)},
                        lines);
}

// Gives the file tests a folder of their own, reached as a path through root and as a folder id
// through rootid.
class PresetFiles : public TestFolder {};

} // namespace

// Checks both ends of the range and the special number 0. Storing under a number does not make
// that slot current, while storing 0 uses slot 1 here and does.
TEST(PresetBox, StoresOnlyNumbersFromZeroTo2048AndZeroMeansTheCurrentSlot)
{
    Patcher p(three_boxes({}));
    t_jpreset *x = preset_of(p, "obj-1");
    ASSERT_NE(x, nullptr);
    jpreset_store(x, 2049);
    jpreset_store(x, -1);
    EXPECT_EQ(linklist_getsize(x->j_slots), 0);
    // Storing slot 2048 fills the list with empty slots up to it, so the size is 2048 although one
    // slot has data.
    jpreset_store(x, 2048);
    EXPECT_EQ(linklist_getsize(x->j_slots), 2048);
    EXPECT_EQ(jpreset_getstate(x, 2048), JPRESET_STATE_STORED);
    EXPECT_EQ(jpreset_getstate(x, 2047), JPRESET_STATE_EMPTY);

    jpreset_store(x, 0);
    EXPECT_EQ(x->j_current, 1);
    EXPECT_EQ(jpreset_getstate(x, 1), JPRESET_STATE_CURRENT);
    // Here 0 means slot 1, which became current just above. Clearing it also leaves the box with
    // no current slot.
    jpreset_clear(x, 0);
    EXPECT_EQ(x->j_current, 0);
    EXPECT_EQ(jpreset_getstate(x, 1), JPRESET_STATE_EMPTY);
}

TEST(PresetBox, OutletZeroConnectedRecordsOnlyWhatItReaches)
{
    Patcher p(three_boxes({cord_json("obj-1", 0, "obj-3", 0)}));
    t_jpreset *x = preset_of(p, "obj-1");
    jpreset_store(x, 1);
    // A record starts with its own length: 5 counts the length itself, the object, its class, the
    // message name and the value.
    EXPECT_EQ(slot_text(x, 1), "5 obj-3 zunpresetaware set 7");
}

// With no cord on outlet 0 the whole patcher is asked. A cord from outlet 2 works the other way
// and keeps the box it reaches out of the store.
TEST(PresetBox, WithoutOutletZeroEveryAwareBoxButTheExcludedOneRecords)
{
    {
        Patcher p(three_boxes({}));
        jpreset_store(preset_of(p, "obj-1"), 1);
        // obj-3 is recorded before obj-2 although it stands after it in the JSON; recall sends in
        // this same order.
        EXPECT_EQ(slot_text(preset_of(p, "obj-1"), 1),
                  "5 obj-3 zunpresetaware set 7 5 obj-2 zunpresetaware set 12");
    }
    Patcher p(three_boxes({cord_json("obj-1", 2, "obj-2", 0)}));
    jpreset_store(preset_of(p, "obj-1"), 1);
    EXPECT_EQ(slot_text(preset_of(p, "obj-1"), 1), "5 obj-3 zunpresetaware set 7");
}

// A recall sends the slot number from outlet 1 first, then the stored messages. For an empty slot
// not even the number goes out.
TEST(PresetBox, IntOnAStoredSlotSendsTheNumberThenTheMessagesAndNothingWhenEmpty)
{
    Patcher p(three_boxes({cord_json("obj-1", 1, "obj-4", 0)}));
    t_jpreset *x = preset_of(p, "obj-1");
    jpreset_store(x, 1);
    testbox_log().clear();
    // The int goes in through an untyped method call, so the number is passed as a pointer-sized
    // argument.
    object_method(x, gensym("int"), (void *)3);
    EXPECT_TRUE(testbox_log().empty());

    // Changed after slot 1 was stored, so slots 1 and 3 differ (12 and 99) and the 99 below shows
    // which one was recalled.
    aware_of(p, "obj-2")->value = 99;
    jpreset_store(x, 3);
    object_method(x, gensym("int"), (void *)3);
    EXPECT_EQ(events(), (Lines{"obj-4 int 3", "obj-3 set 7", "obj-2 set 99"}));
    EXPECT_EQ(x->j_current, 3);
}

// The slot keeps its data when a box is deleted, so each record must be checked at recall. The
// record of the dead box is passed over and the next one still sent.
TEST(PresetBox, RecallSkipsRecordsWhoseObjectWasFreedOrNeverLived)
{
    Patcher p(three_boxes({}));
    t_jpreset *x = preset_of(p, "obj-1");
    jpreset_store(x, 1);
    object_free(jpatcher_getboxfromid(p, gensym("obj-2")));
    testbox_log().clear();
    jpreset_execute(x, 1);
    EXPECT_EQ(events(), (Lines{"obj-3 set 7"}));

    // A record naming a copy of a live box, check word and class included,
    // is not sent: only the liveness registry says what lives.
    Aware copy = *aware_of(p, "obj-3");
    t_atom record[5];
    atom_setlong(record, 5);
    atom_setobj(record + 1, &copy);
    atom_setsym(record + 2, gensym("zunpresetaware"));
    atom_setsym(record + 3, gensym("set"));
    atom_setlong(record + 4, 3);
    // Overwrites slot 1 with the handmade record. It has the same five-atom shape as a stored one,
    // so the object is the single thing that can stop it.
    atomarray_setatoms(jpreset_nthbuf(x, 1), 5, record);
    testbox_log().clear();
    jpreset_execute(x, 1);
    EXPECT_TRUE(testbox_log().empty());
}

namespace {

// The hook is a plain function pointer with no argument for the test's own data, so what it
// records has to live outside the test.
std::vector<std::string> &followed()
{
    static std::vector<std::string> pairs;
    return pairs;
}

// Adds one line per call in the form "class attribute host", in the order of the calls.
void record_default_color(t_class *c, t_symbol *attr, t_symbol *host)
{
    followed().push_back(std::string(class_nameget(c)->s_name) + " " + attr->s_name + " " + host->s_name);
}

} // namespace

TEST(PresetBox, ColourAttributesFollowTheirHostColours)
{
    Patcher p(three_boxes({}));
    t_parameter_seam t = parameter_seam();
    // A copy of the seam in use with one hook replaced; SeamScope keeps it in force for the rest
    // of the test.
    t.register_default_color = record_default_color;
    SeamScope<t_parameter_seam> scope(parameter_seam_install, t);
    followed().clear();
    jpreset_register_hostcolors(object_class(preset_of(p, "obj-1")));
    // Vectors are compared in order, so the sequence of the registrations is checked along with
    // the pairs.
    EXPECT_EQ(followed(), (Lines{"preset bgcolor surface_bg", "preset bordercolor control_bg",
                                 "preset textcolor control_text_bg", "preset circlecolor surface_bg",
                                 "preset emptycolor control_bg", "preset stored1 contrast_frame",
                                 "preset stored2 contrast_frame", "preset active1 control_selection",
                                 "preset active2 control_selection", "preset clicked1 value_bar",
                                 "preset clicked2 value_bar"}));
}

// An object may call the preset functions at any moment. With no store running they must leave
// earlier slots untouched, so the text of slot 1 is compared before and after all three.
TEST(PresetApi, DoesNothingOutsideAStorePass)
{
    Patcher p(three_boxes({}));
    t_jpreset *x = preset_of(p, "obj-1");
    jpreset_store(x, 1);
    std::string before = slot_text(x, 1);
    preset_set((t_object *)aware_of(p, "obj-2"), 5);
    preset_int((t_object *)aware_of(p, "obj-2"), 5);
    // The format names an object, two symbols and a long, hence 5L: a plain int would not match
    // what "l" reads.
    preset_store("ossl", aware_of(p, "obj-2"), gensym("zunpresetaware"), gensym("set"), 5L);
    EXPECT_EQ(slot_text(x, 1), before);
    // The store at the top is over, and the symbol must not go on pointing at anything once a pass
    // ends.
    EXPECT_EQ(gensym("_preset")->s_thing, nullptr);
}

// A pointer means nothing in a file, so saving writes the box id in its place and loading turns it
// back. Both directions are checked, the second with the preset box standing before the box it
// names.
TEST(PresetData, SavesSlotsWithBoxIdsAndResolvesThemAtLoadbang)
{
    Patcher p(patcher_json({preset_json("obj-1"), aware_json("obj-2", 12)}));
    t_jpreset *x = preset_of(p, "obj-1");
    jpreset_store(x, 1);
    t_dictionary *d = dictionary_new();
    jpreset_jsave(x, d);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("preset_data"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 1);
    auto *slot = (t_dictionary *)atom_getobj(av);
    t_atom_long number = 0;
    dictionary_getlong(slot, gensym("number"), &number);
    EXPECT_EQ(number, 1);
    long dc = 0;
    t_atom *dv = nullptr;
    ASSERT_EQ(dictionary_getatoms(slot, gensym("data"), &dc, &dv), ERR_NONE);
    // The same five atoms as in memory, with the symbol obj-2 where the object was.
    ASSERT_EQ(dc, 5);
    EXPECT_EQ(atom_getlong(dv), 5);
    EXPECT_EQ(atom_getsym(dv + 1), gensym("obj-2"));
    EXPECT_EQ(atom_getsym(dv + 2), gensym("zunpresetaware"));
    EXPECT_EQ(atom_getsym(dv + 3), gensym("set"));
    EXPECT_EQ(atom_getlong(dv + 4), 12);
    object_free(d);

    // Loaded before its box exists: resolved at load-bang.
    Patcher q(patcher_json(
        {preset_json("obj-1", R"(, "preset_data": [{"number": 1, "data": [5, "obj-2", "zunpresetaware", "set", 12]}])"),
         aware_json("obj-2", 0)}));
    t_jpreset *y = preset_of(q, "obj-1");
    // At this point the slot still names the box by symbol; the flag tells load-bang that there is
    // work to do.
    EXPECT_EQ(y->j_needsresolving, 1);
    jpreset_loadbang(y);
    EXPECT_EQ(slot_text(y, 1), "5 obj-2 zunpresetaware set 12");
    testbox_log().clear();
    jpreset_execute(y, 1);
    // obj-2 was loaded with the value 0, so the 12 must come from the saved data.
    EXPECT_EQ(events(), (Lines{"obj-2 set 12"}));
}

// Bad numbers and bad records are treated apart. A slot number outside the range gives no slot at
// all, while a bad record keeps the slot and cuts its data from that record on.
TEST(PresetData, SlotDictionariesOutOfRangeOrMalformedAreRefusedOrCut)
{
    struct Case {
        const char *data;
        long slots;          // slot count afterwards
        const char *text;    // slot 1 after load-bang ("" when not stored)
        const char *error;   // part of the error posted, or ""
    } cases[] = {
        {R"([{"number": 0, "data": [5, "obj-2", "zunpresetaware", "set", 1]}])", 0, "", ""},
        {R"([{"number": 2000000000, "data": [5, "obj-2", "zunpresetaware", "set", 1]}])", 0, "",
         "slot 2000000000 dropped"},
        {R"([{"number": 1, "data": [50, "obj-2", "zunpresetaware", "set", 1]}])", 1, "", "bad record at atom 1"},
        {R"([{"number": 1, "data": [5, "obj-2", "zunpresetaware", "set", 1, 0, 1]}])", 1,
         "5 obj-2 zunpresetaware set 1", "bad record at atom 6"},
        {R"([{"number": 1, "data": [5, 7, "zunpresetaware", "set", 1]}])", 1, "", "bad record"},
        {R"([{"number": 1, "data": [-3, "obj-2"]}])", 1, "", "bad record"},
    };
    for (const Case &c : cases) {
        // Set up before the load, so errors are caught whether they come from reading the
        // dictionary or from load-bang.
        ConsoleCapture cap;
        Patcher p(patcher_json({preset_json("obj-1", std::string(", \"preset_data\": ") + c.data),
                                aware_json("obj-2", 0)}));
        t_jpreset *x = preset_of(p, "obj-1");
        jpreset_loadbang(x);
        EXPECT_EQ(linklist_getsize(x->j_slots), c.slots) << c.data;
        // With no slots there is nothing to print, so the text is compared just for the cases that
        // keep one.
        if (c.slots) {
            EXPECT_EQ(slot_text(x, 1), c.text) << c.data;
        }
        if (*c.error) {
            EXPECT_TRUE(cap.mentions(1, c.error)) << c.data;
        }
        testbox_log().clear();
        jpreset_execute(x, 1);
        // A slot that kept its one good record sends one message; every other case must send none.
        EXPECT_EQ(events().size(), std::string(c.text).empty() ? 0u : 1u) << c.data;
    }
}

// Old files send their presets as messages before the preset box exists. A collector bound to the
// symbol #X takes them, and the preset box made next picks them up.
TEST(PresetData, OldFormatAppendLinesGiveAStoredSlotThatNamesBoxesByPosition)
{
    aware_class();
    auto *collector = (t_vpreset *)vpreset_new(0);
    ASSERT_NE(collector, nullptr);
    // "append 2 0 0 0 0 0 set 44 ;": box index 0, three dropped atoms.
    t_atom av[9];
    // The first atom is the slot number, 2. The box index is the third atom, after one more value,
    // and the message runs from "set" to the semicolon.
    atom_setlong(av, 2);
    atom_setlong(av + 1, 0);
    atom_setlong(av + 2, 0);
    atom_setlong(av + 3, 0);
    atom_setlong(av + 4, 0);
    atom_setlong(av + 5, 0);
    atom_setsym(av + 6, gensym("set"));
    atom_setlong(av + 7, 44);
    atom_setsym(av + 8, gensym(";"));
    // Sent to whatever #X points at, as a line in an old file would be, and not to the collector
    // pointer.
    object_method_typed(gensym("#X")->s_thing, gensym("append"), 9, av, nullptr);
    // A slot number far out of range is dropped, not made.
    ConsoleCapture cap;
    // The other eight atoms are still those of the good line, so the slot number alone is at
    // fault.
    atom_setlong(av, 2000000000);
    object_method_typed(gensym("#X")->s_thing, gensym("append"), 9, av, nullptr);
    EXPECT_TRUE(cap.mentions(1, "slot 2000000000 dropped"));

    Patcher p(patcher_json({preset_json("obj-1"), aware_json("obj-2", 0)}));
    t_jpreset *x = preset_of(p, "obj-1");
    // The new preset box has taken the collector over and cleared the symbol, so a further preset
    // box would not pick up the same lines.
    EXPECT_EQ(gensym("#X")->s_thing, nullptr);
    EXPECT_EQ(x->j_converted, 1);
    // Slot 1 was made empty so that the data could stand at number 2.
    EXPECT_EQ(linklist_getsize(x->j_slots), 2);
    // Position 0 belongs to obj-2 although obj-1 is first in the JSON. The conversion below goes
    // by this position, so it is checked first.
    ASSERT_EQ(jpatcher_getnthobject(p, 0), jpatcher_getboxfromid(p, gensym("obj-2")));
    jpreset_loadbang(x);
    EXPECT_EQ(slot_text(x, 2), "5 obj-2 zunpresetaware set 44");
    EXPECT_EQ(jpreset_getstate(x, 2), JPRESET_STATE_STORED);
}

// Each text is a run of messages closed by semicolons. Conversion stops at the first one that is
// out of shape: in the second case "set 4" is kept, "0 0 ;" is too short, and the sound "set 5"
// after it is not reached.
TEST(PresetData, OldFormatMessagesThatBreakTheirShapeEndTheConversion)
{
    aware_class();
    struct Case {
        const char *text;       // the atoms of "append 1 0 ..." after the slot number and the byte
        const char *converted;  // slot 1 after load-bang
        Lines recalled;
    } cases[] = {
        {"0 0 0 0 set 4 ; 0 0 0 0 set 5 ;", "5 obj-2 zunpresetaware set 4 5 obj-2 zunpresetaware set 5",
         {"obj-2 set 4", "obj-2 set 5"}},
        {"0 0 0 0 set 4 ; 0 0 ; 0 0 0 0 set 5 ;", "5 obj-2 zunpresetaware set 4", {"obj-2 set 4"}},   // too short
        {"0 0 0 0 set 4 ; 0 0 0 0 7 5 ;", "5 obj-2 zunpresetaware set 4", {"obj-2 set 4"}},   // no message name
        {"0 0 0 0 set 4 ; x 0 0 0 set 5 ;", "5 obj-2 zunpresetaware set 4", {"obj-2 set 4"}}, // no box index
        {"0 0 0 0 set 4 ; 0 0 0 0 set 5", "5 obj-2 zunpresetaware set 4", {"obj-2 set 4"}},   // no end
        {"9 0 0 0 set 4 ;", "5 null <invalid> set 4", {}},                                    // no such box
    };
    for (const Case &c : cases) {
        // Each round needs a new collector, since the preset box loaded in the round before has
        // taken the last one.
        vpreset_new(0);
        long ac = 0;
        t_atom *av = nullptr;
        // The prefix supplies the slot number 1 and the value after it. The parsed atoms are
        // allocated here and released once they have been sent.
        ASSERT_EQ(atom_setparse(&ac, &av, (std::string("1 0 ") + c.text).c_str()), ERR_NONE);
        object_method_typed(gensym("#X")->s_thing, gensym("append"), ac, av, nullptr);
        sysmem_freeptr(av);
        Patcher p(patcher_json({preset_json("obj-1"), aware_json("obj-2", 0)}));
        t_jpreset *x = preset_of(p, "obj-1");
        jpreset_loadbang(x);
        // Index 9 points at no box. Its record stays in the slot with a null object, and recall
        // then has nowhere to send it.
        EXPECT_EQ(slot_text(x, 1), c.converted) << c.text;
        testbox_log().clear();
        jpreset_execute(x, 1);
        EXPECT_EQ(events(), c.recalled) << c.text;
    }
}

TEST_F(PresetFiles, WriteOfOneSlotAndReadOfAnotherType)
{
    Patcher p(three_boxes({}));
    t_jpreset *x = preset_of(p, "obj-1");
    jpreset_store(x, 1);
    jpreset_store(x, 3);
    std::string file = root + "/three.json";
    t_atom slot;
    atom_setlong(&slot, 3);
    // The optional argument picks a single slot, so slot 1, which is also stored, must not be in
    // the file.
    jpreset_dowrite(x, gensym(file.c_str()), 1, &slot);
    t_dictionary *d = nullptr;
    ASSERT_EQ(dictionary_read(file.c_str(), 0, &d), ERR_NONE);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("preset_data"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 1);
    t_atom_long number = 0;
    dictionary_getlong((t_dictionary *)atom_getobj(av), gensym("number"), &number);
    EXPECT_EQ(number, 3);
    object_free(d);

    // Read back into a fresh box.
    Patcher q(three_boxes({}));
    t_jpreset *y = preset_of(q, "obj-1");
    jpreset_doread(y, gensym(file.c_str()), 0, nullptr);
    EXPECT_EQ(jpreset_getstate(y, 3), JPRESET_STATE_STORED);
    // The file holds box ids, and the new patcher has boxes with the same ids, so the records
    // resolve to its own objects.
    EXPECT_EQ(slot_text(y, 3), "5 obj-3 zunpresetaware set 7 5 obj-2 zunpresetaware set 12");

    std::string text = root + "/old.txt";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the read.
    std::ofstream(text) << "not json at all\n";
    ConsoleCapture cap;
    // The file exists but is not JSON, which gives a different error from the missing file below.
    jpreset_doread(y, gensym(text.c_str()), 0, nullptr);
    EXPECT_TRUE(cap.contains(1, "importing old preset files not implemented"));
    jpreset_doread(y, gensym("no-such-presets.json"), 0, nullptr);
    EXPECT_TRUE(cap.contains(1, "preset: file no-such-presets.json not found"));
}

// A name from a message replaces only a file of the kind presets are
// (typed as the box's reads type them); any other file stays as it was.
TEST_F(PresetFiles, AWriteByMessageReplacesOnlyAPresetsFile)
{
    Patcher p(three_boxes({}));
    t_jpreset *x = preset_of(p, "obj-1");
    jpreset_store(x, 1);
    // Reads the whole file as text; a file that cannot be opened gives "".
    auto text_of = [](const std::string &file) {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    std::string earlier = root + "/earlier.json", notes = root + "/notes", fresh = root + "/fresh.json";
    // A dictionary file without preset data: replacing it is allowed because of its kind, whatever
    // it holds.
    t_dictionary *old = dictionary_new();
    dictionary_appendlong(old, gensym("old"), 1);
    ASSERT_EQ(dictionary_write(old, earlier.c_str(), 0), ERR_NONE);
    object_free(old);
    std::ofstream(notes) << "precious\n";
    t_atom slot;
    atom_setlong(&slot, 0);
    for (const std::string &file : {earlier, fresh}) {
        ConsoleCapture cap;
        jpreset_dowrite(x, gensym(file.c_str()), 1, &slot);
        EXPECT_NE(text_of(file).find("preset_data"), std::string::npos) << file;
        EXPECT_EQ(cap.count(1), 0u) << cap.last_text();
    }
    ConsoleCapture cap;
    // The file there has no extension and holds plain text. It must keep its contents, and the
    // refusal must name it in an error.
    jpreset_dowrite(x, gensym(notes.c_str()), 1, &slot);
    EXPECT_EQ(text_of(notes), "precious\n");
    EXPECT_EQ(cap.texts(1), std::vector<std::string>{notes + ": not replaced: the file there is not of the kind "
                                                             "this box writes"});
}

namespace {

// The dialog hook gets no data from the test, so the proposed name is handed back through this
// variable.
std::string s_proposed;

long record_save(const t_filedialog_request *r, t_filedialog_answer *)
{
    s_proposed = r->r_name ? r->r_name : "";
    // Answering as cancelled ends the write, so this part of the test leaves no file behind.
    return FILEDIALOG_CANCELLED;
}

} // namespace

TEST_F(PresetFiles, WriteWithoutANameAsksWhereProposingUntitled)
{
    Patcher p(three_boxes({}));
    t_jpreset *x = preset_of(p, "obj-1");
    jpreset_store(x, 2);
    {
        t_filedialog_seam dialogs = {};
        // The seam starts zeroed with just the save hook filled in, which is the one a write
        // without a name asks for.
        dialogs.save = record_save;
        SeamScope<t_filedialog_seam> scope(filedialog_seam_install, dialogs);
        s_proposed.clear();
        jpreset_dowrite(x, gensym(""), 0, nullptr);
        EXPECT_EQ(s_proposed, "untitled.zunpresets");
    }
    // Prepares the answer to the next save dialog, a name and a folder. It stands after the scope
    // above, so the recording hook is no longer in force.
    filedialog_script(FILEDIALOG_SAVE, "chosen.zunpresets", rootid, -1);
    jpreset_dowrite(x, gensym(""), 0, nullptr);
    t_dictionary *d = nullptr;
    ASSERT_EQ(dictionary_read("chosen.zunpresets", rootid, &d), ERR_NONE);
    EXPECT_TRUE(dictionary_hasentry(d, gensym("preset_data")));
    object_free(d);
}

namespace {

// Slots count from 1. Each state but empty is taken, so a slot that is current or being clicked is
// listed as well.
std::vector<long> stored_slots(t_jpreset *x)
{
    std::vector<long> out;
    for (long n = 1; n <= linklist_getsize(x->j_slots); n++)
        if (jpreset_getstate(x, n) != JPRESET_STATE_EMPTY)
            out.push_back(n);
    return out;
}

} // namespace

TEST(PresetLink, ALinkedBoxShowsTheStoragesSlotsAndReloadsThemWhenTheyChange)
{
    pattrstorage_class();
    // Must be set before the patcher loads, because the link reads this list. The third number is
    // far beyond the range and has to be refused here as it is in saved data.
    pattrstorage_slots() = {2, 5, 2000000000};
    ConsoleCapture cap;
    Patcher p(patcher_json({preset_json("obj-1", R"(, "pattrstorage": "keeper")"),
                            R"({"box": {"zunclass": "pattrstorage", "id": "obj-2", "varname": "keeper"}})"}));
    t_jpreset *x = preset_of(p, "obj-1");
    // The link is not complete when the load returns; running the deferred work lets the box find
    // the storage by name.
    sched_dequeue();
    ASSERT_NE(x->j_pattr, nullptr);
    EXPECT_EQ(stored_slots(x), (std::vector<long>{2, 5}));
    EXPECT_TRUE(cap.mentions(1, "slot 2000000000 dropped"));

    pattrstorage_slots() = {3};
    // Changing the list alone tells the box nothing. The notification makes it read the list
    // again, and slots 2 and 5 must go, not just 3 be added.
    object_notify(jpatcher_getboxfromid(p, gensym("obj-2")), gensym("slot_modified"), nullptr);
    EXPECT_EQ(stored_slots(x), (std::vector<long>{3}));

    pattrstorage_stores().clear();
    jpreset_store(x, 4);
    // A store on a linked box is passed on to the storage with its number.
    EXPECT_EQ(pattrstorage_stores(), (std::vector<long>{4}));

    t_dictionary *d = dictionary_new();
    jpreset_jsave(x, d);
    t_symbol *name = nullptr;
    EXPECT_EQ(dictionary_getsym(d, gensym("pattrstorage"), &name), ERR_NONE);
    EXPECT_EQ(name, gensym("keeper"));
    // The storage owns the data, so the preset box saves the name of the link and no slots of its
    // own.
    EXPECT_FALSE(dictionary_hasentry(d, gensym("preset_data")));
    object_free(d);

    // Deleting the storage box unlinks the preset box: nothing is sent to it after.
    object_free(jpatcher_getboxfromid(p, gensym("obj-2")));
    EXPECT_EQ(x->j_pattr, nullptr);
    EXPECT_EQ(object_attr_getsym(x, gensym("pattrstorage")), gensym(""));
    EXPECT_TRUE(stored_slots(x).empty());
    pattrstorage_stores().clear();
    jpreset_store(x, 4);
    jpreset_execute(x, 4);
    EXPECT_TRUE(pattrstorage_stores().empty());
    // With the link gone the store is the box's own again. Slot 4 counts as stored although this
    // patcher has no preset-aware box to record anything in it.
    EXPECT_EQ(stored_slots(x), (std::vector<long>{4}));
}

// Carries a preset through the JSON text of a whole patcher. The first patcher is freed before the
// text is read, so nothing can depend on its objects.
TEST(PresetData, APatcherSavedAsJsonRecallsItsPresetsWhenLoadedAgain)
{
    std::string text;
    {
        Patcher p(three_boxes({}));
        t_jpreset *x = preset_of(p, "obj-1");
        jpreset_store(x, 2);
        t_handle h = nullptr;
        long length = 0;
        ASSERT_EQ(jpatcher_tojsontext(p, &h, &length), ERR_NONE);
        // Copied by length while the handle is still held, then the handle is released.
        text.assign(*h, (size_t)length);
        sysmem_freehandle(h);
    }
    EXPECT_NE(text.find("preset_data"), std::string::npos);
    t_dictionary *d = dictionary_from_json(text);
    ASSERT_NE(d, nullptr);
    t_dictionary *inner = nullptr;
    // The saved text wraps the patcher in an entry of that name. The inner dictionary belongs to
    // the outer one, which is freed only after the new patcher is made.
    ASSERT_EQ(dictionary_getdictionary(d, gensym("patcher"), (t_object **)&inner), ERR_NONE);
    t_atom arg;
    atom_setobj(&arg, inner);
    auto *q = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &arg);
    object_free(d);
    ASSERT_NE(q, nullptr);
    t_jpreset *y = preset_of(q, "obj-1");
    // Called by hand, as nothing else in this test sends a load-bang, and the ids in the slots
    // stay unresolved until then.
    jpreset_loadbang(y);
    testbox_log().clear();
    object_method(y, gensym("int"), (void *)2);
    EXPECT_EQ(events(), (Lines{"obj-3 set 7", "obj-2 set 12"}));
    object_free(q);
}

TEST(PresetGrid, DefaultsGiveEightColumnsAndThreeRowsAndEveryPointABubble)
{
    Patcher p(three_boxes({}));
    t_jpreset *x = preset_of(p, "obj-1");
    long rows = 0, columns = 0;
    jpreset_calcrowsandcolumns(x, nullptr, &rows, &columns);
    EXPECT_EQ(columns, 8);
    EXPECT_EQ(rows, 3);
    t_rect r;
    // Bubble 10 counts from 1, so it is index 9: 9 % 8 gives column 1 and 9 / 8 gives row 1, both
    // counted from 0. Each step is 12 with a margin of 3, which gives 15 and 15.
    jpreset_getbubblerect(x, columns, 10, &r);
    EXPECT_EQ(r.x, 15);   // column 1: 12 + 3
    EXPECT_EQ(r.y, 15);   // row 1
    EXPECT_EQ(r.width, 9);
    struct Case {
        double x, y;
        long bubble;
    } cases[] = {{0, 0, 1}, {4, 4, 1}, {16, 4, 2}, {99, 5, 8}, {5, 39, 17}, {99, 39, 24}, {-20, 100, 17}};
    // Points in the margins go to a nearby bubble, and points outside are held to the edge: (-20,
    // 100) becomes the first column of the last row, 2 * 8 + 1 = 17.
    for (const Case &c : cases)
        EXPECT_EQ(jpreset_pt2index(x, nullptr, t_pt{c.x, c.y}), c.bubble) << c.x << "," << c.y;
}

// A plain press acts at once, while a shift press just marks the bubble and the store waits for
// the release. Shift with option clears on the press.
TEST(PresetMouse, ShiftClickStoresOnReleaseShiftOptionClearsAndEmptyClicksDoNothing)
{
    // obj-4 hears both outlets: 3 reports the number of a stored slot, and 1 the number of a
    // recalled one.
    Patcher p(three_boxes({cord_json("obj-1", 3, "obj-4", 0), cord_json("obj-1", 1, "obj-4", 0)}));
    t_jpreset *x = preset_of(p, "obj-1");
    t_rect five;
    jpreset_getbubblerect(x, 8, 5, &five);
    // Two units in from the corner of bubble 5, well inside its width of 9.
    t_pt at{five.x + 2, five.y + 2};

    testbox_log().clear();
    jpreset_mousedown(x, nullptr, at, 0);   // empty: nothing
    EXPECT_TRUE(testbox_log().empty());

    jpreset_mousedown(x, nullptr, at, 2);
    EXPECT_EQ(jpreset_getstate(x, 5), JPRESET_STATE_CLICKED);
    // The slot list is still empty after the press: the clicked state is a matter of the mouse and
    // makes no slot.
    EXPECT_EQ(linklist_getsize(x->j_slots), 0);
    jpreset_mouseup(x, nullptr, at, 0);
    EXPECT_EQ(events(), (Lines{"obj-4 int 5"}));
    EXPECT_EQ(jpreset_getstate(x, 5), JPRESET_STATE_STORED);

    testbox_log().clear();
    jpreset_mousedown(x, nullptr, at, 0);
    // The recall happened on the press, with the number first and the stored messages after it.
    EXPECT_EQ(events(), (Lines{"obj-4 int 5", "obj-3 set 7", "obj-2 set 12"}));
    jpreset_mouseup(x, nullptr, at, 0);
    EXPECT_EQ(jpreset_getstate(x, 5), JPRESET_STATE_CURRENT);

    jpreset_mousedown(x, nullptr, at, 2 | 8);
    EXPECT_EQ(jpreset_getstate(x, 5), JPRESET_STATE_EMPTY);

    jpreset_mousemove(x, nullptr, at, 0);
    // The hovered bubble is kept by number from 1, so 0 can stand for none once the mouse leaves.
    EXPECT_EQ(x->j_hovered, 5);
    jpreset_mouseleave(x, nullptr, at, 0);
    EXPECT_EQ(x->j_hovered, 0);

    t_jboxdrawparams params{};
    jpreset_getdrawparams(x, nullptr, &params);
    EXPECT_EQ(params.d_cornersize, 8);
    EXPECT_EQ(params.d_borderthickness, 2);
    EXPECT_NEAR(params.d_boxfillcolor.red, .94, 1e-6);
}

// The formatter of the externals folder, loaded from the build's externals
// folder through the plug-in binding: the placeholders its format asks
// for, the text it writes within the buffer, the conversions it refuses to
// read values for, and the Custom unit style of a parameter shown through it.
#include <gtest/gtest.h>

#include <string>

#include "core/files/search/pathlist.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "parameter/parameter.h"
#include "patcher_fixtures.h"
#include "system/machoglue.h"

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

class Sprintf : public ::testing::Test {
protected:
    void SetUp() override
    {
        machoglue_setfolders(ZUN_FRAMEWORKS_DIR, "/nonexistent");
        machoglue_init();
        char leaf[MAX_FILENAME_CHARS];
        // externals stays 0 until this call fills it in, so it has to succeed before the folder is
        // added to the search path.
        ASSERT_EQ(path_frompathname(ZUN_EXTERNALS_DIR, &externals, leaf), 0);
        path_addsearchpath(externals, 0);
    }
    void TearDown() override { path_removepath(externals); }

    // The format filled with the atoms the way the formatter types them.
    std::string format(const char *fmt, double value, const char *sofar, long size = 256)
    {
        // The whole format travels as one symbol, so its blanks do not split it into several
        // arguments.
        t_atom f;
        atom_setsym(&f, S(fmt));
        auto *x = (t_object *)object_new_typed(S("box"), S("sprintf"), 1, &f);
        EXPECT_NE(x, nullptr) << fmt;
        if (!x)
            return "";
        long ac = 0;
        t_atom *av = nullptr;
        // The formatter hands back an array with one typed atom per placeholder; the caller fills
        // it in, keeping the types, and frees it after "eval".
        object_method(x, S("getargs"), &ac, &av);
        for (long i = 0; i < ac; i++) {
            if (atom_gettype(av + i) == ATOMTYPE_FLOAT)
                atom_setfloat(av + i, value);
            else if (atom_gettype(av + i) == ATOMTYPE_LONG)
                atom_setlong(av + i, (t_atom_long)value);
            else
                atom_setsym(av + i, S(sofar));
        }
        // The starting text would show up in the result if "eval" wrote nothing. The size passed
        // on must not exceed these 256 bytes.
        char buf[256] = "untouched";
        // The count and size are widened to pointer size because the untyped call passes its
        // arguments as pointers.
        object_method(x, S("eval"), buf, (void *)(t_ptr_int)ac, av, (void *)(t_ptr_int)size);
        sysmem_freeptr(av);
        object_free(x);
        return buf;
    }

    short externals = 0;
};

TEST_F(Sprintf, TheFormatsConversionsTakeTheirAtomsInOrder)
{
    struct Case {
        const char *fmt;
        double value;
        const char *text;
    };
    // 2.25 is exact in binary, so %.1f meets a tie and rounds to the even digit, 2.2. The star,
    // %n, %ld and four-digit width cases come back as written, with no value read for them.
    const Case cases[] = {
        {"%.1f kHz", 2.25, "2.2 kHz"}, {"%d steps", 7.9, "7 steps"},   {"%s: %03d", 4, "level: 004"},
        {"100%% %s", 0, "100% level"}, {"plain", 3, "plain"},          {"%-4dx", 12, "12  x"},
        {"%*d", 5, "%*d"},              {"%n!", 5, "%n!"},              {"%ld", 5, "%ld"},
        {"%1234d", 5, "%1234d"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(format(c.fmt, c.value, "level"), c.text) << c.fmt;
    // A size of 8 leaves room for seven characters and the terminating zero: "level a".
    EXPECT_EQ(format("%s and more", 0, "level", 8), "level a");   // cut within the buffer
}

TEST_F(Sprintf, ACustomUnitStyleShowsThroughTheFormatter)
{
    Patcher device(patcher_json({R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "param_tester",
        "patching_rect": [0, 0, 60, 20], "saved_object_attributes": {"parameter_enable": 1}}})"}));
    t_object *tester = jbox_get_object(jpatcher_getboxfromid(device, S("obj-1")));
    ASSERT_NE(tester, nullptr);
    t_atom style;
    atom_setlong(&style, PARAM_UNIT_CUSTOM);
    // The custom style is set once, ahead of the loop; each pass then changes only the units
    // string.
    ASSERT_EQ(object_parameter_setinfo(tester, PARAM_DATA_TYPE_UNITSTYLE, 1, &style), 0);
    struct Case {
        const char *units, *text;
    };
    // With the value 2, %s receives the text already formatted, "2.00", while %d and %.1f receive
    // the number itself. Units without a placeholder, like "foo", are appended after that text and
    // a blank.
    for (const Case &c : {Case{"%.1f Hz", "2.0 Hz"}, Case{"%s, or %d", "2.00, or 2"}, Case{"foo", "2.00 foo"}}) {
        t_atom units;
        atom_setsym(&units, S(c.units));
        ASSERT_EQ(object_parameter_setinfo(tester, PARAM_DATA_TYPE_UNITS, 1, &units), 0);
        char *text = nullptr;
        ASSERT_EQ(object_parameter_string_get(tester, 2, &text), 0);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text) << c.units;
        // The string returned for each case is the caller's to free, so every pass releases its
        // own.
        sysmem_freeptr(text);
    }
}

} // namespace

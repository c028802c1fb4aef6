// Number text under a process locale whose decimal mark is a comma (as a
// plug-in or the toolkit may set): every text the kernel writes for a float
// keeps its point, and a float's text reads back as written.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "console_capture.h"
#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/symbol.h"

namespace {

// The process in the de_DE.UTF-8 locale for one test, then back.
class DecimalCommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A null locale makes setlocale a query. The string it returns belongs to the C library
        // and a later call may overwrite it, so it is copied before the switch.
        m_saved = setlocale(LC_ALL, nullptr);
        ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "the de_DE.UTF-8 locale is installed by scripts/install-deps.sh";
        // Shows that the C library itself now prints a comma. Under a locale with a decimal point
        // the tests below would pass without proving anything.
        char probe[16];
        snprintf(probe, sizeof probe, "%.1f", 0.5);
        ASSERT_STREQ(probe, "0,5") << "the locale is in force";
    }
    // GoogleTest calls this even after a fatal failure in SetUp, so the locale goes back in that
    // case too.
    void TearDown() override { setlocale(LC_ALL, m_saved.c_str()); }

private:
    std::string m_saved;
};

t_atom float_atom(double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    return a;
}

std::string gettext_of(double f, long flags)
{
    t_atom a = float_atom(f);
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(1, &a, &size, &text, flags) != 0)
        return "(failed)";
    // The text is copied before its buffer, which the caller of atom_gettext has to free, is
    // released.
    std::string out = text;
    sysmem_freeptr(text);
    return out;
}

} // namespace

TEST_F(DecimalCommaLocale, FloatTextsKeepTheirPoint)
{
    struct Case {
        const char *what;
        std::function<std::string()> text;
        const char *expected;
    };
    // The values have exact binary forms, so the digits depend on the call alone: 0.25 gives
    // "0.25" without flags and "0.250000" with zeros kept, while 1.5 with two decimals still loses
    // its last zero.
    const Case cases[] = {
        {"atom_gettext", [] { return gettext_of(0.25, 0); }, "0.25"},
        {"atom_gettext, zeros kept", [] { return gettext_of(0.25, ATOMTEXT_KEEPZEROS); }, "0.250000"},
        {"atom_gettext, two decimals", [] { return gettext_of(1.5, ATOMTEXT_TWODECIMALS); }, "1.5"},
        {"atom_string", [] { t_atom a = float_atom(0.25); return std::string(atom_string(&a)); }, "0.25"},
        {"atomprint", [] { t_atom a = float_atom(0.25); char buf[64]; atomprint(&a, buf); return std::string(buf); },
         "0.250000"},
        {"snprintf_zero", [] { char buf[32]; snprintf_zero(buf, sizeof buf, "%g %.3f", 0.5, 2.25); return std::string(buf); },
         "0.5 2.250"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.text(), c.expected) << c.what;
}

TEST_F(DecimalCommaLocale, ConsoleLinesWriteNumbersWithAPoint)
{
    ConsoleCapture capture;
    postfloat(0.5);
    post("%g and %.2f", 0.75, 3.5);
    EXPECT_TRUE(capture.contains(ConsoleCapture::k_any_kind, "0.500000")) << capture.last_text();
    EXPECT_TRUE(capture.contains(ConsoleCapture::k_any_kind, "0.75 and 3.50")) << capture.last_text();
}

TEST_F(DecimalCommaLocale, AFloatsTextReadsBackAsWritten)
{
    t_atom a;
    // A symbol atom makes atom_getfloat parse text. A parser that followed the locale would stop
    // at the point and give 0 here, and -1 for the text "-1.25e2" below.
    atom_setsym(&a, gensym("0.5"));
    EXPECT_EQ(atom_getfloat(&a), 0.5);
    atom_setsym(&a, gensym("-1.25e2"));
    EXPECT_EQ(atom_getfloat(&a), -125.0);
}

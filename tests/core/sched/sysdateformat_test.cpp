// Date texts: "Today" and "Yesterday" against a set today (across month and
// year ends and February 29), the text held within the caller's size, local
// time from universal time, and a date text read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "core/sched/sysdateformat.h"
#include "core/sched/sysdateformat_runtime.h"

namespace {

// Checks date formatting and parsing against a today and a time zone that the tests choose, so
// results don't depend on the machine's clock or settings. The fixture installs a callback that
// copies this variable out, switches the zone to UTC and puts both back afterwards. A test of
// relative days assigns the variable first, because it keeps its value from one test to the next.
// The last test converts between two date structures and needs neither.
t_datetime s_today;

void fixed_today(t_datetime *d)
{
    *d = s_today;
}

// A time zone and a today for the test's length.
class DateFormat : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied into a string because the pointer from getenv may stop being valid once setenv
        // changes the variable.
        if (const char *tz = getenv("TZ"))
            m_tz = tz;
        zone("UTC");
        m_old = sysdateformat_today_set(fixed_today);
    }
    void TearDown() override
    {
        sysdateformat_today_set(m_old);
        // The optional tells an unset TZ from an empty one, so a variable that was absent is
        // removed again rather than set to nothing.
        if (m_tz)
            setenv("TZ", m_tz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static void zone(const char *tz)
    {
        setenv("TZ", tz, 1);
        tzset();
    }
    static std::string formatted(t_datetime d, long flags)
    {
        char out[64];
        sysdateformat_formatdatetime(&d, flags, 0, out, sizeof out);
        return out;
    }
    std::optional<std::string> m_tz;
    t_sysdateformat_today m_old = nullptr;
};

t_datetime at(int32_t y, int32_t m, int32_t d, int32_t hh = 12, int32_t mm = 0)
{
    return t_datetime{y, m, d, hh, mm, 0, 0};
}

} // namespace

TEST_F(DateFormat, RelativeDaysAcrossMonthAndYearEnds)
{
    // Expected is 1 for today, -1 for yesterday and 0 for any other day.
    struct Case {
        t_datetime today;
        t_datetime record;
        long expected;
    };
    // Calendar days count, not elapsed hours: with today at noon on 17 May, 23:59 on the 16th is
    // about twelve hours back yet gives -1. The 2023-05-16 row gives 0, so the year must match
    // too.
    const Case cases[] = {
        {at(2024, 5, 17), at(2024, 5, 17, 0, 0), 1},
        {at(2024, 5, 17), at(2024, 5, 16, 23, 59), -1},
        {at(2024, 5, 17), at(2024, 5, 15), 0},
        {at(2024, 5, 17), at(2023, 5, 16), 0},
        {at(2024, 5, 1), at(2024, 4, 30), -1},    // a 30-day month
        {at(2024, 8, 1), at(2024, 7, 31), -1},
        {at(2024, 8, 1), at(2024, 7, 30), 0},
        {at(2025, 1, 1), at(2024, 12, 31), -1},   // a year end
        {at(2024, 3, 1), at(2024, 2, 29), -1},    // February 29 in a year divisible by 4
        {at(2024, 3, 1), at(2024, 2, 28), 0},
        {at(2023, 3, 1), at(2023, 2, 28), -1},
        {at(2023, 3, 1), at(2023, 3, 1), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.today.year << "-" << c.today.month << "-" << c.today.day << " vs "
                                        << c.record.month << "-" << c.record.day);
        s_today = c.today;
        t_datetime record = c.record;
        EXPECT_EQ(sysdateformat_relative(&record), c.expected);
    }
}

TEST_F(DateFormat, RecentDatesAreNamedOnlyWithTheFlag)
{
    s_today = at(2024, 3, 1, 9, 0);
    EXPECT_EQ(formatted(at(2024, 3, 1, 13, 45), SYSDATEFORMAT_RELATIVE), "Today 13:45");
    EXPECT_EQ(formatted(at(2024, 2, 29, 23, 59), SYSDATEFORMAT_RELATIVE), "Yesterday 23:59");
    EXPECT_EQ(formatted(at(2024, 2, 28, 7, 5), SYSDATEFORMAT_RELATIVE), "28 Feb 2024 07:05");
    EXPECT_EQ(formatted(at(2024, 3, 1, 13, 45), 0), "1 Mar 2024 13:45");
}

TEST_F(DateFormat, RecordsAreUniversalTimeShownLocally)
{
    zone("ZZZ-2");   // two hours east of Greenwich
    s_today = at(2025, 1, 1, 9, 0);
    // 23:30 plus two hours is 01:30 on 1 January. Comparing with today before converting would
    // give Yesterday instead.
    t_datetime d = at(2024, 12, 31, 23, 30);
    EXPECT_EQ(formatted(d, SYSDATEFORMAT_RELATIVE), "Today 01:30");
    sysdateformat_adjustfortimezone(&d);
    EXPECT_EQ(d.year, 2025);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 1);
    EXPECT_EQ(d.hour, 1);
    EXPECT_EQ(d.minute, 30);
}

TEST_F(DateFormat, TheWholeTextStaysWithinTheOutSize)
{
    s_today = at(2024, 3, 1);
    t_datetime d = at(2024, 2, 29, 23, 59);
    // Size 1 leaves room only for the terminator, 10 ends right after "Yesterday", 11 keeps the
    // space, and 16 just holds the 15 characters and the terminator.
    for (long size : {1L, 5L, 10L, 11L, 16L}) {
        SCOPED_TRACE(size);
        char out[32];
        memset(out, '#', sizeof out);
        sysdateformat_formatdatetime(&d, SYSDATEFORMAT_RELATIVE, 0, out, size);
        EXPECT_EQ(strlen(out), std::min<size_t>(size - 1, strlen("Yesterday 23:59")));
        EXPECT_EQ(std::string(out), std::string("Yesterday 23:59").substr(0, size - 1));
        EXPECT_EQ(out[size], '#');   // nothing written past the size
    }
}

TEST_F(DateFormat, ReadsADateTextBack)
{
    struct Case {
        const char *text;
        t_datetime expected;
        long seconds;
    };
    // Fields the text doesn't give become 0, even the day in "2024-02". The result is the seconds
    // field, so 0 comes back both for unreadable text and for a time on the full minute.
    const Case cases[] = {
        {"2024-02-29 13:45:07", {2024, 2, 29, 13, 45, 7, 0}, 7},
        {"2024-02", {2024, 2, 0, 0, 0, 0, 0}, 0},
        {"not a date", {0, 0, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        t_datetime d;
        // The filler makes a field that the call leaves unwritten show up in memcmp.
        memset(&d, 0x5A, sizeof d);
        EXPECT_EQ(sysdateformat_strftimetodatetime(c.text, &d), c.seconds);
        EXPECT_EQ(memcmp(&d, &c.expected, sizeof d), 0);
    }
}

TEST(GregorianDate, FieldsCopyBothWaysAndSecondsAreTruncatedWithinTheirRange)
{
    t_datetime d = {2024, 2, 29, 23, 59, 58, 750};   // milliseconds in the spare word
    t_gregoriandate g{};
    sysdateformat_datetimetogregorian(&d, &g);
    EXPECT_EQ(g.year, 2024);
    EXPECT_EQ(g.month, 2);
    EXPECT_EQ(g.day, 29);
    EXPECT_EQ(g.hour, 23);
    EXPECT_EQ(g.minute, 59);
    EXPECT_DOUBLE_EQ(g.second, 58.75);
    // Fractions are dropped, negative values and NaN become 0, and 1e12 is held at the largest
    // unsigned 32-bit value. Casting an out-of-range double straight to an integer is undefined in
    // C++, so the range has to be checked first.
    struct Case {
        double second;
        uint32_t expected;
    } cases[] = {{58.75, 58}, {-3.5, 0}, {1e12, 4294967295u}, {std::nan(""), 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.second);
        g.second = c.second;
        t_datetime back;
        memset(&back, 0x5A, sizeof back);
        sysdateformat_gregoriantodatetime(&g, &back);
        EXPECT_EQ(back.year, 2024);
        EXPECT_EQ(back.minute, 59);
        EXPECT_EQ((uint32_t)back.second, c.expected);
        EXPECT_EQ(back.spare, 0);
    }
}

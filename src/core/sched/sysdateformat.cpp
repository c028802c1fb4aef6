// Date texts for people, through the C library's calendar: timegm and
// localtime_r move records between universal and local time, strftime words
// them in the process's locale. Today's date comes from one replaceable
// source so that "Today" and "Yesterday" can be tested on any day.
#include "core/sched/sysdateformat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/sched/sysdateformat_runtime.h"

namespace {

t_sysdateformat_today s_today = nullptr;

void today(t_datetime *d)
{
    (s_today ? s_today : systime_datetime)(d);
}

struct tm tm_of(const t_datetime *d)
{
    struct tm t = {};
    t.tm_year = d->year - 1900;
    t.tm_mon = d->month - 1;
    t.tm_mday = d->day;
    t.tm_hour = d->hour;
    t.tm_min = d->minute;
    t.tm_sec = d->second;
    return t;
}

// The local time of a record in universal time.
struct tm local_of(const t_datetime *d)
{
    struct tm t = tm_of(d);
    time_t when = timegm(&t);
    struct tm local = {};
    localtime_r(&when, &local);
    return local;
}

// The day before a date, months ending on 30 or 31 and February on 28, or
// on 29 when the year is divisible by 4.
void day_before(int32_t &year, int32_t &month, int32_t &day)
{
    if (day > 1) {
        day--;
        return;
    }
    if (month == 1) {
        year--, month = 12, day = 31;
        return;
    }
    month--;
    if (month == 2)
        day = year % 4 == 0 ? 29 : 28;
    else
        day = month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

std::string format(const char *pattern, const struct tm &t)
{
    char text[128];
    size_t n = strftime(text, sizeof text, pattern, &t);
    return std::string(text, n);
}

// Copies the text into out, cut to fit size bytes without splitting a UTF-8
// character, zero-terminated.
void copy_within(const std::string &text, char *out, long size)
{
    if (!out || size <= 0)
        return;
    size_t n = text.size() < (size_t)size - 1 ? text.size() : (size_t)size - 1;
    while (n > 0 && n < text.size() && ((unsigned char)text[n] & 0xC0) == 0x80)
        n--;
    memcpy(out, text.data(), n);
    out[n] = 0;
}

} // namespace

t_sysdateformat_today sysdateformat_today_set(t_sysdateformat_today fn)
{
    t_sysdateformat_today old = s_today;
    s_today = fn;
    return old;
}

long sysdateformat_strftimetodatetime(const char *text, t_datetime *d)
{
    if (!d)
        return 0;
    int v[6] = {};
    if (text)
        sscanf(text, "%d-%d-%d %d:%d:%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    *d = t_datetime{v[0], v[1], v[2], v[3], v[4], v[5], 0};
    return v[5];
}

void sysdateformat_adjustfortimezone(t_datetime *d)
{
    if (!d)
        return;
    struct tm t = local_of(d);
    *d = t_datetime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 0};
}

long sysdateformat_relative(t_datetime *d)
{
    if (!d)
        return 0;
    t_datetime local = *d;
    sysdateformat_adjustfortimezone(&local);
    t_datetime now = {};
    today(&now);
    if (local.year == now.year && local.month == now.month && local.day == now.day)
        return 1;
    int32_t y = now.year, m = now.month, day = now.day;
    day_before(y, m, day);
    return local.year == y && local.month == m && local.day == day ? -1 : 0;
}

void sysdateformat_formatdatetime(t_datetime *d, long flags, long, char *out, long size)
{
    if (!d)
        return copy_within("", out, size);
    struct tm local = local_of(d);
    std::string time = format("%H:%M", local);
    long relative = flags & SYSDATEFORMAT_RELATIVE ? sysdateformat_relative(d) : 0;
    if (relative == 1)
        return copy_within("Today " + time, out, size);
    if (relative == -1)
        return copy_within("Yesterday " + time, out, size);
    copy_within(format("%e %b %Y", local).substr(local.tm_mday < 10 ? 1 : 0) + " " + time, out, size);
}

void sysdateformat_datetimetogregorian(const t_datetime *d, t_gregoriandate *g)
{
    if (!d || !g)
        return;
    g->year = d->year;
    g->month = (int8_t)d->month;
    g->day = (int8_t)d->day;
    g->hour = (int8_t)d->hour;
    g->minute = (int8_t)d->minute;
    g->second = (double)d->second + (double)d->spare / 1000.0;   // the spare word holds milliseconds
}

void sysdateformat_gregoriantodatetime(const t_gregoriandate *g, t_datetime *d)
{
    if (!g || !d)
        return;
    d->year = g->year;
    d->month = g->month;
    d->day = g->day;
    d->hour = g->hour;
    d->minute = g->minute;
    // Clamped in floating point first: a NaN or an out-of-range value never
    // reaches the integer conversion.
    double second = std::isnan(g->second) ? 0.0 : std::clamp(g->second, 0.0, 4294967295.0);
    d->second = (int32_t)(uint32_t)second;   // the record's unsigned word
    d->spare = 0;
}

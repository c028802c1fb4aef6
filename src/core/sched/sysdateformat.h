// Dates for people: a date-time record formatted in the locale's words (with
// "Today" and "Yesterday" for recent ones), read back from a plain text, and
// moved from universal to local time. The file browser and the sound-file
// code call them; main thread in practice, though nothing here is shared.
#pragma once

#include "core/sched/timebase.h"

// Flag of sysdateformat_formatdatetime: "Today " or "Yesterday " in place of
// the date of a recent record.
#define SYSDATEFORMAT_RELATIVE 0x10

// Reads "YEAR-MONTH-DAY HOUR:MINUTE:SECOND" into *d (what the text lacks is 0,
// milliseconds 0); returns the seconds read.
ZUN_EXTERN long sysdateformat_strftimetodatetime(const char *text, t_datetime *d);
// Formats the record, taken as universal time, in local time: the locale's
// date and its short time; with SYSDATEFORMAT_RELATIVE a record of today or
// yesterday gives "Today " or "Yesterday " and the time. The whole text,
// zero-terminated, stays within size bytes (cut at a character boundary).
ZUN_EXTERN void sysdateformat_formatdatetime(t_datetime *d, long flags, long unused, char *out, long size);
// 1 when the record's local date is today, -1 when it is yesterday (across
// month and year ends, February having 29 days in years divisible by 4),
// else 0.
ZUN_EXTERN long sysdateformat_relative(t_datetime *d);
// Converts the record in place from universal to local time; milliseconds 0.
ZUN_EXTERN void sysdateformat_adjustfortimezone(t_datetime *d);

// A calendar date as the platform's calendar keeps it: whole fields from the
// year to the minute, the seconds with their fraction.
typedef struct _gregoriandate {
    int32_t year;
    int8_t month;     // 1 to 12
    int8_t day;       // 1 to 31
    int8_t hour;
    int8_t minute;
    double second;
} t_gregoriandate;

// Copies the record into the calendar date: year to minute, and the seconds
// with the milliseconds as their fraction.
ZUN_EXTERN void sysdateformat_datetimetogregorian(const t_datetime *d, t_gregoriandate *g);
// Copies the calendar date into the record: year to minute, the seconds
// truncated (held within 0 to 4,294,967,295), milliseconds 0.
ZUN_EXTERN void sysdateformat_gregoriantodatetime(const t_gregoriandate *g, t_datetime *d);

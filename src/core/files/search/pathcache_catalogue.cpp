// The database-backed file catalogue, which this edition does not have: its
// entry points answer 0 and change nothing, and its text routines, which
// nothing in the system calls, are kept for plug-ins that link them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/files/search/pathcache.h"

// Answers the catalogue's calls with bodies that keep no state, then converts text for suffixes,
// codes, dates and numbers. The text routines do not call one another; the two date routines share
// only the epoch offset. Results go into buffers the caller provides at the sizes the header
// gives. A null output buffer makes a routine return at once, and null input counts as empty text
// or gives 0.
long pathcache_addfolder(void) { return 0; }
long pathcache_removefolder(void) { return 0; }
long pathcache_reset(void) { return 0; }
long pathcache_flushorphans(void) { return 0; }
long pathcache_db_log(void) { return 0; }
long pathcache_db_filter(void) { return 0; }
long pathcache_sql(void) { return 0; }
long pathcache_dump(void) { return 0; }
long pathcache_getprogress(void) { return 0; }
long pathcache_update(void) { return 0; }
long pathcache_update_do(void) { return 0; }
long pathcache_addobjectmetadata(void) { return 0; }
long pathcache_addmetadata(void) { return 0; }
long pathcache_exportmetadata(void) { return 0; }
long pathcache_importmetadata(void) { return 0; }
long pathcache_object_typed(void) { return 0; }
long pathcache_object_addinternal(void) { return 0; }
long pathcache_addvirtual(void) { return 0; }
long pathcache_role_define(void) { return 0; }
long pathcache_addfolder_do(void) { return 0; }
long pathcache_addfile(void) { return 0; }
long pathcache_getfilepath(void) { return 0; }
long pathcache_gettypekey(void) { return 0; }
void pathcache_metadata_push(void) {}
void pathcache_metadata_dequeue(void) {}
void pathcache_role_add(void) {}
void pathcache_addfolder_thread(void) {}
void pathcache_addfolder_qfn(void) {}
void pathcache_object_addvirtual_qfn(void) {}
void pathcache_removefolder_do(void) {}
void pathcache_getfiltered_kinds(void) {}
void pathcache_dumptables(void) {}
void pathcache_update_metadata_summary(void) {}

namespace {

// Seconds between 1904 and 1970.
constexpr long long k_since1904 = 2082844800LL;

} // namespace

void pathcache_getFCC_from_long(t_fourcc code, char *text)
{
    if (!text)
        return;
    // The shift falls 24, 16, 8, 0, so 0x54455854 becomes "TEXT" whatever the machine's byte
    // order.
    for (int i = 0; i < 4; i++)
        text[i] = char(code >> (24 - 8 * i));
    text[4] = 0;
}

t_fourcc pathcache_getlong_from_FCC(const char *text)
{
    t_fourcc code = 0;
    // Text shorter than four characters is filled with zero bytes on the right: "ab" gives
    // 0x61620000. The length test keeps the loop from reading past the terminator.
    for (int i = 0; i < 4; i++)
        code = (code << 8) | (text && strnlen(text, 4) > size_t(i) ? (unsigned char)text[i] : 0);
    return code;
}

void pathcache_datetostring(uint32_t date, char *text)
{
    if (!text)
        return;
    // The subtraction is signed, so dates before 1970 become negative times: 0 gives "1904-01-01
    // 00:00:00" and 2082844800 gives "1970-01-01 00:00:00". The largest 32-bit date falls in 2040,
    // so the year keeps four digits and the text fits its 20 bytes.
    time_t t = time_t((long long)date - k_since1904);
    struct tm tm;
    gmtime_r(&t, &tm);
    snprintf(text, 20, "%4lu-%02lu-%02lu %02lu:%02lu:%02lu", (unsigned long)(tm.tm_year + 1900),
             (unsigned long)(tm.tm_mon + 1), (unsigned long)tm.tm_mday, (unsigned long)tm.tm_hour,
             (unsigned long)tm.tm_min, (unsigned long)tm.tm_sec);
}

uint32_t pathcache_stringtodate(const char *text)
{
    struct tm tm = {};
    // All six numbers must be read; a date without its time gives 0.
    if (!text || sscanf(text, "%4d-%2d-%2d %2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                        &tm.tm_min, &tm.tm_sec) != 6)
        return 0;
    // struct tm counts years from 1900 and months from 0, while the text holds the full year and
    // months from 1.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    return uint32_t((long long)timegm(&tm) + k_since1904);
}

void pathcache_getsuffix(const char *name, char *suffix)
{
    if (!suffix)
        return;
    // The last dot counts: "a.tar.gz" gives ".gz".
    const char *dot = name ? strrchr(name, '.') : nullptr;
    strncpy(suffix, dot ? dot : "", MAX_FILENAME_CHARS - 1);
    // strncpy writes no terminator when the suffix fills the space, so the last byte is set here.
    suffix[MAX_FILENAME_CHARS - 1] = 0;
}

void pathcache_stripwhitespace(char *text)
{
    if (!text)
        return;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    size_t start = 0, end = strlen(text);
    while (start < end && blank(text[start]))
        start++;
    // Stopping at start keeps text made only of blanks from running below its beginning; it ends
    // up empty.
    while (end > start && blank(text[end - 1]))
        end--;
    // Source and target overlap, which memmove allows and memcpy does not.
    memmove(text, text + start, end - start);
    text[end - start] = 0;
    for (char *c = text; *c; c++)
        if (*c == '"')
            *c = '\'';
}

void pathcache_escape(const char *text, char *out)
{
    if (!out)
        return;
    char *o = out;
    // "50%" becomes "50#%". The output can run ahead of the input, so out must not be the same
    // buffer as text.
    for (const char *c = text ? text : ""; *c; c++) {
        if (*c == '%')
            *o++ = '#';
        *o++ = *c;
    }
    *o = 0;
}

long db_result_long(const char *text)
{
    // Reading stops at the first character that is not a digit: "12ab" gives 12, and text without
    // a number gives 0.
    return text ? strtol(text, nullptr, 10) : 0;
}

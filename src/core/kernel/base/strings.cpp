// Zero-terminated text functions of the kernel: bounded copies and formats
// (every console line is formatted here), case folding, quoting and number
// texts. All are reentrant except quotestring and OSTypeString.
#include "core/kernel/base/strings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/kernel/base/numberlocale_internal.h"
#include "core/kernel/memory/sysmem.h"

// ---- Bounded copies and formats

char *strncpy_zero(char *dst, const char *src, long size)
{
    if (size < 1 || !dst || !src)
        return nullptr;
    strncpy(dst, src, (size_t)size - 1);
    dst[size - 1] = 0;
    return dst;
}

char *strncat_zero(char *dst, const char *src, long size)
{
    if (size < 1 || !dst || !src)
        return nullptr;
    // The destination may not be terminated within size: never read past it.
    size_t used = strnlen(dst, (size_t)size);
    if (used >= (size_t)size - 1)
        return nullptr;
    size_t room = (size_t)size - 1 - used;
    size_t n = strnlen(src, room);
    memcpy(dst + used, src, n);
    dst[used + n] = 0;
    return dst;
}

int vsnprintf_zero(char *buffer, size_t size, const char *format, va_list args)
{
    if (size == 0 || !buffer)
        return 0;
    if (!format) {
        buffer[0] = 0;
        return 0;
    }
    NumberLocale numbers;
    int n = vsnprintf(buffer, size, format, args);
    buffer[size - 1] = 0;
    return n;
}

int snprintf_zero(char *buffer, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = vsnprintf_zero(buffer, size, format, args);
    va_end(args);
    return n;
}

void setmem(void *block, long length, short value)
{
    if (!block || length <= 0)
        return;
    memset(block, (unsigned char)value, (size_t)length);
}

// ---- Case, blanks and brackets

static inline char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

void upper_string(char *s)
{
    for (; s && *s; s++)
        *s = (char)toupper((unsigned char)*s);
}

void lower_string(char *s)
{
    for (; s && *s; s++)
        *s = (char)tolower((unsigned char)*s);
}

void lowstrcpy(char *dst, const char *src)
{
    if (!dst || !src)
        return;
    while ((*dst++ = ascii_lower(*src++)))
        ;
}

// Compares byte by byte on the fly, so texts of any length are safe.
int lowstrcmp(const char *a, const char *b)
{
    const unsigned char *p = (const unsigned char *)a;
    const unsigned char *q = (const unsigned char *)b;
    for (;; p++, q++) {
        int c = (unsigned char)ascii_lower((char)*p);
        int d = (unsigned char)ascii_lower((char)*q);
        if (c != d || !c)
            return c - d;
    }
}

long stringcasecmp(const char *a, const char *b)
{
    for (;; a++, b++) {
        if (!*a || !*b)
            return *a ? 1 : (*b ? -1 : 0);
        signed char c = (signed char)ascii_lower(*a);
        signed char d = (signed char)ascii_lower(*b);
        if (c != d)
            return c < d ? -1 : 1;
    }
}

void despace(char *s)
{
    if (!s)
        return;
    char *out = s;
    for (; *s; s++)
        if (*s != ' ')
            *out++ = *s;
    *out = 0;
}

// Removes trailing copies of c, always keeping the first character.
static void eat_trailing(char *s, char c)
{
    if (!s || !*s)
        return;
    size_t n = strlen(s);
    while (n > 1 && s[n - 1] == c)
        s[--n] = 0;
}

void eattrailingspaces(char *s)
{
    eat_trailing(s, ' ');
}

void truncate_zeros(char *s)
{
    eat_trailing(s, '0');
}

void debracket(char *s)
{
    if (!s)
        return;
    while (s[0] == '[') {
        size_t n = strlen(s);
        if (n < 2) {
            s[0] = 0;
            return;
        }
        memmove(s, s + 1, n - 2);
        s[n - 2] = 0;
    }
}

// ---- Quoting

static bool has_space(const char *s)
{
    for (; *s; s++)
        if (isspace((unsigned char)*s))
            return true;
    return false;
}

const char *quotestring(const char *s)
{
    if (!s || !has_space(s))
        return s;
    // Grows with the text, so no length is too long; reused by the next call.
    static std::string quoted;
    quoted.assign(1, '"');
    quoted.append(s);
    quoted.push_back('"');
    return quoted.c_str();
}

void quotestring_copy(const char *src, char *dst, long always)
{
    if (!src || !dst)
        return;
    bool space = has_space(src);
    if (!always && !space) {
        strcpy(dst, src);
        return;
    }
    const char *inner = (always && space) ? "\\\"" : "";
    sprintf(dst, "\"%s%s%s\"", inner, src, inner);
}

t_err enquote_text(const char *text, char **out, long *size)
{
    if (!text || !out)
        return ERR_GENERIC;
    long n = 1;
    for (const char *p = text; *p; p++)
        n += (*p == '"') ? 2 : 1;
    char *copy = (char *)sysmem_newptr(n);
    if (!copy)
        return ERR_OUT_OF_MEM;
    char *w = copy;
    for (const char *p = text; *p; p++) {
        if (*p == '"')
            *w++ = '\\';
        *w++ = *p;
    }
    *w = 0;
    *out = copy;
    if (size)
        *size = n;
    return ERR_NONE;
}

// ---- Numbers

unsigned long atoul(const char *s)
{
    unsigned long v = 0;
    for (; s && *s >= '0' && *s <= '9'; s++)
        v = v * 10 + (unsigned long)(*s - '0');
    return v;
}

long atosl(const char *s)
{
    if (s && *s == '-')
        return (long)(0ul - atoul(s + 1));   // wraps, never overflows
    return (long)atoul(s);
}

static void note_name(long note, char *out, size_t size)
{
    static const char *const names[12] = {"C", "C#", "D", "D#", "E", "F",
                                          "F#", "G", "G#", "A", "A#", "B"};
    long octave = note / 12;
    const char *name = names[labs(note % 12)];
    // Octaves are one digit for every note number a caller passes; wider
    // numbers still print their octave in full rather than a wrong character.
    if (octave > 1)
        snprintf(out, size, "%s%ld", name, octave - 2);
    else
        snprintf(out, size, "%s-%ld", name, 2 - octave);
}

void NumToNote(long note, unsigned char *dst)
{
    if (!dst)
        return;
    char text[32];
    note_name(note, text, sizeof text);
    size_t n = strlen(text);
    dst[0] = (unsigned char)n;
    memcpy(dst + 1, text, n);
}

void cnote2str(long note, char *dst, long shift)
{
    if (!dst)
        return;
    if (note < 0) {
        strcpy(dst, "-");
        return;
    }
    if (note > 127) {
        strcpy(dst, "+");
        return;
    }
    char text[32];
    note_name(shift ? note + 12 : note, text, sizeof text);
    strcpy(dst, text);
}

void NumToCOctal(long n, char *dst)
{
    if (dst)
        sprintf(dst, "%d%d", (int)((n >> 3) + 1), (int)((n & 7) + 1));
}

void NumToCBinary(long n, char *dst)
{
    if (!dst)
        return;
    uint32_t v = (uint32_t)n;
    int top = 31;
    while (top > 0 && !(v & (1u << top)))
        top--;
    for (int bit = top; bit >= 0; bit--)
        *dst++ = (v & (1u << bit)) ? '1' : '0';
    *dst = 0;
}

long LineCount(const char *text, long count)
{
    return count > 0 ? count : 0;
}

// ---- Other zero-terminated text functions

char *newstr(const char *s)
{
    if (!s)
        return nullptr;
    size_t n = strlen(s) + 1;
    char *copy = (char *)sysmem_newptr((long)n);
    if (copy)
        memcpy(copy, s, n);
    return copy;
}

void freestring(char *s)
{
    if (s)
        sysmem_freeptr(s);
}

const char *OSTypeString(uint32_t code)
{
    static char text[5];
    for (int i = 0; i < 4; i++)
        text[i] = (char)(code >> (24 - 8 * i));
    text[4] = 0;
    return text;
}

long firstNChars(char *dst, long n, const char *src)
{
    if (!dst || !src)
        return 0;
    long len = (long)strlen(src);
    if (n < 0)
        n = 0;
    if (len <= n) {
        memcpy(dst, src, (size_t)len + 1);
        return len;
    }
    memcpy(dst, src, (size_t)n);
    dst[n] = (char)201;   // an ellipsis in Mac Roman
    dst[n + 1] = 0;
    return len;
}

long gettextline(char *buffer, long length, short *pos, char *key, char *value)
{
    if (!buffer || !pos || !key || !value || *pos < 0)
        return 0;
    long start = *pos;
    long end = start;
    // Find the line end first: nothing is copied from an unfinished line.
    while (end < length && buffer[end] && buffer[end] != '\r' && buffer[end] != '\n')
        end++;
    if (end >= length || !buffer[end])
        return 0;
    long k = start;
    while (k < end && buffer[k] != '\t')
        k++;
    memcpy(key, buffer + start, (size_t)(k - start));
    key[k - start] = 0;
    long v = k;
    while (v < end && (buffer[v] == '\t' || buffer[v] == ' '))
        v++;
    memcpy(value, buffer + v, (size_t)(end - v));
    value[end - v] = 0;
    buffer[end] = '\r';
    *pos = (short)(end + 1);
    return 1;
}

void debug_printf(const char *format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf_zero(text, sizeof text, format, args);
    va_end(args);
    // The platform's debugger-message output is standard error here.
    fprintf(stderr, "%s\n", text);
}

// The kernel's small text functions: bounded copies and formats that always
// terminate, case folding, quoting, note names and number texts, and the
// length-prefixed texts that older file and resource code still uses. The
// caller owns every buffer and must size it as each contract says. All are
// safe from any thread except quotestring and OSTypeString, whose results
// live in one buffer.
#pragma once

#ifdef __cplusplus
#include <cstdarg>
#include <cstddef>
#else
#include <stdarg.h>
#include <stddef.h>
#endif

#include "core/kernel/base/types.h"

// ---- Bounded, zero-terminated copies and formats.
// Copies at most size-1 bytes and always terminates within size; null for a
// size below 1.
ZUN_EXTERN char *strncpy_zero(char *dst, const char *src, long size);
// Appends within size; null when size is below 1 or dst already fills it.
ZUN_EXTERN char *strncat_zero(char *dst, const char *src, long size);
// Formats like snprintf, always terminating within size; returns the length
// the whole text would have (or the negative failure value).
ZUN_EXTERN int snprintf_zero(char *buffer, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
ZUN_EXTERN int vsnprintf_zero(char *buffer, size_t size, const char *format, va_list args)
    __attribute__((format(printf, 3, 0)));
// Fills length bytes with the low byte of value.
ZUN_EXTERN void setmem(void *block, long length, short value);

// ---- Case, blanks and brackets (in place unless noted).
// Upper- or lower-cases every letter (the C library's notion of a letter).
ZUN_EXTERN void upper_string(char *s);
ZUN_EXTERN void lower_string(char *s);
// Copies src, turning 'A'..'Z' into 'a'..'z'.
ZUN_EXTERN void lowstrcpy(char *dst, const char *src);
// strcmp of the forms with 'A'..'Z' lowered; texts of any length.
ZUN_EXTERN int lowstrcmp(const char *a, const char *b);
// -1, 0 or 1 ignoring ASCII case; a prefix sorts first.
ZUN_EXTERN long stringcasecmp(const char *a, const char *b);
// Removes every space character.
ZUN_EXTERN void despace(char *s);
// Remove trailing spaces (or trailing '0' characters), always keeping the
// first character.
ZUN_EXTERN void eattrailingspaces(char *s);
ZUN_EXTERN void truncate_zeros(char *s);
// While the text starts with '[', drops its first and last characters.
ZUN_EXTERN void debracket(char *s);

// ---- Quoting.
// The text itself when it holds no white space, else a quoted copy in a
// buffer that the next call reuses (one caller at a time).
ZUN_EXTERN const char *quotestring(const char *s);
// Copies src into dst, in double quotes when it holds white space or
// always is set (then with escaped inner quotes when both hold); dst must
// hold strlen(src) + 6 bytes.
ZUN_EXTERN void quotestring_copy(const char *src, char *dst, long always);
// A new block (sysmem) with every double quote escaped; its size in *size.
// 0, -1 for a null text or out, -4 when memory runs out.
ZUN_EXTERN t_err enquote_text(const char *text, char **out, long *size);

// ---- Numbers.
// The leading decimal digits as a number (no sign, no blanks; wraps on overflow).
ZUN_EXTERN unsigned long atoul(const char *s);
// The same with an optional leading '-'.
ZUN_EXTERN long atosl(const char *s);
// Note name of a note number as a length-prefixed text (60 gives C3).
ZUN_EXTERN void NumToNote(long note, unsigned char *dst);
// "-" below 0, "+" above 127, else the note name (one octave up with shift).
ZUN_EXTERN void cnote2str(long note, char *dst, long shift);
// The two digits (n / 8 + 1)(n % 8 + 1), as MIDI programs are numbered in banks.
ZUN_EXTERN void NumToCOctal(long n, char *dst);
// Binary digits of the 32-bit number without leading zeros; dst holds 33 bytes.
ZUN_EXTERN void NumToCBinary(long n, char *dst);
// Kept for plug-ins: count when positive, else 0.
ZUN_EXTERN long LineCount(const char *text, long count);

// ---- Other zero-terminated text functions.
// A new sysmem copy of s (null for null), freed with freestring.
ZUN_EXTERN char *newstr(const char *s);
ZUN_EXTERN void freestring(char *s);
// The four characters of a four-character code in a buffer the next call reuses.
ZUN_EXTERN const char *OSTypeString(uint32_t code);
// Copies src, or its first n characters and an ellipsis (Mac Roman) when it
// is longer; dst must hold n + 2 bytes; returns strlen(src).
ZUN_EXTERN long firstNChars(char *dst, long n, const char *src);
// Reads one "key<tab>value" line at *pos; 1 when a whole line was read.
ZUN_EXTERN long gettextline(char *buffer, long length, short *pos, char *key, char *value);
// Formats at most 255 bytes and writes them, with a newline, to standard error.
ZUN_EXTERN void debug_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// ---- Length-prefixed texts (a length byte, then up to 255 bytes). Results
// that would pass 255 bytes are cut at 255; null arguments do nothing.
// Length-prefixed to zero-terminated, and back (cut at 255 bytes).
ZUN_EXTERN void ptoccpy(char *dst, const unsigned char *src);
ZUN_EXTERN void ctopcpy(unsigned char *dst, const char *src);
// Copies src to dst (note the order of the arguments).
ZUN_EXTERN void pstrcpy(const unsigned char *src, unsigned char *dst);
// Append src to dst (the same call with the arguments in either order).
ZUN_EXTERN void pstrapp(const unsigned char *src, unsigned char *dst);
ZUN_EXTERN void pstrcat(unsigned char *dst, const unsigned char *src);
// Puts src in front of dst's text.
ZUN_EXTERN void pstrinsert(unsigned char *dst, const unsigned char *src);
// 0 when equal, 1 when a sorts before b, -1 when after.
ZUN_EXTERN long pstrcmp(const unsigned char *a, const unsigned char *b);
// The volume part of a colon path, up to and including the first ':' (the
// whole text and a ':' when there is none).
ZUN_EXTERN void pstrvolcpy(const unsigned char *src, unsigned char *dst);
// The rest of a colon path from its first ':' (":" alone when there is none).
ZUN_EXTERN void pstrnovolcpy(const unsigned char *src, unsigned char *dst);
// Keeps only what follows the last ':', leading spaces dropped.
ZUN_EXTERN void DePath(unsigned char *s);
// The n-th (from 1) text of a string list (big-endian 16-bit count, then
// length-prefixed texts) as a zero-terminated text; empty when there is no
// such item.
ZUN_EXTERN void IndStringCopy(char **list, long n, char *dst);

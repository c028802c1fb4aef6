// Text encodings: converters between the encodings the system knows by name
// (through iconv), UTF-8 validation and measuring, UTF-16 conversion and the
// guess of a file text's encoding. Symbols and box texts are UTF-8. Every
// new block handed back is a sysmem block: the caller frees it with
// sysmem_freeptr. Calls without a converter of their own are safe from any
// thread; a converter serves one thread at a time.
#pragma once

#include "core/kernel/base/types.h"

// A converter object (class "charset_converter" in "nobox").
struct _charset_converter {
    t_object c_ob;         // object header
    void *c_cd;            // the iconv descriptor, or null when none
    const char *c_src;     // iconv name of the source encoding
    const char *c_dst;     // iconv name of the destination encoding
};
typedef struct _charset_converter t_charset_converter;

// Makes the converter class and the encoding names; run once at start-up.
// 0, or -1 when the class cannot be made.
ZUN_EXTERN long charset_init(void);

// The symbol when it names one of the known encodings, else null.
ZUN_EXTERN t_symbol *charset_encoding_checkvalid(t_symbol *encoding);
// The iconv name an encoding symbol stands for, or null.
ZUN_EXTERN const char *charset_encoding_sym2enc(t_symbol *encoding);

// A converter between two known encodings, freed with object_free; null
// after an error on the console when an encoding is unknown or iconv refuses.
ZUN_EXTERN t_charset_converter *charset_converter_new(t_symbol *src, t_symbol *dst);
// The class's free method: closes the iconv descriptor (object_free calls it).
ZUN_EXTERN void charset_converter_free(t_charset_converter *x);
// Converts len bytes into a new block (*out, *outlen; not zero-terminated).
// 0, -1 on a bad argument or a failed conversion, -4 when memory runs out.
ZUN_EXTERN t_err charset_converter_convert(t_charset_converter *x, const char *in, long len,
                                           char **out, long *outlen);
// One conversion through a private converter; the result is zero-terminated
// and *outlen counts the zero.
ZUN_EXTERN t_err charset_convert(t_symbol *src, const char *in, long len, t_symbol *dst,
                                 char **out, long *outlen);

// Mac Roman to UTF-8 and back through converters kept for the whole run (main
// thread only). A length of 0 or less means strlen + 1. New block or null.
ZUN_EXTERN char *charset_macromantoutf8(const char *text, long len, long *outlen);
ZUN_EXTERN char *charset_utf8tomacroman(const char *text, long len, long *outlen);
// The symbol of the converted text; s itself when there is nothing to
// convert (pure ASCII, or not UTF-8 for the second) or the conversion fails.
ZUN_EXTERN t_symbol *charset_macromantoutf8_sym(t_symbol *s);
ZUN_EXTERN t_symbol *charset_utf8tomacroman_sym(t_symbol *s);

// 1 when the bytes are UTF-8 (a length of 0 or less: up to the zero byte);
// *ascii, when given, says whether no byte of 0x80 or above was met.
ZUN_EXTERN long charset_isvalidutf8(const char *text, long len, long *ascii);
// Characters of a zero-terminated UTF-8 text; its byte count in *bytes.
ZUN_EXTERN long charset_utf8_count(const char *text, long *bytes);
// The position n characters on (or back, for negative n); bytes stepped in *bytes.
ZUN_EXTERN char *charset_utf8_offset(const char *text, long n, long *bytes);
// The length of the longest start of the length bytes of UTF-8 text that
// holds at most max bytes and ends on a character boundary (0 for no text).
ZUN_EXTERN long charset_utf8_cut(const char *text, long length, long max);
// The guessed encoding of text read from a file: "utf-8" when it is valid
// UTF-8, "utf-16le" or "utf-16be" by byte-order mark or zero bytes, else
// "macroman".
ZUN_EXTERN t_symbol *charset_whichencoding(const char *text, long len, long *ascii);

// Zero-terminated UTF-8 to a new zero-terminated UTF-16 array in the
// machine's byte order; *count gets the number of units. Bytes that are not
// UTF-8 become '*' after an error on the console.
ZUN_EXTERN unsigned short *charset_utf8tounicode(const char *text, long *count);
// count UTF-16 units (0: up to the zero unit) to a new zero-terminated UTF-8
// text; *converted gets the number of units read. A lone surrogate becomes U+FFFD.
ZUN_EXTERN char *charset_unicodetoutf8(const unsigned short *units, long count, long *converted);

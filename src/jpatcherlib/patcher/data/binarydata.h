// Binary data as text: the 64-character alphabet and bit packing shared by
// binary blobs in dictionaries (an array of byte count, type symbol and a
// string of the encoded characters, which JSON files carry as they are) and
// compressed patcher text. Any thread; the calls share no state beyond a
// table built once.
#pragma once

#include "core/kernel/base/types.h"

struct dictionary;
struct _atomarray;

// The longest blob or packed text accepted when reading: 256 MiB.
#define BINARYDATA_MAXBYTES (256L * 1024 * 1024)

// Encodes size bytes of data as a blob of the type and stores it in d under
// key (replacing an entry of that key). 0, or -1 without a dictionary, for
// a negative size or when memory runs out.
ZUN_EXTERN t_err binarydata_appendtodictionary(const void *data, long size, t_symbol *key, t_symbol *type,
                                               struct dictionary *d);
// Decodes a blob into a new block the caller frees with sysmem_freeptr, its
// byte count and its type. 0, or -1 (null, 0 and null handed out) when an
// out-argument is missing, the array is not a blob, its count is above
// BINARYDATA_MAXBYTES or larger than its text can hold, or the text holds a
// character outside the alphabet.
ZUN_EXTERN t_err atomarray_decodebinarydata(struct _atomarray *array, char **data, long *size, t_symbol **type);

// The packing itself: the number of characters that hold size bytes, and
// the encoding of size bytes into text (which has room for that many
// characters and a zero byte).
ZUN_EXTERN long binarydata_encodedlength(long size);
ZUN_EXTERN void binarydata_encode(const void *data, long size, char *text);
// Decodes length characters into size bytes (cleared first; bits past the
// block are dropped). 0, or -1 for a character outside the alphabet.
ZUN_EXTERN t_err binarydata_decode(const char *text, long length, void *data, long size);
// 1 when the character belongs to the alphabet.
ZUN_EXTERN long binarydata_isalphabet(char c);

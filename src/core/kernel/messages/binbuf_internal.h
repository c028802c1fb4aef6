// Kernel-internal parts of message buffers: the storage layout the
// evaluator walks, the shared writer of message text (atom arrays of box
// texts use it too), the settings and error indications, and the seams
// through which buffers reach the binary file format (plain files go
// through core/kernel/seams/files_seam.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/messages/binbuf.h"

// Bytes an atom's value takes in a buffer's storage: 4 for longs and
// placeholder numbers, 8 for floats (stored as doubles), a pointer for
// symbols, objects and dollar-symbols, none for separators; -1 for types a
// buffer cannot hold. Values are not aligned: copy them with memcpy.
long binbuf_valuesize(long type);

// Where the values begin and the used size of an empty buffer.
constexpr long BINBUF_EMPTY_SIZE = 4;
// Atoms one message may hold, and the size of text-reading batches.
constexpr long BINBUF_MAXATOMS = 4096;

// Set by a failed append, cleared by the text reader before it starts.
extern long g_binbuf_error;
// The format the last binbuf_read read: 0 text, 1 old binary, 2 binary.
extern long g_binbuf_readformat;
// The "floatdisplaycorrection" setting: on by default.
extern long g_zun_floatdisplaycorrection;

// Equal types and values; separators compare by type.
bool binbuf_atoms_match(const t_atom &a, const t_atom &b);
// The head of an old-format box line: "#P", "hidden" and "user" when set,
// the class name, then left, top and width (each as 16 bits) and the font.
std::vector<t_atom> binbuf_boxline_head(t_symbol *classname, long left, long top, long width, long font,
                                        long hidden, long user);
// Appends the text message format of n atoms to out (the rules of
// binbuf_totext, including its spacing).
void binbuf_atoms_totext(std::string &out, long n, const t_atom *atoms);
// The escaped form of a symbol text; false when it needs no escaping (out
// is then left alone).
bool binbuf_escape(std::string_view text, std::string &out);
// A symbol text with escaping backslashes removed.
std::string binbuf_unescape(std::string_view text);
// The symbol parsing of message and box texts, in place on one atom: a
// symbol beginning with ";" or "," becomes that separator; "$" and a digit
// 1-9 alone becomes that placeholder, and followed by a character other
// than 1-9 the dollar-symbol of the text after the "$"; what stays a
// symbol, and a dollar-symbol's text, loses its escaping backslashes.
// Other atoms are left alone.
void binbuf_parse_symbol(t_atom *a);

// The binary-format reader and writer of buffer files, bound by the binary
// message format's family; null while it is missing (binary reads and
// writes then fail with an error posted). Same results as binbuf_read and
// binbuf_write.
typedef long (*t_binbuf_binaryfile)(t_binbuf *b, const char *name, short path);
extern t_binbuf_binaryfile g_binbuf_binread;
extern t_binbuf_binaryfile g_binbuf_binwrite;
// The binary message format's reader and writer of buffer files, which
// those two start as.
long binbuf_binary_read(t_binbuf *b, const char *name, short path);
long binbuf_binary_write(t_binbuf *b, const char *name, short path);

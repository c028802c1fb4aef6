// The binary message format: message buffers and old binary patchers stored
// as a 4-byte version header and one tagged record per atom, symbols written
// by name at their first occurrence and by number afterwards (file type
// 'zunb', every value little-endian). The writer and the reader each keep
// one process-wide state, so one binary write and one binary read may be in
// progress at a time; main thread only. The fast loaders evaluate a file or
// an image in memory without building a message buffer.
#pragma once

#include "core/kernel/messages/toolfile.h"
#include "core/kernel/base/types.h"

// The version a writer puts in the header; readers take 2 and 3.
ZUN_CONSTANT(long, BINARY_FORMAT_VERSION, 2);

// ---- Writing.
// Starts writing a file: 0, or 1 after posting "%s: error %d creating file".
// The file is replaced whole by bf_closewrite, so it is untouched until then.
ZUN_EXTERN long bf_opentowrite(const char *name, short path, long binary);
// Starts writing into the caller's block, emptied first: 0, or 1 without memory.
ZUN_EXTERN long bf_writetohandle(t_handle block);
// Writes one atom (longs, floats, symbols, dollar-symbols, separators and
// placeholders 0 to 15); any other atom posts the internal error "bf_putatom".
ZUN_EXTERN void bf_putatom(const t_atom *atom);
// Writes an integer in the smallest form: in the tag (shortkind + value) for
// 0 to 15, else tag kind + 1, 2 or 4 and that many bytes.
ZUN_EXTERN void bf_putlong(long kind, long shortkind, long value);
// Ends the write: the file gets the data written; 0 or the file error.
ZUN_EXTERN long bf_closewrite(void);
// The writer's symbol index: emptied, a symbol's number (a new symbol gets
// the next one), released.
ZUN_EXTERN void bs_start(void);
ZUN_EXTERN long bs_index(t_symbol *s);
ZUN_EXTERN void bs_quit(long error);

// ---- Reading.
// Opens the file and tests its header: a tool file positioned at its start
// (freed with freeobject) and *newformat 0 for the old binary format, else
// 1; null after posting "%s: error %d opening file" or "... reading file".
ZUN_EXTERN t_toolfile *bf_chktype(const char *name, short path, long *newformat);
// The same test on a file, closed again: 0, or 1 after "%s: error %d opening file".
ZUN_EXTERN long bf_newformat(const char *name, short path, long *newformat);
// The same test on the first bytes of an image in memory: 0, or 1 when it
// is shorter than a header.
ZUN_EXTERN long bin_chktype(const char *block, long length, long *newformat);
// Reads the header and, when its version is taken, makes t the file being
// read (the reader then frees it) with an empty symbol table: 0, or 1 when
// the version is refused (the reader is then unchanged; t stays the caller's).
ZUN_EXTERN long bf_openfromtoolfile(t_toolfile *t, long binary);
// The same on a file opened by name: 0, or 1 when it cannot be opened or its
// version is refused.
ZUN_EXTERN long bf_opentoread(const char *name, short path, long binary);
// 0 and the next atom; -1 at the end, after an unreadable record (posted) and
// after a refused file (the atom's type is then 0). A symbol number that no
// symbol of the file has refuses the file with an error.
ZUN_EXTERN long bf_getatom(t_atom *atom);
// Reads a 1-byte (unsigned), 2-byte (sign-extended) or 4-byte value; 0 at
// the end of the data, and for any other size after posting
// "bf_getlong: data size error %d".
ZUN_EXTERN long bf_getlong(long size);
// Reads a zero-terminated name (its first 4,095 bytes count); its symbol,
// or the empty symbol when the data ends first or nothing is being read.
ZUN_EXTERN t_symbol *bf_getsym(void);
// Ends the read: frees the file being read and the symbol table.
ZUN_EXTERN void bf_closeread(void);
// The rest of the file's longs in a new handle of 32-bit values and their
// count (other atoms are skipped with "%s: bad item in file %s"): 0, or 1
// after "%s: not enough space for file".
ZUN_EXTERN long bf_makehandle(t_handle *block, long *count, const char *name);

// ---- Fast loaders. The file is read whole, then evaluated with aeval (args
// as aeval takes them, no receiver); a "table" file gives null, as no table
// maker exists. The result of the last message sent, or null.
// From a file; symbols that are not UTF-8 are read as Mac Roman. Posts
// "%s: can't open, error %d", "%s: can't open, bad header." or
// "%s: can't read, out of memory".
ZUN_EXTERN void *bf_fastload(const char *name, short path, long binary, long argc, t_atom *argv);
// From an image in memory (symbols as they are; a refused header posts nothing).
ZUN_EXTERN void *bf_singlefast(const char *block, long length, long argc, t_atom *argv);

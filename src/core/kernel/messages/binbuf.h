// Message buffers: sequences of messages held as typed atoms (symbols,
// numbers, separators and argument placeholders). They hold the contents of
// message boxes, old-format patchers and text files, and convert to and from
// the text message format. A buffer belongs to one thread at a time.
#pragma once

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/base/types.h"

// A message buffer (class "binbuf" in "nobox"; short object header).
// Storage: one type byte per atom, a 0 byte, padding to a multiple of 4,
// then from b_valoffset the values in atom order.
struct binbuf {
    struct messlist *b_messlist;  // short header: method list and check word
    t_ptr_uint b_magic;           // OBJECT_MAGIC while alive
    t_handle b_storage;           // the type bytes and the values
    long b_valoffset;   // where the values begin
    long b_count;       // atoms, separators included
    long b_used;        // bytes of the storage in use
};
typedef struct binbuf t_binbuf;

// Makes the class; a second call does nothing. 0, or -1 when it cannot be made.
ZUN_EXTERN long binbuf_init(void);

// ---- Making and filling.
// An empty buffer, freed with freeobject (or object_free); null when memory runs out.
ZUN_EXTERN t_binbuf *binbuf_new(void);
// The class's free method: releases the storage (free the buffer itself
// with freeobject).
ZUN_EXTERN void binbuf_free(t_binbuf *b);
// Empties the buffer and shrinks its storage to 4 bytes.
ZUN_EXTERN void binbuf_clear(t_binbuf *b);
// Empties the buffer without shrinking the storage.
ZUN_EXTERN void binbuf_zero(t_binbuf *b);
// Appends n atoms as they are: 0, or -1 when the storage cannot grow or an
// atom has a type a buffer cannot hold.
ZUN_EXTERN long binbuf_insq(t_binbuf *b, long n, const t_atom *atoms, long headroom, long growonly);
// Appends one message and a semicolon (at most 4,096 atoms). Symbols "#1"
// and "#1-foo" of the given array become placeholders in place.
ZUN_EXTERN long binbuf_insert(t_binbuf *b, t_symbol *ignored, long n, t_atom *atoms);
// Replace or extend the contents with atoms whose symbols are parsed in
// place: ";" and "," become separators, "$1" and "$1-foo" placeholders, and
// escaping backslashes are removed.
ZUN_EXTERN void binbuf_set(t_binbuf *b, t_symbol *ignored, long n, t_atom *atoms);
ZUN_EXTERN void binbuf_append(t_binbuf *b, t_symbol *ignored, long n, t_atom *atoms);
// Appends one symbol atom as binbuf_append does.
ZUN_EXTERN void binbuf_addsym(t_binbuf *b, t_symbol *s);
// Appends n 32-bit longs from a memory block as long atoms.
ZUN_EXTERN void binbuf_inshandle(t_binbuf *b, t_handle h, long n);
// Appends "zun v2;", the first line of an old text patcher.
ZUN_EXTERN void binbuf_version(t_binbuf *b);
// Appends an old-format box line: "#P" [hidden] [user] class left top
// width font, then the atoms of source in saveable form.
ZUN_EXTERN long binbuf_savebox(t_binbuf *source, t_binbuf *dest, t_symbol *classname, long left,
                               long top, long width, long font, long hidden, long user);

// ---- Reading atoms. Positions start at 0 and advance past what was read.
// 0 and the atom, or 1 at the end (the atom's type is then 0).
ZUN_EXTERN long binbuf_getatom(t_binbuf *b, long *typepos, long *valuepos, t_atom *atom);
// 0 (positions advanced) when the next atom is a long, or a semicolon;
// else 1 and the positions stay.
ZUN_EXTERN long binbuf_getlong(t_binbuf *b, long *typepos, long *valuepos, t_atom_long *value);
// 0 (positions advanced) when the next atom is a semicolon, else 1.
ZUN_EXTERN long binbuf_getsemi(t_binbuf *b, long *typepos, long *valuepos);
// 0 and the first atom, or 1 when the buffer is empty.
ZUN_EXTERN long binbuf_firstatom(t_binbuf *b, t_atom *atom);
// 1 when the first atom is the symbol s.
ZUN_EXTERN long binbuf_issym(t_binbuf *b, t_symbol *s);
// The number of atoms, separators included (0 for null).
ZUN_EXTERN long binbuf_countatoms(t_binbuf *b);
// Bit 0: the first atom is "patcher" or "p"; bit 1: the buffer holds a separator.
ZUN_EXTERN long binbuf_misc(t_binbuf *b);
// 1 when the atoms of other appear as one contiguous run in b.
ZUN_EXTERN long binbuf_subset(t_binbuf *b, t_binbuf *other);
// Removes the atoms between the type positions, whose values lie between
// the value positions; positions that do not describe whole atoms post an
// internal error and change nothing.
ZUN_EXTERN void binbuf_delete(t_binbuf *b, long typestart, long typeend, long valuestart, long valueend);
// Posts "prbuf:" and then the atoms' text, eight atoms to a line.
ZUN_EXTERN void binbuf_print(t_binbuf *b);

// ---- Loading.
// 1 when the first atom is "zun", "#N", "new" or "table".
ZUN_EXTERN long binbuf_chkload(t_binbuf *b);
// 0 when the buffer is the symbol followed by longs: the longs in a new
// handle of 32-bit values and their count; 1 when it does not begin with it.
ZUN_EXTERN long binbuf_gethandle(t_binbuf *b, t_handle *h, long *count, t_symbol *s);

// ---- Text.
// Replaces the contents with the atoms of the text; nonzero when memory ran
// out (the buffer is then empty).
ZUN_EXTERN long binbuf_text(t_binbuf *b, char **text, long length);
// Appends the atoms of the text, separators as the symbols ";" and ",".
ZUN_EXTERN long binbuf_addtext(t_binbuf *b, char **text, long length);
// The text of the buffer in h (not terminated) and its length: 0, or 1 when
// h cannot grow (it is then 1 byte long and the length 0).
ZUN_EXTERN long binbuf_totext(t_binbuf *b, t_handle h, long *length);
// 1 and the escaped text in out (size bytes) when the text needs escaping,
// else 0 with out untouched. A result that does not fit is cut.
ZUN_EXTERN long slash(char *out, long size, const char *text);
// Replaces a symbol holding a backslash by the symbol with escapes removed.
ZUN_EXTERN void unslash(t_symbol **s);
// Puts double quotes around an escaped symbol text (in place, within size
// bytes) when it would otherwise not read back as that one symbol; 1 when
// quoted.
ZUN_EXTERN long requote(char *text, long size);

// ---- Files (by name and path identifier), in the text format or (binary
// set) the binary message format; main thread.
// Replaces the contents with the file's: 0, or nonzero after posting an
// error; the buffer is empty after a failure.
ZUN_EXTERN long binbuf_read(t_binbuf *b, const char *name, short path, long binary);
// Writes the contents to the file: 0, or nonzero after posting an error.
ZUN_EXTERN long binbuf_write(t_binbuf *b, const char *name, short path, long binary);
// Appends the atoms of a binary-format image: the first length bytes of h
// (the caller's; never more than it holds). 0, or 1 after posting
// "%s: error reading file" with the name when the header is refused, a
// symbol number names no symbol or memory runs out; the buffer is then empty.
ZUN_EXTERN long binbuf_newread(t_binbuf *b, const char *name, t_handle h, long length);
// Replaces the contents of h (the caller's) with the binary-format image of
// the buffer: 0, or the writer's error (ERR_OUT_OF_MEM when h cannot grow).
ZUN_EXTERN long binbuf_writetohandle(t_binbuf *b, t_handle h);
// 0 and the whole file in a new handle (free it with read_dispose) and its
// size, or 1 after posting an error.
ZUN_EXTERN long readtohandle(const char *name, short path, t_handle *h, long *size);
// Frees a handle of readtohandle.
ZUN_EXTERN void read_dispose(t_handle h);

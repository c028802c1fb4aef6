// Tool files: byte readers and writers over a file (by name and path
// identifier) or over a memory block, with byte-order helpers, through which
// the binary message format and the MIDI sequencer's files read and write.
// A tool file is an object: free it with freeobject. One thread at a time
// uses a tool file; files are opened and written on the main thread.
#pragma once

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/base/types.h"

// A tool file; its fields are private.
typedef struct _toolfile t_toolfile;

// ---- Making. Each returns a new tool file, or null.
// type 0 opens the file for reading; any other four-character type makes
// the file (or empties an existing one) for writing, with that type for a
// new file. With path 0 the name may be a full path name. Null when the file
// cannot be opened or made.
ZUN_EXTERN t_toolfile *toolfile_new(const char *name, short path, uint32_t type);
// Reads the first length bytes of the caller's block, which stays locked
// until the tool file is freed (its lock state is then restored).
ZUN_EXTERN t_toolfile *toolfile_fromhandle(t_handle block, long length);
// Appends to the caller's block, emptied first.
ZUN_EXTERN t_toolfile *toolfile_tohandle(t_handle block);
// The class's free method (freeobject calls it): writes what is pending,
// closes the file and restores a read block's lock state.
ZUN_EXTERN void toolfile_free(t_toolfile *t);

// ---- Reading.
// The next byte (0 to 255), or -1 at the end of the data or after a read error.
ZUN_EXTERN long toolfile_getc(t_toolfile *t);
// Up to n bytes into buffer; the number read (fewer at the end).
ZUN_EXTERN long toolfile_fread(t_toolfile *t, void *buffer, long n);
// n 32-bit or 16-bit values, turned from big-endian (or little-endian) byte
// order into the machine's; the number of whole values read.
ZUN_EXTERN long toolfile_longfrombigendian(t_toolfile *t, int32_t *values, long n);
ZUN_EXTERN long toolfile_shortfrombigendian(t_toolfile *t, int16_t *values, long n);
ZUN_EXTERN long toolfile_longfromlittleendian(t_toolfile *t, int32_t *values, long n);
ZUN_EXTERN long toolfile_shortfromlittleendian(t_toolfile *t, int16_t *values, long n);
// Takes the rest of a file into a memory block of its own (a file is already
// read whole when it opens, so this only keeps reading from memory).
ZUN_EXTERN void toolfile_burp(t_toolfile *t);
// Frees the tool file's own data: reading then meets the end.
ZUN_EXTERN void toolfile_freedata(t_toolfile *t);
// 0 for the binary format's versions 2 and 3, 1 for any other.
ZUN_EXTERN long toolfile_check(t_toolfile *t, long version);

// ---- Writing. A file's contents replace the file whole when flushed (and
// when the tool file is freed), so a failed write leaves the old file.
// 0, or -1 after a write error (kept as the tool file's error).
ZUN_EXTERN long toolfile_putc(t_toolfile *t, long byte);
// n bytes; the number written (0 after a write error).
ZUN_EXTERN long toolfile_fwrite(t_toolfile *t, const void *bytes, long n);
// Writes what is pending to the file; nothing for blocks and readers.
ZUN_EXTERN void toolfile_flush(t_toolfile *t);

// ---- Position and state.
// Moves to an absolute byte position (negative ones count as 0). Past the
// end reading meets the end; writing there fills the gap with zeros, or
// fails as memory runs out.
ZUN_EXTERN void toolfile_seek(t_toolfile *t, long position);
// The current byte position.
ZUN_EXTERN long toolfile_tell(t_toolfile *t);
// The size of the file's data or the block.
ZUN_EXTERN long toolfile_length(t_toolfile *t);
// The last write error (0 when none).
ZUN_EXTERN short toolfile_error(t_toolfile *t);

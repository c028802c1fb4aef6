// File handles: one record that stands for an open disk file, a piece of a
// disk file, or a window onto memory (a handle or a pointer), so that readers
// of formats work alike on all three. Disk files are opened by name and path
// identifier (core/files/paths/path_file.h); memory files here.
//
// A handle is used by one thread at a time; separate handles may be used on
// separate threads.
#pragma once

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/base/types.h"

struct _filestruct {
    int fs_refnum;          // the platform file's descriptor (-1 for memory)
    int32_t fs_flags;       // SYSFILE_* bits
    int32_t fs_offset;      // start of the window: of a piece, or within memory
    int32_t fs_size;        // logical length of a piece or of memory
    int32_t fs_pos;         // position within memory, relative to fs_offset
    t_handle fs_memory;     // the memory behind a memory file, else null
    t_object *fs_owner;     // told "fclose" on close, or null
};
typedef struct _filestruct t_filestruct;
typedef struct _filestruct *t_filehandle;

enum ZUN_ENUM_TYPE(long) {
    SYSFILE_SUBFILE = 0x1,          // a piece of a file: read only, relative sizes and positions
    SYSFILE_MEM_RESOURCE = 0x4,     // the memory is a resource
    SYSFILE_RESFILE = 0x8,          // the file is a resource file
    SYSFILE_DONTCLOSE = 0x10,       // do not close the platform file on close
    SYSFILE_EXTERNALMEM = 0x20,     // the memory belongs to the caller
    SYSFILE_MEMPTR = 0x40,          // the memory came as a pointer
    SYSFILE_WRITEABLE = 0x80,       // memory may be written
    SYSFILE_GROWABLE = 0x100,       // memory grows on write; cut to size on close
    SYSFILE_FREEMEM = 0x200,        // free the memory on close even when the caller's
    SYSFILE_LEAVEMEM = 0x400,       // leave the memory untouched on close
};

// Position modes of sysfile_setpos.
enum ZUN_ENUM_TYPE(long) {
    SYSFILE_POS_NONE = 0,
    SYSFILE_FROMSTART = 1,
    SYSFILE_FROMLEOF = 2,
    SYSFILE_FROMMARK = 3,
};

// Text flags of sysfile_readtextfile and sysfile_writetextfile.
enum ZUN_ENUM_TYPE(long) {
    TEXT_LB_NATIVE = 0x1,           // "\n"
    TEXT_LB_MAC = 0x2,              // "\r"
    TEXT_LB_PC = 0x4,               // "\r\n"
    TEXT_LB_UNIX = 0x8,             // "\n"
    TEXT_LB_MASK = 0xF,
    TEXT_ENCODING_USE_FILE = 0x100, // keep the file's character set
    TEXT_NULL_TERMINATE = 0x200,
};

// The end-of-file error of reads past the end.
ZUN_CONSTANT(long, SYSFILE_ERR_EOF, -39);

// Results: 0, a platform error code (errno) for disk files, SYSFILE_ERR_EOF,
// or -1 for a refusal. A null handle is refused.

// ---- Opening and closing. Disk files are opened with path_opensysfile.
// A memory file over the handle's bytes; the handle stays the caller's
// (unless SYSFILE_FREEMEM); SYSFILE_WRITEABLE and SYSFILE_GROWABLE allow writes.
ZUN_EXTERN long sysfile_openhandle(t_handle h, long flags, t_filehandle *fh);
// A memory file over size bytes at p, which stay the caller's (unless
// SYSFILE_FREEMEM); it cannot grow.
ZUN_EXTERN long sysfile_openptrsize(char *p, long size, long flags, t_filehandle *fh);
// Closes the file (a growable memory file's handle is cut to its size), tells
// the owner "fclose" and frees the record; the close's error.
ZUN_EXTERN long sysfile_close(t_filehandle f);
// Sets the object told "fclose" when the file is closed (null: none).
ZUN_EXTERN long sysfile_setobject(t_filehandle f, t_object *owner);
// The bytes of a memory file's window (*p) and its logical size, which stay
// the file's; -1 for a disk file.
ZUN_EXTERN long sysfile_getmemory(t_filehandle f, char **p, long *size);

// ---- Reading and writing at the position. *count is the request in and
// what was done out; a read at the end of a disk file gives SYSFILE_ERR_EOF.
// Writing a memory file that is not writeable gives -1; a full one that
// cannot grow takes what fits. Pieces are read-only.
ZUN_EXTERN long sysfile_read(t_filehandle f, long *count, void *buf);
ZUN_EXTERN long sysfile_write(t_filehandle f, long *count, const void *buf);
// The same as sysfile_read and sysfile_write.
ZUN_EXTERN long sysfile_readnocache(t_filehandle f, long *count, void *buf);
ZUN_EXTERN long sysfile_writenocache(t_filehandle f, long *count, const void *buf);

// ---- Positions and sizes, relative to a piece or memory window.
// The position into *pos.
ZUN_EXTERN long sysfile_getpos(t_filehandle f, long *pos);
// Moves by mode (SYSFILE_FROMSTART, FROMLEOF, FROMMARK); pieces and memory
// clamp the position to their size.
ZUN_EXTERN long sysfile_setpos(t_filehandle f, long mode, long offset);
// The position from the start of the whole file or memory.
ZUN_EXTERN long sysfile_getrawpos(t_filehandle f, long *pos);
// Moves to a position from the start of the whole file or memory.
ZUN_EXTERN long sysfile_setrawpos(t_filehandle f, long pos);
// The logical size into *size.
ZUN_EXTERN long sysfile_geteof(t_filehandle f, long *size);
// Sets the size (a disk file is cut or grown; memory only within its
// block); -1 for a piece.
ZUN_EXTERN long sysfile_seteof(t_filehandle f, long size);
// Makes the handle a read-only piece of size bytes at offset, positioned at
// its start.
ZUN_EXTERN long sysfile_subfile(t_filehandle f, long offset, long size);

// ---- Whole files, read from the current position.
// The rest of the file in a new block (*p) the caller frees with
// sysmem_freeptr; null on failure.
ZUN_EXTERN long sysfile_readtoptr(t_filehandle f, char **p);
// The same in a new handle the caller frees with sysmem_freehandle.
ZUN_EXTERN long sysfile_readtohandle(t_filehandle f, t_handle *h);
// Copies size bytes (0: the whole source), then sets the destination's size
// to its position. A failed write is returned, so a short copy is never
// taken for a complete one.
ZUN_EXTERN long sysfile_spoolcopy(t_filehandle src, t_filehandle dst, long size);
// Reads at most maxlen bytes (0: all) of text into the caller's handle
// (resized), line breaks converted to the TEXT_LB_* choice and the text made
// UTF-8 unless TEXT_ENCODING_USE_FILE; zero-terminated with
// TEXT_NULL_TERMINATE. 0 or -1.
ZUN_EXTERN long sysfile_readtextfile(t_filehandle f, t_handle h, long maxlen, long flags);
// Writes the handle's text (a final zero left out), line breaks converted to
// the TEXT_LB_* choice, and ends the file there. 0 or -1.
ZUN_EXTERN long sysfile_writetextfile(t_filehandle f, t_handle h, long flags);

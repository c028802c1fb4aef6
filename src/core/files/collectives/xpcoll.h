// Collectives: one file (".znf", type 'zn@c') that carries a patcher and the
// files it needs. An open collective is a read-only volume: its volume
// number is a positive path identifier, its entries are found by name (in
// any letter case) and opened like files. Writers build collective files
// entry by entry; external bundles are stored as several entries and rebuilt
// as folders when they must be loaded.
//
// Everything here runs on the main thread: the registry of open
// collectives, the volume counter and the reference counts are not locked.
// The file format: a header chunk 'zn@c' holding the directory's offset,
// the entries' bytes back to back, and a 'dlst' chunk of one 'dire' chunk
// per entry. Every integer is big-endian.
#pragma once

#include "core/files/paths/path.h"
#include "core/files/io/sysfile.h"
#include "core/kernel/base/types.h"

struct linklist;
struct _clock;

// Entry flags, as stored in the directory.
enum ZUN_ENUM_TYPE(long) {
    XPCENTRY_FLAG_OPEN = 0x01,        // opened as a patcher document at load
    XPCENTRY_FLAG_RESOURCE = 0x02,    // a resource entry: never found by name
    XPCENTRY_FLAG_OLDFORMAT = 0x04,   // lives in a resource-file collective
    XPCENTRY_FLAG_TOPLEVEL = 0x10,    // the patcher the collective was built from
    XPCENTRY_FLAG_LOWPRIORITY = 0x20, // a file of the same name on disk wins
};

// The longest name a look-up or an entry keeps, without its final zero.
ZUN_CONSTANT(long, XPCOLL_MAXNAME, 511);

typedef struct _xpcoll t_xpcoll;

// One entry of a collective's directory.
struct _xpcentry {
    t_object e_ob;
    t_xpcoll *e_coll;           // the owning collective
    t_symbol *e_lookupname;     // the file name in lower case
    uint32_t e_offset;          // where the entry's bytes begin in the file
    t_fourcc e_type;            // four-character file type
    uint32_t e_size;            // the entry's size in bytes
    t_fourcc e_restype;         // resource type (0: none)
    t_symbol *e_resname;        // resource name, or null
    long e_flags;               // XPCENTRY_FLAG_* bits
    long e_resid;               // resource ID
    long e_version;             // version (written as 0)
    t_symbol *e_author;         // author information, or null
    t_fourcc e_creator;         // creator code
    long e_creatorversion;
    long e_compression;
    long e_checksum;
    t_symbol *e_filename;       // the file name, letter case kept
    uint32_t e_moddate;         // seconds since 1904 (0: none)
    short e_diskpath;           // merge fields: the disk copy's folder,
    uint32_t e_diskdate;        // its date,
    long e_disksize;            // its size,
    long e_mergeaction;         // and what a merge does with the entry
};
typedef struct _xpcentry t_xpcentry;

// The call a collective makes for each patcher it opens at load, in place of
// showing it, when a client and callback are set.
typedef void (*t_xpcoll_callback)(void *client, t_xpcoll *coll, void *loaded);

// One open collective, or one being written (volume 0).
struct _xpcoll {
    t_object c_ob;
    t_symbol *c_name;              // the file name (a unique symbol over memory)
    struct linklist *c_entries;    // t_xpcentry, in directory order; owned
    short c_volume;                // the volume number (its path identifier); 0 while written
    short c_sourcepath;            // folder of the file; 0x7fff over an open file or memory
    t_filehandle c_file;           // the collective's own open file
    short c_loadargc;              // arguments of the current load
    t_atom *c_loadargv;
    short c_resfile;               // resource file number (always 0 here)
    short c_loading;               // 1 while the load opens its patchers
    long c_refcount;
    void *c_client;
    t_xpcoll_callback c_callback;
    long c_flags;                  // bit 0: hidden from look-ups by entry name
    long c_conflicts;              // cached merge counts
    long c_unresolved;
    long c_countsdirty;            // 1 when the counts must be recomputed
    struct _clock *c_latefree;     // only over memory made by xpcoll_fromnameddata
    long c_openerheld;             // 1 while the opener of a collective opened
                                   // without loading holds its counted reference
};

// The source path of a collective made over an open file or over memory.
ZUN_CONSTANT(short, XPCOLL_NOSOURCEPATH, 0x7fff);

// ---- Start-up and shutdown.
// Start-up: the volume counter starts at 10, the registry empties, the
// content test for "zn@c" is installed, the look-ups of the file layer learn
// to ask the open collectives, and the private folder for rebuilt bundles is
// made (once per process). 0 or the error of the folder. Called again, it
// starts the numbering and the registry afresh (for tests and fuzzing, with
// no collective open).
ZUN_EXTERN long xpcoll_init(void);
// Shutdown: open collectives are left as they are.
ZUN_EXTERN void xpcoll_close(void);
// Turns the reader's directory trace on standard output on or off (the
// `zun` message "dumpxpcolls").
ZUN_EXTERN void xpcoll_setdebug(long on);

// ---- Opening, loading and lifetime.
// Opens the collective file in the folder and reads its directory; with a
// load flag also opens its patchers. Posts "%s: error opening file" or
// "%s: error %d making directory" and gives null on failure; a damaged file
// (sizes, offsets or names that do not fit it) is refused. The caller holds
// the initial (implicit) reference; with a load flag the collective is
// already freed when no patcher kept a reference (ask object_isalive).
// Volumes are never reused: past the last positive path identifier no
// collective opens ("%s: can't open: too many collectives opened").
ZUN_EXTERN t_xpcoll *xpcoll_open(const char *name, short path, t_fourcc type, long load, long argc, t_atom *argv);
// A collective over a file the caller opened (memory-backed); a file of
// another type than 'zn@c' becomes one entry of that name and type.
ZUN_EXTERN t_xpcoll *xpcoll_opensysfile(const char *name, t_fourcc type, t_filehandle f, long load, long argc,
                                        t_atom *argv);
// The open collective that has an entry of the name; else, with a handle
// and flags, a collective in memory holding the handle's bytes as that one
// entry, freed 60 seconds after its last reference is dropped.
ZUN_EXTERN t_xpcoll *xpcoll_fromnameddata(t_handle h, long flags, t_symbol *name);
// Opens the collective's patchers: "init*" text entries first, then every
// entry flagged to open at load.
ZUN_EXTERN void xpcoll_load(t_xpcoll *x, long argc, t_atom *argv);
// While both are set, each patcher opened at load goes to the callback;
// otherwise a patcher opened at load is sent "frontcoll" with the collective
// and a flag that is 1 when it may not be closed.
ZUN_EXTERN void xpcoll_setclientcallback(t_xpcoll *x, void *client, t_xpcoll_callback callback);
// The `zun` option "cantclosetoplevelpatchers": in single-application mode
// the patchers opened at load may then not be closed.
ZUN_EXTERN void xpcoll_setcantclosetoplevel(long on);
// Adds a reference (and cancels a pending late free).
ZUN_EXTERN void xpcoll_reference(t_xpcoll *x);
// Drops a reference; the last one frees the collective (one over memory
// 60 seconds later).
ZUN_EXTERN void xpcoll_dereference(t_xpcoll *x);

// ---- Finding collectives and entries. Names are compared in lower case,
// at most XPCOLL_MAXNAME characters; resource entries are never found.
ZUN_EXTERN short xpcoll_getvol(t_xpcoll *x);
// The first open collective with the volume, or null.
ZUN_EXTERN t_xpcoll *xpcoll_fromvolid(short vol);
// Copies the name of the collective with the volume into buf (at least
// MAX_PATH_CHARS); 0 or -1.
ZUN_EXTERN long xpcoll_voltoname(short vol, char *buf);
// The first open collective, not hidden, that has an entry of the name.
ZUN_EXTERN t_xpcoll *xpcoll_fromname(t_symbol *name);
// The first entry of the name; with a null name, the top-level patcher.
ZUN_EXTERN t_xpcentry *xpcoll_getnamedentry(t_xpcoll *x, t_symbol *name);
// As xpcoll_getnamedentry, also of the type unless it is 0.
ZUN_EXTERN t_xpcentry *xpcoll_gettypenamedentry(t_xpcoll *x, t_symbol *name, t_fourcc type);
// 1 when xpcoll_gettypenamedentry finds an entry, else 0.
ZUN_EXTERN long xpcoll_hasname(t_xpcoll *x, t_symbol *name, t_fourcc type);
// Every entry whose look-up name contains the text, in a new array (freed by
// the caller with sysmem_freeptr); *count 0 and no array when none.
ZUN_EXTERN void xpcoll_getmatchingentries(t_xpcoll *x, t_symbol *text, t_xpcentry ***entries, long *count);

// ---- Services to the path layer. A collective's volume is its path
// identifier; these answer for it.
// Finds the name in the collective with the volume (0: any open one) among
// the types (count 0 or less: any); 0 or -1, with the volume, the type and
// the low-priority flag.
ZUN_EXTERN long xpcoll_filesearch(const char *name, short vol, short *outpath, t_fourcc *outtype,
                                  const t_fourcc *types, long count, long *lowpriority);
// The type of the named entry of the collective with the volume, when it is
// among the types; 0 or -1.
ZUN_EXTERN long xpcoll_gettype(const char *name, short vol, const t_fourcc *types, long count, t_fourcc *outtype);
// Opens the named entry of the collective with the volume; with no such
// collective, the file of that name on the search path. 0 or an error.
ZUN_EXTERN long xpcoll_openfile(const char *name, short vol, t_filehandle *fh, short perm);
// Opens one entry as a read-only file whose length is the entry's size; the
// file holds a reference to the collective until it is closed. 0 or an error.
ZUN_EXTERN long xpcoll_openentry(t_xpcoll *x, t_xpcentry *e, t_filehandle *fh);
// 1 for a resource-file collective (never, here), else 0.
ZUN_EXTERN long xpcoll_sourcetype(void *ignored, short vol);
// 1 when the path is the private folder of rebuilt bundles.
ZUN_EXTERN long xpcoll_istemppath(short path);

// ---- Writing. A writer is a collective with volume 0: never found as a
// path. Entries' bytes go to the file as they are added; xpcoll_endwrite
// writes the directory. A failed write is posted ("%s: error %ld writing
// file") and leaves the writer failed: later adds do nothing and
// xpcoll_endwrite removes the partial file. Entry names must be names a
// reader accepts (plain names, or a stored bundle's pieces, at most
// XPCOLL_MAXNAME bytes); others are refused with an error.
// Makes the writer over a new file (type 'zn@c') beside the target, which
// xpcoll_endwrite renames over it: a failed build leaves the old file as it
// was. Posts "%s: can't create file error %d" and gives -1 on failure.
ZUN_EXTERN long xpcoll_beginwrite(const char *name, short path, t_xpcoll **writer);
// The same over a file the caller opened for reading and writing (emptied
// first; closed by xpcoll_endwrite, emptied again when the build failed).
ZUN_EXTERN long xpcoll_beginwritetofilehandle(const char *name, short path, t_filehandle f, t_xpcoll **writer);
// Appends the handle's bytes as an entry; null when it could not be written.
ZUN_EXTERN t_xpcentry *xpcoll_addhandle(t_xpcoll *w, t_handle h, const char *name, t_fourcc type, t_fourcc restype,
                                        long resid, long flags, uint32_t date);
// Appends the rest of an open file as an entry; null when it could not be written.
ZUN_EXTERN t_xpcentry *xpcoll_addfilehandle(t_xpcoll *w, const char *name, t_filehandle f, t_fourcc type,
                                            uint32_t date, long flags);
// Adds a file from disk by its type ('iLaX': a bundle's entries); 0 or an error.
ZUN_EXTERN long xpcoll_addfile(t_xpcoll *w, const char *filename, const char *entryname, short path, t_fourcc type,
                               uint32_t date, long flags);
// Resource files do not exist here: posts "can't open %s" and gives -1.
ZUN_EXTERN long xpcoll_addresfile(t_xpcoll *w, const char *filename, short path, long ignored, uint32_t date);
// Copies one entry of an open collective into the writer; 0 or an error.
ZUN_EXTERN long xpcoll_copyentry(t_xpcentry *e, t_xpcoll *w);
// Copies every entry of the collective into the writer.
ZUN_EXTERN void xpcoll_duplicate(t_xpcoll *x, t_xpcoll *w);
// Writes the directory and the header, and closes the file; 0, or an error
// after which no partial file is left. The caller frees the writer.
ZUN_EXTERN long xpcoll_endwrite(t_xpcoll *w);

// ---- External bundles inside collectives.
// 1 when the entry name is a piece of a stored bundle ("/executable",
// "/plist", "/resource" or "/resfile" anywhere in it).
ZUN_EXTERN long xpcentry_ismachosubfile(t_xpcentry *e);
// Adds a bundle's entries: the 'iLaX' stand-in, its code, Info.plist and
// resource files; 0. A bundle with a symbolic link among those (or their
// folders) is refused whole, the refusal posted: -1, nothing added.
ZUN_EXTERN long xpcoll_addmachoextern(t_xpcoll *w, const char *bundlename, short path, uint32_t date, long flags);
// Adds each file of the bundle's "Resources" folder as stripped + "/resfile/"
// + its name (stripped: the bundle's name without ".zno").
ZUN_EXTERN void xpcoll_addmachoresources(t_xpcoll *w, const char *bundlename, const char *stripped, short path,
                                         uint32_t date, long flags);
// Adds the same external built for the other platform (the bundle's name
// with ".zne", type 'xdll') when the search path has it.
ZUN_EXTERN void xpcoll_addwinexternformac(t_xpcoll *w, const char *bundlename, long flags);
// Rebuilds the bundle folder from its entries in the destination folder;
// 0 or an error.
ZUN_EXTERN long xpcoll_writemachoextern(t_xpcoll *x, t_xpcentry *e, const char *lowername, const char *bundlename,
                                        short destpath, long setdate);
// Copies the disk copy of the bundle that a merge found (the folder named
// by the entry in its disk path) into the destination folder; 0, or -1 when
// it is not there.
ZUN_EXTERN long xpcoll_copymachoextern(t_xpcoll *x, t_xpcentry *e, short destpath);
// Loads an external that the collective with the volume holds, when the
// user allows native code from collectives (otherwise one error line says
// which external was not loaded and why); old code fragments ('iLaF') are
// never loaded. 0, or -1 also when the collective has no such external.
ZUN_EXTERN long xpcoll_extload(const char *filename, t_symbol *classname, short vol);
// Rebuilds the bundle of the 'iLaX' entry in the private folder and loads it
// from there, whatever the allowance (xpcoll_extload checks it); 0 or -1.
ZUN_EXTERN long xpcoll_machoload(t_xpcoll *x, t_xpcentry *e, const char *lowername, const char *filename,
                                 t_symbol *classname);
// Whether native code found in collectives may be loaded (off by default;
// the preferences set it).
ZUN_EXTERN void xpcoll_allownativecode(long allow);
ZUN_EXTERN long xpcoll_nativecodeallowed(void);
// Makes the private folder where stored bundles are rebuilt (called by
// xpcoll_init): a new folder made with mkdtemp inside the user's temporary
// folder, which must be a folder of this user with mode 0700. A folder made
// by an earlier call is removed first; the folder is removed again when the
// program quits. 0, or the error (posted).
ZUN_EXTERN long xpcoll_createtempfolder(void);

// ---- Single-application mode: the program runs the collective named like
// itself from its own folder.
ZUN_EXTERN void single_filename(char *buf);
ZUN_EXTERN long single_check(void);
ZUN_EXTERN void single_open(void);
ZUN_EXTERN void single_checkappforfiles(void);
// Kept for plug-ins; does nothing.
ZUN_EXTERN void collective_load(void);

// File references (one file or folder with what has been learned about it),
// file information (type, creator, alias/folder/bundle flags), dates, sizes
// and folder listing. Types and creators live in user.* extended attributes
// where the file system keeps them; otherwise they come from the name suffix.
#pragma once

#include "core/files/path.h"

// File-information flags.
enum {
    // Each value is a separate bit, so one item can carry several: a folder that is also a bundle
    // has 2 + 4 = 6. Test with & and not with ==.
    FILEINFO_ALIAS = 1,
    FILEINFO_FOLDER = 2,
    FILEINFO_BUNDLE = 4,
};

// Flags of path_foldernextfile.
enum {
    PATH_LIST_PACKAGEASFOLDER = 1,
    PATH_LIST_SNIFF = 2,
};

// Flag bits of a file reference.
enum {
    // These bits are numbered differently from the FILEINFO ones: 1 means folder here but alias
    // there, and 2 means package here but folder there. Translate bit by bit when moving between
    // the two records; a packaged folder copied raw, 1 + 2 = 3, would read as an alias to a
    // folder.
    FILEREF_FOLDER = 1,
    FILEREF_PACKAGE = 2,
    FILEREF_TYPEKNOWN = 4,
};

// Extended attributes that hold a file's type and creator (4 bytes, big-endian).
#define ZUN_XATTR_TYPE "user.zun.type"
// Big-endian storage keeps the four characters in reading order on any processor: 'iLaX' lies on
// disk as the bytes 69 4C 61 58.
#define ZUN_XATTR_CREATOR "user.zun.creator"
// These attribute names live on disk with the files, so renaming one here leaves values already
// written under the old name unread.
#define ZUN_XATTR_FINDERFLAGS "user.zun.finderflags"

// The same record serves reading and setting. A setter receives all of it, so to change one field,
// read the record first, alter that field and pass the whole back.
typedef struct _fileinfo {
    t_fourcc type;
    t_fourcc creator;
    long unused;
    long flags;
} t_fileinfo;

// A reference is filled in by degrees: path and name hold 0 and null until asked for. Use
// fileref_getparentpath and fileref_getname instead of reading those fields directly; both take a
// non-const reference.
typedef struct _fileref {
    long flags;
    short path;                  // folder holding the item; 0 until asked
    t_fsref ref;
    t_symbol *name;              // null until asked
    t_fourcc type;
    t_fourcc creator;
    // Zero stands for a folder not yet tested, not for "no package", so a cleared record that
    // describes a plain file needs 2 here.
    long packagestate;           // 0 untested folder, 1 package, 2 file
} t_fileref;

// The struct stays incomplete here, so callers can only hold a pointer to it and its layout can
// change without touching them.
typedef struct _folderstate t_folderstate;

// The platform's date record: whole seconds in a 16-bit high and 32-bit low
// part, and a fraction. Dates count seconds from 1 January 1904 (UTC).
typedef struct _utcdatetime {
    // The whole seconds are highSeconds * 4294967296 + lowSeconds. The start of 1970 is
    // 2082844800, which fits the low part with high 0; high 1 with low 0 is 6 February 2040,
    // 06:28:16 UTC.
    uint16_t highSeconds;
    uint32_t lowSeconds;
    uint16_t fraction;
} t_utcdatetime;

ZUN_EXTERN uint64_t utcDateTimeToDate64(const t_utcdatetime *d);
ZUN_EXTERN void Date64ToUtcDateTime(uint64_t date, t_utcdatetime *d);
// A 32-bit date ends at 4294967295, which is 6 February 2040, 06:28:15 UTC. A later 64-bit date
// has no exact 32-bit counterpart, so a round trip through Date32ToDate64 cannot restore it.
ZUN_EXTERN uint32_t Date64ToDate32(uint64_t date);
ZUN_EXTERN uint64_t Date32ToDate64(uint32_t date);

// ---- file references --------------------------------------------------------

// Makes a platform reference for an existing item; 0 or -1.
ZUN_EXTERN long fsref_frompath(t_fsref *ref, const char *syspath);
// The info pointer is untyped, so the compiler cannot check that a caller passes the right kind of
// record.
ZUN_EXTERN long fileref_fromfsref_catinfo(t_fileref *fr, const t_fsref *ref, const void *info,
                                          const char *name, const t_pathobject *folder);
ZUN_EXTERN long fileref_fromfsref(t_fileref *fr, const t_fsref *ref);
ZUN_EXTERN long pathobject_getfileref_name(const t_pathobject *po, t_fileref *fr, const char *name);
ZUN_EXTERN long pathobject_tofileref(const t_pathobject *po, t_fileref *fr);
ZUN_EXTERN long fileref_getparent(const t_fileref *fr, t_pathobject *parent);
ZUN_EXTERN short fileref_getparentpath(t_fileref *fr);
// No buffer size is passed, so the caller must supply room for the longest name and its closing
// zero. The same holds for the destination of fileref_tostring.
ZUN_EXTERN long fileref_getname(t_fileref *fr, char *name);
ZUN_EXTERN long fileref_isfolder(const t_fileref *fr);
ZUN_EXTERN long fileref_ispackage(t_fileref *fr);
ZUN_EXTERN t_fourcc fileref_getfiletype(t_fileref *fr, long sniff);
ZUN_EXTERN long fileref_forcepackage(t_fileref *fr, long flag);
ZUN_EXTERN long fileref_resolvealias(t_fileref *fr, long chains, long *isfolder, long *wasalias);
ZUN_EXTERN long fileref_getdates(const t_fileref *fr, uint64_t *mod, uint64_t *access,
                                 uint64_t *creation);
ZUN_EXTERN long fileref_setdates(const t_fileref *fr, const uint64_t *mod, const uint64_t *access,
                                 const uint64_t *creation);
// Sizes here are 64-bit, while path_getfilesize and pathobject_getfilesize report 32 bits. A file
// of 5368709120 bytes (5 GiB) can be expressed only through this call.
ZUN_EXTERN long fileref_getsize(const t_fileref *fr, uint64_t *size);
ZUN_EXTERN long fileref_fromapp(t_fileref *fr);
ZUN_EXTERN long fileref_tofsref(const t_fileref *fr, t_fsref *ref);
ZUN_EXTERN long path_tofsref(short path, const char *name, t_fsref *ref);
ZUN_EXTERN long fileref_tostring(const t_fileref *fr, char *dst);
ZUN_EXTERN long fileref_fromstring(t_fileref *fr, const char *name);
ZUN_EXTERN long fileref_frompath(t_fileref *fr, short path, const char *name);

// ---- file information by (name, path identifier) ------------------------------

ZUN_EXTERN long path_extendedfileinfo(const char *name, short path, t_fileinfo *info,
                                      const t_fourcc *typelist, long numtypes, long sniff);
ZUN_EXTERN long path_fileinfo(const char *name, short path, t_fileinfo *info);
ZUN_EXTERN long path_getzunfiletype(const char *name, short path, t_fourcc *type);
ZUN_EXTERN long iszunfile(const char *name, short path, long *binary);
ZUN_EXTERN long getfiletype(const char *name, short path, t_fourcc *type);
ZUN_EXTERN long path_setfileinfo(const char *name, short path, const t_fileinfo *info);
ZUN_EXTERN long path_getfilesize(const char *name, short path, uint32_t *size);
ZUN_EXTERN long path_getfilemoddate(const char *name, short path, uint32_t *date);
ZUN_EXTERN long path_getfilecreationdate(const char *name, short path, uint32_t *date);
ZUN_EXTERN long path_setfilemoddate(const char *name, short path, uint32_t date);
ZUN_EXTERN long path_getmoddate(short path, uint32_t *date);
ZUN_EXTERN long path_setcustomiconbit(const char *name, short path, long on);
ZUN_EXTERN long path_setfilealias(const char *name, short path, long on);
ZUN_EXTERN long path_setpermissions(short path, const char *name, long mode);
// The result is a truth value, not the 0 or -1 of an error code: the collective writer takes a
// temporary name only when this returns 0. The folder comes before the name here, the reverse of
// path_fileinfo.
ZUN_EXTERN long path_exists(short path, const char *name);
ZUN_EXTERN long path_namesfolder(short path, const char *name, long pack);
ZUN_EXTERN long path_fileisresource(const char *name, short path);
ZUN_EXTERN long path_extension(const char *name, t_fourcc *type, const t_fourcc *typelist,
                               long numtypes);
ZUN_EXTERN char *path_returnname(const char *name);

// The pathobject calls name the folder by a t_pathobject where the path calls above take a short
// identifier.
ZUN_EXTERN long pathobject_getfileinfo(const t_pathobject *po, const char *name, t_fileinfo *info,
                                       const t_fourcc *typelist, long numtypes, long sniff);
ZUN_EXTERN long pathobject_setfileinfo(const t_pathobject *po, const char *name,
                                       const t_fileinfo *info);
ZUN_EXTERN long pathobject_getfilesize(const t_pathobject *po, const char *name, uint32_t *size);
ZUN_EXTERN long pathobject_getfilecreationdate(const t_pathobject *po, const char *name,
                                               uint32_t *date);
ZUN_EXTERN long pathobject_getfilemoddate(const t_pathobject *po, const char *name, uint32_t *date);
ZUN_EXTERN long pathobject_setfilemoddate(const t_pathobject *po, const char *name, uint32_t date);
ZUN_EXTERN long pathobject_getmoddate(const t_pathobject *po, uint32_t *date);
ZUN_EXTERN long pathobject_setcustomiconbit(const t_pathobject *po, const char *name, long on);
ZUN_EXTERN long pathobject_setfilealias(const t_pathobject *po, const char *name, long on);

// ---- folder listing -----------------------------------------------------------

ZUN_EXTERN t_folderstate *path_openfolder(short path);
// The folder state carries the position from one call to the next, so a listing is one
// path_openfolder, repeated calls here, then one path_closefolder. The flags are the PATH_LIST
// bits, and name comes without a size, so it needs room for the longest entry.
ZUN_EXTERN short path_foldernextfile(t_folderstate *x, t_fourcc *type, char *name, short flags);
ZUN_EXTERN void path_closefolder(t_folderstate *x);

// ---- bundles ------------------------------------------------------------------

ZUN_EXTERN long path_getbundleplist(const char *bundle, short path, char *name, short *outpath);
ZUN_EXTERN long path_getbundleexecutable(const char *bundle, short path, char *name,
                                         short *outpath);
ZUN_EXTERN long path_getbundleresfile(const char *bundle, short path, char *name, short *outpath);
// *names is a new array (sysmem_freeptr) of *count name symbols.
ZUN_EXTERN long path_getbundlenamedresfiles(const char *bundle, short path, t_symbol ***names,
                                            long *count, short *outpath);
// Unlike fileref_tostring, this takes the buffer's size; pass the real capacity.
ZUN_EXTERN long FSRefMakePathFormC(const t_fsref *ref, char *buf, long size);
ZUN_EXTERN void path_zilf_apppath(t_pathobject *po);

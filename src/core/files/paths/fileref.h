// File references (one file or folder with what has been learned about it),
// file information (type, creator, alias/folder/bundle flags), dates, sizes
// and folder listing. Types and creators live in user.* extended attributes
// where the file system keeps them; otherwise they come from the name suffix.
//
// Any thread may call these; a reference or listing is used by one thread at
// a time.
#pragma once

#include "core/files/paths/path.h"

// File-information flags.
enum {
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
    FILEREF_FOLDER = 1,
    FILEREF_PACKAGE = 2,
    FILEREF_TYPEKNOWN = 4,
};

// Extended attributes that hold a file's type and creator (4 bytes, big-endian).
#define ZUN_XATTR_TYPE "user.zun.type"
#define ZUN_XATTR_CREATOR "user.zun.creator"
#define ZUN_XATTR_FINDERFLAGS "user.zun.finderflags"

// What is known of a file: its type and creator codes and FILEINFO_* flags.
typedef struct _fileinfo {
    t_fourcc type;               // 0 when unknown
    t_fourcc creator;            // 0 when unknown
    long unused;                 // always 0
    long flags;                  // FILEINFO_* bits
} t_fileinfo;

// One file or folder with what has been learned about it; filled by the
// calls below and copied by value.
typedef struct _fileref {
    long flags;                  // FILEREF_* bits
    short path;                  // folder holding the item; 0 until asked
    t_fsref ref;                 // the item itself
    t_symbol *name;              // null until asked
    t_fourcc type;               // valid with FILEREF_TYPEKNOWN (or a package's type)
    t_fourcc creator;            // the creator code kept with a file, or 0
    long packagestate;           // 0 untested folder, 1 package, 2 file
} t_fileref;

// A folder being listed (path_openfolder), private to the file layer.
typedef struct _folderstate t_folderstate;

// The platform's date record: whole seconds in a 16-bit high and 32-bit low
// part, and a fraction. Dates count seconds from 1 January 1904 (UTC).
typedef struct _utcdatetime {
    uint16_t highSeconds;        // seconds, bits 32 to 47
    uint32_t lowSeconds;         // seconds, bits 0 to 31
    uint16_t fraction;           // 1/65536 s; always 0 here
} t_utcdatetime;

// Conversions between the date record, 64-bit seconds and 32-bit seconds
// (which keep the low 32 bits).
ZUN_EXTERN uint64_t utcDateTimeToDate64(const t_utcdatetime *d);
ZUN_EXTERN void Date64ToUtcDateTime(uint64_t date, t_utcdatetime *d);
ZUN_EXTERN uint32_t Date64ToDate32(uint64_t date);
ZUN_EXTERN uint64_t Date32ToDate64(uint32_t date);

// ---- file references --------------------------------------------------------
// Results are 0 or -1 unless said otherwise.

// Makes a platform reference for an existing item at an absolute path.
ZUN_EXTERN long fsref_frompath(t_fsref *ref, const char *syspath);
// Fills a reference for the item from its status (a struct stat, or null to
// read it), with its name and folder when given: a file gets the type and
// creator kept with it, a folder the type 'fold'.
ZUN_EXTERN long fileref_fromfsref_catinfo(t_fileref *fr, const t_fsref *ref, const void *info,
                                          const char *name, const t_pathobject *folder);
// fileref_fromfsref_catinfo with the status read and no name or folder.
ZUN_EXTERN long fileref_fromfsref(t_fileref *fr, const t_fsref *ref);
// A reference for the existing item name (one name, a final "/" allowed) in
// the folder, or for the folder itself when name is null or empty.
ZUN_EXTERN long pathobject_getfileref_name(const t_pathobject *po, t_fileref *fr, const char *name);
// A reference for the folder itself.
ZUN_EXTERN long pathobject_tofileref(const t_pathobject *po, t_fileref *fr);
// The record (id 0) of the folder holding the item.
ZUN_EXTERN long fileref_getparent(const t_fileref *fr, t_pathobject *parent);
// The identifier of the folder holding the item, remembered in fr; 0 on failure.
ZUN_EXTERN short fileref_getparentpath(t_fileref *fr);
// The item's name into name (MAX_FILENAME_CHARS), remembered in fr.
ZUN_EXTERN long fileref_getname(t_fileref *fr, char *name);
// 1 for a folder that is not taken as a package, else 0.
ZUN_EXTERN long fileref_isfolder(const t_fileref *fr);
// 1 for a package: a forced one, or a folder whose suffix has a registered
// type (remembered with that type); else 0.
ZUN_EXTERN long fileref_ispackage(t_fileref *fr);
// The item's type, remembered: 'fold' (or a package's type) for a folder,
// else by its name (sniffing its contents when sniff is set), else its kept
// code; 0 when unknown.
ZUN_EXTERN t_fourcc fileref_getfiletype(t_fileref *fr, long sniff);
// Nonzero makes the reference a package, 0 clears that; always 0.
ZUN_EXTERN long fileref_forcepackage(t_fileref *fr, long flag);
// When the item is a symbolic link, makes fr the reference of its target (of
// the last link's target with chains); *wasalias and *isfolder say what was
// found. -1 when the item or the target is missing.
ZUN_EXTERN long fileref_resolvealias(t_fileref *fr, long chains, long *isfolder, long *wasalias);
// The modification, access and creation dates (64-bit seconds from 1904;
// the last change when the file system keeps no birth time); each may be null.
ZUN_EXTERN long fileref_getdates(const t_fileref *fr, uint64_t *mod, uint64_t *access,
                                 uint64_t *creation);
// Sets the modification and access dates given (the creation date cannot be
// set here; an access date needs a creation date too).
ZUN_EXTERN long fileref_setdates(const t_fileref *fr, const uint64_t *mod, const uint64_t *access,
                                 const uint64_t *creation);
// The item's size in bytes (0 for a folder).
ZUN_EXTERN long fileref_getsize(const t_fileref *fr, uint64_t *size);
// The reference of the program's own executable file.
ZUN_EXTERN long fileref_fromapp(t_fileref *fr);
// Copies the reference's platform reference.
ZUN_EXTERN long fileref_tofsref(const t_fileref *fr, t_fsref *ref);
// The platform reference of an existing item in a folder.
ZUN_EXTERN long path_tofsref(short path, const char *name, t_fsref *ref);
// The item's volume-form path name into dst (MAX_PATH_CHARS).
ZUN_EXTERN long fileref_tostring(const t_fileref *fr, char *dst);
// A reference for the existing item a path name names.
ZUN_EXTERN long fileref_fromstring(t_fileref *fr, const char *name);
// A reference for the item name in the folder (with path 0, name may be a
// path name).
ZUN_EXTERN long fileref_frompath(t_fileref *fr, short path, const char *name);

// ---- file information by (name, path identifier) ------------------------------
// With identifier 0 the name may be a path name; a null or empty name means
// the folder itself. Results are 0 or -1 unless said otherwise.

// The item's type, creator and flags: the type kept with a file (when in the
// list), else 'fold' for the folder itself, else by its name (sniffing when
// asked).
ZUN_EXTERN long path_extendedfileinfo(const char *name, short path, t_fileinfo *info,
                                      const t_fourcc *typelist, long numtypes, long sniff);
// path_extendedfileinfo without a type list or sniffing.
ZUN_EXTERN long path_fileinfo(const char *name, short path, t_fileinfo *info);
// The type of a patcher file ('zunb' or 'TEXT' when it is one).
ZUN_EXTERN long path_getzunfiletype(const char *name, short path, t_fourcc *type);
// 0 when the file is a patcher ('zunb' or 'TEXT'), *binary 1 for 'zunb'; else -1.
ZUN_EXTERN long iszunfile(const char *name, short path, long *binary);
// The file's type by its name; 0, or 1 when it has none.
ZUN_EXTERN long getfiletype(const char *name, short path, t_fourcc *type);
// Keeps the type and creator with the file and sets or clears its alias flag.
ZUN_EXTERN long path_setfileinfo(const char *name, short path, const t_fileinfo *info);
// The size in bytes (0 for a folder); -1 also when it does not fit 32 bits.
ZUN_EXTERN long path_getfilesize(const char *name, short path, uint32_t *size);
// Modification and creation dates in 32-bit seconds from 1904 (0 on failure).
ZUN_EXTERN long path_getfilemoddate(const char *name, short path, uint32_t *date);
ZUN_EXTERN long path_getfilecreationdate(const char *name, short path, uint32_t *date);
ZUN_EXTERN long path_setfilemoddate(const char *name, short path, uint32_t date);
// The folder's own modification date.
ZUN_EXTERN long path_getmoddate(short path, uint32_t *date);
// Sets or clears the custom-icon and alias flags kept with the item.
ZUN_EXTERN long path_setcustomiconbit(const char *name, short path, long on);
ZUN_EXTERN long path_setfilealias(const char *name, short path, long on);
// Sets the item's permission bits when it can; always 0.
ZUN_EXTERN long path_setpermissions(short path, const char *name, long mode);
// 1 when the item exists, else 0.
ZUN_EXTERN long path_exists(short path, const char *name);
// 1 when the item is a folder (not a package when pack is set), else 0.
ZUN_EXTERN long path_namesfolder(short path, const char *name, long pack);
// 1 for an entry of an open collective of the older format; none here, so 0.
ZUN_EXTERN long path_fileisresource(const char *name, short path);
// 1 when the name's suffix maps to a type in the list (into *type), else 0.
ZUN_EXTERN long path_extension(const char *name, t_fourcc *type, const t_fourcc *typelist,
                               long numtypes);
// A copy of the name in a static buffer that the next call overwrites (not
// for use from several threads).
ZUN_EXTERN char *path_returnname(const char *name);

// The same by folder record.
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
// A listing of the folder's items in name order, freed with
// path_closefolder; null when it is no folder.
ZUN_EXTERN t_folderstate *path_openfolder(short path);
// The next item's type and name (MAX_FILENAME_CHARS); 1, or 0 at the end.
// PATH_LIST_PACKAGEASFOLDER lists packages as folders ('fold'),
// PATH_LIST_SNIFF types files by their contents.
ZUN_EXTERN short path_foldernextfile(t_folderstate *x, t_fourcc *type, char *name, short flags);
// Ends the listing and frees it; null does nothing.
ZUN_EXTERN void path_closefolder(t_folderstate *x);

// ---- bundles ------------------------------------------------------------------
// Files inside a plug-in bundle (name and its folder in *outpath); 0 or -1.
// "Contents/Info.plist".
ZUN_EXTERN long path_getbundleplist(const char *bundle, short path, char *name, short *outpath);
// "Contents/Linux/" and the executable the property list names (else, or
// when that file is missing, the bundle's name without its suffix).
ZUN_EXTERN long path_getbundleexecutable(const char *bundle, short path, char *name,
                                         short *outpath);
// "Contents/Resources/" and the bundle's name with ".rsrc".
ZUN_EXTERN long path_getbundleresfile(const char *bundle, short path, char *name, short *outpath);
// *names is a new array (sysmem_freeptr) of *count name symbols: the files
// of "Contents/Resources" (*count 0 and *names untouched when it has none).
ZUN_EXTERN long path_getbundlenamedresfiles(const char *bundle, short path, t_symbol ***names,
                                            long *count, short *outpath);
// The reference's platform path into buf of size bytes; -1 when it does not fit.
ZUN_EXTERN long FSRefMakePathFormC(const t_fsref *ref, char *buf, long size);
// The folder of the program's own image into *po (above its "support"
// folder when it lies in one without a "Tandrel" subfolder).
ZUN_EXTERN void path_zilf_apppath(t_pathobject *po);

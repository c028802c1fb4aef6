// Path identifiers: small signed numbers that name folders, the table that
// maps them to folders on disk, the well-known folders of the application,
// and the conversions between path names and (identifier, file name) pairs.
// Negative identifiers are table slots, 0 is the default folder (or none),
// positive identifiers are open collectives and never reach the table.
#pragma once

#include <sys/types.h>

#include "core/base/types.h"

// Room for a path or file name: names are at most 2,047 bytes of UTF-8.
#define MAX_PATH_CHARS 2048
#define MAX_FILENAME_CHARS 2048

typedef uint32_t t_fourcc;       // four-character code, first character in the top byte

// Name styles of path_nameconform.
enum {
    PATH_STYLE_DEFAULT = 0,      // same as slash
    PATH_STYLE_PLATFORM = 1,     // same as slash
    PATH_STYLE_COLON = 2,
    PATH_STYLE_SLASH = 3,
    PATH_STYLE_BACKSLASH = 4,
};

// Conversion targets of path_nameconform.
enum {
    PATH_TYPE_SAME = 0,          // keep the kind, change the separators
    PATH_TYPE_ABSOLUTE = 1,      // volume form: "Vol:/a/b"
    PATH_TYPE_RELATIVE = 2,      // relative to the application folder
    PATH_TYPE_BOOT = 3,          // the platform's own form: "/a/b"
    PATH_TYPE_SUPPORT = 4,       // relative to the support folder ("TDL:/...")
    PATH_TYPE_PATH = 5,          // same as 3
};

// The platform's reference to a file or folder: the device and inode that
// identify it, and the absolute path it had when the reference was made.
// Two references are the same item when device and inode are equal.
typedef struct _fsref {
    dev_t dev;
    ino_t ino;
    char path[MAX_PATH_CHARS];
} t_fsref;

// The folder behind a path identifier; copied by value. id is 0 until the
// record has been entered in the table.
typedef struct _pathobject {
    short id;
    t_fsref ref;
} t_pathobject;

// ---- start-up and well-known folders --------------------------------------

// Brings the path layer up; safe to call more than once (later calls do nothing).
ZUN_EXTERN void path_init(void);
// The boot volume's display name (the name "/" has in volume-form path names).
ZUN_EXTERN const char *path_getboot(void);

ZUN_EXTERN short path_getapppath(void);
ZUN_EXTERN short path_getsupportpath(void);          // 0 before it is set
ZUN_EXTERN short path_contentspath(void);
ZUN_EXTERN long path_getappresourcespath(short *path); // 0, or -1 when there is none
ZUN_EXTERN short path_tempfolder(void);              // 0 on failure
ZUN_EXTERN short path_desktopfolder(void);           // 0 on failure
ZUN_EXTERN long path_getcontentspathobject(t_pathobject *po);
ZUN_EXTERN long pathobject_getappresources(t_pathobject *po);
ZUN_EXTERN long pathobject_tempfolder(t_pathobject *po);
ZUN_EXTERN long pathobject_desktopfolder(t_pathobject *po);

// The default folder that identifier 0 stands for (first entry of the default
// list), and setting it.
ZUN_EXTERN short path_getdefault(void);
ZUN_EXTERN void path_setdefault(short path, short recursive);

// ---- the path table ---------------------------------------------------------

ZUN_EXTERN long path_allocate(long count);
ZUN_EXTERN short pathobject_lookup(t_pathobject *po);
ZUN_EXTERN short path_newfrompathobject(t_pathobject *po);
ZUN_EXTERN short pathobject_genpath_dir(t_pathobject *po);
ZUN_EXTERN short pathobject_genpath(t_pathobject *po);
ZUN_EXTERN short pathobject_genpath_pack(t_pathobject *po, long pack);
ZUN_EXTERN long pathobject_equal(const t_pathobject *a, const t_pathobject *b);
// The table's own record (never changed or freed), or null.
ZUN_EXTERN t_pathobject *path_indexlookup(short path);
ZUN_EXTERN long pathobject_frompath(t_pathobject *po, short path);
// A new copy the caller frees with sysmem_freeptr, or null.
ZUN_EXTERN t_pathobject *pathobject_newfrompath(short path);
ZUN_EXTERN long pathobject_fromfsref(t_pathobject *po, const t_fsref *ref);
ZUN_EXTERN short path_fromfsref(const t_fsref *ref);
// The folder's reference, its path brought up to date (the folder may have
// been renamed or moved since it got its identifier).
ZUN_EXTERN long pathobject_tofsref(const t_pathobject *po, t_fsref *ref);
ZUN_EXTERN long pathobject_getparent(const t_pathobject *po, t_pathobject *parent);
ZUN_EXTERN long pathobject_getparent_inplace(t_pathobject *po);
ZUN_EXTERN long pathobject_subfolder(const t_pathobject *po, const char *name, t_pathobject *sub);
ZUN_EXTERN long pathobject_subfolder_inplace(t_pathobject *po, const char *name);
ZUN_EXTERN long pathobject_isroot(const t_pathobject *po);
ZUN_EXTERN long path_isroot(short path);
ZUN_EXTERN long path_getpath(short path, const char *name, short *outpath);
ZUN_EXTERN long path_getpath_pack(short path, const char *name, short *outpath, long pack);

// Kept for older callers; they do nothing.
ZUN_EXTERN void path_getapp(void);
ZUN_EXTERN void path_getprefpaths(void);
ZUN_EXTERN long path_setactionpath(void *x, t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN long path_getlibraryspec(void);
ZUN_EXTERN long pathobject_getfileref_potential(void);
ZUN_EXTERN long path_verbose(void);

// ---- path names -------------------------------------------------------------
// Destinations are MAX_PATH_CHARS bytes unless said otherwise.

ZUN_EXTERN short path_nameconform(const char *src, char *dst, long style, long type);
ZUN_EXTERN short path_topathname(short path, const char *name, char *dst);
ZUN_EXTERN short path_topotentialname(short path, const char *name, char *dst, short check);
ZUN_EXTERN long pathobject_topotentialname(const t_pathobject *po, const char *name, char *dst);
ZUN_EXTERN long pathobject_tostring(const t_pathobject *po, char *dst);
ZUN_EXTERN short path_frompathname(const char *name, short *path, char *filename);
ZUN_EXTERN short path_frompotentialpathname(const char *name, short *path, char *filename);
ZUN_EXTERN short path_fromunicodepathname(const unsigned short *name, short *path, char *filename,
                                          long exact);
// *out is a new UTF-16 text (sysmem_freeptr), *len its length in units.
ZUN_EXTERN short path_topotentialunicodename(short path, const char *name, unsigned short **out,
                                             long *len);
ZUN_EXTERN long pathobject_parse(const char *name, t_pathobject *po, char *filename, long flags);
ZUN_EXTERN long pathobject_fromstring(t_pathobject *po, const char *name);
ZUN_EXTERN t_pathobject *pathobject_newfromstring(const char *name);
ZUN_EXTERN short path_resolvefile(char *name, short path, short *outpath);
ZUN_EXTERN short path_resolvefile_pack(char *name, short path, short *outpath, long pack);
ZUN_EXTERN short path_getname(short path, char *name, short *parent);
ZUN_EXTERN long pathobject_getname(const t_pathobject *po, char *name);
ZUN_EXTERN long pathname_fromfsref(short *path, char *name, const t_fsref *ref);
ZUN_EXTERN long path_fsreftopath(const t_fsref *ref, char *name, short *path);
ZUN_EXTERN long path_tourl(const char *name, char *url);
ZUN_EXTERN long path_getstyle(const char *name);
ZUN_EXTERN char path_getseparator(const char *name);
ZUN_EXTERN long path_nameisrelative(const char *name, long *kind);
ZUN_EXTERN long path_namehasseparators(const char *name, long *flag);
ZUN_EXTERN void path_finalseparator(char *name, long style);
ZUN_EXTERN void path_namefrompathname(const char *pathname, char *name);
ZUN_EXTERN void path_lastname(const char *pathname, char *name);
ZUN_EXTERN void path_splitnames(const char *pathname, char *folder, char *name);
ZUN_EXTERN void path_concat(char *out, const char *folder, const char *name, char sep);
ZUN_EXTERN void add_percent_escapes(const char *name, char *out);
ZUN_EXTERN void path_test(void *x, t_symbol *name, long n);

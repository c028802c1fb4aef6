// Path identifiers: small signed numbers that name folders, the table that
// maps them to folders on disk, the well-known folders of the application,
// and the conversions between path names and (identifier, file name) pairs.
// Negative identifiers are table slots, 0 is the default folder (or none),
// positive identifiers are open collectives and never reach the table.
//
// Any thread may ask for identifiers; the table's lock serialises the table,
// and its records are never changed or freed once made. An identifier keeps
// naming its folder after the folder is renamed or moved. Results are 0 or
// -1 (long), or an identifier that is 0 on failure (short); file names are
// single names without "/", "." or "..".
#pragma once

#include <sys/types.h>

#include "core/kernel/base/types.h"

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
    dev_t dev;                   // the device holding the item
    ino_t ino;                   // the item's inode on that device
    char path[MAX_PATH_CHARS];   // absolute path when made, zero-terminated
} t_fsref;

// The folder behind a path identifier; copied by value. id is 0 until the
// record has been entered in the table.
typedef struct _pathobject {
    short id;                    // its identifier, or 0
    t_fsref ref;                 // the folder itself
} t_pathobject;

// ---- start-up and well-known folders --------------------------------------

// Brings the path layer up (the table, the application's folders, the
// default folder); safe to call more than once (later calls do nothing).
// Main thread, at start-up.
ZUN_EXTERN void path_init(void);
// The boot volume's display name (the name "/" has in volume-form path names).
ZUN_EXTERN const char *path_getboot(void);

// The folder of the program's executable; 0 when it could not be found.
ZUN_EXTERN short path_getapppath(void);
// The support folder ("Tandrel" beside the program, else the program's
// folder); 0 before path_init.
ZUN_EXTERN short path_getsupportpath(void);
// The folder above the executable's (the bundle's "Contents"); 0 when none.
ZUN_EXTERN short path_contentspath(void);
// Its "Resources" subfolder into *path; 0, or -1 when there is none.
ZUN_EXTERN long path_getappresourcespath(short *path);
// The private temporary folder (mode 0700 under $XDG_RUNTIME_DIR or
// /tmp/zun-UID), made when missing; 0 on failure, or when the item there is
// not a folder of this user.
ZUN_EXTERN short path_tempfolder(void);
// The user's desktop folder (the XDG setting, else ~/Desktop); 0 on failure.
ZUN_EXTERN short path_desktopfolder(void);
// The same folders as records (not entered in the table); 0 or -1.
ZUN_EXTERN long path_getcontentspathobject(t_pathobject *po);
ZUN_EXTERN long pathobject_getappresources(t_pathobject *po);
ZUN_EXTERN long pathobject_tempfolder(t_pathobject *po);
ZUN_EXTERN long pathobject_desktopfolder(t_pathobject *po);

// The default folder that identifier 0 stands for (the first folder of the
// default list, 0 when it is empty); any thread.
ZUN_EXTERN short path_getdefault(void);
// Makes the default list the folder, with its subfolders when recursive;
// only folders on disk (negative identifiers), others change nothing. Main thread.
ZUN_EXTERN void path_setdefault(short path, short recursive);

// ---- the path table ---------------------------------------------------------

// Grows the table to count slots (never shrinks it); 0, or -1 for a count of
// 0 or less or no memory.
ZUN_EXTERN long path_allocate(long count);
// The identifier of the table's record for the same folder, stored in po->id
// too; 0 when the folder has none.
ZUN_EXTERN short pathobject_lookup(t_pathobject *po);
// Enters the record in the lowest free slot (the table grows up to 32,767
// folders); the new identifier, stored in po->id too, or 0.
ZUN_EXTERN short path_newfrompathobject(t_pathobject *po);
// The folder's identifier: po->id when set, else the table's, else a new one;
// 0 on failure.
ZUN_EXTERN short pathobject_genpath_dir(t_pathobject *po);
// The same as pathobject_genpath_dir.
ZUN_EXTERN short pathobject_genpath(t_pathobject *po);
// The same as pathobject_genpath_dir (pack is not used).
ZUN_EXTERN short pathobject_genpath_pack(t_pathobject *po, long pack);
// 1 when both name the same folder (same identifiers, or same device and
// inode when either has none), else 0.
ZUN_EXTERN long pathobject_equal(const t_pathobject *a, const t_pathobject *b);
// The table's own record (never changed or freed) for an identifier (0: the
// default folder), or null.
ZUN_EXTERN t_pathobject *path_indexlookup(short path);
// Copies the identifier's record into *po; 0 or -1.
ZUN_EXTERN long pathobject_frompath(t_pathobject *po, short path);
// A new copy the caller frees with sysmem_freeptr, or null.
ZUN_EXTERN t_pathobject *pathobject_newfrompath(short path);
// A record (id 0) for the folder of the reference; -1 when it is no folder or
// its path now names another item.
ZUN_EXTERN long pathobject_fromfsref(t_pathobject *po, const t_fsref *ref);
// The identifier of the reference's folder (entered when new); 0 on failure.
ZUN_EXTERN short path_fromfsref(const t_fsref *ref);
// The folder's reference, its path brought up to date (the folder may have
// been renamed or moved since it got its identifier).
ZUN_EXTERN long pathobject_tofsref(const t_pathobject *po, t_fsref *ref);
// A record (id 0) for the folder's parent; 0 or -1.
ZUN_EXTERN long pathobject_getparent(const t_pathobject *po, t_pathobject *parent);
// Replaces the record by its parent's; 0, or -1 with po unchanged.
ZUN_EXTERN long pathobject_getparent_inplace(t_pathobject *po);
// A record (id 0) for the named subfolder; -1 when missing or the name is unsafe.
ZUN_EXTERN long pathobject_subfolder(const t_pathobject *po, const char *name, t_pathobject *sub);
// Replaces the record by its named subfolder's; 0, or -1 with po unchanged.
ZUN_EXTERN long pathobject_subfolder_inplace(t_pathobject *po, const char *name);
// -1 when the folder is the root of its volume (or cannot be read), else 0.
ZUN_EXTERN long pathobject_isroot(const t_pathobject *po);
ZUN_EXTERN long path_isroot(short path);
// The identifier of the folder's named subfolder in *outpath; 0, or -1 with
// *outpath untouched.
ZUN_EXTERN long path_getpath(short path, const char *name, short *outpath);
// The same as path_getpath (pack is not used).
ZUN_EXTERN long path_getpath_pack(short path, const char *name, short *outpath, long pack);

// Kept for older callers; they do nothing (path_setactionpath and
// path_verbose answer 0, the other two -1).
ZUN_EXTERN void path_getapp(void);
ZUN_EXTERN void path_getprefpaths(void);
ZUN_EXTERN long path_setactionpath(void *x, t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN long path_getlibraryspec(void);
ZUN_EXTERN long pathobject_getfileref_potential(void);
ZUN_EXTERN long path_verbose(void);

// ---- path names -------------------------------------------------------------
// Destinations are MAX_PATH_CHARS bytes unless said otherwise. Path names
// come in the volume form ("Vol:/a/b", the boot volume named path_getboot()),
// relative forms ("./a", ":a", "TDL:/a" for the support folder) and the
// platform's own ("/a/b"), in slash, colon or backslash style.

// Converts a path name to the style (PATH_STYLE_*) and kind (PATH_TYPE_*)
// into dst (emptied on failure); 0, or -1 when it cannot be expressed so.
ZUN_EXTERN short path_nameconform(const char *src, char *dst, long style, long type);
// The volume-form path name of an existing file (or of the folder when name
// is null or empty) in the folder; 0, or -1 when it does not exist.
ZUN_EXTERN short path_topathname(short path, const char *name, char *dst);
// As path_topathname; the item need exist only when check is nonzero.
ZUN_EXTERN short path_topotentialname(short path, const char *name, char *dst, short check);
ZUN_EXTERN long pathobject_topotentialname(const t_pathobject *po, const char *name, char *dst);
// The folder's own volume-form path name.
ZUN_EXTERN long pathobject_tostring(const t_pathobject *po, char *dst);
// The folder identifier and file name (MAX_FILENAME_CHARS; empty for a
// folder) of an existing item named by a path name; 0, or -1.
ZUN_EXTERN short path_frompathname(const char *name, short *path, char *filename);
// As path_frompathname, also for an item that does not exist yet in an
// existing folder.
ZUN_EXTERN short path_frompotentialpathname(const char *name, short *path, char *filename);
// The same for a zero-terminated UTF-16 path name; exact 0 allows a missing item.
ZUN_EXTERN short path_fromunicodepathname(const unsigned short *name, short *path, char *filename,
                                          long exact);
// The platform path of an existing item as UTF-16: *out is a new text
// (sysmem_freeptr), *len its length in units; 0 or -1.
ZUN_EXTERN short path_topotentialunicodename(short path, const char *name, unsigned short **out,
                                             long *len);
// The folder record (id 0) and file name of an existing item named by a path
// name; links are followed unless flags bit 0 is set, and a package counts
// as a file. 0 or -1.
ZUN_EXTERN long pathobject_parse(const char *name, t_pathobject *po, char *filename, long flags);
// The record (id 0) of the folder a path name names; 0, or -1 when it is no folder.
ZUN_EXTERN long pathobject_fromstring(t_pathobject *po, const char *name);
// The same in a new record the caller frees with sysmem_freeptr, or null.
ZUN_EXTERN t_pathobject *pathobject_newfromstring(const char *name);
// Resolves name in the folder (with path 0, name may be a path name) to an
// existing item, following links: name becomes its file name and *outpath
// its folder's identifier. 0, or -1 with both unchanged.
ZUN_EXTERN short path_resolvefile(char *name, short path, short *outpath);
// As path_resolvefile; pack 0 treats a package as a folder.
ZUN_EXTERN short path_resolvefile_pack(char *name, short path, short *outpath, long pack);
// The folder's own name (the boot volume's name for "/") and, when asked,
// its parent's identifier (0 for a root); 0 or -1.
ZUN_EXTERN short path_getname(short path, char *name, short *parent);
ZUN_EXTERN long pathobject_getname(const t_pathobject *po, char *name);
// The folder identifier and file name of the item a reference names (links
// not followed); 0 or -1.
ZUN_EXTERN long pathname_fromfsref(short *path, char *name, const t_fsref *ref);
// The same by the reference's recorded path, following links.
ZUN_EXTERN long path_fsreftopath(const t_fsref *ref, char *name, short *path);
// The "file://" URL of an existing item (a plain name is looked for in the
// default folder), spaces as "%20"; 0 or -1.
ZUN_EXTERN long path_tourl(const char *name, char *url);
// The style of a path name by its first separator (PATH_STYLE_SLASH,
// _COLON or _BACKSLASH); -1 when it has none.
ZUN_EXTERN long path_getstyle(const char *name);
// The separator a path name uses ('/', '\\' or ':'); 0 when it has none.
ZUN_EXTERN char path_getseparator(const char *name);
// 1 for a relative name (":a" gives *kind 1, "./a" or ".\\a" gives 2), else 0.
ZUN_EXTERN long path_nameisrelative(const char *name, long *kind);
// 1 when the name holds a separator (*flag 1 when it is relative or not in
// slash style), else 0.
ZUN_EXTERN long path_namehasseparators(const char *name, long *flag);
// Appends the style's separator unless the name ends in one.
ZUN_EXTERN void path_finalseparator(char *name, long style);
// The last name of a path name (after its last separator) into name.
ZUN_EXTERN void path_namefrompathname(const char *pathname, char *name);
// The last name of a path name, a final separator ignored.
ZUN_EXTERN void path_lastname(const char *pathname, char *name);
// The path name up to its last separator into folder and the rest (a final
// separator dropped) into name; without a separator all goes to folder.
ZUN_EXTERN void path_splitnames(const char *pathname, char *folder, char *name);
// folder + sep + name into out (no sep when folder is empty or ends in one).
ZUN_EXTERN void path_concat(char *out, const char *folder, const char *name, char sep);
// The name with each space written "%20" into out.
ZUN_EXTERN void add_percent_escapes(const char *name, char *out);
// A diagnostic: posts the result and path name of the name in the default folder.
ZUN_EXTERN void path_test(void *x, t_symbol *name, long n);

// The file-name cache: every item of every search-list folder, kept in
// memory by its lower-case name, so that a look-up by name costs two hash
// look-ups and one check on disk instead of a query per folder. It answers
// names given without their suffix too, by the name without its type's
// suffix, and warns when the search path holds two files of one name.
// Built at start-up, then kept current by the search list: added folders
// are read in, removed ones leave, a watched folder that changed is read
// anew.
//
// The cache changes on the main thread; look-ups may run on any thread
// (both under the search-path lock).
#pragma once

#include "core/files/paths/fileref.h"
#include "core/files/paths/path.h"
#include "core/kernel/base/types.h"

struct hashtab;
struct linklist;

// The cache: two tables that grow with it (they start with 101 slots).
typedef struct _pathcache_fast {
    t_object pc_ob;
    struct hashtab *pc_basenames;   // lower-case name without its type's suffix -> filename entry
    struct hashtab *pc_fullnames;   // lower-case full name -> the file entry that holds the name
    long pc_basecount;              // entries of pc_basenames
    long pc_fullcount;              // entries of pc_fullnames
    void *pc_index;                 // own bookkeeping: the entries by folder and by full name
} t_pathcache_fast;

// The files of one base name, in the order added.
typedef struct _filename_entry {
    t_object fn_ob;
    t_symbol *fn_name;              // the key
    struct linklist *fn_entries;    // file entries (owned)
} t_filename_entry;

// One cached item.
typedef struct _file_entry {
    t_object fe_ob;
    t_fourcc fe_type;               // the type the folder listing reported, or 0
    t_symbol *fe_name;              // the name as on disk
    t_symbol *fe_lowername;         // the lower-case full name
    short fe_path;                  // its folder
    short fe_stale;                 // 1 once a look-up found it gone
    long fe_flags;                  // FILEENTRY_DUPLICATE
    // Own bookkeeping: the order of addition, and the file information last
    // read with the item's identity and status-change time, reused while
    // those stay the same.
    uint64_t fe_serial;
    struct _filename_entry *fe_base;  // the base name that lists it
    uint64_t fe_ino;
    int64_t fe_ctimesec;
    long fe_ctimensec;
    t_fileinfo fe_info;
    long fe_known;
} t_file_entry;

// A file of the same lower-case name was added after this one (which holds the name).
#define FILEENTRY_DUPLICATE 1

// A new empty cache (freed with object_free), or null.
ZUN_EXTERN t_pathcache_fast *pathcache_fast_new(void);
// The class's free method: frees both tables and the entries.
ZUN_EXTERN void pathcache_fast_free(t_pathcache_fast *x);
// Empties both tables.
ZUN_EXTERN void pathcache_fast_clear(t_pathcache_fast *x);
// The number of distinct lower-case full names.
ZUN_EXTERN long pathcache_fast_getsize(t_pathcache_fast *x);
// Adds every item of the folder (files and subfolders); 0, or -1 when the
// folder cannot be listed.
ZUN_EXTERN long pathcache_fast_addfolder(t_pathcache_fast *x, short path);
// Adds one item; names beginning with '.' are left out. 0, or an error.
ZUN_EXTERN long pathcache_fast_addfile(t_pathcache_fast *x, const char *name, short path, t_fourcc type);
// Removes the folder's items; a name held by one of them passes to another
// folder's item of that name when there is one.
ZUN_EXTERN void pathcache_fast_removefolder(t_pathcache_fast *x, short path);
// Looks the name up (letter case does not count): name (MAX_FILENAME_CHARS)
// becomes the name as on disk, *path its folder and *type its type. A name
// without a suffix of the listed types is matched against the names without
// their suffixes, preferring a file named exactly so, then the type listed
// first. Posts the duplicate-name warning. Checks the file on disk and drops
// entries whose file is gone. 0 found, nonzero not found.
ZUN_EXTERN long pathcache_fast_locatefile(t_pathcache_fast *x, char *name, short *path, t_fourcc *type,
                                          const t_fourcc *typelist, long numtypes);
// Builds the cache anew from the search list (start-up). Main thread.
ZUN_EXTERN void path_buildcache(void);
// The cache, or null when there is none.
ZUN_EXTERN t_pathcache_fast *path_getcache(void);

// ---- the database-backed catalogue, which this edition does not have -------
// The entry points answer 0 (or nothing) and have no effect.
ZUN_EXTERN long pathcache_addfolder(void);
ZUN_EXTERN long pathcache_removefolder(void);
ZUN_EXTERN long pathcache_reset(void);
ZUN_EXTERN long pathcache_flushorphans(void);
ZUN_EXTERN long pathcache_db_log(void);
ZUN_EXTERN long pathcache_db_filter(void);
ZUN_EXTERN long pathcache_sql(void);
ZUN_EXTERN long pathcache_dump(void);
ZUN_EXTERN long pathcache_getprogress(void);
ZUN_EXTERN long pathcache_update(void);
ZUN_EXTERN long pathcache_update_do(void);
ZUN_EXTERN long pathcache_addobjectmetadata(void);
ZUN_EXTERN long pathcache_addmetadata(void);
ZUN_EXTERN long pathcache_exportmetadata(void);
ZUN_EXTERN long pathcache_importmetadata(void);
ZUN_EXTERN long pathcache_object_typed(void);
ZUN_EXTERN long pathcache_object_addinternal(void);
ZUN_EXTERN long pathcache_addvirtual(void);
ZUN_EXTERN long pathcache_role_define(void);
ZUN_EXTERN long pathcache_addfolder_do(void);
ZUN_EXTERN long pathcache_addfile(void);
ZUN_EXTERN long pathcache_getfilepath(void);
ZUN_EXTERN long pathcache_gettypekey(void);
ZUN_EXTERN void pathcache_metadata_push(void);
ZUN_EXTERN void pathcache_metadata_dequeue(void);
ZUN_EXTERN void pathcache_role_add(void);
ZUN_EXTERN void pathcache_addfolder_thread(void);
ZUN_EXTERN void pathcache_addfolder_qfn(void);
ZUN_EXTERN void pathcache_object_addvirtual_qfn(void);
ZUN_EXTERN void pathcache_removefolder_do(void);
ZUN_EXTERN void pathcache_getfiltered_kinds(void);
ZUN_EXTERN void pathcache_dumptables(void);
ZUN_EXTERN void pathcache_update_metadata_summary(void);
// The catalogue's text routines (nothing calls them): a four-character code
// as text (5 bytes) and back, most significant byte first.
ZUN_EXTERN void pathcache_getFCC_from_long(t_fourcc code, char *text);
ZUN_EXTERN t_fourcc pathcache_getlong_from_FCC(const char *text);
// Seconds (1904 epoch) as "YYYY-MM-DD hh:mm:ss" (20 bytes) and back (0 when unreadable).
ZUN_EXTERN void pathcache_datetostring(uint32_t date, char *text);
ZUN_EXTERN uint32_t pathcache_stringtodate(const char *text);
// The name's suffix with its dot ("" when none) into suffix (MAX_FILENAME_CHARS).
ZUN_EXTERN void pathcache_getsuffix(const char *name, char *suffix);
// Trims spaces, tabs and line feeds at both ends and turns '"' into '\''.
ZUN_EXTERN void pathcache_stripwhitespace(char *text);
// Writes each '%' as "#%" into out (twice the text's length plus one).
ZUN_EXTERN void pathcache_escape(const char *text, char *out);
// A long from the text a catalogue object returns.
ZUN_EXTERN long db_result_long(const char *text);

// Locating files by name: the loaders, the patcher reader, the shell and
// plug-ins give a name (and the four-character types they accept) and get
// back the folder, the type and the name as found. The look-up tries, in
// order: the name as a path name, the open collectives, the default list,
// the file-name cache of the search list and, when switched on, the search
// list folder by folder; a name without a suffix also tries the suffixes of
// the wanted types.
//
// Name buffers hold MAX_PATH_CHARS bytes and are rewritten on success; on
// failure they hold what they held on entry. A type count of 0 or less takes
// any type. Any thread may look files up (the lists are read under the
// search-path lock).
#pragma once

#include "core/files/paths/path.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/base/types.h"

// Flags of locatefile_extended_flags.
enum {
    LOCATE_NOCOLLECTIVES = 1,    // skip the open collectives
    LOCATE_EXCLUSIVE = 2,        // this call as in collective-exclusive mode
};

// The main look-up: 0 found (folder, type and the name as on disk), 1 not found.
ZUN_EXTERN short locatefile_extended(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                                     short numtypes);
// The same with LOCATE_* flags.
ZUN_EXTERN short locatefile_extended_flags(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                                           short numtypes, long flags);
// The path name, the open collectives, then only the given list; 0 or 1.
ZUN_EXTERN short locatefile_pathlist(t_pathlink *list, char *name, short *outpath, t_fourcc *outtype,
                                     const t_fourcc *typelist, short numtypes);
// The default list, then the search list folder by folder, links not
// followed; 0 or 1.
ZUN_EXTERN short locatefilelist(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                                short numtypes);
// A patcher file: the open collectives, then the default and search lists
// for 'zunb' and 'TEXT' (links not followed); *binary 1 for 'zunb'. 0 or 1.
ZUN_EXTERN short locatefile(const char *name, short *outpath, short *binary);
// A file of the type and creator (0 for any of each): the open collectives,
// then the default and search lists (links not followed); 0 or 1.
ZUN_EXTERN short locatefiletype(const char *name, short *outpath, t_fourcc type, t_fourcc creator);
// Any file: the path name, then (a path name reduced to its last name) the
// default and search lists, links followed, never the collectives; the
// name found in outname. 0 or 1.
ZUN_EXTERN short locateanyfile(const char *name, char *outname, short *outpath);

// ---- single steps --------------------------------------------------------------
// The name as a path name (absolute, relative or support-relative): 0 with
// the bare file name, -1 when it names no such file. creator null: any.
ZUN_EXTERN short path_searchpathname(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                                     const t_fourcc *creator, short numtypes);
// Each folder of the list in order; a link is followed only with
// followalias (the folder reported is then its target's). creator 0: any.
// 0 found, 1 not.
ZUN_EXTERN short path_searchfilelist(t_pathlink *list, char *name, short *outpath, t_fourcc *outtype,
                                     const t_fourcc *typelist, t_fourcc creator, short numtypes,
                                     short followalias);
// One folder: the file of that name whose type (and creator) pass; with no
// types a folder of that name passes too, as 'fold'. 0, or -1.
ZUN_EXTERN short path_findfile(char *name, short path, short *outpath, t_fourcc *outtype,
                               const t_fourcc *typelist, t_fourcc creator, short numtypes, short followalias);
// path_searchfilelist with no types, links followed.
ZUN_EXTERN short path_searchanyfile(t_pathlink *list, char *name, short *outpath);
// The suffix search in one list: the name with each suffix of the listed
// types appended (types in order, then their suffixes); the first file found
// gives the name its suffix. Nothing when the name has such a suffix already.
// 0 or 1.
ZUN_EXTERN short path_pathlistextendedsearch(t_pathlink *list, char *name, short *outpath, t_fourcc *outtype,
                                             const t_fourcc *typelist, short numtypes);
// The suffix search in the open collectives (*lowpriority set for an entry
// of low priority); 0 or 1.
ZUN_EXTERN short path_xpcollextendedsearch(char *name, short *outpath, t_fourcc *outtype,
                                           const t_fourcc *typelist, short numtypes, long *lowpriority);
// The suffix search over the collectives and (unless collective-exclusive)
// the default and search lists, in that order for each suffix; 0 or 1.
ZUN_EXTERN short path_extendedsearch(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                                     short numtypes);
// Calls fn(name, path), or, when types are given and the name (without a
// suffix of theirs) is not in the folder, fn with the first name with a
// suffix that is; 0 without calling when there is none. fn's result.
typedef long (*t_path_applyfn)(const char *name, short path);
ZUN_EXTERN long path_apply(t_path_applyfn fn, const char *name, short path, const t_fourcc *typelist,
                           short numtypes);

// ---- switches (the zun object's messages set them; any thread) ----------------
// Collective-exclusive mode: only path names, open collectives and the
// support list are searched (off at start-up; "setoption
// searchformissingfiles 0" turns it on).
ZUN_EXTERN void locatefile_setexclusive(long on);
ZUN_EXTERN long locatefile_getexclusive(void);
// The slow complete search: the search list folder by folder after the
// cache ("useslowbutcompletesearching"; off at start-up).
ZUN_EXTERN void locatefile_setslowsearch(long on);
ZUN_EXTERN long locatefile_getslowsearch(void);

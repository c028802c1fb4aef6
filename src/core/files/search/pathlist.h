// Search lists: ordered lists of folders in which files are looked for by
// name. The search list (the search path: the support and application
// folders, the user's data folder and the user's own entries), the default
// list (the folder of the document being loaded, searched first), the help,
// start-up and support lists. A folder is added with or without all of its
// subfolders; the search list's folders are watched, so that folders that
// appear, change or disappear on disk are followed, and they are read into
// the file-name cache. The numbered search-path entries the user sets, and
// the zun object's search-path messages, are kept here too.
//
// Lists change on the main thread, under the search-path lock, which the
// look-ups take too, so that any thread may look a file up. The calls that
// hand out list elements (path_getnextlink, path_topathlink) are for the main
// thread.
#pragma once

#include "core/files/paths/path.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/base/types.h"

// One folder of a list (singly linked, in search order).
typedef struct _pathlink {
    short path;                  // the folder's identifier
    short root;                  // the folder added by name whose walk produced this one (itself for it)
    short mark;                  // scratch mark of a rescan; 0 otherwise
    struct _pathlink *next;      // the next folder, or null
    short parent;                // the folder that holds this one in the walk; 0 for a folder added by name
    short recursive;             // 1 when its subfolders belong to the list
    t_object *watcher;           // the folder watcher of a search-list folder, or null; freed with it
} t_pathlink;

// List kinds of path_addnamed and path_makefromsymbol.
enum {
    PATHLIST_STARTUP = 0,
    PATHLIST_SEARCH = 1,
    PATHLIST_STARTUP2 = 2,       // the start-up list again
    PATHLIST_HELP = 3,
};

// ---- the lists ----------------------------------------------------------------
// The heads of the lists; their addresses are also bound to the symbols
// "__pathlist_search__", "__pathlist_startup__", "__pathlist_help__" and
// "__pathlist_default__". Main thread.
ZUN_EXTERN t_pathlink **path_searchlist(void);
ZUN_EXTERN t_pathlink **path_startuplist(void);
ZUN_EXTERN t_pathlink **path_helplist(void);
ZUN_EXTERN t_pathlink **path_defaultlist(void);
ZUN_EXTERN t_pathlink **path_supportlist(void);

// ---- building and changing lists (main thread) ----------------------------------

// A new element (mark, next and watcher 0) that pathlink_free frees; null
// when no memory.
ZUN_EXTERN t_pathlink *pathlink_new(short path, short root, short parent, short recursive);
// Frees the element's watcher and then the element.
ZUN_EXTERN void pathlink_free(t_pathlink *x);
// Adds the folder (0 does nothing) and, with recursive, all of its
// subfolders except those whose names begin with '.' and packages; a folder
// already in the list is kept as it is and not walked again. A recursive
// build from the root of a volume is refused ("cannot build search path from
// root directory").
ZUN_EXTERN void path_build(t_pathlink **list, short path, short recursive);
// Appends the element unless the list has its folder: then the element
// already there is given through *existing (when given), the new one stays
// the caller's, and the result is 0. A folder appended to the search list is
// watched and read into the file-name cache. 1 when appended.
ZUN_EXTERN long pathlink_append(t_pathlink **list, t_pathlink *x, t_pathlink **existing);
// Appends the folder of the record (root, parent, recursive 1); 1 when it
// was added, 0 when the list had it.
ZUN_EXTERN long pathlink_add(t_pathlink **list, t_pathobject *po, short root, short parent);
// The function a subfolder walk calls: (user data, subfolder record, root,
// the folder being walked); nonzero descends into the subfolder.
typedef long (*t_path_eachfn)(void *data, t_pathobject *sub, short root, short parent);
// Walks the folder's subfolders (see path_build), calling fn for each.
ZUN_EXTERN void path_eachdo(short path, t_path_eachfn fn, void *data, short root);
// path_build on the search list; with a nonzero entry number also records
// the folder's path name, the recursive flag and the label "<none>" in that
// search-path entry.
ZUN_EXTERN void path_addpath(short path, short recursive, short prefentry);
// path_build of the folder a path name names into the list of the kind (1
// search, 3 help, 0 start-up); other kinds and names that name no folder do
// nothing.
ZUN_EXTERN void path_addnamed(long kind, const char *pathname, short recursive);
// path_build of the folder the symbol's text names into the list of the kind
// (0 to 3); 0, or -1 when it names no folder.
ZUN_EXTERN long path_makefromsymbol(long kind, t_symbol **name, short recursive);
// Appends one folder to the search list without subfolders (root: the first
// folder of the list, parent: the given one); 1 appended, 0 already there.
ZUN_EXTERN long path_addsearchpath(short path, short parent);
// Removes the folder (and, with subfolders set, first all of its descendants
// in the walk); removed search-list folders leave the file-name cache.
ZUN_EXTERN void path_remove(t_pathlink **list, short path, short subfolders);
// Removes every folder whose parent is the given one (and, with recursive,
// their descendants).
ZUN_EXTERN void path_removechildren(t_pathlink **list, short parent, short recursive);
// Removes the folder added by name and every folder of its walk.
ZUN_EXTERN void path_removefromlist(t_pathlink **list, short root);
// path_removefromlist on the search list.
ZUN_EXTERN void path_removepath(short path);
// The same for the folder a path name names; nothing when it names none.
ZUN_EXTERN void path_removenamed(void *ignored, const char *pathname);
// Makes the default list the folder (with its subfolders when recursive);
// only for folders on disk (negative identifiers), others do nothing.
ZUN_EXTERN void path_restoredefault(short path);
// Replaces the default list by a copy of the list (no watchers).
ZUN_EXTERN void path_setdefaultlist(t_pathlink *list);
// A copy of the list (no watchers) that path_freelist frees.
ZUN_EXTERN t_pathlink *path_copylist(t_pathlink *list);
// Frees every element of the list.
ZUN_EXTERN void path_freelist(t_pathlink *list);
// Sets the mark of the folder's element and, with descendants set, of its
// descendants.
ZUN_EXTERN void path_settemp(t_pathlink *list, short path, short descendants, short mark);

// ---- reading lists --------------------------------------------------------------

// path_getdefault (the default list's first folder, 0 when it is empty; any
// thread) and path_setdefault are declared in path.h.
// The default folder's identifier, as older plug-ins ask for it; any thread.
ZUN_EXTERN short defvolume(void);
// 0 in *path gives the first folder, a folder of the list the one after it;
// 0, or -1 at the end or when *path is not in the list.
ZUN_EXTERN long path_getnext(t_pathlink *list, short *path);
// The same by element: null gives the first.
ZUN_EXTERN long path_getnextlink(t_pathlink *list, t_pathlink **link);
// 1 when the list holds the folder, else 0.
ZUN_EXTERN long path_inlist(t_pathlink *list, short path);
// The number of folders in the list.
ZUN_EXTERN long path_listcount(t_pathlink *list);
// The search list's element of the folder, or null.
ZUN_EXTERN t_pathlink *path_topathlink(short path);
// A new handle (sysmem_freehandle) holding each folder's path name followed
// by a line feed, and a final zero byte; null when no memory.
ZUN_EXTERN t_handle path_tobuffer(t_pathlink *list);
// Posts " %s" with each folder's path name.
ZUN_EXTERN void path_printlist(t_pathlink *list);
// The first search-list folder whose parent or own identifier is root and
// whose own name is the name (case counts); 0, or -1.
ZUN_EXTERN long path_nameinpath(const char *name, short root, short *outpath);
// The same over the whole search list.
ZUN_EXTERN long nameinpath(const char *name, short *outpath);
// path_nameinpath under the application folder, then its "support" folder,
// then the support folder, then nameinpath.
ZUN_EXTERN long path_sysnameinpath(const char *name, short *outpath);
// Posts " %s" with the path name of the folder path_sysnameinpath finds, or
// " <no named path>".
ZUN_EXTERN void path_printnamed(const char *name);
// The zun object's "paths" message: posts the start-up folder and the
// search, help, action and default lists under their headings.
ZUN_EXTERN void path_printpaths(void);

// ---- the search-path entries --------------------------------------------------
// Numbered from 1; a free entry holds "<none>" as path name and label. Kind 1
// is the entries, 3 the help path, 0 the start-up path. Main thread.

// Stores an entry (kind 1), the help path name (3) or the start-up path name
// (0); a path name is first written in slash style.
ZUN_EXTERN void path_setprefstring(long kind, long entry, t_symbol *pathname, long flags, t_symbol *label);
// The entry's path name (kind 1; numbers out of range are brought in), the
// help path name (3) or "zun-startup" (0), in slash style; always 0.
ZUN_EXTERN long path_getprefstring(long kind, long entry, t_symbol **out);
// The entry's label or flags (1: subfolders are included); always 0.
ZUN_EXTERN long path_getpreflabel(long ignored, long entry, t_symbol **label);
ZUN_EXTERN long path_getprefflags(long ignored, long entry, long *flags);
// Kind 1: the number of the last entry that is set, at least 1; other kinds 1.
ZUN_EXTERN long path_getprefsize(long kind);
// The entry number to use: the entry (made when missing), or for a negative
// number the first free entry (the table grows by ten when none is free).
ZUN_EXTERN long path_expandsearchnames(long entry);
// Frees the entries from the index (counted from 0) to the end.
ZUN_EXTERN void path_fillsearchnames(long first);
// Writes the search-path entries to "zunsearchpaths.txt" in the preferences
// folder; the shutdown sequence calls it. Main thread.
ZUN_EXTERN void path_saveprefpaths(void);
// Reads that file back (path_init calls it once the start-up lists stand).
ZUN_EXTERN void path_readprefpaths(void);
// Kept for older callers; does nothing.
ZUN_EXTERN void path_setpermanent(void);

// ---- the zun object's messages -------------------------------------------------
// "setsearchpath" and "setsearchpath_nonrecursive": [entry] [path name
// [label]]; see the numbering rules at path_expandsearchnames. Takes effect
// only while the user's own settings are read (the saved entries); else
// refused with an error. Returns 0, or -1 when refused.
ZUN_EXTERN long path_setsearchpath(void *x, t_symbol *s, long argc, t_atom *argv);
// "sethelppath" [path name]: adds the folder and its subfolders to the help
// list (unless "<none>") and records the name. Returns 0.
ZUN_EXTERN long path_sethelppath(void *x, t_symbol *s, long argc, t_atom *argv);
// "sendapppath" symbol: sends the object bound to the symbol the application
// folder's path name (with a final separator) as a message. Returns 0.
ZUN_EXTERN long path_sendapppath(void *x, t_symbol *s);

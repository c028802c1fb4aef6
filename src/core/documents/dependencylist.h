// Dependency lists: every file a patcher needs (the abstractions it loads,
// the externals its boxes come from, the files its objects say they use and
// the files named in the patcher's own dependency list), each with where it
// was found, its date, size and the patchers or folders it was found
// through. The patcher keeps one ("getdependencylist"); a collective is built
// from one. Objects take part with the optional methods "makecollective" and
// "fileusage", the latter filled with the fileusage_* calls below. Class
// properties (core/files/search/classproperty.h) say which externals come
// with the system.
//
// Everything here runs on the main thread: while a list refreshes, the
// symbol "#CX" is bound to it and nothing else may evaluate "#CX" lines.
#pragma once

#include "core/files/paths/path.h"
#include "core/kernel/base/types.h"

struct _atomarray;
struct binbuf;
struct linklist;
struct _xpcoll;

// Dependency flags.
enum ZUN_ENUM_TYPE(long) {
    DEPENDENCY_FLAG_EXPLICIT = 1,        // named in the patcher's own dependency list
    DEPENDENCY_FLAG_FROMONLYFOLDER = 2,  // found only as the content of a folder dependency
};

// Flags of dependencylist_buildcollective and dependencylist_getfilteredsize.
enum ZUN_ENUM_TYPE(long) {
    DEPENDENCYLIST_BUILD_NOFACTORY = 1,    // leave out the externals that come with the system
    DEPENDENCYLIST_BUILD_LOWPRIORITY = 2,  // every file added gives way to one on disk
};

// One dependency (class "dependency" in "nobox"). Its fields are also its
// attributes "name", "type", "sources", "flags", "path", "diskfilemodtime"
// and "diskfilesize".
struct _dependency {
    t_object d_ob;
    t_symbol *d_name;               // as found (a look-up may have added a suffix)
    t_atom_long d_type;             // four-character type; 'fold' for a folder; 0 unknown
    struct _atomarray *d_sources;   // symbols, each once, in order of discovery; owned
    t_atom_long d_flags;            // DEPENDENCY_FLAG_*
    t_atom_long d_path;             // the folder it was found in; 0 when not found
    t_atom_long d_diskfilemodtime;  // its date when found (seconds since 1904), else 0
    t_atom_long d_diskfilesize;     // its size when found, else 0
    t_symbol *d_foundin;            // the patcher file whose walk found it (empty: the list's patcher)
};
typedef struct _dependency t_dependency;

// The list of one patcher (class "dependencylist" in "nobox").
struct _dependencylist {
    t_object l_ob;
    t_object *l_patcher;            // whose dependencies these are (not owned)
    struct linklist *l_deps;        // t_dependency, owned; null before the first refresh
    t_symbol *l_cursource;          // the patcher or object being examined
    long l_fromfolder;              // 1 while a folder's items are added
    struct linklist *l_prevdeps;    // the previous dependencies, only during a refresh
    void *l_takenover;              // names taken over during a refresh, else null
    t_symbol *l_curfile;            // the patcher file being walked (empty: the list's patcher)
};
typedef struct _dependencylist t_dependencylist;

// The function dependencylist_funall calls.
typedef void (*t_dependency_fn)(t_dependency *d, void *arg);

// ---- Lists. A refresh replaces every dependency: pointers from an earlier
// refresh are not valid afterwards.
// Makes the list of the patcher and refreshes it at once; null when it
// cannot be made. Freed with object_free.
ZUN_EXTERN t_dependencylist *dependencylist_new(t_object *patcher);
// The class's free method: frees the dependencies.
ZUN_EXTERN void dependencylist_free(t_dependencylist *x);
// Rebuilds the list ("refresh"); patchers whose files did not change since
// the last refresh are taken over without loading them again. Patcher files
// are loaded with their load-bangs held back.
ZUN_EXTERN void dependencylist_refresh(t_dependencylist *x);
// The number of dependencies; 0 for a null list.
ZUN_EXTERN long dependencylist_getsize(t_dependencylist *x);
// The number a collective build with these flags would try to add: all but
// the factory externals left out by DEPENDENCYLIST_BUILD_NOFACTORY and the
// folders found on disk.
ZUN_EXTERN long dependencylist_getfilteredsize(t_dependencylist *x, long flags);
// The dependency at the index, or null.
ZUN_EXTERN t_dependency *dependencylist_getindex(t_dependencylist *x, long index);
// The first dependency named name, or name followed by a suffix registered
// for one of the types (count 0: any type's suffix); null when none.
ZUN_EXTERN t_dependency *dependencylist_getnamed(t_dependencylist *x, t_symbol *name, const t_fourcc *types,
                                                 long count);
// Calls fn(dependency, arg) for each dependency in order.
ZUN_EXTERN void dependencylist_funall(t_dependencylist *x, t_dependency_fn fn, void *arg);
// One file-usage line ("addfile"): ignored when bit 0 of the flags is set;
// else adds the named file (found in path, or on the search path with path
// 0) among the patcher and external types and looks into it.
ZUN_EXTERN void dependencylist_addfile(t_dependencylist *x, t_atom_long flags, t_symbol *name, t_atom_long path);
// "addfilename" and "addpathname": dependencylist_addfile with path 0.
ZUN_EXTERN void dependencylist_addfilename(t_dependencylist *x, t_atom_long flags, t_symbol *name);
// Writes the list's patcher (as its JSON text, the entry to open at load)
// and every dependency into the open writer ("buildcollective"); a
// dependency that cannot be added is reported with "Unable to add %s!".
// 0, or -1 when a write failed (the writer is then failed and its
// xpcoll_endwrite removes the file).
ZUN_EXTERN long dependencylist_buildcollective(t_dependencylist *x, struct _xpcoll *writer, long flags);

// ---- Dependencies.
// A dependency with no sources, flags 0, path 0, date 0 and size 0; null
// when it cannot be made. Freed with object_free.
ZUN_EXTERN t_dependency *dependency_new(t_symbol *name, t_fourcc type);

// ---- File usage: what an object's "fileusage" method writes into the
// message buffer it receives; each call appends one "#CX" line.
// "#CX addfile flags name path". With path 0 the name is looked up on the
// search path for any type and the folder found is written (0 when not
// found); with a path the name is cut to its last component.
ZUN_EXTERN void fileusage_addfile(void *w, long flags, t_symbol *name, short path);
// "#CX addfilename flags name".
ZUN_EXTERN void fileusage_addfilename(void *w, long flags, t_symbol *name);
// "#CX addpathname flags name".
ZUN_EXTERN void fileusage_addpathname(void *w, long flags, t_symbol *name);
// "#CX copyfolder name flags".
ZUN_EXTERN void fileusage_copyfolder(void *w, t_symbol *name, long flags);
// "#CX makefolder name".
ZUN_EXTERN void fileusage_makefolder(void *w, t_symbol *name);
// Does nothing (kept for plug-ins).
ZUN_EXTERN void fileusage_addfiletype(void *w, long flags, t_symbol *name, short path, t_fourcc type);

// Makes the two classes and registers them in "nobox"; later calls do nothing.
ZUN_EXTERN void dependencylist_initclass(void);

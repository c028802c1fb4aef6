// Making objects by class name and loading plug-in code: the creation
// object's catch-all turns a name that no built-in constructor answers into
// an object of a loaded box class, of a class loaded from its external
// bundle on the search path, or of a patcher file loaded as an abstraction,
// and otherwise reports "%s: No such object". Also the bundle loader with its
// memo of failed bundles, and the registry of object categories that the zun
// object's "oblist" messages fill.
//
// Everything here runs on the main thread: objects are made while patchers
// load or are edited. Loading functions return the object made or null.
#pragma once

#include "core/files/paths/path.h"
#include "core/kernel/base/types.h"

// ---- Making objects by name.
// The catch-all of the creation object "#N": newload_internal marking
// abstractions, then the loader preset is cleared, whatever happened.
ZUN_EXTERN void *newload(t_symbol *s, long argc, t_atom *argv);
// The whole road from a class name to an object (see loader.cpp); a patcher
// loaded as an abstraction is sent "setclass" when markabstraction is set.
ZUN_EXTERN void *newload_internal(t_symbol *s, long argc, t_atom *argv, short markabstraction);
// The loaded box class of that name (letter case ignored, also without an
// external's suffix): *found 1 and a new object of it (which may be null);
// else *found 0 and null. While memory is low: *found 1 and null.
ZUN_EXTERN void *auxtable_search(long *found, t_symbol *s, long argc, t_atom *argv);
// An object of the box class named like the file name (case ignored, loaded
// on demand); null when there is none.
ZUN_EXTERN void *auxtable_checkname(const char *filename, long argc, t_atom *argv);
// The name of the box class matching the symbol without regard to case, or null.
ZUN_EXTERN t_symbol *auxtable_checksym(t_symbol *s);
// Loads the external file and makes an object of its class, looked up under
// the class name, then under the file name without its external suffix.
ZUN_EXTERN void *extload(const char *filename, short path, t_symbol *classname, long argc, t_atom *argv);
// The file (type and folder) the next newload uses instead of searching;
// cleared by that newload whatever happens. A path of 0 clears it.
ZUN_EXTERN void loader_setpath(t_fourcc type, short path);
// 1 when the loaded box class of that name came from a plug-in file.
ZUN_EXTERN long IsExternal(t_symbol *classname);
// The folder the box class of that name was loaded from; 0 when built in or
// not loaded.
ZUN_EXTERN short external_vol(t_symbol *classname);

// ---- Loading plug-in code. A bundle "NAME.zno" holds its code as a shared
// object at Contents/Linux/NAME (or the executable its Info.plist names),
// whose entry function "main" sets its classes up. Native code is loaded only
// from folders of the search and start-up lists, from the program's own
// folders, from files the user chose and, when the user allows it, from
// collectives (xpcoll_extload); bundles stay loaded.
// Loads the external file and runs its entry; 0, else non-zero (after the
// reason is posted).
ZUN_EXTERN long external_load(const char *filename, short path, t_symbol *classname);
// The same for a file the user chose (opened or dropped): any folder on disk.
ZUN_EXTERN long external_load_userchosen(const char *filename, short path, t_symbol *classname);
// While refused (a count: each 1 adds one, each 0 takes one away), no
// native code is loaded at all: text that is not the user's file, such as
// pasted clipboard text, makes its objects from loaded classes only.
// Returns the count before the call. Main thread.
ZUN_EXTERN long external_refuse(long refuse);
// Loads a bundle and runs its entry; 0 or -1. A block in memory is refused
// ("can't load extern %s from memory").
ZUN_EXTERN long external_bundleload(void *memory, const char *filename, t_symbol *classname, short path);
// Old code fragments are never loaded here: posts "%s: loading old CFM
// externals disabled" and returns null.
ZUN_EXTERN t_symbol *external_fragload(void *memory, const char *filename, t_symbol *classname, short path,
                                       short lookupmember);
// The memo of bundles that failed: set (until the main thread's next pass
// over its deferred calls), checked (1 when memoised), cleared.
ZUN_EXTERN void external_loadfailset(short path, const char *filename);
ZUN_EXTERN long external_loadfailcheck(short path, const char *filename);
ZUN_EXTERN void external_loadfailclear(void);

// ---- Entry points kept for plug-ins. Install, newobject_reset and
// finder_addclass do nothing; force_install reports "force_install: no
// longer supported" as an internal error and returns 0.
ZUN_EXTERN void Install(void);
ZUN_EXTERN void newobject_reset(void);
ZUN_EXTERN void finder_addclass(const char *category, const char *classname);
ZUN_EXTERN long force_install(const char *name);

// ---- Object categories ("oblist" messages of the zun object). Arrays
// handed out are new and freed by the caller with sysmem_freeptr.
// Makes the empty registry (made on first use otherwise).
ZUN_EXTERN void finder_init(void);
// Files the class name under the category, both kept in name order without
// regard to case; returns 0.
ZUN_EXTERN long finder_symaddclass(t_object *zun, t_symbol *category, t_symbol *classname);
// The category names in order; 0 and no array when there are none.
ZUN_EXTERN void finder_getcategories(long *count, t_symbol ***out);
// The class names of one category; 0 when it is unknown or empty.
ZUN_EXTERN void finder_getclasses(t_symbol *category, long *count, t_symbol ***out);
// The categories that hold the class name: 0, -1 for a null output, -4 when
// no memory (count 0 and a null array when there is none).
ZUN_EXTERN long finder_getcategories_forclassname(t_symbol *classname, long *count, t_symbol ***out);
// Posts every category as "cat: %s" followed by its classes as " %s".
ZUN_EXTERN void finder_test(void);

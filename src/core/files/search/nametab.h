// The object name table: for object names that live in a file of another
// name (several classes in one external or patcher file) or that have a
// help file of another name, the file that defines them and their help
// file; and for each file the object names it holds. The loader finds a
// class's file through it, class installation registers a file's other
// names as aliases, help look-ups find help names. Entries come from the zun
// object's "objectfile" message and from built-in objects, and live for the
// whole run.
//
// File names given to look-ups are taken without their suffix when it is
// one of a patcher or external type. Main thread.
#pragma once

#include "core/kernel/base/types.h"

struct linklist;

// One entry (a memory block the file's list owns).
typedef struct _objectentry {
    t_symbol *o_name;            // the object name
    t_symbol *o_file;            // the file that defines it
    t_symbol *o_help;            // its help file's name (the file name when none was given)
} t_objectentry;

// Makes the two tables; nametab_add makes them on first use.
ZUN_EXTERN void nametab_init(void);
// Records that the object name lives in the file, with its help name (an
// empty one stands for the file name). A later entry for the same object
// name takes its place; the earlier stays in its file's list.
ZUN_EXTERN void nametab_add(t_symbol *objname, t_symbol *filename, t_symbol *helpname);
// Copies the entry's file name into dst (MAX_FILENAME_CHARS) and returns 1;
// without an entry copies the object name itself and returns 0.
ZUN_EXTERN long nametab_filename(char *dst, t_symbol *objname);
// Copies the entry's help name and returns 1; without an entry empties dst and returns 0.
ZUN_EXTERN long nametab_helpname(char *dst, t_symbol *objname);
// The file's list of entries (the table's; null when none), its name without
// suffix in *stripped.
ZUN_EXTERN struct linklist *nametab_oblist(const char *filename, t_symbol **stripped);
// The object name of the file's first entry and 1; else the file's name
// without suffix and 0.
ZUN_EXTERN long nametab_objectname(const char *filename, t_symbol **out);
// The number of the file's entries plus one (the file's own name).
ZUN_EXTERN long nametab_objectcount(const char *filename);
// The object name at the index and 1; past the entries the file's own name,
// with 1 exactly when the index is the entry count of a file that has entries.
ZUN_EXTERN long nametab_objectname_index(const char *filename, long index, t_symbol **out);
// While a class from the file is installed: registers each of the file's
// object names that no loaded box class has as an alias of it. Returns 0.
ZUN_EXTERN long nametab_makealiases(t_symbol *filename);

// What the prototypes' files share: the record of one prototype, the record
// of a class with its list, and the table. Not offered to plug-ins; may
// change. C++ only. Main thread.
#pragma once

#include "core/files/paths/path.h"
#include "core/kernel/base/types.h"

struct linklist;
struct hashtab;

// One prototype: an object of class "protorec", made only by protorec_new.
struct _protorec {
    t_object p_ob;
    t_symbol *p_filename;   // with its suffix
    t_symbol *p_name;       // the file name without a patcher suffix
    short p_path;           // its folder
};
typedef struct _protorec t_protorec;

// A class's prototypes: made once, never freed.
struct t_protoclassrec {
    struct linklist *c_list;   // of t_protorec, owned
    short c_path;              // the class's folder
};

namespace prototypes {

// The table from class name to class record; null without a prototypes folder.
struct hashtab *table();
// The prototypes folder; 0 when there is none.
short folder();
// The patcher file types, made once.
const t_fourcc *types(short *count);
// The class's record, or null.
t_protoclassrec *record(t_symbol *classname);
// The prototype of that name in the class's list, or null.
t_protorec *find(t_protoclassrec *c, t_symbol *name);
// A prototype of that name: in the class, or with a null class in the first
// class of the table that has one; its class record in *c. Null when none.
t_protorec *lookup(t_symbol *classname, t_symbol *name, t_protoclassrec **c);

} // namespace prototypes

// A new record for a file of the folder, or null.
t_protorec *protorec_new(const char *filename, short path);
// Appends the record unless the list holds that name; a ".zunproto" file
// takes the place of another file of the same name, and otherwise the new
// record is freed.
void prototype_addrec(struct linklist *list, t_protorec *record);
// The class's record, its list emptied, or a new one for the folder; then
// a record for each prototype file of the folder.
void prototype_findfiles(t_symbol *classname, short folder);
// Every subfolder of the prototypes folder as a class.
void prototype_gather(void);
// What prototype_init5 does once: finds the prototypes folder, gathers its
// classes into the table and takes the folder off the search path. Tests
// call it again after putting a folder on the search path.
void prototype_startup(void);
// Answers the edit controller's questions about stored prototypes, beside
// the answers the views installed (the start-up's prototypes step).
void prototype_edit_seam_install(void);

// File objects: the class "obfile" wraps one file so that code that only
// speaks messages can open it by name, move in it and read or write bytes,
// characters, strings, lines and numbers (in big, little or native byte
// order). Results come back in the result atom: single values, or arrays
// as atom array objects that the caller owns. Main thread.
#pragma once

#include "core/files/io/sysfile.h"
#include "core/kernel/base/types.h"

// Most file types in the type list.
ZUN_CONSTANT(long, OBFILE_MAX_TYPES, 128);

struct _obfile {
    t_object f_ob;
    void *f_obex;
    t_symbol *f_filename;                 // attribute "filename": the name to open; after opening, the name opened
    short f_path;                         // the file's folder ("foldername" gives its path name)
    long f_typecount;
    t_symbol *f_typelist[OBFILE_MAX_TYPES]; // attribute "typelist": types searched for
    t_symbol *f_filetype;                 // attribute "filetype": type of a created file; after opening, the type
    t_symbol *f_byteorder;                // attribute "byteorder": "big", "little" or "native"
    t_symbol *f_linebreak;                // attribute "linebreak": "dos", "mac", "unix" or "native"
    t_symbol *f_access;                   // attribute "access": "read", "write" or "readwrite"
    t_atom_long f_isopen;                 // attribute "isopen" (read only)
    t_filehandle f_file;                  // the open file, or null
};
typedef struct _obfile t_obfile;

// Makes the class "obfile" in "nobox"; later calls do nothing.
ZUN_EXTERN void obfile_initclass(void);
// A file object from atoms: the file name, the access, then file types
// (the first also becomes the file type); it then opens the file.
ZUN_EXTERN t_obfile *obfile_new(t_symbol *s, long ac, t_atom *av);
// The class's free method: closes the file.
ZUN_EXTERN void obfile_free(t_obfile *x);
// (Re)opens the file from the attributes: 0 (also for an empty name, with
// nothing open) or the file error. A file not found is created for "write"
// and "readwrite" access.
ZUN_EXTERN long obfile_open(t_obfile *x);
ZUN_EXTERN void obfile_close(t_obfile *x);

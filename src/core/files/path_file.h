// Making and changing files on disk by (name, path identifier): creating and
// opening them as file handles, replacing a file's contents, copying,
// renaming and deleting files and folders, and temporary files kept until
// the program quits.
#pragma once

#include "core/files/sysfile.h"
#include "core/base/types.h"

// Permissions of path_opensysfile.
enum : short {
    READ_PERM = 1,
    WRITE_PERM = 2,
    RW_PERM = 3,
};

// The error that says a file may not be written.
constexpr long PATH_ERR_READONLY = -5000;

// A temporary file recorded for deletion at quit.
typedef struct _tempfile {
    char tf_name[256];
    short tf_path;
} t_tempfile;

ZUN_EXTERN short path_opensysfile(const char *name, short path, t_filehandle *fh, short perm);
// Creates the file when missing (else keeps its contents) and opens it for
// reading and writing. 0, PATH_ERR_READONLY, or -1.
ZUN_EXTERN short path_createsysfile(const char *name, short path, uint32_t type, t_filehandle *fh);
// Resource forks exist only inside collectives on this platform.
ZUN_EXTERN short path_openressysfile(const char *name, short path, t_filehandle *fh, short perm);
ZUN_EXTERN short path_createressysfile(const char *name, short path, uint32_t type, t_filehandle *fh);
ZUN_EXTERN short path_infoforopensysfile(long refnum, char *name, short *path);
ZUN_EXTERN void path_setexistingfile(const char *name, short path);
// Replaces dst's contents by src's. The new contents go to a fresh file in
// the same folder that is renamed over dst, so a failure leaves dst as it was.
ZUN_EXTERN short path_overwritefile(const char *src, short path, const char *dst, uint32_t type);
ZUN_EXTERN short path_copyfile(short srcpath, const char *srcname, short dstpath, const char *dstname);
ZUN_EXTERN short path_renamefile(const char *name, short path, const char *newname);
ZUN_EXTERN short path_deletefile(const char *name, short path);
ZUN_EXTERN short path_createfolder(short path, const char *name, short *newpath);
ZUN_EXTERN short path_createnewfolder(short path, const char *name, short *newpath);
// Deletes the folder (or its named subfolder) with everything in it. Symbolic
// links inside are removed as links: nothing outside the folder is touched.
ZUN_EXTERN long path_deletefolder(short path, const char *subfolder);
ZUN_EXTERN long path_copyfolder(short srcpath, short dstpath, const char *name, long recursive,
                                short *newpath);
ZUN_EXTERN short path_tempfilename(const char *suffix, char *name, short *path);
ZUN_EXTERN short path_copytotempfile(short path, const char *name, short *outpath, char *outname);
ZUN_EXTERN void path_appendtempfile(short path, const char *name);
ZUN_EXTERN void path_deletetempfiles(void);
ZUN_EXTERN void path_deltempfile(t_tempfile *record);

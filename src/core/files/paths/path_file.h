// Making and changing files on disk by (name, path identifier): creating and
// opening them as file handles, replacing a file's contents, copying,
// renaming and deleting files and folders, and temporary files kept until
// the program quits.
//
// Any thread may call these; names given are single names (no "/", "." or
// "..") that cannot walk out of their folder.
#pragma once

#include "core/files/paths/path.h"
#include "core/files/io/sysfile.h"
#include "core/kernel/base/types.h"

// Permissions of path_opensysfile.
enum ZUN_ENUM_TYPE(short) {
    READ_PERM = 1,
    WRITE_PERM = 2,
    RW_PERM = 3,
};

// The error that says a file may not be written.
ZUN_CONSTANT(long, PATH_ERR_READONLY, -5000);
// The error that says a save was refused because what is there (read through
// its links) is not a regular file: a device, a pipe, a socket or a folder.
ZUN_CONSTANT(long, PATH_ERR_NOTREGULAR, -5001);

// A temporary file recorded for deletion at quit.
typedef struct _tempfile {
    char tf_name[256];           // its file name
    short tf_path;               // its folder
} t_tempfile;

// ---- Opening and creating. A file handle handed out is the caller's, closed
// with sysfile_close; on failure *fh is null.
// Opens an existing file with the permission; 0, the platform's error code
// (errno), or -1 for a bad name or folder.
ZUN_EXTERN short path_opensysfile(const char *name, short path, t_filehandle *fh, short perm);
// Creates the file when missing (else keeps its contents) and opens it for
// reading and writing; a new file takes the type (or the template set with
// path_setexistingfile). With path 0 the name may be a path name.
// 0, PATH_ERR_READONLY, or -1.
ZUN_EXTERN short path_createsysfile(const char *name, short path, uint32_t type, t_filehandle *fh);
// Resource forks exist only inside collectives on this platform: -1.
ZUN_EXTERN short path_openressysfile(const char *name, short path, t_filehandle *fh, short perm);
ZUN_EXTERN short path_createressysfile(const char *name, short path, uint32_t type, t_filehandle *fh);
// The file name and folder of an open file descriptor; 0 or -1.
ZUN_EXTERN short path_infoforopensysfile(long refnum, char *name, short *path);
// Names the file whose information and dates the next new file takes (an
// empty name forgets it); any thread.
ZUN_EXTERN void path_setexistingfile(const char *name, short path);

// ---- Replacing, copying, renaming and deleting. Names are single names in
// the folder of the identifier (0: the default folder).
// Replaces dst's contents by src's. The new contents go to a fresh file in
// the same folder that is renamed over dst, so a failure leaves dst as it
// was; dst then gets the type. 0, PATH_ERR_READONLY, or an error (posted).
ZUN_EXTERN short path_overwritefile(const char *src, short path, const char *dst, uint32_t type);
// Writes a whole file: the bytes go to a temporary file in the same folder
// that is renamed over the old file, so a failure at any point leaves the old
// file whole. A symbolic link is followed (the file it names is replaced, the
// link stays); a new file gets the four-character type (0: none). A file
// whose mode forbids the user to write it is kept ("%s: file is read-only"
// posted). With the default folder (or 0) the name may be a full path name.
// 0, PATH_ERR_READONLY, the platform's error code, or -1 for a missing name
// or bytes. Any thread.
ZUN_EXTERN long path_writefile(const char *name, short path, const char *bytes, long length, uint32_t type);
// Copies a file (replaced whole or not at all), a folder with its contents,
// or a link as a link; an existing destination folder is replaced. 0 or -1.
ZUN_EXTERN short path_copyfile(short srcpath, const char *srcname, short dstpath, const char *dstname);
// Renames within the folder; 0, or -1 (also when newname is taken).
ZUN_EXTERN short path_renamefile(const char *name, short path, const char *newname);
// Deletes a file or an empty folder; 0 or -1.
ZUN_EXTERN short path_deletefile(const char *name, short path);
// Makes the subfolder (an existing one will do) and its identifier in
// *newpath (when given); 0 or -1.
ZUN_EXTERN short path_createfolder(short path, const char *name, short *newpath);
// As path_createfolder, but an existing item of that name is deleted first.
ZUN_EXTERN short path_createnewfolder(short path, const char *name, short *newpath);
// Deletes the folder (or its named subfolder) with everything in it. Symbolic
// links inside are removed as links: nothing outside the folder is touched.
// 0, an error code, or -1 (also for "/").
ZUN_EXTERN long path_deletefolder(short path, const char *subfolder);
// Makes a new folder name in dstpath (replacing an existing one) holding
// copies of srcpath's files, and of its subfolders when recursive; its
// identifier in *newpath. 0 or an error.
ZUN_EXTERN long path_copyfolder(short srcpath, short dstpath, const char *name, long recursive,
                                short *newpath);

// ---- Temporary files, in the private temporary folder.
// A unique file name with the suffix into name (256 bytes) and the temporary
// folder into *path; always 0.
ZUN_EXTERN short path_tempfilename(const char *suffix, char *name, short *path);
// Copies the file to a new temporary file (same suffix and type), deleted at
// quit; its folder and name (256 bytes) in *outpath and outname. 0 or -1.
ZUN_EXTERN short path_copytotempfile(short path, const char *name, short *outpath, char *outname);
// Writes the handle's bytes to a new file of the type (creator 'zun2') in
// the temporary folder, named "mtf_N-tmp" with the suffix of sourcename
// (none without one), N counting from 1 past names already taken; for the
// type 'PICT' 512 zero bytes (a picture file's header) come first. The file
// is created exclusively (mode 0600), never over an existing one, and is the
// caller's to delete; its folder and name in *out. 0, or -1 / the platform's
// error code. Main thread.
ZUN_EXTERN short handle2tempfile(t_tempfile *out, t_fourcc type, t_handle h, const char *sourcename);
// Records a file for deletion at quit (any thread).
ZUN_EXTERN void path_appendtempfile(short path, const char *name);
// Deletes every recorded temporary file; at quit, on the main thread.
ZUN_EXTERN void path_deletetempfiles(void);
// Deletes the record's file (the record stays the caller's).
ZUN_EXTERN void path_deltempfile(t_tempfile *record);

// ---- the same by folder record -------------------------------------------------
// The folder is a record (as pathobject_frompath gives), so callers that
// hold a folder without an identifier can make and change files in it.
// Results as above: 0, or -1 / the platform's error.

// Opens the existing file with the permission; *fh is null on failure.
ZUN_EXTERN short pathobject_openfile(const t_pathobject *po, const char *name, t_filehandle *fh, short perm);
// Creates the file when missing (with the type, or the existing-file
// template's information), else keeps its contents and sets its type; opens
// it for reading and writing. 0, PATH_ERR_READONLY, or -1.
ZUN_EXTERN short pathobject_createfile(const t_pathobject *po, const char *name, t_filehandle *fh, uint32_t type);
// Copies a file or a folder with its contents under the new name, replacing
// an item of that name.
ZUN_EXTERN short pathobject_copyfile(const t_pathobject *src, const char *srcname, const t_pathobject *dst,
                                     const char *dstname);
// Deletes the file (or an empty folder).
ZUN_EXTERN short pathobject_deletefile(const t_pathobject *po, const char *name);
// Renames the item within its folder; never over another item.
ZUN_EXTERN short pathobject_renamefile(const t_pathobject *po, const char *name, const char *newname);
// The named subfolder, its record in *sub (id 0 until it gets an identifier):
// with replace 0 an existing one is kept, otherwise it is first deleted with
// everything in it; then it is made when missing.
ZUN_EXTERN short pathobject_createfolder(const t_pathobject *po, const char *name, long replace, t_pathobject *sub);
// pathobject_createfolder for a path identifier, giving the subfolder's
// identifier; path_createfolder (replace 0) and path_createnewfolder call it.
ZUN_EXTERN short path_docreatefolder(short path, const char *name, short *newpath, long replace);

#ifdef __cplusplus
#include <functional>
// path_writefile for bytes made while they are written: produce is called
// once with a function that appends bytes to the file (true, or false once a
// write failed) and returns 0 or an error, which leaves the old file whole.
// The result is path_writefile's, or the error produce returned (the failed
// write's error when it reports the write's failure).
long path_writefile_produced(const char *name, short path, uint32_t type,
                             const std::function<long(const std::function<bool(const char *, long)> &)> &produce);
// Whether a box's message may write its file at name (in path; with the
// default folder or 0 a full path name) over what is there: when nothing is
// there, or the file there (read through its links) is of one of the box's
// own types, typed as the box's reads type its files. Otherwise the refusal
// is posted for the box, one line, and false returned: a document must not
// replace just any file the user may write. A name the user chose in a save
// dialog needs no asking. Main thread.
bool path_boxmaywrite(t_object *box, const char *name, short path, const t_fourcc *types, short count);
#endif

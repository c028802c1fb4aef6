// Helpers shared by the path, path-name and file-reference files: platform
// paths of folder records (kept current across renames) and name checks.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/files/paths/path.h"
#include "core/kernel/memory/sysmem.h"

// The folder's current absolute platform path; 0, or -1 when the folder is gone.
long pathobject_syspath(const t_pathobject *po, std::string &out);
// The platform path of a single name inside the folder `path` (0: the default
// folder); the item need not exist. An empty or null name gives the folder
// itself. -1 for collectives, unknown folders and names that are not one name.
long path_syspath(short path, const char *name, std::string &out);
// The status of a single name in the folder (0: the default folder), read
// through the folder's own handle when it has one: one call, and right after
// the folder was renamed. follow false reads a link itself. 0 or -1 (errno set).
long path_statat(short path, const char *name, struct stat *st, bool follow);
// True for one plain file name: not empty, not "." or "..", no '/' or NUL.
bool path_namesafe(std::string_view name);
// Fills a platform reference for an existing item at an absolute path.
long path_fsref_at(t_fsref *ref, const std::string &syspath);
// The folder record (not yet entered in the table) of an existing folder at
// an absolute path, from one status read: path_fsref_at then
// pathobject_fromfsref. 0 or -1.
long pathobject_at(t_pathobject *po, const std::string &syspath);
// Copies text into a MAX_PATH_CHARS buffer, cut at a character boundary.
void path_copyname(char *dst, std::string_view src);
// The application's own file as found at start-up, or null.
const t_fsref *path_appfileref();
// A four-character code kept in an extended attribute of the item; 0 when none.
t_fourcc fileref_xattr_code(const char *syspath, const char *attr);
// The type and creator codes of the item (0 when none). An item with no
// extended attributes at all, the usual case, is known from one listing.
void fileref_xattr_typecreator(const char *syspath, t_fourcc *type, t_fourcc *creator);
// Stores a code (0 removes it); -1 when the file system refuses.
long fileref_xattr_setcode(const char *syspath, const char *attr, t_fourcc code);
// The folder part and the last name of an absolute platform path.
std::string path_parentof(const std::string &p);
std::string path_leafof(const std::string &p);
// The names of the folder's subfolders that are not packages, in name order
// (the items a folder listing reports as 'fold'); 0, or -1 when the folder
// cannot be listed.
long path_subfolders(short path, std::vector<std::string> &names);
// Reads a whole file into a new handle the caller frees (sysmem_freehandle);
// a zero follows the bytes, *length does not count it. The name is read as
// by path_writefile. 0 or an error code; -1 for a missing file name.
long path_readall(const char *name, short path, t_handle *bytes, long *length);
// The file a save to the absolute path full replaces: full itself or, for a
// symbolic link, the file its links end at (the link stays). 0 with it in
// target; -1 when the links loop or run too deep; PATH_ERR_NOTREGULAR when
// what is there is not a regular file and PATH_ERR_READONLY when its mode
// forbids the user to write it (each refusal posted). Any thread.
long path_savetarget(const std::string &full, std::string &target);

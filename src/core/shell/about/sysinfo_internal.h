// What the system information's tests reach: copying a text cut at a
// character boundary, the names from given paths, and one string of a
// list. Not offered to plug-ins; may change. C++ only.
#pragma once

#include <cstddef>

// Copies text into out (size bytes, zero-terminated), cut before the first
// UTF-8 character that does not fit whole.
void utf8_copy_whole(char *out, size_t size, const char *text);
// Fills the application's file name from the executable's path name and
// its name from the property list file (null: none).
void sysinfo_copyappname(const char *exe, const char *plist);
// String index of the list of length bytes into text (at most 256 bytes);
// 0, or -1 when the index passes the count or the list's end.
long sysres_copyindex(const unsigned char *list, long length, long index, char *text);

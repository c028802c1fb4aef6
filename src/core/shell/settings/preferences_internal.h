// What the preference files of the shell share. Not offered to plug-ins; it
// may change. C++ only.
#pragma once

#include <string>
#include <string_view>

// The absolute name of a file in a folder (path identifier), for the file
// calls of the system; false for a name with a folder separator.
bool preferences_fullname(const char *filename, short path, std::string &out);
// The preferences folder's path identifier, the folder made when missing;
// false when there is no such folder.
bool preferences_folderpath(short *path);

// The "disableschedstop" flag (the shell seam answers the scheduler with it).
long preferences_disableschedstop(void);

// A label as the definitions parse it: unchanged when it holds no blank or is
// in double quotes already, else in double quotes, so that it stays one
// symbol.
std::string mayquote(std::string_view text);

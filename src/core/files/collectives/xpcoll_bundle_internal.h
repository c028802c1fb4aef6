// Not offered to plug-ins and may change: the private folder in which the
// file layer rebuilds bundles stored in collectives, for the collectives'
// start-up and the file layer's tests.
#pragma once

#include <sys/types.h>

#include <string>

// Removes the private folder with everything in it; xpcoll_istemppath is 0
// afterwards. Main thread.
void xpcoll_deletetempfolder(void);
// The private folder's platform path; empty when there is none.
const std::string &xpcoll_tempfoldername(void);
// The start of the private folder's name made from an application
// identifier (null: the program's own): the text after the last "." of the
// identifier with "-znt" appended, cut to 19 characters when that is longer
// than 20.
std::string xpcoll_tempfolderprefix(const char *identifier);
// Why the folder at the platform path may not hold rebuilt bundles (it is no
// folder, is a link, is not owned by uid, or its mode is not 0700), or null
// when it may.
const char *xpcoll_privatefolderproblem(const char *syspath, uid_t uid);

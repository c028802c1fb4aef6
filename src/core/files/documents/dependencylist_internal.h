// What the dependency list shares with the collective builder of the file
// layer. Private to zun_files.
#pragma once

#include "core/files/documents/dependencylist.h"

// True for an external ('iLaX' or 'iLaF') whose class properties say it
// comes with the system ("tdlfactoryexternal" "yes").
bool dependency_isfactoryexternal(t_dependency *d);

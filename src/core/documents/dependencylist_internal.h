// What the dependency list shares with the collective builder beside it.
// Private to zun_documents: not offered to plug-ins; may change.
#pragma once

#include "core/documents/dependencylist.h"

// True for an external ('iLaX' or 'iLaF') whose class properties say it
// comes with the system ("tdlfactoryexternal" "yes").
bool dependency_isfactoryexternal(t_dependency *d);

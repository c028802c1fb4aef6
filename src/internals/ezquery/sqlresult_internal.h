// Making catalogue results: not offered to plug-ins, and may change. C++ only.
#pragma once

#include <vector>

#include "core/kernel/base/types.h"

struct _atomarray;

// Files "sqlite_result" in "nobox"; later calls do nothing.
void sqlresult_initclass(void);
// A new result owning the rows (the vector is emptied), or null without
// memory (the rows are then still the caller's).
t_object *sqlresult_new(std::vector<struct _atomarray *> &rows);

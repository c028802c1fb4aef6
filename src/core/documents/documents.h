// The documents library's face: loading patcher files (lowload.h), their
// JSON reader, start-up folders (startup_load.h), dependency lists and
// file-usage lines (dependencylist.h) and the patcher's messages that use
// them (jpatcher_dependencylist.h), for the layers above and for plug-ins;
// and the library's start-up.
#pragma once

#include "core/documents/lowload.h"
#include "core/documents/startup_load.h"
#include "core/documents/dependencylist.h"
#include "core/documents/jpatcher_dependencylist.h"

// Makes the dependency-list classes and adds the documents' messages to the
// patcher class; the patcher library must have started. Start-up, main
// thread; later calls do nothing more.
ZUN_EXTERN void documents_init(void);

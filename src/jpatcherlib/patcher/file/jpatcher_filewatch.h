// Patchers watching their files: every patcher loaded from a file on disk
// holds a client; all clients of one file share a manager, which holds the
// file layer's watcher. When the file changes, every client is told and
// tells its patcher ("filechanged"); a patcher that saved the file mutes its
// own client while the others are told. Main thread.
#pragma once

#include "core/kernel/base/types.h"

typedef struct _filewatchermanager t_filewatchermanager;
typedef struct _filewatcherclient t_filewatcherclient;

// Makes the two classes; later calls do nothing.
ZUN_EXTERN void filewatchermanager_initclass(void);
ZUN_EXTERN void filewatcherclient_initclass(void);
// The key of a file: "%ld-%s" of the path identifier (as a 16-bit number)
// and the name, cut to 767 characters.
ZUN_EXTERN t_symbol *filewatchermanager_key(short path, const char *name);
// A client for the owner (a patcher), sharing the file's manager (made when
// none exists); null when it cannot be made. Free it with object_free; the
// manager goes with its last client.
ZUN_EXTERN t_filewatcherclient *filewatcherclient_new(t_object *owner, short path, const char *name);
// The client's file key.
ZUN_EXTERN t_symbol *filewatcherclient_getkey(t_filewatcherclient *x);
// Starts or stops the shared watcher (started once, however many clients).
ZUN_EXTERN void filewatcherclient_start(t_filewatcherclient *x);
ZUN_EXTERN void filewatcherclient_stop(t_filewatcherclient *x);
// Makes a running watcher look at the file again on its next pass.
ZUN_EXTERN void filewatcherclient_triggerfilechanged(t_filewatcherclient *x);
// Tells every other client of the file, as if the file had changed.
ZUN_EXTERN void filewatcherclient_notifyotherclients(t_filewatcherclient *x);
// The number of managers alive (one per watched file); for tests.
ZUN_EXTERN long filewatchermanager_count(void);

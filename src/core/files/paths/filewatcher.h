// File watchers: an object of class "filewatcher" tells its owner when a
// file or a folder changes on disk by sending it "filechanged" (file name,
// path identifier) on the main thread. Changes are learned from the
// platform's change notices for the folder (inotify, read on a thread of
// its own) and confirmed before the owner is told: a change to the file's
// contents or to the folder's items always counts; a change of attributes
// only when it moves the modification time (compared to the nanosecond) or
// the size. Many notices before the main thread runs give one report.
//
// Watchers are made, started, stopped and freed on the main thread; the
// notice thread only sets their queue elements.
#pragma once

#include <stdint.h>

#include "core/files/paths/path.h"
#include "core/sched/clock.h"
#include "core/sched/qelem.h"
#include "core/kernel/base/types.h"

// A watcher. The fields after w_watcher are its own bookkeeping.
typedef struct _filewatcher {
    t_object w_ob;
    t_object *w_owner;           // receives "filechanged"
    long w_started;              // attribute "started": 1 while subscribed
    long w_path;                 // attribute "path": the folder of the watched item
    char w_name[MAX_FILENAME_CHARS];  // the watched file; empty for the folder itself
    long w_moddate;              // attribute "moddate": last modification date seen (seconds from 1904)
    t_clock *w_clock;            // its function only sets the queue element
    t_qelem *w_qelem;            // runs the check on the main thread
    long w_subscription;         // the notice handle while subscribed, else 0
    t_object *w_watcher;         // a change-notice plug-in's watcher; always null here
    int64_t w_stampsec;          // modification time seen: seconds
    long w_stampnsec;            //   and nanoseconds
    int64_t w_stampsize;         // size seen, -1 when the item was missing
    uint64_t w_changes;          // content notices counted by the notice thread
    uint64_t w_seen;             // the count at the last check
} t_filewatcher;

// A new watcher of the file in the folder (a name naming a folder watches
// that folder; an empty name the folder itself), not started; null when it
// cannot be made. The owner must answer "filechanged". Main thread.
ZUN_EXTERN t_filewatcher *filewatcher_new(t_object *owner, short path, const char *name);
// Starts watching (messages "start" and "stop"); a collective's item is not
// watched, a missing item is reported and not watched. Main thread.
ZUN_EXTERN void filewatcher_start(t_filewatcher *x);
ZUN_EXTERN void filewatcher_stop(t_filewatcher *x);
// Forgets the stored date and queues a check, which then reports a change.
ZUN_EXTERN void filewatcher_forceupdate(t_filewatcher *x);
// The class's free method: stops the watcher and frees its clock and queue
// element (freed with object_free).
ZUN_EXTERN void filewatcher_free(t_filewatcher *x);
// Makes the class (and looks for a change-notice plug-in, which this
// platform does without); later calls do nothing. Main thread.
ZUN_EXTERN void filewatcher_init(void);

// Asynchronous file I/O: a queue of file requests (read and write at a
// position, get and set the size, close) served in order by one worker
// thread, each either waited for or completed through a callback on the
// worker thread. For plug-ins that stream large files; any thread.
#pragma once

#include <stdint.h>

#include "core/files/io/sysfile.h"
#include "core/kernel/base/types.h"

// An open file of the queue.
struct _asyncfile {
    t_filehandle a_file;   // null once closed
    int32_t a_value;       // given by the creator
    int32_t a_perm;        // the permission it was opened with
};
typedef struct _asyncfile t_asyncfile;

struct _asyncfile_params;
// Called on the worker thread with the request's parameters once it is done.
typedef void (*t_asyncfile_callback)(struct _asyncfile_params *p);

// One request; the caller owns the record and keeps it alive until the
// request is done. The field order is part of the plug-in interface.
struct _asyncfile_params {
    t_asyncfile *file;
    int32_t operation;           // ASYNCFILE_OP_*
    int32_t flags;               // ASYNCFILE_FLAG_WAIT: the call returns when it is done
    int32_t requested;           // bytes to read or write; after it, the bytes done
    int32_t done;                // bytes done
    void *buffer;                // data to write or room to read into
    int32_t position;            // offset from the file's start; the size for get and set size
    int32_t reserved1;
    t_asyncfile_callback callback;   // null for none
    int32_t reserved2;           // free for the caller
    int32_t result;              // 0 or the operation's error; -1 for an unknown operation or a closed file
};
typedef struct _asyncfile_params t_asyncfile_params;

enum ZUN_ENUM_TYPE(int32_t) {
    ASYNCFILE_OP_READ = 1,
    ASYNCFILE_OP_WRITE = 2,
    ASYNCFILE_OP_CLOSE = 3,
    ASYNCFILE_OP_GETEOF = 4,
    ASYNCFILE_OP_SETEOF = 5,
    ASYNCFILE_OP_END = 116,      // ends the worker
};
enum ZUN_ENUM_TYPE(int32_t) {
    ASYNCFILE_FLAG_WAIT = 1,
};

// Most requests waiting in the queue.
ZUN_CONSTANT(long, ASYNCFILE_MAX_REQUESTS, 4096);

// Opens (permissions other than 2 and 3) or creates (2 write, 3 read and
// write, with the file type) the file and hands out its record, starting
// the worker when needed: 0, -1 when out of memory, or the file error
// (nothing is handed out then).
ZUN_EXTERN long asyncfile_create(const char *name, short path, short perm, uint32_t type, t_asyncfile **out,
                                 int32_t value);
// Queue a read or write: 0 when queued (with the wait flag: and done), -1
// when refused (null record, full queue, or the layer ending).
ZUN_EXTERN long asyncfile_read(t_asyncfile_params *p);
ZUN_EXTERN long asyncfile_write(t_asyncfile_params *p);
// The file's size through *size, waited for; the request's result, or -1
// when refused.
ZUN_EXTERN long asyncfile_geteof(t_asyncfile *x, long *size);
// Sets the file's size, waited for; the request's result, or -1 when refused.
ZUN_EXTERN long asyncfile_seteof(t_asyncfile *x, long size);
// Closes the file (waited for) and frees the record, whatever the close
// answers; 0.
ZUN_EXTERN long asyncfile_close(t_asyncfile *x);
// A cleared record (sysmem), freed with asyncfile_params_free.
ZUN_EXTERN t_asyncfile_params *asyncfile_params_new(void);
ZUN_EXTERN void asyncfile_params_default(t_asyncfile_params *p);
ZUN_EXTERN void asyncfile_params_free(t_asyncfile_params *p);
// The function itself; nothing to free.
ZUN_EXTERN t_asyncfile_callback asyncfile_callback_new(t_asyncfile_callback fn);
ZUN_EXTERN void asyncfile_callback_free(t_asyncfile_callback fn);
// Starts the worker once (asyncfile_create does); installs the quit task.
ZUN_EXTERN void asyncfile_init(void);
// The quit task: refuses new requests, lets the queued ones finish, ends
// and joins the worker. A later request starts the layer again.
ZUN_EXTERN void asyncfile_terminate(void);

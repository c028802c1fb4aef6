// Parallel tasks: one job split over workers that run at the same time.
// Executing a task hands every worker but the last to a pooled thread, runs
// the last on the calling thread and returns when all are done. Three
// shared pools (low, medium, high priority) of up to 64 threads serve
// tasks; a task may ask for a private pool of its own. For plug-ins.
#pragma once

#include "core/kernel/base/types.h"

struct _sysparallel_worker;
struct _sysparallel_thread_pool;

// The work of one slice, called with its worker record.
typedef void (*t_sysparallel_workerproc)(struct _sysparallel_worker *w);

// Most workers a task has.
ZUN_CONSTANT(long, SYSPARALLEL_MAX_WORKERS, 64);

// Priorities: the pool a task runs on.
enum ZUN_ENUM_TYPE(char) {
    SYSPARALLEL_PRIORITY_LOW = 0,
    SYSPARALLEL_PRIORITY_MEDIUM = 4,
    SYSPARALLEL_PRIORITY_HIGH = 8,   // pool threads copy the caller's real-time policy
};
// A pool of the task's own, made on its first execution (160: any other
// value means the low pool).
ZUN_CONSTANT(unsigned char, SYSPARALLEL_PRIORITY_TASK_LOCAL, 160);

// A task (class "sysparallel_task", "nobox").
struct _sysparallel_task {
    t_object t_ob;
    void *t_obex;
    void *t_data;                          // handed to every worker
    t_sysparallel_workerproc t_workerproc;
    long t_count;                          // 1 to 64
    struct _sysparallel_worker **t_workers; // 64 entries; from t_count on null
    char t_priority;                       // attribute "priority"
    char t_benchmark;                      // attribute "benchmark": take begin and end times
    t_atom_long t_iteration;               // attribute "iteration": the caller's; 0 at creation
    double t_begintime;                    // attribute "begintime": timer ms of the last execution
    double t_endtime;                      // attribute "endtime"
    long t_cancel;                         // 1 after "cancel"; worker functions may read it
    struct _sysparallel_thread_pool *t_pool; // the private pool, once made
};
typedef struct _sysparallel_task t_sysparallel_task;

// A worker (class "sysparallel_worker", "nobox").
struct _sysparallel_worker {
    t_object w_ob;
    void *w_obex;
    void *w_data;                          // the task's data
    t_sysparallel_workerproc w_workerproc;
    t_sysparallel_task *w_task;
    t_atom_long w_id;                      // attribute "id": 0 to count - 1
    double w_begintime;                    // attribute "begintime": timer ms of its last run
    double w_endtime;                      // attribute "endtime"
};
typedef struct _sysparallel_worker t_sysparallel_worker;

// Makes the two classes and the three shared pools; later calls do nothing.
// The constructors call it too.
ZUN_EXTERN void sysparallel_init(void);
// The number of processors this process may run on.
ZUN_EXTERN long sysparallel_processorcount(void);
// A task of count workers (0 or less: the processor count; at most 64) with
// ids 0 to count - 1; null when fn is null or memory runs out. Freed with
// object_free, which also frees its workers and stops its private pool.
ZUN_EXTERN t_sysparallel_task *sysparallel_task_new(void *data, t_sysparallel_workerproc fn, long count);
// A worker of the task; null when fn or task is null.
ZUN_EXTERN t_sysparallel_worker *sysparallel_worker_new(void *data, t_sysparallel_workerproc fn,
                                                        t_sysparallel_task *task);
// Runs every worker once and returns when all are done: 0, or -1 at once,
// running nothing, when another task is executing on the same pool (the
// caller may run the work itself). Any thread.
ZUN_EXTERN long sysparallel_task_execute(t_sysparallel_task *x);
// Runs one worker on the calling thread, timing it when the task benchmarks; 0.
ZUN_EXTERN long sysparallel_worker_execute(t_sysparallel_worker *x);
// Sets the task's cancel flag; 0.
ZUN_EXTERN long sysparallel_task_cancel(t_sysparallel_task *x);
// Sets the data of the task and of each worker.
ZUN_EXTERN void sysparallel_task_data(t_sysparallel_task *x, void *data);
// Sets the worker function of the task and of each worker.
ZUN_EXTERN void sysparallel_task_workerproc(t_sysparallel_task *x, t_sysparallel_workerproc fn);
// The classes' free methods.
ZUN_EXTERN void sysparallel_task_free(t_sysparallel_task *x);
ZUN_EXTERN void sysparallel_worker_free(t_sysparallel_worker *x);
// Posts the task's and each worker's times of the last execution.
ZUN_EXTERN void sysparallel_task_benchprint(t_sysparallel_task *x);

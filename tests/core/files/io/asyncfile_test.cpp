// Asynchronous file I/O: waited and callback requests of every kind served
// in order on the worker thread, the request limit, requests on a closed
// file, and the end at quit with requests still queued (run last: a later
// request starts the layer again).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/files/io/asyncfile.h"
#include "core/files/paths/path_file.h"
#include "test_folder.h"
#include "thread_count.h"

namespace {

// One served request, copied out of its parameter record, so a test can reuse or free the record
// and still check what the callback saw.
struct Done {
    int order;
    int32_t operation;
    int32_t result;
    int32_t done;
    std::thread::id thread;
};

// Guards g_done, which callbacks fill on the worker while the test thread reads it.
std::mutex g_lock;
std::vector<Done> g_done;

void record(t_asyncfile_params *p)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_done.push_back({p->reserved2, p->operation, p->result, p->done, std::this_thread::get_id()});
}

// Takes g_lock itself, and a std::mutex is not recursive, so it must not be called while the
// caller holds that lock.
size_t done_count()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_done.size();
}

// Holds the worker in a callback until released.
struct Gate {
    // Guards both flags below. One condition variable serves both directions: the worker reports
    // entered, the test thread reports open.
    std::mutex lock;
    std::condition_variable cv;
    bool entered = false;
    bool open = false;
} g_gate;

// Reports entry before it waits. The wait releases the lock, which lets the test thread see
// entered and later set open; the predicate covers spurious wakeups.
void hold(t_asyncfile_params *)
{
    std::unique_lock<std::mutex> g(g_gate.lock);
    g_gate.entered = true;
    g_gate.cv.notify_all();
    g_gate.cv.wait(g, [] { return g_gate.open; });
}

// Returns only once the worker sits inside hold, so later requests pile up unserved. The return
// type is void because ASSERT_EQ needs that. The record p must stay alive until the gate is
// opened.
void close_gate_and_hold_worker(t_asyncfile *file, t_asyncfile_params *p)
{
    {
        // Both flags are reset before the request is queued. A leftover open would let hold pass
        // straight through, and a leftover entered would end the wait below too early.
        std::lock_guard<std::mutex> g(g_gate.lock);
        g_gate.entered = false;
        g_gate.open = false;
    }
    asyncfile_params_default(p);
    p->file = file;
    p->callback = hold;
    ASSERT_EQ(asyncfile_read(p), 0);
    std::unique_lock<std::mutex> g(g_gate.lock);
    g_gate.cv.wait(g, [] { return g_gate.entered; });
}

void open_gate()
{
    std::lock_guard<std::mutex> g(g_gate.lock);
    g_gate.open = true;
    g_gate.cv.notify_all();
}

class AsyncfileTest : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        g_done.clear();
        ASSERT_EQ(asyncfile_create("data.bin", rootid, RW_PERM, 0, &m_file, 7), 0);
        ASSERT_NE(m_file, nullptr);
        EXPECT_EQ(m_file->a_value, 7);
    }
    void TearDown() override { asyncfile_close(m_file); }
    // Gives the call's own error if there is one, else the result of the write, so 0 means both
    // went well. The record lives on this stack frame, so flags must keep ASYNCFILE_FLAG_WAIT.
    long write_at(long position, const char *text, int32_t flags = ASYNCFILE_FLAG_WAIT)
    {
        t_asyncfile_params p = {};
        p.file = m_file;
        p.flags = flags;
        p.buffer = (void *)text;
        p.requested = (int32_t)strlen(text);
        p.position = (int32_t)position;
        long r = asyncfile_write(&p);
        return r ? r : p.result;
    }
    t_asyncfile *m_file = nullptr;
};

} // namespace

TEST_F(AsyncfileTest, WaitedRequests_ReadWriteAndSize)
{
    ASSERT_EQ(write_at(0, "hello world"), 0);
    char buf[16] = {};
    t_asyncfile_params *p = asyncfile_params_new();
    p->file = m_file;
    p->flags = ASYNCFILE_FLAG_WAIT;
    p->buffer = buf;
    p->requested = 10;
    p->position = 6;
    ASSERT_EQ(asyncfile_read(p), 0);
    EXPECT_EQ(p->result, 0);
    // The file has 11 bytes and the read starts at 6, so 11 - 6 = 5 of the 10 requested bytes are
    // read. The call lowers requested to match, so a reused record needs it set again.
    EXPECT_EQ(p->done, 5);        // only five bytes lie past the position
    EXPECT_EQ(p->requested, 5);
    EXPECT_STREQ(buf, "world");
    asyncfile_params_free(p);
    long size = 0;
    EXPECT_EQ(asyncfile_geteof(m_file, &size), 0);
    EXPECT_EQ(size, 11);
    EXPECT_EQ(asyncfile_seteof(m_file, 5), 0);
    EXPECT_EQ(asyncfile_geteof(m_file, &size), 0);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(asyncfile_callback_new(record), record);
    EXPECT_EQ(asyncfile_read(nullptr), -1);
}

TEST_F(AsyncfileTest, CallbackRequests_RunInOrderOnTheWorkerWithTheirResults)
{
    // Both vectors get their full size up front: queued requests keep pointers to the records and
    // to the text bytes, which a reallocation would move.
    std::vector<t_asyncfile_params> ps(50);
    std::vector<std::string> texts(50);
    for (int i = 0; i < 50; i++) {
        texts[i] = std::to_string(i % 10);
        ps[i].file = m_file;
        ps[i].buffer = texts[i].data();
        ps[i].requested = 1;
        ps[i].position = i;
        ps[i].callback = record;
        ps[i].reserved2 = i;
        ps[i].operation = 99;   // replaced by the call
        ASSERT_EQ(asyncfile_write(&ps[i]), 0);
    }
    ASSERT_EQ(write_at(50, "!"), 0);   // done after all of them
    // Locked only after the waited write has returned. Record needs the same lock, so taking it
    // earlier would block the worker and that write with it.
    std::lock_guard<std::mutex> guard(g_lock);
    ASSERT_EQ(g_done.size(), 50u);
    for (int i = 0; i < 50; i++) {
        EXPECT_EQ(g_done[i].order, i);
        EXPECT_EQ(g_done[i].operation, ASYNCFILE_OP_WRITE);
        EXPECT_EQ(g_done[i].result, 0);
        EXPECT_EQ(g_done[i].done, 1);
        EXPECT_NE(g_done[i].thread, std::this_thread::get_id());
        EXPECT_EQ(g_done[i].thread, g_done[0].thread);
    }
    long size = 0;
    asyncfile_geteof(m_file, &size);
    // Fifty single bytes at positions 0 to 49, plus the "!" at 50.
    EXPECT_EQ(size, 51);
}

namespace {

// Starts at a value that is neither the expected size nor the -1 of a closed file, so a callback
// that did not run shows up.
long g_size_in_callback = -2;

void size_and_close(t_asyncfile_params *p)
{
    asyncfile_geteof(p->file, &g_size_in_callback);
    asyncfile_close(p->file);
}

} // namespace

TEST_F(AsyncfileTest, Callback_WaitedRequestsOfItsOwnDoNotHang)
{
    ASSERT_EQ(write_at(0, "12345"), 0);
    // A second record on the same file: the callback closes this one, and m_file stays open for
    // TearDown.
    t_asyncfile *other = nullptr;
    ASSERT_EQ(asyncfile_create("data.bin", rootid, READ_PERM, 0, &other, 0), 0);
    char buf[2];
    t_asyncfile_params p = {};
    p.file = other;
    p.buffer = buf;
    p.requested = 2;
    p.flags = ASYNCFILE_FLAG_WAIT;
    p.callback = size_and_close;   // closes and frees the record it was given
    ASSERT_EQ(asyncfile_read(&p), 0);
    EXPECT_EQ(g_size_in_callback, 5);
}

TEST_F(AsyncfileTest, Limit_The4097thPendingRequestIsRefused)
{
    t_asyncfile_params held = {};
    close_gate_and_hold_worker(m_file, &held);
    // One record more than the limit, for the request that is refused. The held request is already
    // in its callback and takes no place in the queue.
    std::vector<t_asyncfile_params> ps(ASYNCFILE_MAX_REQUESTS + 1);
    char byte = 0;
    for (long i = 0; i < ASYNCFILE_MAX_REQUESTS; i++) {
        ps[i].file = m_file;
        ps[i].buffer = &byte;
        ps[i].callback = record;
        ASSERT_EQ(asyncfile_read(&ps[i]), 0) << i;
    }
    EXPECT_EQ(asyncfile_read(&ps[ASYNCFILE_MAX_REQUESTS]), -1);
    open_gate();
    // Every accepted request is served; then there is room again.
    for (int i = 0; i < 10000 && done_count() < (size_t)ASYNCFILE_MAX_REQUESTS; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop above gives up after 10000 sleeps of at least 1 ms, so a stall ends in a wrong
    // count and not in a hang. The held request is not counted, as its callback is hold.
    EXPECT_EQ((long)done_count(), ASYNCFILE_MAX_REQUESTS);
    EXPECT_EQ(write_at(0, "x"), 0);
}

TEST_F(AsyncfileTest, ClosedFile_RequestsCompleteWithMinusOneAndCallBack)
{
    t_asyncfile closed = {nullptr, 0, RW_PERM};   // what a record holds once its file is closed
    char buf[4];
    t_asyncfile_params r = {};
    r.buffer = buf;
    r.requested = 4;
    r.callback = record;
    r.flags = ASYNCFILE_FLAG_WAIT;
    r.file = &closed;
    // The call returns 0 because the request is accepted; the failure is reported in result, and
    // the callback still runs.
    ASSERT_EQ(asyncfile_read(&r), 0);
    EXPECT_EQ(r.result, -1);
    r.file = nullptr;
    ASSERT_EQ(asyncfile_write(&r), 0);
    EXPECT_EQ(r.result, -1);
    long size = 0;
    EXPECT_EQ(asyncfile_geteof(&closed, &size), -1);
    std::lock_guard<std::mutex> guard(g_lock);
    ASSERT_EQ(g_done.size(), 2u);
    EXPECT_EQ(g_done[0].result, -1);
    t_asyncfile *other = nullptr;
    EXPECT_NE(asyncfile_create("missing.bin", rootid, READ_PERM, 0, &other, 0), 0);
    EXPECT_EQ(other, nullptr);
}

TEST_F(AsyncfileTest, Terminate_FinishesQueuedRequestsRefusesNewOnesAndEndsTheThread)
{
    ASSERT_EQ(write_at(0, "abcdef"), 0);
    // Counted after a waited write, so the worker is running and included.
    long before = thread_count();
    t_asyncfile_params held = {};
    close_gate_and_hold_worker(m_file, &held);
    std::vector<t_asyncfile_params *> queued;
    char buf[4];
    for (int i = 0; i < 20; i++) {
        t_asyncfile_params *p = asyncfile_params_new();
        p->file = m_file;
        p->buffer = buf;
        p->requested = 1;
        p->callback = record;
        p->reserved2 = i;
        ASSERT_EQ(asyncfile_read(p), 0);
        queued.push_back(p);
    }
    // Needs a thread of its own: the queued requests cannot finish until the gate opens, and this
    // thread opens it.
    std::thread quitting(asyncfile_terminate);
    // Once the end has begun, only the ending request is taken; what was
    // taken before it is still served.
    std::vector<t_asyncfile_params *> taken;
    // The other thread may take a while to begin the end, so reads are tried until one is refused.
    // How many are taken before that varies from run to run.
    for (;;) {
        t_asyncfile_params *p = asyncfile_params_new();
        p->file = m_file;
        p->buffer = buf;
        p->requested = 1;
        p->callback = record;
        p->reserved2 = 1000;
        if (asyncfile_read(p) != 0) {
            asyncfile_params_free(p);
            break;
        }
        taken.push_back(p);
        // Bounds the loop and keeps the queue below its limit, so that a refusal means the end has
        // begun and not that the queue is full.
        ASSERT_LT(taken.size(), 3000u);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Must come before the join, or both threads would wait on each other.
    open_gate();
    quitting.join();
    std::lock_guard<std::mutex> guard(g_lock);
    EXPECT_EQ(g_done.size(), 20u + taken.size());
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(g_done[i].order, i);
    EXPECT_EQ(thread_count_settled(before - 1), before - 1);   // the worker is gone
    for (t_asyncfile_params *p : queued)
        asyncfile_params_free(p);
    for (t_asyncfile_params *p : taken)
        asyncfile_params_free(p);
    // Closing after the end still closes the file and frees the record.
    asyncfile_close(m_file);
    // Keeps TearDown from closing the freed record a second time.
    m_file = nullptr;
}

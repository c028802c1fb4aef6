// The console's record and what its files share, for this folder and its
// tests: the queue of posted lines, the wake-up, the drain, the lines kept
// while the window is closed, the console's font. Not offered to plug-ins;
// may change. C++ only.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "core/kernel/base/types.h"
#include "jpatcherlib/views/console/jzunwindow_runtime.h"

struct _postrow;
struct _zunviewer;
struct dictionary;
struct _qelem;
struct _sysqelem;
struct _clock;

// Entries the queue holds, lines kept while the window is closed, and lines
// one drain takes.
constexpr int32_t JZUNWINDOW_CAPACITY = 10000;
// The text collected for one line, with its terminating zero.
constexpr size_t JZUNWINDOW_PENDING = 2050;
// Least time between two wake-ups of the drain, in scheduler milliseconds.
constexpr double JZUNWINDOW_INTERVAL = 200.0;

// Line flags of a post.
enum : int {
    JZUN_LINESTART = 1,
    JZUN_TEXT = 2,
    JZUN_LINEEND = 4,
    JZUN_STARTIFNEWPOSTER = 8,
};

// A posted line waiting in the queue. The poster is kept with its liveness
// serial, so that a freed poster is never reached.
struct t_zunentry {
    t_object *object = nullptr;
    uint64_t serial = 0;
    t_symbol *name = nullptr;   // computed when posted
    std::string text;
    int8_t kind = 0;
    int8_t flags = 0;
};

// A slot of the queue. Its fields belong to the poster that claimed it until
// "full" publishes them, then to the taker until it clears "full". A slot is
// a cache line of its own, so that posters filling neighbouring slots do not
// pass lines between them; its text keeps its buffer from line to line, so
// that a line that fits is copied without an allocation.
struct alignas(64) t_zunslot {
    t_object *object = nullptr;
    uint64_t serial = 0;
    t_symbol *name = nullptr;
    std::string text;
    std::atomic<uint32_t> full{0};       // 1 from publication until taken
    int8_t kind = 0;
    int8_t flags = 0;
};

// The queue: a ring of slots filled by any number of posters and emptied in
// order by one taker at a time. The write index, the count and the overflow
// flag share one word, so that claiming a slot, taking one and the overflow
// rule are each one atomic step on it, as they were one step under a lock.
struct t_zunring {
    alignas(64) std::atomic<uint64_t> state{0};
    std::unique_ptr<t_zunslot[]> slots = std::make_unique<t_zunslot[]>((size_t)JZUNWINDOW_CAPACITY);
    // The taker's alone, on a line of its own.
    alignas(64) int32_t read = 0;
};

// A line drained while the window was closed, kept for the next opening.
struct t_zunkept {
    t_object *object;
    uint64_t serial;
    t_symbol *name;
    std::string text;
    long kind;
};

typedef struct _jzunwindow {
    t_object z_ob;
    t_object *z_viewer;                  // the table box in the patcher, or null
    t_object *z_patcher;                 // the console patcher; null after it was freed
    std::unique_ptr<t_zunring> z_ring;   // the queue of posted lines
    // The line being built, main thread only.
    struct _postrow *z_openrow;          // the row that text ending a line goes to
    std::string z_pending;               // at most JZUNWINDOW_PENDING - 1 bytes
    t_object *z_pendingobject;
    uint64_t z_pendingserial;
    long z_pendingkind;
    t_symbol *z_pendingname;
    // Lines drained while there is no table box (oldest dropped), main thread.
    std::deque<t_zunkept> z_kept;
    long z_keptdropped;
    bool z_keptopen;                     // the last kept line takes the end of a line
    // Waking the main thread.
    struct _qelem *z_displayqelem;       // runs the drain
    struct _sysqelem *z_redrawdrain;     // runs the drain on the redraw queue
    struct _clock *z_wakeclock;          // the wake-up clock
    std::atomic<double> z_nextwakeup;    // earliest time the drain may be woken again
    std::atomic<int32_t> z_wakepending;  // 1 while the wake-up clock is set
    // Settings and the window.
    struct dictionary *z_settings;       // saved column widths, or null
    char z_embedded;                     // told the patcher "imbed" since the window opened
    bool z_sink;                         // receives the console's lines
} t_jzunwindow;

// The console, or null before the first show.
t_jzunwindow *jzunwindow_get(void);
// Makes the console (and its patcher) without showing it; null on failure.
t_jzunwindow *jzunwindow_make(void);
// Takes one line into the queue and wakes the drain, from any thread.
void jzunwindow_post(t_jzunwindow *x, t_object *object, long kind, long flags, const char *text);
// Takes the next entry out of the queue (the drain's step); false when it
// is empty or its next line is still being copied in. overflowed says that
// this entry emptied a queue that had dropped lines. Any thread, one at a
// time; out's text buffer goes to the slot for a later line.
bool jzunwindow_takeentry(t_jzunwindow *x, t_zunentry &out, bool &overflowed);
// The drain (main thread): at most JZUNWINDOW_CAPACITY entries into rows.
void jzunwindow_qfn(t_jzunwindow *x);
// Lines waiting in the queue, those still being copied in counted. Any thread.
long jzunwindow_queued(t_jzunwindow *x);
// The open row is being freed: the console forgets it.
void jzunwindow_rowfreed(struct _postrow *row);
// Makes the console patcher with its table box for the rectangle; false
// when it cannot be made.
bool jzunwindow_makepatcher(t_jzunwindow *x, const t_rect *r);
// The row height for a font: its measured height, truncated, times 1.33,
// truncated.
long jzunwindow_rowheight(t_symbol *name, double size);
// The table box of the console, or null.
struct _zunviewer *jzunwindow_viewer(t_jzunwindow *x);
// Makes the classes' messages of commands and settings (jzunwindow_commands.cpp).
void jzunwindow_addcommands(t_class *c);
// Closing the window (its view going away).
void jzunwindow_patcherview_invis(t_jzunwindow *x, t_object *view);
// "saveto": 0, or an error after it was posted.
t_err jzunwindow_saveto(t_jzunwindow *x, const char *filename, short path);

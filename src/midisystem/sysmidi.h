// The MIDI system: the process-wide "sysmidi" object (bound to "#SM") between
// the patchers' MIDI objects and the driver plug-ins. It loads the drivers,
// keeps the lists of input and output ports, their names, abbreviations and
// channel offsets, replays and writes each driver's settings file, and owns
// the packet ring through which driver threads hand input to the scheduler.
// Main thread unless a declaration says otherwise.
#pragma once

#include "core/kernel/base/types.h"
#include "core/sched/sched.h"

struct _mididriver;

// A port, owned by the MIDI system from sysmidi_createport until
// sysmidi_deletemarked frees it; drivers, MIDI objects and the setup window
// read and write its fields directly, on the main thread.
typedef struct _midiportinfo {
    t_symbol *p_name;               // the driver's name for it; compared by identity
    struct _mididriver *p_driver;   // the driver that made it
    long p_refnum;                  // the driver's own value, shown in listings
    short p_id;                     // unique while the program runs
    short p_abbrev;                 // 0 none, 1..26 the letters a..z
    short p_offset;                 // added to the channel of every message
    char p_enabled;                 // creation flag bit 0
    char p_dynamic;                 // bit 1: made on request at run time
    char p_saved;                   // bit 2: kept in the driver's settings file
    char p_deleteme;                // set just before the port is removed
    long p_data1, p_data2, p_data3; // the driver's own words, 0 at creation
    t_sched_midiparse p_parse;      // the scheduler's dispatch state (input ports)
} t_midiportinfo;

// Creation flags of sysmidi_createport.
ZUN_CONSTANT(long, MIDIPORT_ENABLED, 1);
ZUN_CONSTANT(long, MIDIPORT_DYNAMIC, 2);
ZUN_CONSTANT(long, MIDIPORT_SAVED, 4);

// A driver's send routine: bytes 0..count-1 of b0, b1, b2 to the port. Called
// on the sender's thread.
typedef void (*t_mididriver_send)(struct _mididriver *d, t_midiportinfo *port, long count, long b0, long b1,
                                  long b2);

// The leading fields of every driver object, in this order.
typedef struct _mididriver {
    t_object d_ob;
    t_symbol *d_name;           // settings file name, lookup without letter case
    char d_available;           // set by its "mididriverinfo" method when usable
    t_mididriver_send d_send;   // null: output to its ports is dropped
} t_mididriver;

// ---- Start and end (the scheduler's MIDI start and close).
// Makes the system object and its ring and loads the drivers of the
// "mididrivers" folder (else of the folder holding "hostmidi"); posts "No midi
// driver folder or default driver" when none could be had. Once.
ZUN_EXTERN void sysmidi_init(void);
// Writes every driver's settings file, then sends each driver "stop".
ZUN_EXTERN void sysmidi_stop(void);
// Tries every file of the folder as a driver (the second and third start-up
// steps); the number of drivers added.
ZUN_EXTERN long sysmidi_loadfolder(short path);
// Adds a driver object: "setup", then its settings file is replayed.
ZUN_EXTERN void sysmidi_adddriver(t_mididriver *d);
// The system object, or null before sysmidi_init.
ZUN_EXTERN t_object *sysmidi_getinstance(void);
// 1 when at least one driver is loaded (both names are kept).
ZUN_EXTERN long sysmidi_hasdriver(void);
ZUN_EXTERN long sysmidi_usingdriver(void);
// Sends "openports" to every driver the first time it is called.
ZUN_EXTERN void sysmidi_openports(void);
// Posts the port lists ("input ports", a line per port, "output ports" ...).
ZUN_EXTERN void sysmidi_listinfo(void);

// ---- Ports. is-input nonzero selects the input list, else the output list.
// A new port record appended to its list (see the flags above); the caller
// gives the id, normally sysmidi_uniqueid(). Any thread that a driver uses
// for set-up; the lists lock.
ZUN_EXTERN t_midiportinfo *sysmidi_createport(short id, long refnum, t_symbol *name, t_object *driver,
                                              short isinput, long flags);
// The next port id; ids start at 1 and are never reused.
ZUN_EXTERN short sysmidi_uniqueid(void);
// Removes every port of the list whose delete mark is set: each live MIDI
// object hears "inportdeleted"/"outportdeleted" with the record, which is
// then freed. Queued input of a removed port is dropped.
ZUN_EXTERN void sysmidi_deletemarked(short isinput);
// Calls fn(port, arg) for each port of the list, in order.
ZUN_EXTERN void sysmidi_iterate(method fn, void *arg, short isinput);
// List lengths (1 before the system exists) and channel counts (16 per port;
// 16 before the system exists).
ZUN_EXTERN long sysmidi_numinports(void);
ZUN_EXTERN long sysmidi_numoutports(void);
ZUN_EXTERN long sysmidi_inchans(void);
ZUN_EXTERN long sysmidi_outchans(void);
// Lookups: the first matching port of the list, null (or 0, -1 for
// porttoindex) when none or before the system exists.
ZUN_EXTERN t_midiportinfo *sysmidi_idtoport(short id, short isinput);
ZUN_EXTERN t_midiportinfo *sysmidi_nametoport(t_symbol *name, short isinput);
ZUN_EXTERN t_midiportinfo *sysmidi_indextoport(long index, short isinput);
ZUN_EXTERN t_midiportinfo *sysmidi_data1toport(long data1, short isinput);
ZUN_EXTERN t_midiportinfo *sysmidi_abbrevtoport(short abbrev, short isinput);
ZUN_EXTERN t_midiportinfo *sysmidi_offsettoport(short offset, short isinput);
ZUN_EXTERN t_symbol *sysmidi_indextoname(long index, short isinput);
ZUN_EXTERN short sysmidi_idtooffset(short id, short isinput);
ZUN_EXTERN short sysmidi_abbrevtoid(short abbrev, short isinput);
ZUN_EXTERN long sysmidi_porttoindex(t_midiportinfo *port, short isinput);
// A port given by name: the port of that name, else a single lower-case
// letter as an abbreviation (*found 1, *abbrev set); else the first port's id
// (0 for an empty list) with *found 0.
ZUN_EXTERN short sysmidi_parseport(t_symbol *name, short isinput, short *abbrev, short *found);
// The port pop-up menu of a double-click: a seam until native menus exist;
// answers 0 (no choice), leaving *port alone.
ZUN_EXTERN long sysmidi_inputdialog(t_object *owner, long plain, t_midiportinfo **port);
ZUN_EXTERN long sysmidi_outputdialog(t_object *owner, long plain, t_midiportinfo **port);

// ---- The packet ring (any thread writes, the scheduler's poll reads).
// Appends one packet of a port's input, stamped with time (ms of the
// scheduler's time base) unless onarrival is set. Any number of driver
// threads. A packet that does not fit is counted: system-exclusive data
// longer than a record is split into records, any other oversize packet is
// refused, and a packet that finds the ring full is dropped.
ZUN_EXTERN void sysmidi_enqbigpacket(t_midiportinfo *port, unsigned char *data, double time, long n,
                                     short onarrival);
// Takes one packet: 0 with the port (resolved from its id as the packet
// leaves; packets of deleted ports are skipped), a pointer to its bytes
// inside the ring (valid until the next call), its time and length; -1 when
// there is none, when another thread is writing, or before the system
// exists. One reader at a time: the scheduler's poll.
ZUN_EXTERN long sysmidi_rcvpacket(t_midiportinfo **port, unsigned char **data, double *time, long *n);
// Counts kept by the ring since start: packets delivered to the reader,
// dropped on a full ring (or because their port was deleted), refused as too
// long. Any thread.
typedef struct _sysmidi_ringstats {
    long long s_delivered;
    long long s_dropped;
    long long s_refused;
} t_sysmidi_ringstats;
ZUN_EXTERN void sysmidi_ringstats(t_sysmidi_ringstats *stats);
// Bytes waiting in the ring. Any thread.
ZUN_EXTERN long sysmidi_ringpending(void);
// Longest packet one record holds (with a time); longer system-exclusive
// data is split into records of this size.
ZUN_CONSTANT(long, SYSMIDI_MAXRECORD, 256);
// Hands 1 to 3 bytes to the port's driver on the caller's thread; nothing
// without a system or a driver.
ZUN_EXTERN void sysmidi_sendbytes(t_midiportinfo *port, short count, long b0, long b1, long b2);

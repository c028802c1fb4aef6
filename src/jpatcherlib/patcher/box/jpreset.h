// The preset box "preset": numbered slots that keep snapshots of the states
// of other objects of its patcher and send them back on recall, the preset
// API through which objects record themselves, the slot records, their saved
// form in the box dictionary and in preset files, and the collector that
// takes over the presets of old text patchers ("vpreset").
#pragma once

#include "core/kernel/base/types.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/binbuf.h"
#include "jpatcherlib/patcher/box/jbox.h"


// The most slots storing accepts, and the most that saved data, files, old
// "append" lines and a linked storage may make.
ZUN_CONSTANT(long, JPRESET_MAXSLOTS, 2048);

// Slot states as the box draws them.
enum {
    JPRESET_STATE_CLICKED = 0,
    JPRESET_STATE_CURRENT = 1,
    JPRESET_STATE_STORED = 2,
    JPRESET_STATE_EMPTY = 3
};

// One slot (class "preobj" in "nobox").
typedef struct _preobj {
    t_object p_ob;        // object header
    char p_stored;        // 1 when the slot holds a preset
    char p_oldbyte;       // the second value of an old "append" line; kept only
    t_atomarray *p_data;  // the slot's records, owned; a new slot holds one long 0
} t_preobj;

// The preset box (class "preset" in "box"); the box's object is the box itself.
typedef struct _jpreset {
    t_jbox j_box;                   // box header
    char j_embed;                   // "embed": kept and saved only
    char j_busy;                    // 1 while a recall sends its messages
    char j_storeonrelease;          // 1 after a Shift-click until the release
    char j_showtrack;               // "showtrack"
    char j_converted;               // slots taken over from old data await conversion
    char j_needsresolving;          // slots read from saved data await resolving
    int32_t j_current;              // slot last recalled (0 none)
    int32_t j_clicked;              // slot under a pressed button (0 none)
    int32_t j_hovered;              // slot under the mouse (0 none)
    t_linklist *j_slots;            // slot n at index n - 1
    t_symbol *j_name;               // "name": the file type "read" looks for
    void *j_recalledout;            // outlet 1: number recalled
    void *j_storedout;              // outlet 3: number stored
    void *j_excludeout;             // outlet 2: objects left out
    void *j_includeout;             // outlet 0: objects asked to record
    int32_t j_spacing;              // "spacing"
    int32_t j_bubblesize;           // "bubblesize"
    int32_t j_margin;               // "margin"
    t_jrgba j_bgcolor, j_bordercolor, j_textcolor, j_circlecolor, j_emptycolor;
    t_jrgba j_stored1, j_stored2, j_active1, j_active2, j_clicked1, j_clicked2;
    t_symbol *j_pattrname;          // name of the linked "pattrstorage" box; empty when not linked
    t_object *j_pattr;              // the linked object, or null
    int32_t j_writeonly;            // while "write" runs: the one slot to write, 0 for all
} t_jpreset;

// Old-format collector (class "vpreset" in "nobox"): slots gathered from
// "append" lines until the next preset box takes them.
typedef struct _vpreset {
    t_object v_ob;
    t_linklist *v_slots;
} t_vpreset;

// ---- Class.
// Makes "preset", "preobj" and "vpreset"; a second call does nothing. Main thread.
ZUN_EXTERN void jpreset_initclass(void);

// ---- Messages of the box (main thread).
// Stores slot n (0 the current one); ignored above 2,048, below 0 or while busy.
ZUN_EXTERN void jpreset_store(t_jpreset *x, t_atom_long n);
// Recalls slot n: sends every live recorded object its message.
ZUN_EXTERN void jpreset_execute(t_jpreset *x, t_atom_long n);
// Clears slot n (0 the current one, -1 all); ignored outside -1 to 2,048 or while busy.
ZUN_EXTERN void jpreset_clear(t_jpreset *x, t_atom_long n);
// The state of slot n as drawn (JPRESET_STATE_*).
ZUN_EXTERN long jpreset_getstate(t_jpreset *x, long n);

// ---- Grid and mouse (the box component calls these with its view; the
// point is relative to the box; modifiers 1 Command, 2 Shift, 4 Control,
// 8 Option).
// How many rows and columns of bubbles the view's rectangle of the box holds.
ZUN_EXTERN void jpreset_calcrowsandcolumns(t_jpreset *x, t_object *view, long *rows, long *columns);
// The square of bubble n (from 1) in a grid of that many columns, relative to the box.
ZUN_EXTERN void jpreset_getbubblerect(t_jpreset *x, long columns, long n, t_rect *r);
// The bubble under a point; every point of the box maps to one.
ZUN_EXTERN long jpreset_pt2index(t_jpreset *x, t_object *view, t_pt pt);
// Corner 8, border 2 in "bordercolor", body "bgcolor".
ZUN_EXTERN void jpreset_getdrawparams(t_jpreset *x, t_object *view, t_jboxdrawparams *params);
// Draws the bubbles by their slots' states, the ring round the hovered one
// and its label, through the context the view paints with (nothing outside
// a paint).
ZUN_EXTERN void jpreset_paint(t_jpreset *x, t_object *view);
// The hovered bubble follows the mouse; leaving clears it.
ZUN_EXTERN void jpreset_mousemove(t_jpreset *x, t_object *view, t_pt pt, long modifiers);
ZUN_EXTERN void jpreset_mouseleave(t_jpreset *x, t_object *view, t_pt pt, long modifiers);
// Shift-Option clears, Shift marks the bubble to store on release, a plain
// click recalls a stored slot (sending its number out of outlet 1 first).
ZUN_EXTERN void jpreset_mousedown(t_jpreset *x, t_object *view, t_pt pt, long modifiers);
// Stores a Shift-clicked slot (sending its number out of outlet 3 first).
ZUN_EXTERN void jpreset_mouseup(t_jpreset *x, t_object *view, t_pt pt, long modifiers);

// ---- Slots.
// Slot n (1 and up), or null.
ZUN_EXTERN t_preobj *jpreset_nth(t_jpreset *x, long n);
// Slot n's data, or null.
ZUN_EXTERN t_atomarray *jpreset_nthbuf(t_jpreset *x, long n);
// Appends empty slots up to n; 0, or -1 (posting what was dropped) above 2,048.
ZUN_EXTERN long jpreset_expandto(t_jpreset *x, long n);
// The slots that hold a preset and have data.
ZUN_EXTERN long jpreset_storedcount(t_jpreset *x);

// ---- Records and saved data.
// Turns a recording buffer into records in a new array (the caller frees
// it with sysmem_freeptr); returns their atom count, 0 when none.
ZUN_EXTERN long jpreset_convertbinbuf(t_jpreset *x, t_binbuf *b, long *ac, t_atom **av, long flags);
// Objects to box ids in place, over whole records only.
ZUN_EXTERN void jpreset_tosaveformat(t_jpreset *x, long ac, t_atom *av);
// Box ids back to objects in the slot's data, in place.
ZUN_EXTERN void jpreset_fromsaveformat(t_jpreset *x, t_atomarray *data);
// Writes "pattrstorage" or "preset_data" into the box dictionary d.
ZUN_EXTERN void jpreset_jsave(t_jpreset *x, t_dictionary *d);
// Adds one slot dictionary ("number", "data"); 0, or -1 when it was ignored.
ZUN_EXTERN long jpreset_appendfromdictionary(t_jpreset *x, t_dictionary *d);
// Setter of "preset_data": each atom one slot dictionary.
ZUN_EXTERN t_err jpreset_attr_setpresetdata(t_jpreset *x, void *attr, long ac, t_atom *av);
// Converts old-format slots or resolves box ids, one of the two a call.
ZUN_EXTERN void jpreset_loadbang(t_jpreset *x);
// The deferred work of "read" and "write" (file name, empty for the dialog).
ZUN_EXTERN void jpreset_doread(t_jpreset *x, t_symbol *name, long ac, t_atom *av);
ZUN_EXTERN void jpreset_dowrite(t_jpreset *x, t_symbol *name, long ac, t_atom *av);

// ---- The old-format collector.
// Makes the collector and binds "#X" to it.
ZUN_EXTERN void *vpreset_new(t_atom_long n);
// "append" n f atoms ...: extends slot n with the atoms.
ZUN_EXTERN void vpreset_append(t_vpreset *x, t_symbol *s, long ac, t_atom *av);
ZUN_EXTERN void vpreset_free(t_vpreset *x);

// ---- Preset API: while a store pass records, append one message to the
// recording buffer; at any other time do nothing.
// A message from the type string ('l', 'f', 's', 'o') and the arguments:
// the object, its class name, the message name, then its arguments.
ZUN_EXTERN void preset_store(const char *fmt, ...);
// Records "set" value for the object.
ZUN_EXTERN void preset_set(t_object *obj, t_atom_long value);
// Records "int" value for the object.
ZUN_EXTERN void preset_int(t_object *obj, t_atom_long value);


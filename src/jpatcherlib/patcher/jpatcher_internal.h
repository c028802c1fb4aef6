// Private to the patcher library (patchers, boxes and cords); not offered to
// plug-ins, and may change. The patcher and cord records, the indexes that
// make look-ups by id, name and cord end constant-time, and the helpers the
// library's files share. C++ only.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/qelem.h"
#include "core/sched/sysqelem.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"

struct JPatcherIndex;
struct JNoteQueue;

// The most inlets or outlets a cord may name. A placeholder box grows the
// ports its cords name up to this and no further, and a cord naming a port
// beyond it is refused: a port number read from a file must neither build
// millions of ports nor reach the limits of its integer type.
constexpr long k_jbox_most_ports = 4096;

// The small record of the default box font an old-format file sets.
struct t_oldfont {
    t_symbol *f_name;        // font name; the empty symbol when unset
    short f_number;          // legacy font number; -1 when unset
    double f_size;
    double f_extra;
};

// The patcher record. Fields follow the document's order; the last ones are
// this program's own (indexes, the notification queue, drawing defaults).
struct _jpatcher {
    t_object p_ob;
    void *p_obex;                      // the object's extension table
    t_linklist *p_boxes;               // back to front; owned with its boxes
    t_linklist *p_lines;               // newest first; owned with its cords
    t_linklist *p_views;               // in order of making; the views are not owned
    t_jbox *p_box;                     // holding box, or null
    int32_t p_loadbangserial;
    t_jpatcher *p_nextloadbang;        // link of the load-bang queue
    t_rect p_defrect;                  // window rectangle
    t_symbol *p_title;
    t_symbol *p_name;
    t_symbol *p_filename;
    int32_t p_path;                    // folder of the file; 0 for none
    int32_t p_boxidcounter;            // next number of "obj-%ld"
    t_jrgba p_bgcolor;
    t_object *p_controller;            // edit controller; owned
    t_sysqelem *p_redrawqelem;         // redraw element; owned
    t_dictionary *p_namechanges;       // old id -> new id while pasting, else null
    t_linklist *p_newobjects;          // boxes logged while logging, else null
    t_object *p_parentpatcher;         // "#P" when made
    t_object *p_parentbox;             // "#B" when made
    t_object *p_lastnewobject;
    t_oldfont *p_oldfont;              // owned
    t_jpatchline *p_lastline;          // the cord last made by jpatcher_connectobj
    int32_t p_hidenewobjects;
    int32_t p_oldlinecount;
    t_pt p_pasteoffset;
    t_object *p_vismessages;           // owned
    char p_freeing;                    // 1 while the lists are torn down
    char p_locked;                     // the lock a new view copies
    char p_noedit;
    char p_abstraction;
    char p_cansave;
    char p_bglocked;
    char p_compiled;
    char p_freed;                      // 1 from the start of jpatcher_free
    t_object *p_assoc;
    t_size p_gridsize;
    double p_scale;
    double p_fontscale;
    double p_inlettargetwidth;
    double p_inletscaleratio;
    t_jrgba p_locked_iocolor;
    t_jrgba p_unlocked_iocolor;
    int32_t p_boxanimatetime;
    char p_presentation;
    char p_freebangdone;
    char p_windowflags[2];
    char p_enablehscroll;
    char p_enablevscroll;
    char p_openinpresentation;
    char p_toolbarvisible;
    int32_t p_toolbarheight;
    t_symbol *p_toolbarid;
    t_symbol *p_default_fontname;
    double p_default_fontsize;
    int32_t p_default_fontface;
    t_object *p_tinge;
    t_symbol *p_globalpatchername;
    t_symbol *p_patcherid;             // "pat-" and the number, made when first asked for
    long p_patchernumber;              // the id's number
    t_object *p_collective;
    t_linklist *p_pvars;               // the patcher variables; list owned, items not
    t_symbol *p_defaultfocusbox;
    int32_t p_allowmod;
    t_jrgba p_editing_bgcolor;
    t_jrgba p_default_plcolor;
    char p_gridonopen;
    char p_gridsnaponopen;
    char p_imprint;
    char p_importing;
    char p_fromargs;                   // made from old-format creation arguments
    char p_savingdefault;
    char p_visited;
    int32_t p_nesting;                 // patchers it was made in: 0 at the top
    char p_nestingrefused;             // 1 once a subpatcher too deep was refused in it
    double p_inletinset;
    t_jrgba p_default_sigplcolor;
    t_jrgba p_default_matrixplcolor;
    t_symbol *p_sourcefilename;
    t_linklist *p_obtrusiveerrors;     // null until the first error
    t_object *p_saveview;
    t_jrgba p_edit_framecolor;
    t_rect p_openrect;
    t_linklist *p_boxlisteners;        // null until the first listener
    int32_t p_fileversion;
    uint32_t p_tempmarks;              // the bit plane of the running mark operation
    char p_save_frozen_text;
    char p_bulkupdate;
    t_object *p_dspchain;
    t_linklist *p_dependencies;
    t_object *p_dependencylist;
    double p_zoomfactor;
    double p_devicewidth;
    double p_deviceheight;
    t_object *p_filewatcher;
    uint32_t p_savedundoserial;
    char p_boxdrag;                    // a view drags boxes
    // This program's own.
    t_jboxdrawparams p_boxdrawdefaults;  // what boxes draw with unless they say otherwise
    double p_portcorner;               // corner radius of the ports
    uint32_t p_markplanes;             // bit planes in use by running mark operations
    std::vector<uint32_t> *p_markstack;  // the planes pushed, innermost last
    JPatcherIndex *p_index;            // look-up indexes
    JNoteQueue *p_notes;               // notifications from other threads
    t_qelem *p_noteqelem;              // delivers them on the main thread
    char p_dirty;                      // changed since it was built or last saved
};

// The cord record, its fields in an order that leaves no gaps (a patcher
// holds as many cords as boxes).
struct _jpatchline {
    t_object pl_ob;
    t_jpatcher *pl_patcher;
    t_jbox *pl_box1;                   // source box, or null
    void *pl_outlet;                   // connected (or pending source) outlet
    t_jbox *pl_box2;                   // destination box, or null
    void *pl_inlet;                    // connected (or pending destination) inlet
    int32_t pl_outletnum;
    int32_t pl_inletnum;
    t_object *pl_wiretap;              // watchpoint; owned
    struct t_midpoints *pl_midpoints;  // owned, or null until the first midpoint
    struct t_cordpath *pl_path;        // cached drawing path and its bounds, or null; dropped when the ends change
    void *pl_paintentry;
    void *pl_routedata;
    t_jrgba pl_color;
    char pl_connected;
    char pl_straightstart;
    char pl_straightend;
    char pl_hidden;
    char pl_pulsate;
    char pl_pulsephase;
    char pl_owncolor;
    char pl_probing;
    double pl_straightthresh;
    t_symbol *pl_defpaintmethod;
    // This program's own.
    uint64_t pl_serial;                // order of linking: the cord list is by serial, newest first
    int32_t pl_tempmark;               // the mark of a marking operation over cords
    char pl_indexed;                   // listed in the patcher's cord index
};

// The cached drawing path of a cord with the bounds around it: made when a
// view first draws or asks, so that a cord no view shows holds neither.
struct t_cordpath {
    struct _jpath *c_path;             // owned
    t_rect c_bounds;
};

// The midpoint trail: count, room, then room pairs.
struct t_midpoints {
    int32_t m_count;
    int32_t m_room;
    t_pt m_points[1];
};

// The cords at one box, in no order: the first two held in place (most boxes
// have a cord in and a cord out), any more in a list of their own, so that
// a patcher's cords are filed without an allocation per box.
class BoxCords {
public:
    void add(t_jpatchline *l)
    {
        for (t_jpatchline *&slot : m_first)
            if (!slot) {
                slot = l;
                return;
            }
        if (!m_more)
            m_more = std::make_unique<std::vector<t_jpatchline *>>();
        m_more->push_back(l);
    }
    // Takes out every entry of l.
    void remove(t_jpatchline *l)
    {
        for (t_jpatchline *&slot : m_first)
            if (slot == l)
                slot = nullptr;
        if (m_more)
            m_more->erase(std::remove(m_more->begin(), m_more->end(), l), m_more->end());
    }
    bool empty() const { return !m_first[0] && !m_first[1] && (!m_more || m_more->empty()); }
    std::vector<t_jpatchline *> list() const
    {
        std::vector<t_jpatchline *> out;
        out.reserve(2 + (m_more ? m_more->size() : 0));
        for (t_jpatchline *slot : m_first)
            if (slot)
                out.push_back(slot);
        if (m_more)
            out.insert(out.end(), m_more->begin(), m_more->end());
        return out;
    }

private:
    t_jpatchline *m_first[2] = {nullptr, nullptr};
    std::unique_ptr<std::vector<t_jpatchline *>> m_more;   // past the first two
};

// The cords at each box, in one block of cells probed in line (a box's
// cords are found with one hash and, nearly always, one cell), sized once
// for a document's boxes.
class CordTable {
public:
    size_t size() const { return m_count; }
    // Room for n boxes in all before the block grows.
    void reserve(size_t n);
    // The box's cords, filed empty when it has none yet.
    BoxCords &at(t_jbox *b);
    // The box's cords, or null when none are filed.
    BoxCords *find(t_jbox *b);
    void erase(t_jbox *b);
    void clear();

private:
    struct Cell {
        t_jbox *box = nullptr;   // null: free
        BoxCords cords;
    };
    static constexpr size_t k_none = ~size_t(0);
    size_t home(const t_jbox *b) const;
    size_t cell_of(const t_jbox *b) const;   // k_none when not filed
    void rebuild(size_t cells);
    std::vector<Cell> m_cells;    // a power of two of them, or none
    int m_shift = 64;             // 64 less the bits of the cell count
    size_t m_count = 0;
};

// ---- Indexes (jpatcher_names.cpp). The box list stays the order of record;
// the indexes answer what a walk of it would, and a look-up that finds its
// index entry out of step walks the list instead.
// Box ids are filed by the hash of their text, so that an id read as text
// from a document is found without being made a symbol first; two symbols
// are the same id exactly when they are the same symbol. One block of cells
// probed in line, sized once for a document's boxes: a look-up costs one
// hash and, nearly always, one cell. Boxes that share an id are all kept.
class BoxIdTable {
public:
    size_t size() const { return m_count; }
    // Room for n entries in all before the block grows.
    void reserve(size_t n);
    void insert(t_symbol *id, t_jbox *b);
    // Takes out the box's entry, looked for under its id, or anywhere when
    // its id was changed after it was filed (a freed box is never left in).
    void erase(t_symbol *id, t_jbox *b);
    void clear();
    // The box filed under the id when exactly one is, else null; *entries is
    // 0, 1 or 2 for none, one or more, and *filed the symbol the one box was
    // filed under.
    t_jbox *find(t_symbol *id, int *entries, t_symbol **filed) const;
    t_jbox *find(std::string_view id, int *entries, t_symbol **filed) const;

private:
    struct Cell {
        uint64_t hash;
        t_symbol *id;     // null: never used
        t_jbox *box;      // null with an id: taken out
    };
    static uint64_t hash_of(std::string_view text);
    void grow(size_t cells);
    bool place(const Cell &c);
    template <typename Id> t_jbox *find_any(Id id, uint64_t hash, int *entries, t_symbol **filed) const;
    std::vector<Cell> m_cells;     // a power of two of them, or none
    size_t m_count = 0;            // entries
    size_t m_taken = 0;            // cells ever used since the last rebuild
    bool m_shared = false;         // some id was filed twice since the last rebuild
};

struct JPatcherIndex {
    BoxIdTable ids;                                     // box id -> box
    // The box-name table, keyed by the name's text so that candidates for a
    // free name are tried without interning each one.
    std::unordered_map<std::string_view, std::pair<t_symbol *, t_jbox *>> names;
    std::unordered_map<std::string, long> namehints;          // base -> every "base[k]" below it is taken
    CordTable cords;                                    // box -> cords at either end
    uint64_t cordserial = 0;
};

// Index upkeep (jpatcher_names.cpp).
// Makes room in the indexes for the given numbers of boxes and cords to come
// (a paste), so that they are filed without the tables growing step by step.
void jpatcher_index_reserve(t_jpatcher *x, size_t boxes, size_t cords);
void jpatcher_index_addbox(t_jpatcher *x, t_jbox *b);
void jpatcher_index_removebox(t_jpatcher *x, t_jbox *b);
void jpatcher_index_addcord(t_jpatcher *x, t_jpatchline *l);
void jpatcher_index_removecord(t_jpatcher *x, t_jpatchline *l);
// The box of an id, or of a scripting name, given as the text of the
// symbol: the answer jpatcher_getboxfromid and jpatcher_getnamedbox give for
// the symbol of that text, without interning it.
t_jbox *jpatcher_getboxfromidtext(t_jpatcher *x, std::string_view id);
t_jbox *jpatcher_getnamedboxtext(t_jpatcher *x, std::string_view name);
// The cords at either end of the box, in cord-list order (newest first).
std::vector<t_jpatchline *> jpatcher_cordsofbox(t_jpatcher *x, t_jbox *b);
// The box-name table's upkeep, run by the box notification worker only.
void jpatcher_names_store(t_jpatcher *x, t_symbol *name, t_jbox *b);
void jpatcher_names_remove(t_jpatcher *x, t_symbol *name);
// The base and number of a name made as "base[n]" (n from 1, as "%ld"
// writes it); false for any other name.
bool jpatcher_name_split(const std::string &name, std::string *base, long *n);
// The first free "base[n]": below *hint every one is taken (main thread).
t_symbol *jpatcher_name_firstfree(t_jpatcher *x, const std::string &base, t_jbox *self, bool *own);

// ---- Notifications (jpatcher_notify.cpp).
void jpatcher_notes_new(t_jpatcher *x);
void jpatcher_notes_free(t_jpatcher *x);

// ---- Shared helpers.
// The symbol of a literal text, interned once for the place it is written:
// building a patcher names the same keys thousands of times.
#define JSYM(text)                                   \
    ([]() -> t_symbol * {                            \
        static t_symbol *const interned = gensym(text); \
        return interned;                             \
    }())
// The deepest nesting of subpatchers that is made: building a subpatcher
// takes call frames on the main thread's stack, and a hostile document may
// nest without end. A thousand levels take about two of its eight megabytes.
constexpr long k_jpatcher_maxnesting = 1000;
// The patcher class record (jpatcher_class.cpp).
extern t_class *g_jpatcher_class;
// Live patchers, cords and boxes (for tests and statistics).
long jpatcher_instances(void);
long jpatchline_instances(void);
// Forgets the patcher's id and global name (jpatcher_class.cpp).
void jpatcher_forgetnames(t_jpatcher *x);
// The cord finds its ports again after its box moved; at the destination the
// outlet re-sorts its connections (jpatchline.cpp).
void jpatchline_updateforbox(t_jpatchline *l, t_jbox *moved, bool resort);
// Subpatcher index of an object through its "subpatcher" method, or null.
t_jpatcher *jpatcher_objectsubpatcher(t_object *o, long index);
// "#P" and "#B", the process-wide bindings of what is being built.
t_symbol *jpatcher_sym_poundp(void);
t_symbol *jpatcher_sym_poundb(void);
// True when o is a live patcher (of class "jpatcher").
bool jpatcher_ispatcher(t_object *o);

// A class colour attribute and the host colour it follows inside a host
// device.
struct t_jpatcher_hostcolor {
    const char *attr;
    const char *hostcolor;
};
// Registers the class's colour attributes as following the host's colours,
// through the parameter seam (nothing while it is empty). Class set-up.
void jpatcher_register_hostcolors(t_class *c, std::initializer_list<t_jpatcher_hostcolor> colors);
// The box list as a vector (front of the stacking order last).
std::vector<t_jbox *> jpatcher_boxvector(t_jpatcher *x);
// The cord list as a vector (newest first).
std::vector<t_jpatchline *> jpatcher_linevector(t_jpatcher *x);
// ---- Cord geometry (jpatchline_trail.cpp, jpatchline_path.cpp).
// A new empty midpoint trail with room for that many points, or null.
t_midpoints *jpatchline_newtrail(long room);
// Frees the cached path (the next paint or bounds query rebuilds it).
void jpatchline_droppath(t_jpatchline *l);
// Adds the geometry's attributes and messages to the cord class.
void jpatchline_geometry_addto(t_class *c);
// ---- Cord painting (jpatchline_paint.cpp).
// Adds "paint", "pulsate", the probe messages and "defpaintmethod".
void jpatchline_paint_addto(t_class *c);
// The margin of the cord's bounds round its path: its paint entry's, else 7.
double jpatchline_paintmargin(t_jpatchline *l);
// Ends a running probe ("endprobe"); nothing when none runs.
void jpatchline_endprobe(t_jpatchline *l);
// Adds the moving, sizing and restacking messages to the patcher class
// (jpatcher_geometry.cpp).
void jpatcher_geometry_addmessages(t_class *c);
// Adds "script", "hidden" and "disconnect" (jpatcher_script.cpp).
void jpatcher_script_addmessages(t_class *c);
// Adds the showing, window and view messages (jpatcher_window.cpp).
void jpatcher_window_addmessages(t_class *c);
// Marks this one patcher as saved (not its subpatchers) and tells its views;
// for passes that clean every patcher of a tree once (file/jpatcher_file.cpp).
void jpatcher_cleanone(t_jpatcher *x);
// The factory value of a preference, or the shell's.
bool jpatcher_preference(t_symbol *name, t_atom *value);
double jpatcher_preference_float(const char *name, double factory);
// Converts a font size given by an old file through the font's height ratio.
double jpatcher_convertfontsize(t_symbol *fontname, double size);
// Adds an attribute over the owner's field at offset (an array of size
// elements when size is above 1) to the class.
void jpatcher_class_addattr(t_class *c, const char *name, const char *type, long size, long flags, method get,
                            method set, long offset);
// Attribute getters hand out their values by the caller-storage convention
// (jpatcher_class.cpp); doubles at most four.
t_err jpatcher_give_object(void *o, long *ac, t_atom **av);
t_err jpatcher_give_long(long v, long *ac, t_atom **av);
t_err jpatcher_give_symbol(t_symbol *s, long *ac, t_atom **av);
t_err jpatcher_give_doubles(const double *v, long n, long *ac, t_atom **av);
t_err jpatcher_give_color(const t_jrgba &c, long *ac, t_atom **av);
// The default value of a colour attribute: the object defaults', else the
// attribute's "defaultname"; false when it has neither (jpatcher_class.cpp).
bool jpatcher_defaultcolor(t_jpatcher *x, t_symbol *attrname, t_jrgba *color);
// The process-wide placeholder colour (the patchers' "boguscolor").
extern t_jrgba g_jpatcher_boguscolor;

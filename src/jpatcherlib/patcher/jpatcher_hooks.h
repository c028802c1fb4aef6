// The seams through which patchers, boxes and cords reach the layers that
// stand above them or beside them and come later: windows and views, fonts,
// the shell's preferences and object defaults, the load-bang queue, the
// parameter layer, watchpoints and patcher variables. For the runtime's own
// layers, not offered to plug-ins.
#pragma once

#include "core/kernel/base/sysmem.h"
#include "jpatcherlib/patcher/jpatcher.h"

struct _jpatchline;

// What the object defaults tell their listeners with "defaultvaluechanged".
struct t_jpatcher_defaultchange {
    t_object *c_defaults;     // the defaults object that changed
    long c_oldcount;          // the old default
    t_atom *c_oldvalue;
    t_symbol *c_attrname;     // the attribute
    t_symbol *c_classname;    // the class whose default changed
    long c_newcount;          // the new default
    t_atom *c_newvalue;
    t_symbol *c_entryname;    // the name of the default entry
};

// Each hook may be null; the model then does the least that keeps it sound,
// as noted per hook. Install them before the first patcher is made.
struct t_jpatcher_hooks {
    // ---- Showing a patcher in a window, kept here for the load-bang file
    // until it asks the window seam: null here calls the window seam's
    // patcher_vis (and is null when that is).
    void (*vis)(t_jpatcher *x);

    // ---- Patcher services.
    // Reloads a patcher held in a box (or by an associated object) from its
    // file in place, after the file changed on disk. Null: it keeps its
    // contents until it is loaded again.
    void (*reload)(t_jpatcher *x);

    // ---- Drawing.
    // Encodes an image surface as PNG bytes in a new handle the caller frees;
    // false when it cannot. Null: no preview images (prototypes are saved
    // without one).
    bool (*image_topng)(t_object *surface, t_handle *bytes, long *length);

    // ---- Fonts.
    // The font name registered for a legacy font number, or null. Null: the
    // boxes of old files use Arial.
    t_symbol *(*legacyfont_name)(long number);
    // The ratio of the font's full height to its character height; false when
    // there is no such font. Null: no fonts; sizes are kept as given.
    bool (*font_heightratio)(t_symbol *name, double size, double *ratio);

    // ---- The main-thread tick, kept here for the load-bang pass until it
    // reads the shell seam: null here reads the shell seam's serialno.
    long (*serialno)(void);

    // ---- The load-bang queue.
    // Queues a finished patcher for its load-bang pass. Null: no queue.
    void (*loadbang_enqueue)(t_jpatcher *x);
    // Takes a freed patcher off the queue. Null: no queue.
    void (*loadbang_deleteobject)(t_jpatcher *x);

    // ---- The parameter layer.
    // The parameter hub of the patcher's top patcher (made when create is
    // set), or null. Null: no hub; stored parameters have no effect.
    t_object *(*parameter_get_hub_for_patcher)(t_jpatcher *x, long create);
};

// Installs a full set of hooks; returns the set it replaces. Main thread.
t_jpatcher_hooks jpatcher_hooks_set(const t_jpatcher_hooks &hooks);
// The hooks in force, with the slots kept here for older readers filled
// from the seams that hold them now.
t_jpatcher_hooks jpatcher_hooks(void);

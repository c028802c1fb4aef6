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
    // ---- Windows and views.
    // Shows the patcher in a window. Null: no windows; the patcher runs unseen.
    void (*vis)(t_jpatcher *x);
    // Gives a view the patcher's window rectangle. Null: the view keeps its own.
    void (*view_setrect)(t_object *view, const t_rect *r);
    // The view that shows the patcher's obtrusive errors (visible, in a window
    // frame, found in the patcher or an enclosing one), and the patcher that
    // view shows. Null: no such view; the errors are posted to the console.
    t_object *(*errorview)(t_jpatcher *x, t_jpatcher **shown);
    // Whether the view's window is shown, and the window's rectangle (false
    // when the view gives none); read when a patcher is saved. Null: views
    // are never visible and give no rectangle.
    bool (*view_isvisible)(t_object *view);
    bool (*view_windowrect)(t_object *view, t_rect *r);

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

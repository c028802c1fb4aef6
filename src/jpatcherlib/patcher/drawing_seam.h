// What the patchers ask of the drawing library beside them (which they do
// not use) and of the box views above: PNG bytes of an image surface for
// saved prototypes, the height ratio by which old files' font sizes are
// converted, a box's context menu shown near it, and the context a view is
// painting a box with. The shell's
// start-up installs the table it builds on the drawing library. For the runtime's own layers, not offered to
// plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/geometry.h"

// A box's context menu to show: items in order (ids from 1, "---" a
// separator), its font and its four colours.
struct _jgraphics;

struct t_boxmenu {
    t_symbol *const *items;
    const long *flags;        // JBOX_CONTEXTMENU_TICKED, JBOX_CONTEXTMENU_DISABLED
    long count;
    t_symbol *fontname;       // null: the toolkit's
    double fontsize;
    t_jrgba text, background, highlightedtext, highlightedbackground;
};

struct t_drawing_seam {
    // Encodes an image surface as PNG bytes in a new handle the caller frees;
    // false when it cannot. Null: no preview images (prototypes are saved
    // without one).
    bool (*image_topng)(t_object *surface, t_handle *bytes, long *length);
    // The ratio of the font's full height to its character height; false when
    // there is no such font. Null: no fonts; sizes are kept as given.
    bool (*font_heightratio)(t_symbol *name, double size, double *ratio);
    // Shows the menu near the box in the view and waits for the choice: the
    // id chosen, 0 for none. Null: no menus; nothing is chosen.
    long (*boxmenu_popup)(t_object *box, t_object *view, const t_boxmenu *menu);
    // The drawing context the view is painting with (while one of its boxes
    // paints), else null. Null: no view paints; boxes draw nothing.
    struct _jgraphics *(*view_jgraphics)(t_object *view);
};
inline constexpr const char *k_drawing_seam_slots[] = {"image_topng", "font_heightratio", "boxmenu_popup",
                                                       "view_jgraphics"};
ZUN_SEAM_DECLARE(drawing, t_drawing_seam)

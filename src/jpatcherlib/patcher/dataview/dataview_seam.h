// What table models ask of the layers above them: the table views that show
// a model inside a patcher view (made by the table component library), the
// font panel and the clue window (whose built-in clues the patchers read
// too). A model never touches a toolkit: it speaks
// to its views only through t_jdv_view_ops. For the runtime's own layers, not
// offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "core/kernel/base/types.h"

struct _jdataview;
struct dictionary;

// What a view does for its model. Every call comes on the main thread. A
// null operation does what its comment says.
struct t_jdv_view_ops {
    // A notification of the model (message, data); null: ignored.
    void (*notify)(void *view, struct _jdataview *dv, t_symbol *msg, void *data);
    // The view is shown in, or withdrawn from, the patcher view; null: nothing.
    void (*patchervis)(void *view, t_object *pv);
    void (*patcherinvis)(void *view, t_object *pv);
    // The patcher view the view is shown in; null: none.
    t_object *(*patcherview)(void *view);
    // The model's low-priority set-up call after the view was made; null: nothing.
    void (*deferredinit)(void *view);
    // The model is freed: the view must not reach it again; null: nothing.
    void (*modelgone)(void *view);
    // Selection: the count, new null-terminated arrays of all and of the
    // selected rows in display order (freed by the model's caller), select
    // all or none, select one row alone and scroll to it; null: 0, null, nothing.
    long (*selectedrowcount)(void *view);
    void **(*allrows)(void *view);
    void **(*selectedrows)(void *view);
    void (*selectall)(void *view);
    void (*selectnone)(void *view);
    void (*selectrow)(void *view, long rowpos);
    // Scrolls to show the cell; null: nothing.
    void (*showcell)(void *view, long rowpos, long colid);
    // The header: the column id at a display position (-1 none), the sort
    // column id (0 none), and each header column's name -> width (0 hidden)
    // appended to d in header order; null: -1, 0, nothing.
    long (*nthcolumnid)(void *view, long pos);
    long (*sortcolumnid)(void *view);
    void (*appendcolumninfo)(void *view, struct dictionary *d);
    // A scroll bar (vertical non-zero: the vertical one): its values (0, or
    // -1 without the bar), its range, its visibility; null: -1, nothing, nothing.
    long (*getscrollvalues)(void *view, long vertical, double *min, double *max, double *start, double *size);
    void (*setscrollvalues)(void *view, long vertical, double start, double size);
    void (*setscrollvisible)(void *view, long vertical, long horizontal);
    // The open cell editor: whether one is open (justfocused) or has selected
    // text, and its clipboard commands (0 clear, 1 cut, 2 copy, 3 paste); null: 0, nothing.
    long (*celltextselected)(void *view, long justfocused);
    void (*celledit)(void *view, long command);
    // What the patcher view holds in the client's box for the view (its
    // "setcontainedcomponent"); null: the view record itself.
    void *(*component)(void *view);
};

// A view as the model keeps it: its operations first.
struct t_jdv_view {
    const t_jdv_view_ops *ops;
};

struct t_dataview_seam {
    // A new view of the model for the patcher view (owned by that patcher
    // view), or null. Null: models are never shown.
    t_jdv_view *(*makeview)(struct _jdataview *dv, t_object *pv);
};
inline constexpr const char *k_dataview_seam_slots[] = {"makeview"};
ZUN_SEAM_DECLARE(dataview, t_dataview_seam)

struct t_fontpanel_seam {
    // Sends the font panel "set" with the client's font target, then "show"
    // when show is non-zero. Null: no font panel.
    void (*settarget)(long argc, t_atom *argv, t_object *target, long show);
};
inline constexpr const char *k_fontpanel_seam_slots[] = {"settarget"};
ZUN_SEAM_DECLARE(fontpanel, t_fontpanel_seam)

struct t_cluewindow_seam {
    // Shows the clue message found under the category and key. Null: nothing shown.
    void (*showmessage)(t_symbol *category, t_symbol *key);
    // Shows a headline and a text (in user-text colours when usertext is set). Null: nothing shown.
    void (*showtext)(t_symbol *headline, t_symbol *text, long usertext);
    // Clears the clue window. Null: nothing shown.
    void (*clear)(void);
    // The heading and text of the built-in clue of a class's element, from
    // the clues file; the outputs stay as they were when there is none.
    // Null: there are no built-in clues.
    void (*getmessage)(t_symbol *classname, t_symbol *element, t_symbol **heading, t_symbol **text);
    // The clue filed under the category and key: true with its text and its
    // own headline (either may be the empty symbol). Null: there are no clue
    // texts; false.
    bool (*lookup)(t_symbol *category, t_symbol *key, t_symbol **text, t_symbol **headline);
};
inline constexpr const char *k_cluewindow_seam_slots[] = {"showmessage", "showtext", "clear", "getmessage", "lookup"};
ZUN_SEAM_DECLARE(cluewindow, t_cluewindow_seam)

// The console's table box: a box of class "zunviewer" (in "box") placed
// alone in the console patcher, which owns a table model and answers it as
// its client: rows are postrow records coloured by kind, in the columns
// "#" (hidden at first), "Object" and "Message". New rows reach the model in
// batches of 128, each with one scroll to its last row. One box at a time
// is the current viewer. Main thread. C++ only.
#pragma once

#include <vector>

#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/dataview/jdataview.h"
#include "jpatcherlib/views/console/postrow.h"

// Rows handed to the model at once.
constexpr long ZUNVIEWER_BATCH = 128;

typedef struct _zunviewer {
    t_jbox z_box;
    t_jdataview *z_dv;                  // the table model; owned ("dv")
    t_jrgba z_brgba;                    // even post rows
    t_jrgba z_frgba;                    // odd post rows
    t_jrgba z_frgba2;                   // selection
    t_jrgba z_frgba3;                   // error rows
    t_jrgba z_frgba4;                   // warning rows
    t_jrgba z_frgba5;                   // internal-error rows
    double z_rowheight;                 // "rowheight", pixels
    double z_darken;                    // odd coloured rows are divided by 1 + this
    std::vector<t_postrow *> z_rows;    // every row in order of arrival; owned
    std::vector<t_postrow *> z_batch;   // rows waiting for the model
} t_zunviewer;

// Makes the classes "zunviewer" and "postrow"; later calls do nothing.
void zunviewer_initclass(void);
// The current viewer, or null.
t_zunviewer *zunviewer_current(void);

// A new row for the viewer (null: the current one): with a viewer it takes
// the next order number, joins the row list and the batch (flushed at 128);
// without one it is not shown and is freed at once (null is returned).
t_postrow *zunviewer_addrow(t_zunviewer *x, t_object *object, t_symbol *name, const char *text, long kind);
// Flushes the batch, then adds the text to the row and redraws it.
void zunviewer_appendtorow(t_zunviewer *x, t_postrow *row, const char *text);
// Hands the waiting rows to the model when 128 wait or force is set, and
// scrolls to the last of them.
void zunviewer_flushrows(t_zunviewer *x, long force);

// The selected rows leave the row list and the model, and are freed.
void zunviewer_deleterows(t_zunviewer *x, void **rows);
// Every row leaves the model and is freed.
void zunviewer_clearall(t_zunviewer *x);
// The rows of the model in display order, as a new null-terminated array
// the caller frees (sysmem_freeptr); null when there is none.
void **zunviewer_displayrows(t_zunviewer *x);
// Sets the font name (null: unchanged), size (0 or below: unchanged) and
// row height of the box and its table.
void zunviewer_setfont(t_zunviewer *x, t_symbol *name, double size, long rowheight);

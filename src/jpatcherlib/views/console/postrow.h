// The console's rows: one record of class "postrow" (in "nobox") for each
// line the console shows, keeping who posted it (as a weak reference: the
// liveness registry tells whether the poster still lives), the name shown
// for the poster, the text, its kind and its order number. The console's
// drain makes them on the main thread; the table box owns them. C++ only.
#pragma once

#include <cstdint>
#include <string>

#include "core/kernel/base/types.h"

typedef struct _postrow {
    t_object p_ob;
    t_object *p_viewer;        // the table box it was made for, or null
    t_object *p_object;        // the poster, or null; reached only through p_serial
    uint64_t p_serial;         // the poster's liveness serial (0: none)
    t_symbol *p_name;          // shown in the Object column
    std::string p_text;        // the line, whole
    long p_kind;               // 0 post, 1 error, 2 warning, 3 internal error
    long p_order;              // position in the viewer's row list when added
} t_postrow;

// Makes the class "postrow"; later calls do nothing.
void postrow_initclass(void);
// A new row (freed with object_free); its order is a process-wide count
// until the table box gives it its own.
t_postrow *postrow_new(t_object *viewer, t_object *object, t_symbol *name, const char *text, long kind);
// The name the console shows for a poster: the empty symbol for none (or a
// freed one), its non-empty answer to "postname", else its class name, with
// "jpatcher" shown as "patcher". Any thread.
t_symbol *postrow_refname(t_object *object);
// Adds text to the row's text after one blank.
void postrow_append(t_postrow *row, const char *text);
// Forgets the poster.
void postrow_invalidate(t_postrow *row);
// The poster while it still lives, else null.
t_object *postrow_object(t_postrow *row);

// Whether the row was made with a poster (which may have been freed since).
inline bool postrow_hasobject(const t_postrow *row)
{
    return row && row->p_object;
}

// The longest start of text, at most max bytes, that ends on a UTF-8
// character boundary.
size_t postrow_utf8_cut(const char *text, size_t length, size_t max);

// Pictures of old-format patcher files: an object of the class "picture"
// (in "nobox") holds the picture's 32-bit words; the file's "#K replace" and
// "#K set" lines fill them. Objects that show pictures ask it
// "getpictdata" (the words and their count) or "getpictsurface" (an image
// surface, made by the layer that draws old pictures through its hook).
//
// Made, filled and freed on the main thread.
#pragma once

#include "core/kernel/base/types.h"

// Most words a picture may hold (a size read from a file is checked against it).
ZUN_CONSTANT(long, PICTURE_MAX_WORDS, 1L << 24);

struct picture {
    t_object p_ob;
    uint32_t *p_words;   // owned; in the machine's order once the last word is set
    long p_count;
};
typedef struct picture t_picture;

// Makes the class "picture" in "nobox"; later calls do nothing. Main thread.
ZUN_EXTERN void picture_initclass(void);
// The creation table's constructor: a picture without words, bound to "#K"
// (until it is freed or another picture is made). Null when memory ran short.
ZUN_EXTERN void *qpicture_new(t_symbol *s, long argc, t_atom *argv);

// Makes an image surface of a picture's words (the caller owns it), or null.
typedef void *(*t_picture_surfacehook)(const uint32_t *words, long count);
// Installs the hook behind "getpictsurface" (null: none, and pictures give
// no surface); returns the one it replaces. Main thread.
ZUN_EXTERN t_picture_surfacehook picture_set_surfacehook(t_picture_surfacehook fn);

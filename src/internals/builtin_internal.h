// Not offered to plug-ins and may change: what the built-in classes share,
// the size of hint-text buffers, construction errors of the box being made,
// and the small conversions their messages apply over and over.
#pragma once

#include <cstdarg>
#include <cstring>

#include "core/kernel/base/post.h"
#include "core/kernel/base/types.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/messages/atom_runtime.h"

// Bytes of the buffer an "assist" call writes its hint text into.
constexpr long ASSIST_STRING_MAX = 512;

// The kinds an "assist" call asks for (its third argument).
constexpr long ASSIST_KIND_INLET = 1;
constexpr long ASSIST_KIND_OUTLET = 2;

// Writes a hint text into an "assist" buffer, cut to fit.
void builtin_assist(char *s, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// The box whose object is being made (the object bound to "#B"), or null.
t_object *builtin_newbox(void);
// Posts a construction error as an error of the box being made.
void builtin_box_error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// The console's errors for the objects that listen for them (the builtins
// seam's error_tell): each subscriber is sent "error" with the text's atoms,
// the poster's name first. Any thread.
void error_tell(t_object *x, const char *text);

// The object's name on the console: its answer to "postname" when it has
// one that is not empty, else its class name.
t_symbol *builtin_postname(t_object *x);

// An atom's number as a long: a float truncated toward zero, anything but a
// number 0.
inline t_atom_long builtin_atomlong(const t_atom *a)
{
    if (a->a_type == ATOMTYPE_LONG)
        return a->a_w.w_long;
    if (a->a_type == ATOMTYPE_FLOAT)
        return float_to_long(a->a_w.w_float);
    return 0;
}

// An atom's number as a float: a long converted, anything but a number 0.
inline float builtin_atomfloat(const t_atom *a)
{
    if (a->a_type == ATOMTYPE_FLOAT)
        return a->a_w.w_float;
    if (a->a_type == ATOMTYPE_LONG)
        return (float)a->a_w.w_long;
    return 0.0f;
}

// True for a long or a float atom.
inline bool builtin_isnumber(const t_atom *a)
{
    return a->a_type == ATOMTYPE_LONG || a->a_type == ATOMTYPE_FLOAT;
}

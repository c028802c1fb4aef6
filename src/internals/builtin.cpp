// What the built-in classes share: hint texts written into "assist" buffers,
// construction errors reported as the box being made, and the console name
// of an object; what the built-in objects answer the libraries below them.
#include "internals/builtin_internal.h"
#include "internals/builtin_runtime.h"

#include <cstdio>

#include "core/kernel/base/strings.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "internals/patching/patching_internal.h"
#include "internals/timing/timing.h"
#include "internals/timing/timing_internal.h"

void builtin_assist(char *s, const char *fmt, ...)
{
    if (!s)
        return;
    va_list args;
    va_start(args, fmt);
    vsnprintf(s, ASSIST_STRING_MAX, fmt, args);
    va_end(args);
}

t_object *builtin_newbox(void)
{
    static t_symbol *const pound_b = gensym("#B");
    return pound_b->s_thing;
}

void builtin_box_error(const char *fmt, ...)
{
    char text[2048];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    object_error(builtin_newbox(), "%s", text);
}

t_symbol *builtin_postname(t_object *x)
{
    static t_symbol *const postname = gensym("postname");
    t_symbol *name = nullptr;
    if (method fn = zgetfn(x, postname))
        ((void (*)(t_object *, t_symbol **))fn)(x, &name);
    if (name && name->s_name[0])
        return name;
    return object_classname(x);
}

const t_builtins_seam *builtin_builtins_answers(void)
{
    static const t_builtins_seam table = {error_tell,      setclock_is,      setclock_fdelay,
                                          setclock_unset,  pvar_connectsym,  pvar_disconnectsym};
    return &table;
}

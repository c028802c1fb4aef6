// What the libraries below the built-in objects ask of them: the "error"
// objects that listen for errors, the "setclock" objects that take clocks
// into their own time base, and the patcher-variable objects told of box
// names. The built-in objects answer once their classes are made. For the
// runtime's own layers, not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "core/kernel/base/types.h"

struct _clock;

struct t_builtins_seam {
    // ---- Error listeners (the kernel's console).
    // Hands every error's object and text to the objects that listen for
    // errors. Null: no object listens.
    void (*error_tell)(t_object *x, const char *text);

    // ---- Setclock objects (the scheduler's clocks and time values).
    // True when the object is a live setclock object. Null: there are none.
    bool (*is_setclock)(t_object *x);
    // Sets the clock on the setclock's time plus the delay. Null:
    // clock_fdelay on the clock's own scheduler.
    void (*setclock_fdelay)(t_object *setclock, struct _clock *c, double delay);
    // Takes the clock back from the setclock holding it. Null: the clock is
    // marked unset where it stands.
    void (*setclock_unset)(t_object *setclock, struct _clock *c);

    // ---- Patcher variables (the patchers).
    // Tells one patcher-variable object that a box got or lost the name.
    // Null: no patcher variables.
    void (*pvar_connectsym)(t_object *pvar, t_symbol *name);
    void (*pvar_disconnectsym)(t_object *pvar, t_symbol *name);
};
inline constexpr const char *k_builtins_seam_slots[] = {
    "error_tell", "is_setclock", "setclock_fdelay", "setclock_unset", "pvar_connectsym", "pvar_disconnectsym",
};
ZUN_SEAM_DECLARE(builtins, t_builtins_seam)

// The debug-counter registry: one object of class "zundebug" whose "atom"
// attributes hold diagnostic counters, set by the patcher, box, view and
// dictionary code while its "enabledebug" attribute is on. Nothing in the
// system makes the registry, so unless a developer does, every call answers
// that it is off and does nothing. Main thread.
#pragma once

#include "core/kernel/base/types.h"

// The registry (class "zundebug", "nobox").
struct _zundebug {
    t_object z_ob;
    void *z_obex;
    t_atom_long z_enabledebug;   // attribute "enabledebug": 0 at creation
};
typedef struct _zundebug t_zundebug;

// Makes the class with its "enabledebug" attribute and files it in "nobox".
ZUN_EXTERN void zundebug_initclass(void);
// The constructor: makes the class when needed, then the registry,
// registered in "nobox" and bound to the symbol "zundebug".
ZUN_EXTERN t_zundebug *zundebug_new(void);
// The class's free method: does nothing.
ZUN_EXTERN void zundebug_free(t_zundebug *x);
// The registry's "enabledebug", or 0 without a registry.
ZUN_EXTERN long zundebug_isenabled(void);
// Sets the counter (an "atom" attribute of the registry, added on first
// use) to the atoms: 0, -1 without the class, without a registry (after
// trying to make one) or while not enabled, or the error of adding the
// attribute.
ZUN_EXTERN t_err zundebug_setatoms(t_symbol *name, long ac, t_atom *av);
// Sets the counter to atoms built from the format and values (as
// atom_setformat); 0 without the class or registry or while not enabled.
ZUN_EXTERN long zundebug_setformat(t_symbol *name, const char *fmt, ...);
// Sets the counter to the atoms parsed from the text; 0 as above.
ZUN_EXTERN long zundebug_setparse(t_symbol *name, const char *text);

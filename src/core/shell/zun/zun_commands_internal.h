// The zun object's one-off commands, as its files share them: the handlers
// (each takes the zun object first and returns 0) and the calls that bind
// them to the class. Not offered to plug-ins; it may change. C++ only.
#pragma once

#include <cstddef>

#include "core/kernel/base/types.h"
#include "core/shell/zun/zun.h"

// ---- Patchers by name (zun_patchers.cpp).
long zun_openfile(t_zun *x, t_symbol *name, t_symbol *file);
long zun_openfilefront(t_zun *x, t_symbol *name, t_symbol *file);
// The kernel's notice to an attached client: "free" of a front patcher
// removes its entry.
t_err zun_notify(t_zun *x, t_symbol *s, t_symbol *msg, void *sender, void *data);
long zun_tinge(t_zun *x, t_symbol *s, long ac, t_atom *av);
// Unbinds the name at once; the patcher is freed from the low-priority queue.
long zun_closefile(t_zun *x, t_symbol *name);
long zun_savefile(t_zun *x, t_symbol *name);
long zun_savefileas(t_zun *x, t_symbol *name, t_symbol *file);
long zun_exportimage(t_zun *x, t_symbol *s, long ac, t_atom *av);
void zun_patchers_addmethods(t_class *c);

// ---- Diagnostics and jargon (zun_diagnostics.cpp).
void zun_diagnostics_addmethods(t_class *c);
// Frees the jargon dictionary ("killjargon").
long zun_killjargon(t_zun *x);

// ---- The browser and reference pages (zun_launch.cpp).
void zun_launch_addmethods(t_class *c);

// ---- Device files (zun_aznd.cpp).
long zun_makeaznd(t_zun *x, t_symbol *s, long ac, t_atom *av);

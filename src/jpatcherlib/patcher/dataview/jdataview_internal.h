// What the table model's files share: the notification and message names,
// the views, and asking the client. Not offered to plug-ins; may change.
#pragma once

#include <vector>

#include "jpatcherlib/patcher/dataview/dataview_seam.h"
#include "jpatcherlib/patcher/dataview/jdataview.h"

// The names the model sends and asks by, made once.
struct t_jdv_syms {
#define JDV_SYM(var, text) t_symbol *var;
#include "jpatcherlib/patcher/dataview/jdataview_syms.inc"
#undef JDV_SYM
};
// The names, made on first use. Any thread after the model's class set-up.
const t_jdv_syms &jdv_syms(void);

// The views in list order (a copy, so that a view may leave during a call).
std::vector<t_jdv_view *> jdv_views(t_jdataview *dv);
// The first view, or null.
t_jdv_view *jdv_firstview(t_jdataview *dv);
// True when the client exists and binds the message.
bool jdv_client_has(t_jdataview *dv, t_symbol *msg);
// Makes the "jcolumn" class; later calls do nothing.
void jcolumn_initclass(void);
// A new column of the model with the next id.
t_jcolumn *jcolumn_new(void);
// Frees the type-ahead cache, when there is one.
void jdv_navcache_free(t_jdataview *dv);

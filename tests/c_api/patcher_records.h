// The public records of the patcher library (the box header that box
// classes written in C embed first in their own records, and the geometry
// and colour records of the accessors, and the parameter layer's notify
// record) whose layout C and C++ must agree on.
#ifndef C_API_PATCHER_RECORDS_H
#define C_API_PATCHER_RECORDS_H

#define C_API_PATCHER_RECORDS(X) X(t_rect) X(t_pt) X(t_size) X(t_jrgba) X(t_jbox) X(t_jboxdrawparams) X(t_jbox_contextmenu_tables) X(t_juibogus) X(t_jpatcher_defaultchange) X(t_indexmap) X(t_indexmap_entry) X(t_jcolumn) X(t_jdataview) X(t_celldesc) X(t_privatesortrec) X(t_parameter_notify_data)

#endif

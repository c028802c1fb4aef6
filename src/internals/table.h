// Table entries: reach the named tables of 32-bit longs kept by objects of
// the class "tabledata" (a class outside this program) through the object
// bound to the table's name. Expressions read and write tables through them;
// plug-ins get them too. Any thread may call them; the table object must not
// be freed meanwhile.
#pragma once

#include "core/kernel/base/types.h"

// When the name's bound object is a "tabledata": asks it "gettabhandle"
// (storing the handle of its elements at *hp) and "getsize" (storing the
// element count at *sp), and returns 0; otherwise -1, nothing stored. The
// table keeps the elements.
ZUN_EXTERN long table_get(t_symbol *s, t_atom_long ***hp, long *sp);
// Sends the name's bound "tabledata" the notification "modified" and returns
// 0; -1 when the name is bound to no such object.
ZUN_EXTERN long table_dirty(t_symbol *s);

// What the views ask of drag objects beyond the plug-in calls: the offered
// actions for the hint, the start class, and the end of the toolkit's drag.
// For the runtime's own layers, not offered to plug-ins; may change. C++
// only.
#pragma once

#include "jpatcherlib/patcher/drag/jdrag.h"

// The classes "jdrag" (in "nobox"), "dragitem" and "dropaction"; once.
void jdrag_initclass(void);
// The number of offered actions, and the description of the one at the
// index (null past the end).
long jdrag_actioncount(t_jdrag *d);
const char *jdrag_actiondescription(t_jdrag *d, long index);
// The component of the first item: its component function's answer, or
// null.
void *jdrag_itemcomponent(t_jdrag *d, long index);
// The component the drag was started from, kept for the drag's image.
void jdrag_setsource(t_jdrag *d, void *component);
void *jdrag_getsource(t_jdrag *d);
// The toolkit's drag of the drag ended (dropped or cancelled): the drag is
// freed, or after the drop that uses it when one does (a drop's menu runs a
// loop in which the toolkit may end the drag).
void jdrag_release(t_jdrag *d);
// The number of drags that live (for tests).
long jdrag_livecount(void);

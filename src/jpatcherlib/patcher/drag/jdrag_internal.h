// The drag records that the drag files share. Not offered to plug-ins; may
// change. Main thread.
#pragma once

#include <string>

#include "core/kernel/containers/linklist.h"
#include "core/kernel/objects/object.h"
#include "jpatcherlib/patcher/drag/jdrag.h"

struct _jdrag {
    t_object d_ob;
    t_linklist *d_items;        // drag items, owned
    t_linklist *d_actions;      // drop actions, owned; replaced for each target asked
    void *d_source;             // the component a drag started here is dragged from, or null
    int32_t d_globalx, d_globaly;   // the drop point on the screen
    int32_t d_dropx, d_dropy;       // the drop point in the target's coordinates
    long d_select;              // 1 when the boxes the drop makes are to be selected
    struct _jbox *d_anchor;     // the box the next created box is placed beside, or null
    long d_inuse;               // drops being performed with it
    long d_released;            // its toolkit drag ended while a drop used it
};

// One dragged object.
struct t_dragitem {
    t_object i_ob;
    t_object *i_object;              // not owned
    t_jdrag_componentfn i_component; // may be null
};

// One offered action.
struct t_dropaction {
    t_object a_ob;
    t_jdrag *a_drag;
    char *a_description;   // owned copy
    t_symbol *a_message;
    t_object *a_offerer;
    void *a_data;
};

// The action at the index, or null.
t_dropaction *jdrag_action(t_jdrag *d, long index);

// The name as one token of message text, so that a box reads it back as
// one symbol: as it is when it reads back so (and does not start with "@",
// which an object box takes for an attribute), else in double quotes with
// inner quotes and backslashes escaped; with always, quoted in every case.
std::string drag_quotedname(const char *name, bool always);

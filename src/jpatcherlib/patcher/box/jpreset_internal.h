// What the preset box's files share: walking slot records with every length
// and leading type checked. Not offered to plug-ins; may change.
#pragma once

#include "jpatcherlib/patcher/box/jpreset.h"

// The record's leading atoms in memory (an object) or in saved form (a box id).
enum class PresetForm { memory, saved };

// Calls fn(start, length) for each record of av in order. The walk stops at
// the first record whose length is not a positive long inside the data, or
// whose object, class and message positions have the wrong types; returns
// the atoms walked.
template <typename Fn>
long jpreset_walkrecords(long ac, const t_atom *av, PresetForm form, Fn fn)
{
    long i = 0;
    while (i < ac) {
        const t_atom *r = av + i;
        if (r->a_type != ATOMTYPE_LONG || r->a_w.w_long <= 0 || r->a_w.w_long > ac - i)
            break;
        long length = r->a_w.w_long;
        short object_type = form == PresetForm::memory ? ATOMTYPE_OBJECT : ATOMTYPE_SYMBOL;
        if ((length > 1 && r[1].a_type != object_type) || (length > 2 && r[2].a_type != ATOMTYPE_SYMBOL) ||
            (length > 3 && r[3].a_type != ATOMTYPE_SYMBOL))
            break;
        fn(i, length);
        i += length;
    }
    return i;
}

// Registers each colour attribute of the class as following its host
// colour, through the parameter seam (jpreset_initclass calls it).
void jpreset_register_hostcolors(t_class *c);
// The slot list's slot class (made by jpreset_initclass).
t_preobj *preobj_new(void);
// Makes the classes "preobj" and "vpreset" (jpreset_data.cpp).
void jpreset_data_initclasses(void);
// Frees a slot list with its slots.
void jpreset_freeslots(t_linklist *slots);
// Converts the old-format slots (jpreset_data.cpp).
void jpreset_convert(t_jpreset *x);
// Resolves box ids in every stored slot (jpreset_data.cpp).
void jpreset_reformat(t_jpreset *x);
// Runs "loadbang" while slots await conversion or resolving.
void jpreset_settle(t_jpreset *x);
// The collector bound to "#X", taken over by a new preset box; null when none.
t_linklist *vpreset_takeover(void);

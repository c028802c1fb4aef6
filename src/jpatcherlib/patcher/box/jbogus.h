// Placeholder classes: "juibogus" stands in for a box whose class could not
// be made and keeps every attribute of its box dictionary, so that saving
// writes back what was loaded; "jbogus" sits inside an object box whose text
// names a missing class and ignores every message. A placeholder grows the
// ports that its cords need. Main thread.
#pragma once

#include "jpatcherlib/patcher/box/jbox.h"

struct dictionary;

// The "juibogus" record: a box and the missing class's name.
struct _juibogus {
    t_jbox u_box;
    t_symbol *u_realclass;   // attribute "realclass"
};
typedef struct _juibogus t_juibogus;

// Makes the classes "jbogus" and "juibogus" in "box"; later calls do nothing.
ZUN_EXTERN void jbogus_initclass(void);
// Adds inlets (outlets) to the placeholder's object until inlet (outlet)
// index exists; refreshes the box's ports; returns that port, or null (also
// for an index of 4096 or more).
ZUN_EXTERN void *jbogus_makeinlet(t_jbox *b, long index);
ZUN_EXTERN void *jbogus_makeoutlet(t_jbox *b, long index);
// Adds every entry of the dictionary that is not yet an attribute of the
// object (except "arguments" and "#P") as an attribute of its own, saved and
// marked "bogus", holding the entry's value.
ZUN_EXTERN void object_addattrs_fromdictionary(t_object *x, struct dictionary *d);
// The "juibogus" box's "paint": a grey frame, hatched in the placeholder
// colour, labelled "(realclass)" at the largest size from 24 to 10 that fits
// (none when none does). Draws with the view's context (jbogus_paint.cpp).
ZUN_EXTERN void juibogus_paint(t_juibogus *x, t_object *view);
// The "jbogus" object's help name into text (256 bytes): the help-name
// table's entry for the first word of its box's text, or the word; "jbogus"
// without a box or text field.
ZUN_EXTERN void jbogus_helpname(t_object *x, char *text);

// A box written into its box dictionary: its class, texts and names, the
// box and class attributes marked to be saved (left out at their default
// unless the patcher's "imprint" is on), frozen attributes with the values
// they were frozen at, instance attributes, what a placeholder keeps, and
// saved attribute-attributes; then the class's own "jsave". Loading reads
// all of it back (jbox_new). Main thread.
#pragma once

#include "jpatcherlib/patcher/box/jbox.h"

struct dictionary;

// Writes the box into d (message "appendtodictionary"), keys in this order:
// "zunclass", "hint", "annotation", "varname", "prototypename", "text",
// "linecount", "presentation_linecount", the attributes, then what the
// class's "jsave" adds.
ZUN_EXTERN void jbox_appendtodictionary(t_jbox *b, struct dictionary *d);
// The attribute part: class attributes (box attributes first, in the order
// the box declares them, then the class's own by name), "instance_attributes",
// a placeholder's kept values, "frozen_box_attributes", parameters.
ZUN_EXTERN void jbox_appendattributes(t_jbox *b, struct dictionary *d);
// 1 when the attribute's value equals its default: the object defaults
// decide for an attribute with a "defaultname", else its "default"
// attribute-attribute; 0 otherwise (also for no such attribute).
ZUN_EXTERN long jbox_isdefaultattribute(t_jbox *b, t_symbol *name);
// For an object with a "valueof" attribute: "valueof" (its frozen value when
// frozen) when saved, then the saved attribute-attributes.
ZUN_EXTERN void jbox_appendparameters(t_jbox *b, struct dictionary *d);
// "saved_attribute_attributes": for each attribute of the object marked
// "attr_attr_save", its own attribute-attributes marked "save".
ZUN_EXTERN void jbox_appendattrattributes(t_jbox *b, struct dictionary *d);
// Under key, a dictionary of the values of the object's attributes that
// carry the attribute-attribute flagname (frozen values with frozen set);
// nothing when none does. One value is stored as an atom unless the
// attribute is an array.
ZUN_EXTERN void jbox_appendobjectattributes(t_object *o, struct dictionary *d, t_symbol *flagname, long frozen,
                                            t_symbol *key);

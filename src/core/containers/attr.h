// Attribute objects: named, typed properties whose value lives in storage of
// their own ("attribute"), in one field of the owner ("attr_offset") or in an
// array of fields of the owner ("attr_offset_array"), with their filters.
#pragma once

#include "core/base/types.h"

// Attribute flags.
enum : long {
    ATTRFLAG_NOGET = 0x1,          // "canget" answers 0; the value cannot be read
    ATTRFLAG_NOSET = 0x2,          // "canset" answers 0; the value cannot be written
    ATTRFLAG_USER_NOGET = 0x100,   // not offered to the user ("usercanget" 0)
    ATTRFLAG_USER_NOSET = 0x200,   // users may not set it ("usercanset" 0)
    ATTRFLAG_GET_41 = 0x10000,
    ATTRFLAG_GET_42 = 0x20000,
    ATTRFLAG_GET_43 = 0x40000,
    ATTRFLAG_GET_44 = 0x80000,
    ATTRFLAG_SET_41 = 0x1000000,
    ATTRFLAG_SET_42 = 0x2000000,
    ATTRFLAG_SET_43 = 0x4000000,
    ATTRFLAG_SET_44 = 0x8000000,
    ATTRFLAG_JBOXATTR = 0x10000000,
};

struct _attr;

// Accessors: a getter hands out atoms by the caller-storage convention, a
// setter reads count atoms and keeps none of them.
typedef t_err (*t_attr_getter)(t_object *owner, struct _attr *attr, long *ac, t_atom **av);
typedef t_err (*t_attr_setter)(t_object *owner, struct _attr *attr, long ac, t_atom *av);
typedef t_err (*t_attr_filterproc)(t_object *owner, struct _attr *attr, long ac, t_atom *av);

// The fields every attribute class shares.
struct _attr {
    t_object ob;
    t_symbol *name;
    t_symbol *type;
    long flags;
    method get;
    method set;
    t_object *filterget;
    t_object *filterset;
};
typedef struct _attr t_attr;

struct _attr_attribute {     // "attribute": storage of its own
    t_attr attr;
    void *data;
    long size;
};

struct _attr_offset {        // "attr_offset": one field of the owner
    t_attr attr;
    long offset;
};

struct _attr_offset_array {  // "attr_offset_array": an array inside the owner
    t_attr attr;
    long offset;
    long size;
    long offsetcount;        // where the owner keeps its element count; 0 for none
};

struct _attr_filter_clip {
    t_object ob;
    t_symbol *type;
    double scale;
    double min;
    double max;
    char usescale;
    char usemin;
    char usemax;
};

struct _attr_filter_proc {
    t_object ob;
    t_attr_filterproc proc;
};

// Makes the attribute and filter classes; later calls do nothing.
ZUN_EXTERN void attr_init(void);

ZUN_EXTERN t_attr *attribute_new(const char *name, t_symbol *type, long flags, method get, method set);
ZUN_EXTERN t_attr *attr_offset_new(const char *name, t_symbol *type, long flags, method get, method set,
                                   long offset);
ZUN_EXTERN t_attr *attr_offset_array_new(const char *name, t_symbol *type, long size, long flags, method get,
                                         method set, long offsetcount, long offset);

// Bytes one element of the type takes; 0 (with a console line) for unknown types.
ZUN_EXTERN long attribute_sizeof(t_symbol *type);

// Default accessors.
ZUN_EXTERN t_err attribute_method_get(t_object *owner, t_attr *attr, long *ac, t_atom **av);
ZUN_EXTERN t_err attribute_method_set(t_object *owner, t_attr *attr, long ac, t_atom *av);
ZUN_EXTERN t_err attr_offset_get(t_object *owner, t_attr *attr, long *ac, t_atom **av);
ZUN_EXTERN t_err attr_offset_set(t_object *owner, t_attr *attr, long ac, t_atom *av);
ZUN_EXTERN t_err attr_offset_array_get(t_object *owner, t_attr *attr, long *ac, t_atom **av);
ZUN_EXTERN t_err attr_offset_array_set(t_object *owner, t_attr *attr, long ac, t_atom *av);

// The accessors used while a filter is installed.
ZUN_EXTERN t_err attr_filterget_wrap(t_object *owner, t_attr *attr, long *ac, t_atom **av);
ZUN_EXTERN t_err attr_filterset_wrap(t_object *owner, t_attr *attr, long ac, t_atom *av);

// Filters: installed with the attribute messages "filterget" and "filterset".
ZUN_EXTERN t_object *attr_filter_clip_new(void);
ZUN_EXTERN t_object *attr_filter_proc_new(method proc);

// The value as text, and as "$1".."$n" placeholders.
ZUN_EXTERN t_err attr_gettext(t_attr *x, t_object *owner, long *textsize, char **text, long atomlimit,
                              long charlimit, long flags);
ZUN_EXTERN t_err attr_getformat(t_attr *x, t_object *owner, long *ac, t_atom **av);

// Attribute objects: named, typed properties whose value lives in storage of
// their own ("attribute"), in one field of the owner ("attr_offset") or in an
// array of fields of the owner ("attr_offset_array"), with their filters.
//
// Attribute objects take no locks: their accessors run on the calling thread
// against the owner's memory, and the owner provides any serialisation.
// Element types are the symbols "char", "long", "float32", "float64",
// "symbol", "object", "pointer" and "atom". Values travel as atoms by the
// caller-storage convention: *ac > 0 with *av non-null fills the caller's
// atoms (at most *ac), otherwise a new block is made that the caller frees
// with sysmem_freeptr.
#pragma once

#include "core/kernel/base/types.h"

// Attribute flags.
enum ZUN_ENUM_TYPE(long) {
    ATTRFLAG_NOGET = 0x1,          // "canget" answers 0; the value cannot be read
    ATTRFLAG_NOSET = 0x2,          // "canset" answers 0; the value cannot be written
    ATTRFLAG_USER_NOGET = 0x100,   // not offered to the user ("usercanget" 0)
    ATTRFLAG_USER_NOSET = 0x200,   // users may not set it ("usercanset" 0)
    // The getter's or setter's method type is 0x41..0x44 (answered by
    // "getmethodtype"); without these bits it is ATOMTYPE_GIMME.
    ATTRFLAG_GET_41 = 0x10000,
    ATTRFLAG_GET_42 = 0x20000,
    ATTRFLAG_GET_43 = 0x40000,
    ATTRFLAG_GET_44 = 0x80000,
    ATTRFLAG_SET_41 = 0x1000000,
    ATTRFLAG_SET_42 = 0x2000000,
    ATTRFLAG_SET_43 = 0x4000000,
    ATTRFLAG_SET_44 = 0x8000000,
    ATTRFLAG_JBOXATTR = 0x10000000,  // an attribute of the box, not of the object in it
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
    t_symbol *name;          // the attribute's name, also its message
    t_symbol *type;          // element type ("long", "float64", "atom"...)
    long flags;              // ATTRFLAG_* bits
    method get;              // getter (a t_attr_getter)
    method set;              // setter (a t_attr_setter)
    t_object *filterget;     // owned filter applied after the getter, or null
    t_object *filterset;     // owned filter applied before the setter, or null
};
typedef struct _attr t_attr;

struct _attr_attribute {     // "attribute": storage of its own
    t_attr attr;
    void *data;              // size elements of the type, owned; null when empty
    long size;               // element count
};

struct _attr_offset {        // "attr_offset": one field of the owner
    t_attr attr;
    long offset;             // byte offset of the field in the owner
};

struct _attr_offset_array {  // "attr_offset_array": an array inside the owner
    t_attr attr;
    long offset;             // byte offset of the first element in the owner
    long size;               // room: the most elements the array holds
    long offsetcount;        // where the owner keeps its element count; 0 for none
};

// The clipping filter ("attr_filter_clip"): numbers are scaled, then clipped.
struct _attr_filter_clip {
    t_object ob;
    t_symbol *type;          // the element type; only numeric types are filtered
    double scale;            // multiplier, used when usescale is set
    double min;              // lower bound, used when usemin is set
    double max;              // upper bound, used when usemax is set
    char usescale;           // nonzero: scale is applied
    char usemin;             // nonzero: min is applied
    char usemax;             // nonzero: max is applied
};

// The procedure filter ("attr_filter_proc"): calls proc(owner, attr, ac, av).
struct _attr_filter_proc {
    t_object ob;
    t_attr_filterproc proc;  // the caller's filter function
};

// Makes the three attribute classes and the two filter classes in "nobox";
// later calls do nothing. Main thread, at start-up, before any constructor.
ZUN_EXTERN void attr_init(void);

// Constructors. A null get or set means the class's default accessor. The
// new attribute is the caller's until a class or object takes it over
// (class_addattr, object_addattr); null when it cannot be made.
// An attribute holding one zeroed element of its type (null or "" type: "atom").
ZUN_EXTERN t_attr *attribute_new(const char *name, t_symbol *type, long flags, method get, method set);
// An attribute over the owner's field at a byte offset.
ZUN_EXTERN t_attr *attr_offset_new(const char *name, t_symbol *type, long flags, method get, method set,
                                   long offset);
// An attribute over an array of size elements at offset in the owner, whose
// count the owner keeps at offsetcount (0: the array is always full).
ZUN_EXTERN t_attr *attr_offset_array_new(const char *name, t_symbol *type, long size, long flags, method get,
                                         method set, long offsetcount, long offset);

// Bytes one element of the type takes (a pointer's width for "symbol",
// "object" and "pointer"); 0, with a console line, for unknown types.
ZUN_EXTERN long attribute_sizeof(t_symbol *type);

// Default accessors: 0, -2 for a null attribute (or owner), -4 for no memory.
// The stored elements as atoms.
ZUN_EXTERN t_err attribute_method_get(t_object *owner, t_attr *attr, long *ac, t_atom **av);
// Replaces the stored elements by the atoms converted to the type (none for a
// count of 0).
ZUN_EXTERN t_err attribute_method_set(t_object *owner, t_attr *attr, long ac, t_atom *av);
// The owner's field as one atom.
ZUN_EXTERN t_err attr_offset_get(t_object *owner, t_attr *attr, long *ac, t_atom **av);
// Writes the first atom converted to the type into the owner's field; -2
// also for no atoms.
ZUN_EXTERN t_err attr_offset_set(t_object *owner, t_attr *attr, long ac, t_atom *av);
// The owner's array elements (its count, clamped to the room) as atoms.
ZUN_EXTERN t_err attr_offset_array_get(t_object *owner, t_attr *attr, long *ac, t_atom **av);
// Writes at most the room's count of atoms and stores the count in the
// owner; without a count field the rest of the array is zeroed.
ZUN_EXTERN t_err attr_offset_array_set(t_object *owner, t_attr *attr, long ac, t_atom *av);

// The accessors used while a filter is installed: the getter then the get
// filter, or the set filter (on a copy of at most 256 atoms) then the setter;
// the accessor's result, -2 when no filter is installed.
ZUN_EXTERN t_err attr_filterget_wrap(t_object *owner, t_attr *attr, long *ac, t_atom **av);
ZUN_EXTERN t_err attr_filterset_wrap(t_object *owner, t_attr *attr, long ac, t_atom *av);

// Filters, installed (and then owned) by the attribute messages "filterget"
// and "filterset"; null when attr_init has not run or no memory.
// A clipping filter: type "float64", scale 1 unused, clipped to 0..1.
ZUN_EXTERN t_object *attr_filter_clip_new(void);
// A filter that calls proc(owner, attr, ac, av) on the values.
ZUN_EXTERN t_object *attr_filter_proc_new(method proc);

// The value as text for display: at most atomlimit atoms (lists of numbers
// only) and charlimit characters (0: no limit), " ..." appended when cut;
// into the caller's *textsize bytes, or a new block (sysmem_freeptr) when
// *text is null. 0 (no text for non-text types), -1 for null arguments.
ZUN_EXTERN t_err attr_gettext(t_attr *x, t_object *owner, long *textsize, char **text, long atomlimit,
                              long charlimit, long flags);
// "$1".."$n" dollar atoms, one per element of the value (1 to 9), by the
// caller-storage convention (a caller's array too small gets a new block).
ZUN_EXTERN t_err attr_getformat(t_attr *x, t_object *owner, long *ac, t_atom **av);

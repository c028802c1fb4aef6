// The records every part of the kernel shares: symbols, atoms, the object
// header, method entries and class records, with the type codes and result
// codes that plug-ins see. Layouts here are part of the plug-in interface.
// Public headers compile as C11 and as C++; the few macros below give both
// languages one spelling for linkage, typed enumerations and constants.
#pragma once

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
#else
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#endif

// ---- Language glue. A plug-in bundle is compiled with ZUN_PLUGIN defined:
// the few calls that the runtime makes in forms of its own (raw calls, and
// error, which the C library also names) then reach the API stub library's
// C entries.
// An entry point of the plug-in interface: C linkage, visible outside the program.
#ifdef __cplusplus
#define ZUN_EXTERN extern "C" __attribute__((visibility("default")))
#else
#define ZUN_EXTERN extern __attribute__((visibility("default")))
#endif

// The underlying type of an enumeration: `enum ZUN_ENUM_TYPE(long) {...}`
// has that type in C++ and int's in C (every value fits both).
#ifdef __cplusplus
#define ZUN_ENUM_TYPE(type) : type
#else
#define ZUN_ENUM_TYPE(type)
#endif

// A named integer constant: a typed constexpr in C++, an enumeration
// constant in C, so that C can use it in array sizes and case labels.
#ifdef __cplusplus
#define ZUN_CONSTANT(type, name, value) constexpr type name = value
#else
#define ZUN_CONSTANT(type, name, value) enum { name = value }
#endif

// ---- Numbers.
typedef int32_t t_atom_long;     // an atom's long: 32 bits on every machine
typedef float t_atom_float;      // an atom's float: 32 bits
typedef intptr_t t_ptr_int;      // an integer as wide as a pointer
typedef uintptr_t t_ptr_uint;    // the same, unsigned
typedef long t_err;              // long codes: 0, -1, -2, -3, -4

// Result codes of calls that return t_err.
enum ZUN_ENUM_TYPE(long) {
    ERR_NONE = 0,
    ERR_GENERIC = -1,            // failure, or not found
    ERR_INVALID_PTR = -2,        // null or bad argument
    ERR_DUPLICATE = -3,          // a class name already taken in a name space
    ERR_OUT_OF_MEM = -4,
};

// Atom type codes; their values are part of the plug-in interface.
enum e_atomtype ZUN_ENUM_TYPE(short) {
    ATOMTYPE_NONE = 0,
    ATOMTYPE_LONG = 1,
    ATOMTYPE_FLOAT = 2,
    ATOMTYPE_SYMBOL = 3,
    ATOMTYPE_OBJECT = 4,
    ATOMTYPE_DEFLONG = 5,        // long that may be left out
    ATOMTYPE_DEFFLOAT = 6,
    ATOMTYPE_DEFSYM = 7,
    ATOMTYPE_GIMME = 8,          // any atoms
    ATOMTYPE_CANT = 9,           // not callable by message
    ATOMTYPE_SEMI = 10,
    ATOMTYPE_COMMA = 11,
    ATOMTYPE_DOLLAR = 12,
    ATOMTYPE_DOLLSYM = 13,
    ATOMTYPE_GIMMEBACK = 14,     // any atoms plus a result atom
};

// The check word of a live object.
ZUN_CONSTANT(t_ptr_uint, OBJECT_MAGIC, 0x68cebd9b);

struct object;
struct mclass;
struct inlet;
struct outlet;

// A method as stored in tables. It is never called through this type:
// dispatch casts it to the prototype its type codes describe.
typedef void *(*method)(void *, ...);
typedef method t_method;

// An interned name. Compared by address; never freed while the program runs.
struct symbol {
    char *s_name;                // the text, zero-terminated; never changed
    struct object *s_thing;      // the object bound to the name, or null
};
typedef struct symbol t_symbol;

// An atom's value; the atom's type code says which member holds it.
union word {
    t_atom_long w_long;          // ATOMTYPE_LONG (and the placeholders' numbers)
    t_atom_float w_float;        // ATOMTYPE_FLOAT
    struct symbol *w_sym;        // ATOMTYPE_SYMBOL
    struct object *w_obj;        // ATOMTYPE_OBJECT
};

// A typed value: a 16-bit type code and a pointer-sized union (16 bytes).
struct atom {
    short a_type;                // ATOMTYPE_*
    union word a_w;              // the value, as the type code says
};
typedef struct atom t_atom;

// One method entry: selector, function, up to seven argument type codes
// and a terminating 0. Entry 0 of a class's list is its header: the
// selector word holds the class record and, for classes made with
// class_new, the first four type bytes hold 'obex'.
struct messlist {
    struct symbol *m_sym;        // the message name (the class record in entry 0)
    method m_fun;                // the function dispatch calls
    char m_type[8];              // ATOMTYPE_* codes, 0-terminated
};
typedef struct messlist t_messlist;

// The four type bytes of a header entry that marks a class made with class_new.
ZUN_CONSTANT(uint32_t, MESSLIST_OBEX_TAG, 0x6F626578);   // 'obex'

// The header at the start of every object (32 bytes; 16 for classes with
// the short-header flag, which keep only the first two words).
struct object {
    struct messlist *o_messlist;  // entry 1 of the class's method list
    t_ptr_uint o_magic;           // OBJECT_MAGIC while alive, 0 once freed
    struct inlet *o_inlet;        // first inlet, or null
    struct outlet *o_outlet;      // first outlet, or null
};
typedef struct object t_object;

struct hashtab;
struct linklist;

// Class flags.
enum ZUN_ENUM_TYPE(long) {
    CLASS_FLAG_BOX = 0x1,
    CLASS_FLAG_NEWDICTIONARY = 0x4,
    CLASS_FLAG_METHODS_ONLY = 0x8,    // methods kept only as method objects
    CLASS_FLAG_UIOBJECT = 0x10,
    CLASS_FLAG_ALIAS = 0x20,
    CLASS_FLAG_PURGE = 0x40,          // instances may own clocks or queue elements
    CLASS_FLAG_STDARGS_ALL = 0x80,
    CLASS_FLAG_NOZERO = 0x100,
    CLASS_FLAG_NOATTRIBUTES = 0x10000,
};
// Marks of a class's flag byte, which nothing of the kernel reads.
enum ZUN_ENUM_TYPE(long) {
    CLASS_BYTEFLAG_TOUCHED = 0x10,    // set and cleared over patcher trees; nothing reads it
};

// A class record.
struct mclass {
    struct symbol *c_sym;          // name
    method c_freefun;              // free method, or null
    long c_size;                   // bytes per instance, header included
    char c_tiny;                   // short-header flag
    char c_noinlet;                // the object is not its own first inlet
    char c_flagbyte;               // CLASS_BYTEFLAG_*: marks kept apart from the flags
    struct symbol *c_filename;     // the file the class came from
    struct messlist *c_newmess;    // constructor entry
    method c_menufun;              // constructor for objects made from a menu, or null
    long c_flags;                  // CLASS_FLAG_*
    long c_messcount;              // entries in c_messlist, header and terminator included
    struct messlist *c_messlist;   // entry 0 is the header; entry 1 on are the methods
    struct hashtab *c_attributes;  // attribute objects by name, or null
    struct hashtab *c_extra;       // extra data by key, or null
    long c_obexoffset;             // where each instance keeps its extension; 0 for none
    struct hashtab *c_methods;     // the "methods" extra, cached at registration
    method c_attr_get;             // cached accessors: null = not looked up, (method)-1 = none
    method c_attr_gettarget;       // the same for "attr_gettarget"
    method c_attr_getnames;        // and for "attr_getnames"
    uint64_t c_messmask;           // a bit for each selector c_messlist has held; a clear bit: none there
};
typedef struct mclass t_class;

// The class of an object: the header entry sits one entry before the
// method-list pointer every instance carries. x must be a live object.
static inline t_class *ob_class(const void *x)
{
    return (t_class *)(((const t_object *)x)->o_messlist - 1)->m_sym;
}

// True when x is non-null and its check word is OBJECT_MAGIC. Reads through
// x, so x must point to memory still owned; object_isalive asks safely.
static inline bool ob_is_alive(const void *x)
{
    return x && ((const t_object *)x)->o_magic == OBJECT_MAGIC;
}

// ---- Geometry and colour records shared by patchers, boxes and drawing;
// passed by value.
// A colour: red, green, blue and alpha, nominally 0 to 1.
typedef struct _jrgba {
    double red;
    double green;
    double blue;
    double alpha;
} t_jrgba;

// A rectangle: its top-left corner and its size.
typedef struct _rect {
    double x;
    double y;
    double width;
    double height;
} t_rect;

// A point.
typedef struct _pt {
    double x;
    double y;
} t_pt;

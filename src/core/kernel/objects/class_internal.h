// Class-layer calls shared by the kernel's own files and not offered to
// plug-ins.
#pragma once

#include <cstdarg>

#include "core/kernel/base/types.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/hashtab_lookupmemo_internal.h"

// The load path recorded in classes filed while a legacy installation runs.
extern short g_class_install_path;

// Entry points that take type codes as their callers see them (class_new,
// setup, addmess, c_addmess): the first code as a short parameter, the rest,
// ending with 0, as variable arguments. A short may not start the reading
// of variable arguments, as it is not the type a variable argument is
// promoted to; but the caller passes it where a first variable argument
// would go (the next integer argument: the same register or stack slot on
// x86-64 and AArch64 alike). So each is defined as a function that reads
// every code as a variable argument, from after the parameter before the
// short, and the public name is made a second name of it:
//
//     extern "C" void addmess_codes(method f, const char *s, ...) { ... }
//     ZUN_SECOND_NAME(addmess, addmess_codes);
#define ZUN_SECOND_NAME(name, definition) \
    __asm__(".globl " #name "\n\t.type " #name ", @function\n\t.set " #name ", " #definition)

// A method entry for the name and function, with the 0-terminated type
// codes that follow in the argument list (at most seven are kept).
t_messlist messlist_entry_v(const char *name, method m, va_list ap);
// Records the selectors of a method list in its class's selector mask, so
// that a look-up of a selector the list never held stops at once. Bits are
// only ever added: the mask covers every list the class has had.
void class_markselectors(t_class *c, const t_messlist *list);
// Files a class under its name; -3 when the name is taken.
t_err class_doregister(t_symbol *name_space, t_class *c);
// Files a box class in "box".
t_err box_class_register(t_class *c);
// A name without an external's file suffix, or null when it has none.
t_symbol *class_strip_external_suffix(t_symbol *name);
// Makes the table of name spaces; classes can be filed once it exists.
void class_init_namespaces(void);
bool class_namespaces_ready(void);

// The method-object class, made during start-up.
void method_object_init(void);
bool method_object_ready(void);

// Runs the file layer's class loader for the name: 0 loaded, -1 not (also
// when no loader is installed).
long legacy_classload(t_symbol *classname);

// Shared method entries that dispatch hands out: "nonmethod" (method_false),
// "free" (object_free) and the two attribute entries substituted for
// attribute messages. obex_init fills them.
extern t_messlist g_mess_nonmethod;
extern t_messlist g_mess_free;
extern t_messlist g_mess_attr_getdump;
extern t_messlist g_mess_attr_set;

// True once obex_init has made the object system.
bool obex_ready(void);

// class_attr_get, inline for the attribute calls that ask it for every
// access by name. A registered class's tables are read-only: their memo
// answers most look-ups.
inline t_object *class_attr_find(t_class *c, t_symbol *attrname)
{
    t_object *attr = nullptr;
    if (!c || !c->c_attributes)
        return nullptr;
    if (hashtab_memo_lookup(c->c_attributes, attrname, &attr))
        return attr;
    if (hashtab_lookup(c->c_attributes, attrname, &attr))
        return nullptr;
    return attr;
}

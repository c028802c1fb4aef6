// Global symbol bindings: objects of one class meet under a shared name. One
// object binds itself to a name (a server), others reference the name (its
// clients), get the bound object when there is one and are notified when it
// is bound ("globalsymbol_binding"), unbound ("globalsymbol_unbinding") or
// changes. A binding is keyed by the name and the binder's class name. Also
// the symbol object, one symbol held as an item of linked lists searched by
// symbol. Main thread only: the bindings take no lock of their own.
#pragma once

#include "core/kernel/base/types.h"

// A binding (class "globalsymbol", not filed in a name space).
struct _globalsymbol {
    t_object s_ob;
    t_symbol *s_name;        // the bound name
    t_symbol *s_classname;   // the class of the objects that meet there
    int32_t s_refcount;      // clients referencing it
    int32_t s_spare;         // always 0
    t_object *s_thing;       // the bound object, null when none
    void *s_obex;            // its extension: registration and clients
};
typedef struct _globalsymbol t_globalsymbol;

// A symbol object (class "symobject", "nobox").
struct _symobject {
    t_object obj;
    t_symbol *sym;    // the empty symbol when none was given
    long flags;       // 0 at creation, for the user
    void *thing;      // null at creation, for the user
};
typedef struct _symobject t_symobject;

// Makes both classes, the binding table and the notification names; later
// calls do nothing. Run once at start-up.
ZUN_EXTERN void globalsymbol_initclass(void);
// Adds a reference of the client to the name for objects of the class and
// attaches the client to the binding; the bound object, or null when none is
// bound yet or the name is empty.
ZUN_EXTERN void *globalsymbol_reference(t_object *client, const char *name, const char *classname);
// Drops the client's reference and detaches it; the binding goes with its
// last reference when nothing is bound. Does nothing for another class name.
ZUN_EXTERN void globalsymbol_dereference(t_object *client, const char *name, const char *classname);
// Binds the object to the name for its class, replacing any bound object and
// notifying the clients; 0, or -1 for an empty name or a key taken by a
// binding of another class (with an error of the object).
ZUN_EXTERN t_err globalsymbol_bind(t_object *x, const char *name);
// Unbinds the object's class binding of the name, notifying the clients; the
// binding goes when no client references it.
ZUN_EXTERN void globalsymbol_unbind(t_object *x, const char *name);
// Sends the clients of the object's class binding of the name a notification
// with the message and data; nothing without a binding.
ZUN_EXTERN void globalsymbol_notify(t_object *x, const char *name, t_symbol *msg, void *data);
// A new binding of the name and class with the bound object (may be null),
// registered under a fresh unique name in "nobox" and filed in the table.
ZUN_EXTERN t_globalsymbol *globalsymbol_new(t_symbol *name, t_symbol *classname, t_object *thing, long unused);
// The binding's name ("getname").
ZUN_EXTERN t_symbol *globalsymbol_getname(t_globalsymbol *x);

// A new symbol object holding s (null: the empty symbol); null when the class
// cannot be had.
ZUN_EXTERN t_symobject *symobject_new(t_symbol *s);
// 1 when the symbol object holds s, else 0: a match function for linked-list
// searches.
ZUN_EXTERN long symobject_linklist_match(void *a, void *b);

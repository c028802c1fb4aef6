// The object defaults as the kernel reaches them: registering a class
// attribute that names a default while its class is registered, and the
// defaults that new objects take in place of their class prototype's
// values. The application shell answers at start-up. For the runtime's own
// layers, not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "core/kernel/base/types.h"

struct t_defaults_seam {
    // Registers a class attribute that carries "defaultname" with the object
    // defaults, after its default was put in the class prototype. Null: the
    // attribute has no entry among the object defaults.
    void (*register_attr)(t_class *c, t_object *attr);
    // The object-defaults object. Null: there is none; new objects take their
    // class prototype's values.
    t_object *(*getinstance)(void);
    // Copies the first atom of the default of the class's attribute in the
    // defaults object; 0, or -1 when it has none. Null: no defaults.
    t_err (*getatom)(t_object *defaults, t_symbol *classname, t_symbol *attrname, t_atom *value);
    // A count that changes whenever an entry or value of the object defaults
    // (the object getinstance gives) changes: what getatom answered for
    // that object under one count stands until the count changes. Null:
    // nothing getatom answered may be remembered.
    uint64_t (*generation)(void);
};
inline constexpr const char *k_defaults_seam_slots[] = {"register_attr", "getinstance", "getatom", "generation"};
ZUN_SEAM_DECLARE(defaults, t_defaults_seam)

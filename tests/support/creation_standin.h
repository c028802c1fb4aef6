// A stand-in for the creation object "#N", for the tests of the patcher
// library: object box texts are messages to the creation object, which the
// built-in objects above the patchers make. Bound while no creation object
// is, the stand-in hands every name to the loader, as the built-in one does
// with any name it does not build in, so that boxes of the tests' own
// classes ("zunrelay") are made; built-in names make nothing.
#pragma once

#include "core/files/search/loader.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

// Binds the stand-in to "#N" unless a creation object is bound already;
// it stays bound for the rest of the program.
inline void creation_standin()
{
    t_symbol *pound_n = gensym("#N");
    if (pound_n->s_thing)
        return;
    static t_class *c = [] {
        t_class *k = class_new("zuncreationstandin", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        // Messages to the object bound to "#N" call their methods without a
        // receiver, as constructors.
        class_addmethod(k, (method)newload, "anything", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    pound_n->s_thing = (t_object *)object_alloc(c);
}

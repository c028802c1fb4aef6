// Binds an object to a name for a test's length and puts back what the name
// held before, for tests that stand an object in for a receiver such as the
// zun object:
//
//     BoundSymbol zun("zun", my_object);
#pragma once

#include "core/kernel/objects/symbol.h"

class BoundSymbol {
public:
    BoundSymbol(const char *name, t_object *x) : sym_(gensym(name)), was_(sym_->s_thing) { sym_->s_thing = x; }
    ~BoundSymbol() { sym_->s_thing = was_; }
    BoundSymbol(const BoundSymbol &) = delete;
    BoundSymbol &operator=(const BoundSymbol &) = delete;

private:
    t_symbol *sym_;
    t_object *was_;
};

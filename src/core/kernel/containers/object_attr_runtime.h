// Attribute values for the runtime's own libraries: a value read without
// a block of its own when it fits in a little room, for the loops that read
// many (saving boxes and cords), and a class's attributes found once for
// the loops that set the same ones on many objects (loading boxes). Not
// offered to plug-ins; may change. C++ only.
#pragma once

#include <cstdint>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/base/types.h"

// An attribute's value, read by the caller-storage convention into room of
// its own when it fits (most values do), else into a block that goes with
// it. get(long *ac, t_atom **av) reads the value.
class AttrValue {
public:
    template <typename Get> explicit AttrValue(Get get)
    {
        ac = k_room;
        av = room_;
        err = get(&ac, &av);
        // A full room may hold a value cut short, and a getter may refuse
        // room it finds too small: those are asked again for a block.
        if (av == room_ && (err != ERR_NONE || ac >= k_room)) {
            ac = 0;
            av = nullptr;
            err = get(&ac, &av);
        }
    }
    ~AttrValue()
    {
        if (av != room_)
            sysmem_freeptr(av);
    }
    AttrValue(const AttrValue &) = delete;
    AttrValue &operator=(const AttrValue &) = delete;

    long ac;
    t_atom *av;
    t_err err;

private:
    static constexpr long k_room = 16;
    t_atom room_[k_room];
};

// A class's attributes of a few names (at most 64), each looked up once:
// attrs[i] is the class's attribute names[i], or null where it has none.
// It holds while the class's attribute table is the one it was made from,
// unchanged, and no attribute has been stored in any class since.
struct AttrPlan {
    t_class *c = nullptr;
    const void *table = nullptr;
    uint64_t table_changes = 0;
    long class_changes = -1;
    t_symbol *const *names = nullptr;   // the caller's, living as long as the plan
    long count = 0;
    t_object *attrs[64] = {};
};
// Makes the plan of the class for the n names; false (and a plan that
// never holds) when there are more than 64 or no class.
bool attrplan_make(AttrPlan *plan, t_class *c, t_symbol *const *names, long n);
// True when the plan still answers for the class.
bool attrplan_holds(const AttrPlan *plan, t_class *c);
// The attribute names[i] of x, as object_attr_get answers it, with the
// look-up the plan made when it holds for x's class and x has no
// attributes of its own.
t_object *object_attr_get_planned(t_object *x, const AttrPlan *plan, long i);
// Sets attribute names[i] of x from the atoms, as object_attr_setvalueof
// does (the same setter, target and notification, the same result), with
// the look-up the plan made when it holds for x's class and x has no
// attributes of its own; by name otherwise.
t_err object_attr_setvalueof_planned(t_object *x, const AttrPlan *plan, long i, long ac, t_atom *av);

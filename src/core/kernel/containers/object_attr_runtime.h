// Attribute values for the runtime's own libraries: a value read without
// a block of its own when it fits in a little room, for the loops that read
// many (saving boxes and cords). Not offered to plug-ins; may change. C++
// only.
#pragma once

#include "core/kernel/base/sysmem.h"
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

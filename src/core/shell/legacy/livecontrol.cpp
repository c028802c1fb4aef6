// Live controls: a record of 32-bit value, minimum and maximum kept as a
// 16-bit control's reference, and shown on the control in proportion to its
// own range in 16.16 fixed point, as the platform's fixed-point routines
// computed it. An empty range (maximum equal to minimum) on either side
// would divide by zero: the other side then gets its minimum.
#include "core/shell/legacy/legacy.h"
#include "core/shell/legacy/legacy_internal.h"

#include <algorithm>
#include <cstdint>

#include "core/kernel/memory/sysmem.h"

namespace {

t_lcrecord *record_of(t_legacycontrol *c)
{
    return c ? static_cast<t_lcrecord *>(c->c_refcon) : nullptr;
}

// 16.16 fixed point: a / b, then times n, rounded to a whole number.
int64_t fixed_scale(int64_t a, int64_t b, int64_t n)
{
    int64_t ratio = (a << 16) / b;   // FixDiv
    int64_t product = ratio * n;     // FixMul with a whole number
    return (product + 0x8000) >> 16; // FixRound
}

short to_short(long v)
{
    return (short)std::clamp<long>(v, -32768, 32767);
}

} // namespace

long LCAttach(t_legacycontrol *c)
{
    if (!c)
        return -1;
    auto *r = (t_lcrecord *)sysmem_newptr((long)sizeof(t_lcrecord));
    if (!r)
        return -108;   // the platform's memory error
    *r = {c->c_value, c->c_min, c->c_max};
    c->c_refcon = r;
    return 0;
}

long LCDetach(t_legacycontrol *c)
{
    if (!c)
        return 0;
    sysmem_freeptr(record_of(c));
    c->c_refcon = nullptr;
    return 0;
}

void LCSetValue(t_legacycontrol *c, long value)
{
    t_lcrecord *r = record_of(c);
    if (!r)
        return;
    r->value = std::clamp<int32_t>((int32_t)value, r->min, std::max(r->min, r->max));
    short shown = c->c_min;
    if (r->max != r->min)
        shown = to_short(c->c_min + (long)fixed_scale((int64_t)r->value - r->min, (int64_t)r->max - r->min,
                                                       (int64_t)c->c_max - c->c_min));
    if (shown != c->c_value)
        c->c_value = shown;
}

void LCSetMin(t_legacycontrol *c, long min)
{
    t_lcrecord *r = record_of(c);
    if (!r)
        return;
    r->min = std::min<int32_t>((int32_t)min, r->max);
    c->c_min = to_short(min);
    LCSetValue(c, r->value);
}

void LCSetMax(t_legacycontrol *c, long max)
{
    t_lcrecord *r = record_of(c);
    if (!r)
        return;
    r->max = std::max<int32_t>((int32_t)max, r->min);
    c->c_max = to_short(max);
    LCSetValue(c, r->value);
}

long LCGetValue(t_legacycontrol *c)
{
    t_lcrecord *r = record_of(c);
    return r ? r->value : 0;
}

long LCGetMin(t_legacycontrol *c)
{
    t_lcrecord *r = record_of(c);
    return r ? r->min : 0;
}

long LCGetMax(t_legacycontrol *c)
{
    t_lcrecord *r = record_of(c);
    return r ? r->max : 0;
}

void LCSynch(t_legacycontrol *c)
{
    t_lcrecord *r = record_of(c);
    if (!r)
        return;
    if (c->c_max == c->c_min) {
        r->value = r->min;
        return;
    }
    r->value = (int32_t)(r->min + fixed_scale((int64_t)c->c_value - c->c_min, (int64_t)c->c_max - c->c_min,
                                              (int64_t)r->max - r->min));
}

long MySendControlMessage(void)
{
    return 0;
}

// The old colour palette and the box colour table. The palette never
// changes; the box colour table is process-wide and changes only through
// boxcolor_setentry, under a lock so that readers on other threads see
// whole entries.
#include "core/kernel/base/legacycolor.h"
#include "core/kernel/base/legacycolor_runtime.h"

#include <array>
#include <mutex>

namespace {

// The position in the list is the index, four to a row: index 9 is the second colour of the third
// row, {0x0000, 0x9999, 0xFFFF}. A dropped entry would still compile, shift the later ones down
// and leave black at index 47.
constexpr std::array<RGBColor, PALETTE_NUMCOLORS> k_palette = {{
    {0xFFFF, 0xFFFF, 0xFFFF}, {0x0000, 0x0000, 0x0000}, {0xCE00, 0x9C00, 0x6300}, {0xFFFF, 0x6666, 0x3333},
    {0x2900, 0xCC00, 0x8D00}, {0x0000, 0xBBBB, 0x0000}, {0x3100, 0x9C00, 0x6300}, {0x3333, 0x6666, 0x6666},
    {0x9999, 0xFFFF, 0xFFFF}, {0x0000, 0x9999, 0xFFFF}, {0x0000, 0x0000, 0xDDDD}, {0x3333, 0x0000, 0x9999},
    {0xC300, 0xB600, 0xD100}, {0x9999, 0x9999, 0xFFFF}, {0x6666, 0x6666, 0xCCCC}, {0x3333, 0x3333, 0x6666},
    {0xFFFF, 0x5D00, 0xD700}, {0x9999, 0x0000, 0x6666}, {0x9999, 0x6666, 0x9999}, {0xFFFF, 0xFFFF, 0xCCCC},
    {0xEEEE, 0xEEEE, 0xEEEE}, {0xDDDD, 0xDDDD, 0xDDDD}, {0xCCCC, 0xCCCC, 0xCCCC}, {0xBBBB, 0xBBBB, 0xBBBB},
    {0xAAAA, 0xAAAA, 0xAAAA}, {0x8888, 0x8888, 0x8888}, {0x7777, 0x7777, 0x7777}, {0x5555, 0x5555, 0x5555},
    {0x4444, 0x4444, 0x4444}, {0x2222, 0x2222, 0x2222}, {0x1111, 0x1111, 0x1111}, {0xFFFF, 0xBE00, 0x9D00},
    {0xFFFF, 0xE500, 0x1800}, {0xDDDD, 0x0000, 0x0000}, {0xFFFF, 0x9999, 0x9999}, {0x9C00, 0xB500, 0xFFFF},
    {0xFFFF, 0x8B00, 0xD700}, {0x6300, 0x9C00, 0x9C00}, {0xCE00, 0x8E00, 0x8E00}, {0x7000, 0x1C69, 0x4D6B},
    {0x8000, 0x3F6E, 0x394F}, {0x7657, 0x8DDD, 0x6C79}, {0x534F, 0x5900, 0x2AB8}, {0x5586, 0x8653, 0x9000},
    {0xD000, 0x8F22, 0x26B0}, {0x8E00, 0x6DBF, 0xCDDD}, {0xBDDD, 0xA37C, 0xB0C9}, {0x5EB3, 0xCDDD, 0xCDDD},
}};

// Factory colours: the live table starts as a copy of these, and boxcolor_reset copies them back.
constexpr std::array<RGBColor, BOXCOLOR_NUMCOLORS> k_boxcolors = {{
    {0xAAAA, 0xAAAA, 0xAAAA}, {0xCCCC, 0x9C28, 0x6147}, {0xFFFF, 0xBD6F, 0x9C28}, {0xCCCC, 0x8CCC, 0x8CCC},
    {0xFFFF, 0x9C28, 0x9C28}, {0xFFFF, 0xE3D6, 0x170A}, {0x28F5, 0xCCCC, 0x8CCC}, {0x4A3D, 0x9C28, 0x6147},
    {0x6147, 0x9C28, 0x9C28}, {0x9C28, 0xB332, 0xFFFF}, {0xC28E, 0xB5C1, 0xCF5B}, {0x9999, 0x9999, 0xFFFF},
    {0x6666, 0x6666, 0xCCCC}, {0x9999, 0x6666, 0x9999}, {0xFFFF, 0x5C28, 0xAE13}, {0xFFFF, 0x8A3C, 0xD709},
}};

// The lock guards entries. It is not recursive, so code holding it must not call another boxcolor
// function.
struct t_boxcolortable {
    std::mutex lock;
    std::array<RGBColor, BOXCOLOR_NUMCOLORS> entries = k_boxcolors;
};

// The table is built on the first call, which C++ makes safe between threads, so it is filled even
// for a caller that runs during static initialisation.
t_boxcolortable &boxcolors()
{
    static t_boxcolortable table;
    return table;
}

bool same(const RGBColor &a, const RGBColor &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace

void palette_getcolor(void *, long index, RGBColor *color)
{
    // A null colour is ignored. No lock is needed, as the palette is constant.
    if (!color)
        return;
    *color = index >= 0 && index < PALETTE_NUMCOLORS ? k_palette[(size_t)index] : RGBColor{0, 0, 0};
}

void patcher_getcolor(void *owner, long index, RGBColor *color)
{
    palette_getcolor(owner, index, color);
}

long boxcolor_rgb2index(const RGBColor *color)
{
    if (!color)
        return -1;
    t_boxcolortable &t = boxcolors();
    std::lock_guard<std::mutex> hold(t.lock);
    // The lowest index wins among equal colours: once entry 5 is set to 0xAAAA grey, looking that
    // grey up still gives 0.
    for (size_t i = 0; i < t.entries.size(); i++)
        if (same(t.entries[i], *color))
            return (long)i;
    return -1;
}

long boxcolor_getentry(long index, RGBColor *color)
{
    // On failure *color is left as it was, so callers must test the result before using it.
    if (!color || index < 0 || index >= BOXCOLOR_NUMCOLORS)
        return 0;
    t_boxcolortable &t = boxcolors();
    std::lock_guard<std::mutex> hold(t.lock);
    *color = t.entries[(size_t)index];
    return 1;
}

long boxcolor_setentry(long index, const RGBColor *color)
{
    // The lower bound is 1, not 0, which keeps entry 0 at its factory grey.
    if (!color || index < 1 || index >= BOXCOLOR_NUMCOLORS)
        return 0;
    t_boxcolortable &t = boxcolors();
    std::lock_guard<std::mutex> hold(t.lock);
    t.entries[(size_t)index] = *color;
    return 1;
}

void boxcolor_reset(void)
{
    t_boxcolortable &t = boxcolors();
    std::lock_guard<std::mutex> hold(t.lock);
    // All entries change under one hold of the lock, so a search in boxcolor_rgb2index never meets
    // a half-reset table.
    t.entries = k_boxcolors;
}

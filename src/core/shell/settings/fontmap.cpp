// The font-name maps: the load map that old patchers' font names go through
// and the save map. A font's load entry is replaced by a later "fontmap";
// save entries are only ever appended, and the first one answers.
#include "core/shell/settings/fontmap.h"

#include <vector>

namespace {

struct FontMapEntry {
    t_symbol *font;
    t_symbol *replacement;
    int32_t generic;   // kept, never consulted
};

struct FontMaps {
    std::vector<FontMapEntry> load;
    std::vector<FontMapEntry> save;
};

FontMaps &maps()
{
    static FontMaps m;
    return m;
}

FontMapEntry *fontmap_find(std::vector<FontMapEntry> &map, t_symbol *font)
{
    for (FontMapEntry &e : map)
        if (e.font == font)
            return &e;
    return nullptr;
}

void add_load(t_symbol *font, t_symbol *replacement, int32_t generic)
{
    if (!font || !replacement)
        return;
    if (FontMapEntry *e = fontmap_find(maps().load, font))
        e->replacement = replacement;
    else
        maps().load.push_back({font, replacement, generic});
}

void add_save(t_symbol *font, t_symbol *replacement, int32_t generic)
{
    if (font && replacement)
        maps().save.push_back({font, replacement, generic});
}

} // namespace

void fontmap_init(void)
{
    maps();
}

void fontmap_add(void *, t_symbol *font, t_symbol *replacement)
{
    add_load(font, replacement, 0);
}

void fontmap_addgeneric(void *, t_symbol *font, t_symbol *replacement)
{
    add_load(font, replacement, 1);
}

void fontmap_addsave(void *, t_symbol *font, t_symbol *replacement)
{
    add_save(font, replacement, 0);
}

void fontmap_addsavegeneric(void *, t_symbol *font, t_symbol *replacement)
{
    add_save(font, replacement, 1);
}

t_symbol *fontmap_getmapping(t_symbol *font, long *mapped)
{
    FontMapEntry *e = fontmap_find(maps().load, font);
    if (mapped)
        *mapped = e ? 1 : 0;
    return e ? e->replacement : font;
}

t_symbol *fontmap_getsavemapping(t_symbol *font)
{
    FontMapEntry *e = fontmap_find(maps().save, font);
    return e ? e->replacement : font;
}

// External bundles stored inside collectives: their pieces, rebuilding them
// in a private folder and loading them. Called by the collective writer and
// the loader.
#include "core/files/xpcoll.h"

// Stand-ins until the bundle work fills them: no bundle is stored or loaded.
long xpcentry_ismachosubfile(t_xpcentry *)
{
    return 0;
}

long xpcoll_addmachoextern(t_xpcoll *, const char *, short, uint32_t, long)
{
    return -1;
}

long xpcoll_writemachoextern(t_xpcoll *, t_xpcentry *, const char *, const char *, short, long)
{
    return -1;
}

long xpcoll_extload(const char *, t_symbol *, short)
{
    return -1;
}

void xpcoll_allownativecode(long) {}

long xpcoll_nativecodeallowed(void)
{
    return 0;
}

long xpcoll_createtempfolder(void)
{
    return 0;
}

long xpcoll_istemppath(short)
{
    return 0;
}

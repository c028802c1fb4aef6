// Entries of the plug-in interface kept only so that old plug-ins load: the
// text editor and offscreen drawing entries report that they are gone, and
// the old table loader gets no table.
#include "internals/utility/utility.h"

#include "core/kernel/base/post.h"

void *ed_new(t_object *)
{
    zun::error("ed_new: no longer supported");
    return nullptr;
}

void ed_vis(void *)
{
    zun::error("ed_vis: no longer supported");
}

void ed_settext(void *, char **, long)
{
    zun::error("ed_settext: no longer supported");
}

void *tabfromhandle(void)
{
    return nullptr;
}

void off_tooff(void)
{
    bug("off_tooff: not supported");
}

// The application-event handler: activation suspends and resumes the
// scheduler, commands go to the interface, the font panel's choice becomes
// the zun object's font-panel attributes. The toolkit side of the program
// hands the events in once app_setup has run.
#include "core/shell/events/appevents.h"

#include <cstring>
#include <string>

#include "core/kernel/base/charset.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/sched.h"
#include "core/kernel/seams/window_seam.h"
#include "core/shell/zun/zun.h"

namespace {

// The six kinds the handler is installed for, in their order.
bool s_installed[APPEVENT_KINDS] = {};

// The font's name as UTF-8: as given when it is UTF-8 already, converted from
// its encoding otherwise, unchanged when no conversion is possible.
std::string font_name_utf8(const char *name, long length)
{
    std::string raw(name, (size_t)length);
    t_symbol *encoding = charset_whichencoding(raw.c_str(), (long)raw.size(), nullptr);
    if (encoding == gensym("utf-8"))
        return raw;
    t_charset_converter *cv = charset_converter_new(encoding, gensym("utf-8"));
    if (!cv)
        return raw;
    char *out = nullptr;
    long outlen = 0;
    if (charset_converter_convert(cv, raw.c_str(), (long)raw.size(), &out, &outlen) == ERR_NONE && out) {
        raw.assign(out, (size_t)(outlen > 255 ? 255 : outlen));
        sysmem_freeptr(out);
    }
    charset_converter_free(cv);
    return raw;
}

long font_selection(const t_appevent *e)
{
    t_object *zun = zun_object();
    if (!zun)
        return APPEVENT_NOTHANDLED;
    if (e->e_fonterror) {
        zun::error("ATSUFindFontName err %d", (int)e->e_fonterror);
        return APPEVENT_NOTHANDLED;
    }
    if (e->e_fontname && e->e_fontnamelength > 0) {
        long length = e->e_fontnamelength > 255 ? 255 : e->e_fontnamelength;
        std::string name = font_name_utf8(e->e_fontname, length);
        object_attr_setsym(zun, gensym("fontpanelfontname"), gensym(name.c_str()));
    }
    if (e->e_hasfontsize)
        object_attr_setfloat(zun, gensym("fontpanelfontsize"), (t_atom_float)e->e_fontsize);
    if (!e->e_hasfontcolor)
        return 0;
    double rgba[4] = {e->e_fontcolor[0] / 65535.0, e->e_fontcolor[1] / 65535.0, e->e_fontcolor[2] / 65535.0, 1.0};
    object_attr_setdouble_array(zun, gensym("fontpanelfontcolor"), 4, rgba);
    return 0;
}

long command(const t_appevent *e)
{
    t_object *zun = zun_object();
    t_object *front = zun ? object_attr_getobj(zun, gensym("activewindow")) : nullptr;
    auto process = window_seam().interface_process;
    if (!process || process(e->e_command, front) != 0)
        return APPEVENT_NOTHANDLED;
    // Hiding is still left to the system's own handler.
    return e->e_command == APPEVENT_COMMAND_HIDE ? APPEVENT_NOTHANDLED : 0;
}

} // namespace

void app_setup(void)
{
    for (bool &kind : s_installed)
        kind = true;
}

long app_installed(void)
{
    return s_installed[APPEVENT_COMMAND] ? 1 : 0;
}

long app_eventhandler(void *, const t_appevent *e, void *)
{
    if (!e || e->e_kind < 0 || e->e_kind >= APPEVENT_KINDS || !s_installed[e->e_kind])
        return APPEVENT_NOTHANDLED;
    switch (e->e_kind) {
    case APPEVENT_ACTIVATED:
        sched_resume();
        return APPEVENT_NOTHANDLED;
    case APPEVENT_DEACTIVATED:
        sched_suspend();
        if (auto close = window_seam().close_temporaries)
            close();
        return APPEVENT_NOTHANDLED;
    case APPEVENT_COMMAND:
        return command(e);
    case APPEVENT_FONTSELECTION:
        return font_selection(e);
    case APPEVENT_MENUTARGET:
        if (auto clue = window_seam().showcmdclue)
            clue(e->e_command);
        return APPEVENT_NOTHANDLED;
    default:
        return APPEVENT_NOTHANDLED;
    }
}

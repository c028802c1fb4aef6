// Compiled as C11: every public header of the application shell, with a few
// calls through them as a plug-in written in C would make (an alert answered
// by a scripted choice, a preference by name, the tick counter, the host's
// option words, the key helpers, the object defaults, the application's
// names and string lists, prototypes and the recent files).
#include "core/shell/about/sysabout.h"
#include "core/shell/about/sysinfo.h"
#include "core/shell/dialogs/advise.h"
#include "core/shell/events/ae.h"
#include "core/shell/events/appevents.h"
#include "core/shell/events/commandline.h"
#include "core/shell/settings/defaults.h"
#include "core/shell/dialogs/dialog.h"
#include "core/shell/dialogs/jdialog.h"
#include "core/shell/events/keys.h"
#include "core/shell/dialogs/ouch.h"
#include "core/shell/events/plug.h"
#include "core/shell/legacy/legacy.h"
#include "core/shell/menus/filemenus.h"
#include "core/shell/pluginlib.h"
#include "core/shell/prototypes/prototype.h"
#include "core/shell/settings/preferences.h"
#include "core/shell/quit.h"
#include "core/shell/startup.h"
#include "core/shell/tick.h"
#include "core/shell/zun/zun.h"
#include "core/shell/zunapplication.h"
#include "core/kernel/objects/symbol.h"

#include "c_api.h"

int c_api_shell(void)
{
    int before = c_api_failures();
    dialog_script(2);
    C_API_CHECK(advise_explain("Replace it?", NULL, "Replace", "", NULL) == 2);
    C_API_CHECK(preferences_getchar("assistance") == 1);
    C_API_CHECK(zun_object() != NULL);
    long ticks = serialno();
    zun_tick();
    C_API_CHECK(serialno() == ticks + 1);
    int32_t audio = 0, midi = 0, extra = 5;
    plug_getoptions(&audio, &midi, &extra);
    C_API_CHECK(audio == 1 && midi == 1 && extra == 0);
    char text[] = {'o', 0, 'k', 0};
    deUnicode(text, 4);
    C_API_CHECK(text[0] == 'o' && text[1] == 'k' && text[2] == 0);
    C_API_CHECK(zun_modifiers_fromx11state(4 | 1) == 3);
    t_atom value;
    C_API_CHECK(pluginlib_find("../nobundle") == NULL);
    C_API_CHECK(defaults_getinstance() != NULL);
    C_API_CHECK(defaults_getatom(defaults_getinstance(), gensym("jpatcher"), gensym("bgcolor"), &value) == 0);
    char *answer = NULL;
    dialog_script_text(NULL);
    C_API_CHECK(jdialog_showtext("Name?", "x", 0, &answer) == 0 && answer == NULL);
    char url[16];
    C_API_CHECK(zun_urlencode("a b", url, sizeof url) == 0 && url[1] == '%');
    char item[256];
    C_API_CHECK(sysres_getstring(32000, 1, item) == -1 && item[0] == 0);
    C_API_CHECK(g_zun_appname[0] != 0);
    C_API_CHECK(prototype_count(gensym("nosuchclass")) == 0);
    C_API_CHECK(recent_fromcmd(1) == -1);
    {
        t_legacywindow w = {{0, 0, 300, 400}};
        Rect bar;
        CalcScrollBarRect(&w, 0, &bar);
        C_API_CHECK(bar.left == 385 && bar.right == 401);
        C_API_CHECK(UniqueTickCount() != UniqueTickCount());
    }
    return c_api_failures() - before;
}

// The recent-files list: made on first use and seeded from the text
// preferences file "recentitems.txt", whose "recentfile" lines the zun
// object hands here. This system records nothing in it, so the Open Recent
// menu stays empty and the file is never written; the entry points stay for
// the callers that report opened and saved files (the documents' loader, the
// windows' saves, old plug-ins).
#include "core/shell/menus/filemenus.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/files/io/textpreferences.h"
#include "core/files/paths/path.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/timebase.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"

namespace {

// One recent file.
struct Entry {
    std::string name;       // the file name
    short path = 0;         // its folder
    t_fourcc type = 0;
    uint64_t seconds = 0;   // since 1904
    uint32_t item = 0;      // its menu item, set when the menu is built
};

struct Recent {
    bool ready = false;
    std::vector<Entry> entries;   // nothing is ever added
};

Recent &recent()
{
    static Recent r;
    return r;
}

// The preferences folder, made when missing: false when there is none.
bool recent_getpath(short *folder)
{
    return preferences_path(nullptr, 1, folder) == 0;
}

void recent_open(void)
{
    textpreferences_read("recentitems.txt", 0, 0);
}

// Where an entry would be kept: this system keeps none.
long recent_addinternal(const Entry &)
{
    return 0;
}

// A type text of up to four characters as a code, padded with blanks as the
// line form drops them.
t_fourcc fourcc_of(const char *text)
{
    t_fourcc code = 0;
    size_t n = strlen(text);
    for (size_t i = 0; i < 4; i++)
        code = (code << 8) | (unsigned char)(i < n ? text[i] : ' ');
    return code;
}

} // namespace

void recent_init(void)
{
    Recent &r = recent();
    if (r.ready)
        return;
    r.ready = true;
    short folder = 0;
    if (recent_getpath(&folder))
        recent_open();
}

void recent_add(const char *name, short path, t_fourcc type, long)
{
    if (!name)
        return;
    recent_addinternal({name, path, type, systime_seconds(), 0});
}

long recent_recentfile(t_symbol *type, t_symbol *pathname, long seconds)
{
    if (!type || !pathname)
        return 0;
    char name[MAX_FILENAME_CHARS] = "";
    short path = 0;
    if (path_frompathname(pathname->s_name, &path, name) != 0)
        return 0;
    uint64_t when = seconds ? (uint64_t)seconds : systime_seconds();
    recent_addinternal({name, path, fourcc_of(type->s_name), when, 0});
    return 0;
}

void recent_enumerate(struct _jmenu *menu, struct _jcommand *command)
{
    recent_init();
    jmenu_clearenums(menu, command);
    for (Entry &e : recent().entries)
        e.item = jmenu_addenum(menu, command, e.name.c_str());
}

long recent_fromcmd(long item)
{
    for (const Entry &e : recent().entries)
        if (e.item == (uint32_t)item)
            return 0;   // found; this system opens nothing from the list
    return -1;
}

void recent_exec(void)
{
}

void recent_save(void)
{
}

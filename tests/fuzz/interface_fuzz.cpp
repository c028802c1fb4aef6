// fuzz: -max_len=65536
// Reads arbitrary bytes as the program's interface description, as start-up
// reads "zuninterface.json": commands, menus, the menu bar and toolbars are
// built from it, the fixed commands get their ids, every menu of the bar is
// updated as before it shows, and everything is freed again. Whatever the
// file holds must be read or refused without a fault, a hang or a leak.
// Nothing it describes is run. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/files/paths/path.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"
#include "jpatcherlib/views/menus/sysmenu_runtime.h"
#include "quiet_start.h"

namespace {

// The file the description is read from, in the private temporary folder.
std::string file_name()
{
    const char *tmp = getenv("TMPDIR");
    char *full = realpath(tmp && *tmp ? tmp : "/tmp", nullptr);
    std::string file = std::string(full ? full : "/tmp") + "/zuninterface.json";
    free(full);
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string file = file_name();
    static short folder = [] {
        fuzz_start_quietly();
        jmenu_init();
        short path = 0;
        char name[MAX_FILENAME_CHARS];
        FILE *f = fopen(file.c_str(), "wb");
        if (f)
            fclose(f);
        if (path_frompathname(file.c_str(), &path, name) != 0)
            abort();
        return path;
    }();
    FILE *f = fopen(file.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    jmenu_reset();
    jmenu_interface_fromfile("zuninterface.json", folder);
    jmenu_command_setid(gensym("quit"), k_sysmenu_cmd_quit);
    jmenu_command_setid(gensym("about"), k_sysmenu_cmd_about);
    jmenu_command_setid(gensym("preferences"), k_sysmenu_cmd_prefs);
    for (t_sysmenu *m : sysmenu_barmenus())
        sysmenu_populate(m);
    jmenu_reset();
    return 0;
}

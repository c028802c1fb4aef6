// fuzz: -max_len=65536
// Reads arbitrary bytes as the files of the object defaults into a defaults
// object of the target's own: the first byte picks a definitions file of
// the "default-definitions" folder, a skin of the "default-settings" folder
// ("loadskin") or the user's defaults file as start-up restores it. Then the
// overridden prototypes of a few classes are made from what was read, every
// entry is set back to its registered default, and the object is freed.
// Whatever the files hold must be read or refused without a fault, a hang
// or a leak. Built by scripts/fuzz.sh.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "core/files/io/textpreferences.h"
#include "core/files/paths/path.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/settings/defaults.h"
#include "core/shell/settings/preferences.h"
#include "quiet_start.h"

namespace {

struct Folders {
    std::string definitions, settings, preferences;
    short preferences_path = 0;
};

// The two folders found by name, under a folder put on the search path.
Folders make_folders()
{
    const char *tmp = getenv("TMPDIR");
    char *full = realpath(tmp && *tmp ? tmp : "/tmp", nullptr);
    std::string root = std::string(full ? full : "/tmp") + "/zundefaults";
    free(full);
    Folders f{root + "/default-definitions", root + "/default-settings", ""};
    mkdir(root.c_str(), 0700);
    mkdir(f.definitions.c_str(), 0700);
    mkdir(f.settings.c_str(), 0700);
    short path = 0;
    char name[MAX_FILENAME_CHARS];
    if (path_frompathname(root.c_str(), &path, name) != 0)
        abort();
    path_addsearchpath(path, 0);
    preferences_path(nullptr, 1, &f.preferences_path);
    char folder[MAX_PATH_CHARS];
    if (path_topathname(f.preferences_path, nullptr, folder) == 0) {
        char boot[MAX_PATH_CHARS];
        path_nameconform(folder, boot, PATH_STYLE_SLASH, PATH_TYPE_BOOT);
        f.preferences = boot;
    }
    return f;
}

void write_file(const std::string &name, const uint8_t *data, size_t size)
{
    FILE *f = fopen(name.c_str(), "wb");
    if (!f)
        return;
    fwrite(data, 1, size, f);
    fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Folders folders = [] {
        fuzz_start_quietly();
        return make_folders();
    }();
    if (size < 1)
        return 0;
    t_object *local = (t_object *)object_new(gensym("nobox"), gensym("defaults"));
    if (!local)
        return 0;
    switch (data[0] % 3) {
    case 0:
        write_file(folders.definitions + "/fuzz.zundefines", data + 1, size - 1);
        defaults_readdefinitions(local);
        remove((folders.definitions + "/fuzz.zundefines").c_str());
        break;
    case 1:
        write_file(folders.settings + "/fuzz.zundefaults", data + 1, size - 1);
        defaults_loadskin(local, gensym("fuzz"));
        break;
    default: {
        write_file(folders.preferences + "/" DEFAULTS_FILENAME, data + 1, size - 1);
        t_dictionary *root = nullptr;
        preferences_restore(local, DEFAULTS_FILENAME, gensym("defaults"), folders.preferences_path, &root, nullptr);
        if (root)
            object_free(root);
        remove((folders.preferences + "/" DEFAULTS_FILENAME).c_str());
        break;
    }
    }
    const std::pair<const char *, const char *> classes[] = {{"nobox", "jpatcher"}, {"box", "newobj"}, {"box", "inlet"}};
    for (const auto &[name_space, name] : classes)
        if (t_class *c = class_getifloaded(gensym(name_space), gensym(name)))
            if (t_dictionary *d = defaults_createoverridenprototype(local, c))
                object_free(d);
    defaults_defaultdefaults(local);
    object_free(local);
    return 0;
}

// Runs the C interface checks in a private home folder, after the kernel's
// start-up, as a plug-in written in C would find the runtime. Exits nonzero
// when a check fails.
#define _XOPEN_SOURCE 700

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "c_api.h"
#include "core/shell/startup.h"

static int s_failures = 0;

int c_api_check(int ok, const char *what, const char *file, int line)
{
    if (!ok) {
        s_failures++;
        fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    }
    return ok;
}

int c_api_failures(void)
{
    return s_failures;
}

static int remove_entry(const char *path, const struct stat *st, int flag, struct FTW *ftw)
{
    (void)st;
    (void)flag;
    (void)ftw;
    return remove(path);
}

// Points HOME and the XDG folders into a fresh folder, so that nothing
// outside it is touched.
static int make_home(char *home)
{
    static const char *const subfolders[][2] = {
        {"XDG_CONFIG_HOME", "/.config"}, {"XDG_DATA_HOME", "/.local/share"}, {"XDG_CACHE_HOME", "/.cache"}};
    if (!mkdtemp(home))
        return 0;
    setenv("HOME", home, 1);
    for (size_t i = 0; i < sizeof subfolders / sizeof subfolders[0]; i++) {
        char path[256];
        snprintf(path, sizeof path, "%s%s", home, subfolders[i][1]);
        setenv(subfolders[i][0], path, 1);
    }
    unsetenv("XDG_RUNTIME_DIR");
    return 1;
}

int main(void)
{
    char home[] = "/tmp/zun-c-api-XXXXXX";
    if (!make_home(home)) {
        perror("c_api: cannot make a private home folder");
        return 2;
    }
    zun_startup_timer(0);   // as every test program: no timer thread
    zun_startup();
    int failures = c_api_kernel();
    if (c_api_subsystems)
        failures += c_api_subsystems();
    else
        printf("c_api: no checks of the other subsystems' headers in this program\n");
    if (c_api_shell)
        failures += c_api_shell();
    if (c_api_graphics)
        failures += c_api_graphics();
    if (c_api_patchers)
        failures += c_api_patchers();
    if (c_api_builtins)
        failures += c_api_builtins();
    if (c_api_views)
        failures += c_api_views();
    nftw(home, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    if (failures)
        fprintf(stderr, "c_api: %d checks failed\n", failures);
    return failures ? 1 : 0;
}

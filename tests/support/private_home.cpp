// The private home of test and benchmark programs (private_home.h): made
// under $TMPDIR (else /tmp) with mode 0700, removed when the program ends.
#include "private_home.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// Reports errno, so call it straight after the failing call, before anything else can overwrite
// it.
[[noreturn]] void give_up(const std::string &folder)
{
    fprintf(stderr, "cannot make the private home folder %s: %s\n", folder.c_str(), strerror(errno));
    std::abort();
}

std::string temp_root()
{
    // Unset, empty or relative values fall back to /tmp, so the home's path stays valid if the
    // program changes directory.
    const char *tmp = getenv("TMPDIR");
    return tmp && *tmp == '/' ? tmp : "/tmp";
}

} // namespace

PrivateHome::PrivateHome()
{
    std::string tmpl = temp_root() + "/zun-test-XXXXXX";
    // mkdtemp replaces the X's in place, so tmpl holds the real path afterwards.
    if (!mkdtemp(tmpl.data()))
        give_up(tmpl);
    m_path = tmpl;
    struct Folder {
        const char *variable;
        const char *below;
    };
    // Parents come before children, since mkdir makes one level: "/.local" precedes
    // "/.local/share". A null variable means the folder is made but not exported.
    const Folder folders[] = {
        {"XDG_CONFIG_HOME", "/.config"}, {nullptr, "/.local"},      {"XDG_DATA_HOME", "/.local/share"},
        {"XDG_CACHE_HOME", "/.cache"},   {"XDG_RUNTIME_DIR", "/run"}, {"TMPDIR", "/tmp"},
    };
    for (const Folder &f : folders) {
        std::string folder = m_path + f.below;
        if (mkdir(folder.c_str(), 0700) != 0)
            give_up(folder);
    }
    setenv("HOME", m_path.c_str(), 1);
    for (const Folder &f : folders)
        if (f.variable)
            setenv(f.variable, (m_path + f.below).c_str(), 1);
    // The test framework's own temporary files.
    setenv("TEST_TMPDIR", (m_path + "/tmp").c_str(), 1);
}

PrivateHome::~PrivateHome()
{
    // With an error_code, remove_all reports failure here instead of throwing out of the
    // destructor.
    std::error_code failed;
    std::filesystem::remove_all(m_path, failed);
    if (failed)
        fprintf(stderr, "could not remove %s: %s\n", m_path.c_str(), failed.message().c_str());
}

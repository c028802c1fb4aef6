// A private home for a test or benchmark program: HOME, the XDG folders,
// TMPDIR (and the test framework's TEST_TMPDIR) and the runtime folder
// (where the runtime keeps its temporary items) all name folders inside one
// fresh folder, removed again when the program ends. Test and benchmark
// mains make one before the kernel starts.
#pragma once

#include <string>

class PrivateHome {
public:
    // Makes the folders and points the environment at them; stops the
    // program when it cannot, so that nothing runs against the user's own.
    PrivateHome();
    // Removes the folder and everything in it.
    ~PrivateHome();
    PrivateHome(const PrivateHome &) = delete;
    PrivateHome &operator=(const PrivateHome &) = delete;

    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

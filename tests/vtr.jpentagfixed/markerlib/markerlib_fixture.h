// What the marker library's tests share: a scratch folder removed after
// the test, capture of standard output, grey image files (binary PGM), and
// the comparison oracle, a Python script run with Debian's Python, which
// has numpy and OpenCV (scripts/install-deps.sh installs them).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace markerlib_testing {

// A fresh folder under TMPDIR, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const char *tmp = getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/markerlib-XXXXXX";
        if (mkdtemp(tmpl.data()))
            m_path = tmpl;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    std::string file(const std::string &name) const { return m_path + "/" + name; }
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

// What f printed on standard output.
template <typename F> std::string stdout_of(F f)
{
    testing::internal::CaptureStdout();
    f();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

inline std::string read_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

inline void write_text(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A grey image, one byte a pixel, rows packed.
struct Grey {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

// Reads a binary PGM ("P5", maxval 255, no comments); an empty image when it is not one.
inline Grey read_pgm(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    Grey g;
    in >> magic >> g.width >> g.height >> maxval;
    in.get();
    if (magic != "P5" || maxval != 255 || g.width <= 0 || g.height <= 0)
        return Grey{};
    g.pixels.resize(size_t(g.width) * size_t(g.height));
    in.read(reinterpret_cast<char *>(g.pixels.data()), std::streamsize(g.pixels.size()));
    return in ? g : Grey{};
}

// Debian's Python with numpy and OpenCV, or empty when there is none (looked for once).
inline const std::string &oracle_python()
{
    static const std::string found = [] {
        for (const char *candidate : {"/usr/bin/python3", "python3"}) {
            std::string probe = std::string(candidate) + " -c 'import numpy, cv2' >/dev/null 2>&1";
            if (std::system(probe.c_str()) == 0)
                return std::string(candidate);
        }
        return std::string();
    }();
    return found;
}

// The oracle script's standard output for the arguments, or empty after a test failure.
inline std::string run_oracle(const std::string &arguments)
{
    std::string python = oracle_python();
    if (python.empty()) {
        ADD_FAILURE() << "no python3 with numpy and cv2 (scripts/install-deps.sh installs them)";
        return "";
    }
    std::string command =
        python + " " ZUN_SOURCE_DIR "/tests/vtr.jpentagfixed/markerlib/opencv_oracle.py " + arguments;
    FILE *p = popen(command.c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run " << command;
        return "";
    }
    std::string out;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, n);
    int status = pclose(p);
    if (status != 0 || out.empty())
        ADD_FAILURE() << command << " failed (" << status << ")";
    return out;
}

} // namespace markerlib_testing

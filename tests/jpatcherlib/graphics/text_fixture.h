// What the text tests share: the native text setting switched for one test,
// a fixed-width font whose characters are all one known width, and the
// outside tools the tests compare with.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/text/jfont_internal.h"

// Native text on (or off) until the end of the scope.
class NativeText {
public:
    explicit NativeText(bool on = true) : before(jgraphics_getnativetextrendering()) { jgraphics_setnativetextrendering(on); }
    ~NativeText() { jgraphics_setnativetextrendering(before); }

private:
    long before;
};

// "Courier" at character height 10: Liberation Mono, whose every character
// advances 1,229 of its 2,048 units.
constexpr float k_mono_advance = 10.0f * 1229.0f / 2048.0f;

inline TextFont mono_font()
{
    TextFont f("Courier", false, false);
    f.setCharacterHeight(10);
    return f;
}

// The output of a shell command, or empty when it fails.
inline std::string command_output(const std::string &command)
{
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        if (pclose(p) != 0)
            out.clear();
    }
    return out;
}

inline bool tool_installed(const char *name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The toolkit's list of installed faces when a program that draws nothing
// on screen has it built late: fonts made from files are measured without
// it, and once something needs a look-up by name the list holds what it
// would have held from the start. Each run is a child process of its own:
// the list is built once per process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "jpatcherlib/graphics/graphics_library_runtime.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

namespace {

// What the child writes, or "child failed".
std::string in_child(const std::function<std::string()> &run)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "child failed";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string out = run();
        ssize_t written = write(fds[1], out.data(), out.size());
        _exit(written == (ssize_t)out.size() ? 0 : 1);
    }
    close(fds[1]);
    std::string out;
    char chunk[4096];
    for (ssize_t got; (got = read(fds[0], chunk, sizeof chunk)) > 0;)
        out.append(chunk, (size_t)got);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "child failed";
}

// Every family of the toolkit's list with its styles, in the list's order.
std::string toolkit_list()
{
    std::string out;
    for (const juce::String &family : juce::Font::findAllTypefaceNames()) {
        out += family.toStdString() + ":";
        for (const juce::String &style : juce::Font::findAllTypefaceStyles(family))
            out += " " + style.toStdString();
        out += "\n";
    }
    return out;
}

// Widths of a text the face has and of characters it lacks.
std::string widths(t_jfont *font)
{
    std::string out;
    for (const char *text : {"loadbang 1 2", "\xE6\xBC\xA2\xE5\xAD\x97 \xE2\x86\x92 \xC3\xBC"}) {
        double width = 0, height = 0;
        jfont_text_measure(font, text, &width, &height);
        out += std::to_string(width) + " ";
    }
    return out;
}

// A font measured, then the list as a look-up finds it; with the list
// deferred, also whether it was still empty after the measuring and the
// variable naming the toolkit's font folders as it was left.
std::string fonts_then_list(bool deferred)
{
    if (deferred)
        jfont_defer_toolkit_font_list();
    t_jfont *font = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
    std::string out = widths(font) + "\n";
    if (deferred) {
        const char *folders = getenv("JUCE_FONT_PATH");
        out += std::string("folders ") + (folders ? folders : "(unset)") + "\n";
        out += juce::Font::findAllTypefaceNames().isEmpty() ? "" : "read while measuring\n";
    }
    jfont_get_juce_font(font);   // a toolkit font handed on: the list is needed
    out += toolkit_list();
    jfont_destroy(font);
    return out;
}

TEST(ToolkitFontList, BuiltLateHoldsWhatItHeldFromTheStart)
{
    struct Case {
        const char *folders;   // the toolkit's font folders variable, or null
    };
    for (const Case &k : {Case{nullptr}, Case{"/usr/share/fonts/truetype"}}) {
        SCOPED_TRACE(k.folders ? k.folders : "(unset)");
        std::string told = std::string("folders ") + (k.folders ? k.folders : "(unset)") + "\n";
        auto run = [&](bool deferred) {
            return in_child([&] {
                if (k.folders)
                    setenv("JUCE_FONT_PATH", k.folders, 1);
                else
                    unsetenv("JUCE_FONT_PATH");
                return fonts_then_list(deferred);
            });
        };
        std::string eager = run(false), late = run(true);
        ASSERT_NE(eager, "child failed");
        ASSERT_NE(late, "child failed");
        size_t measures = eager.find('\n') + 1;
        ASSERT_GT(eager.size(), measures + 10) << "the toolkit found installed faces";
        EXPECT_EQ(late.substr(0, measures), eager.substr(0, measures)) << "the same widths";
        EXPECT_EQ(late.substr(measures, told.size()), told) << "the variable is as it was";
        EXPECT_EQ(late.substr(measures + told.size()), eager.substr(measures));
    }
}

// The fallback face named while the list waits to be filled is the
// toolkit's once it is filled: the last name set, as when the list was
// whole from the start.
TEST(ToolkitFontList, TheFallbackFaceNamedMeanwhileIsTheToolkitsOnceItIsFilled)
{
    auto run = [](bool deferred) {
        return in_child([&] {
            if (deferred)
                jfont_defer_toolkit_font_list();
            jfont_set_juce_fallback_fontname("Courier");
            jfont_set_juce_fallback_fontname("Geneva");
            t_jfont *font = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
            std::string out = widths(font) + "\n";
            jfont_get_juce_font(font);   // a toolkit font handed on: the list is filled
            out += juce::Font::getFallbackFontName().toStdString();
            jfont_destroy(font);
            return out;
        });
    };
    std::string eager = run(false), late = run(true);
    ASSERT_NE(eager, "child failed");
    ASSERT_NE(late, "child failed");
    EXPECT_EQ(eager.substr(eager.find('\n') + 1), "DejaVu Sans");
    EXPECT_EQ(late, eager);
}

} // namespace

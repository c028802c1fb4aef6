// Records the console lines posted while it lives, for tests:
//
//     ConsoleCapture cap;
//     object_error(x, "bad %s", "thing");
//     EXPECT_TRUE(cap.contains(1, "bad thing"));
//
// It installs itself as the console's sink and puts the previous sink back
// when destroyed. Lines kept from before any console existed are not handed
// to it unless asked for with ConsoleCapture(true). Safe with posts from
// other threads.
//
// StdoutCapture does the same for standard output (the console's mirror and
// the notes written with cpost):
//
//     StdoutCapture out;
//     cpost("note %d\n", 1);
//     EXPECT_EQ(out.text(), "note 1\n");
//
// or, for what one call writes, stdout_of:
//
//     EXPECT_EQ(stdout_of([] { cpost("note\n"); }), "note\n");
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "core/kernel/base/console.h"
#include "core/kernel/base/console_runtime.h"

struct CapturedLine {
    t_object *object;   // the posting object, or null
    long kind;          // 0 post, 1 error, 2 warning, 3 internal error
    long code;
    std::string text;
};

class ConsoleCapture {
public:
    static constexpr long k_any_kind = -1;

    explicit ConsoleCapture(bool take_early_posts = false)
    {
        m_previous = console_set_sink({&ConsoleCapture::receive, this}, take_early_posts);
    }
    ~ConsoleCapture() { console_set_sink(m_previous, false); }
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    // Every line recorded so far, oldest first.
    std::vector<CapturedLine> lines() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lines;
    }
    // The lines of one kind (k_any_kind for all), oldest first.
    std::vector<CapturedLine> lines(long kind) const
    {
        std::vector<CapturedLine> out;
        for (auto &line : lines())
            if (kind == k_any_kind || line.kind == kind)
                out.push_back(line);
        return out;
    }
    // The texts of the lines of one kind (k_any_kind for all).
    std::vector<std::string> texts(long kind = k_any_kind) const
    {
        std::vector<std::string> out;
        for (auto &line : lines(kind))
            out.push_back(line.text);
        return out;
    }
    // True when a line of this kind (k_any_kind for any) has exactly this text.
    bool contains(long kind, std::string_view text) const
    {
        for (auto &line : lines(kind))
            if (line.text == text)
                return true;
        return false;
    }
    // True when a line of this kind (k_any_kind for any) has this text within it.
    bool mentions(long kind, std::string_view fragment) const
    {
        for (auto &line : lines(kind))
            if (line.text.find(fragment) != std::string::npos)
                return true;
        return false;
    }
    // Number of lines of this kind (k_any_kind for all).
    size_t count(long kind = k_any_kind) const { return lines(kind).size(); }
    // The text of the newest line, or "" when there is none.
    std::string last_text() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lines.empty() ? std::string() : m_lines.back().text;
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lines.clear();
    }

private:
    static void receive(void *ctx, t_object *x, long kind, long code, const char *text)
    {
        auto *self = static_cast<ConsoleCapture *>(ctx);
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_lines.push_back({x, kind, code, text ? text : ""});
    }

    mutable std::mutex m_lock;
    std::vector<CapturedLine> m_lines;
    t_console_sink m_previous{};
};

// Sends file descriptor 1 to an anonymous file in memory while it lives.
class StdoutCapture {
public:
    StdoutCapture()
    {
        fflush(stdout);
        m_file = memfd_create("stdout-capture", MFD_CLOEXEC);
        m_saved = dup(1);
        if (m_file >= 0 && m_saved >= 0)
            dup2(m_file, 1);
    }
    ~StdoutCapture()
    {
        fflush(stdout);
        if (m_saved >= 0) {
            dup2(m_saved, 1);
            close(m_saved);
        }
        if (m_file >= 0)
            close(m_file);
    }
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Everything written to standard output so far.
    std::string text() const
    {
        fflush(stdout);
        std::string out;
        if (m_file < 0)
            return out;
        char buf[4096];
        for (off_t at = 0;;) {
            ssize_t n = pread(m_file, buf, sizeof buf, at);
            if (n <= 0)
                break;
            out.append(buf, (size_t)n);
            at += n;
        }
        return out;
    }
    // Number of times the fragment occurs in the output.
    size_t occurrences(std::string_view fragment) const
    {
        std::string all = text();
        size_t count = 0;
        for (size_t at = all.find(fragment); at != std::string::npos; at = all.find(fragment, at + 1))
            count++;
        return count;
    }

private:
    int m_file = -1;
    int m_saved = -1;
};

// Everything standard output receives while f runs.
template <class F>
std::string stdout_of(F &&f)
{
    StdoutCapture capture;
    f();
    return capture.text();
}

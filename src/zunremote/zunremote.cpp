// The remote-object protocol's framing: writing a message as its header
// line with the atoms' text and the optional content, and reading one back,
// tolerant of missing or doubled "\r" and of empty lines before it, and
// strict about sizes, since the bytes come from another process.
#include "zunremote/zunremote_runtime.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/threads/systhread.h"
#include "zunremote/connection_internal.h"
#include "zunremote/zunremote_threads_internal.h"
#include "zunremote/zunremote_trace_internal.h"
#include "zunremote/zunserver_internal.h"
#include "zunremote/zunserver_runtime.h"

namespace {

constexpr size_t k_header_max = 2047;

bool write_all(t_object *connection, const char *bytes, long count)
{
    return long(intptr_t(object_method(connection, gensym("write"), bytes, count))) == count;
}

// The header, items "remote " to the message name.
std::string header_of(t_symbol *name, long flags, long contentlength, bool withcontent)
{
    std::string h = "remote ";
    if (flags)
        h += "flags " + std::to_string(flags) + " ";
    if (withcontent)
        h += "content-length " + std::to_string(contentlength) + " ";
    return h + "message " + name->s_name;
}

// One line that is not empty, cut at its zero byte; false when the stream failed.
bool read_line(t_object *connection, std::string &line)
{
    for (;;) {
        char *text = nullptr;
        long length = 0;
        long r = long(intptr_t(object_method(connection, gensym("readline"), &text, &length)));
        if (text) {
            line.assign(text, strnlen(text, size_t(length)));   // the atoms' text ends at its zero byte
            sysmem_freeptr(text);
        }
        if (r != 0)
            return false;
        if (!line.empty())
            return true;
    }
}

// A decimal number after a field's word; false without one.
bool field_number(std::string_view &rest, std::string_view word, long &value)
{
    if (rest.substr(0, word.size()) != word)
        return true;
    rest.remove_prefix(word.size());
    std::string digits(rest.substr(0, rest.find(' ')));
    char *end = nullptr;
    value = strtol(digits.c_str(), &end, 10);
    size_t blank = rest.find(' ');
    if (blank == std::string_view::npos)
        return false;
    rest.remove_prefix(blank + 1);
    return true;
}

struct Parsed {
    bool valid = false;
    long flags = 0;
    long contentlength = 0;
    t_symbol *name = nullptr;
    std::string args;
};

Parsed parse_header(std::string_view line)
{
    Parsed p;
    size_t at = line.find("remote ");
    if (at == std::string_view::npos)
        return p;
    std::string_view rest = line.substr(at + 7);
    if (!field_number(rest, "flags ", p.flags) || !field_number(rest, "content-length ", p.contentlength))
        return p;
    size_t m = rest.find("message ");
    if (m == std::string_view::npos)
        return p;
    rest.remove_prefix(m + 8);
    size_t blank = rest.find(' ');
    std::string name(rest.substr(0, std::min(blank, k_header_max)));
    p.name = gensym(name.c_str());
    if (blank != std::string_view::npos)
        p.args = rest.substr(blank + 1);
    p.valid = true;
    return p;
}

// Reads the announced content; false when it is too large or falls short.
bool read_content(t_object *connection, long length, char **content)
{
    if (length > k_zunremote_maxcontent) {
        zunremote_trace("zunremote_readmessage: content of %ld bytes refused", length);
        object_method(connection, gensym("disconnect"));
        return false;
    }
    char *bytes = sysmem_newptr(length);
    if (!bytes)
        return false;
    long got = long(intptr_t(object_method(connection, gensym("read"), bytes, length)));
    if (got != length || !content)
        sysmem_freeptr(bytes);
    else
        *content = bytes;
    return got == length;
}

template <typename T> void clear(T *out, T value)
{
    if (out)
        *out = value;
}

} // namespace

t_err zunremote_sendmessage(t_object *connection, t_symbol *name, long ac, const t_atom *av, long flags,
                            long contentlength, const char *content)
{
    if (!connection || !name)
        return -1;
    bool withcontent = contentlength > 0 && content;
    std::string line = header_of(name, flags, contentlength, withcontent);
    if (line.size() > k_header_max)
        return -1;
    char *text = nullptr;
    long textsize = 0;
    if (ac > 0 && av && atom_gettext(ac, av, &textsize, &text, ATOMTEXT_QUOTE) == 0 && text) {
        if (*text) {
            line += ' ';
            line.append(text, strlen(text) + 1);   // with its zero byte
        }
        sysmem_freeptr(text);
    }
    line += "\r\n";
    if (!write_all(connection, line.data(), long(line.size())))
        return -1;
    if (withcontent && (!write_all(connection, content, contentlength) || !write_all(connection, "\r\n", 2)))
        return -1;
    return 0;
}

t_err zunremote_doreadmessage(t_object *connection, t_symbol **name, long *ac, t_atom **av, long *flags,
                              long *contentlength, char **content)
{
    clear(name, static_cast<t_symbol *>(nullptr));
    clear(ac, 0L);
    clear(av, static_cast<t_atom *>(nullptr));
    clear(flags, 0L);
    clear(contentlength, 0L);
    clear(content, static_cast<char *>(nullptr));
    std::string line;
    if (!connection || !read_line(connection, line))
        return -1;
    Parsed p = parse_header(line);
    if (p.contentlength > 0 && !read_content(connection, p.contentlength, p.valid ? content : nullptr))
        return -1;
    if (!p.valid)
        return -1;
    clear(name, p.name);
    clear(flags, p.flags);
    clear(contentlength, p.contentlength > 0 ? p.contentlength : 0L);
    if (ac && av && !p.args.empty())
        atom_setparse(ac, av, p.args.c_str());
    return 0;
}

// On the main thread the reply is read on a second thread while this one
// serves the peer's requests (those with flag bit 0 wait), sleeping on the
// server's condition, or on the reader's own without a server.
t_err zunremote_readmessage(t_object *connection, t_symbol **name, long *ac, t_atom **av, long *flags,
                            long *contentlength, char **content)
{
    if (!systhread_ismainthread())
        return zunremote_doreadmessage(connection, name, ac, av, flags, contentlength, content);
    // The program does nothing but serve remote requests until the reply
    // comes: a peer that never answers ends the read at its time.
    connection_setreadtime(connection, k_zunremote_replytime);
    auto started_at = std::chrono::steady_clock::now();
    // The caller does not wait for the reader's thread to end, which would
    // cost it more than the exchange itself: the two share a record.
    struct Read {
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        t_err result = 0;
    };
    auto read = std::make_shared<Read>();
    bool started = zunremote_thread_run([=] {
        t_err r = zunremote_doreadmessage(connection, name, ac, av, flags, contentlength, content);
        zunserver_replyarrived([&] {
            std::lock_guard<std::mutex> g(read->lock);
            read->result = r;
            read->done = true;
            read->finished.notify_all();
        });
    });
    if (!started) {
        if (name)
            *name = nullptr;
        return 0;   // nothing read: the caller finds no reply
    }
    auto done = [&] {
        std::lock_guard<std::mutex> g(read->lock);
        return read->done;
    };
    while (!done()) {
        zunserver_serviceconnections(1);
        if (!zunserver_waitforwork(done)) {
            std::unique_lock<std::mutex> g(read->lock);
            read->finished.wait(g, [&] { return read->done; });
        }
    }
    std::lock_guard<std::mutex> g(read->lock);
    if (read->result != 0 && std::chrono::steady_clock::now() - started_at >= k_zunremote_replytime)
        zun::error("remote object: no reply from the peer within %ld seconds", long(k_zunremote_replytime.count()));
    return read->result;
}

// The start-up document read ahead: the program started with a document has
// its file read and parsed on a thread of its own while the start-up runs,
// and the JSON patcher reader takes the result when it opens that file. The
// shell starts it and lets it parse once the kernel's classes exist; the
// reader takes it; the shell discards what nobody took.
#include "core/documents/jpatcher_preparse.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "core/documents/lowload_internal.h"
#include "core/kernel/base/charset.h"
#include "core/kernel/memory/pager_runtime.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/jsonreader.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// What identifies a file's state: the same values again mean the same bytes.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified = {};

    static FileIdentity of(const struct stat &st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim}; }
    bool operator==(const FileIdentity &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

// The real path name, or empty.
std::string real_path(const char *pathname)
{
    char resolved[PATH_MAX];
    return pathname && realpath(pathname, resolved) ? std::string(resolved) : std::string();
}

struct Preparse {
    std::mutex lock;
    std::condition_variable changed;
    bool kernel_ready = false;   // lock
    bool cancelled = false;      // lock: the parse is no longer wanted
    std::thread thread;
    std::string path;            // the file's real path; main thread
    // Written by the thread as it ends, read by the main thread once it has
    // joined it.
    FileIdentity identity;
    t_dictionary *parsed = nullptr;
};

// Never destroyed: a program that exits during its start-up may still have
// the thread running.
Preparse &preparse()
{
    static auto *p = new Preparse;
    return *p;
}

// A file's text: length bytes from start, then a zero byte.
struct Text {
    std::unique_ptr<char[]> bytes;
    const char *start = nullptr;
    long length = 0;
};

// The file's whole text as the reader reads it: a regular file of UTF-8
// bytes (a leading byte-order mark dropped), ending before a final zero
// byte. False for anything the reader would treat otherwise, or a file that
// changed while it was read.
bool read_file(const std::string &path, Text &text, FileIdentity &identity)
{
    // Never waits, as the reader's own open does not: a pipe is no document.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat before = {}, after = {};
    bool ok = fstat(fd, &before) == 0 && S_ISREG(before.st_mode) && before.st_size > 0 && before.st_size < LONG_MAX;
    const size_t size = ok ? (size_t)before.st_size : 0;
    if (ok) {
        text.bytes = std::make_unique_for_overwrite<char[]>(size + 1);
        pager_ahead(text.bytes.get(), size + 1);   // its pages made ready while the first are read into
        size_t got = 0;
        while (got < size) {
            ssize_t n = read(fd, text.bytes.get() + got, size - got);
            if (n <= 0)
                break;
            got += (size_t)n;
        }
        ok = got == size && fstat(fd, &after) == 0 && FileIdentity::of(before) == FileIdentity::of(after);
    }
    close(fd);
    if (!ok || !charset_isvalidutf8(text.bytes.get(), (long)size, nullptr))
        return false;
    identity = FileIdentity::of(before);
    text.start = text.bytes.get();
    text.length = (long)size;
    if (text.length >= 3 && memcmp(text.start, "\xEF\xBB\xBF", 3) == 0) {
        text.start += 3;
        text.length -= 3;
    }
    if (text.length > 0 && text.start[text.length - 1] == 0)
        text.length--;
    text.bytes[(size_t)(text.start - text.bytes.get() + text.length)] = 0;
    return true;
}

// The parsed file dictionary of the text, or null; posts nothing. Only a
// text that opens a JSON object is parsed: what the reader says of any
// other (blanks alone, say) is the reader's own load to say.
t_dictionary *parse(const Text &text)
{
    std::string_view view(text.start, (size_t)text.length);
    size_t first = view.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || view[first] != '{')
        return nullptr;
    t_object *reader = jsonreader_new();
    if (!reader)
        return nullptr;
    t_atom result;
    atom_setobj(&result, nullptr);
    t_err err = jsonreader_parse_len(reader, text.start, text.length, &result);
    object_free(reader);
    auto *d = (t_object *)atom_getobj(&result);
    if (err != ERR_NONE || !d)
        return nullptr;
    if (object_classname(d) != gensym("dictionary")) {
        object_free(d);
        return nullptr;
    }
    return (t_dictionary *)d;
}

void run(std::string path)
{
    Preparse &p = preparse();
    Text text;
    FileIdentity identity;
    bool readable = read_file(path, text, identity);
    t_dictionary *d = nullptr;
    if (readable) {
        std::unique_lock<std::mutex> hold(p.lock);
        p.changed.wait(hold, [&] { return p.kernel_ready || p.cancelled; });
        readable = !p.cancelled;
    }
    if (readable)
        d = parse(text);
    std::lock_guard<std::mutex> hold(p.lock);
    p.identity = identity;
    p.parsed = d;
}

// Waits for the thread and takes what it made; the state is then empty.
t_dictionary *finish(FileIdentity &identity)
{
    Preparse &p = preparse();
    if (!p.thread.joinable())
        return nullptr;
    {
        std::lock_guard<std::mutex> hold(p.lock);
        if (!p.kernel_ready)
            p.cancelled = true;   // the classes will not come now: nothing to wait for
        p.changed.notify_all();
    }
    p.thread.join();
    std::lock_guard<std::mutex> hold(p.lock);
    identity = p.identity;
    t_dictionary *d = p.parsed;
    p.parsed = nullptr;
    p.path.clear();
    p.cancelled = false;
    return d;
}

} // namespace

void jpatcher_preparse_start(const char *pathname)
{
    Preparse &p = preparse();
    if (p.thread.joinable())
        return;
    std::string path = real_path(pathname);
    if (path.empty())
        return;
    try {
        p.thread = std::thread(run, path);
        p.path = path;
    } catch (const std::system_error &) {
        // Read by the reader itself.
    }
}

void jpatcher_preparse_kernelready(void)
{
    Preparse &p = preparse();
    std::lock_guard<std::mutex> hold(p.lock);
    p.kernel_ready = true;
    p.changed.notify_all();
}

t_dictionary *jpatcher_preparse_take(const char *name, short path)
{
    Preparse &p = preparse();
    // A collective's volume is no file of the file system; another file is
    // read as usual, and leaves the parse for its own file.
    if (!name || path > 0 || !p.thread.joinable())
        return nullptr;
    std::string now = real_path(lowload_nativename(name, path).c_str());
    if (now.empty() || now != p.path)
        return nullptr;
    FileIdentity identity;
    t_dictionary *d = finish(identity);
    struct stat st = {};
    if (d && (stat(now.c_str(), &st) != 0 || !(FileIdentity::of(st) == identity))) {
        object_free(d);
        return nullptr;
    }
    return d;
}

void jpatcher_preparse_discard(void)
{
    FileIdentity identity;
    if (t_dictionary *d = finish(identity))
        object_free(d);
}

// File watchers: the "filewatcher" class, the check that confirms a change
// on the main thread and tells the owner, and the notice thread that reads
// the platform's change notices (inotify) for every watched folder. The
// search list watches its folders with these; patchers watch their files.
#include "core/files/paths/filewatcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/files/paths/fileref.h"
#include "core/files/paths/path_internal.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Seconds between 1904 and 1970, for the 32-bit dates of the "moddate" attribute.
constexpr int64_t k_since1904 = 2082844800;
// What the notices are asked for: the folder's items appearing, going and
// being renamed, files written and closed, attributes, and the folder itself
// going away.
constexpr uint32_t k_mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                           IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t k_items_changed = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

t_class *s_filewatcher_class = nullptr;
bool s_filewatcher_inited = false;
// No change-notice plug-in is looked for: this platform's own notices serve.
bool s_ostrawatch_unavailable = true;

// The watchers subscribed to each watched folder, shared with the notice
// thread. Made once and never destroyed, so that the thread may outlive
// the program's static objects at exit.
struct Notices {
    std::mutex lock;
    int fd = -1;
    bool thread_started = false;
    std::unordered_map<int, std::vector<t_filewatcher *>> watchers;
};

Notices &notices()
{
    static Notices *n = new Notices;
    return *n;
}

// What one notice means for one watcher: nothing, an attribute change
// (confirmed by the dates), or a change of contents or items (always a change).
enum class Meaning { none, attributes, changed };

Meaning meaning_for(const t_filewatcher *x, const struct inotify_event *ev)
{
    bool self = ev->len == 0 || !ev->name[0];
    if (self)
        return (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) ? Meaning::changed
               : (ev->mask & IN_ATTRIB) && !x->w_name[0] ? Meaning::attributes
                                                         : Meaning::none;
    if (!x->w_name[0])
        return (ev->mask & k_items_changed) ? Meaning::changed : Meaning::none;
    if (strcmp(ev->name, x->w_name) != 0)
        return Meaning::none;
    if (ev->mask & (k_items_changed | IN_CLOSE_WRITE))
        return Meaning::changed;
    return (ev->mask & IN_ATTRIB) ? Meaning::attributes : Meaning::none;
}

void dispatch(Notices &n, const struct inotify_event *ev)
{
    std::lock_guard<std::mutex> guard(n.lock);
    auto found = n.watchers.find(ev->wd);
    if (found == n.watchers.end())
        return;
    if (ev->mask & IN_IGNORED) {
        // The folder is gone and so is its subscription: a later one may
        // get the same number.
        for (t_filewatcher *x : found->second) {
            x->w_subscription = 0;
            __atomic_fetch_add(&x->w_changes, 1, __ATOMIC_RELAXED);
            qelem_set(x->w_qelem);
        }
        n.watchers.erase(found);
        return;
    }
    for (t_filewatcher *x : found->second) {
        Meaning m = meaning_for(x, ev);
        if (m == Meaning::changed)
            __atomic_fetch_add(&x->w_changes, 1, __ATOMIC_RELAXED);
        if (m != Meaning::none)
            qelem_set(x->w_qelem);
    }
}

void notice_thread(int fd)
{
    alignas(struct inotify_event) char buf[16384];
    Notices &n = notices();
    for (;;) {
        ssize_t got = read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        for (char *at = buf; at < buf + got;) {
            auto *ev = reinterpret_cast<struct inotify_event *>(at);
            dispatch(n, ev);
            at += sizeof(struct inotify_event) + ev->len;
        }
    }
}

// Subscribes to the folder, keeping the handle (the notice number plus one)
// in the watcher; the handle, or 0 with errno set.
long subscribe(t_filewatcher *x, const std::string &folder)
{
    Notices &n = notices();
    std::lock_guard<std::mutex> guard(n.lock);
    if (n.fd < 0) {
        n.fd = inotify_init1(IN_CLOEXEC);
        if (n.fd < 0)
            return 0;
    }
    int wd = inotify_add_watch(n.fd, folder.c_str(), k_mask);
    if (wd < 0)
        return 0;
    n.watchers[wd].push_back(x);
    x->w_subscription = long(wd) + 1;
    if (!n.thread_started) {
        n.thread_started = true;
        std::thread(notice_thread, n.fd).detach();
    }
    return long(wd) + 1;
}

// Whether the watcher holds a subscription (the notice thread drops it when
// the folder goes away).
bool subscribed(const t_filewatcher *x)
{
    Notices &n = notices();
    std::lock_guard<std::mutex> guard(n.lock);
    return x->w_subscription != 0;
}

void unsubscribe(t_filewatcher *x)
{
    Notices &n = notices();
    std::lock_guard<std::mutex> guard(n.lock);
    if (!x->w_subscription)
        return;
    int wd = int(x->w_subscription - 1);
    x->w_subscription = 0;
    auto found = n.watchers.find(wd);
    if (found == n.watchers.end())
        return;
    auto &list = found->second;
    for (size_t i = 0; i < list.size(); i++)
        if (list[i] == x) {
            list.erase(list.begin() + long(i));
            break;
        }
    if (list.empty()) {
        n.watchers.erase(found);
        inotify_rm_watch(n.fd, wd);
    }
}

// ---- the item's state -------------------------------------------------------------

struct Stamp {
    int64_t sec = 0;
    long nsec = 0;
    int64_t size = -1;           // -1: the item is missing
};

bool item_syspath(const t_filewatcher *x, std::string &out)
{
    return path_syspath(short(x->w_path), x->w_name[0] ? x->w_name : nullptr, out) == 0;
}

Stamp read_stamp(const t_filewatcher *x)
{
    Stamp s;
    std::string p;
    struct stat st;
    if (item_syspath(x, p) && stat(p.c_str(), &st) == 0) {
        s.sec = st.st_mtim.tv_sec;
        s.nsec = st.st_mtim.tv_nsec;
        s.size = S_ISDIR(st.st_mode) ? 0 : int64_t(st.st_size);
    }
    return s;
}

void store_stamp(t_filewatcher *x, const Stamp &s)
{
    x->w_stampsec = s.sec;
    x->w_stampnsec = s.nsec;
    x->w_stampsize = s.size;
    x->w_moddate = s.size < 0 ? 0 : long(uint32_t(s.sec + k_since1904));
}

bool later(const Stamp &now, const t_filewatcher *x)
{
    return now.sec > x->w_stampsec || (now.sec == x->w_stampsec && now.nsec > x->w_stampnsec);
}

// The item's full path name for messages (its name when it has none).
std::string display_name(const t_filewatcher *x)
{
    char full[MAX_PATH_CHARS];
    if (path_topathname(short(x->w_path), x->w_name[0] ? x->w_name : nullptr, full) == 0)
        return full;
    return x->w_name;
}

// The check, on the main thread: a notice of changed contents or items, or a
// modification time that moved forward, or a new size is a change.
void filewatcher_check(t_filewatcher *x)
{
    if (x->w_path > 0)
        return;
    uint64_t changes = __atomic_load_n(&x->w_changes, __ATOMIC_RELAXED);
    Stamp now = read_stamp(x);
    bool changed = changes != x->w_seen || now.size != x->w_stampsize || (now.size >= 0 && later(now, x));
    x->w_seen = changes;
    if (!changed)
        return;
    store_stamp(x, now);
    if (x->w_owner)
        object_method(x->w_owner, gensym("filechanged"), x->w_name, long(x->w_path));
}

void filewatcher_tick(t_filewatcher *x)
{
    qelem_set(x->w_qelem);
}

void *filewatcher_alloc()
{
    filewatcher_init();
    return s_filewatcher_class ? object_alloc(s_filewatcher_class) : nullptr;
}

} // namespace

void filewatcher_init(void)
{
    if (s_filewatcher_inited)
        return;
    s_filewatcher_inited = true;
    s_ostrawatch_unavailable = true;
    t_class *c = class_new("filewatcher", as_method(filewatcher_alloc), as_method(filewatcher_free),
                           sizeof(t_filewatcher), nullptr, 0);
    if (!c)
        return;
    t_symbol *l = gensym("long");
    class_addattr(c, (t_object *)attr_offset_new("started", l, 0x2, nullptr, nullptr,
                                                 offsetof(t_filewatcher, w_started)));
    class_addattr(c, (t_object *)attr_offset_new("path", l, 0x2, nullptr, nullptr,
                                                 offsetof(t_filewatcher, w_path)));
    class_addattr(c, (t_object *)attr_offset_new("moddate", l, 0, nullptr, nullptr,
                                                 offsetof(t_filewatcher, w_moddate)));
    class_addmethod(c, as_method(filewatcher_start), "start", 0);
    class_addmethod(c, as_method(filewatcher_stop), "stop", 0);
    class_register(gensym("nobox"), c);
    s_filewatcher_class = c;
}

t_filewatcher *filewatcher_new(t_object *owner, short path, const char *name)
{
    auto *x = static_cast<t_filewatcher *>(filewatcher_alloc());
    if (!x)
        return nullptr;
    x->w_owner = owner;
    x->w_path = path;
    x->w_name[0] = 0;
    short sub = 0;
    if (name && *name && path_namesfolder(path, name, 0) && path_getpath(path, name, &sub) == 0)
        x->w_path = sub;
    else if (name)
        path_copyname(x->w_name, name);
    x->w_started = 0;
    x->w_moddate = 0;
    x->w_subscription = 0;
    x->w_watcher = nullptr;
    x->w_stampsec = 0;
    x->w_stampnsec = 0;
    x->w_stampsize = -1;
    x->w_changes = 0;
    x->w_seen = 0;
    x->w_qelem = qelem_new(x, as_method(filewatcher_check));
    x->w_clock = clock_new(x, as_method(filewatcher_tick));
    return x;
}

void filewatcher_start(t_filewatcher *x)
{
    if (!x || x->w_path > 0 || subscribed(x))
        return;
    Stamp now = read_stamp(x);
    if (now.size < 0) {
        post("filewatcher_start: file [%s] doesn't appear to exist", display_name(x).c_str());
        return;
    }
    store_stamp(x, now);
    x->w_seen = __atomic_load_n(&x->w_changes, __ATOMIC_RELAXED);
    std::string folder;
    if (path_syspath(short(x->w_path), nullptr, folder) != 0) {
        zun::error("filewatcher: %s: can't reference file, error %d", display_name(x).c_str(), -1);
        return;
    }
    if (!subscribe(x, folder)) {
        zun::error("filewatcher: %s: can't subscribe to file, error %d", display_name(x).c_str(), errno);
        return;
    }
    x->w_started = 1;
}

void filewatcher_stop(t_filewatcher *x)
{
    if (!x)
        return;
    unsubscribe(x);
    x->w_started = 0;
    clock_unset(x->w_clock);
    qelem_unset(x->w_qelem);
}

void filewatcher_forceupdate(t_filewatcher *x)
{
    if (!x)
        return;
    x->w_stampsec = 0;
    x->w_stampnsec = 0;
    x->w_stampsize = -2;         // matches no state, so the next check reports
    x->w_moddate = 0;
    qelem_set(x->w_qelem);
}

void filewatcher_free(t_filewatcher *x)
{
    if (!x)
        return;
    filewatcher_stop(x);
    clock_free(x->w_clock);
    qelem_free(x->w_qelem);
    x->w_clock = nullptr;
    x->w_qelem = nullptr;
}

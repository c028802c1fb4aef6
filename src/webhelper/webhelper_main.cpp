// The web view helper: the program starts it (once, at its first web view)
// with one end of a socket pair, and it draws every web page of the program
// with WebKitGTK in plugs that the program's windows embed. It reads the
// program's requests from the socket and writes the engine's reports back.
// It ends when the socket closes, and when the program that started it
// ends, even by a signal.
//
//     zun-webhelper --fd N --parent PID
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glib-unix.h>
#include <gtk/gtk.h>

#include "webhelper/webhelper_view.h"
#include "webhelper/wire/webwire.h"
#include "webhelper/wire/webwire_verbs.h"

namespace {

struct Helper {
    int fd = -1;
    WebwireReader reader{webwire_to_helper()};
    std::map<uint32_t, std::unique_ptr<HelperView>> views;
    std::vector<std::string> trusted;   // folders, resolved, without a trailing slash
    HelperSend send;
};

// Writes the whole line; a program that no longer reads ends the helper.
void write_line(int fd, const std::string &line)
{
    size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::send(fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            gtk_main_quit();
            return;
        }
        done += (size_t)n;
    }
}

HelperView *view_of(Helper &h, const WebwireMessage &m)
{
    auto it = h.views.find((uint32_t)m.number(0));
    return it == h.views.end() ? nullptr : it->second.get();
}

void trust(Helper &h, const std::string &folder)
{
    char real[PATH_MAX];
    if (!realpath(folder.c_str(), real))
        return;
    std::string path(real);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    h.trusted.push_back(path);
}

void dispatch(Helper &h, const WebwireMessage &m)
{
    const std::string &v = m.verb;
    if (v == "trust") {
        trust(h, m.fields[0]);
        return;
    }
    if (v == "new") {
        uint32_t id = (uint32_t)m.number(0);
        if (!h.views.count(id))
            h.views[id] = std::make_unique<HelperView>(id, (unsigned long)m.number(1), h.send, h.trusted);
        return;
    }
    if (v == "free") {
        h.views.erase((uint32_t)m.number(0));
        return;
    }
    HelperView *view = view_of(h, m);
    if (!view)
        return;
    if (v == "load")
        view->load(m.fields[1]);
    else if (v == "reload")
        view->reload();
    else if (v == "scroll")
        view->setScrollbars(m.number(1) != 0);
    else if (v == "find")
        view->find(m.fields[1], m.number(2) != 0, m.number(3) != 0);
    else if (v == "copy")
        view->copy();
}

gboolean readable(gint fd, GIOCondition, gpointer p)
{
    Helper &h = *static_cast<Helper *>(p);
    char buf[16384];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return G_SOURCE_CONTINUE;
    // The program closed its end (or ended): so does the helper.
    if (n <= 0) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    h.reader.feed(buf, (size_t)n);
    WebwireMessage m;
    while (h.reader.next(&m))
        dispatch(h, m);
    return G_SOURCE_CONTINUE;
}

bool arguments(int argc, char **argv, int *fd, long *parent)
{
    *fd = -1;
    *parent = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--fd"))
            *fd = atoi(argv[i + 1]);
        else if (!strcmp(argv[i], "--parent"))
            *parent = atol(argv[i + 1]);
    }
    return *fd >= 0 && *parent > 0;
}

} // namespace

// GTK and the engine keep their caches to the end of the process: in the
// sanitizers' builds their leaks are not this program's to report.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZUN_HELPER_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZUN_HELPER_ADDRESS_SANITIZER 1
#endif
#if defined(ZUN_HELPER_ADDRESS_SANITIZER)
extern "C" int __lsan_is_turned_off(void)
{
    return 1;
}
#endif

int main(int argc, char **argv)
{
    int fd;
    long parent;
    if (!arguments(argc, argv, &fd, &parent)) {
        fprintf(stderr, "usage: zun-webhelper --fd N --parent PID\n");
        return 2;
    }
    // Ends with the program, however it ends; a program that ended before
    // this line ran is noticed by the parent having changed.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != (pid_t)parent)
        return 0;
    signal(SIGPIPE, SIG_IGN);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    // The plugs are X windows, and the pages are drawn without the GPU's
    // compositing, which an X server without acceleration lacks.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(&argc, &argv)) {
        fprintf(stderr, "zun-webhelper: cannot open the display\n");
        return 1;
    }
    Helper h;
    h.fd = fd;
    h.send = [fd](const std::string &line) { write_line(fd, line); };
    g_unix_fd_add(fd, (GIOCondition)(G_IO_IN | G_IO_HUP | G_IO_ERR), readable, &h);
    write_line(fd, webwire_line("ready", {}));
    gtk_main();
    h.views.clear();
    close(fd);
    return 0;
}

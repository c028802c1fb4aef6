// Posting to the console: every entry point formats into its own 2,048-byte
// buffer and hands the finished line to the console layer, which is why a
// '%' in the result is never read as a format again.
#include "core/kernel/base/post.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/kernel/seams/builtins_seam.h"
#include "core/kernel/base/console.h"
#include "core/kernel/base/numberlocale_internal.h"
#include "core/kernel/base/post_internal.h"
#include "core/kernel/seams/patcher_seam.h"
#include "core/kernel/seams/sched_seam.h"
#include "core/kernel/seams/window_seam.h"

#if __has_include("core/kernel/threads/systhread.h")
#include "core/kernel/threads/systhread.h"
#define POST_HAVE_SYSTHREAD 1
#endif
#if __has_include("core/kernel/messages/atom.h")
#include "core/kernel/messages/atom.h"
#define POST_HAVE_APPENDATOM 1
#endif

char g_zun_mirrortoconsole = 0;
char g_zun_startupwind = 0;

namespace {

std::atomic<int32_t> s_error_count{0};

#ifndef POST_HAVE_SYSTHREAD
// Static initialisation runs on the thread that later brings the kernel up.
const std::thread::id s_main_thread = std::this_thread::get_id();
#endif

// Per-call storage, so that any thread may post at any time.
struct PostText {
    char text[POST_MAXLEN + 1];

    PostText(const char *fmt, va_list ap)
    {
        text[0] = 0;
        NumberLocale numbers;   // a number's text never follows the process locale
        if (fmt && vsnprintf(text, sizeof text, fmt, ap) < 0)
            text[0] = 0;   // an encoding error leaves the buffer undefined
    }
};

void post_line(t_object *x, long kind, const char *text)
{
    object_poststring(x, kind, POST_CODE_KERNEL, text);
}

// Hands an error's object and text to the objects that listen for errors.
void error_dispatch(t_object *x, const char *text)
{
    if (auto tell = builtins_seam().error_tell)
        tell(x, text);
}

void post_error_line(t_object *x, const char *text)
{
    post_line(x, POST_KIND_ERROR, text);
    error_dispatch(x, text);
    s_error_count.fetch_add(1, std::memory_order_relaxed);
}

void post_show_window()
{
    if (auto show = window_seam().console_show)
        show();
}

} // namespace

bool post_ismainthread(void)
{
#ifdef POST_HAVE_SYSTHREAD
    return systhread_ismainthread();
#else
    return std::this_thread::get_id() == s_main_thread;
#endif
}

void post_write(const char *text, size_t len)
{
    while (len > 0) {
        ssize_t n = ::write(1, text, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;   // standard output is gone: nothing better to do
        text += n;
        len -= (size_t)n;
    }
}

void post_write_line(const char *text)
{
    std::string line(text ? text : "");
    line += '\n';
    post_write(line.data(), line.size());
}

// ---- entry points with an object ----

#define POST_FORMAT(name, fmt) \
    va_list ap;                \
    va_start(ap, fmt);         \
    PostText name(fmt, ap);    \
    va_end(ap)

void object_post(t_object *x, const char *fmt, ...)
{
    POST_FORMAT(p, fmt);
    post_line(x, POST_KIND_POST, p.text);
}

void object_error(t_object *x, const char *fmt, ...)
{
    POST_FORMAT(p, fmt);
    post_error_line(x, p.text);
}

void object_warn(t_object *x, const char *fmt, ...)
{
    POST_FORMAT(p, fmt);
    post_line(x, POST_KIND_WARNING, p.text);
}

void object_bug(t_object *x, const char *fmt, ...)
{
    POST_FORMAT(p, fmt);
    post_line(x, POST_KIND_BUG, p.text);
}

void object_error_obtrusive(t_object *x, const char *fmt, ...)
{
    POST_FORMAT(p, fmt);
    auto shown = patcher_seam().error_obtrusive;
    if (x && shown && shown(x, p.text))
        return;
    post_error_line(x, p.text);
}

// ---- entry points without an object ----

void post(const char *fmt, ...)
{
    POST_FORMAT(p, fmt);
    post_line(nullptr, POST_KIND_POST, p.text);
}

namespace zun {

void error(const char *fmt, ...)
{
    POST_FORMAT(p, fmt);
    post_error_line(nullptr, p.text);
}

void warn(const char *fmt, ...)
{
    POST_FORMAT(p, fmt);
    post_line(nullptr, POST_KIND_WARNING, p.text);
}

} // namespace zun

void bug(const char *fmt, ...)
{
    POST_FORMAT(p, fmt);
    post_line(nullptr, POST_KIND_BUG, p.text);
}

void cpost(const char *fmt, ...)
{
    POST_FORMAT(p, fmt);
    post_write(p.text, strlen(p.text));
}

// ---- single values ----

void poststring(const char *s)
{
    post("%s", s ? s : "");
}

void postlong(long n)
{
    post("%ld", n);
}

void postfloat(double f)
{
    post("%f", f);
}

void postatom(const t_atom *ap)
{
#ifdef POST_HAVE_APPENDATOM
    if (!ap)
        return;
    // Each piece of an atom's text is at most this long.
    std::vector<char> text(32768 + 1, 0);
    appendatom(ap, text.data());
    if (text[0])
        post("%s", text.data());
#else
    (void)ap;
#endif
}

void postatoms(long argc, const t_atom *argv)
{
    if (!argv)
        return;
    for (long i = 0; i < argc; i++)
        postatom(argv + i);
}

void xsetpost(void)
{
    post("\n");
}

// ---- symbols, possibly from other threads ----

void error_dosym(t_object *x, t_symbol *s, short argc, t_atom *argv)
{
    object_error(x, "%s", s && s->s_name ? s->s_name : "");
}

void post_dosym(t_object *x, t_symbol *s, short argc, t_atom *argv)
{
    object_post(x, "%s", s && s->s_name ? s->s_name : "");
}

static void post_symbol(t_object *x, t_symbol *s, t_sched_deferfn now)
{
    auto defer = sched_seam().defer;
    if (defer && !post_ismainthread())
        defer(x, now, s, 0, nullptr);
    else
        now(x, s, 0, nullptr);
}

void error_sym(t_object *x, t_symbol *s)
{
    post_symbol(x, s, error_dosym);
}

void post_sym(t_object *x, t_symbol *s)
{
    post_symbol(x, s, post_dosym);
}

// ---- error count ----

void errorcount_set(long n)
{
    s_error_count.store((int32_t)n, std::memory_order_relaxed);
}

long errorcount_get(void)
{
    return s_error_count.load(std::memory_order_relaxed);
}

// ---- legacy calls ----

void exterror(const char *fmt, ...)
{
    POST_FORMAT(p, fmt);
    post("%s external object error:", "\xE2\x80\xA2");   // the bullet sign
    post("%s", p.text);
}

void c_notyet(void)
{
    exterror("function not yet implemented");
}

void post_displayrecent(void)
{
    bug("post_displayrecent: needs to be updated");
}

void post_shownew(void)
{
    post_show_window();
}

void post_show(void)
{
    post_show_window();
}

void post_mayshow(void)
{
    if (__atomic_load_n(&g_zun_startupwind, __ATOMIC_RELAXED))
        post_show_window();
}

void post_init(void)
{
}

void SIOUXclrscr(void)
{
}

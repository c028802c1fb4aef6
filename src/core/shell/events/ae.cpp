// The handlers of the four core application requests, installed by
// kernel_init; the program's toolkit side dispatches the requests to them.
#include "core/shell/events/ae.h"

#include <cstdio>
#include <iterator>

#include "core/kernel/base/post.h"
#include "core/documents/lowload.h"
#include "core/files/paths/path.h"
#include "core/shell/quit.h"

namespace {

// Keeps a table from request identifier to handler, filled by ae_init and searched by ae_dispatch,
// which finds nothing before that. Open and print pass a per-file function to sysiac_iterate,
// which also makes the reply current, so open_file can report an error without being given the
// reply.
struct Installed {
    uint32_t id;
    t_ae_handler handler;
};

Installed s_handlers[4] = {};
long s_count = 0;

long open_file(const t_fsref *ref)
{
    short path = 0;
    char name[MAX_FILENAME_CHARS] = "";
    if (pathname_fromfsref(&path, name, ref) != 0)
        return 0;
    if (dropload(name, path))
        return 1;
    char text[512];
    snprintf(text, sizeof text, "%s: error opening file", name);
    // With files a, b and c where b fails to load, a is opened, the reply gets this text and -1, c
    // is not tried and ae_docopen returns -1.
    sysiac_returnerror(-1, text);
    return 0;
}

long print_file(const t_fsref *)
{
    bug("ae_printfs: jpatcher has to print");
    return 1;
}

} // namespace

short ae_init(void)
{
    const Installed wanted[] = {
        {AE_OPENAPPLICATION, ae_appopen},
        {AE_OPENDOCUMENTS, ae_docopen},
        {AE_PRINTDOCUMENTS, ae_docprint},
        {AE_QUIT, ae_quit},
    };
    // Starting from zero lets a repeated call refill the table.
    s_count = 0;
    for (const Installed &h : wanted) {
        if (s_count >= (long)std::size(s_handlers))
            return 1;
        s_handlers[s_count++] = h;
    }
    return 0;
}

short ae_dispatch(const t_ae_event *e, t_ae_reply *reply, long refcon)
{
    if (!e)
        return AE_ERR_NOTHANDLED;
    for (long i = 0; i < s_count; i++)
        if (s_handlers[i].id == e->e_id)
            return s_handlers[i].handler(e, reply, refcon);
    return AE_ERR_NOTHANDLED;
}

short ae_appopen(const t_ae_event *, t_ae_reply *, long)
{
    return 0;
}

short ae_docopen(const t_ae_event *e, t_ae_reply *reply, long refcon)
{
    return sysiac_iterate(e, reply, refcon, open_file);
}

short ae_docprint(const t_ae_event *e, t_ae_reply *reply, long refcon)
{
    return sysiac_iterate(e, reply, refcon, print_file);
}

short ae_quit(const t_ae_event *, t_ae_reply *, long)
{
    wind_quit();
    // wind_quit's outcome is read from g_zun_quit, so a zero there is answered as a cancelled
    // quit.
    return g_zun_quit ? 0 : AE_ERR_USERCANCELED;
}

// Walking a request's files and writing its reply. The request being
// handled is kept in three slots so that the reply writers reach it; they
// stay valid while one request is handled (requests do not nest).
#include "core/shell/events/ae.h"

#include <cstring>

namespace {

// Walks a request's files and lets the per-file function answer without holding the reply.
// sysiac_iterate records the reply in s_reply, and the push routines copy their data into a fresh
// handle that put stores there. Callers therefore keep their own handles, while stored copies last
// until replaced or released by ae_reply_clear. A reply must start zeroed, because put trusts
// r_count.
const t_ae_event *s_event = nullptr;
t_ae_reply *s_reply = nullptr;
[[maybe_unused]] long s_refcon = 0;

t_handle copy_bytes(const char *bytes, long size)
{
    t_handle h = sysmem_newhandle(size > 0 ? size : 0);
    if (h && size > 0)
        memcpy(*h, bytes, (size_t)size);
    return h;
}

// Adds or replaces the parameter under keyword; the reply owns data after.
long put(uint32_t keyword, uint32_t type, t_handle data)
{
    // put takes over data on every path, so a refused handle is freed here and callers need no
    // cleanup.
    if (!s_reply || !data) {
        if (data)
            sysmem_freehandle(data);
        return 0;
    }
    for (long i = 0; i < s_reply->r_count; i++) {
        t_ae_param &p = s_reply->r_params[i];
        if (p.p_keyword == keyword) {
            // Replacing frees the old data and leaves the count alone, so it works in a full reply
            // too: with four parameters stored, a fifth keyword is refused but a known one can
            // still change.
            sysmem_freehandle(p.p_data);
            p = {keyword, type, data};
            return 1;
        }
    }
    if (s_reply->r_count >= AE_MAXPARAMS) {
        sysmem_freehandle(data);
        return 0;
    }
    s_reply->r_params[s_reply->r_count++] = {keyword, type, data};
    return 1;
}

} // namespace

short sysiac_iterate(const t_ae_event *e, t_ae_reply *reply, long refcon, t_ae_filefn fn)
{
    // Set before the list is checked, so the reply is current even when the event has no files.
    s_event = e;
    s_reply = reply;
    s_refcon = refcon;
    if (!e || !e->e_files)
        return AE_ERR_NODIRECTOBJECT;
    // An empty but non-null list gives 0; a null fn gives -1 once there is a file.
    for (long i = 0; i < e->e_count; i++)
        if (!fn || !fn(&e->e_files[i]))
            return -1;
    return 0;
}

long sysiac_returnerror(short number, const char *text)
{
    t_handle h = copy_bytes(text ? text : "", text ? (long)strlen(text) : 0);
    if (!sysiac_pushtextparam(h, AE_KEY_ERRORTEXT)) {
        if (h)
            sysmem_freehandle(h);
        return 0;
    }
    // The reply holds its own copy, so this temporary is freed on success as well.
    if (h)
        sysmem_freehandle(h);
    return sysiac_pushshortparam(number, AE_KEY_ERRORNUMBER);
}

long sysiac_returntext(t_handle text)
{
    return sysiac_pushtextparam(text, AE_KEY_DIRECT);
}

long sysiac_pushtextparam(t_handle text, uint32_t keyword)
{
    if (!text)
        return 0;
    return put(keyword, AE_TYPE_TEXT, copy_bytes(*text, sysmem_handlesize(text)));
}

long sysiac_pushstringparam(const unsigned char *pstring, uint32_t keyword)
{
    t_handle h = nullptr;
    if (!sysiac_stringtotext(pstring, &h))
        return 0;
    long ok = sysiac_pushtextparam(h, keyword);
    sysmem_freehandle(h);
    return ok;
}

long sysiac_pushshortparam(short value, uint32_t keyword)
{
    return put(keyword, AE_TYPE_SHORT, copy_bytes((const char *)&value, (long)sizeof value));
}

// The first byte is the length: 3, a, b, c gives a 3-byte handle without a terminator.
long sysiac_stringtotext(const unsigned char *pstring, t_handle *out)
{
    if (!out || !pstring)
        return 0;
    *out = copy_bytes((const char *)pstring + 1, pstring[0]);
    return *out != nullptr;
}

void ae_reply_clear(t_ae_reply *reply)
{
    if (!reply)
        return;
    for (long i = 0; i < reply->r_count; i++)
        if (reply->r_params[i].p_data)
            sysmem_freehandle(reply->r_params[i].p_data);
    // Zeroing the count makes a second clear harmless and lets the record be filled again.
    reply->r_count = 0;
}

// The result points into the reply, so clearing the reply or replacing that keyword frees the data
// behind it.
const t_ae_param *ae_reply_find(const t_ae_reply *reply, uint32_t keyword)
{
    if (!reply)
        return nullptr;
    for (long i = 0; i < reply->r_count; i++)
        if (reply->r_params[i].p_keyword == keyword)
            return &reply->r_params[i];
    return nullptr;
}

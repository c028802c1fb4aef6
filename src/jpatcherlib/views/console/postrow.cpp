// The console's row records: their class, making and freeing them, the name
// shown for a poster, and the text that later parts of a line add to them.
// Freeing a row tells the console, which may hold it as its open row.
#include "jpatcherlib/views/console/postrow.h"

#include <atomic>
#include <new>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/liveness_runtime.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/views/console/jzunwindow_internal.h"

namespace {

t_class *s_postrow_class = nullptr;
std::atomic<long> s_order{0};

void postrow_free(t_postrow *x)
{
    jzunwindow_rowfreed(x);
    x->p_text.~basic_string();
}

// A row hears "free" only from an object it was attached to; it keeps no
// attachment, but a sender that tells it still loses its place.
void postrow_notify(t_postrow *x, t_symbol *s, t_symbol *msg, void *sender, void *)
{
    (void)s;
    if (msg == gensym("free") && sender == x->p_object)
        postrow_invalidate(x);
}

} // namespace

void postrow_initclass(void)
{
    if (s_postrow_class)
        return;
    t_class *c = class_new("postrow", nullptr, (method)postrow_free, sizeof(t_postrow), nullptr, 0);
    class_addmethod(c, (method)postrow_notify, "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_postrow_class = c;
}

t_postrow *postrow_new(t_object *viewer, t_object *object, t_symbol *name, const char *text, long kind)
{
    postrow_initclass();
    auto *x = (t_postrow *)object_alloc(s_postrow_class);
    if (!x)
        return nullptr;
    new (&x->p_text) std::string(text ? text : "");
    x->p_viewer = viewer;
    x->p_serial = object ? liveness_serial(object) : 0;
    x->p_object = x->p_serial ? object : nullptr;
    x->p_name = name ? name : gensym("");
    x->p_kind = kind;
    x->p_order = s_order.fetch_add(1);
    return x;
}

t_symbol *postrow_refname(t_object *object)
{
    static t_symbol *const empty = gensym("");
    if (!object || !object_isalive(object))
        return empty;
    // "postname" answers through its argument.
    if (method fn = zgetfn(object, gensym("postname"))) {
        t_symbol *s = nullptr;
        ((void (*)(t_object *, t_symbol **))fn)(object, &s);
        if (s && s != empty)
            return s;
    }
    t_symbol *cls = object_classname(object);
    if (!cls)
        return empty;
    return cls == gensym("jpatcher") ? gensym("patcher") : cls;
}

void postrow_append(t_postrow *row, const char *text)
{
    if (!row || !text)
        return;
    row->p_text += ' ';
    row->p_text += text;
}

void postrow_invalidate(t_postrow *row)
{
    if (row) {
        row->p_object = nullptr;
        row->p_serial = 0;
    }
}

t_object *postrow_object(t_postrow *row)
{
    if (!row || !row->p_object || !liveness_check(row->p_object, row->p_serial))
        return nullptr;
    return row->p_object;
}

size_t postrow_utf8_cut(const char *text, size_t length, size_t max)
{
    if (length <= max)
        return length;
    size_t n = max;
    // Back over continuation bytes to the start of the character cut.
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80)
        n--;
    return n;
}

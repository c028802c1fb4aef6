// The creation object "#N" and its table of built-in constructors. The
// table is one list of rows: adding a built-in class is adding its row. Its
// first row, "anything", hands every other name to the loader. Also the old
// positional helpers of box classes and the recently-used symbol list.
// Main thread.
#include "internals/qnew.h"

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/files/search/loader.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/binbuf_eval.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/patcher.h"
#include "jpatcherlib/patcher/box/jpreset.h"
#include "core/kernel/objects/symbol.h"
#include "internals/builtin_table.h"
#include "internals/freebang.h"
#include "internals/loadbang.h"

namespace {

// One row: the name as the user types it, the constructor and its argument
// types (0-terminated; none: no argument).
struct t_qnew_row {
    const char *name;
    method ctor;
    char types[8];
};

// "vpatcher": four longs that must be present, then one that may be left out.
void *vpatcher_row(t_atom_long left, t_atom_long top, t_atom_long right, t_atom_long bottom, t_atom_long)
{
    return vpatcher_new(left, top, right, bottom);
}

// The rows in the table's order; rows 1 and 2 ("anything", "vpatcher") come
// first, so that class installation can skip them when it marks the
// built-in classes.
const t_qnew_row k_rows[] = {
    {"anything", as_method(newload), {ATOMTYPE_GIMME}},
    {"vpatcher", as_method(vpatcher_row),
     {ATOMTYPE_LONG, ATOMTYPE_LONG, ATOMTYPE_LONG, ATOMTYPE_LONG, ATOMTYPE_DEFLONG}},
    {"loadbang", as_method(loadbang_new), {}},
    {"closebang", as_method(closebang_new), {}},
    {"freebang", as_method(freebang_new), {}},
    {"vtable", as_method(vtable_new), {ATOMTYPE_GIMME}},
    {"vpreset", as_method(vpreset_new), {ATOMTYPE_DEFLONG}},
};

t_messlist *qnew_class = nullptr;
t_object s_qnewobj{};
bool s_made = false;

// A value of an atom cut to 16 bits and sign-extended.
long short_of(const t_atom *a)
{
    return (long)(int16_t)atom_getlong(a);
}

// The positional values of patchbox and lpatchbox.
void positions(short argc, t_atom *argv, short defwidth, bool wide, long v[8])
{
    auto value = [&](long i, long otherwise) {
        if (i >= argc || atom_gettype(argv + i) != ATOMTYPE_LONG)
            return otherwise;
        return wide ? (long)atom_getlong(argv + i) : short_of(argv + i);
    };
    bool placed = argc >= 2 && atom_gettype(argv) == ATOMTYPE_LONG && atom_gettype(argv + 1) == ATOMTYPE_LONG;
    v[0] = placed ? value(0, 50) : 50;
    v[1] = placed ? value(1, 50) : 50;
    v[2] = value(2, (long)defwidth);
    for (long i = 3; i < 8; i++)
        v[i] = value(i, 0);
}

typedef void *(*t_boxctor)(void *, long, long, long, long, long, long, long, long);

} // namespace

void c_qnew(void)
{
    c_new(gensym("#N"), nullptr, sizeof(t_object), 0, 0);
    for (const t_qnew_row &r : k_rows) {
        const char *t = r.types;
        c_addmess(r.ctor, gensym(r.name), t[0], t[1], t[2], t[3], t[4], t[5], t[6], 0);
    }
    // Then the built-in library's classes, in their own order.
    long count = 0;
    const t_builtin_row *rows = builtin_rows(&count);
    for (long i = 0; i < count; i++) {
        const short *t = rows[i].br_types;
        c_addmess(rows[i].br_fun, gensym(rows[i].br_name), t[0], t[1], t[2], 0);
    }
}

t_messlist *qnew_getclass(void)
{
    return qnew_class;
}

t_object *qnew_getobject(void)
{
    return s_made ? &s_qnewobj : nullptr;
}

void qnew_init(void)
{
    if (s_made)
        return;
    t_messlist newmess{};
    c_setup(&newmess, gensym("#N"), 0, nullptr);
    c_qnew();
    c_install(&qnew_class);
    if (!qnew_class)
        return;
    // Dispatch to the creation object never looks for attributes.
    ((t_class *)qnew_class[0].m_sym)->c_flags |= CLASS_FLAG_NOATTRIBUTES;
    obj_header(&s_qnewobj, qnew_class + 1);
    gensym("#N")->s_thing = &s_qnewobj;
    s_made = true;
}

void *vtable_new(t_symbol *, long argc, t_atom *argv)
{
    return newload(gensym("table"), argc, argv);
}

void *patchbox(void *owner, method ctor, short argc, t_atom *argv, short defwidth)
{
    long v[8];
    positions(argc, argv, defwidth, false, v);
    return ctor ? ((t_boxctor)ctor)(owner, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) : nullptr;
}

void *lpatchbox(void *owner, method ctor, short argc, t_atom *argv, short defwidth)
{
    long v[8];
    positions(argc, argv, defwidth, true, v);
    return ctor ? ((t_boxctor)ctor)(owner, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) : nullptr;
}

void *getpatbox(method ctor, short argc, t_atom *argv, short defwidth)
{
    t_symbol *s = argc > 0 && argv && atom_gettype(argv) == ATOMTYPE_SYMBOL ? atom_getsym(argv) : nullptr;
    if (!s || !s->s_thing) {
        zun::error("getpatbox: bad patcher");
        return nullptr;
    }
    bool placed = argc >= 3 && atom_gettype(argv + 1) == ATOMTYPE_LONG && atom_gettype(argv + 2) == ATOMTYPE_LONG;
    long x = placed ? short_of(argv + 1) : 50;
    long y = placed ? short_of(argv + 2) : 50;
    long width = argc >= 4 && atom_gettype(argv + 3) == ATOMTYPE_LONG ? short_of(argv + 3) : defwidth;
    long rest = argc > 4 ? argc - 4 : 0;
    typedef void *(*t_patctor)(void *, long, long, long, long, t_atom *);
    return ctor ? ((t_patctor)ctor)(s->s_thing, x, y, width, rest, rest ? argv + 4 : nullptr) : nullptr;
}

void general_save(t_symbol *classname, const short *rect, t_binbuf *b, long hidden, long, long extra)
{
    if (!classname || !rect || !b)
        return;
    short top = rect[0], left = rect[1], right = rect[3];
    if (hidden)
        binbuf_vinsert(b, "sssllll", gensym("#P"), gensym("hidden"), classname, (long)left, (long)top,
                       (long)(right - left), extra);
    else
        binbuf_vinsert(b, "ssllll", gensym("#P"), classname, (long)left, (long)top, (long)(right - left), extra);
}

void symlist_insert(t_symlist **head, t_symbol *s, long maxlen)
{
    if (!head || !s || maxlen <= 0)
        return;
    t_symlist *prev = nullptr;
    for (t_symlist *n = *head; n; prev = n, n = n->next) {
        if (n->s != s)
            continue;
        if (prev) {
            prev->next = n->next;
            n->next = *head;
            *head = n;
        }
        return;
    }
    long count = 0;
    t_symlist *last = nullptr, *beforelast = nullptr;
    for (t_symlist *n = *head; n; beforelast = last, last = n, n = n->next)
        count++;
    if (count >= maxlen && last) {
        if (beforelast)
            beforelast->next = nullptr;
        else
            *head = nullptr;
        sysmem_freeptr(last);
    }
    auto *node = (t_symlist *)sysmem_newptr(sizeof(t_symlist));
    if (!node)
        return;
    node->s = s;
    node->next = *head;
    *head = node;
}

t_symbol *symlist_get(t_symlist *head, long index)
{
    for (t_symlist *n = head; n && index >= 0; n = n->next, index--)
        if (index == 0)
            return n->s;
    return nullptr;
}

// The opened class: documents the application is asked to open that no
// reader takes reach every opened object whose type filter matches, newest
// first; each reports the last one on the main thread and may first load a
// patcher that handles them.
#include "internals/patching/patching.h"

#include <vector>

#include "core/files/io/filetype.h"
#include "core/files/paths/path.h"
#include "core/files/search/locatefile.h"
#include "core/files/search/patcherload_seam.h"
#include "core/kernel/base/lockout.h"
#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/qelem.h"
#include "internals/builtin_internal.h"

namespace {

constexpr t_fourcc k_anytype = FOURCC('-', '-', '-', '-');

struct t_opened {
    t_object o_ob;
    t_qelem *o_qelem;        // reports on the main thread
    t_symbol *o_pathname;    // the last document's full path name
    t_symbol *o_filename;
    t_symbol *o_type;        // its type as four characters
    t_outlet *o_outpath;
    t_outlet *o_outfile;
    t_outlet *o_outtype;
    t_fourcc o_filter;       // "----" takes every type
    t_symbol *o_handler;     // patcher to open for each document, or empty
    t_opened *o_next;        // the process-wide list, newest first
};

t_messlist *opened_class = nullptr;
t_opened *s_openeds = nullptr;

// A type code from the first four characters of a name, blanks filling a
// shorter one.
t_fourcc fourcc_of(const char *s)
{
    t_fourcc code = 0;
    bool ended = false;
    for (int i = 0; i < 4; i++) {
        ended = ended || !s[i];
        code = (code << 8) | (unsigned char)(ended ? ' ' : s[i]);
    }
    return code;
}

t_symbol *fourcc_symbol(t_fourcc code)
{
    char text[5] = {(char)(code >> 24), (char)(code >> 16), (char)(code >> 8), (char)code, 0};
    return gensym(text);
}

void opened_bang(t_opened *x)
{
    t_atom a;
    atom_setsym(&a, x->o_type);
    outlet_anything(x->o_outtype, gensym("symbol"), 1, &a);
    atom_setsym(&a, x->o_filename);
    outlet_anything(x->o_outfile, gensym("symbol"), 1, &a);
    atom_setsym(&a, x->o_pathname);
    outlet_anything(x->o_outpath, gensym("symbol"), 1, &a);
}

void opened_report(t_opened *x)
{
    long before = lockout_set(1);
    opened_bang(x);
    lockout_set(before);
}

// Loads the handler patcher, a patcher file and nothing else, and shows it.
void open_handler(t_opened *x)
{
    char name[MAX_PATH_CHARS];
    strncpy_zero(name, x->o_handler->s_name, MAX_PATH_CHARS);
    const t_fourcc types[] = {FOURCC('z', 'u', 'n', 'b'), FOURCC('T', 'E', 'X', 'T')};
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, types, 2) != 0) {
        object_error(&x->o_ob, "can't open %s", x->o_handler->s_name);
        return;
    }
    auto load = patcherload_seam().fileload_type;
    if (void *patcher = load ? load(name, path, type) : nullptr)
        typedmess((t_object *)patcher, gensym("front"), 0, nullptr);
}

void opened_document(t_opened *x, const char *name, short path, t_fourcc type)
{
    char full[MAX_PATH_CHARS] = "";
    path_topathname(path, name, full);
    x->o_filename = gensym(name);
    x->o_pathname = gensym(full);
    x->o_type = fourcc_symbol(type);
    if (x->o_handler != gensym(""))
        open_handler(x);
    if (object_isalive(x))
        qelem_set(x->o_qelem);
}

void opened_assist(t_opened *, void *, long kind, long index, char *s)
{
    static const char *const outlets[] = {" Pathname", " Filename", " Four-character Type Code"};
    if (kind == ASSIST_KIND_INLET)
        builtin_assist(s, " bang Reports Opened Filename and Type");
    else if (index >= 0 && index < 3)
        builtin_assist(s, "%s", outlets[index]);
}

void opened_free(t_opened *x)
{
    for (t_opened **link = &s_openeds; *link; link = &(*link)->o_next) {
        if (*link == x) {
            *link = x->o_next;
            break;
        }
    }
    qelem_free(x->o_qelem);
}

} // namespace

void c_opened(void *)
{
    c_new(gensym("opened"), (method)opened_free, sizeof(t_opened), 0, 0);
    c_addmess((method)opened_bang, gensym("bang"), 0);
    c_addmess((method)opened_assist, gensym("assist"), ATOMTYPE_CANT, 0);
}

void *opened_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (t_opened *)box_obj_new(&opened_class, (method)c_opened);
    if (!x)
        return nullptr;
    x->o_qelem = qelem_new(x, (method)opened_report);
    x->o_pathname = x->o_filename = x->o_type = gensym("");
    x->o_filter = argc > 0 && argv[0].a_type == ATOMTYPE_SYMBOL ? fourcc_of(argv[0].a_w.w_sym->s_name) : k_anytype;
    x->o_handler = argc > 1 && argv[1].a_type == ATOMTYPE_SYMBOL ? argv[1].a_w.w_sym : gensym("");
    x->o_outtype = outlet_new(x, nullptr);
    x->o_outfile = outlet_new(x, nullptr);
    x->o_outpath = outlet_new(x, nullptr);
    x->o_next = s_openeds;
    s_openeds = x;
    return x;
}

long opened_load(const char *name, short path, t_fourcc type)
{
    if (!name)
        return 0;
    // A handler may make or free opened objects: take the takers first.
    std::vector<t_opened *> takers;
    for (t_opened *x = s_openeds; x; x = x->o_next)
        if (x->o_filter == type || x->o_filter == k_anytype)
            takers.push_back(x);
    for (t_opened *x : takers)
        if (object_isalive(x))
            opened_document(x, name, path, type);
    return takers.empty() ? 0 : 1;
}

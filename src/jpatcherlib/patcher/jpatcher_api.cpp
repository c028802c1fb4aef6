// The patcher library's start-up and its seams: its answers to the kernel's
// patcher seam (the top patcher, obtrusive errors, the position of a cord's inlet),
// and the shell's preferences with their factory values.
#include "jpatcherlib/patcher/jpatcher_api.h"

#include <cstring>
#include <mutex>

#include "core/kernel/seams/window_seam.h"
#include "core/kernel/seams/shell_seam.h"
#include "core/kernel/base/post.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object_call.h"
#include "core/kernel/objects/symbol.h"
#include "core/files/io/filetype.h"
#include "jpatcherlib/patcher/box/jbogus.h"
#include "jpatcherlib/patcher/box/jnewobj.h"
#include "jpatcherlib/patcher/box/jinlet.h"
#include "jpatcherlib/patcher/box/jpreset.h"
#include "jpatcherlib/patcher/data/clipboard.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/drawing_seam.h"
#include "jpatcherlib/patcher/parameter_seam.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_runtime.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"

namespace {

// Anything that is not a patcher comes back unchanged, so a caller must not take a non-null answer
// as proof that it holds a patcher.
t_object *toppatcher(t_object *patcher)
{
    return jpatcher_ispatcher(patcher) ? (t_object *)jpatcher_gettoppatcher((t_jpatcher *)patcher) : patcher;
}

void error_obtrusive_owner(t_object *patcher, t_object *x, const char *text, t_object *owner, long n)
{
    // Without a patcher there is no error list to join, so the text is posted as an error of x,
    // and owner and n are dropped. The "%s" keeps percent signs in the text from being read as
    // format codes.
    if (jpatcher_ispatcher(patcher))
        jpatcher_error_obtrusive_owner((t_jpatcher *)patcher, x, text, owner, n);
    else
        object_error(x, "%s", text);
}

void inlet_loc(t_object *patcher, t_object *receiver, double *x, double *y)
{
    jbox_inlet_loc(jpatcher_ispatcher(patcher) ? (t_jpatcher *)patcher : nullptr, receiver, x, y);
}

// The patcher whose box holds the object (a box object is its own box), or
// null when the object lies in no box of a patcher.
t_jpatcher *holder_of(t_object *x)
{
    t_object *box = nullptr;
    // The tests run in this order because each guards the next: x must be alive before its entries
    // are looked up, and the box found must be alive before its b_patcher is read below.
    if (!object_isalive(x) || object_obex_lookup(x, jpatcher_sym_poundb(), &box) != ERR_NONE || !box || !object_isalive(box))
        return nullptr;
    t_jpatcher *p = ((t_jbox *)box)->b_patcher;
    return jpatcher_ispatcher((t_object *)p) ? p : nullptr;
}

t_object *getpatcher(t_object *x)
{
    return (t_object *)holder_of(x);
}

t_object *getparent(t_object *patcher)
{
    return jpatcher_ispatcher(patcher) ? (t_object *)jpatcher_getparentpatcher((t_jpatcher *)patcher) : nullptr;
}

// An object that lies in a box of a patcher raises its error there.
bool raise_obtrusive(t_object *x, const char *text)
{
    // False tells the caller that nothing was raised here, so the text has still to be reported
    // another way.
    t_jpatcher *p = holder_of(x);
    if (!p)
        return false;
    jpatcher_error_obtrusive(p, x, text);
    return true;
}

// The shell's factory values, used until it answers for itself.
bool factory_preference(t_symbol *name, t_atom *value)
{
    // Names are compared by their text; an unknown one gives false and leaves value untouched.
    const char *n = name->s_name;
    if (!std::strcmp(n, "default_fontname"))
        return atom_setsym(value, JSYM("Arial")) == ERR_NONE;
    if (!std::strcmp(n, "default_fontsize"))
        return atom_setfloat(value, 12) == ERR_NONE;
    if (!std::strcmp(n, "fixwidthratio") || !std::strcmp(n, "fixwidthonfontchange"))
        return atom_setlong(value, 1) == ERR_NONE;
    return false;
}

} // namespace

const t_patcher_seam *jpatcher_patcher_answers(void)
{
    // The entries are matched by position, so their order must follow the members of
    // t_patcher_seam. Being static, the table stays valid after the return.
    static const t_patcher_seam table = {getpatcher, getparent,       toppatcher,
                                         inlet_loc,  raise_obtrusive, error_obtrusive_owner};
    return &table;
}

ZUN_SEAM_DEFINE(drawing, t_drawing_seam, k_drawing_seam_slots)
ZUN_SEAM_DEFINE(parameter, t_parameter_seam, k_parameter_seam_slots)

void jpatcher_register_hostcolors(t_class *c, std::initializer_list<t_jpatcher_hostcolor> colors)
{
    auto follow = parameter_seam().register_default_color;
    if (!follow || !c)
        return;
    for (const t_jpatcher_hostcolor &color : colors)
        follow(c, gensym(color.attr), gensym(color.hostcolor));
}

bool jpatcher_preference(t_symbol *name, t_atom *value)
{
    if (!name || !value)
        return false;
    // Once the shell has set its hook, its answer is final: a false from it does not fall back to
    // the factory values.
    if (auto get = shell_seam().preference_get)
        return get(name, value);
    return factory_preference(name, value);
}

double jpatcher_preference_float(const char *name, double factory)
{
    t_atom v;
    // The atom is read only after a successful lookup, since it is otherwise unset. Before the
    // shell answers, "default_fontsize" gives 12 whatever factory says, while an unknown name
    // gives factory.
    return jpatcher_preference(gensym(name), &v) ? atom_getfloat(&v) : factory;
}

double jpatcher_convertfontsize(t_symbol *fontname, double size)
{
    double ratio = 0;
    auto heightratio = drawing_seam().font_heightratio;
    // A missing hook, a failed measurement or a ratio of 0 or less leaves the size as it is, which
    // also keeps the division below defined.
    if (!heightratio || !heightratio(fontname, size, &ratio) || ratio <= 0)
        return size;
    // For example, size 12 with a ratio of 1.2 gives about 13.33, and a ratio of about 1.3333
    // leaves 12 unchanged.
    return size * 1.333333333333 / ratio;
}

void jpatcher_api_init(void)
{
    static bool s_done = false;
    if (s_done)
        return;
    // Set before the work starts, so that a call made during start-up returns at once instead of
    // running it again.
    s_done = true;
    jpatcher_syms_init();
    // The classes are made in dependency order: a new one goes after those it relies on.
    jpatcher_initclass();
    jpatchline_initclass();
    jbogus_initclass();
    jnewobj_initclass();
    jinlet_initclass();
    joutlet_initclass();
    jpreset_initclass();
    clipboard_initclass();
    jpatcher_registerfileformats();
}

// Unlike jpatcher_api_init this has no guard, so each call adds the format again.
void jpatcher_registerfileformats(void)
{
    fileformat_add(JSYM(".json"), JSYM("JSON"), 0, nullptr, nullptr);
}

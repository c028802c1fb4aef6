// The send class ("send", "s"): hands every message to the hub of its name,
// so that every receive of the name sends it on; also gathers preset data
// from the objects behind those receives.
#include "internals/hubs/hubs.h"

#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/sched/scheduler.h"
#include "internals/builtin_internal.h"

namespace {

struct t_send {
    t_object s_ob;
    t_through *s_hub;
    t_scheduler *s_sched;    // found when the object was made
    t_object *s_watcher;     // the host device of its patcher, or null
};

t_messlist *send_class = nullptr;

void send_bang(t_send *x)
{
    through_scheduler_bang(x->s_hub, x->s_sched, x->s_watcher, 0);
}

void send_int(t_send *x, t_atom_long n)
{
    through_scheduler_int(x->s_hub, x->s_sched, x->s_watcher, 0, n);
}

void send_float(t_send *x, double f)
{
    through_scheduler_float(x->s_hub, x->s_sched, x->s_watcher, 0, f);
}

void send_list(t_send *x, t_symbol *, long argc, t_atom *argv)
{
    through_scheduler_list(x->s_hub, x->s_sched, x->s_watcher, 0, argc, argv);
}

void send_anything(t_send *x, t_symbol *s, long argc, t_atom *argv)
{
    through_scheduler_anything(x->s_hub, x->s_sched, x->s_watcher, 0, s, argc, argv);
}

// Copies the entries gathered in "from" into "to", each written in the
// send's name: the writer becomes the send and its class name "send".
// Entries end at semicolons (a last one without is copied too); an entry
// may be of any length.
void send_copyentries(t_send *x, t_binbuf *from, t_binbuf *to)
{
    long argc = 0;
    t_atom *argv = nullptr;
    if (atom_setbinbuf(&argc, &argv, from) != 0 || !argv)
        return;
    std::vector<t_atom> entry;
    for (long i = 0; i <= argc; i++) {
        bool end = i == argc || argv[i].a_type == ATOMTYPE_SEMI;
        if (!end) {
            entry.push_back(argv[i]);
            continue;
        }
        if (!entry.empty()) {
            atom_setobj(&entry[0], x);
            if (entry.size() > 1)
                atom_setsym(&entry[1], gensym("send"));
            binbuf_insert(to, nullptr, (long)entry.size(), entry.data());
        }
        entry.clear();
    }
    sysmem_freeptr(argv);
}

void send_preset(t_send *x)
{
    static t_symbol *const preset = gensym("_preset");
    t_object *kept = preset->s_thing;
    if (!kept || !object_isalive(kept))
        return;
    t_binbuf *fresh = binbuf_new();
    if (!fresh)
        return;
    preset->s_thing = (t_object *)fresh;
    through_scheduler_sendit(x->s_hub, x->s_sched, x->s_watcher, THROUGH_FLAG_SAMESCHEDULER, gensym("preset"), 0,
                             nullptr);
    send_copyentries(x, fresh, (t_binbuf *)kept);
    preset->s_thing = kept;
    object_free(fresh);
}

void send_dblclick(t_send *)
{
}

long send_checkin(t_send *)
{
    return 0;
}

void send_assist(t_send *x, void *, long, long, char *s)
{
    builtin_assist(s, "Message to Send to receive %s", x->s_hub ? x->s_hub->t_name->s_name : "");
}

void send_free(t_send *x)
{
    through_detach(x->s_hub);
}

} // namespace

void c_send(void *)
{
    c_new(gensym("send"), (method)send_free, sizeof(t_send), 0, 0);
    c_addmess((method)send_bang, ps_bang, 0);
    c_addmess((method)send_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)send_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)send_list, ps_list, ATOMTYPE_GIMME, 0);
    c_addmess((method)send_anything, ps_anything, ATOMTYPE_GIMME, 0);
    c_addmess((method)send_preset, gensym("preset"), 0);
    c_addmess((method)send_dblclick, ps_dblclick, ATOMTYPE_CANT, 0);
    c_addmess((method)send_checkin, gensym("checkin"), ATOMTYPE_CANT, 0);
    c_addmess((method)send_assist, ps_assist, ATOMTYPE_CANT, 0);
}

void *send_new(t_symbol *name)
{
    auto *x = (t_send *)box_obj_new(&send_class, (method)c_send);
    if (!x)
        return nullptr;
    if (!(x->s_hub = through_new(name))) {
        object_free(x);
        return nullptr;
    }
    x->s_sched = scheduler_fromobject(&x->s_ob);
    t_object *patcher = nullptr;
    if (object_obex_lookup(x, gensym("#P"), &patcher) == 0 && patcher)
        object_obex_lookup(patcher, gensym("##plugdevice##"), &x->s_watcher);
    return x;
}

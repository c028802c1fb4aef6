// The patcher's load-bang pass (presets, then every other object with a
// "loadbang" method, subpatchers included, then the load-bang objects), its
// close-bang pass, the load-bang queue's link, and the small messages the
// loader and object boxes send a patcher after reading or naming it.
// Main thread.
#include "jpatcherlib/patcher/jpatcher_loadbang.h"

#include <cstring>
#include <vector>

#include "core/kernel/base/strings.h"
#include "core/kernel/memory/sysmem.h"
#include "core/files/io/filetype.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"
#include "core/kernel/objects/liveness_runtime.h"

namespace {

// The pass in which a box whose object has this class name is called.
long pass_of(t_symbol *classname)
{
    static t_symbol *const preset = gensym("preset");
    static t_symbol *const loadbangs[] = {gensym("loadbang"), gensym("loadmess"), gensym("patcherargs")};
    if (classname == preset)
        return 0;
    for (t_symbol *s : loadbangs)
        if (classname == s)
            return 2;
    return 1;
}

struct LiveBox {
    t_jbox *box;
    uint64_t serial;
};

// The box and object classes of the last box found with no "loadbang":
// the boxes after it with the same two classes are passed by on them alone.
// Only a load bang that runs could give a class the method, so the classes
// are asked again after every call.
struct Uncalled {
    t_class *box = nullptr;
    t_class *held = nullptr;
};

void call_loadbang(t_jbox *b, long pass, Uncalled &uncalled)
{
    static t_symbol *const loadbang = gensym("loadbang");
    typedef void (*t_loadbangfn)(t_object *, long);
    t_object *held = b->b_heldobject;
    if (held == (t_object *)b || (held && !object_isalive(held)))
        held = nullptr;
    t_class *box_class = object_class(b), *held_class = object_class(held);
    if (box_class && box_class == uncalled.box && held_class == uncalled.held)
        return;
    if (method fn = zgetfn((t_object *)b, loadbang)) {
        uncalled = {};
        ((t_loadbangfn)fn)((t_object *)b, pass);
        return;
    }
    if (held)
        if (method fn = zgetfn(held, loadbang)) {
            uncalled = {};
            ((t_loadbangfn)fn)(held, pass);
            return;
        }
    uncalled = {box_class, held_class};
}

// One pass over the boxes as they stood when the patcher's pass began; a
// box freed by an earlier box's load bang is passed over.
void run_pass(const std::vector<LiveBox> &boxes, const std::vector<long> &passes, long pass)
{
    Uncalled uncalled;
    for (size_t i = 0; i < boxes.size(); i++)
        if (passes[i] == pass && liveness_check(boxes[i].box, boxes[i].serial))
            call_loadbang(boxes[i].box, pass, uncalled);
}

void notify_clients(t_jpatcher *x, const char *key)
{
    object_notify(x, gensym(key), nullptr);
}

} // namespace

void jpatcher_loadbang(t_jpatcher *x)
{
    if (!x || !x->p_boxes)
        return;
    if (auto serialno = shell_seam().serialno) {
        auto serial = (int32_t)serialno();
        if (serial == x->p_loadbangserial)
            return;
        x->p_loadbangserial = serial;
    }
    const std::vector<t_jbox *> all = jpatcher_boxvector(x);
    std::vector<LiveBox> boxes;
    std::vector<long> passes;
    boxes.reserve(all.size());
    passes.reserve(all.size());
    for (t_jbox *b : all) {
        boxes.push_back({b, liveness_serial(b)});
        passes.push_back(pass_of(jbox_getclassname(b)));
    }
    uint64_t serial = liveness_serial(x);
    notify_clients(x, "loadbang_start");
    notify_clients(x, "loadbang_parameter");
    notify_clients(x, "loadbang_pattr");
    run_pass(boxes, passes, 0);
    if (!liveness_check(x, serial))
        return;
    notify_clients(x, "loadbang_internal");
    run_pass(boxes, passes, 1);
    if (!liveness_check(x, serial))
        return;
    notify_clients(x, "loadbang_loadbang");
    run_pass(boxes, passes, 2);
    if (liveness_check(x, serial))
        notify_clients(x, "loadbang_end");
}

long jpatcher_doloadbang(t_object *patcher, void *)
{
    if (!patcher)
        return 0;
    if (!jpatcher_ispatcher(patcher)) {
        object_method(patcher, gensym("loadbang"));
        object_method(patcher, gensym("clean"));
        return 0;
    }
    auto *x = (t_jpatcher *)patcher;
    uint64_t serial = liveness_serial(x);
    jpatcher_loadbang(x);
    if (liveness_check(x, serial))
        jpatcher_clean(x);
    return 0;
}

void jpatcher_closebang(t_jpatcher *x)
{
    if (!x)
        return;
    static t_symbol *const closebang = gensym("closebang");
    std::vector<LiveBox> boxes;
    for (t_jbox *b : jpatcher_boxvector(x))
        if (b->b_heldobject && object_classname(b->b_heldobject) == closebang)
            boxes.push_back({b, liveness_serial(b)});
    for (const LiveBox &lb : boxes)
        if (liveness_check(lb.box, lb.serial) && lb.box->b_heldobject)
            object_method(lb.box->b_heldobject, ps_bang);
}

void jpatcher_getnextloadbang(t_jpatcher *x, t_object **next)
{
    if (x && next)
        *next = (t_object *)x->p_nextloadbang;
}

void jpatcher_setnextloadbang(t_jpatcher *x, t_object *next)
{
    if (x)
        x->p_nextloadbang = (t_jpatcher *)next;
}

void jpatcher_setclass(t_jpatcher *x)
{
    jpatcher_setabstraction(x, 1);
}

void jpatcher_clearclass(t_jpatcher *x)
{
    jpatcher_setabstraction(x, 0);
}

void jpatcher_loadbang_addmethods(t_class *c)
{
    class_addmethod(c, (method)jpatcher_loadbang, "loadbang", 0);
    class_addmethod(c, (method)jpatcher_closebang, "closebang", 0);
    class_addmethod(c, (method)jpatcher_getnextloadbang, "getnextloadbang", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_setnextloadbang, "setnextloadbang", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_setclass, "setclass", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_clearclass, "clearclass", ATOMTYPE_CANT, 0);
}

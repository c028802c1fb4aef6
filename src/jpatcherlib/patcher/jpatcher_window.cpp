// The patcher's side of its windows and views: showing, closing, finding
// views, window requests kept until the first showing, the rectangle and
// zoom factor kept for the first view, the old background colour messages,
// new untitled patchers and tinges. Views themselves answer what they are
// sent; the patcher never assumes one exists.
#include "jpatcherlib/patcher/jpatcher_window.h"

#include <vector>

#include "core/files/paths/path.h"
#include "core/files/search/patcherload_seam.h"
#include "core/kernel/base/fontinfo.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/liveness_runtime.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/object_call.h"
#include "core/kernel/seams/shell_seam.h"
#include "core/kernel/seams/window_seam.h"
#include "core/sched/defer.h"
#include "jpatcherlib/patcher/edit/jundo.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/file/jpatcher_state.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/access/jpatcher_values.h"

namespace {

// Copies the view pointers into a vector, in list order, so a caller that sends messages in a loop
// walks a fixed sequence even when a view links or unlinks itself meanwhile. The vector does not
// own the views. A null patcher or one without a view list gives an empty vector, so callers need
// no check of their own.
std::vector<t_object *> views_of(t_jpatcher *x)
{
    std::vector<t_object *> out;
    for (long i = 0, n = x && x->p_views ? linklist_getsize(x->p_views) : 0; i < n; i++)
        if (auto *v = (t_object *)linklist_getindex(x->p_views, i))
            out.push_back(v);
    return out;
}

// Sends a message of no arguments to the view when it understands it.
void tell(t_object *view, t_symbol *message)
{
    if (view && zgetfn(view, message))
        object_method(view, message);
}

// The stored window requests run once a view can take them. The group is
// detached first: a request that still finds no view stores itself in a
// new group rather than in the one being replayed. Without a view they wait.
void replay_vismessages(t_jpatcher *x)
{
    if (!x->p_vismessages || !jpatcher_getfirstview(x))
        return;
    auto *group = (t_jundo_commandgroup *)x->p_vismessages;
    x->p_vismessages = nullptr;
    // The group runs against the patcher, not the view, so a stored "window" request comes back
    // through jpatcher_window, which now finds a first view and forwards it.
    jundo_commandgroup_execute(group, (t_object *)x);
    object_free(group);
}

// Keeps the font an old-format "window setfont" request names. argv[0] is the subcommand itself,
// argv[1] the font name and argv[2] an optional size; without a numeric size the old f_size stays.
void setfont(t_jpatcher *x, long argc, t_atom *argv)
{
    if (argc < 2 || argv[1].a_type != ATOMTYPE_SYMBOL || !x->p_oldfont)
        return;
    t_symbol *name = argv[1].a_w.w_sym;
    long mapped = 0;
    // "Sans Serif" stands for the patcher's default font and skips the mapping, so mapped stays 0
    // for it. Without a mapping function in the seam the name is used as given.
    if (name == JSYM("Sans Serif"))
        name = x->p_default_fontname;
    else if (auto getmapping = shell_seam().fontmap_getmapping)
        name = getmapping(name, &mapped);
    long number = fontinfo_getnumber(name);
    x->p_oldfont->f_name = name;
    // The mapping result wins over the looked-up number: a nonzero mapped gives -200 even when
    // number is 4. With mapped 0, a number of 4 is kept and a number of 0 becomes -100.
    x->p_oldfont->f_number = (short)(mapped ? -200 : number ? number : -100);
    if (argc > 2 && (argv[2].a_type == ATOMTYPE_FLOAT || argv[2].a_type == ATOMTYPE_LONG))
        x->p_oldfont->f_size = atom_getfloat(argv + 2);
}

// "getsize" without a view: the stored rectangle as left, top, right, bottom
// out of the control object's outlet.
void answer_getsize(t_jpatcher *x)
{
    // The outlet is found through the object bound to the symbol. The binding may be empty or name
    // an object that has gone, so both are checked before anything is sent.
    t_object *out = JSYM("g_thispatcher_out")->s_thing;
    if (!out || !object_isalive(out))
        return;
    const t_rect &r = x->p_defrect;
    t_atom av[5];
    atom_setsym(av, JSYM("size"));
    atom_setlong(av + 1, (t_atom_long)r.x);
    atom_setlong(av + 2, (t_atom_long)r.y);
    // The sum is made before the cut to a whole number. With x 10.6 and width 100.6, left is 10
    // and right is 111, not the 110 that adding two cut values would give.
    atom_setlong(av + 3, (t_atom_long)(r.x + r.width));
    atom_setlong(av + 4, (t_atom_long)(r.y + r.height));
    outlet_anything((t_outlet *)out, JSYM("window"), 5, av);
}

bool holds_symbol(long argc, t_atom *argv, t_symbol *s)
{
    for (long i = 0; i < argc; i++)
        if (argv[i].a_type == ATOMTYPE_SYMBOL && argv[i].a_w.w_sym == s)
            return true;
    return false;
}

// Sends the view message with the patcher in front of the atoms.
void forward(t_object *view, t_symbol *message, t_jpatcher *x, long argc, t_atom *argv)
{
    // One slot more than argc: a request of 2 atoms reaches the view as 3, the patcher first and
    // the request's own atoms after it in their order.
    std::vector<t_atom> av(1 + (size_t)argc);
    atom_setobj(&av[0], x);
    for (long i = 0; i < argc; i++)
        av[1 + (size_t)i] = argv[i];
    object_method_typed(view, message, (long)av.size(), av.data(), nullptr);
}

// Tests one view against the flags. Flags add conditions, so 0 accepts any view and 3 asks for a
// visible view that also has a frame. JPATCHER_GETVIEW_PARENTS is not looked at here; the walk in
// jpatcher_getview handles it.
bool view_qualifies(t_object *view, long flags)
{
    if ((flags & JPATCHER_GETVIEW_VISIBLE) && !patcherview_get_visible(view))
        return false;
    if (flags & JPATCHER_GETVIEW_WINDOW) {
        static t_symbol *const getframe = gensym("getframecomponent");
        // A view that does not understand the message counts as having no window, the same as one
        // that answers null.
        if (!zgetfn(view, getframe) || !object_method(view, getframe))
            return false;
    }
    return true;
}

// The three _deferred functions give the do-forms the argument list with which the low-priority
// queue calls a function: object, symbol, short count and atoms. The last three carry nothing
// here.
void front_deferred(t_jpatcher *x, t_symbol *, short, t_atom *)
{
    jpatcher_dofront(x);
}

void frontnocheck_deferred(t_jpatcher *x, t_symbol *, short, t_atom *)
{
    jpatcher_dofrontnocheck(x);
}

void select_deferred(t_jpatcher *x, t_symbol *, short, t_atom *)
{
    jpatcher_doselect(x);
}

} // namespace

// ---- Views.

t_object *jpatcher_makeview(t_jpatcher *x, t_object *owner)
{
    // Looks the class up first, so that a setup without a view class gives null before any object
    // is asked for.
    if (!x || !class_findbyname(JSYM("nobox"), JSYM("patcherview")))
        return nullptr;
    t_atom av[2];
    long ac = 0;
    // The order of the atoms matters: the patcher is first and the owner, when there is one,
    // second.
    atom_setobj(av + ac++, x);
    if (owner)
        atom_setobj(av + ac++, owner);
    return (t_object *)object_new_typed(JSYM("nobox"), JSYM("patcherview"), ac, av);
}

t_object *jpatcher_vis_imp(t_jpatcher *x, long correct)
{
    if (!x)
        return nullptr;
    // The serial is taken before a view is made or a request replayed, since both can run code
    // that frees the patcher. Comparing the serial later detects this without reading through a
    // pointer that may be stale.
    uint64_t serial = liveness_serial(x);
    if (!jpatcher_getfirstview(x))
        jpatcher_makeview(x, nullptr);
    // Must follow the making of the view, because the replay does nothing while there is no first
    // view, and must precede "vis", so the window has its requested settings when the views are
    // told to show.
    replay_vismessages(x);
    if (!liveness_check(x, serial))   // a replayed request closed it for good
        return nullptr;
    if (correct)
        for (t_object *view : views_of(x))
            tell(view, JSYM("moveifoffdisplay"));
    jpatcher_patchernotify(x, JSYM("vis"));
    // Asked for again rather than remembered from above, because the replay and the notification
    // may have changed the view list.
    return jpatcher_getfirstview(x);
}

void jpatcher_vis(t_jpatcher *x)
{
    jpatcher_vis_imp(x, 1);
}

void jpatcher_dofront(t_jpatcher *x)
{
    jpatcher_vis_imp(x, 1);
}

void jpatcher_dofrontnocheck(t_jpatcher *x)
{
    jpatcher_vis_imp(x, 0);
}

// Returns at once; the patcher is shown when the queue reaches front_deferred. A caller cannot
// rely on a view being there after this call.
void jpatcher_front(t_jpatcher *x)
{
    if (x)
        defer_low(x, (method)front_deferred, nullptr, 0, nullptr);
}

void jpatcher_frontnocheck(t_jpatcher *x)
{
    if (x)
        defer_low(x, (method)frontnocheck_deferred, nullptr, 0, nullptr);
}

void jpatcher_select(t_jpatcher *x)
{
    if (x)
        defer_low(x, (method)select_deferred, nullptr, 0, nullptr);
}

void jpatcher_doselect(t_jpatcher *x)
{
    auto top = window_seam().topwindow_object;
    t_object *front = top ? top() : nullptr;
    // The front window's object is used only when it is in this patcher's view list, so "select"
    // does not reach another patcher's window. No window layer, no front window and no views all
    // end here quietly.
    if (front && x && x->p_views && linklist_objptr2index(x->p_views, front) >= 0)
        object_method(front, JSYM("select"));
}

void jpatcher_ownervis(t_jpatcher *x, t_object *owner)
{
    if (!x)
        return;
    // An existing view is given the new owner, even a null one, while a new view receives it as a
    // creation argument. Either way the owner is in place before the patcher is shown.
    if (t_object *view = jpatcher_getfirstview(x))
        object_attr_setobj(view, JSYM("owner"), owner);
    else
        jpatcher_makeview(x, owner);
    jpatcher_vis(x);
}

void jpatcher_wclose(t_jpatcher *x)
{
    // Each view leaves the list as it closes; a view that stays is not
    // asked again, so a view that refuses cannot hold this loop.
    long rounds = jpatcher_getnumviews(x);
    while (rounds-- > 1 && jpatcher_getnumviews(x) > 1)
        object_method(jpatcher_getfirstview(x), JSYM("wclose"));
    // The final view is closed outside the loop. With three views the loop sends "wclose" twice
    // and this sends the third; with one view the loop sends nothing. The patcher is not touched
    // after this call.
    if (t_object *last = jpatcher_getfirstview(x))
        object_method(last, JSYM("wclose"));
}

t_object *jpatcher_getfirstview(t_jpatcher *x)
{
    return x && x->p_views ? (t_object *)linklist_getindex(x->p_views, 0) : nullptr;
}

t_object *jpatcher_getnthview(t_jpatcher *x, long index)
{
    // A negative index is answered with null here and is not handed to the list.
    return x && x->p_views && index >= 0 ? (t_object *)linklist_getindex(x->p_views, index) : nullptr;
}

t_object *jpatcher_getview(t_jpatcher *x, long flags)
{
    // Tries a patcher's views in list order before moving outwards, so the nearest patcher wins.
    // With flags 5 (visible, parents) a hidden view here is passed over for a visible one in the
    // parent; with flags 1 the search ends after the first patcher.
    for (t_jpatcher *p = x; p; p = jpatcher_getparentpatcher(p)) {
        for (t_object *view : views_of(p))
            if (view_qualifies(view, flags))
                return view;
        if (!(flags & JPATCHER_GETVIEW_PARENTS))
            break;
    }
    return nullptr;
}

// ---- Window requests.

void jpatcher_window(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv)
{
    if (!x || argc < 1 || !argv || argv->a_type != ATOMTYPE_SYMBOL)
        return;
    t_symbol *sub = argv->a_w.w_sym;
    // "linecount" and "setfont" are taken before a view is looked for, so they change the
    // patcher's own fields whether or not it has a view, and are neither forwarded nor stored.
    if (sub == JSYM("linecount")) {
        if (argc > 1 && argv[1].a_type == ATOMTYPE_LONG)
            x->p_oldlinecount = (int32_t)atom_getlong(argv + 1);
        return;
    }
    if (sub == JSYM("setfont")) {
        setfont(x, argc, argv);
        return;
    }
    if (t_object *view = jpatcher_getfirstview(x)) {
        forward(view, JSYM("window"), x, argc, argv);
        return;
    }
    // Answered now instead of stored, since the sender expects the size at once and a replay would
    // come too late.
    if (sub == JSYM("getsize")) {
        answer_getsize(x);
        return;
    }
    // A missing selector is replaced by "window", because jpatcher_appendvismessage drops a
    // request that has no symbol.
    jpatcher_appendvismessage(x, s ? s : JSYM("window"), argc, argv);
    // Reached only while there is no view. For a patcher made from arguments, a "nogrow" anywhere
    // in the request also clears its toolbar flag, before the first view can read it.
    if (x->p_fromargs && holds_symbol(argc, argv, JSYM("nogrow")))
        x->p_toolbarvisible = 0;
}

void jpatcher_appendvismessage(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv)
{
    if (!x || !s)
        return;
    if (!x->p_vismessages)
        x->p_vismessages = (t_object *)jundo_commandgroup_new("vismessages");
    auto *group = (t_jundo_commandgroup *)x->p_vismessages;
    // The command belongs to the group once it is appended; when the append fails nothing else
    // holds it, so it is freed here. If no group could be made, no command is made either and the
    // request is dropped.
    if (t_jundo_command *c = group ? jundo_command_new("", s, argc, argv) : nullptr)
        if (jundo_commandgroup_append(group, (t_object *)c) != ERR_NONE)
            object_free(c);
}

void jpatcher_view(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc < 1 || !argv)
        return;
    // -1 stands for all views. "view 1 foo 5" sends foo with 5 to the second view, and "view foo
    // 5" sends it to each view. A negative index is consumed as an index but also leads to all
    // views.
    long index = -1;
    if (argv->a_type == ATOMTYPE_LONG) {
        index = (long)atom_getlong(argv);
        argc--;
        argv++;
    }
    if (argc < 1 || argv->a_type != ATOMTYPE_SYMBOL)
        return;
    std::vector<t_object *> targets = views_of(x);
    if (index >= 0) {
        t_object *one = jpatcher_getnthview(x, index);
        // An index past the last view leaves the target list empty, so the message goes nowhere
        // instead of falling back to all views.
        targets.assign(one ? 1 : 0, one);
    }
    for (t_object *view : targets)
        object_method_typed(view, argv->a_w.w_sym, argc - 1, argv + 1, nullptr);
}

void jpatcher_fullscreen(t_jpatcher *x, long flag)
{
    if (t_object *view = jpatcher_getfirstview(x))
        object_method(view, JSYM("fullscreen"), x, (void *)(t_ptr_int)flag);
}

void jpatcher_topmost(t_jpatcher *x, long flag)
{
    if (t_object *view = jpatcher_getfirstview(x))
        object_method(view, JSYM("topmost"), x, (void *)(t_ptr_int)flag);
}

void jpatcher_savewindow(t_jpatcher *x, void *a, void *b)
{
    // Unlike "fullscreen" and "topmost", this hands on the two arguments as they came and does not
    // put the patcher in front.
    if (t_object *view = jpatcher_getfirstview(x))
        object_method(view, JSYM("savewindow"), a, b);
}

// ---- Rectangle and zoom.

t_err jpatcher_getrect(t_jpatcher *x, t_rect *r)
{
    if (!x || !r)
        return ERR_GENERIC;
    // While a view exists its rectangle is the answer, and p_defrect is not consulted even if it
    // differs.
    if (t_object *view = jpatcher_getfirstview(x))
        return patcherview_get_rect(view, r);
    *r = x->p_defrect;
    return ERR_NONE;
}

t_err jpatcher_setrect(t_jpatcher *x, double left, double top, double width, double height)
{
    if (!x)
        return ERR_GENERIC;
    t_rect r = {left, top, width, height};
    if (t_object *view = jpatcher_getfirstview(x))
        return patcherview_set_rect(view, &r);
    // Only the path without a view stores the rectangle and marks the patcher dirty here; with a
    // view both are left to the view.
    x->p_defrect = r;
    x->p_dirty = 1;
    return ERR_NONE;
}

t_err jpatcher_attrgetrect(t_jpatcher *x, void *, long *ac, t_atom **av)
{
    t_rect r{};
    if (jpatcher_getrect(x, &r) != ERR_NONE || !ac || !av)
        return ERR_GENERIC;
    double v[4] = {r.x, r.y, r.width, r.height};
    return jpatcher_give_doubles(v, 4, ac, av);
}

t_err jpatcher_attrsetrect(t_jpatcher *x, void *, long ac, t_atom *av)
{
    if (!x || ac < 4 || !av)
        return ERR_GENERIC;
    float v[4];
    for (int i = 0; i < 4; i++)
        v[i] = (float)atom_getfloat(av + i);
    // The float array carries the precision limit: a value of 16777217 arrives as 16777216.
    return jpatcher_setrect(x, v[0], v[1], v[2], v[3]);
}

double jpatcher_getzoomfactor(t_jpatcher *x)
{
    if (!x)
        return 1;
    if (t_object *view = jpatcher_getfirstview(x))
        return patcherview_get_zoomfactor(view);
    return x->p_zoomfactor;
}

void jpatcher_dosetviewzoomfactor(t_jpatcher *x, double factor)
{
    for (t_object *view : views_of(x))
        patcherview_set_zoomfactor(view, factor);
}

void jpatcher_setzoomfactor(t_jpatcher *x, double factor)
{
    if (!x)
        return;
    // With views, p_zoomfactor keeps its old value here and the views alone are changed; without
    // views it holds the factor that jpatcher_getzoomfactor then returns.
    if (jpatcher_getnumviews(x) > 0)
        jpatcher_dosetviewzoomfactor(x, factor);
    else
        x->p_zoomfactor = factor;
}

t_err jpatcher_attrgetzoomfactor(t_jpatcher *x, void *, long *ac, t_atom **av)
{
    if (!x || !ac || !av)
        return ERR_GENERIC;
    double v = jpatcher_getzoomfactor(x);
    return jpatcher_give_doubles(&v, 1, ac, av);
}

t_err jpatcher_attrsetzoomfactor(t_jpatcher *x, void *, long ac, t_atom *av)
{
    if (!x || ac < 1 || !av)
        return ERR_GENERIC;
    jpatcher_setzoomfactor(x, (float)atom_getfloat(av));
    return ERR_NONE;
}

// ---- Colour, files, new patchers.

void jpatcher_brgba(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x)
        return;
    atomstojrgba(argc, argv, &x->p_bgcolor);
    jpatcher_redraw(x);
}

void jpatcher_brgb(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv)
{
    t_atom rgba[4];
    // Components are read as whole numbers and scaled: 128 becomes 128 / 255.0, about 0.502. With
    // two atoms given, blue is 0.
    for (long i = 0; i < 3; i++)
        atom_setfloat(rgba + i, i < argc && argv ? atom_getlong(argv + i) / 255.0 : 0.0);
    atom_setfloat(rgba + 3, 1.0);
    // Storing the colour, the null check on the patcher and the redraw are all left to
    // jpatcher_brgba.
    jpatcher_brgba(x, s, 4, rgba);
}

t_err jpatcher_openoriginal(t_jpatcher *x)
{
    if (!x)
        return ERR_GENERIC;
    // The source file name is the fallback for a null or empty p_filename; p_path goes with
    // whichever name is chosen.
    t_symbol *name = x->p_filename && *x->p_filename->s_name ? x->p_filename : x->p_sourcefilename;
    if (!name || !*name->s_name)
        return ERR_GENERIC;
    auto load = patcherload_seam().fileload_type;
    // Loading can run the new patcher's own start-up, which may dispose of it, so the result is
    // checked for life before it is told to show.
    if (auto *made = load ? (t_object *)load(name->s_name, (short)x->p_path, 0) : nullptr)
        if (object_isalive(made))
            object_method(made, JSYM("vis"));
    return ERR_NONE;
}

t_jpatcher *jpatcher_newdefault(void)
{
    auto *x = (t_jpatcher *)object_new_typed(JSYM("nobox"), JSYM("jpatcher"), 0, nullptr);
    if (!x)
        return nullptr;
    auto next = window_seam().nextuntitled;
    // The name and the unlocked state are set before "vis", so the first view is made for a
    // patcher that already has them. Without a window layer the name is plain "Untitled".
    jpatcher_setname(x, next ? next() : JSYM("Untitled"));
    object_attr_setlong(x, JSYM("locked"), 0);
    object_method(x, JSYM("vis"));
    return x;
}

t_err jpatcher_buildtohandle(t_jpatcher *, void *)
{
    return ERR_NONE;
}

// ---- Tinges.

t_linklist *jpatcher_checktinge(t_jpatcher *x, t_object *view, long count, long index, long keep)
{
    if (!x || !view)
        return nullptr;
    long presentation = patcherview_get_presentation(view);
    std::vector<t_object *> others;
    for (long i = 0; i < count; i++) {
        auto *other = i == index ? nullptr : jpatcher_getnthview(x, i);
        // Qualifying views are gathered before the selection is fetched, so with none the
        // "selectedboxes" call is skipped. With count 3 and index 1, views 0 and 2 are examined.
        if (other && !patcherview_get_locked(other) && patcherview_get_presentation(other) != presentation)
            others.push_back(other);
    }
    long ac = 0;
    t_atom *av = nullptr;
    if (others.empty() || object_attr_getvalueof(view, JSYM("selectedboxes"), &ac, &av) != ERR_NONE || ac < 1) {
        sysmem_freeptr(av);
        return nullptr;
    }
    // The list decides only what is handed back: with keep 0 the views are still sent "tinge", but
    // their answers are dropped and the result is null.
    t_linklist *kept = keep ? linklist_new() : nullptr;
    for (t_object *other : others) {
        auto *tinge = (t_object *)object_method(other, JSYM("tinge"), (void *)(t_ptr_int)ac, av,
                                                (void *)(t_ptr_int)keep);
        if (kept) {
            // View and tinge are appended together, view first. jpatcher_fadetinges steps by two
            // and relies on views at even positions and tinges at odd ones.
            linklist_append(kept, other);
            linklist_append(kept, tinge);
        }
    }
    sysmem_freeptr(av);
    return kept;
}

void jpatcher_fadetinges(t_linklist *tinges)
{
    if (!tinges)
        return;
    for (long i = 0; i + 1 < linklist_getsize(tinges); i += 2) {
        auto *view = (t_object *)linklist_getindex(tinges, i);
        // A view may have closed between the tinge and the fade, so it is checked for life, and
        // its pair is skipped when it has gone.
        if (view && object_isalive(view))
            object_method(view, JSYM("fadetinge"), linklist_getindex(tinges, i + 1));
    }
    // The list is given up here whether or not a pair was sent, so the caller must not use it
    // again.
    linklist_chuck(tinges);
}

void jpatcher_window_addmessages(t_class *c)
{
    // The casts hide each handler's real parameters from the compiler, so the type list must agree
    // by hand: ATOMTYPE_GIMME handlers take symbol, count and atoms, and ATOMTYPE_LONG handlers
    // take one long. Changing a handler's parameters means changing its line here too.
    class_addmethod(c, (method)jpatcher_vis, "vis", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_vis, "dblclick", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_vis, "mousedoubleclick", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_front, "front", 0);
    class_addmethod(c, (method)jpatcher_frontnocheck, "frontnocheck", 0);
    class_addmethod(c, (method)jpatcher_select, "select", 0);
    class_addmethod(c, (method)jpatcher_ownervis, "ownervis", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_makeview, "makeview", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_wclose, "wclose", 0);
    class_addmethod(c, (method)jpatcher_window, "window", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpatcher_view, "view", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpatcher_fullscreen, "fullscreen", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)jpatcher_topmost, "topmost", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)jpatcher_savewindow, "savewindow", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_openoriginal, "openoriginal", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_brgba, "brgba", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpatcher_brgb, "brgb", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpatcher_getnthview, "getnthview", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_buildtohandle, "buildtohandle", ATOMTYPE_CANT, 0);
}

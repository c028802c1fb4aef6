// The window object class "jwind": made for an owner (a patcher view or a
// text editor), it holds one native top-level window showing the owner's
// component, forwards window attributes to the owner, follows its title and
// dirty state, and answers the window-order messages of the Window menu.
#include "jpatcherlib/views/windows/jwind_internal.h"

#include <cstddef>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/base/console_runtime.h"

namespace {

t_class *s_jwind_class = nullptr;

ZunTopLevelWindow *native(t_jwind *x)
{
    return x ? x->window : nullptr;
}

t_err give_longs(long n, const long *v, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc_array(n, ac, av, &alloc) != 0)
        return -1;
    for (long i = 0; i < n; i++)
        atom_setlong(*av + i, (t_atom_long)v[i]);
    *ac = n;
    return 0;
}

t_err give_doubles(long n, const double *v, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc_array(n, ac, av, &alloc) != 0)
        return -1;
    for (long i = 0; i < n; i++)
        atom_setfloat(*av + i, v[i]);
    *ac = n;
    return 0;
}

t_err give_object(t_object *o, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != 0)
        return -1;
    atom_setobj(*av, o);
    *ac = 1;
    return 0;
}

// ---- Attributes forwarded to the owner.

t_err owner_get(t_jwind *x, t_attr *a, long *ac, t_atom **av)
{
    if (!x->owner)
        return -1;
    return object_attr_getvalueof(x->owner, a->name, ac, av);
}

t_err owner_set(t_jwind *x, t_attr *a, long ac, t_atom *av)
{
    if (!x->owner)
        return -1;
    return object_attr_setvalueof(x->owner, a->name, ac, av);
}

// ---- Attributes of the native window.

t_err flag_get(t_jwind *x, t_attr *a, long *ac, t_atom **av)
{
    ZunTopLevelWindow *w = native(x);
    if (!w)
        return -1;
    t_symbol *n = a->name;
    long v = 0;
    if (n == gensym("hasgrow"))
        v = w->isResizable();
    else if (n == gensym("hastitlebar"))
        v = !w->isPlainBorder();
    else if (n == gensym("haszoom"))
        v = w->getHasZoomButton();
    else if (n == gensym("hasminimize"))
        v = w->getHasMinimizeButton();
    else if (n == gensym("hasclose"))
        v = w->getHasCloseButton();
    else if (n == gensym("floating"))
        v = (w->getDesktopWindowStyleFlags() & ZunTopLevelWindow::k_floating) != 0;
    else if (n == gensym("fullscreen") || n == gensym("zoomed"))
        v = w->isFullScreen();
    else if (n == gensym("minimized"))
        v = w->isMinimised();
    return give_longs(1, &v, ac, av);
}

// Keeps another active window in front after this one lost its title bar.
void keep_active_in_front(t_jwind *x)
{
    t_object *zun = gensym("zun")->s_thing;
    t_object *active = zun ? object_attr_getobj(zun, gensym("activewindow")) : nullptr;
    if (active && active != (t_object *)x)
        object_method(active, gensym("bringtofront"));
}

t_err flag_set(t_jwind *x, t_attr *a, long ac, t_atom *av)
{
    ZunTopLevelWindow *w = native(x);
    if (!w || ac < 1)
        return -1;
    t_symbol *n = a->name;
    bool on = atom_getlong(av) != 0;
    if (n == gensym("hasgrow")) {
        w->setResizable(on, false);
    } else if (n == gensym("hastitlebar")) {
        w->setPlainBorder(!on);
        keep_active_in_front(x);
    } else if (n == gensym("haszoom") || n == gensym("hasminimize") || n == gensym("hasclose")) {
        if (n == gensym("haszoom"))
            w->setHasZoomButton(on);
        else if (n == gensym("hasminimize"))
            w->setHasMinimizeButton(on);
        else
            w->setHasCloseButton(on);
        w->recreateDesktopWindow();
    } else if (n == gensym("floating")) {
        w->setFloating(on);
    } else if (n == gensym("fullscreen")) {
        w->setFullScreen(on);
    } else if (n == gensym("zoomed")) {
        w->setMaximize(on);
    } else if (n == gensym("minimized")) {
        w->setMinimised(on);
    }
    return 0;
}

t_err size_get(t_jwind *x, t_attr *, long *ac, t_atom **av)
{
    ZunTopLevelWindow *w = native(x);
    if (!w)
        return -1;
    juce::Rectangle<int> r = w->getContentRect();
    double v[2] = {(double)r.getWidth(), (double)r.getHeight()};
    return give_doubles(2, v, ac, av);
}

t_err size_set(t_jwind *x, t_attr *, long ac, t_atom *av)
{
    ZunTopLevelWindow *w = native(x);
    if (!w || ac < 2)
        return -1;
    w->setContentSize((int)atom_getfloat(av), (int)atom_getfloat(av + 1));
    return 0;
}

t_err rect_get(t_jwind *x, t_attr *, long *ac, t_atom **av)
{
    ZunTopLevelWindow *w = native(x);
    if (!w)
        return -1;
    juce::Rectangle<int> r = w->getContentRect();
    double v[4] = {(double)r.getX(), (double)r.getY(), (double)r.getWidth(), (double)r.getHeight()};
    return give_doubles(4, v, ac, av);
}

t_err rect_set(t_jwind *x, t_attr *, long ac, t_atom *av)
{
    ZunTopLevelWindow *w = native(x);
    if (!w || ac < 4)
        return -1;
    w->setContentRect({(int)atom_getfloat(av), (int)atom_getfloat(av + 1), (int)atom_getfloat(av + 2),
                       (int)atom_getfloat(av + 3)});
    return 0;
}

t_err next_get(t_jwind *x, t_attr *, long *ac, t_atom **av)
{
    t_object *n = jwind_getnext((t_object *)x);
    give_object(n, ac, av);
    return n ? 0 : -1;
}

t_err prev_get(t_jwind *x, t_attr *, long *ac, t_atom **av)
{
    t_object *p = jwind_getprev((t_object *)x);
    give_object(p, ac, av);
    return p ? 0 : -1;
}

t_err reallyhasmenu_get(t_jwind *, t_attr *, long *ac, t_atom **av)
{
    long one = 1;
    return give_longs(1, &one, ac, av);
}

void add_attr(t_class *c, const char *name, const char *type, long flags, method get, method set, long offset = 0)
{
    class_addattr(c, (t_object *)attr_offset_new(name, gensym(type), flags, get, set, offset));
}

void add_array_attr(t_class *c, const char *name, long size, method get, method set)
{
    class_addattr(c, (t_object *)attr_offset_array_new(name, gensym("float64"), size, 0, get, set, 0, 0));
}

void add_attributes(t_class *c)
{
    const method fget = (method)flag_get, fset = (method)flag_set;
    const method oget = (method)owner_get, oset = (method)owner_set;
    add_attr(c, "refcount", "long", 0, nullptr, nullptr, offsetof(t_jwind, refcount));
    add_attr(c, "active", "char", 0, nullptr, nullptr, offsetof(t_jwind, active));
    add_attr(c, "hashorizscroll", "char", 0, oget, oset);
    add_attr(c, "hasvertscroll", "char", 0, oget, oset);
    for (const char *name : {"hasgrow", "hastitlebar", "haszoom", "hasminimize", "hasclose", "floating", "fullscreen",
                             "zoomed", "minimized"})
        add_attr(c, name, "char", 0, fget, fset);
    add_array_attr(c, "size", 2, (method)size_get, (method)size_set);
    add_array_attr(c, "rect", 4, (method)rect_get, (method)rect_set);
    add_attr(c, "visible", "char", 0, oget, oset);
    add_attr(c, "title", "symbol", 0, oget, oset);
    add_attr(c, "assoc", "object", ATTRFLAG_NOSET, nullptr, nullptr, offsetof(t_jwind, owner));
    add_attr(c, "dirty", "char", 0, oget, oset);
    add_attr(c, "next", "object", ATTRFLAG_NOSET, (method)next_get, nullptr);
    add_attr(c, "prev", "object", ATTRFLAG_NOSET, (method)prev_get, nullptr);
    add_attr(c, "listwindow", "char", 0, oget, oset);
    add_attr(c, "filepath", "symbol", ATTRFLAG_NOSET, oget, nullptr);
    add_attr(c, "hasmenu", "char", 0, nullptr, nullptr, offsetof(t_jwind, hasmenu));
    add_attr(c, "reallyhasmenu", "char", ATTRFLAG_NOSET, (method)reallyhasmenu_get, nullptr);
}

// ---- Life.

void repaint_now(t_jwind *x)
{
    if (ZunTopLevelWindow *w = native(x))
        w->repaint();
}

// The native window, placed by the cascade unless the owner gives a position.
void jwind_makewind(t_jwind *x)
{
    if (console_headless())
        return;   // no display: no native window
    double r[4] = {0, 0, 0, 0};
    long ac = 0;
    t_atom *av = nullptr;
    bool has_rect = object_attr_getvalueof(x->owner, gensym("windowrect"), &ac, &av) == 0 && ac >= 4;
    for (long i = 0; has_rect && i < 4; i++)
        r[i] = atom_getfloat(av + i);
    sysmem_freeptr(av);
    juce::Point<int> size;
    if (has_rect)
        size = {(int)r[2], (int)r[3]};
    x->window = new ZunTopLevelWindow(x, x->owner, size);
    if (!has_rect)
        return;
    if (r[0] == 0 && r[1] == 0)
        x->window->setContentSize((int)r[2], (int)r[3]);
    else
        x->window->setContentRect({(int)r[0], (int)r[1], (int)r[2], (int)r[3]});
}

void *jwind_new(t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || av[0].a_type != ATOMTYPE_OBJECT || !av[0].a_w.w_obj)
        return nullptr;
    auto *x = (t_jwind *)object_alloc(s_jwind_class);
    if (!x)
        return nullptr;
    object_register(gensym("nobox"), symbol_unique(), x);
    x->owner = av[0].a_w.w_obj;
    x->window = nullptr;
    x->refcount = 0;
    x->pending_count = 0;
    x->rect_pending = 0;
    x->hasmenu = 1;
    x->active = 0;
    for (int32_t &l : x->limits)
        l = 0;
    x->repaint = qelem_new(x, (method)repaint_now);
    object_attach_byptr(x, x->owner);
    jwind_makewind(x);
    return x;
}

void jwind_free(t_jwind *x)
{
    qelem_free(x->repaint);
    jwind_checkactive((t_object *)x);
    object_detach_byptr(x, x->owner);
    delete x->window;
    x->window = nullptr;
}

// ---- Messages.

// The closing and saving messages, whatever their arguments (the menus send
// the command id).
long close_message(t_jwind *x, t_symbol *, long, t_atom *)
{
    return jwind_close((t_object *)x);
}

long closeall_message(t_jwind *, t_symbol *, long, t_atom *)
{
    return jwind_closeall();
}

long save_message(t_jwind *x, t_symbol *, long, t_atom *)
{
    return jwind_save((t_object *)x);
}

long saveas_message(t_jwind *x, t_symbol *, long, t_atom *)
{
    return jwind_saveas((t_object *)x);
}

void jwind_vis(t_jwind *x)
{
    if (ZunTopLevelWindow *w = native(x))
        w->makeVisible();
}

void jwind_invis(t_jwind *x)
{
    if (ZunTopLevelWindow *w = native(x))
        w->makeInvisible();
}

long jwind_rect_out(t_jwind *x, t_rect *r)
{
    ZunTopLevelWindow *w = native(x);
    if (!w || !r)
        return 0;
    juce::Rectangle<int> c = w->getContentRect();
    *r = {(double)c.getX(), (double)c.getY(), (double)c.getWidth(), (double)c.getHeight()};
    return -1;
}

long jwind_rect_in(t_jwind *x, t_rect *r)
{
    ZunTopLevelWindow *w = native(x);
    if (!w || !r)
        return 0;
    w->setContentRect({(int)r->x, (int)r->y, (int)r->width, (int)r->height});
    return -1;
}

void *jwind_retain(t_jwind *x)
{
    x->refcount++;
    return x;
}

void *jwind_release(t_jwind *x)
{
    x->refcount--;
    return x;
}

void jwind_notify(t_jwind *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg != gensym("attr_modified") || sender != x->owner || !native(x) || !data)
        return;
    t_symbol *name = (t_symbol *)object_method(data, gensym("getname"));
    if (name == gensym("dirty"))
        x->window->updateDirty();
    else if (name == gensym("title"))
        x->window->updateTitle();
}

void jwind_scrollto(t_jwind *x, double sx, double sy)
{
    if (x->owner)
        object_method(x->owner, gensym("scrollto"), &sx, &sy);
}

void jwind_refresh(t_jwind *x)
{
    if (ZunTopLevelWindow *w = native(x))
        w->sendLookAndFeelChange();
}

void jwind_minimize(t_jwind *x)
{
    if (ZunTopLevelWindow *w = native(x); w && w->isVisible() && !w->isFloating())
        w->setMinimised(true);
}

void jwind_restore(t_jwind *x)
{
    if (ZunTopLevelWindow *w = native(x))
        w->setMinimised(false);
}

// The maximise button's action: fill the monitor's work area, or return.
void jwind_zoomwindow(t_jwind *x)
{
    if (ZunTopLevelWindow *w = native(x))
        w->setMaximize(!w->isFullScreen());
}

void jwind_selectwindow(t_jwind *x)
{
    if (ZunTopLevelWindow *w = native(x))
        jwind_native_tofront(w);
}

void jwind_sendbehind(t_jwind *x, t_jwind *other)
{
    if (!other || other == x || !native(x) || !native(other))
        return;
    jwind_native_sendbehind(x->window, other->window);
}

void jwind_sendtoback(t_jwind *x)
{
    if (auto *bottom = (t_jwind *)jwind_getbottomwindow())
        jwind_sendbehind(x, bottom);
}

void jwind_nextwindow(t_jwind *x)
{
    t_object *n = jwind_getnext((t_object *)x);
    if (!n)
        n = jwind_gettopwindow();
    if (!n)
        return;
    jwind_sendtoback(x);
    jwind_selectwindow((t_jwind *)n);
}

void jwind_previouswindow(t_jwind *x)
{
    t_object *p = jwind_getprev((t_object *)x);
    if (!p)
        p = jwind_getbottomwindow();
    if (p)
        jwind_selectwindow((t_jwind *)p);
}

void jwind_fullscreen(t_jwind *x, long on)
{
    if (ZunTopLevelWindow *w = native(x))
        w->setFullScreen(on != 0);
}

void jwind_topmost(t_jwind *x, long on)
{
    if (ZunTopLevelWindow *w = native(x))
        w->setTopmost(on != 0);
}

t_object *jwind_getassoc(t_jwind *x)
{
    return x->owner;
}

t_object *jwind_getwind(t_jwind *x)
{
    return (t_object *)x;
}

void *jwind_getsyswind(t_jwind *x)
{
    ZunTopLevelWindow *w = native(x);
    return w ? w->getWindowHandle() : nullptr;
}

void jwind_repaint(t_jwind *x)
{
    qelem_set(x->repaint);
}

void jwind_screentocanvas(t_jwind *x, long sx, long sy, double *cx, double *cy)
{
    ZunTopLevelWindow *w = native(x);
    if (!w)
        return;
    juce::Point<int> p = w->getLocalPoint(nullptr, juce::Point<int>((int)sx, (int)sy));
    if (cx)
        *cx = p.x;
    if (cy)
        *cy = p.y;
}

void jwind_canvastoscreen(t_jwind *x, double cx, double cy, long *sx, long *sy)
{
    ZunTopLevelWindow *w = native(x);
    if (!w)
        return;
    juce::Point<int> p = w->localPointToGlobal(juce::Point<int>((int)cx, (int)cy));
    if (sx)
        *sx = p.x;
    if (sy)
        *sy = p.y;
}

void jwind_moveifoffdisplay(t_jwind *x)
{
    if (ZunTopLevelWindow *w = native(x))
        w->moveIfOffDisplay();
}

long jwind_one(t_jwind *)
{
    return 1;
}

t_object *jwind_withnativehandle(t_jwind *, void *handle)
{
    return jwind_fromsyswind(handle);
}

// Calls fn(owner, value, window object) for every window object, the last
// top-level window first, up to the first nonzero answer.
long jwind_iterate(t_jwind *, long (*fn)(t_object *, void *, t_object *), void *value)
{
    if (!fn)
        return 0;
    for (long i = jwind_getcount() - 1; i >= 0; i--)
        if (auto *w = (t_jwind *)jwind_getat(i))
            if (long r = fn(w->owner, value, (t_object *)w))
                return r;
    return 0;
}

void jwind_movetomainscreen(t_jwind *x)
{
    ZunTopLevelWindow *w = native(x);
    if (!w)
        return;
    auto &displays = juce::Desktop::getInstance().getDisplays();
    if (displays.displays.isEmpty())
        return;
    juce::Rectangle<int> area = displays.displays.getReference(0).userArea;
    w->setTopLeftPosition(area.getX() + 100, area.getY() + 100);
}

void add_messages(t_class *c)
{
    class_addmethod(c, (method)jwind_minimize, "minimize", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)close_message, "close", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)closeall_message, "closeall", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)save_message, "save", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)saveas_message, "saveas", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jwind_restore, "restore", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jwind_zoomwindow, "zoomwindow", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jwind_refresh, "refresh", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jwind_selectwindow, "selectwindow", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jwind_sendtoback, "sendwindowtoback", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jwind_previouswindow, "previouswindow", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jwind_nextwindow, "nextwindow", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jwind_notify, "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_scrollto, "scrollto", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_vis, "vis", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_invis, "invis", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_rect_out, "getrect", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_rect_in, "setrect", ATOMTYPE_CANT, 0);
    for (const char *name : {"imbed", "retain"})
        class_addmethod(c, (method)jwind_retain, name, ATOMTYPE_CANT, 0);
    for (const char *name : {"unimbed", "release"})
        class_addmethod(c, (method)jwind_release, name, ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_fullscreen, "fullscreen", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_topmost, "topmost", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_getassoc, "getassoc", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_getwind, "getwind", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_getsyswind, "getsyswind", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_repaint, "repaint", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_screentocanvas, "screentocanvas", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_canvastoscreen, "canvastoscreen", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_moveifoffdisplay, "moveifoffdisplay", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_one, "focusonvis", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_one, "paintsbackground", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_withnativehandle, "withnativehandle", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_iterate, "iterate", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_movetomainscreen, "movetomainscreen", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_selectwindow, "bringtofront", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_sendtoback, "sendtoback", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jwind_sendbehind, "sendbehind", ATOMTYPE_CANT, 0);
}

} // namespace

void jwind_initclass(void)
{
    if (s_jwind_class)
        return;
    t_class *c = class_new("jwind", (method)jwind_new, (method)jwind_free, sizeof(t_jwind), nullptr,
                           ATOMTYPE_GIMME, 0);
    class_obexoffset_set(c, offsetof(t_jwind, obex));
    add_messages(c);
    add_attributes(c);
    class_register(gensym("nobox"), c);
    s_jwind_class = c;
}

t_object *jwind_fromsyswind(void *handle)
{
    if (!handle)
        return nullptr;
    for (long i = jwind_getcount() - 1; i >= 0; i--)
        if (auto *w = (t_jwind *)jwind_getat(i); w && w->window && w->window->getWindowHandle() == handle)
            return (t_object *)w;
    return nullptr;
}

t_symbol *jwind_nextuntitled(void)
{
    static long counter = 0;
    char name[64];
    snprintf(name, sizeof name, "Untitled%ld", ++counter);
    return gensym(name);
}

long jwind_canclose(t_object *w)
{
    ZunTopLevelWindow *n = native((t_jwind *)w);
    return n && (n->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasCloseButton) ? 1 : 0;
}

void jwind_checkactive(t_object *w)
{
    t_object *zun = gensym("zun")->s_thing;
    if (zun && w && object_attr_getobj(zun, gensym("activewindow")) == w)
        object_attr_setobj(zun, gensym("activewindow"), nullptr);
}

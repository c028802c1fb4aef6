// The web view box "jweb": a model object that keeps the address and title
// of its page, a browsing history and its flags, makes one web view
// component for each view that shows it and tells them what to do. In an
// unlocked view (or where no page can be shown) it paints a placeholder
// with its address and title.
#include "jpatcherlib/web/box/jweb_internal.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "core/files/io/filedialog.h"
#include "core/files/paths/path.h"
#include "core/kernel/base/post.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/threads/critical.h"
#include "core/sched/schedule.h"
#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_paint.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/text/jtextlayout.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/input/ZunLookAndFeel.h"
#include "jpatcherlib/views/view/patcherview.h"
#include "jpatcherlib/views/view/patcherview_jgraphics.h"
#include "jpatcherlib/web/box/MyWebComponent.h"

namespace {

// Registers the box class and turns requests for a page into calls of jweb_read, which notes the
// address and sends an action over the list of components. jweb_do applies the action held in
// w_action to one component at a time, so that byte must be set before a walk starts. An address
// asked for while no view exists waits in w_pendingurl until jweb_patcherview_vis schedules it.
// The callbacks near the end report how a load went: they settle the address and title and send
// messages out of the outlet. jweb_paint compares w_url with w_shownurl to decide whether a view
// that comes back must load again.
t_class *s_jweb_class = nullptr;

// The box class flags and the box flags the class is made with.
constexpr long k_classflags = 0x102800;
constexpr long k_boxflags = 323;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Symbols are interned, so the same text gives the same pointer and callers compare with ==
// instead of comparing strings.
t_symbol *empty()
{
    return gensym("");
}

MyWebComponent *component_in(t_object *view, t_jweb *x)
{
    // Stays null when the view holds nothing for the box. The cast also gives null for a component
    // of another type, so callers need only one test.
    juce::Component *c = nullptr;
    object_method(view, sym("getcontainedcomponent"), x, &c);
    return dynamic_cast<MyWebComponent *>(c);
}

// Every component in turn with the current action; the list's lock is let
// go while each runs, so a component may go meanwhile.
void broadcast(t_jweb *x, char action)
{
    if (!x->w_components)
        return;
    // The walk hands its function just the component and the box, so the action travels in the
    // box, where jweb_do reads it.
    x->w_action = action;
    linklist_funall(
        x->w_components, [](void *c, void *box) { jweb_do((MyWebComponent *)c, (t_jweb *)box); }, x);
    x->w_action = JWEB_ACTION_NONE;
}

// Runs a function on the components without touching w_action, so it can be used while a broadcast
// is under way. The Call record can live on the stack because the walk ends before this returns.
void each(t_jweb *x, void (*fn)(MyWebComponent *c, t_jweb *x))
{
    if (!x->w_components)
        return;
    struct Call {
        void (*fn)(MyWebComponent *, t_jweb *);
        t_jweb *x;
    } call{fn, x};
    linklist_funall(
        x->w_components, [](void *c, void *arg) { ((Call *)arg)->fn((MyWebComponent *)c, ((Call *)arg)->x); },
        &call);
}

void send_out(t_jweb *x, const char *msg, long ac, t_atom *av)
{
    outlet_anything((t_outlet *)x->w_outlet, sym(msg), (short)ac, av);
}

// Fits send_out to the signature the history state calls back with; jweb_new hands it over
// together with the box.
void history_out(void *box, t_symbol *msg, long ac, t_atom *av)
{
    send_out((t_jweb *)box, msg->s_name, ac, av);
}

// ---- Attributes.

t_err set_url(t_jweb *x, void *, long ac, t_atom *av)
{
    t_symbol *url = ac > 0 ? atom_getsym(av) : nullptr;
    // An empty or absent address is ignored here, so setting the attribute can't blank the page;
    // the "read" message without an argument does that.
    if (url && url != empty())
        jweb_read(x, url);
    return 0;
}

t_err set_scrollbars(t_jweb *x, void *, long ac, t_atom *av)
{
    // Any nonzero number is stored as 1, and a call without arguments switches the bars off.
    x->w_scrollbars = ac > 0 && atom_getlong(av) ? 1 : 0;
    each(x, [](MyWebComponent *c, t_jweb *) { c->applyScrollbars(); });
    return 0;
}

t_err set_autosize(t_jweb *x, void *, long ac, t_atom *av)
{
    x->w_autosize = ac > 0 && atom_getlong(av) ? 1 : 0;
    // Margins are taken at the moment of switching on, from the components that exist then.
    // Switching off leaves the old values in place.
    if (x->w_autosize)
        each(x, [](MyWebComponent *c, t_jweb *) { c->recordMargins(); });
    return 0;
}

void add_char(t_class *c, const char *name, long offset, method set)
{
    class_addattr(c, (t_object *)attr_offset_new(name, sym("char"), 0, nullptr, set, offset));
}

void appearance(t_class *c, const char *name, const char *label)
{
    class_attr_addattr_parse(c, name, "style", sym("symbol"), 0, "onoff");
    // The label is parsed as text, so one with spaces brings its own quotes; without them its
    // words would be read as separate atoms.
    class_attr_addattr_parse(c, name, "label", sym("symbol"), 0, label);
    class_attr_addattr_parse(c, name, "category", sym("symbol"), 0, "Appearance");
    class_attr_addattr_parse(c, name, "save", sym("long"), 0, "1");
    class_attr_addattr_parse(c, name, "default", sym("char"), 0, "0");
}

void invisible(t_class *c, const char *name)
{
    class_attr_addattr_parse(c, name, "invisible", sym("long"), 0, "1");
}

void add_attributes(t_class *c)
{
    add_char(c, "autosize", offsetof(t_jweb, w_autosize), (method)set_autosize);
    appearance(c, "autosize", "\"Autosize to Containing View\"");
    add_char(c, "scrollbars", offsetof(t_jweb, w_scrollbars), (method)set_scrollbars);
    appearance(c, "scrollbars", "\"Enable Scrollbars\"");
    add_char(c, "patcher_title", offsetof(t_jweb, w_patcher_title), nullptr);
    invisible(c, "patcher_title");
    class_addattr(c, (t_object *)attr_offset_new("patcher_title_prefix", sym("symbol"), 0, nullptr, nullptr,
                                                 offsetof(t_jweb, w_patcher_title_prefix)));
    invisible(c, "patcher_title_prefix");
    add_char(c, "res_report", offsetof(t_jweb, w_res_report), nullptr);
    appearance(c, "res_report", "\"Report Resource Loading\"");
    add_char(c, "enablefind", offsetof(t_jweb, w_enablefind), nullptr);
    invisible(c, "enablefind");
    class_addattr(c, (t_object *)attr_offset_new("url", sym("symbol"), 0, nullptr, (method)set_url,
                                                 offsetof(t_jweb, w_url)));
    class_attr_addattr_parse(c, "url", "label", sym("symbol"), 0, "\"Current URL\"");
    class_attr_addattr_parse(c, "url", "save", sym("long"), 0, "1");
    // Neither "ignoreclick" nor "patching_rect" is added in this function. Both must already
    // belong to the class, which is why jbox_initclass runs before it.
    invisible(c, "ignoreclick");
    class_attr_addattr_parse(c, "patching_rect", "default", sym("float64"), 0, "0. 0. 320. 240.");
}

// ---- Making and freeing.

void *jweb_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = (t_jweb *)object_alloc(s_jweb_class);
    if (!x)
        return nullptr;
    x->w_url = x->w_title = empty();
    x->w_shownurl = nullptr;
    x->w_components = linklist_new();
    // The list treats its items as plain data, so freeing it leaves the components alone; they
    // belong to their views.
    linklist_flags(x->w_components, ITEMFLAG_DATA);
    long made = jbox_new(&x->w_box, k_boxflags, argc, argv);
    x->w_box.b_heldobject = (t_object *)x;
    x->w_outlet = outlet_new(x, nullptr);
    x->w_action = JWEB_ACTION_NONE;
    x->w_scrollbars = x->w_res_report = x->w_autosize = 0;
    x->w_margins[0] = x->w_margins[1] = 0.0;
    jweb_history_state_init(&x->w_history, (t_object *)x, history_out);
    x->w_prevurl = x->w_prevtitle = empty();
    x->w_pendingurl = nullptr;
    x->w_patcher_title = 0;
    x->w_patcher_title_prefix = empty();
    x->w_enablefind = 0;
    x->w_findview = nullptr;
    x->w_findtext = nullptr;
    // The box listens to itself, so that jweb_notify hears when its own "hidden" attribute
    // changes.
    object_attach_byptr(x, x);
    // Runs after the fields have their starting values, since the setters use them. A saved "url"
    // ends in jweb_read, which finds the list empty and stores the address in w_pendingurl;
    // clearing that field any later would lose the page.
    attr_dictionary_process(x, d);
    if (made == 0)
        jbox_ready(&x->w_box);
    return x;
}

void jweb_free(t_jweb *x)
{
    object_detach_byptr(x, x);
    if (x->w_components)
        object_free(x->w_components);
    x->w_components = nullptr;
    jweb_history_state_free(&x->w_history);
    // The view holds the box as its find master and may outlive it, so that pointer is cleared
    // before the box goes.
    if (x->w_findview)
        object_attr_setobj(x->w_findview, sym("findmaster"), nullptr);
    if (x->w_findtext)
        sysmem_freeptr(x->w_findtext);
    x->w_findtext = nullptr;
    jbox_free(&x->w_box);
}

// ---- Loading.

void read_deferred(t_jweb *x, t_symbol *, short ac, t_atom *av)
{
    jweb_read(x, ac > 0 ? atom_getsym(av) : empty());
}

void jweb_readmsg(t_jweb *x, t_symbol *address)
{
    jweb_read(x, address ? address : empty());
}

void jweb_readfile(t_jweb *x, t_symbol *name)
{
    // Zeroed and filled to one byte less than its size, so the name stays terminated even when it
    // is cut.
    char file[MAX_PATH_CHARS] = "";
    if (!name || name == empty()) {
        short path = 0;
        t_fourcc type = 0;
        char chosen[MAX_FILENAME_CHARS] = "";
        // A nonzero answer means no file was chosen, and the current page stays.
        if (open_dialog(chosen, &path, &type, nullptr, 0) != 0)
            return;
        if (path_topathname(path, chosen, file) != 0)
            return;
    } else {
        strncpy(file, name->s_name, sizeof file - 1);
    }
    // A percent escape turns one byte into three, as a space into %20, so the address gets three
    // times the room of the path.
    char url[MAX_PATH_CHARS * 3] = "";
    if (path_tourl(file, url) != 0)
        return;
    jweb_read(x, sym(url));
}

void step(t_jweb *x, char action)
{
    // The global critical region is held for the whole walk, including the load that a step back
    // or forward starts from within it.
    critical_enter(nullptr);
    broadcast(x, action);
    critical_exit(nullptr);
}

void jweb_back(t_jweb *x)
{
    step(x, JWEB_ACTION_BACK);
}

void jweb_forward(t_jweb *x)
{
    step(x, JWEB_ACTION_FORWARD);
}

void jweb_reload(t_jweb *x)
{
    step(x, JWEB_ACTION_RELOAD);
}

void jweb_gethistory(t_jweb *x)
{
    jweb_history_get(&x->w_history);
}

void jweb_writehistory(t_jweb *x, t_symbol *s, long ac, t_atom *av)
{
    jweb_history_write(&x->w_history, s, ac, av);
}

long jweb_canback(t_jweb *x, long *result)
{
    return jweb_history_canback(&x->w_history, result);
}

long jweb_canforward(t_jweb *x, long *result)
{
    return jweb_history_canforward(&x->w_history, result);
}

// ---- Views.

void jweb_patcherview_vis(t_jweb *x, t_object *view)
{
    // Null means nothing is waiting, while the empty symbol is a real request for a blank page, so
    // the test is for null alone.
    if (x->w_pendingurl) {
        t_atom a;
        atom_setsym(&a, x->w_pendingurl);
        // Cleared before the call is scheduled, so a second view that appears within the 500
        // milliseconds doesn't schedule the load again. The address travels in the atom instead.
        x->w_pendingurl = nullptr;
        schedule_defer(x, (method)read_deferred, 500, sym("read"), 1, &a);
    }
    // The view shown last becomes the one whose find bar serves the box. It is remembered so that
    // jweb_free and jweb_findtextchanged can reach it.
    if (x->w_enablefind) {
        object_attr_setobj(view, sym("findmaster"), (t_object *)x);
        x->w_findview = view;
    }
}

void jweb_patcherview_invis(t_jweb *, t_object *) {}

void jweb_newpatcherview(t_jweb *x, t_object *view)
{
    juce::Component *viewComponent = nullptr;
    object_method(view, sym("getcomponent"), &viewComponent);
    auto c = std::make_unique<MyWebComponent>(x, view, viewComponent);
    MyWebComponent *made = c.get();
    // The view owns it from here on.
    object_method(view, sym("setcontainedcomponent"), x, c.release());
    // Asks the view for its component again to see that it took this one. If not, the pointer may
    // not be used any more and must not enter the list.
    if (component_in(view, x) != made)
        return;
    linklist_append(x->w_components, made);
    // The lock is read from the top view, not from the view at hand, which may lie inside another
    // patcher's view.
    t_object *top = patcherview_get_topview(view);
    if (top && patcherview_get_locked(top))
        made->makeVisible();
    else
        made->makeInvisible();
    made->boxScreenRectChanged();
    // Comes after the component is in the list: a pending load then finds a component to navigate,
    // where an empty list would make jweb_read put the address aside again.
    jweb_patcherview_vis(x, view);
}

void jweb_freepatcherview(t_jweb *x, t_object *view)
{
    // Takes the pointer out of the list without deleting the component, which the view owns. It
    // has to happen while the view still holds it, or a later broadcast would call a component
    // that is gone.
    if (MyWebComponent *c = component_in(view, x))
        linklist_chuckobject(x->w_components, c);
    // Forgotten here so that jweb_free doesn't set an attribute on a view that no longer exists.
    if (view == x->w_findview)
        x->w_findview = nullptr;
}

// ---- Painting.

void draw_placeholder(t_jweb *x, t_object *view)
{
    t_jgraphics *g = (t_jgraphics *)patcherview_get_jgraphics(view);
    if (!g)
        return;
    t_rect r{};
    jbox_get_rect_for_view(&x->w_box, view, &r);
    t_jrgba fill;
    set_jrgba_from_palette_index(21, &fill);
    jgraphics_set_source_jrgba(g, &fill);
    // Inset by one unit on each side: a box of 320 by 240 is filled from (1, 1) over 318 by 238.
    jgraphics_rectangle(g, 1, 1, r.width - 2, r.height - 2);
    jgraphics_fill(g);
    t_jfont *font = jfont_create(zunSystemFontName().c_str(), JGRAPHICS_FONT_SLANT_NORMAL,
                                 JGRAPHICS_FONT_WEIGHT_NORMAL, 10);
    t_jtextlayout *layout = jtextlayout_withbgcolor(g, &fill);
    t_jrgba black = {0, 0, 0, 1};
    // Before any address is set, the class name stands in its place.
    const char *url = x->w_url == empty() ? "jweb" : x->w_url->s_name;
    // Centred on one line, cut with an ellipsis.
    const auto centred = (t_jgraphics_text_justification)36;
    const auto oneline = (t_jgraphics_textlayout_flags)3;
    jtextlayout_set(layout, url, font, 0, 10, r.width, 20, centred, oneline);
    jtextlayout_settextcolor(layout, &black);
    jtextlayout_draw(layout, g);
    // The address has the band from 10 to 30 and the title the one from 20 to 50. The bands
    // overlap, but text centred in them sits around 20 and 35, on separate lines.
    jtextlayout_set(layout, x->w_title ? x->w_title->s_name : "", font, 0, 20, r.width, 30, centred, oneline);
    jtextlayout_settextcolor(layout, &black);
    jtextlayout_draw(layout, g);
    jtextlayout_destroy(layout);
    jfont_destroy(font);
}

void jweb_paint(t_jweb *x, t_object *view)
{
    MyWebComponent *c = component_in(view, x);
    t_object *top = patcherview_get_topview(view);
    // The page itself is shown only when the top view is locked and the component has a native
    // view. Any other case falls through to the placeholder.
    if (top && patcherview_get_locked(top) && c && c->hasNativeView()) {
        // A hidden box paints nothing, and a native view already on screen draws itself, so a
        // repaint must not load the page again.
        if (jweb_ishidden(x) || c->isNativeVisible())
            return;
        c->makeVisible();
        // Compares symbols by pointer. w_shownurl starts as null, so the first showing always
        // navigates; later it does so only if the address changed while the page was out of sight.
        if (x->w_url != x->w_shownurl) {
            // Taken first, so that the placement after the load shows the page.
            x->w_shownurl = x->w_url;
            c->navigate(x->w_url);
        }
        c->reload();
        return;
    }
    // The native view is taken away first, as it would otherwise cover the placeholder.
    if (c)
        c->makeInvisible();
    draw_placeholder(x, view);
}

void jweb_getdrawparams(t_jweb *x, t_object *view, t_jboxdrawparams *params)
{
    (void)x;
    (void)view;
    // With both alphas at 0 the box draws neither border nor background of its own around the
    // page.
    params->d_bordercolor.alpha = 0;
    params->d_boxfillcolor.alpha = 0;
}

// ---- Notifications.

t_err jweb_notify(t_jweb *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    // For this message data is the attribute that changed, and it is asked for its name.
    if (msg == sym("attr_modified") && data) {
        t_symbol *name = (t_symbol *)object_method(data, sym("getname"));
        if (sender == x && name == sym("hidden")) {
            // Only hiding is acted on. When the box is shown again, jweb_paint finds "hidden"
            // clear and makes the component visible.
            if (object_attr_getchar(x, sym("hidden")) && x->w_components && linklist_getsize(x->w_components))
                broadcast(x, JWEB_ACTION_HIDE);
        } else if (sender != x && name == sym("locked")) {
            each(x, [](MyWebComponent *c, t_jweb *) { c->boxScreenRectChanged(); });
            // The repaint lets jweb_paint choose afresh between page and placeholder for the new
            // lock state.
            jbox_redraw(&x->w_box);
        } else if (sender != x && name == sym("visiblecanvasrect")) {
            // Scrolling matters only in a locked view, since an unlocked one shows the
            // placeholder, which is painted in place.
            if (patcherview_get_locked((t_object *)sender))
                each(x, [](MyWebComponent *c, t_jweb *) { c->boxScreenRectChanged(); });
        }
    }
    // Every message goes on to the box's own handler, including those dealt with above.
    return jbox_notify(&x->w_box, s, msg, sender, data);
}

// ---- Files dropped, edit commands and the find bar.

long jweb_candropfiles(t_jweb *, t_object *, long, t_atom *)
{
    return 1;
}

long jweb_dropfiles(t_jweb *x, t_object *, long ac, t_atom *av)
{
    // Takes exactly one dropped file, named by a symbol. Two files at once, or an argument of
    // another type, are declined with 0.
    if (ac != 1 || atom_gettype(av) != ATOMTYPE_SYMBOL)
        return 0;
    jweb_readfile(x, atom_getsym(av));
    return 1;
}

// Shared by the edit queries, so cut, copy, paste and select all are reported as not available for
// the box.
long answers_no(t_jweb *)
{
    return 0;
}

void does_nothing(t_jweb *) {}

void jweb_showfind(t_jweb *x, long *answer)
{
    if (answer)
        *answer = x->w_enablefind ? 1 : 0;
    // A newly shown find bar starts without text. Until jweb_findtextchanged stores some, find
    // next and find previous do nothing.
    if (x->w_findtext)
        sysmem_freeptr(x->w_findtext);
    x->w_findtext = nullptr;
}

void jweb_findtextchanged(t_jweb *x)
{
    if (!x->w_findview)
        return;
    char *text = nullptr;
    object_method(x->w_findview, sym("getfindtext"), &text);
    // Without a text from the view the previous copy is kept, so searching goes on with the old
    // words.
    if (!text)
        return;
    if (x->w_findtext)
        sysmem_freeptr(x->w_findtext);
    // Counts the terminating zero: "page" takes 5 bytes.
    size_t n = strlen(text) + 1;
    x->w_findtext = (char *)sysmem_newptr((long)n);
    // If the allocation fails the field is null, which the find messages treat as no text.
    if (x->w_findtext)
        memcpy(x->w_findtext, text, n);
    // The view hands over a buffer of its own making, and the caller has to free it.
    sysmem_freeptr(text);
}

void jweb_findnext(t_jweb *x)
{
    if (x->w_findtext)
        broadcast(x, JWEB_ACTION_FINDNEXT);
}

void jweb_findprev(t_jweb *x)
{
    if (x->w_findtext)
        broadcast(x, JWEB_ACTION_FINDPREV);
}

void jweb_finddone(t_jweb *x)
{
    if (x->w_findview)
        object_method(x->w_findview, sym("finddoneclicked"));
}

void add_messages(t_class *c)
{
    // The symbol is optional. Left out, it arrives as the empty symbol, which loads a blank page
    // for "read" and opens the file dialog for "readfile".
    class_addmethod(c, (method)jweb_readmsg, "read", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, (method)jweb_readfile, "readfile", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, (method)jweb_back, "back", 0);
    class_addmethod(c, (method)jweb_forward, "forward", 0);
    class_addmethod(c, (method)jweb_reload, "reload", 0);
    class_addmethod(c, (method)jweb_gethistory, "gethistory", 0);
    class_addmethod(c, (method)jweb_writehistory, "writehistory", ATOMTYPE_GIMME, 0);
    struct Message {
        const char *name;
        method fn;
    };
    const Message internal[] = {
        {"notify", (method)jweb_notify},
        {"patcherview_vis", (method)jweb_patcherview_vis},
        {"patcherview_invis", (method)jweb_patcherview_invis},
        {"newpatcherview", (method)jweb_newpatcherview},
        {"freepatcherview", (method)jweb_freepatcherview},
        {"paint", (method)jweb_paint},
        {"getdrawparams", (method)jweb_getdrawparams},
        {"candropfiles", (method)jweb_candropfiles},
        {"dropfiles", (method)jweb_dropfiles},
        {"canback", (method)jweb_canback},
        {"canforward", (method)jweb_canforward},
        {"cancut", (method)answers_no},
        {"cancopy", (method)answers_no},
        {"canpaste", (method)answers_no},
        {"canselectall", (method)answers_no},
        {"bcut", (method)does_nothing},
        {"bcopy", (method)does_nothing},
        {"bpaste", (method)does_nothing},
        {"selectall", (method)does_nothing},
        {"showfind", (method)jweb_showfind},
        {"findnextclicked", (method)jweb_findnext},
        {"findprevclicked", (method)jweb_findprev},
        {"findtextchanged", (method)jweb_findtextchanged},
        {"findreturnkeypressed", (method)jweb_findnext},
        {"finddoneclicked", (method)jweb_finddone},
        {"find_enableselectall", (method)answers_no},
    };
    // ATOMTYPE_CANT keeps these messages from being sent from a patch. They are called with C
    // arguments such as views and result pointers, which atoms could not supply.
    for (const Message &m : internal)
        class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
}

} // namespace

// ---- What the other files of the box use.

void jweb_initclass(void)
{
    // The class pointer is set only after registration, so a repeated call returns here and
    // registers nothing twice.
    if (s_jweb_class)
        return;
    t_class *c = class_new("jweb", (method)jweb_new, (method)jweb_free, sizeof(t_jweb), nullptr, ATOMTYPE_GIMME, 0);
    // Makes the constructor receive its arguments as a dictionary, without which jweb_new returns
    // null.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, k_classflags);
    add_messages(c);
    add_attributes(c);
    class_register(sym("box"), c);
    s_jweb_class = c;
    jweb_history_init();
}

void jweb_read(t_jweb *x, t_symbol *address)
{
    if (address && address != empty()) {
        // Kept so that jweb_errorcallback can put the old address and title back if the load
        // fails. A load of the empty address leaves the earlier pair as it was.
        x->w_prevurl = x->w_url;
        x->w_prevtitle = x->w_title;
        // A step back or forward moves along pages already recorded, so it must not be pushed as a
        // new one; any other load is.
        x->w_history.push = x->w_action == JWEB_ACTION_BACK || x->w_action == JWEB_ACTION_FORWARD ? 0 : 1;
    }
    x->w_url = address ? address : empty();
    x->w_title = empty();
    if (!x->w_components || !linklist_getsize(x->w_components)) {
        // With no component to navigate, the address waits for a view. w_url is set all the same,
        // so the placeholder can already show it.
        x->w_pendingurl = x->w_url;
        return;
    }
    // This call may come from within a back or forward walk, and the inner broadcast ends by
    // setting the action to none. Restoring it lets the outer walk go on with its own action.
    char was = x->w_action;
    broadcast(x, JWEB_ACTION_NAVIGATE);
    x->w_action = was;
}

void jweb_do(MyWebComponent *c, t_jweb *x)
{
    switch (x->w_action) {
    case JWEB_ACTION_NAVIGATE:
        // The address this view is told to show, before the placement
        // that follows the load asks.
        if (c->canShow())
            x->w_shownurl = x->w_url;
        c->navigate(x->w_url);
        break;
    case JWEB_ACTION_BACK:
    case JWEB_ACTION_FORWARD:
        // The history gives null when there is no page in that direction, and then nothing is
        // loaded. Otherwise jweb_read starts a navigate walk inside the current one.
        if (t_symbol *to = x->w_action == JWEB_ACTION_BACK ? jweb_history_back(&x->w_history)
                                                          : jweb_history_forward(&x->w_history))
            jweb_read(x, to);
        break;
    case JWEB_ACTION_RELOAD:
        c->reload();
        break;
    case JWEB_ACTION_SHOW:
        c->makeVisible();
        break;
    case JWEB_ACTION_HIDE:
        c->makeInvisible();
        break;
    case JWEB_ACTION_FINDNEXT:
        c->searchNext(x->w_findtext);
        break;
    case JWEB_ACTION_FINDPREV:
        c->searchPrev(x->w_findtext);
        break;
    case JWEB_ACTION_COPY:
        c->copySelected();
        break;
    default:
        break;
    }
}

long jweb_ishidden(t_jweb *x)
{
    return object_attr_getchar(x, sym("hidden")) ? 1 : 0;
}

void jweb_patcher_title(t_jweb *x)
{
    if (!x->w_patcher_title)
        return;
    t_jpatcher *p = jbox_get_patcher(&x->w_box);
    t_object *view = p ? jpatcher_get_firstview(p) : nullptr;
    if (!view)
        return;
    std::string title = x->w_title ? x->w_title->s_name : "";
    // A prefix "Docs" and a page title "Index" give "Docs: Index"; with an empty prefix the title
    // stands alone.
    if (x->w_patcher_title_prefix && *x->w_patcher_title_prefix->s_name)
        title = std::string(x->w_patcher_title_prefix->s_name) + ": " + title;
    jpatcher_set_title(p, sym(title.c_str()));
    object_attr_setsym(view, sym("title"), sym(title.c_str()));
}

// ---- The controller's callbacks.

void jweb_titlecallback(void *box, const char *title)
{
    auto *x = (t_jweb *)box;
    // Interned at once, so the box keeps a symbol and not the caller's string. A null title
    // becomes the empty symbol.
    x->w_title = sym(title ? title : "");
    t_atom a;
    atom_setsym(&a, x->w_title);
    send_out(x, "title", 1, &a);
    jweb_patcher_title(x);
}

void jweb_resourcecallback(void *box, long requested, long finished, long failed)
{
    auto *x = (t_jweb *)box;
    if (!x->w_res_report)
        return;
    // Always in this order: 12 requested, 10 finished and 1 failed go out as "resource 12 10 1".
    t_atom av[3];
    atom_setlong(av, requested);
    atom_setlong(av + 1, finished);
    atom_setlong(av + 2, failed);
    send_out(x, "resource", 3, av);
}

void jweb_historycallback(void *box, const char *address)
{
    auto *x = (t_jweb *)box;
    t_jweb_history *entry = jweb_history_add(&x->w_history, address ? address : "", x->w_title);
    // Takes the address as the history entry holds it, or the reported one when no entry was made.
    x->w_url = entry ? entry->url : sym(address ? address : "");
    // The views show this page now, whichever road reached it.
    x->w_shownurl = x->w_url;
    t_atom a;
    atom_setsym(&a, x->w_url);
    send_out(x, "url", 1, &a);
    jbox_redraw(&x->w_box);
}

void jweb_errorcallback(void *box, const char *description)
{
    auto *x = (t_jweb *)box;
    // Undoes what jweb_read set for the failed load, so the box again names the page it had
    // before.
    x->w_url = x->w_prevurl;
    x->w_title = x->w_prevtitle;
    // The views stay on the page they showed.
    x->w_shownurl = x->w_url;
    jbox_redraw(&x->w_box);
    t_atom a;
    atom_setsym(&a, sym(description ? description : ""));
    send_out(x, "error", 1, &a);
}

void jweb_zunurlcallback(void *box, long flag, const char *text)
{
    jweb_zunmessage((t_jweb *)box, flag, text);
}

void jweb_gonecallback(void *box)
{
    auto *x = (t_jweb *)box;
    each(x, [](MyWebComponent *c, t_jweb *) { c->killItAll(); });
    // The repaint makes jweb_paint check again whether each view still has a native view to show.
    jbox_redraw(&x->w_box);
}

// The clue window: the class "jclue", its one object while the window
// exists (a locked patcher titled "Clue" holding a heading and a text
// comment), what any part of the system writes into it, opening it, laying
// its texts out as the window changes size and letting it go when the
// window closes. Its settings are in jclue_preferences.cpp, the built-in
// clues in jclue_clues.cpp.
#include "jpatcherlib/views/clue/jclue.h"
#include "jpatcherlib/views/clue/jclue_internal.h"

#include <string>

#include "core/files/search/pathlist.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "core/sched/defer.h"
#include "jpatcherlib/graphics/jrgba.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/input/ZunLookAndFeel.h"
#include "jpatcherlib/views/windows/jwind.h"

namespace {

t_class *s_jclue_class = nullptr;
t_jclue *s_instance = nullptr;

// What was written last, shown again whenever the window opens.
std::string s_heading;
std::string s_text;
long s_kind = 0;

constexpr double k_heading_height = 18;
constexpr double k_fontsize = 12.76;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The system font as a word of attribute text: quoted when it holds a space.
std::string font_word()
{
    std::string name = zunSystemFontName();
    if (name.find_first_of(" \t") != std::string::npos)
        return "\"" + name + "\"";
    return name;
}

void send_textcolor(t_object *box)
{
    if (!box)
        return;
    t_jrgba c;
    jclue_gettextcolor(&c);
    t_atom av[4];
    jrgba_to_atoms(&c, av);
    object_method_typed(box, sym("textcolor"), 4, av, nullptr);
}

// The patcher's background: the colour of the kind shown.
void apply_background(t_jclue *x)
{
    if (!x->c_patcher)
        return;
    t_jrgba c;
    if (x->c_usertext)
        jclue_getanncolor(&c);
    else
        jclue_getbgcolor(&c);
    t_atom av[4];
    jrgba_to_atoms(&c, av);
    object_attr_setvalueof(x->c_patcher, sym("bgcolor"), 4, av);
}

t_object *make_comment(t_object *patcher, double y, double width, double height, long face)
{
    std::string font = font_word();
    t_object *box = newobject_sprintf(patcher,
                                      "@zunclass comment @patching_rect 0 %g %g %g @fontname %s @fontsize %g "
                                      "@fontface %ld @bgcolor 1. 1. 1. 0.",
                                      y, width, height, font.c_str(), k_fontsize, face);
    send_textcolor(box);
    return box;
}

t_dictionary *patcher_dictionary()
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    t_rect r;
    jclue_getrect(&r);
    t_atom rect[4];
    atom_setfloat(rect, r.x);
    atom_setfloat(rect + 1, r.y);
    atom_setfloat(rect + 2, r.width);
    atom_setfloat(rect + 3, r.height);
    dictionary_appendatoms(d, sym("defrect"), 4, rect);
    dictionary_appendsym(d, sym("title"), sym("Clue"));
    t_jrgba bg;
    jclue_getbgcolor(&bg);
    t_atom av[4];
    jrgba_to_atoms(&bg, av);
    dictionary_appendatoms(d, sym("bgcolor"), 4, av);
    dictionary_appendlong(d, sym("presentation"), 0);
    dictionary_appendsym(d, sym("toolbarid"), sym(""));
    // The empty identifier is the interface's own toolbar here: the window
    // shows none.
    dictionary_appendlong(d, sym("toolbarvisible"), 0);
    return d;
}

void send_window(t_object *patcher, std::initializer_list<const char *> words)
{
    t_atom av[2];
    long ac = 0;
    for (const char *w : words)
        atom_setsym(av + ac++, sym(w));
    object_method_typed(patcher, sym("window"), ac, av, nullptr);
}

// The patcher and its two comments; false when the patcher cannot be made.
bool make_window(t_jclue *x)
{
    t_dictionary *d = patcher_dictionary();
    if (!d)
        return false;
    t_atom arg;
    atom_setobj(&arg, d);
    auto *p = (t_object *)object_new_typed(sym("nobox"), sym("jpatcher"), 1, &arg);
    object_free(d);
    if (!p)
        return false;
    object_attr_setlong(p, sym("locked"), 1);
    object_attr_setlong(p, sym("enablehscroll"), 0);
    object_attr_setlong(p, sym("enablevscroll"), 0);
    // Registered, so that the object hears the patcher's "free" when the
    // window closes.
    object_attach_byptr_register(x, p, sym("nobox"));
    x->c_patcher = p;
    send_window(p, {"flags", "float"});
    send_window(p, {"exec"});
    object_method(p, sym("noedit"));
    double rect[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(p, sym("rect"), 4, rect);
    double w = rect[2], h = rect[3];
    x->c_headingbox = make_comment(p, 0, w, k_heading_height, 1);
    x->c_textbox = make_comment(p, 20, w, h - k_heading_height, 0);
    x->c_view = nullptr;
    x->c_listening = 0;
    x->c_usertext = 0;
    return true;
}

void settext(t_object *box, const char *text)
{
    if (box && object_isalive(box))
        jbox_settext((t_jbox *)box, text);
}

void forget_window(t_jclue *x)
{
    if (x->c_view) {
        object_detach_byptr(x, x->c_view);
        x->c_view = nullptr;
    }
    x->c_listening = 0;
    if (x->c_patcher)
        object_detach_byptr(x, x->c_patcher);
    x->c_patcher = nullptr;
    x->c_headingbox = x->c_textbox = nullptr;
}

// The window's rectangle becomes where it opens next.
void keep_rect(t_object *view)
{
    double rect[4];
    if (view && object_attr_getdouble_array(view, sym("rect"), 4, rect) == 4) {
        t_rect r = {rect[0], rect[1], rect[2], rect[3]};
        jclue_setrect(&r);
    }
}

// Runs after the window and its view exist: the object starts listening to
// the view's size.
void attach_view(t_jclue *x, t_symbol *, short, t_atom *)
{
    if (x != s_instance || x->c_listening || !x->c_patcher)
        return;
    t_object *view = jpatcher_get_firstview((t_jpatcher *)x->c_patcher);
    if (!view)
        return;
    object_attach_byptr(x, view);
    x->c_view = view;
    x->c_listening = 1;
    jclue_layout(x);
}

void jclue_notify(t_jclue *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg == sym("free")) {
        if (sender == x->c_patcher) {
            keep_rect(x->c_view ? x->c_view : jpatcher_get_firstview((t_jpatcher *)x->c_patcher));
            forget_window(x);
            // A window still open at quit opens again at the next start.
            auto quitting = shell_seam().quitting;
            if (!quitting || !quitting())
                jclue_setstartup(0);
            if (s_instance == x)
                s_instance = nullptr;
            // Freed once the patcher's notice is over.
            defer_low(x, (method) + [](t_jclue *o, t_symbol *, short, t_atom *) { object_free(o); }, nullptr, 0,
                      nullptr);
        } else if (sender == x->c_view) {
            keep_rect(x->c_view);
            object_detach_byptr(x, x->c_view);
            x->c_view = nullptr;
            x->c_listening = 0;
        }
        return;
    }
    if (msg == sym("attr_modified") && sender && sender == x->c_view && data &&
        (t_symbol *)object_method(data, sym("getname")) == sym("rect"))
        jclue_layout(x);
}

// The view asks its owner whether the window holds unsaved changes: the
// clue window never does (its texts change as the pointer moves), so
// closing it or quitting asks nothing.
t_err jclue_dirty_get(t_jclue *, t_attr *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc))
        return -1;
    atom_setlong(*av, 0);
    return 0;
}

t_err jclue_dirty_set(t_jclue *, t_attr *, long, t_atom *)
{
    return 0;
}

void jclue_updatelookandfeel(t_jclue *x)
{
    t_symbol *font = sym(zunSystemFontName().c_str());
    for (t_object *box : {x->c_headingbox, x->c_textbox})
        if (box && object_isalive(box))
            object_attr_setsym(box, sym("fontname"), font);
}

void *jclue_new(void)
{
    auto *x = (t_jclue *)object_alloc(s_jclue_class);
    if (!x)
        return nullptr;
    x->c_patcher = x->c_textbox = x->c_headingbox = x->c_view = nullptr;
    x->c_listening = 0;
    x->c_usertext = 0;
    return x;
}

void jclue_free(t_jclue *x)
{
    t_object *p = x->c_patcher;
    forget_window(x);
    if (s_instance == x)
        s_instance = nullptr;
    if (p && object_isalive(p))
        object_free(p);
}

} // namespace

void jclue_initclass(void)
{
    if (s_jclue_class)
        return;
    t_class *c = class_new("jclue", (method)jclue_new, (method)jclue_free, sizeof(t_jclue), nullptr, 0);
    class_addmethod(c, (method)jclue_notify, "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jclue_updatelookandfeel, "updatelookandfeel", 0);
    class_addattr(c, (t_object *)attribute_new("dirty", sym("char"), 0, (method)jclue_dirty_get,
                                               (method)jclue_dirty_set));
    class_register(sym("nobox"), c);
    s_jclue_class = c;
    short path = 0;
    if (path_sysnameinpath("interfaces", &path) == 0)
        jclue_readcluesfile("zunclues.json", path);
    jclue_definepreferences();
}

t_jclue *jclue_instance(void)
{
    return s_instance;
}

const char *jclue_lastheading(void)
{
    return s_heading.c_str();
}

const char *jclue_lasttext(void)
{
    return s_text.c_str();
}

long jclue_lastkind(void)
{
    return s_kind;
}

void jclue_writetext(long kind, const char *heading, const char *text)
{
    if (kind >= 0)
        s_kind = kind;
    if (!heading)
        heading = "";
    if (!text)
        text = "";
    // The stored texts written again (as on opening) need no copy.
    if (heading != s_heading.c_str())
        s_heading = heading;
    if (text != s_text.c_str())
        s_text = text;
    t_jclue *x = s_instance;
    if (!x || !x->c_patcher)
        return;
    x->c_usertext = s_kind != 0;
    apply_background(x);
    settext(x->c_headingbox, s_heading.c_str());
    settext(x->c_textbox, s_text.c_str());
    if (x->c_listening)
        jclue_layout(x);
}

void jclue_clear(void)
{
    jclue_writetext(-1, "", "");
}

void jclue_layout(t_jclue *x)
{
    if (!x || !x->c_view || !x->c_headingbox || !x->c_textbox)
        return;
    double rect[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(x->c_view, sym("rect"), 4, rect);
    const double W = rect[2], H = rect[3];
    t_rect heading = {0, 0, W, k_heading_height};
    jbox_set_rect_for_view((t_jbox *)x->c_headingbox, x->c_view, &heading);
    jbox_get_rect_for_view((t_jbox *)x->c_headingbox, x->c_view, &heading);
    t_rect text = {0, heading.y + heading.height + 2, W, H};
    jbox_set_rect_for_view((t_jbox *)x->c_textbox, x->c_view, &text);
}

void jclue_show(void)
{
    jclue_initclass();
    if (!s_instance) {
        auto *x = (t_jclue *)object_new(sym("nobox"), sym("jclue"));
        if (!x)
            return;
        if (!make_window(x)) {
            object_free(x);
            return;
        }
        s_instance = x;
    }
    t_jclue *x = s_instance;
    // The window opens behind the active window, which keeps the front.
    t_object *active = jwind_getactive();
    object_method(x->c_patcher, sym("vis"));
    if (active && object_isalive(active))
        object_method(active, sym("bringtofront"));
    if (t_object *view = jpatcher_get_firstview((t_jpatcher *)x->c_patcher)) {
        object_attr_setobj(view, sym("owner"), (t_object *)x);
        object_attr_setlong(view, sym("listwindow"), 0);
    }
    if (!x->c_listening)
        defer_low(x, (method)attach_view, nullptr, 0, nullptr);
    jclue_writetext(s_kind, s_heading.c_str(), s_text.c_str());
    jclue_setstartup(1);
}

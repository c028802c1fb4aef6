// The documentation window: a locked patcher titled "Documentation" with a
// search field along its top and a web view box below it, made or reused
// for every page the program asks to show, placed by the rectangle its
// style remembers in the preferences, and answering the browser commands
// of its toolbar and the menus.
#include "jpatcherlib/web/docs/docwindow_internal.h"
#include "jpatcherlib/web/docs/docwindow_runtime.h"

#include <cstring>
#include <string>

#include "core/files/paths/path.h"
#include "core/files/search/locatefile.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/base/post.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/object_call.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_build.h"
#include "jpatcherlib/views/input/ZunLookAndFeel.h"
#include "jpatcherlib/web/native/zunweb.h"

namespace {

// gensym gives one pointer for one spelling, so the messages, attribute names and command names in
// this file are compared with == and need no strcmp.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// A style and the rectangle preference that remembers where its windows open.
struct Style {
    const char *name;
    const char *preference;
    const char *label;
    double rect[4];   // x, y, width, height
};

// The order matters for the first entry, which style_of falls back to. The rectangles are only
// starting values: attr_setrect replaces them from the preferences and docwindow_updatestyle from
// a window's view.
Style s_styles[] = {
    {"document", "docwindow_docrect", "Document Window Location", {100, 100, 500, 400}},
    {"toc", "docwindow_tocrect", "TOC Window Location", {100, 100, 500, 400}},
    {"tutorial", "docwindow_tutrect", "Tutorials Window Location", {600, 100, 300, 500}},
    {"reference", "docwindow_refrect", "Reference Window Location", {500, 100, 400, 500}},
    {"search", "docwindow_searchrect", "Search Window Location", {100, 100, 500, 400}},
};

// The height of the search field across the window's top.
constexpr double k_searchheight = 24;

// Set by docwindow_initclass, which must run before docwindow_new since that allocates from this
// class.
t_class *s_class = nullptr;
// The window that is reused for new pages. Only a window made without newwindow is put here, and
// docwindow_free clears it, so it does not outlive its object.
t_docwindow *s_current = nullptr;
// The host of the online documentation site; empty: none ("browser_web" off).
t_symbol *s_webhost = nullptr;

// The style of a name; names outside the five are the document style.
Style &style_of(t_symbol *name)
{
    for (Style &s : s_styles)
        if (name && !strcmp(name->s_name, s.name))
            return s;
    return s_styles[0];
}

// Null for an unknown name, unlike style_of, so that a stray preference cannot read or overwrite
// the document style's rectangle.
Style *style_of_preference(t_symbol *name)
{
    for (Style &s : s_styles)
        if (name && !strcmp(name->s_name, s.preference))
            return &s;
    return nullptr;
}

// Asking the attribute for its own name lets one getter and one setter serve the rectangle
// preferences of all the styles.
t_symbol *attr_name(void *attr)
{
    return attr ? (t_symbol *)object_method(attr, sym("getname")) : nullptr;
}

t_err attr_getrect(t_object *, void *attr, long *ac, t_atom **av)
{
    Style *s = style_of_preference(attr_name(attr));
    char alloc = 0;
    if (!s || atom_alloc_array(4, ac, av, &alloc))
        return -1;
    for (int i = 0; i < 4; i++)
        atom_setfloat(*av + i, (t_atom_float)s->rect[i]);
    return 0;
}

// Four numbers, or the rectangle stays.
t_err attr_setrect(t_object *, void *attr, long ac, t_atom *av)
{
    Style *s = style_of_preference(attr_name(attr));
    if (!s || ac < 4 || !av)
        return 0;
    // All four types are checked before the first value is written, so a list such as 10, 20, "x",
    // 40 leaves the whole rectangle as it was instead of changing half of it.
    for (int i = 0; i < 4; i++)
        if (atom_gettype(av + i) != ATOMTYPE_LONG && atom_gettype(av + i) != ATOMTYPE_FLOAT)
            return 0;
    for (int i = 0; i < 4; i++)
        s->rect[i] = (float)atom_getfloat(av + i);
    return 0;
}

t_err attr_getwebhost(t_object *, void *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc))
        return -1;
    // The host is null until a preference sets it; it is reported as the empty symbol.
    atom_setsym(*av, s_webhost ? s_webhost : sym(""));
    return 0;
}

t_err attr_setwebhost(t_object *, void *, long ac, t_atom *av)
{
    // Anything but a symbol, an empty list included, clears the host, and en_web then disables
    // "browser_web".
    s_webhost = ac > 0 && atom_gettype(av) == ATOMTYPE_SYMBOL ? atom_getsym(av) : sym("");
    return 0;
}

void define_preferences()
{
    // The shell may offer no preferences. The styles then keep their built-in rectangles for a
    // start, and windows still update them while the program runs.
    auto define = shell_seam().preferences_define;
    if (!define)
        return;
    for (Style &s : s_styles)
        define(s.preference, "atom", s.label, "rect", nullptr, 0, (method)attr_getrect, (method)attr_setrect, 0);
    define("docwindow_webhost", "symbol", "Online Documentation Host", nullptr, "Documentation", 0,
           (method)attr_getwebhost, (method)attr_setwebhost, 0);
}

// ---- Making the window.

t_dictionary *rect_entry(t_dictionary *d, const char *key, double x, double y, double w, double h)
{
    t_atom r[4];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, w);
    atom_setfloat(r + 3, h);
    dictionary_appendatoms(d, sym(key), 4, r);
    return d;
}

// The patcher, from values: no text of a page or a preference is parsed.
t_object *make_patcher(t_docwindow *x)
{
    // The style's rectangle is copied into d_rect here because make_boxes sizes the boxes from it
    // before the view has reported any size. This must therefore run before make_boxes, and after
    // d_style is set.
    const Style &s = style_of(x->d_style);
    x->d_rect = {s.rect[0], s.rect[1], s.rect[2], s.rect[3]};
    t_dictionary *d = dictionary_new();
    rect_entry(d, "defrect", x->d_rect.x, x->d_rect.y, x->d_rect.width, x->d_rect.height);
    dictionary_appendsym(d, sym("title"), sym("Documentation"));
    t_atom white[4];
    for (int i = 0; i < 4; i++)
        atom_setfloat(white + i, 1);
    dictionary_appendatoms(d, sym("bgcolor"), 4, white);
    dictionary_appendlong(d, sym("presentation"), 0);
    dictionary_appendsym(d, sym("toolbarid"), sym("docwindow"));
    t_atom arg;
    atom_setobj(&arg, d);
    auto *p = (t_object *)object_new_typed(sym("nobox"), sym("jpatcher"), 1, &arg);
    // The dictionary is only the constructor's argument, so it is freed here whether or not a
    // patcher came back.
    object_free(d);
    if (!p)
        return nullptr;
    object_attr_setlong(p, sym("locked"), 1);
    object_attr_setlong(p, sym("enablehscroll"), 0);
    object_attr_setlong(p, sym("enablevscroll"), 0);
    // Registers the patcher and attaches the window as its client. This is how docwindow_notify
    // hears the patcher's "free"; without it the window would keep a dangling d_patcher.
    object_attach_byptr_register(x, p, sym("nobox"));
    return p;
}

// Makes a box in the patcher from its description, or gives null. The description is handed over:
// it becomes part of the outer dictionary and goes when that is freed, so callers must not free it
// or use it afterwards.
t_object *new_box(t_object *patcher, t_dictionary *box)
{
    t_dictionary *outer = dictionary_new();
    dictionary_appenddictionary(outer, sym("box"), (t_object *)box);
    t_atom arg, rv;
    atom_setobj(&arg, outer);
    // Preset to null so that a box that could not be made reads as null and not as whatever was on
    // the stack.
    atom_setobj(&rv, nullptr);
    jpatcher_newobject((t_jpatcher *)patcher, nullptr, 1, &arg, &rv);
    object_free(outer);
    return (t_object *)atom_getobj(&rv);
}

void make_boxes(t_docwindow *x, t_symbol *name)
{
    t_symbol *url = docwindow_seturl(x, name);
    // With the document style's first rectangle, 500 by 400, the web box gets 0, 24, 500, 376 and
    // the search field 1, 1, 498, 22, a pixel inside its strip on each side.
    double w = x->d_rect.width, h = x->d_rect.height;
    t_dictionary *web = dictionary_new();
    dictionary_appendsym(web, sym("zunclass"), sym("jweb"));
    rect_entry(web, "patching_rect", 0, k_searchheight, w, h - k_searchheight);
    dictionary_appendlong(web, sym("scrollbars"), 1);
    dictionary_appendlong(web, sym("patcher_title"), 1);
    dictionary_appendsym(web, sym("patcher_title_prefix"), sym("Documentation"));
    dictionary_appendlong(web, sym("enablefind"), 1);
    x->d_webbox = new_box(x->d_patcher, web);
    // Set as a value: an address is never read as box text.
    if (x->d_webbox && url)
        object_attr_setsym(x->d_webbox, sym("url"), url);
    t_dictionary *search = dictionary_new();
    dictionary_appendsym(search, sym("zunclass"), sym("searchentry"));
    dictionary_appendsym(search, sym("emptytext"), sym("Search Documentation"));
    rect_entry(search, "patching_rect", 1, 1, w - 2, k_searchheight - 2);
    dictionary_appendsym(search, sym("fontname"), sym(zunSystemFontName().c_str()));
    dictionary_appendfloat(search, sym("fontsize"), 11.6);
    dictionary_appendlong(search, sym("output_on_keypress"), 0);
    dictionary_appendlong(search, sym("repetitious"), 1);
    x->d_searchbox = new_box(x->d_patcher, search);
    // Attached so that the field's "searchtext" reaches docwindow_notify. The web box is not
    // attached, as nothing it sends is handled there.
    if (x->d_searchbox)
        object_attach_byptr_register(x, x->d_searchbox, sym("box"));
}

// Sends a page to the web box that already exists; make_boxes sets the first page as an attribute
// instead.
void show(t_docwindow *x, t_symbol *url)
{
    if (x->d_webbox && url) {
        t_atom a;
        atom_setsym(&a, url);
        object_method_typed(x->d_webbox, sym("read"), 1, &a, nullptr);
    }
}

// ---- Commands.

long has_webbox(t_docwindow *x, t_symbol *)
{
    return x->d_webbox ? 1 : 0;
}

long webbox_answers(t_docwindow *x, const char *question)
{
    if (!x->d_webbox)
        return 0;
    // The box writes its reply through the pointer. Starting from 0 makes a question it leaves
    // unanswered count as a no, which disables the command.
    long answer = 0;
    object_method(x->d_webbox, sym(question), &answer);
    return answer;
}

t_err to_webbox(t_docwindow *x, const char *message)
{
    if (x->d_webbox)
        object_method(x->d_webbox, sym(message));
    return 0;
}

t_err cmd_fwd(t_docwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    return to_webbox(x, "forward");
}

long en_fwd(t_docwindow *x, t_symbol *)
{
    return webbox_answers(x, "canforward");
}

t_err cmd_back(t_docwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    return to_webbox(x, "back");
}

long en_back(t_docwindow *x, t_symbol *)
{
    return webbox_answers(x, "canback");
}

t_err cmd_find(t_docwindow *x, t_symbol *, long ac, t_atom *av, t_atom *)
{
    // The search goes to the patcher's view, with the arguments passed on unchanged, and only if
    // the view has a "rawfind" method. The web box is just a condition here.
    if (x->d_webbox && x->d_view && zgetfn(x->d_view, sym("rawfind")))
        object_method_typed(x->d_view, sym("rawfind"), ac, av, nullptr);
    return 0;
}

long en_always(t_docwindow *, t_symbol *)
{
    return 1;
}

t_err cmd_home(t_docwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    // The program's main object is reached through the symbol "zun" and chooses the page itself.
    // With nothing bound to the symbol the command does nothing.
    if (x->d_webbox)
        if (t_object *zun = (t_object *)sym("zun")->s_thing)
            object_method_typed(zun, sym("docintro"), 0, nullptr, nullptr);
    return 0;
}

t_err cmd_related(t_docwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    docwindow_related(x);
    return 0;
}

long en_related(t_docwindow *x, t_symbol *)
{
    return docwindow_related_enable(x);
}

t_err cmd_patch(t_docwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    docwindow_patch(x);
    return 0;
}

long en_patch(t_docwindow *x, t_symbol *)
{
    return docwindow_patch_enable(x);
}

const char *webbox_url(t_docwindow *x)
{
    // The box is asked for its address, since d_url holds only the one last requested through
    // docwindow_seturl. A null answer becomes "" so that callers can search the text directly.
    t_symbol *url = x->d_webbox ? object_attr_getsym(x->d_webbox, sym("url")) : nullptr;
    return url ? url->s_name : "";
}

t_err cmd_web(t_docwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!x->d_webbox)
        return 0;
    std::string address = docwindow_weburl(webbox_url(x), s_webhost ? s_webhost->s_name : "");
    if (address.empty())
        return 0;
    t_atom a;
    atom_setsym(&a, sym(address.c_str()));
    if (t_object *zun = (t_object *)sym("zun")->s_thing)
        object_method_typed(zun, sym("launchbrowser"), 1, &a, nullptr);
    return 0;
}

long en_web(t_docwindow *x, t_symbol *)
{
    // Tests only for a local file and a host. Whether the path maps to a page on the site is
    // settled by docwindow_weburl when the command runs.
    return x->d_webbox && strstr(webbox_url(x), "file://") && s_webhost && *s_webhost->s_name ? 1 : 0;
}

// The edit commands go to the web box, which declines them all.
t_err cmd_edit(t_docwindow *x, t_symbol *s, long, t_atom *, t_atom *)
{
    // One function serves four commands and tells them apart by the command's name; whatever is
    // not cut, copy or paste is taken as "selectall". en_edit makes the same choice, so a new edit
    // command must be added to both.
    const char *to = s == sym("cut") ? "bcut" : s == sym("copy") ? "bcopy" : s == sym("paste") ? "bpaste" : "selectall";
    return to_webbox(x, to);
}

long en_edit(t_docwindow *x, t_symbol *s)
{
    const char *q = s == sym("cut") ? "cancut" : s == sym("copy") ? "cancopy" : s == sym("paste") ? "canpaste" : "canselectall";
    return webbox_answers(x, q);
}

long docwindow_updatecommand(t_docwindow *x, t_symbol *name, long *handled)
{
    // handled is set only when this class has an enabler for the command, and is otherwise left
    // alone. A result of 0 with handled set means a known command that is disabled now; 0 without
    // it means the command is not this window's.
    method fn = nullptr;
    if (object_getenabler((t_object *)x, name, &fn) != 0 || !fn)
        return 0;
    if (handled)
        *handled = 1;
    return object_commandenabled((t_object *)x, name);
}

// The window answers its view's "dirty": it is the program's own, and
// nothing in it is the user's to save when it closes.
t_err attr_getdirty(t_docwindow *, void *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc))
        return -1;
    atom_setlong(*av, 0);
    return 0;
}

// Accepts and drops the value, so that setting "dirty" succeeds and the getter still answers 0.
t_err attr_setdirty(t_docwindow *, void *, long, t_atom *)
{
    return 0;
}

void add_commands(t_class *c)
{
    struct Command {
        const char *name;
        method fn;
        method enabler;
    };
    const Command commands[] = {
        {"browser_fwd", (method)cmd_fwd, (method)en_fwd},
        {"browser_back", (method)cmd_back, (method)en_back},
        {"find", (method)cmd_find, (method)en_always},
        {"browser_home", (method)cmd_home, (method)has_webbox},
        {"browser_related", (method)cmd_related, (method)en_related},
        {"browser_patch", (method)cmd_patch, (method)en_patch},
        {"browser_web", (method)cmd_web, (method)en_web},
        {"cut", (method)cmd_edit, (method)en_edit},
        {"copy", (method)cmd_edit, (method)en_edit},
        {"paste", (method)cmd_edit, (method)en_edit},
        {"selectall", (method)cmd_edit, (method)en_edit},
    };
    // The name given here is also the symbol that cmd_edit and en_edit receive and compare.
    for (const Command &k : commands)
        class_addcommand(c, k.fn, k.enabler, nullptr, k.name);
    class_addmethod(c, (method)docwindow_updatecommand, "updatecommand", ATOMTYPE_CANT, 0);
}

// ---- Notifications and freeing.

void forget_clients(t_docwindow *x)
{
    // Detaches the window from what it was attached to, so that no notification arrives for a
    // window that is gone. The fields are not cleared here; that is left to the caller.
    if (x->d_patcher)
        object_detach_byptr(x, x->d_patcher);
    if (x->d_view)
        object_detach_byptr(x, x->d_view);
    if (x->d_searchbox)
        object_detach_byptr(x, x->d_searchbox);
}

t_err docwindow_notify(t_docwindow *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg == sym("free") && sender == x->d_view && x->d_view) {
        // The view goes before its patcher: its place is kept while it is there.
        docwindow_updatestyle(x);
        object_detach_byptr(x, x->d_view);
        // From here docwindow_resize and docwindow_updatestyle return early, so the rectangle just
        // saved stays as the view's last one.
        x->d_view = nullptr;
    } else if (msg == sym("free") && sender == x->d_patcher) {
        // Its view is still there as the patcher starts to go.
        docwindow_updatestyle(x);
        forget_clients(x);
        // Cleared before object_free, because docwindow_free frees whatever patcher it still finds
        // and this one is already being freed. The null view likewise keeps its
        // docwindow_updatestyle from reading a view that is going. Nothing may touch x after
        // object_free.
        x->d_patcher = nullptr;
        x->d_view = nullptr;
        x->d_webbox = x->d_searchbox = nullptr;
        object_free(x);
    } else if (msg == sym("attr_modified") && sender == x->d_view && attr_name(data) == sym("rect")) {
        // Kept as it changes: a closed window may only hide, and the
        // preferences are written at quit whether or not it went first.
        docwindow_resize(x);
        docwindow_updatestyle(x);
    } else if (msg == sym("searchtext") && sender == x->d_searchbox) {
        // What data holds depends on the message: the attribute for "attr_modified", the typed
        // text for "searchtext". Empty text starts no search.
        auto *text = (t_symbol *)data;
        if (text && *text->s_name)
            docwindow_generate_result_page(x, text);
    }
    return 0;
}

// Reached in two ways: the window is freed directly and takes its patcher with it, or the patcher
// went first and docwindow_notify has already cleared the fields. It also runs on a window whose
// patcher could not be made, so each pointer may be null.
void docwindow_free(t_docwindow *x)
{
    docwindow_updatestyle(x);
    if (x == s_current)
        s_current = nullptr;
    forget_clients(x);
    // The window is detached by now, so freeing the patcher does not send "free" back to
    // docwindow_notify, which would free the window a second time.
    if (t_object *p = x->d_patcher) {
        x->d_patcher = nullptr;
        object_free(p);
    }
}

void *docwindow_new_message(t_symbol *, long ac, t_atom *av)
{
    // Missing arguments become empty names and 0: docwindow_new reads an empty style as "document"
    // and 0 as leave to reuse the current window.
    t_symbol *name = ac > 0 ? atom_getsym(av) : sym("");
    t_symbol *style = ac > 1 ? atom_getsym(av + 1) : sym("");
    long newwindow = ac > 2 ? (long)atom_getlong(av + 2) : 0;
    return docwindow_new(name, style, newwindow);
}

} // namespace

// ---- What the other files of the window use.

void docwindow_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("docwindow", (method)docwindow_new_message, (method)docwindow_free, sizeof(t_docwindow),
                           nullptr, ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)docwindow_notify, "notify", ATOMTYPE_CANT, 0);
    class_addattr(c, (t_object *)attribute_new("dirty", sym("char"), 0, (method)attr_getdirty, (method)attr_setdirty));
    add_commands(c);
    class_register(sym("nobox"), c);
    s_class = c;
    // The results are dropped; the calls only enter the names in the symbol table.
    for (const char *name : {"document", "toc", "tutorial", "reference", "search", "free", "searchtext"})
        sym(name);
    define_preferences();
    docwindow_buildrelated_all();
    // The documentation's pages take their styles from the files beside them.
    short docs = 0;
    if (path_sysnameinpath("docs", &docs) == 0) {
        std::string folder = docwindow_systempath(docs, "");
        if (!folder.empty())
            zunweb_trustfolder(folder.c_str());
    }
}

t_docwindow *docwindow_current(void)
{
    return s_current;
}

t_symbol *docwindow_seturl(t_docwindow *x, t_symbol *name)
{
    t_symbol *url = nullptr;
    // The mark may stand anywhere in the text, and such a text is used without checking that the
    // page exists.
    if (name && strstr(name->s_name, "://")) {
        url = name;
    } else if (name && *name->s_name) {
        char file[MAX_PATH_CHARS];
        // Worked on in a copy, as the lookup takes a writable buffer and the symbol's own text is
        // shared. strncpy leaves no terminator when the name fills the buffer, so the last byte is
        // set by hand.
        strncpy(file, name->s_name, sizeof file - 1);
        file[sizeof file - 1] = 0;
        short path = 0;
        t_fourcc type = 0;
        // The address has three times the room of a path because a percent-encoded byte takes
        // three characters: a space becomes %20.
        char absolute[MAX_PATH_CHARS] = "", address[MAX_PATH_CHARS * 3] = "";
        // Each step needs the one before: the lookup fills path, which gives the absolute name,
        // which gives the address. The first failure stops the chain and leads to the console
        // line.
        if (locatefile_extended(file, &path, &type, nullptr, 0) == 0 &&
            path_topathname(path, file, absolute) == 0 && path_tourl(absolute, address) == 0)
            url = sym(address);
        else
            // A page that cannot be found is a blank page, said once.
            zun::error("docwindow: %s: no such documentation page on the search path", name->s_name);
    }
    // x may be null, which only resolves the name and records nothing.
    if (x)
        x->d_url = url ? url : sym("");
    // Not null even on failure: an empty name or a page that was not found gives the empty symbol.
    return url ? url : sym("");
}

t_docwindow *docwindow_new(t_symbol *name, t_symbol *style, long newwindow)
{
    if (!style || !*style->s_name)
        style = sym("document");
    if (!newwindow && s_current) {
        t_docwindow *x = s_current;
        // Saved before d_style changes, or the rectangle would be stored under the new style. The
        // window itself stays where it is; a style's rectangle is applied only when make_patcher
        // builds a window.
        docwindow_updatestyle(x);
        x->d_style = style;
        if (x->d_patcher)
            object_method(x->d_patcher, sym("vis"));
        show(x, docwindow_seturl(x, name));
        return x;
    }
    auto *x = (t_docwindow *)object_alloc(s_class);
    if (!x)
        return nullptr;
    // Cleared before anything can fail, because docwindow_free looks at these fields, and it runs
    // on this object if make_patcher gives nothing.
    x->d_patcher = x->d_view = x->d_webbox = x->d_searchbox = nullptr;
    x->d_url = sym("");
    x->d_style = style;
    x->d_patcher = make_patcher(x);
    if (!x->d_patcher) {
        object_free(x);
        return nullptr;
    }
    object_method(x->d_patcher, sym("vis"));
    make_boxes(x, name);
    x->d_view = jpatcher_get_firstview((t_jpatcher *)x->d_patcher);
    if (x->d_view) {
        // Attaching brings the view's "rect" changes and its "free" to docwindow_notify. As the
        // view's owner, the window is the one that answers for "dirty".
        object_attach_byptr(x, x->d_view);
        object_attr_setobj(x->d_view, sym("owner"), (t_object *)x);
    }
    // A window asked for with newwindow stays out of s_current, so later pages do not replace its
    // content.
    if (!newwindow)
        s_current = x;
    return x;
}

void docwindow_resize(t_docwindow *x)
{
    if (!x->d_view)
        return;
    t_rect r{};
    patcherview_get_rect(x->d_view, &r);
    x->d_rect = r;
    // The web box takes all that is left under the search strip: a view of 640 by 480 gives it 0,
    // 24, 640, 456.
    t_rect web = {0, k_searchheight, r.width, r.height - k_searchheight};
    t_rect search = {0, 0, r.width, k_searchheight};
    if (x->d_webbox)
        jbox_set_rect_for_view((t_jbox *)x->d_webbox, x->d_view, &web);
    if (x->d_searchbox)
        jbox_set_rect_for_view((t_jbox *)x->d_searchbox, x->d_view, &search);
}

void docwindow_updatestyle(t_docwindow *x)
{
    // The four named styles keep their own rectangles; any other saves the search style's.
    bool named = false;
    for (Style &s : s_styles)
        if (x->d_style && !strcmp(x->d_style->s_name, s.name))
            named = true;
    // The window's own d_style is rewritten, not just the choice of rectangle, and this happens
    // even without a view. A window with an unlisted style thus opens at the document style's
    // rectangle, through style_of, but is saved as "search".
    if (!named)
        x->d_style = sym("search");
    Style &s = style_of(x->d_style);
    if (!x->d_view)
        return;
    double r[4];
    // Anything short of four values leaves the style's rectangle unchanged.
    if (object_attr_getdouble_array(x->d_view, sym("rect"), 4, r) != 4)
        return;
    for (int i = 0; i < 4; i++)
        s.rect[i] = (float)r[i];
}

// Maps a local page to the site by keeping the path after the "docs" folder and replacing its
// double ending. For /a/docs/ref/name.kind.xml the kept part is /ref/name.kind.xml, which is cut
// at ".xml" to /ref/name.kind, then at the last dot to /ref/name, and ends as
// /docs/zun5/ref/name.html on the host.
std::string docwindow_weburl(const char *url, const char *host)
{
    if (!url || !host || !*host)
        return {};
    const char *file = strstr(url, "file://");
    const char *docs = file ? strstr(file, "docs") : nullptr;
    const char *slash = docs ? strchr(docs, '/') : nullptr;
    if (!slash)
        return {};
    std::string rest = std::string("http://") + host + "/docs/zun5" + slash;
    size_t xml = rest.find(".xml");
    if (xml == std::string::npos)
        return {};
    // Cutting here also drops whatever follows the ending, such as a "#section".
    rest.resize(xml);
    size_t dot = rest.rfind('.');
    // The dot must belong to the file name. For /ref/name.xml only /ref/name is left, and the last
    // dot found, if any, lies before the last slash, in a folder or the host, so there is no
    // online page.
    if (dot == std::string::npos || dot < rest.rfind('/'))
        return {};
    rest.resize(dot);
    return rest + ".html";
}

void docwindow_showdoc(t_symbol *name, t_symbol *style, long newwindow)
{
    // The window is not handed back; docwindow_current gives it unless newwindow was set.
    docwindow_new(name, style, newwindow);
}

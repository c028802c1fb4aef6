// The About box: the class "sysabout", whose one instance holds the About
// patcher, a locked window of fixed size centred on the first display with
// the version text in a comment under the about picture. The instance hears
// its patcher's "free" and forgets it, so the next "about" makes it again.
#include "core/shell/about/sysabout.h"

#include <cstdio>
#include <string>

#include "core/files/paths/path.h"
#include "core/files/paths/zunversion.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/object_call.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/input/jmouse.h"

namespace {

// Keeps one instance that owns one patcher, and shows it on request. sysabout_show makes the
// class, the instance and the patcher as far as they are lacking, then brings the window up. The
// patcher can go first, in which case sysabout_notify clears the pointer and the next show builds
// a new one, or the instance can go first and take the patcher with it. The picture box in
// sysabout_makepatcher repeats this width and height as text, so the two must change together.
constexpr double k_width = 570, k_height = 486;

struct t_sysabout {
    t_object a_ob;
    t_object *a_patcher;   // the About patcher, or null
};

t_class *s_class = nullptr;
t_sysabout *s_instance = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// "Version X" from the information dictionary's short version, or empty.
std::string version_text()
{
    char folder[MAX_PATH_CHARS] = "", native[MAX_PATH_CHARS] = "", version[256] = "";
    short contents = path_contentspath();
    // The tests run in order because each uses the result of the one before: the folder's number,
    // its path name, then the slash-style name that the file is opened by. A failure gives empty
    // text, and the box is still built without a version.
    if (!contents || path_topathname(contents, "", folder) != 0 ||
        path_nameconform(folder, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        return "";
    std::string plist = std::string(native) + "/Info.plist";
    if (plist_getstring(plist.c_str(), "CFBundleShortVersionString", version, sizeof version) != 0)
        return "";
    return std::string("Version ") + version;
}

void send_window(t_object *patcher, const char *word, const char *arg)
{
    t_atom av[2];
    atom_setsym(av, sym(word));
    if (arg)
        atom_setsym(av + 1, sym(arg));
    // The count follows arg, so the second atom, left unset for a lone word such as "exec", is not
    // read.
    object_method_typed(patcher, sym("window"), arg ? 2 : 1, av, nullptr);
}

t_object *sysabout_makepatcher(t_sysabout *x)
{
    t_rect area, r;
    jmonitor_getdisplayrect(1, 0, &area);
    sysabout_rect(&area, &r);
    t_dictionary *d = dictionary_sprintf(
        "@defrect %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 @toolbarid \"\"", r.x, r.y, r.width, r.height);
    if (!d)
        return nullptr;
    t_atom arg;
    atom_setobj(&arg, d);
    auto *p = (t_object *)object_new_typed(sym("nobox"), sym("jpatcher"), 1, &arg);
    // The dictionary only carries the creation attributes. It is freed before the null test so
    // that a failed creation releases it too.
    object_free(d);
    if (!p)
        return nullptr;
    object_attr_setlong(p, sym("locked"), 1);
    object_attr_setsym(p, sym("title"), sym(" "));
    object_attr_setlong(p, sym("noedit"), 1);
    send_window(p, "flags", "nozoom");
    send_window(p, "flags", "nominimize");
    send_window(p, "flags", "nogrow");
    send_window(p, "exec", nullptr);
    // Registered, so that the instance hears the patcher's "free".
    if (object_attach_byptr(x, p) != 0)
        object_attach_byptr_register(x, p, sym("nobox"));
    std::string version = version_text();
    newobject_sprintf(p,
                      "@zunclass comment @patching_position 5 5 @fixwidth 1 @text \"%s\" @fontname Arial "
                      "@fontsize 11.6 @textcolor .8 .8 .8 1. @bgcolor 1. 1. 1. 0.",
                      version.c_str());
    newobject_sprintf(p, "@zunclass fpic @patching_rect 0. 0. 570. 486. @pic zun5about.png @autofit 1");
    // The boxes just added leave the patcher changed: marked saved, its
    // window closes without asking whether to save the About box.
    object_method(p, sym("clean"));
    return p;
}

void sysabout_free(t_sysabout *x)
{
    // Detaching comes before freeing, so that this instance is not told of the "free" of a patcher
    // it is itself disposing of.
    if (x->a_patcher) {
        object_detach_byptr(x, x->a_patcher);
        object_free(x->a_patcher);
    }
    x->a_patcher = nullptr;
    if (s_instance == x)
        s_instance = nullptr;
}

t_err sysabout_notify(t_sysabout *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    // The sender is compared as well, so the "free" of another object leaves the pointer alone.
    // The patcher is already being freed here and must not be freed again.
    if (msg == sym("free") && sender == x->a_patcher)
        x->a_patcher = nullptr;
    return 0;
}

long sysabout_updatecommand(t_sysabout *x, t_symbol *command, long *enabled)
{
    // The flag is set to 1 in all cases; the answer for the particular command is the return
    // value.
    if (enabled)
        *enabled = 1;
    return object_commandenabled((t_object *)x, command);
}

void sysabout_initclass(void)
{
    if (s_class)
        return;
    // No constructor is given: the instance is allocated directly in sysabout_new, which therefore
    // needs s_class set first.
    t_class *c = class_new("sysabout", nullptr, (method)sysabout_free, sizeof(t_sysabout), nullptr, 0);
    class_addmethod(c, (method)sysabout_notify, "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)sysabout_updatecommand, "updatecommand", ATOMTYPE_CANT, 0);
    class_register(sym("nobox"), c);
    s_class = c;
}

t_sysabout *sysabout_new(void)
{
    auto *x = (t_sysabout *)object_alloc(s_class);
    if (!x)
        return nullptr;
    // Recorded before the patcher is made, and kept even if that fails, so a later show reuses
    // this instance and only retries the patcher.
    s_instance = x;
    x->a_patcher = sysabout_makepatcher(x);
    return x;
}

} // namespace

// Centres by taking half the box from the middle of the area: for 1920 by 1080 at 0, 0 the corner
// is 960 - 285 = 675 and 540 - 243 = 297. The size is not reduced for a small area, so a height of
// 480 gives y = -3. With a null argument, out is left untouched.
void sysabout_rect(const t_rect *area, t_rect *out)
{
    if (!area || !out)
        return;
    *out = {area->x + area->width * 0.5 - k_width / 2, area->y + area->height * 0.5 - k_height / 2, k_width,
            k_height};
}

void sysabout_show(void)
{
    sysabout_initclass();
    if (!s_instance && !sysabout_new())
        return;
    t_sysabout *x = s_instance;
    // Reached with a null patcher after its window was closed and it was freed, or when the
    // attempt in sysabout_new has just failed, which is then repeated once.
    if (!x->a_patcher)
        x->a_patcher = sysabout_makepatcher(x);
    if (!x->a_patcher)
        return;
    object_method(x->a_patcher, sym("vis"));
    // The view is looked up after "vis", and without one the owner is simply not set.
    if (t_object *view = jpatcher_get_firstview((t_jpatcher *)x->a_patcher))
        object_attr_setobj(view, sym("owner"), (t_object *)x);
}

void sysabout_post(void)
{
}

t_object *sysabout_patcher(void)
{
    // Null both before the first show and after the patcher was freed, so callers should not keep
    // the pointer.
    return s_instance ? s_instance->a_patcher : nullptr;
}

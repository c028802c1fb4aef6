// The "Web Page" window: a locked patcher holding one web view box that
// fills it, opened by the zun object's "openweb" for an address or file.
// Its view's owner says it holds nothing of the user's to save, so that
// closing it asks nothing however its page and size changed.
#include "jpatcherlib/web/box/jweb_runtime.h"

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_build.h"

namespace {

// Builds a patcher and its web view box from dictionaries, shows it, and gives its first view an
// owner object that reports itself as not dirty. The order in jweb_openweb matters: the box gets
// its address before the window is shown, and the owner is attached afterwards, when there is a
// view to own. The owner then lives on its own and frees itself when the view sends "free".
struct WebWindow {
    t_object ob;
    t_object *view;
};

t_class *s_owner_class = nullptr;

t_err owner_getdirty(WebWindow *, void *, long *ac, t_atom **av)
{
    char alloc = 0;
    // Provides room for the answer, in the caller's atoms or newly allocated ones; a failure is
    // passed back as an error.
    if (atom_alloc(ac, av, &alloc))
        return -1;
    atom_setlong(*av, 0);
    return 0;
}

// Accepts and drops any value, so the getter's 0 holds whatever happens in the window.
t_err owner_setdirty(WebWindow *, void *, long, t_atom *)
{
    return 0;
}

// The owner goes with its view.
t_err owner_notify(WebWindow *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg == gensym("free") && sender == x->view) {
        // Detached before it is freed, so the view's notifications can't reach an owner that is
        // gone.
        object_detach_byptr(x, x->view);
        x->view = nullptr;
        object_free(x);
    }
    return 0;
}

void own_view(t_object *view)
{
    if (!view)
        return;
    // The class is registered with the first window and reused for later ones.
    if (!s_owner_class) {
        t_class *c = class_new("jwebwindow", nullptr, nullptr, sizeof(WebWindow), nullptr, 0);
        class_addmethod(c, (method)owner_notify, "notify", ATOMTYPE_CANT, 0);
        class_addattr(c, (t_object *)attribute_new("dirty", gensym("char"), 0, (method)owner_getdirty,
                                                   (method)owner_setdirty));
        class_register(gensym("nobox"), c);
        s_owner_class = c;
    }
    auto *x = (WebWindow *)object_alloc(s_owner_class);
    if (!x)
        return;
    x->view = view;
    // No other pointer to the owner is kept here, so this attachment is what lets it hear of the
    // view's end and free itself.
    object_attach_byptr(x, view);
    object_attr_setobj(view, gensym("owner"), (t_object *)x);
}

void append_rect(t_dictionary *d, const char *key, double x, double y, double w, double h)
{
    t_atom r[4];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, w);
    atom_setfloat(r + 3, h);
    dictionary_appendatoms(d, gensym(key), 4, r);
}

} // namespace

t_object *jweb_openweb(t_symbol *url)
{
    // From values: the address is never parsed as text of the patcher.
    t_dictionary *d = dictionary_new();
    append_rect(d, "defrect", 50, 50, 600, 700);
    dictionary_appendsym(d, gensym("title"), gensym("Web Page"));
    t_atom white[4];
    for (int i = 0; i < 4; i++)
        atom_setfloat(white + i, 1);
    dictionary_appendatoms(d, gensym("bgcolor"), 4, white);
    dictionary_appendlong(d, gensym("presentation"), 0);
    t_atom arg;
    atom_setobj(&arg, d);
    auto *patcher = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &arg);
    // The patcher has been built by now, or has failed; either way the dictionary is released
    // before the result is tested.
    object_free(d);
    if (!patcher)
        return nullptr;
    object_attr_setlong(patcher, gensym("locked"), 1);
    t_dictionary *box = dictionary_new();
    dictionary_appendsym(box, gensym("zunclass"), gensym("jweb"));
    // The same 600 by 700 as the window's "defrect", placed at the origin, so the box fills the
    // window.
    append_rect(box, "patching_rect", 0, 0, 600, 700);
    dictionary_appendlong(box, gensym("scrollbars"), 1);
    dictionary_appendlong(box, gensym("autosize"), 1);
    t_dictionary *outer = dictionary_new();
    dictionary_appenddictionary(outer, gensym("box"), (t_object *)box);
    t_atom rv;
    atom_setobj(&arg, outer);
    // Set to null beforehand, so that a box that could not be made is recognised below.
    atom_setobj(&rv, nullptr);
    jpatcher_newobject((t_jpatcher *)patcher, nullptr, 1, &arg, &rv);
    // Frees the inner dictionary too, which the outer one took over when it was appended.
    object_free(outer);
    // The address goes in before "vis", while the box has no view, so it is kept as pending and
    // loaded shortly after the view appears.
    if (auto *web = (t_object *)atom_getobj(&rv); web && url)
        object_attr_setsym(web, gensym("url"), url);
    object_method(patcher, gensym("vis"));
    own_view(jpatcher_get_firstview((t_jpatcher *)patcher));
    return patcher;
}

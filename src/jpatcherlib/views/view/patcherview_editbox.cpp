// The patcher view's edit-box messages, handed to its editing component, and
// "objectpalette", which the editing component sends for a double click on
// the empty canvas of an unlocked view: an empty object box is made there
// through the patcher's edit controller and opened for editing.
#include "jpatcherlib/views/view/patcherview_internal.h"

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"

namespace {

// The box an atom names in the view's patcher: a box id, or a box of that
// patcher as an object; else null.
t_jbox *box_of(t_patcherview *x, const t_atom *a)
{
    if (!x->patcher || !a)
        return nullptr;
    if (atom_gettype(a) == ATOMTYPE_SYMBOL)
        return jpatcher_getboxfromid(x->patcher, atom_getsym(a));
    if (atom_gettype(a) != ATOMTYPE_OBJECT)
        return nullptr;
    // Only a box of this patcher (or the object it holds) is taken.
    auto *o = (t_object *)atom_getobj(a);
    for (t_jbox *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b))
        if ((t_object *)b == o || jbox_get_object(b) == o)
            return b;
    return nullptr;
}

// The size of a new object box: the class's default width and the height
// of one line of text in the default font, which its text field refits.
constexpr double k_newbox_width = 100;
constexpr double k_newbox_height = 22;

} // namespace

void patcherview_begineditbox(t_patcherview *x, long ac, t_atom *av)
{
    t_jbox *box = ac > 0 ? box_of(x, av) : nullptr;
    if (x->component && box && !msg_debug_intraceloop())
        x->component->beginEditBox(box, nullptr);
}

void patcherview_endeditbox(t_patcherview *x)
{
    if (x->component)
        x->component->endEditBox();
}

// The atoms are the start and the end of the range; an end before 0
// selects to the end of the text.
void patcherview_seteditboxhighlightedregion(t_patcherview *x, long ac, t_atom *av)
{
    if (!x->component || ac < 2 || !av)
        return;
    long start = (long)atom_getlong(av), end = (long)atom_getlong(av + 1);
    x->component->setEditBoxHighlightedRegion(start, end < 0 ? -1 : end - start);
}

void patcherview_seteditboxcaretposition(t_patcherview *x, long ac, t_atom *av)
{
    if (x->component && ac >= 1 && av)
        x->component->setEditBoxCaretPosition((long)atom_getlong(av));
}

void patcherview_insertboxtext(t_patcherview *x, t_object *box, const char *text)
{
    t_atom a;
    atom_setobj(&a, box);
    if (t_jbox *b = x->component ? box_of(x, &a) : nullptr)
        x->component->beginEditBox(b, text);
}

void patcherview_objectpalette(t_patcherview *x, t_symbol *, long ac, t_atom *av)
{
    auto *controller = x->patcher ? (t_jpatchercontroller *)jpatcher_get_controller(x->patcher) : nullptr;
    if (!controller || !x->component || x->component->getLocked() || ac < 2 || !av)
        return;
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    t_atom rect[4];
    atom_setfloat(rect, atom_getfloat(av));
    atom_setfloat(rect + 1, atom_getfloat(av + 1));
    atom_setfloat(rect + 2, k_newbox_width);
    atom_setfloat(rect + 3, k_newbox_height);
    dictionary_appendsym(d, gensym("zunclass"), gensym("newobj"));
    dictionary_appendstring(d, gensym("text"), "");
    dictionary_appendatoms(d, gensym("patching_rect"), 4, rect);
    // The controller asks this view to edit the box it makes.
    jpatchercontroller_setpatcherview(controller, (t_object *)x);
    jpatchercontroller_setautoeditnextbox(controller);
    jpatchercontroller_createobject(controller, d, JPC_NEWOBJ_FRONT | JPC_NEWOBJ_SELECT);
    jpatchercontroller_setpatcherview(controller, nullptr);
}

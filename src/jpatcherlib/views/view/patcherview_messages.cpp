// The patcher view's message table, in registration order, and the small
// messages it answers itself: the components and windows it is asked for,
// the subpatcher it shows, command enablement, the look and feel passed to
// its owner, and the prototype and context-item messages it accepts and
// does nothing with. The other handlers live with their families.
#include "jpatcherlib/views/view/patcherview_internal.h"

#include <iterator>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object_call.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/colourpicker/PatcherColourPopup.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/frame/PatcherFrameComponent.h"

namespace {

BoxComponent *component_of(t_patcherview *x, t_object *box)
{
    return x->component && box ? x->component->boxComponentFromBox((t_jbox *)box) : nullptr;
}

// ---- Components and windows.

void patchercomponent(t_patcherview *x, juce::Component **out)
{
    if (out)
        *out = x->component;
}

void patchercontentcomponent(t_patcherview *x, juce::Component **out)
{
    if (out)
        *out = x->component ? x->component->getPatcherContentComponent() : nullptr;
}

// Also the answer: the patcher's view counts ask this way.
t_object *getholder(t_patcherview *x, t_object **out)
{
    if (out)
        *out = x->holder;
    return x->holder;
}

// The owner's component when it has one to give; else the frame, or the
// editing component without a frame.
void getcomponent(t_patcherview *x, juce::Component **out)
{
    if (!out)
        return;
    if (x->owner && zgetfn(x->owner, gensym("getcomponent"))) {
        object_method(x->owner, gensym("getcomponent"), out);
        return;
    }
    *out = x->frame ? (juce::Component *)x->frame : x->component;
}

// Also the answer: the patcher's window views are counted this way.
juce::Component *getframecomponent(t_patcherview *x, juce::Component **out)
{
    if (out)
        *out = x->frame;
    return x->frame;
}

void nativewindow(t_patcherview *x, void **out)
{
    if (!out)
        return;
    *out = nullptr;
    if (x->holder && zgetfn(x->holder, gensym("getsyswind")))
        *out = object_method(x->holder, gensym("getsyswind"));
    if (!*out && x->component)
        if (juce::ComponentPeer *peer = x->component->getPeer())
            *out = peer->getNativeHandle();
}

void boxcomponent(t_patcherview *x, t_object *box, juce::Component **out)
{
    if (out)
        *out = component_of(x, box);
}

// The box's component takes the component (owned from now on; null only
// removes the one it hosted); a box this view does not show hands nothing
// over, so the component is deleted at once rather than lost.
void setcontainedcomponent(t_patcherview *x, t_object *box, juce::Component *c)
{
    if (BoxComponent *bc = component_of(x, box))
        bc->setContainedComponent(c);
    else
        delete c;
}

void getcontainedcomponent(t_patcherview *x, t_object *box, juce::Component **out)
{
    if (!out)
        return;
    BoxComponent *bc = component_of(x, box);
    *out = bc ? bc->getContainedComponent() : nullptr;
}

t_object *getwind(t_patcherview *x, t_object **out)
{
    t_object *wind = x->holder && zgetfn(x->holder, gensym("getwind"))
                         ? (t_object *)object_method(x->holder, gensym("getwind"))
                         : nullptr;
    if (out)
        *out = wind;
    return wind;
}

// ---- The patcher, commands and the look.

// The view shows one patcher: its only subpatcher, at index 0.
void *subpatcher(t_patcherview *x, long index, void *)
{
    return index == 0 ? (void *)x->patcher : nullptr;
}

// The owner decides first when it sets the handled flag; else the
// command's enabler, 0 for a command without one.
long updatecommand(t_patcherview *x, t_symbol *name, long *handled)
{
    if (handled)
        *handled = 1;
    if (x->owner && zgetfn(x->owner, gensym("updatecommand"))) {
        long owner_handled = 0;
        long answer = (long)(t_ptr_int)object_method(x->owner, gensym("updatecommand"), name, &owner_handled);
        if (owner_handled)
            return answer;
    }
    return object_commandenabled((t_object *)x, name);
}

// The colour command: the colour picker over the selected cords and boxes.
// It opens from the toolkit's own loop, so that clocks and the redraws of
// the boxes it colours go on while it is up, whoever sent the message.
void color(t_patcherview *x, t_symbol *, long, t_atom *)
{
    juce::Component::SafePointer<PatcherComponent> editor(x->component);
    juce::MessageManager::callAsync([editor] {
        if (editor)
            patchercolourpopup_run_selection(editor.getComponent());
    });
}

void updatelookandfeel(t_patcherview *x)
{
    if (x->owner && zgetfn(x->owner, gensym("updatelookandfeel")))
        object_method(x->owner, gensym("updatelookandfeel"), x);
}

// Box prototypes and context items are offered by other kinds of views; a
// patcher view accepts the messages and does nothing.
void *does_nothing(t_patcherview *)
{
    return nullptr;
}

constexpr long k_code = ATOMTYPE_CANT;
constexpr long k_atoms = ATOMTYPE_GIMME;
// The editing commands, registered with their enablers.
constexpr long k_command = ATOMTYPE_GIMMEBACK;

const t_patcherview_message k_messages[] = {
    {"gettypelist", (method)patcherview_gettypelist, k_code},
    {"getdefext", (method)patcherview_getdefext, k_code},
    {"getdeftype", (method)patcherview_getdeftype, k_code},
    {"notify", (method)patcherview_notify, k_code},
    {"refcountoverride", (method)patcherview_refcountoverride, k_code},
    {"okclose", (method)patcherview_okclose, k_code},
    {"forbidclose", (method)patcherview_forbidclose, k_code},
    {"close", (method)patcherview_close, k_code},
    {"hidewindow", (method)patcherview_hidewindow, k_code},
    {"activate", (method)patcherview_activate, k_code},
    {"invalidatetoolbar", (method)patcherview_invalidatetoolbar, k_code},
    {"vis", (method)patcherview_vis, k_code},
    {"makevisible", (method)patcherview_makevisible, k_code},
    {"makefrontmost", (method)patcherview_vis, k_code},
    {"invis", (method)patcherview_invis, k_code},
    {"moveifoffdisplay", (method)patcherview_moveifoffdisplay, k_code},
    {"getimage", (method)patcherview_getimage, k_code},
    {"getzoomedimage", (method)patcherview_getzoomedimage, k_code},
    {"getboximage", (method)patcherview_getboximage, k_code},
    {"addmouselistener", (method)patcherview_addmouselistener, k_code},
    {"removemouselistener", (method)patcherview_removemouselistener, k_code},
    {"patchernotify", (method)patcherview_patchernotify, k_atoms},
    {"linenotify", (method)patcherview_linenotify, k_atoms},
    {"boxnotify", (method)patcherview_boxnotify, k_atoms},
    {"screentocanvas", (method)patcherview_screentocanvas, k_code},
    {"canvastoscreen", (method)patcherview_canvastoscreen, k_code},
    {"saveboxprototype", (method)does_nothing, k_code},
    {"listprototypes", (method)does_nothing, k_code},
    {"listboxprototype", (method)does_nothing, k_code},
    {"applyboxprototype", (method)does_nothing, k_code},
    {"rawsave", (method)patcherview_rawsave, k_code},
    {"saveto", (method)patcherview_saveto, k_code},
    {"listboxcontextitems", (method)does_nothing, k_code},
    {"boxcontextitems", (method)does_nothing, k_code},
    {"insertboxtext", (method)patcherview_insertboxtext, k_code},
    {"subpatcher", (method)subpatcher, k_code},
    {"cut", (method)patcherview_command, k_command},
    {"copy", (method)patcherview_command, k_command},
    {"copycompressed", (method)patcherview_command, k_command},
    {"paste", (method)patcherview_command, k_command},
    {"clr", (method)patcherview_command, k_command},
    {"dup", (method)patcherview_command, k_command},
    {"begineditbox", (method)patcherview_begineditbox, k_code},
    {"endeditbox", (method)patcherview_endeditbox, k_code},
    {"seteditboxhighlightedregion", (method)patcherview_seteditboxhighlightedregion, k_code},
    {"seteditboxcaretposition", (method)patcherview_seteditboxcaretposition, k_code},
    {"patchercomponent", (method)patchercomponent, k_code},
    {"patchercontentcomponent", (method)patchercontentcomponent, k_code},
    {"getholder", (method)getholder, k_code},
    {"getcomponent", (method)getcomponent, k_code},
    {"getframecomponent", (method)getframecomponent, k_code},
    {"nativewindow", (method)nativewindow, k_code},
    {"boxcomponent", (method)boxcomponent, k_code},
    {"setcontainedcomponent", (method)setcontainedcomponent, k_code},
    {"getcontainedcomponent", (method)getcontainedcomponent, k_code},
    {"getvisiblecanvasrect", (method)patcherview_getvisiblecanvasrect, k_code},
    {"dragactive", (method)patcherview_dragactive, k_code},
    {"scrollto", (method)patcherview_scrollto, k_code},
    {"scrollviewtoshow", (method)patcherview_scrollviewtoshow, k_code},
    {"scrollselectedobjectsintoview", (method)patcherview_scrollselectedobjectsintoview, k_code},
    {"tinge", (method)patcherview_tinge, k_code},
    {"fadetinge", (method)patcherview_fadetinge, k_code},
    {"resizenotify", (method)patcherview_resizenotify, k_code},
    {"visiblecanvasrectnotify", (method)patcherview_visiblecanvasrectnotify, k_code},
    {"updatecommand", (method)updatecommand, k_code},
    {"command", (method)patcherview_anything, k_atoms},
    {"anything", (method)patcherview_anything, k_atoms},
    {"savewindow", (method)patcherview_savewindow, k_code},
    {"window", (method)patcherview_window, k_code},
    {"fullscreen", (method)patcherview_fullscreen, k_code},
    {"topmost", (method)patcherview_topmost, k_code},
    {"extension", (method)patcherview_extension, k_code},
    {"getwind", (method)getwind, k_code},
    {"ownerdrawsresizer", (method)patcherview_ownerdrawsresizer, k_code},
    {"getsyswind", (method)patcherview_getsyswind, k_code},
    {"recreate_vis", (method)patcherview_recreate_vis, k_code},
    {"recreate_invis", (method)patcherview_recreate_invis, k_code},
    {"atbclick", (method)patcherview_atbclick, k_code},
    {"invalidateboxlayer", (method)patcherview_invalidateboxlayer, k_code},
    {"removeboxlayer", (method)patcherview_removeboxlayer, k_code},
    {"getboxlayer", (method)patcherview_getboxlayer, k_code},
    {"invalidateallboxlayers", (method)patcherview_invalidateallboxlayers, k_code},
    {"findreturnkeypressed", (method)patcherview_findreturnkeypressed, k_code},
    {"updatelookandfeel", (method)updatelookandfeel, k_code},
    {"wclose", (method)patcherview_wclose, k_code},
    {"disableui", (method)patcherview_disableui, k_code},
    {"select", (method)patcherview_select, k_code},
    {"isinterestedinfiledrag", (method)patcherview_isinterestedinfiledrag, k_code},
    {"dragenter", (method)patcherview_dragenter, k_code},
    {"dragmove", (method)patcherview_dragmove, k_code},
    {"dragexit", (method)patcherview_dragexit, k_code},
    {"dropfiles", (method)patcherview_dropfiles, k_code},
    {"objectpalette", (method)patcherview_objectpalette, k_atoms},
    // The rectangle's accessors as messages, for objects that embed a view
    // and ask it as they would ask an owner.
    {"getrect", (method)patcherview_rect_get, k_code},
    {"setrect", (method)patcherview_rect_set, k_code},
    // Asked by the zun object's "exportimage".
    {"doexportimage", (method)patcherview_doexportimage, k_atoms},
    // The colour command, by message only: no key, menu item or command names it.
    {"color", (method)color, k_atoms},
};

} // namespace

std::span<const t_patcherview_message> patcherview_messages(void)
{
    return k_messages;
}

void patcherview_addmessages(t_class *c)
{
    for (const t_patcherview_message &m : k_messages)
        if (m.type == k_command)
            patcherview_addcommand_named(c, m.name);
        else
            class_addmethod(c, m.fn, m.name, m.type, 0);
    patcherview_addundocommands(c);
    // The patcher passes its "window" on as a typed message.
    class_addtypedwrapper(c, (method)patcherview_window_typed, "window", ATOMTYPE_GIMME, 0);
}

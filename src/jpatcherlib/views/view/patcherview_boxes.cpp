// What a patcher view offers boxes and other objects: the paint layers of a
// box in this view, the view under a screen point, file drags handed to the
// owner, the view's mouse events passed to listening objects.
#include "jpatcherlib/views/view/patcherview_internal.h"

#include <algorithm>
#include <memory>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/input/jkeys_toolkit.h"

// Passes the editing component's mouse events, in canvas coordinates, to an
// object as the messages "mousemove" … "mousewheel".
class PatcherviewMouseListener : public juce::MouseListener {
public:
    // Construction only stores the two pointers; no event arrives until Initialize() has run.
    PatcherviewMouseListener(t_patcherview *v, t_object *o) : view(v), object(o) {}
    // Reads the component through the view, so the view's memory must outlive its listeners. The
    // component may go first: once the view's pointer to it is null there is nothing left to
    // unregister from.
    ~PatcherviewMouseListener() override
    {
        if (view->component)
            view->component->removeMouseListener(this);
    }
    // The true asks for the events of nested child components too, so moves over a box also arrive
    // here. The component is not tested, so the caller must have made sure that it exists.
    void Initialize() { view->component->addMouseListener(this, true); }
    t_object *getObject() const { return object; }

    void mouseMove(const juce::MouseEvent &e) override { send("mousemove", e); }
    void mouseEnter(const juce::MouseEvent &e) override { send("mouseenter", e); }
    void mouseExit(const juce::MouseEvent &e) override { send("mouseleave", e); }
    void mouseDown(const juce::MouseEvent &e) override { send("mousedown", e); }
    void mouseDrag(const juce::MouseEvent &e) override { send("mousedrag", e); }
    void mouseUp(const juce::MouseEvent &e) override { send("mouseup", e); }
    void mouseDoubleClick(const juce::MouseEvent &e) override { send("mousedoubleclick", e); }
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &w) override
    {
        // The wheel deltas travel as the last two arguments; the other messages carry 0 in both.
        send("mousewheel", e, w.deltaX, w.deltaY);
    }

private:
    using t_mousefn = void (*)(t_object *, t_object *, double, double, long, double, double);

    // Only to an object that still lives: the listener may outlast it.
    void send(const char *message, const juce::MouseEvent &e, double wx = 0, double wy = 0)
    {
        PatcherComponent *pc = view->component;
        if (!pc || !object_isalive(object))
            return;
        // Looked up for each event, so an object may implement just some of the messages and is
        // skipped for the rest.
        method m = zgetfn(object, gensym(message));
        if (!m)
            return;
        // The event may come from a nested child and is then measured from that child's corner. It
        // has to be made relative to the editing component before the canvas conversion, or
        // positions over boxes would be off.
        juce::MouseEvent local = e.getEventRelativeTo(pc);
        double cx = 0, cy = 0;
        pc->componentPositionToCanvas(pc, local.x, local.y, cx, cy);
        ToolkitModifiers mods;
        mods.keys = e.mods;
        long bits = zun_modifiers_from_juce_modifier_keys(mods, 0);
        ((t_mousefn)m)(object, (t_object *)view, cx, cy, bits, wx, wy);
    }

    t_patcherview *view;
    t_object *object;
};

namespace {

// Null without an editing component or a box. The cast is unchecked, so callers must pass a real
// box.
BoxComponent *component_of(t_patcherview *x, t_object *box)
{
    return x->component && box ? x->component->boxComponentFromBox((t_jbox *)box) : nullptr;
}

using t_dragfn = t_ptr_int (*)(t_object *, t_object *, double, double, long, t_atom *);

// The owner's method of the drag message with the same arguments, or 0.
t_ptr_int to_owner(t_patcherview *x, const char *message, t_pt *pt, long count, t_atom *av)
{
    // A missing owner, a missing method and a null point all give 0, which a caller can't tell
    // from an owner that answered 0.
    method m = x->owner ? zgetfn(x->owner, gensym(message)) : nullptr;
    if (!m || !pt)
        return 0;
    return ((t_dragfn)m)(x->owner, (t_object *)x, pt->x, pt->y, count, av);
}

} // namespace

void *patcherview_getboxlayer(t_patcherview *x, t_object *box, t_symbol *name)
{
    BoxComponent *c = component_of(x, box);
    return c ? (void *)c->getLayer(name, true) : nullptr;
}

// Gives -1 when the box has no component in this view, otherwise the component's own result.
t_ptr_int patcherview_invalidateboxlayer(t_patcherview *x, t_object *box, t_symbol *name)
{
    BoxComponent *c = component_of(x, box);
    return c ? c->invalidateLayer(name) : -1;
}

t_ptr_int patcherview_removeboxlayer(t_patcherview *x, t_object *box, t_symbol *name)
{
    BoxComponent *c = component_of(x, box);
    return c ? c->removeLayer(name) : -1;
}

t_ptr_int patcherview_invalidateallboxlayers(t_patcherview *x, t_object *box)
{
    BoxComponent *c = component_of(x, box);
    if (!c)
        return -1;
    c->invalidateAllLayers();
    return 0;
}

t_ptr_int patcherview_isinterestedinfiledrag(t_patcherview *x, t_pt *pt, long count, t_atom *av)
{
    if (!x->owner)
        return 0;
    // The owner's own answer is final, even when it is 0. An owner with "dropfiles" alone counts
    // as interested and gives 1.
    if (zgetfn(x->owner, gensym("isinterestedinfiledrag")))
        return to_owner(x, "isinterestedinfiledrag", pt, count, av);
    return zgetfn(x->owner, gensym("dropfiles")) ? 1 : 0;
}

t_ptr_int patcherview_dragenter(t_patcherview *x, t_pt *pt, long count, t_atom *av)
{
    return to_owner(x, "dragenter", pt, count, av);
}

t_ptr_int patcherview_dragmove(t_patcherview *x, t_pt *pt, long count, t_atom *av)
{
    return to_owner(x, "dragmove", pt, count, av);
}

t_ptr_int patcherview_dragexit(t_patcherview *x, t_pt *pt, long count, t_atom *av)
{
    return to_owner(x, "dragexit", pt, count, av);
}

t_ptr_int patcherview_dropfiles(t_patcherview *x, t_pt *pt, long count, t_atom *av)
{
    return to_owner(x, "dropfiles", pt, count, av);
}

t_ptr_int patcherview_addmouselistener(t_patcherview *x, t_object *o)
{
    if (!x || !x->component || !o)
        return -1;
    // Duplicates are not looked for: an object added twice gets each event twice.
    auto listener = std::make_unique<PatcherviewMouseListener>(x, o);
    listener->Initialize();
    if (!x->mouselisteners)
        x->mouselisteners = new std::vector<PatcherviewMouseListener *>;
    x->mouselisteners->push_back(listener.release());
    return 0;
}

t_ptr_int patcherview_removemouselistener(t_patcherview *x, t_object *o)
{
    if (!x || !o || !x->mouselisteners)
        return -1;
    auto &list = *x->mouselisteners;
    // A partition keeps every pointer intact, so the tail can be deleted. Removing A from [A, B,
    // A] gives [B, A, A] with gone at index 1: both A listeners are deleted and B stays.
    auto gone = std::stable_partition(list.begin(), list.end(),
                                      [o](PatcherviewMouseListener *l) { return l->getObject() != o; });
    if (gone == list.end())
        return -1;
    for (auto it = gone; it != list.end(); ++it)
        delete *it;
    // Erasing drops only the pointers; the listeners themselves were deleted just before.
    list.erase(gone, list.end());
    return 0;
}

void patcherview_freemouselisteners(t_patcherview *x)
{
    if (!x->mouselisteners)
        return;
    for (PatcherviewMouseListener *l : *x->mouselisteners)
        delete l;
    delete x->mouselisteners;
    // Cleared so that a second call does nothing and a later add starts a new list.
    x->mouselisteners = nullptr;
}

t_object *patcherview_findpatcherview(int x, int y)
{
    // Asks for JUCE's message manager without creating one as a side effect.
    if (!juce::MessageManager::getInstanceWithoutCreating())
        return nullptr;
    // Climbs from the component found at the point through its parents, so with nested patchers
    // the innermost view wins.
    for (juce::Component *c = juce::Desktop::getInstance().findComponentAt({x, y}); c; c = c->getParentComponent())
        if (auto *pc = dynamic_cast<PatcherComponent *>(c))
            return pc->getPatcherView();
    return nullptr;
}

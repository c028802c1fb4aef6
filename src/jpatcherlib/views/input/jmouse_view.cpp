// The pointer and cursors in patcher views: moving the pointer to canvas
// and box points, setting cursors on a view or on a box's components, and
// finding the box under the pointer. Views are asked by message
// ("canvastoscreen", "boxcomponent", "patchercontentcomponent"), so a box
// reaches its component in each view that shows it.
#include "jpatcherlib/views/input/jmouse.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/base/console_runtime.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/input/jkeys_toolkit.h"
#include "jpatcherlib/views/view/patcherview_messages_internal.h"

namespace {

bool has_display()
{
    return !console_headless() && juce::MessageManager::getInstanceWithoutCreating() != nullptr;
}

// Makes the visible cursor follow at once (only with a display).
void update_visible_cursor()
{
    if (has_display())
        juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
}

// Hands the cursor to the view's content, to the box's component in the
// view, or to the box's components in every view of its patcher.
void jmouse_dosetcursor(t_object *view, t_object *box, const juce::MouseCursor &cursor)
{
    if (!box) {
        if (juce::Component *content = patcherview_contentcomponent(view)) {
            content->setMouseCursor(cursor);
            update_visible_cursor();
        }
        return;
    }
    if (view) {
        // The visible cursor changes at the next mouse move.
        if (juce::Component *c = patcherview_boxcomponent(view, box))
            c->setMouseCursor(cursor);
        return;
    }
    for (t_object *v = jpatcher_get_firstview(jbox_get_patcher((t_jbox *)box)); v; v = patcherview_get_nextview(v))
        if (juce::Component *c = patcherview_boxcomponent(v, box))
            c->setMouseCursor(cursor);
    update_visible_cursor();
}

} // namespace

void jmouse_setposition_view(t_object *patcherview, double cx, double cy)
{
    int32_t sx, sy;
    if (patcherview_canvastoscreen(patcherview, cx, cy, sx, sy))
        jmouse_setposition_global(sx, sy);
}

void jmouse_setposition_box(t_object *patcherview, t_object *box, double bx, double by)
{
    if (!patcherview)
        return;
    t_rect r = {};
    jbox_get_rect_for_view((t_jbox *)box, patcherview, &r);
    jmouse_setposition_view(patcherview, r.x + bx, r.y + by);
}

void jmouse_setcursor(t_object *patcherview, t_object *box, long type)
{
    jmouse_dosetcursor(patcherview, box, juce::MouseCursor(jmouse_cursortype_to_juce_cursortype(type)));
}

void jmouse_setcursor_surface(t_object *patcherview, t_object *box, t_jsurface *surface, int x, int y)
{
    juce::Image image = jgraphics_image_surface_get_juce_image(surface);
    if (image.isNull())
        return;
    jmouse_dosetcursor(patcherview, box, juce::MouseCursor(image, x, y));
}

t_object *jmouse_getobject(void)
{
    if (!has_display())
        return nullptr;
    auto &desktop = juce::Desktop::getInstance();
    juce::Point<int> p = desktop.getMainMouseSource().getScreenPosition().roundToInt();
    for (juce::Component *c = desktop.findComponentAt(p); c; c = c->getParentComponent())
    {
        if (auto *box = dynamic_cast<BoxComponent *>(c))
            return (t_object *)box->getBox();
        if (t_jpatcher *patcher = PatcherComponent::patcherFromContentComponent(c))
            return (t_object *)patcher;
    }
    return nullptr;
}

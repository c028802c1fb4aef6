// Pictures of what a patcher view shows, for other parts of the program: an
// area of the canvas at zoom 1 or at another zoom, and one box alone at four
// times its size without selection marks. The view is zoomed for the
// picture and put back as it was.
#include "jpatcherlib/views/patcherview_internal.h"

#include <algorithm>
#include <cmath>

#include "core/kernel/base/sysmem.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/views/BoxComponent.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"

namespace {

t_jsurface *surface_of(const juce::Image &image)
{
    return image.isValid() ? jgraphics_image_surface_create_from_juce_image(image) : nullptr;
}

t_jsurface *area_image(t_patcherview *x, const t_rect *rect, double zoom)
{
    PatcherComponent *c = x->component;
    if (!c)
        return nullptr;
    double was = c->getZoomFactor();
    c->ZoomTo(zoom);
    juce::Image image = c->createPatcherSnapshot(rect);
    c->ZoomTo(was);
    return surface_of(image);
}

// The component's own painting over the area, without its children (the
// toolkit's snapshots always draw them).
juce::Image paint_alone(juce::Component &c, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return {};
    juce::Image image(juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g(image);
    g.setOrigin(-area.getPosition());
    c.paint(g);
    c.paintOverChildren(g);
    return image;
}

juce::Image box_picture(PatcherComponent &c, BoxComponent &box, const t_rect &rect)
{
    constexpr double k_zoom = 4;
    int m = (int)(BoxComponent::getMargin() * k_zoom);
    // Never beyond the component: a rectangle larger than the box only adds
    // empty pixels, and one out of range would ask for a picture too large.
    auto pixels = [](double v) { return std::isfinite(v) ? (int)std::clamp(v * k_zoom, 0.0, 1e6) : 0; };
    juce::Rectangle<int> area = box.getLocalBounds().getIntersection({m, m, pixels(rect.width), pixels(rect.height)});
    long count = 0;
    t_atom *selected = nullptr;
    c.getSelectedBoxes(&count, &selected, 0, 0);
    c.getSelectedBoxSet().deselectAll();   // no selection marks in the picture
    juce::Image image = paint_alone(box, area);
    c.setSelectedBoxes(count, selected);
    sysmem_freeptr(selected);
    return image;
}

} // namespace

t_jsurface *patcherview_getimage(t_patcherview *x, const t_rect *rect)
{
    return area_image(x, rect, 1);
}

t_jsurface *patcherview_getzoomedimage(t_patcherview *x, const t_rect *rect, const double *zoom)
{
    return zoom && *zoom > 0 ? area_image(x, rect, *zoom) : nullptr;
}

t_jsurface *patcherview_getboximage(t_patcherview *x, t_object *box, const t_rect *rect)
{
    PatcherComponent *c = x->component;
    if (!c || !rect)
        return nullptr;
    PatcherViewport *viewport = c->getViewport();
    int sx = viewport->getViewPositionX(), sy = viewport->getViewPositionY();
    double was = c->getZoomFactor();
    c->ZoomTo(4);
    juce::Image image;
    if (BoxComponent *bc = c->boxComponentFromBox((t_jbox *)box))
        image = box_picture(*c, *bc, *rect);
    c->ZoomTo(was);
    viewport->setViewPosition(sx, sy);
    return surface_of(image);
}

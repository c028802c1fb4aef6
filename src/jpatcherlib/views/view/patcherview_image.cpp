// Pictures of what a patcher view shows, for other parts of the program: an
// area of the canvas at zoom 1 or at another zoom, one box alone at four
// times its size without selection marks, and an area written to a PNG file
// at the view's zoom ("doexportimage"). The view is zoomed for the picture
// and put back as it was.
#include "jpatcherlib/views/view/patcherview_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/files/io/filedialog.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/graphics/images/jgraphics_image.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/views/box/BoxComponent.h"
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

// The span of the boxes' patching rectangles: of the selected boxes, or of
// all when none is selected; false for a patcher without boxes.
bool boxes_span(t_patcherview *x, t_rect *span)
{
    long count = 0;
    t_atom *selected = nullptr;
    if (x->component)
        x->component->getSelectedBoxes(&count, &selected, 0, 0);
    std::vector<t_jbox *> boxes;
    for (long i = 0; i < count; i++)
        boxes.push_back((t_jbox *)atom_getobj(selected + i));
    sysmem_freeptr(selected);
    if (boxes.empty())
        for (t_jbox *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b))
            boxes.push_back(b);
    juce::Rectangle<double> all;
    for (t_jbox *b : boxes) {
        t_rect r = {};
        jbox_get_patching_rect(b, &r);
        juce::Rectangle<double> one(r.x, r.y, r.width, r.height);
        all = all.isEmpty() ? one : all.getUnion(one);
    }
    *span = t_rect{all.getX(), all.getY(), all.getWidth(), all.getHeight()};
    return !boxes.empty();
}

long export_dpi(long dpi)
{
    if (dpi > 0)
        return dpi;
    t_atom a;
    auto get = shell_seam().preference_get;
    if (get && get(gensym("export_dpi"), &a) && atom_getlong(&a) > 0)
        return atom_getlong(&a);
    return 72;
}

// The file to write: the name given (a full path, or a name in the default
// folder), else the one the save dialog gives for "NAME.png".
bool export_file(t_patcherview *x, t_symbol *file, char *name, short *path)
{
    if (file && *file->s_name) {
        if (path_frompotentialpathname(file->s_name, path, name) == 0)
            return true;
        // A plain name only: the default folder's file, nothing beyond it.
        if (strchr(file->s_name, '/') || !strcmp(file->s_name, "..")) {
            zun::error("export image: %s: no such folder", file->s_name);
            return false;
        }
        snprintf(name, MAX_FILENAME_CHARS, "%s", file->s_name);
        *path = path_getdefault();
        return true;
    }
    t_symbol *patcher = jpatcher_get_name(x->patcher);
    snprintf(name, MAX_FILENAME_CHARS, "%s.png", patcher && *patcher->s_name ? patcher->s_name : "Untitled");
    const t_fourcc png = FOURCC('P', 'N', 'G', 'f');
    t_fourcc type = 0;
    return saveasdialog_extended(name, path, &type, &png, 1) == 0;
}

} // namespace

long patcherview_doexportimage(t_patcherview *x, t_symbol *, long ac, t_atom *av)
{
    if (!x->patcher || !x->component)
        return 0;
    t_rect rect = {};
    if (ac >= 6)
        rect = t_rect{atom_getfloat(av + 2), atom_getfloat(av + 3), atom_getfloat(av + 4), atom_getfloat(av + 5)};
    t_rect span;
    if (!boxes_span(x, &span)) {
        post("export image: nothing to do since patcher is empty");
        return 0;
    }
    if (rect.width <= 0 || rect.height <= 0)
        rect = span;
    char name[MAX_FILENAME_CHARS];
    short path = 0;
    t_symbol *file = ac > 0 && atom_gettype(av) == ATOMTYPE_SYMBOL ? atom_getsym(av) : nullptr;
    if (!export_file(x, file, name, &path))
        return 0;
    t_jsurface *image = area_image(x, &rect, x->component->getZoomFactor());
    t_err err = image ? jgraphics_image_surface_writepng(image, name, path, export_dpi(ac > 1 ? atom_getlong(av + 1) : 0))
                      : ERR_GENERIC;
    if (image)
        jgraphics_surface_destroy(image);
    if (err != ERR_NONE)
        zun::error("export image: could not write %s", name);
    return 0;
}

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

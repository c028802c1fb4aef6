// A real patcher view made offscreen, for tests and benchmarks that paint a
// view without a display: a view of class "patcherview" whose holder (class
// "zunoffscreenholder" in "nobox") opens no window, its editing component
// placed at the given size and shown. The view goes with the holder; the
// patcher stays.
//
//     OffscreenView view(patcher, 1920, 1080);
//     view.set_zoom(1.5);
//     juce::Image image = view.render(400, 300);
#pragma once

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/view/patcherview.h"

// The view's record; its fields are for the views' own tests, which
// include its header.
struct t_patcherview;

class OffscreenView {
public:
    OffscreenView(t_jpatcher *p, int width, int height)
    {
        patcherview_initclass();
        holder_class();
        t_atom av[2];
        atom_setobj(av, p);
        atom_setsym(av + 1, gensym("zunoffscreenholder"));
        m_view = (t_patcherview *)object_new_typed(gensym("nobox"), gensym("patcherview"), 2, av);
        juce::Component *c = nullptr;
        if (m_view)
            object_method(m_view, gensym("patchercomponent"), &c);
        m_component = dynamic_cast<PatcherComponent *>(c);
        if (m_component) {
            m_component->setBounds(0, 0, width, height);
            m_component->setVisible(true);
        }
    }
    ~OffscreenView()
    {
        if (m_view)
            object_free(m_view);
    }
    OffscreenView(const OffscreenView &) = delete;
    OffscreenView &operator=(const OffscreenView &) = delete;

    operator t_object *() const { return (t_object *)m_view; }
    t_patcherview *object() const { return m_view; }
    PatcherComponent &component() const { return *m_component; }
    // Zooms as a plug-in does, through the view's attribute.
    void set_zoom(double zoom) { patcherview_set_zoomfactor((t_object *)m_view, zoom); }
    // The lock and presentation switched as a plug-in switches them, through
    // the view's attributes; the grid and the least span too.
    void set_locked(bool on) { patcherview_set_locked((t_object *)m_view, on); }
    void set_presentation(bool on) { patcherview_set_presentation((t_object *)m_view, on); }
    void set_grid(bool on) { object_attr_setlong((t_object *)m_view, gensym("grid"), on); }
    // Shown as a window shows it ("makevisible"): the view and its boxes
    // hear that it is visible; the holder opens nothing.
    void show() { object_method(m_view, gensym("makevisible")); }
    void set_minimumviewspan(double x, double y, double w, double h)
    {
        const double span[4] = {x, y, w, h};
        object_attr_setdouble_array((t_object *)m_view, gensym("minimumviewspan"), 4, span);
    }
    // The component's top-left width x height pixels painted over the colour.
    juce::Image render(int width, int height, juce::Colour under = juce::Colours::white) const
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        juce::Graphics g(image);
        g.fillAll(under);
        m_component->paintEntireComponent(g, false);
        return image;
    }

private:
    static void holder_class()
    {
        static t_class *c = [] {
            t_class *made = class_new("zunoffscreenholder", (method)holder_new, nullptr, sizeof(t_object), nullptr,
                                      ATOMTYPE_GIMME, 0);
            class_addmethod(made, (method)holder_vis, "vis", ATOMTYPE_CANT, 0);
            class_addmethod(made, (method)holder_vis, "invis", ATOMTYPE_CANT, 0);
            class_register(gensym("nobox"), made);
            return made;
        }();
        (void)c;
    }
    static void holder_vis(t_object *) {}
    static void *holder_new(t_symbol *, long, t_atom *)
    {
        return object_alloc(class_findbyname(gensym("nobox"), gensym("zunoffscreenholder")));
    }

    t_patcherview *m_view = nullptr;
    PatcherComponent *m_component = nullptr;
};

// A stand-in view object for the tests of the editing component, until the
// real view object can hold one for them. The object (class
// "zunediting_standin" in "nobox") has the view attributes the component and
// box components read ("locked", "presentation", "unlockedinteraction",
// "zoomfactor", "grid", "nextview", "minimumviewspan"), answers the box-layer
// messages, and hands the patcher's "boxnotify", "patchernotify" and
// "linenotify" to its component. The component is made offscreen at the
// given size and told of every box the patcher holds, as the view does when
// it is set up.
//
//     Patcher p(patcher_json({testbox_json("a", 10, 10)}));
//     EditingViewStandin view(p, 400, 300);
//     PatcherComponent &pc = view.component();
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_accessors.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"

struct EditingStandinObject {
    t_object ob;
    t_atom_long locked;
    t_atom_long presentation;
    t_atom_long unlockedinteraction;
    t_atom_long grid;
    float zoomfactor;
    t_object *nextview;
    long minimumviewspan_count;
    double minimumviewspan[4];
    PatcherComponent *component;
};

class EditingViewStandin {
public:
    EditingViewStandin(t_jpatcher *p, int width, int height) : m_patcher(p)
    {
        m_view = (EditingStandinObject *)object_alloc(standin_class());
        m_view->zoomfactor = 1.0f;
        m_component = std::make_unique<PatcherComponent>(p, (t_object *)m_view);
        m_view->component = m_component.get();
        m_component->setBounds(0, 0, width, height);
        m_component->setVisible(true);
        jpatcher_linkview(p, (t_object *)m_view);
        for (t_jbox *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
            m_component->boxnotify(gensym("newobject"), b);
        m_component->patcherviewnotify_viewspan();
    }
    ~EditingViewStandin()
    {
        jpatcher_unlinkview(m_patcher, (t_object *)m_view);
        m_view->component = nullptr;
        m_component.reset();
        object_free(m_view);
    }
    EditingViewStandin(const EditingViewStandin &) = delete;
    EditingViewStandin &operator=(const EditingViewStandin &) = delete;

    operator t_object *() const { return (t_object *)m_view; }
    EditingStandinObject *object() const { return m_view; }
    PatcherComponent &component() const { return *m_component; }

    // Zooms as the view does: its attribute (which box layers read), then
    // the component.
    void set_zoom(double zoom)
    {
        m_view->zoomfactor = (float)zoom;
        m_component->ZoomTo(zoom);
    }
    void set_locked(bool on) { m_view->locked = on; }
    void set_presentation(bool on) { m_view->presentation = on; }
    void set_grid(bool on) { m_view->grid = on; }
    void set_minimumviewspan(double x, double y, double w, double h)
    {
        m_view->minimumviewspan_count = 4;
        m_view->minimumviewspan[0] = x;
        m_view->minimumviewspan[1] = y;
        m_view->minimumviewspan[2] = w;
        m_view->minimumviewspan[3] = h;
    }

    // The component's top-left width x height pixels, over black.
    juce::Image render(int width, int height) const
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        m_component->paintEntireComponent(g, false);
        return image;
    }

private:
    static BoxComponent *component_of(EditingStandinObject *x, t_object *box)
    {
        return x->component ? x->component->boxComponentFromBox((t_jbox *)box) : nullptr;
    }
    static void *getboxlayer(EditingStandinObject *x, t_object *box, t_symbol *name)
    {
        BoxComponent *c = component_of(x, box);
        return c ? (void *)c->getLayer(name, true) : nullptr;
    }
    static t_ptr_int invalidateboxlayer(EditingStandinObject *x, t_object *box, t_symbol *name)
    {
        BoxComponent *c = component_of(x, box);
        return c ? c->invalidateLayer(name) : -1;
    }
    static t_ptr_int invalidateallboxlayers(EditingStandinObject *x, t_object *box)
    {
        BoxComponent *c = component_of(x, box);
        if (!c)
            return -1;
        c->invalidateAllLayers();
        return 0;
    }
    static t_ptr_int removeboxlayer(EditingStandinObject *x, t_object *box, t_symbol *name)
    {
        BoxComponent *c = component_of(x, box);
        return c ? c->removeLayer(name) : -1;
    }
    static void boxnotify(EditingStandinObject *x, t_symbol *, long argc, t_atom *argv)
    {
        if (x->component && argc >= 2)
            x->component->boxnotify(atom_getsym(argv), (t_jbox *)atom_getobj(argv + 1));
    }
    static void patchernotify(EditingStandinObject *x, t_symbol *, long argc, t_atom *argv)
    {
        if (x->component && argc >= 1)
            x->component->patchernotify(atom_getsym(argv));
    }
    static void linenotify(EditingStandinObject *x, t_symbol *, long argc, t_atom *argv)
    {
        if (x->component && argc >= 2)
            x->component->linenotify(atom_getsym(argv), (t_object *)atom_getobj(argv + 1));
    }

    static t_class *standin_class()
    {
        static t_class *c = [] {
            t_class *made =
                class_new("zunediting_standin", nullptr, nullptr, sizeof(EditingStandinObject), nullptr, 0);
            for (auto [name, offset] : {std::pair{"locked", offsetof(EditingStandinObject, locked)},
                                        std::pair{"presentation", offsetof(EditingStandinObject, presentation)},
                                        std::pair{"unlockedinteraction",
                                                  offsetof(EditingStandinObject, unlockedinteraction)},
                                        std::pair{"grid", offsetof(EditingStandinObject, grid)}})
                class_addattr(made, (t_object *)attr_offset_new(name, gensym("long"), 0, nullptr, nullptr, offset));
            class_addattr(made, (t_object *)attr_offset_new("zoomfactor", gensym("float32"), 0, nullptr, nullptr,
                                                            offsetof(EditingStandinObject, zoomfactor)));
            class_addattr(made, (t_object *)attr_offset_new("nextview", gensym("object"), 0, nullptr, nullptr,
                                                            offsetof(EditingStandinObject, nextview)));
            class_addattr(made, (t_object *)attr_offset_array_new(
                                    "minimumviewspan", gensym("float64"), 4, 0, nullptr, nullptr,
                                    offsetof(EditingStandinObject, minimumviewspan_count),
                                    offsetof(EditingStandinObject, minimumviewspan)));
            class_addmethod(made, (method)getboxlayer, "getboxlayer", ATOMTYPE_CANT, 0);
            class_addmethod(made, (method)invalidateboxlayer, "invalidateboxlayer", ATOMTYPE_CANT, 0);
            class_addmethod(made, (method)invalidateallboxlayers, "invalidateallboxlayers", ATOMTYPE_CANT, 0);
            class_addmethod(made, (method)removeboxlayer, "removeboxlayer", ATOMTYPE_CANT, 0);
            class_addmethod(made, (method)boxnotify, "boxnotify", ATOMTYPE_GIMME, 0);
            class_addmethod(made, (method)patchernotify, "patchernotify", ATOMTYPE_GIMME, 0);
            class_addmethod(made, (method)linenotify, "linenotify", ATOMTYPE_GIMME, 0);
            class_register(gensym("nobox"), made);
            return made;
        }();
        return c;
    }

    t_jpatcher *m_patcher;
    EditingStandinObject *m_view;
    std::unique_ptr<PatcherComponent> m_component;
};

// A parent that records the areas its children ask to repaint, through the
// toolkit's cached-image hook that sees every request on its way up.
//
//     RepaintProbe probe(view.component());
//     ... probe.areas() ...
class RepaintProbe : public juce::Component {
public:
    explicit RepaintProbe(juce::Component &child)
    {
        setBounds(child.getBounds());
        setVisible(true);
        addAndMakeVisible(child);
        setCachedComponentImage(new Recorder(*this));
    }
    ~RepaintProbe() override
    {
        setCachedComponentImage(nullptr);
        removeAllChildren();
    }
    std::vector<juce::Rectangle<int>> &areas() { return m_areas; }
    // Whether some request covered the whole of r.
    bool covered(juce::Rectangle<int> r) const
    {
        for (auto a : m_areas)
            if (a.contains(r))
                return true;
        return false;
    }

private:
    struct Recorder : juce::CachedComponentImage {
        explicit Recorder(RepaintProbe &p) : probe(p) {}
        void paint(juce::Graphics &g) override { probe.paintEntireComponent(g, false); }
        bool invalidateAll() override { return invalidate(probe.getLocalBounds()); }
        bool invalidate(const juce::Rectangle<int> &area) override
        {
            probe.m_areas.push_back(area);
            return true;
        }
        void releaseResources() override {}
        RepaintProbe &probe;
    };
    std::vector<juce::Rectangle<int>> m_areas;
};

// A stand-in for a patcher view and its editing component, for the tests of
// box components until the real view exists. The view object (class
// "zunstandinview" in "nobox") has the view attributes box components read
// ("locked", "presentation", "zoomfactor", "unlockedinteraction",
// "nextview") and answers the box-layer messages ("getboxlayer",
// "invalidateboxlayer", "invalidateallboxlayers", "removeboxlayer"),
// "boxcomponent", "patchercontentcomponent" and "canvastoscreen"; it takes
// the patcher's notifications and does nothing with them. The C++
// side owns the components: a content component holding the world
// component at (-32768, -32768), so canvas (0, 0) is the content's top
// left at any zoom, a zoom controller, one box component per box shown,
// the edit box and the selection colour.
//
//     BoxViewStandin view(patcher);
//     BoxComponent *c = view.show(box);
//     view.set_zoom(1.5);
//     juce::Image image = view.render(200, 100);
#pragma once

#include <cmath>
#include <cstddef>
#include <map>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/BoxComponent.h"
#include "jpatcherlib/views/BoxComponentOwner.h"
#include "jpatcherlib/views/ZoomController.h"

class BoxViewStandin;

struct StandinViewObject {
    t_object ob;
    t_atom_long locked;
    t_atom_long presentation;
    t_atom_long unlockedinteraction;
    float zoomfactor;
    t_object *nextview;
    BoxViewStandin *owner;
};

class BoxViewStandin : public BoxComponentOwner {
public:
    // A view on the patcher, linked into its list of views for its life.
    explicit BoxViewStandin(t_jpatcher *p) : m_patcher(p)
    {
        m_view = (StandinViewObject *)object_alloc(standinview_class());
        m_view->zoomfactor = 1.0f;
        m_view->owner = this;
        m_content.setBounds(0, 0, 1000, 800);
        m_content.setVisible(true);
        m_content.addAndMakeVisible(m_world);
        m_world.setBounds(-32768, -32768, 65536, 65536);
        jpatcher_linkview(p, (t_object *)m_view);
    }
    ~BoxViewStandin() override
    {
        // Out of the table first: a component's destructor asks the view
        // about its layers, which must then find no component.
        auto doomed = std::move(m_components);
        m_components.clear();
        doomed.clear();
        jpatcher_unlinkview(m_patcher, (t_object *)m_view);
        object_free(m_view);
    }
    BoxViewStandin(const BoxViewStandin &) = delete;
    BoxViewStandin &operator=(const BoxViewStandin &) = delete;

    operator t_object *() const { return (t_object *)m_view; }

    // Makes (or finds) the component of the box and places it.
    BoxComponent *show(t_jbox *box)
    {
        auto &c = m_components[box];
        if (!c) {
            c = std::make_unique<BoxComponent>(this, box);
            m_world.addAndMakeVisible(c.get());
            c->updateComponentBounds();
        }
        return c.get();
    }
    // Deletes the box's component (out of the table first, as above).
    void hide(t_jbox *box) { m_components.extract(box); }
    BoxComponent *component(t_jbox *box)
    {
        auto found = m_components.find(box);
        return found == m_components.end() ? nullptr : found->second.get();
    }

    // Zooms as the editing component does: the attribute, the controller,
    // then every component's layers invalidated.
    void set_zoom(double zoom)
    {
        m_view->zoomfactor = (float)zoom;
        m_zoom.ZoomTo(zoom);
        for (auto &entry : m_components)
            entry.second->invalidateAllLayers();
    }
    void set_locked(bool locked)
    {
        m_view->locked = locked;
        for (auto &entry : m_components)
            entry.second->notify_locked(locked);
    }
    void set_presentation(bool on) { m_view->presentation = on; }
    void set_nextview(t_object *next) { m_view->nextview = next; }
    void select(t_jbox *box, bool on) { show(box)->getProperties().set(SelectableComponent::PROP_SELECTED, on); }
    void set_edit_box(BoxComponent *c) { m_editbox = c; }
    void set_selection_colour(juce::Colour c) { m_selection = c; }
    juce::Component &content() { return m_content; }

    // The content component's top-left width x height pixels painted over
    // white.
    juce::Image render(int width, int height)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        m_content.paintEntireComponent(g, false);
        return image;
    }

    t_object *getPatcherView() override { return (t_object *)m_view; }
    ZoomController *getZoomController() override { return &m_zoom; }
    BoxComponent *getCurrentEditBox() override { return m_editbox; }
    juce::Colour getBoxSelectionColour() override { return m_selection; }

private:
    static BoxComponent *component_of(StandinViewObject *x, t_object *box)
    {
        return x->owner ? x->owner->component((t_jbox *)box) : nullptr;
    }
    static void *getboxlayer(StandinViewObject *x, t_object *box, t_symbol *name)
    {
        BoxComponent *c = component_of(x, box);
        return c ? (void *)c->getLayer(name, true) : nullptr;
    }
    static t_ptr_int invalidateboxlayer(StandinViewObject *x, t_object *box, t_symbol *name)
    {
        BoxComponent *c = component_of(x, box);
        return c ? c->invalidateLayer(name) : -1;
    }
    static t_ptr_int invalidateallboxlayers(StandinViewObject *x, t_object *box)
    {
        BoxComponent *c = component_of(x, box);
        if (!c)
            return -1;
        c->invalidateAllLayers();
        return 0;
    }
    static t_ptr_int removeboxlayer(StandinViewObject *x, t_object *box, t_symbol *name)
    {
        BoxComponent *c = component_of(x, box);
        return c ? c->removeLayer(name) : -1;
    }
    static void boxcomponent(StandinViewObject *x, t_object *box, juce::Component **out)
    {
        if (out)
            *out = component_of(x, box);
    }
    static void patchercontentcomponent(StandinViewObject *x, juce::Component **out)
    {
        if (out)
            *out = x->owner ? &x->owner->m_content : nullptr;
    }
    // Canvas point (doubles given by pointer) to the screen point.
    static void canvastoscreen(StandinViewObject *x, const double *cx, const double *cy, int32_t *sx, int32_t *sy)
    {
        if (!x->owner || !cx || !cy)
            return;
        int px = 0, py = 0;
        x->owner->m_zoom.canvasToComponentPosition(&x->owner->m_content, *cx, *cy, px, py);
        juce::Point<int> screen = x->owner->m_content.localPointToGlobal(juce::Point<int>(px, py));
        if (sx)
            *sx = screen.x;
        if (sy)
            *sy = screen.y;
    }

    // The patcher's notifications: the tests call the notify_* operations
    // themselves.
    static void notice(StandinViewObject *, t_symbol *, long, t_atom *) {}

    static t_class *standinview_class()
    {
        static t_class *c = [] {
            t_class *made = class_new("zunstandinview", nullptr, nullptr, sizeof(StandinViewObject), nullptr, 0);
            for (auto [name, offset] : {std::pair{"locked", offsetof(StandinViewObject, locked)},
                                        std::pair{"presentation", offsetof(StandinViewObject, presentation)},
                                        std::pair{"unlockedinteraction",
                                                  offsetof(StandinViewObject, unlockedinteraction)}})
                class_addattr(made, (t_object *)attr_offset_new(name, gensym("long"), 0, nullptr, nullptr, offset));
            class_addattr(made, (t_object *)attr_offset_new("zoomfactor", gensym("float32"), 0, nullptr, nullptr,
                                                            offsetof(StandinViewObject, zoomfactor)));
            class_addattr(made, (t_object *)attr_offset_new("nextview", gensym("object"), 0, nullptr, nullptr,
                                                            offsetof(StandinViewObject, nextview)));
            class_addmethod(made, (method)getboxlayer, "getboxlayer", ATOMTYPE_CANT, 0);
            class_addmethod(made, (method)invalidateboxlayer, "invalidateboxlayer", ATOMTYPE_CANT, 0);
            class_addmethod(made, (method)invalidateallboxlayers, "invalidateallboxlayers", ATOMTYPE_CANT, 0);
            class_addmethod(made, (method)removeboxlayer, "removeboxlayer", ATOMTYPE_CANT, 0);
            class_addmethod(made, (method)boxcomponent, "boxcomponent", ATOMTYPE_CANT, 0);
            class_addmethod(made, (method)patchercontentcomponent, "patchercontentcomponent", ATOMTYPE_CANT, 0);
            class_addmethod(made, (method)canvastoscreen, "canvastoscreen", ATOMTYPE_CANT, 0);
            for (const char *name : {"patchernotify", "boxnotify", "linenotify"})
                class_addmethod(made, (method)notice, name, ATOMTYPE_GIMME, 0);
            class_register(gensym("nobox"), made);
            return made;
        }();
        return c;
    }

    t_jpatcher *m_patcher;
    StandinViewObject *m_view;
    juce::Component m_content;
    juce::Component m_world;
    ZoomController m_zoom{&m_content, &m_world, 32768, 32768};
    // Declared after the components that hold them, so deleted first.
    std::map<t_jbox *, std::unique_ptr<BoxComponent>> m_components;
    BoxComponent *m_editbox = nullptr;
    juce::Colour m_selection = juce::Colour(0xff0000ff);
};

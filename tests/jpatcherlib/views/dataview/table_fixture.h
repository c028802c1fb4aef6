// What the table component's tests share: a client class whose rows are
// TRow records and which logs what it hears (clicks, and the model's
// notifications passed on by each view), a stand-in patcher view with a
// zoom controller, and a table holder that makes a model, its client and
// views offscreen, and frees them.
//
//     Table t;
//     t.column("a");
//     TRow r{"apple"};
//     t.add(&r);
//     DataViewComponent &v = t.view();
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/base/strings.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/dataview/jdataview.h"
#include "jpatcherlib/views/box/BoxComponentOwner.h"
#include "jpatcherlib/views/view/ZoomController.h"
#include "jpatcherlib/views/dataview/DataViewComponent.h"

// A row: its texts in the columns "a" and "b", a number, an indent level.
struct TRow {
    TRow(std::string a_ = "", std::string b_ = "") : a(std::move(a_)), b(std::move(b_)) {}
    std::string a;
    std::string b;
    double num = 0;
    long indent = 0;
};

struct TableClientObject {
    t_object ob;
    std::vector<std::string> *log;
    t_jrgba cellcolour;   // what "getcellcolor" answers (the second class only)
    t_object **objects;   // "getrowobject": objects[row's indent], or none without
};

inline t_object *tclient_getrowobject(TableClientObject *x, TRow *r)
{
    return x->objects && r ? x->objects[r->indent] : nullptr;
}

inline void tclient_getcelltext(TableClientObject *, t_symbol *col, TRow *r, char *text, long size)
{
    std::string c = col->s_name;
    strncpy_zero(text, (c == "a" ? r->a : c == "b" ? r->b : std::string()).c_str(), size);
}

inline void tclient_getcellvalue(TableClientObject *, t_symbol *, TRow *r, long *count, t_atom *a)
{
    atom_setfloat(a, r->num);
    *count = 1;
}

inline long tclient_getcellindentlevel(TableClientObject *, t_symbol *, TRow *r)
{
    return r->indent;
}

inline void tclient_selected(TableClientObject *x, t_symbol *col, TRow *r)
{
    x->log->push_back(std::string("selected ") + col->s_name + " " + r->a);
}

inline void tclient_notify(TableClientObject *x, t_symbol *, t_symbol *msg, void *, void *)
{
    x->log->push_back(std::string("notify ") + msg->s_name);
}

inline void tclient_getcellcolor(TableClientObject *x, t_symbol *, TRow *, long, t_jrgba *c)
{
    *c = x->cellcolour;
}

// Objects of "zuntableclient" answer the texts, values and indents and log
// "selected" and notifications; "zuntablecolours" colours every cell too.
inline void make_table_client_classes()
{
    static bool made = [] {
        for (const char *name : {"zuntableclient", "zuntablecolours"}) {
            t_class *c = class_new(name, (method) + []() -> void * { return nullptr; }, nullptr,
                                   sizeof(TableClientObject), nullptr, 0);
            class_addmethod(c, (method)tclient_getcelltext, "getcelltext", ATOMTYPE_CANT, 0);
            class_addmethod(c, (method)tclient_getcellvalue, "getcellvalue", ATOMTYPE_CANT, 0);
            class_addmethod(c, (method)tclient_getcellindentlevel, "getcellindentlevel", ATOMTYPE_CANT, 0);
            class_addmethod(c, (method)tclient_selected, "selected", ATOMTYPE_CANT, 0);
            class_addmethod(c, (method)tclient_notify, "notify", ATOMTYPE_CANT, 0);
            class_addmethod(c, (method)tclient_getrowobject, "getrowobject", ATOMTYPE_CANT, 0);
            if (std::string(name) == "zuntablecolours")
                class_addmethod(c, (method)tclient_getcellcolor, "getcellcolor", ATOMTYPE_CANT, 0);
            class_register(gensym("nobox"), c);
        }
        return true;
    }();
    (void)made;
}

// A component standing for a patcher view's editing component: its zoom.
class ZoomHost : public juce::Component, public BoxComponentOwner {
public:
    ZoomHost() : zoom(this, this, 0, 0) {}
    t_object *getPatcherView() override { return nullptr; }
    ZoomController *getZoomController() override { return &zoom; }
    BoxComponent *getCurrentEditBox() override { return nullptr; }
    juce::Colour getBoxSelectionColour() override { return juce::Colours::blue; }
    // Every event goes on to the box's object.
    bool mouseDown(const juce::MouseEvent &, BoxComponent *, long, long, bool) override { return true; }
    bool mouseDrag(const juce::MouseEvent &, BoxComponent *) override { return true; }
    bool mouseUp(const juce::MouseEvent &, BoxComponent *) override { return true; }
    bool mouseMove(const juce::MouseEvent &, BoxComponent *) override { return true; }
    bool mouseEnter(const juce::MouseEvent &, BoxComponent *) override { return true; }
    bool mouseExit(const juce::MouseEvent &, BoxComponent *) override { return true; }
    bool mouseDoubleClick(const juce::MouseEvent &, BoxComponent *) override { return true; }
    bool mouseWheelMove(const juce::MouseEvent &, float, float, BoxComponent *) override { return true; }
    bool keyPressed(const juce::KeyPress &, BoxComponent *) override { return true; }
    bool focusGained(juce::Component::FocusChangeType, BoxComponent *) override { return true; }
    juce::Component *getEditingComponent() override { return this; }
    using juce::Component::mouseDown, juce::Component::mouseDrag, juce::Component::mouseUp,
        juce::Component::mouseMove, juce::Component::mouseEnter, juce::Component::mouseExit,
        juce::Component::mouseDoubleClick, juce::Component::mouseWheelMove, juce::Component::keyPressed,
        juce::Component::focusGained;
    ZoomController zoom;
};

// A stand-in patcher view (class "zuntablezoomview" in "nobox") that
// answers "getcomponent" with its ZoomHost and takes no component.
struct ZoomViewObject {
    t_object ob;
    ZoomHost *host;
};

inline void zoomview_getcomponent(ZoomViewObject *x, juce::Component **out)
{
    *out = x->host;
}

inline void zoomview_setcontainedcomponent(ZoomViewObject *, t_object *, void *) {}

class ZoomView {
public:
    explicit ZoomView(double zoom)
    {
        static t_class *c = [] {
            t_class *made = class_new("zuntablezoomview", (method) + []() -> void * { return nullptr; }, nullptr,
                                      sizeof(ZoomViewObject), nullptr, 0);
            class_addmethod(made, (method)zoomview_getcomponent, "getcomponent", ATOMTYPE_CANT, 0);
            class_addmethod(made, (method)zoomview_setcontainedcomponent, "setcontainedcomponent", ATOMTYPE_CANT, 0);
            class_register(gensym("nobox"), made);
            return made;
        }();
        m_view = (ZoomViewObject *)object_alloc(c);
        m_view->host = &m_host;
        m_host.zoom.ZoomTo(zoom);
    }
    ~ZoomView() { object_free(m_view); }
    ZoomView(const ZoomView &) = delete;
    ZoomView &operator=(const ZoomView &) = delete;
    operator t_object *() const { return (t_object *)m_view; }

private:
    ZoomHost m_host;
    ZoomViewObject *m_view;
};

// A model with its client and the views made of it, offscreen; freed in
// order (views first) when it goes.
class Table {
public:
    explicit Table(const char *clientclass = "zuntableclient")
    {
        make_table_client_classes();
        m_client = (TableClientObject *)object_alloc(class_findbyname(gensym("nobox"), gensym(clientclass)));
        m_client->log = &log;
        m_dv = jdataview_new();
        jdataview_setclient(m_dv, (t_object *)m_client);
        object_attach_byptr_register(m_client, m_dv, gensym("nobox"));
    }
    ~Table()
    {
        while (m_dv->views && linklist_getsize(m_dv->views) > 0) {
            auto *v = (t_jdv_view *)linklist_getindex(m_dv->views, 0);
            DataViewComponent *c = DataViewComponent::fromModelView(v);
            jdataview_patcherinvis(m_dv, c->getPatcherView());
            delete c;
        }
        object_detach_byptr(m_client, m_dv);
        object_free(m_dv);
        object_free(m_client);
    }
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;

    operator t_jdataview *() const { return m_dv; }
    TableClientObject *client() const { return m_client; }

    // A new column with a label of its name, before none, visible.
    t_jcolumn *column(const char *name, long width = 50, long min = 20, long max = 500)
    {
        t_jcolumn *c = jdataview_addcolumn(m_dv, gensym(name), nullptr, 1);
        jcolumn_setlabel(c, gensym(name));
        jcolumn_setminwidth(c, min);
        jcolumn_setmaxwidth(c, max);
        jcolumn_setwidth(c, width);
        return c;
    }
    void add(TRow *r) { jdataview_addrow(m_dv, r); }
    // A new view of the model for the patcher view (or none), placed at the
    // size; the table owns it.
    DataViewComponent &view(t_object *pv = nullptr, int width = 300, int height = 200)
    {
        jdataview_patchervis(m_dv, pv, nullptr);
        auto *v = (t_jdv_view *)linklist_getindex(m_dv->views, linklist_getsize(m_dv->views) - 1);
        DataViewComponent *c = DataViewComponent::fromModelView(v);
        c->setBounds(0, 0, width, height);
        c->setVisible(true);
        c->updateContent();
        return *c;
    }
    // The notifications the client heard, by name.
    long heard(const std::string &msg) const
    {
        long n = 0;
        for (const std::string &line : log)
            n += line == "notify " + msg;
        return n;
    }

    std::vector<std::string> log;

private:
    TableClientObject *m_client;
    t_jdataview *m_dv;
};

// A stand-in for a patcher view in the query and hit-test tests: an object
// with the view attributes the queries read, "locked", "presentation" and
// "unlockedinteraction", each a long set directly by the test.
//
//     QueryView view;
//     view.set_locked(1);
//     jpatcher_hittest(p, view, 10, 10, &code, &box, &index);
#pragma once

#include <cstddef>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

struct QueryViewObject {
    t_object ob;
    t_atom_long locked;
    t_atom_long presentation;
    t_atom_long unlockedinteraction;
};

inline t_class *queryview_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunqueryview", nullptr, nullptr, sizeof(QueryViewObject), nullptr, 0);
        class_addattr(made, (t_object *)attr_offset_new("locked", gensym("long"), 0, nullptr, nullptr,
                                                        offsetof(QueryViewObject, locked)));
        class_addattr(made, (t_object *)attr_offset_new("presentation", gensym("long"), 0, nullptr, nullptr,
                                                        offsetof(QueryViewObject, presentation)));
        class_addattr(made, (t_object *)attr_offset_new("unlockedinteraction", gensym("long"), 0, nullptr, nullptr,
                                                        offsetof(QueryViewObject, unlockedinteraction)));
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

class QueryView {
public:
    QueryView() : m_view((QueryViewObject *)object_alloc(queryview_class())) {}
    ~QueryView() { object_free(m_view); }
    QueryView(const QueryView &) = delete;
    QueryView &operator=(const QueryView &) = delete;

    operator t_object *() const { return (t_object *)m_view; }
    void set_locked(long v) { m_view->locked = v; }
    void set_presentation(long v) { m_view->presentation = v; }
    void set_unlockedinteraction(long v) { m_view->unlockedinteraction = v; }

private:
    QueryViewObject *m_view;
};

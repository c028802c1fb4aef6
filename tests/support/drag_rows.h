// Rows of a table as drags carry them, for the drag tests: objects that
// answer "dragrole" (an attribute, a symbol or none) and "getname".
//
//     DragRows rows;
//     jdrag_addsource(d, rows.add("audiofile", "drum.aif"), nullptr);
#pragma once

#include <cstddef>
#include <vector>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

struct DragRow {
    t_object ob;
    t_symbol *dragrole;   // null: none
    t_symbol *name;
};

inline t_symbol *dragrow_getname(DragRow *x)
{
    return x->name;
}

inline t_class *dragrow_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zuntestdragrow", nullptr, nullptr, sizeof(DragRow), nullptr, 0);
        class_addattr(k, (t_object *)attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr,
                                                     (long)offsetof(DragRow, dragrole)));
        class_addmethod(k, (method)dragrow_getname, "getname", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Rows freed with the holder.
class DragRows {
public:
    DragRows() = default;
    DragRows(const DragRows &) = delete;
    DragRows &operator=(const DragRows &) = delete;
    ~DragRows()
    {
        for (DragRow *r : m_rows)
            object_free(r);
    }
    // A row of the role (null: none) and name.
    t_object *add(const char *role, const char *name) { return (t_object *)row(role, name); }
    DragRow *row(const char *role, const char *name)
    {
        auto *r = (DragRow *)object_alloc(dragrow_class());
        r->dragrole = role ? gensym(role) : nullptr;
        r->name = gensym(name);
        m_rows.push_back(r);
        return r;
    }

private:
    std::vector<DragRow *> m_rows;
};

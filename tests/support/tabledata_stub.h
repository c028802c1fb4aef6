// A stand-in for the "tabledata" class, which this program does not hold: a
// named table of up to 16 longs that answers "gettabhandle" and "getsize"
// as table objects do, and counts the "modified" notifications it hears.
//
//     TableData t("t4", {1, 2, 3, 4});   // bound to "t4" while it lives
//     t.data[0] = 7;
//     EXPECT_EQ(t.modified(), 0);
#pragma once

#include <algorithm>
#include <initializer_list>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"

struct t_tabledata_stub {
    t_object ob;
    t_atom_long *handle;       // points at elements, as a table's handle does
    t_atom_long elements[16];
    long size;
    long modified;             // "modified" notifications heard
};

class TableData {
public:
    TableData(const char *name, std::initializer_list<t_atom_long> values) : m_name(gensym(name))
    {
        m_x = (t_tabledata_stub *)object_alloc(the_class());
        m_x->handle = m_x->elements;
        m_x->size = (long)std::min<size_t>(values.size(), 16);
        std::copy_n(values.begin(), m_x->size, m_x->elements);
        m_x->modified = 0;
        // Registered and attached to itself, so that it hears its own notifications.
        object_register(gensym("tables"), m_name, m_x);
        object_attach(gensym("tables"), m_name, m_x);
        m_name->s_thing = &m_x->ob;
    }
    ~TableData()
    {
        m_name->s_thing = nullptr;
        object_unregister(m_x);
        object_free(m_x);
    }
    TableData(const TableData &) = delete;
    TableData &operator=(const TableData &) = delete;

    t_atom_long *data() { return m_x->elements; }
    long modified() const { return m_x->modified; }
    t_object *object() { return &m_x->ob; }

private:
    static void *gettabhandle(t_tabledata_stub *x, t_atom_long ***hp)
    {
        *hp = &x->handle;
        return nullptr;
    }
    static void *getsize(t_tabledata_stub *x, long *sp)
    {
        *sp = x->size;
        return nullptr;
    }
    static void *notify(t_tabledata_stub *x, t_symbol *, t_symbol *msg, void *, void *)
    {
        if (msg == gensym("modified"))
            x->modified++;
        return nullptr;
    }
    static t_class *the_class()
    {
        static t_class *c = [] {
            t_class *k = class_new("tabledata", nullptr, nullptr, sizeof(t_tabledata_stub), nullptr, 0);
            class_addmethod(k, (method)gettabhandle, "gettabhandle", ATOMTYPE_CANT, 0);
            class_addmethod(k, (method)getsize, "getsize", ATOMTYPE_CANT, 0);
            class_addmethod(k, (method)notify, "notify", ATOMTYPE_CANT, 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        return c;
    }

    t_symbol *m_name;
    t_tabledata_stub *m_x;
};

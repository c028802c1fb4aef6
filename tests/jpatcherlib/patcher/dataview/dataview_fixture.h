// What the table model's tests share: a recording view standing in for the
// table component (installed as the view maker for a test's length), a
// client class whose rows are Row records, and a model holder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/kernel/base/strings.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/threads/systhread.h"
#include "jpatcherlib/patcher/dataview/dataview_seam.h"
#include "jpatcherlib/patcher/dataview/jdataview.h"
#include "seam_scope.h"

// A row of the test client: texts of the columns a, b, c and a number.
struct Row {
    Row(std::string a_ = "", std::string b_ = "", std::string c_ = "", double num_ = 0)
        : a(std::move(a_)), b(std::move(b_)), c(std::move(c_)), num(num_)
    {
    }
    std::string a, b, c;
    double num;
};

// ---- The recording view

// One view: logs each notification as "message" or "message row,col"
// (with ",flag" for the enable notifications), on which thread it came,
// and answers the selection and header questions from its own fields.
struct FakeView {
    t_jdv_view base;
    t_object *pv = nullptr;
    t_jdataview *dv = nullptr;
    std::vector<std::string> log;
    bool off_main_thread = false;
    bool modelgone = false;
    std::vector<void *> selected;
    std::vector<long> header;   // column ids in header order (empty: the model's order)
    long sortcol = 0;
    long vvisible = -1, hvisible = -1;
};

inline std::string describe(t_symbol *msg, void *data)
{
    std::string m = msg->s_name;
    static const char *cells[] = {"selectcell", "editcell", "1cellchanged", "rowchanged", "rowenabled", "cellenabled"};
    for (const char *c : cells)
        if (m == c && data) {
            auto *d = (t_celldesc *)data;
            m += " " + std::to_string(d->row) + "," + std::to_string(d->col);
            if (m.rfind("rowenabled", 0) == 0 || m.rfind("cellenabled", 0) == 0)
                m += "," + std::to_string(d->flag);
        }
    return m;
}

inline FakeView *fake(void *v)
{
    return (FakeView *)v;
}

inline const t_jdv_view_ops &fake_ops()
{
    static const t_jdv_view_ops ops = [] {
        t_jdv_view_ops o = {};
        o.notify = [](void *v, t_jdataview *, t_symbol *msg, void *data) {
            fake(v)->log.push_back(describe(msg, data));
            if (!systhread_ismainthread())
                fake(v)->off_main_thread = true;
        };
        o.patchervis = [](void *v, t_object *) { fake(v)->log.push_back("patchervis"); };
        o.patcherinvis = [](void *v, t_object *) { fake(v)->log.push_back("patcherinvis"); };
        o.patcherview = [](void *v) { return fake(v)->pv; };
        o.deferredinit = [](void *v) { fake(v)->log.push_back("deferredinit"); };
        o.modelgone = [](void *v) {
            fake(v)->modelgone = true;
            fake(v)->dv = nullptr;
        };
        o.selectedrowcount = [](void *v) { return (long)fake(v)->selected.size(); };
        o.selectedrows = [](void *v) -> void ** {
            auto &s = fake(v)->selected;
            if (s.empty())
                return nullptr;
            auto **out = (void **)sysmem_newptrclear((long)((s.size() + 1) * sizeof(void *)));
            std::copy(s.begin(), s.end(), out);
            return out;
        };
        o.selectnone = [](void *v) { fake(v)->selected.clear(); };
        o.nthcolumnid = [](void *v, long pos) {
            auto &h = fake(v)->header;
            return pos >= 0 && pos < (long)h.size() ? h[pos] : -1L;
        };
        o.sortcolumnid = [](void *v) { return fake(v)->sortcol; };
        o.appendcolumninfo = [](void *v, t_dictionary *d) {
            for (long id : fake(v)->header) {
                t_jcolumn *c = jdataview_id2column(fake(v)->dv, id);
                dictionary_appendlong(d, c->name, jcolumn_getvisible(c) ? c->width : 0);
            }
        };
        o.setscrollvisible = [](void *v, long vertical, long horizontal) {
            fake(v)->vvisible = vertical;
            fake(v)->hvisible = horizontal;
        };
        return o;
    }();
    return ops;
}

// Installs the recording views as the view maker while it lives; the views
// it made live as long as it.
class FakeViews {
public:
    FakeViews() : m_scope(dataview_seam_install, table()) { current() = this; }
    ~FakeViews() { current() = nullptr; }
    FakeView &operator[](size_t i) { return *m_views.at(i); }
    size_t size() const { return m_views.size(); }

private:
    static FakeViews *&current()
    {
        static FakeViews *c = nullptr;
        return c;
    }
    static t_dataview_seam table()
    {
        t_dataview_seam t = {};
        t.makeview = [](t_jdataview *dv, t_object *pv) -> t_jdv_view * {
            auto v = std::make_unique<FakeView>();
            v->base.ops = &fake_ops();
            v->pv = pv;
            v->dv = dv;
            current()->m_views.push_back(std::move(v));
            return &current()->m_views.back()->base;
        };
        return t;
    }
    SeamScope<t_dataview_seam> m_scope;
    std::vector<std::unique_ptr<FakeView>> m_views;
};

// ---- The test client

// Client objects of the class "dvtestclient" (in "nobox") answer
// "getcelltext" and "getcellvalue" from Row records, log "selected" and
// "sortdata", and compare rows by number with "bynumber". Objects of
// "dvbareclient" bind nothing.
struct Client {
    t_object ob;
    std::vector<std::string> *log;
};

inline std::string row_text(const Row *r, t_symbol *col)
{
    std::string c = col->s_name;
    return c == "a" ? r->a : c == "b" ? r->b : c == "c" ? r->c : "";
}

inline void client_getcelltext(Client *, t_symbol *col, Row *r, char *text, long size)
{
    strncpy_zero(text, row_text(r, col).c_str(), size);
}

inline void client_getcellvalue(Client *, t_symbol *, Row *r, long *count, t_atom *a)
{
    if (*count < 1)
        return;
    atom_setfloat(a, r->num);
    *count = 1;
}

inline void client_selected(Client *x, t_symbol *col, Row *r)
{
    x->log->push_back(std::string("selected ") + col->s_name + " " + r->a);
}

inline void client_sortdata(Client *x, t_symbol *col, t_privatesortrec *rec)
{
    x->log->push_back(std::string("sortdata ") + col->s_name + (rec->p_fwd ? " up" : " down"));
}

inline long client_bynumber(Row *a, Row *b)
{
    return a->num <= b->num;
}

inline void make_client_classes()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    t_class *c = class_new("dvtestclient", (method)+[]() -> void * { return nullptr; }, nullptr, sizeof(Client),
                           nullptr, 0);
    class_addmethod(c, (method)client_getcelltext, "getcelltext", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)client_getcellvalue, "getcellvalue", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)client_selected, "selected", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)client_sortdata, "sortdata", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)client_bynumber, "bynumber", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    t_class *bare = class_new("dvbareclient", (method)+[]() -> void * { return nullptr; }, nullptr,
                              sizeof(Client), nullptr, 0);
    class_register(gensym("nobox"), bare);
}

// A client object of one of the two classes for one test, with its log.
class TestClient {
public:
    explicit TestClient(const char *cls = "dvtestclient")
    {
        make_client_classes();
        m_client = (Client *)object_alloc(class_findbyname(gensym("nobox"), gensym(cls)));
        m_client->log = &log;
    }
    ~TestClient() { object_free(m_client); }
    TestClient(const TestClient &) = delete;
    TestClient &operator=(const TestClient &) = delete;
    t_object *get() const { return (t_object *)m_client; }
    std::vector<std::string> log;

private:
    Client *m_client;
};

// A model for one test.
class Model {
public:
    Model() : m_dv(jdataview_new()) {}
    ~Model() { release(); }
    Model(const Model &) = delete;
    Model &operator=(const Model &) = delete;
    operator t_jdataview *() const { return m_dv; }
    t_jdataview *operator->() const { return m_dv; }
    // Frees the model now.
    void release()
    {
        if (m_dv)
            object_free(m_dv);
        m_dv = nullptr;
    }

private:
    t_jdataview *m_dv;
};

// The rows' pointers, in order.
inline std::vector<void *> pointers(std::vector<Row> &rows)
{
    std::vector<void *> out;
    for (Row &r : rows)
        out.push_back(&r);
    return out;
}

// The rows' a texts in the model's display order.
inline std::vector<std::string> order(t_jdataview *dv)
{
    std::vector<std::string> out;
    for (long i = 0; i < jdataview_getnumrows(dv); i++)
        out.push_back(((Row *)jdataview_id2row(dv, i))->a);
    return out;
}

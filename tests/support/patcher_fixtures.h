// What the patcher and box tests share: a small box class, a view that
// records the notifications it receives, and patchers built from JSON text.
//
//     Patcher p(R"({"boxes": [{"box": {"zunclass": "zuntestbox", "id": "obj-1"}}]})");
//     RecordingView view(p);
//     testbox_log().clear();
//
// The box class "zuntestbox" (in "box") has the inlets and outlets its box
// dictionary asks for ("numinlets", "numoutlets"; one each by default).
// Every int or bang it receives is logged with the box id and the inlet; a
// bang or an int at its left inlet goes on out of its left outlet. It logs
// "patchlineupdate" calls, "freebang" and its own freeing too.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/qelem.h"
#include "core/sched/sysqelem.h"
#include "core/kernel/messages/proxy.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_build.h"

// ---- The test box class.

struct TestEvent {
    std::string box;     // id of the box that logged it
    std::string what;    // "int", "bang", "update", "freed"
    long inlet = 0;      // the inlet that received it, or the update kind
    long value = 0;
};

inline std::vector<TestEvent> &testbox_log()
{
    static std::vector<TestEvent> log;
    return log;
}

struct TestBox {
    t_jbox box;
    long inletnum;
    void *proxies[16];
    long nproxies;
    t_outlet *out;   // the leftmost outlet
};

inline std::string box_id(t_jbox *b)
{
    return b && b->b_id ? b->b_id->s_name : "";
}

inline void testbox_int(TestBox *x, t_atom_long v)
{
    long inlet = proxy_getinlet((t_object *)x);
    testbox_log().push_back({box_id(&x->box), "int", inlet, (long)v});
    if (inlet == 0 && x->out)
        outlet_int(x->out, v);
}

inline void testbox_bang(TestBox *x)
{
    long inlet = proxy_getinlet((t_object *)x);
    testbox_log().push_back({box_id(&x->box), "bang", inlet, 0});
    if (inlet == 0 && x->out)
        outlet_int(x->out, 1);
}

inline void testbox_patchlineupdate(TestBox *x, void *, long kind, t_object *, long, t_object *, long)
{
    testbox_log().push_back({box_id(&x->box), "update", kind, 0});
}

inline void testbox_freebang(TestBox *x)
{
    testbox_log().push_back({box_id(&x->box), "freebang", 0, 0});
}

inline void *testbox_new(t_symbol *, long argc, t_atom *argv);

inline void testbox_free(TestBox *x)
{
    testbox_log().push_back({box_id(&x->box), "freed", 0, 0});
    jbox_free(&x->box);
    for (long i = 0; i < x->nproxies; i++)
        object_free(x->proxies[i]);
}

inline t_class *testbox_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zuntestbox", (method)testbox_new, (method)testbox_free, sizeof(TestBox), nullptr,
                                  ATOMTYPE_GIMME, 0);
        jbox_initclass(made, BOXFLAG_DRAWFIRSTIN | BOXFLAG_COLOR);
        class_addmethod(made, (method)testbox_int, "int", ATOMTYPE_LONG, 0);
        class_addmethod(made, (method)testbox_bang, "bang", 0);
        class_addmethod(made, (method)testbox_patchlineupdate, "patchlineupdate", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)testbox_freebang, "freebang", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

inline void *testbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (TestBox *)object_alloc(testbox_class());
    if (!x)
        return nullptr;
    jbox_new(&x->box, BOXFLAG_DRAWFIRSTIN | BOXFLAG_COLOR, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    t_dictionary *d = argc > 1 ? object_dictionaryarg(1, argv + 1) : nullptr;
    t_atom_long ins = 1, outs = 1;
    dictionary_getlong(d, gensym("numinlets"), &ins);
    dictionary_getlong(d, gensym("numoutlets"), &outs);
    for (long i = ins - 1; i >= 1 && x->nproxies < 16; i--)
        x->proxies[x->nproxies++] = proxy_new(x, i, &x->inletnum);
    for (long i = 0; i < outs; i++)
        x->out = outlet_new(x, nullptr);
    jbox_ready(&x->box);
    return x;
}

// ---- Boxes that hold subpatchers: "zuntestsub" holds the patcher of its
// box dictionary's "patcher" entry; "poly~" holds "instances" copies of it.
// Both save the (first) patcher back into their box dictionary, and log
// "pupdate" (the reload of a patcher whose file changed).

struct SubBox {
    t_jbox box;
    long count;
    t_jpatcher *patchers[8];
};

inline void *subbox_subpatcher(SubBox *x, long index, void *)
{
    return index >= 0 && index < x->count ? x->patchers[index] : nullptr;
}

inline void subbox_pupdate(SubBox *x)
{
    testbox_log().push_back({box_id(&x->box), "pupdate", 0, 0});
}

inline void subbox_free(SubBox *x)
{
    jbox_free(&x->box);
    for (long i = 0; i < x->count; i++)
        object_free(x->patchers[i]);
}

inline void *subbox_new(t_class *c, long argc, t_atom *argv)
{
    auto *x = (SubBox *)object_alloc(c);
    jbox_new(&x->box, 0, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    t_dictionary *d = argc > 1 ? object_dictionaryarg(1, argv + 1) : nullptr;
    t_object *inner = nullptr;
    t_atom_long count = 1;
    dictionary_getlong(d, gensym("instances"), &count);
    if (d && dictionary_getdictionary(d, gensym("patcher"), &inner) == ERR_NONE && inner) {
        for (long i = 0; i < count && i < 8; i++) {
            t_atom arg;
            atom_setobj(&arg, inner);
            auto *p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &arg);
            if (!p)
                break;
            // The box holds its patcher before the patcher's inlet and
            // outlet boxes hand it their ports.
            if (i == 0 && object_classname(x) != gensym("poly~"))
                x->box.b_heldobject = (t_object *)p;
            jpatcher_imbed(p, &x->box);
            x->patchers[x->count++] = p;
        }
    }
    // A box that shows one patcher holds it, as an object box holding a
    // subpatcher does; "poly~" holds itself.
    if (object_classname(x) != gensym("poly~") && x->count)
        x->box.b_heldobject = (t_object *)x->patchers[0];
    jbox_ready(&x->box);
    return x;
}

// Saves the held patcher inside the box dictionary, as an object box
// holding a subpatcher does.
inline void subbox_jsave(SubBox *x, t_dictionary *d)
{
    if (x->count)
        object_method(x->patchers[0], gensym("appendtodictionary"), d);
    if (object_classname(x) == gensym("poly~"))
        dictionary_appendlong(d, gensym("instances"), x->count);
}

inline t_class *subbox_class(const char *name)
{
    t_class *c = class_findbyname(gensym("box"), gensym(name));
    if (c)
        return c;
    c = class_new(name, nullptr, (method)subbox_free, sizeof(SubBox), nullptr, ATOMTYPE_GIMME, 0);
    c->c_newmess->m_fun = std::strcmp(name, "poly~") == 0
                              ? (method) + [](t_symbol *, long ac, t_atom *av) {
                                    return subbox_new(class_findbyname(gensym("box"), gensym("poly~")), ac, av);
                                }
                              : (method) + [](t_symbol *, long ac, t_atom *av) {
                                    return subbox_new(class_findbyname(gensym("box"), gensym("zuntestsub")), ac, av);
                                };
    jbox_initclass(c, 0);
    class_addmethod(c, (method)subbox_subpatcher, "subpatcher", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)subbox_jsave, "jsave", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)subbox_pupdate, "pupdate", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    return c;
}

// A box dictionary element holding a subpatcher (of class "zuntestsub" or
// "poly~") whose patcher dictionary is the JSON text inner.
inline std::string subbox_json(const std::string &cls, const std::string &id, const std::string &varname,
                               const std::string &inner, int instances = 1)
{
    subbox_class(cls.c_str());
    return R"({"box": {"zunclass": ")" + cls + R"(", "id": ")" + id + R"(", "varname": ")" + varname +
           R"(", "patching_rect": [0, 0, 100, 22], "instances": )" + std::to_string(instances) +
           R"(, "patcher": )" + inner + "}}";
}

// ---- A view that records what it is told.

struct Notice {
    std::string message;   // "patchernotify", "boxnotify" or "linenotify"
    std::string key;
    void *object;
    long count;            // atoms received
};

struct RecordingViewObject {
    t_object ob;
    std::vector<Notice> *notices;
};

inline void recordingview_notice(RecordingViewObject *x, t_symbol *s, long argc, t_atom *argv)
{
    x->notices->push_back({s->s_name, argc > 0 ? atom_getsym(argv)->s_name : "", argc > 1 ? atom_getobj(argv + 1) : nullptr,
                           argc});
}

inline t_class *recordingview_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunrecordingview", nullptr, nullptr, sizeof(RecordingViewObject), nullptr, 0);
        for (const char *name : {"patchernotify", "boxnotify", "linenotify"})
            class_addmethod(made, (method)recordingview_notice, name, ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// A view linked into a patcher for its life.
class RecordingView {
public:
    explicit RecordingView(t_jpatcher *p) : m_patcher(p)
    {
        m_view = (RecordingViewObject *)object_alloc(recordingview_class());
        m_view->notices = &m_notices;
        jpatcher_linkview(p, (t_object *)m_view);
    }
    ~RecordingView()
    {
        if (m_patcher && object_isalive(m_patcher))
            jpatcher_unlinkview(m_patcher, (t_object *)m_view);
        object_free(m_view);
    }
    RecordingView(const RecordingView &) = delete;
    RecordingView &operator=(const RecordingView &) = delete;

    std::vector<Notice> &notices() { return m_notices; }
    // The keys of one kind of notification ("boxnotify"...), in order.
    std::vector<std::string> keys(const std::string &message, void *object = nullptr) const
    {
        std::vector<std::string> out;
        for (const Notice &n : m_notices)
            if (n.message == message && (!object || n.object == object))
                out.push_back(n.key);
        return out;
    }
    t_object *object() { return (t_object *)m_view; }

private:
    t_jpatcher *m_patcher;
    RecordingViewObject *m_view = nullptr;
    std::vector<Notice> m_notices;
};

// ---- Patchers from JSON text.

// A new dictionary read from JSON text (the caller frees it), or null.
inline t_dictionary *dictionary_from_json(const std::string &json)
{
    t_dictionary *d = dictionary_new();
    if (d && dictionary_deserializeblob(d, (long)json.size(), json.c_str()) != ERR_NONE) {
        object_free(d);
        return nullptr;
    }
    return d;
}

// The dictionary's keys in the order they were added.
inline std::vector<std::string> dictionary_keys(t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    std::vector<std::string> out;
    for (long i = 0; i < n; i++)
        out.push_back(keys[i]->s_name);
    dictionary_freekeys(d, n, keys);
    return out;
}

// A patcher made from the JSON text of its patcher dictionary (empty text:
// an empty patcher), freed with the fixture.
class Patcher {
public:
    explicit Patcher(const std::string &json = "")
    {
        testbox_class();
        if (json.empty()) {
            m_patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
            return;
        }
        t_dictionary *d = dictionary_from_json(json);
        EXPECT_NE(d, nullptr) << json;
        t_atom arg;
        atom_setobj(&arg, d);
        m_patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &arg);
        object_free(d);
    }
    ~Patcher()
    {
        if (m_patcher)
            object_free(m_patcher);
    }
    Patcher(const Patcher &) = delete;
    Patcher &operator=(const Patcher &) = delete;

    operator t_jpatcher *() const { return m_patcher; }
    t_jpatcher *get() const { return m_patcher; }
    // Frees the patcher now.
    void free()
    {
        object_free(m_patcher);
        m_patcher = nullptr;
    }

private:
    t_jpatcher *m_patcher = nullptr;
};

// A box dictionary element of "boxes" for the test class.
inline std::string testbox_json(const std::string &id, double x, double y, int ins = 1, int outs = 1,
                                const std::string &extra = "")
{
    return R"({"box": {"zunclass": "zuntestbox", "id": ")" + id + R"(", "patching_rect": [)" + std::to_string(x) +
           ", " + std::to_string(y) + R"(, 100.0, 22.0], "numinlets": )" + std::to_string(ins) +
           R"(, "numoutlets": )" + std::to_string(outs) + extra + "}}";
}

// A "lines" element from box src's outlet to box dst's inlet.
inline std::string cord_json(const std::string &src, int outlet, const std::string &dst, int inlet,
                             const std::string &extra = "")
{
    return R"({"patchline": {"source": [")" + src + "\", " + std::to_string(outlet) + R"(], "destination": [")" +
           dst + "\", " + std::to_string(inlet) + "]" + extra + "}}";
}

// The patcher dictionary text of boxes and cords.
inline std::string patcher_json(const std::vector<std::string> &boxes, const std::vector<std::string> &lines = {},
                                const std::string &extra = "")
{
    std::string out = R"({"boxes": [)";
    for (size_t i = 0; i < boxes.size(); i++)
        out += (i ? ", " : "") + boxes[i];
    out += R"(], "lines": [)";
    for (size_t i = 0; i < lines.size(); i++)
        out += (i ? ", " : "") + lines[i];
    return out + "]" + extra + "}";
}

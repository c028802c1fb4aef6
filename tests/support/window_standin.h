// A stand-in for the window class "jwind" of the views library, for the tests
// of the layers that look for the window showing a file: the program makes
// that class only with a display. Its class method "iterate" walks the
// windows a test shows, each an object answering "filepath" and "patcher" as
// a patcher view does. Registering the class lasts as long as the process,
// so a test uses it in a fresh process (fresh_process.h):
//
//     expect_in_fresh_process([] {
//         WindowStandIn windows;
//         windows.show(patcher);   // the patcher's file is now in a window
//         ...
//     });
#pragma once

#include <vector>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

class WindowStandIn {
public:
    // Registers the window class; false when a real one is already there.
    WindowStandIn()
    {
        if (class_findbyname(gensym("nobox"), gensym("jwind")))
            return;
        t_class *c = class_new("jwind", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(c, (method)iterate, "iterate", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        ours_ = true;
        shown().clear();
    }
    ~WindowStandIn()
    {
        for (t_object *v : shown())
            object_free(v);
        shown().clear();
    }
    bool ours() const { return ours_; }
    // Shows the patcher in a window: its view answers the patcher's file.
    void show(t_object *patcher)
    {
        auto *v = (View *)object_alloc(view_class());
        v->filepath = object_attr_getsym(patcher, gensym("filepath"));
        v->patcher = patcher;
        shown().push_back(&v->ob);
    }

private:
    struct View {
        t_object ob;
        t_symbol *filepath;
        t_object *patcher;
    };
    static std::vector<t_object *> &shown()
    {
        static std::vector<t_object *> views;
        return views;
    }
    static t_class *view_class()
    {
        static t_class *c = [] {
            t_class *made = class_new("zunshownview", nullptr, nullptr, sizeof(View), nullptr, 0);
            class_addattr(made, (t_object *)attr_offset_new("filepath", gensym("symbol"), 0, nullptr, nullptr,
                                                            offsetof(View, filepath)));
            class_addattr(made, (t_object *)attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr,
                                                            offsetof(View, patcher)));
            class_register(gensym("nobox"), made);
            return made;
        }();
        return c;
    }
    // As the window class walks its windows: the routine gets each window's
    // view; a non-zero answer ends the walk.
    static long iterate(t_object *, long (*fn)(t_object *, void *, t_object *), void *value)
    {
        for (t_object *v : shown())
            if (long r = fn(v, value, nullptr))
                return r;
        return 0;
    }
    bool ours_ = false;
};

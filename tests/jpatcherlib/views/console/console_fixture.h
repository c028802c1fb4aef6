// What the console's tests share: a console shown for the test's length
// (the console layer's sink meanwhile) on a scheduler whose time the test
// sets, emptied of what was posted before, and shut down at the end; its
// rows read back; objects that post.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/qelem.h"
#include "jpatcherlib/patcher/dataview/jdataview.h"
#include "jpatcherlib/views/console/jzunwindow.h"
#include "jpatcherlib/views/console/jzunwindow_internal.h"
#include "jpatcherlib/views/console/zunviewer.h"
#include "scheduler_time.h"

// Objects of class "zunposter" (in "nobox") post for the tests; they answer
// no "postname", so the console names them by their class.
inline t_object *new_poster()
{
    static t_class *c = [] {
        t_class *made = class_new("zunposter", (method) + []() -> void * { return nullptr; }, nullptr,
                                  sizeof(t_object), nullptr, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return (t_object *)object_alloc(c);
}

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scheduler_time_reset();
        jzunwindow_show();
        x = jzunwindow_get();
        ASSERT_NE(x, nullptr);
        drain();
        zunviewer_clearall(viewer());
    }
    void TearDown() override { jzunwindow_shutdown(); }

    t_zunviewer *viewer() const { return jzunwindow_viewer(x); }
    // Drains until the queue is empty, as the main thread's passes would.
    void drain()
    {
        for (int i = 0; i < 100 && jzunwindow_queued(x) > 0; i++)
            jzunwindow_qfn(x);
        jzunwindow_qfn(x);
    }
    // The rows' texts in the model's display order.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        t_jdataview *dv = viewer()->z_dv;
        for (long i = 0; i < jdataview_getnumrows(dv); i++)
            out.push_back(((t_postrow *)jdataview_id2row(dv, i))->p_text);
        return out;
    }
    long rows() const { return jdataview_getnumrows(viewer()->z_dv); }
    t_postrow *row(long i) const { return (t_postrow *)jdataview_id2row(viewer()->z_dv, i); }

    t_jzunwindow *x = nullptr;
};

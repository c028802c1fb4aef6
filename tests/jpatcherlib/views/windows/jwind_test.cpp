// Window objects on a private X server: positionless windows take the
// cascade in turn, untitled names count from 1, a short rectangle is
// refused, the backmost window has no next one, a window whose title bar
// lies above every display is moved down onto one; and, under a window
// manager, the window-order messages reorder its stacking list. Each case
// runs in a start of this program of its own with the server as display.
#include "jpatcherlib/views/windows/jwind.h"
#include "jpatcherlib/views/windows/jwind_internal.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "gui_session.h"

namespace {

using namespace zun_test;

// An owner that gives a window rectangle and a title, and no component.
struct OwnerObject {
    t_object ob;
    double windowrect[4];
    t_symbol *title;
};

t_class *owner_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunwindowowner", nullptr, nullptr, sizeof(OwnerObject), nullptr, 0);
        class_addattr(made, (t_object *)attr_offset_array_new("windowrect", gensym("float64"), 4, 0, nullptr,
                                                              nullptr, 0, offsetof(OwnerObject, windowrect)));
        class_addattr(made, (t_object *)attr_offset_new("title", gensym("symbol"), 0, nullptr, nullptr,
                                                        offsetof(OwnerObject, title)));
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// A window object for a new owner with that window rectangle.
t_object *window_for(double x, double y, double w, double h, const char *title = "w")
{
    auto *owner = (OwnerObject *)object_alloc(owner_class());
    owner->windowrect[0] = x;
    owner->windowrect[1] = y;
    owner->windowrect[2] = w;
    owner->windowrect[3] = h;
    owner->title = gensym(title);
    t_atom a;
    atom_setobj(&a, owner);
    return (t_object *)object_new_typed(gensym("nobox"), gensym("jwind"), 1, &a);
}

std::vector<double> rect_of(t_object *w)
{
    double v[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(w, gensym("rect"), 4, v);
    return {v[0], v[1], v[2], v[3]};
}

void pump(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

// Runs the test WindowChecks.NAME in a start of this program of its own,
// on the test's X server: the display is chosen when the program starts.
::testing::AssertionResult checks_pass(const XServer &x, const std::string &name)
{
    return window_checks_pass(x, "WindowChecks." + name);
}

class WindowChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!in_window_checks())
            GTEST_SKIP() << "run by the Windows tests on their own X server";
        jwind_initclass();
    }
};

class Windows : public ::testing::Test {
protected:
    void SetUp() override { ZUN_REQUIRE_GUI_TOOLS(); }
};

TEST_F(Windows, WithoutAWindowManagerCascadeNamesRectanglesOrderAndTitleBars)
{
    XServer x;
    ASSERT_TRUE(x.started());
    EXPECT_TRUE(checks_pass(x, "WithoutAWindowManager"));
}

TEST_F(WindowChecks, WithoutAWindowManager)
{
    {
        // Seven windows without a position: slots 0 to 5, then slot 0 again.
        std::vector<t_object *> windows;
        for (int i = 0; i < 7; i++)
            windows.push_back(window_for(0, 0, 200, 100));
        const double expected[7] = {25, 50, 75, 100, 125, 150, 25};
        for (int i = 0; i < 7; i++) {
            ASSERT_NE(windows[i], nullptr);
            std::vector<double> r = rect_of(windows[i]);
            EXPECT_EQ(r[0], expected[i]) << i;
            EXPECT_EQ(r[1], expected[i]) << i;
            EXPECT_EQ(r[2], 200) << i;
            EXPECT_EQ(r[3], 100) << i;
        }
        // A window with a position takes it and no slot.
        t_object *placed = window_for(300, 200, 120, 80);
        EXPECT_EQ(rect_of(placed), (std::vector<double>{300, 200, 120, 80}));

        EXPECT_EQ(jwind_nextuntitled(), gensym("Untitled1"));
        EXPECT_EQ(jwind_nextuntitled(), gensym("Untitled2"));

        t_atom three[3];
        for (t_atom &a : three)
            atom_setfloat(&a, 10);
        EXPECT_EQ(object_attr_setvalueof(placed, gensym("rect"), 3, three), -1);
        EXPECT_EQ(rect_of(placed), (std::vector<double>{300, 200, 120, 80}));

        t_object *bottom = jwind_getbottomwindow();
        ASSERT_NE(bottom, nullptr);
        EXPECT_EQ(jwind_getprev(jwind_gettopwindow()), nullptr);
        EXPECT_EQ(jwind_getnext(jwind_gettopwindow()), windows[6]);   // made just before the placed one
        long ac = 0;
        t_atom *av = nullptr;
        EXPECT_EQ(object_attr_getvalueof(bottom, gensym("next"), &ac, &av), -1);
        ASSERT_EQ(ac, 1);
        EXPECT_EQ(atom_getobj(av), nullptr);
        sysmem_freeptr(av);

        // A title bar above every display comes down to the top of the work area.
        t_atom high[4];
        const double r[4] = {400, -300, 200, 100};
        for (int i = 0; i < 4; i++)
            atom_setfloat(high + i, r[i]);
        object_attr_setvalueof(placed, gensym("rect"), 4, high);
        object_method(placed, gensym("moveifoffdisplay"));
        std::vector<double> moved = rect_of(placed);
        EXPECT_EQ(moved[0], 400);
        EXPECT_EQ(moved[1], 20);   // the title bar (20 without a frame) meets the top
        for (t_object *w : windows)
            object_free(w);
        object_free(placed);
    }
}

// The window objects in the window manager's stacking order, bottom first.
std::vector<t_object *> stacking()
{
    std::vector<t_object *> out;
    for (ZunTopLevelWindow *w : jwind_stacking_order())
        out.push_back((t_object *)w->getJWind());
    return out;
}

// Waits until the stacking order is the expected one.
bool stacking_becomes(const std::vector<t_object *> &expected)
{
    for (int i = 0; i < 100; i++) {
        if (stacking() == expected)
            return true;
        pump(50);
    }
    return false;
}

TEST_F(Windows, UnderAWindowManagerTheOrderMessagesRestackItsList)
{
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    EXPECT_TRUE(checks_pass(x, "UnderAWindowManager"));
}

TEST_F(WindowChecks, UnderAWindowManager)
{
    {
        t_object *a = window_for(100, 100, 200, 100, "a");
        t_object *b = window_for(150, 150, 200, 100, "b");
        t_object *c = window_for(200, 200, 200, 100, "c");
        for (t_object *w : {a, b, c}) {
            object_method(w, gensym("vis"));
            pump(100);
        }
        ASSERT_TRUE(stacking_becomes({a, b, c}));
        object_method_typed(c, gensym("nextwindow"), 0, nullptr, nullptr);   // c to the back, b to the front
        EXPECT_TRUE(stacking_becomes({c, a, b}));
        object_method_typed(b, gensym("previouswindow"), 0, nullptr, nullptr);   // none in front: the bottom one
        EXPECT_TRUE(stacking_becomes({a, b, c}));
        object_method(c, gensym("sendbehind"), a);
        EXPECT_TRUE(stacking_becomes({c, a, b}));
        for (t_object *w : {a, b, c})
            object_free(w);
    }
}

} // namespace

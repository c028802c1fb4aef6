// Obtrusive errors: listed once per text while a window shows the patcher,
// posted otherwise; dismissing tells their owner; an object freed meanwhile
// is never handed out again.
#include <gtest/gtest.h>

#include "console_capture.h"
#include "patcher_fixtures.h"

#include "core/kernel/base/post.h"
#include "core/kernel/seams/window_seam.h"
#include "seam_scope.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"

namespace {

// The errorview callback captures nothing, so the view it hands back has to live here. WindowShown
// sets it for its own lifetime; null stands for no window.
t_object *s_errorview = nullptr;

// ob comes first so that an Owner pointer can be cast to t_object and back. The tests read
// dismissed without setting it, so they count on object_alloc returning zeroed memory.
struct Owner {
    t_object ob;
    long dismissed;
    long param;
};

void owner_dismissed(Owner *x, t_atom_long param)
{
    x->dismissed++;
    x->param = param;
}

t_class *owner_class()
{
    // The initialiser runs on the first call only, so the class is registered once however many
    // owners the tests allocate.
    static t_class *c = [] {
        t_class *made = class_new("zunerrorowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
        class_addmethod(made, (method)owner_dismissed, "errordismissed", ATOMTYPE_LONG, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// A window view stands in for the patcher's own.
class WindowShown {
public:
    // The comma operator stores the view before m_scope is constructed, so the callback already
    // has a view to return once it is installed.
    explicit WindowShown(t_object *view) : m_scope((s_errorview = view, window_seam_install), with_errorview()) {}
    // This body runs before m_scope is destroyed, so the view is forgotten while the replaced seam
    // is still in place.
    ~WindowShown() { s_errorview = nullptr; }

private:
    static t_window_seam with_errorview()
    {
        // Starting from a copy of the current seam keeps its other callbacks as they are;
        // errorview alone is replaced.
        t_window_seam windows = window_seam();
        windows.errorview = [](t_object *x, t_object **shown) {
            *shown = x;
            return s_errorview;
        };
        return windows;
    }
    SeamScope<t_window_seam> m_scope;
};

} // namespace

TEST(ObtrusiveErrors, WithoutAWindowTheyArePosted)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0)}));
    ConsoleCapture cap;
    t_jbox *a = jpatcher_getfirstobject(p);
    jpatcher_error_obtrusive(p, (t_object *)a, "it broke");
    EXPECT_EQ(jpatcher_obtrusiveerror_count(p), 0);
    ASSERT_TRUE(cap.contains(1, "it broke"));
    // The console line carries the box as well as the text, so the error can be traced to its
    // object.
    EXPECT_EQ(cap.lines(1)[0].object, (t_object *)a);
}

TEST(ObtrusiveErrors, ATextIsListedOnceAndDismissingTellsTheOwner)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0)}));
    RecordingView view(p);
    // Declared after the view, this is destroyed before it, so s_errorview does not outlive the
    // view it points to.
    WindowShown shown(view.object());
    auto *owner = (Owner *)object_alloc(owner_class());
    t_jbox *a = jpatcher_getfirstobject(p);
    jpatcher_error_obtrusive_owner(p, (t_object *)a, "overflow", (t_object *)owner, 7);
    // Same object, text, owner and number as the call before, so this adds neither an entry nor a
    // notification: three calls give a count of 2 and two "obtrusiveerror" keys.
    jpatcher_error_obtrusive_owner(p, (t_object *)a, "overflow", (t_object *)owner, 7);
    jpatcher_error_obtrusive(p, nullptr, "second");
    ASSERT_EQ(jpatcher_obtrusiveerror_count(p), 2);
    EXPECT_EQ(view.keys("patchernotify"), (std::vector<std::string>{"obtrusiveerror", "obtrusiveerror"}));
    t_object *o = nullptr, *who = nullptr;
    const char *text = nullptr;
    long param = 0;
    jpatcher_get_obtrusiveerror(p, 0, &o, &text, &who, &param);
    EXPECT_EQ(o, (t_object *)a);
    EXPECT_STREQ(text, "overflow");
    EXPECT_EQ(who, (t_object *)owner);
    EXPECT_EQ(param, 7);
    // Clearing index 0 sends the owner the 7 given with the error, and "second" moves down from
    // index 1 to index 0.
    jpatcher_clear_obtrusiveerror(p, 0);
    EXPECT_EQ(owner->dismissed, 1);
    EXPECT_EQ(owner->param, 7);
    EXPECT_EQ(jpatcher_obtrusiveerror_count(p), 1);
    jpatcher_get_obtrusiveerror(p, 0, nullptr, &text, nullptr, nullptr);
    EXPECT_STREQ(text, "second");
    object_free(owner);
}

// The list remembers objects by their liveness serials: an object freed
// while its error is listed is never handed out, not even when a new object
// takes its address.
TEST(ObtrusiveErrors, AFreedObjectIsNotHandedOut)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0), testbox_json("b", 0, 0)}));
    RecordingView view(p);
    WindowShown shown(view.object());
    auto *owner = (Owner *)object_alloc(owner_class());
    t_jbox *a = jpatcher_getboxfromid(p, gensym("a"));
    jpatcher_error_obtrusive_owner(p, (t_object *)a, "gone", (t_object *)owner, 1);
    object_free(owner);
    jpatcher_deleteobj(p, a);
    auto *newcomer = (Owner *)object_alloc(owner_class());   // may reuse an address
    // Both start as non-null junk, so the null checks below show that the call writes null and
    // does not merely leave them alone.
    t_object *o = (t_object *)1, *who = (t_object *)1;
    const char *text = nullptr;
    jpatcher_get_obtrusiveerror(p, 0, &o, &text, &who, nullptr);
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(who, nullptr);
    EXPECT_STREQ(text, "gone");
    jpatcher_clear_obtrusiveerror(p, 0);   // tells no freed owner
    // If the newcomer took the old owner's address, a dismissal sent by bare pointer would have
    // raised this count to 1.
    EXPECT_EQ(newcomer->dismissed, 0);
    object_free(newcomer);
}

TEST(ObtrusiveErrors, AnObjectInABoxRaisesItsErrorInItsPatcher)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0)}));
    RecordingView view(p);
    WindowShown shown(view.object());
    // The error is raised on the box, not on the patcher, and the format is expanded before
    // listing, giving "bad 3".
    object_error_obtrusive((t_object *)jpatcher_getfirstobject(p), "%s %d", "bad", 3);
    ASSERT_EQ(jpatcher_obtrusiveerror_count(p), 1);
    const char *text = nullptr;
    jpatcher_get_obtrusiveerror(p, 0, nullptr, &text, nullptr, nullptr);
    EXPECT_STREQ(text, "bad 3");
}

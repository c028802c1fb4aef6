// The patcher view's messages: the table a view answers, in its order, with
// the messages still to come listed (the list shrinks as they arrive); a
// second set-up of the class changing nothing; "subpatcher" answering only
// index 0; the prototype and context-item messages accepted;
// "updatecommand" asking the owner first, then the command's enabler;
// "updatelookandfeel" passed to the owner; the component accessors.
#include "jpatcherlib/views/view/patcherview_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/object_call.h"
#include "core/kernel/objects/patcher.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"

namespace {

// Every message of a patcher view, in registration order.
const char *const k_all[] = {
    "gettypelist", "getdefext", "getdeftype", "notify", "refcountoverride", "okclose", "forbidclose", "close",
    "hidewindow", "activate", "invalidatetoolbar", "vis", "makevisible", "makefrontmost", "invis",
    "moveifoffdisplay", "getimage", "getzoomedimage", "getboximage", "popupmenu", "addmouselistener",
    "removemouselistener", "patchernotify", "linenotify", "boxnotify", "screentocanvas", "canvastoscreen",
    "saveboxprototype", "listprototypes", "listboxprototype", "applyboxprototype", "rawsave", "saveto",
    "listboxcontextitems", "boxcontextitems", "insertboxtext", "subpatcher", "cut", "copy", "copycompressed",
    "paste", "clr", "dup", "begineditbox", "endeditbox", "seteditboxhighlightedregion",
    "seteditboxcaretposition", "patchercomponent", "patchercontentcomponent", "getholder", "getcomponent",
    "getframecomponent", "nativewindow", "boxcomponent", "setcontainedcomponent", "getcontainedcomponent",
    "getvisiblecanvasrect", "dragactive", "scrollto", "scrollviewtoshow", "scrollselectedobjectsintoview",
    "tinge", "fadetinge", "resizenotify", "visiblecanvasrectnotify", "updatecommand", "command", "anything",
    "savewindow", "window", "fullscreen", "topmost", "extension", "getwind", "ownerdrawsresizer", "getsyswind",
    "recreate_vis", "recreate_invis", "atbclick", "showtarget", "invalidateboxlayer", "removeboxlayer",
    "getboxlayer", "invalidateallboxlayers", "updatefind", "executefind", "findnextclicked", "findprevclicked",
    "findselectallclicked", "findtextchanged", "findreturnkeypressed", "findresults1clicked",
    "findresults2clicked", "finddoneclicked", "find_enableselectall", "getfindtext", "setfindtext",
    "getfindflags", "setfindflags", "setfindresult1text", "setfindresult2text", "setfindenablement",
    "updatelookandfeel", "wclose", "disableui", "select", "isinterestedinfiledrag", "dragenter", "dragmove",
    "dragexit", "dropfiles", "objectpalette",
};

// Still to come, with the work that brings them: the frame and its find
// bar, the menus and the palette target.
const char *const k_missing[] = {
    "popupmenu", "showtarget", "updatefind", "executefind",
    "findnextclicked", "findprevclicked", "findselectallclicked", "findtextchanged", "findresults1clicked",
    "findresults2clicked", "finddoneclicked", "find_enableselectall", "getfindtext", "setfindtext",
    "getfindflags", "setfindflags", "setfindresult1text", "setfindresult2text", "setfindenablement",
};

// The rectangle's accessors, answered besides the table for objects that
// embed a view, the picture the zun object's "exportimage" asks for, and
// the colour command, which no command of the table names.
const char *const k_besides[] = {"getrect", "setrect", "doexportimage", "color"};

// Runs the class set-up on every call and then looks the class up by name, so a test can use it
// without depending on which test ran before. This is sound only because a repeated set-up changes
// nothing, which a test below checks.
t_class *view_class()
{
    patcherview_initclass();
    return class_findbyname(gensym("nobox"), gensym("patcherview"));
}

// The name is a std::string, so the comparison is by text and not by the address of the literals.
bool listed(const char *const *begin, const char *const *end, const std::string &name)
{
    return std::find_if(begin, end, [&](const char *n) { return name == n; }) != end;
}

// An owner that answers "updatecommand" for "owned" (handled, 7) and
// "refused" (handled, 0), leaves the others to the view, and records
// "updatelookandfeel".
struct OwnerObject {
    t_object ob;
    // The view that sent "updatelookandfeel", kept so the test can check that the sender passes
    // itself along.
    t_object *lookandfeel_from;
};

// The answer and the handled flag are separate: "refused" returns 0 with the flag set, which must
// end the search just as "owned" does with 7. For other names the flag is left alone, and the odd
// return value would show up if the view used it.
long owner_updatecommand(OwnerObject *, t_symbol *name, long *handled)
{
    if (name == gensym("owned") || name == gensym("refused")) {
        *handled = 1;
        return name == gensym("owned") ? 7 : 0;
    }
    return 99;   // not handled: this answer must not count
}

void owner_updatelookandfeel(OwnerObject *x, t_object *view)
{
    x->lookandfeel_from = view;
}

t_class *owner_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zuncommandowner", nullptr, nullptr, sizeof(OwnerObject), nullptr, 0);
        class_addmethod(made, (method)owner_updatecommand, "updatecommand", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)owner_updatelookandfeel, "updatelookandfeel", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// Tells an answer that came from the enabler apart from the same number coming from elsewhere.
t_atom_long s_enabler_calls = 0;

long enabled_command(void *, t_symbol *)
{
    s_enabler_calls++;
    return 1;
}

// Does nothing, but a command needs a function to run beside its enabler; the test asks only
// whether the command is enabled.
t_err run_command(void *, t_symbol *, long, t_atom *, t_atom *)
{
    return 0;
}

} // namespace

TEST(PatcherViewMessages, TheTableInOrderAndWhatIsStillToCome)
{
    t_class *c = view_class();
    // The expected table is k_all without the names in k_missing, followed by k_besides. A message
    // that gets implemented must therefore be registered at its place in k_all and taken out of
    // k_missing in the same change.
    std::vector<std::string> expected;
    for (const char *name : k_all)
        if (!listed(std::begin(k_missing), std::end(k_missing), name))
            expected.push_back(name);
    for (const char *name : k_besides)
        expected.push_back(name);
    std::vector<std::string> registered;
    for (const t_patcherview_message &m : patcherview_messages())
        registered.push_back(m.name);
    // Compares the order as well as the names, so a message registered in the wrong place fails
    // too.
    EXPECT_EQ(registered, expected);
    for (const char *name : k_missing) {
        // Catches a misspelled entry in k_missing, which would otherwise exclude nothing and pass
        // the next check for the wrong reason.
        EXPECT_TRUE(listed(std::begin(k_all), std::end(k_all), name)) << name;
        EXPECT_EQ(class_mess(c, gensym(name)), nullptr) << name << " is answered: take it off the list";
    }
    // Checks that every entry of the table really arrived in the class with the argument type the
    // table gives it. The test stops at a name that is not found, as the next line reads through
    // the pointer.
    for (const t_patcherview_message &m : patcherview_messages()) {
        t_messlist *ml = class_mess(c, gensym(m.name));
        ASSERT_NE(ml, nullptr) << m.name;
        EXPECT_EQ((long)ml->m_type[0], m.type) << m.name;
    }
    // These three are checked against a fixed type rather than the table's own, so a wrong type
    // written in the table is noticed as well.
    for (const char *name : {"patchernotify", "linenotify", "boxnotify"})
        EXPECT_EQ((long)class_mess(c, gensym(name))->m_type[0], (long)ATOMTYPE_GIMME) << name;
}

TEST(PatcherViewMessages, ASecondSetUpChangesNothing)
{
    t_class *c = view_class();
    // The method pointer and the address of the default look and feel are taken before the extra
    // set-up, to be compared afterwards; a set-up that ran twice could replace either.
    method vis = class_method(c, gensym("vis"));
    juce::LookAndFeel *look = &juce::LookAndFeel::getDefaultLookAndFeel();
    patcherview_initclass();
    EXPECT_EQ(view_class(), c);
    EXPECT_EQ(class_method(c, gensym("vis")), vis);
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), look);
}

TEST(PatcherViewMessages, SubpatcherAnswersThePatcherAtIndexZeroOnly)
{
    Patcher p;
    OffscreenView view(p, 200, 100);
    EXPECT_EQ(object_method(view, gensym("subpatcher"), (void *)0, nullptr), (void *)p.get());
    EXPECT_EQ(object_method(view, gensym("subpatcher"), (void *)1, nullptr), nullptr);
    // The index is passed by pointer and moves on with each call, so the same two lines ask for
    // index 0 and then index 1. The null from the second call is what ends a caller's loop over
    // subpatchers.
    long index = 0;
    EXPECT_EQ(object_subpatcher(view, &index, nullptr), (void *)p.get());
    EXPECT_EQ(object_subpatcher(view, &index, nullptr), nullptr);
}

TEST(PatcherViewMessages, PrototypeAndContextMessagesAreAcceptedAndDoNothing)
{
    Patcher p(patcher_json({testbox_json("a", 10, 10)}));
    OffscreenView view(p, 200, 100);
    t_jbox *box = jpatcher_get_firstobject(p);
    for (const char *name : {"saveboxprototype", "listprototypes", "listboxprototype", "applyboxprototype",
                             "listboxcontextitems", "boxcontextitems"}) {
        // Needed because a message the view does not know would also give null; this shows that
        // the null below comes from a method that exists.
        ASSERT_NE(zgetfn(view, gensym(name)), nullptr) << name;
        EXPECT_EQ(object_method(view, gensym(name), box, nullptr, nullptr), nullptr) << name;
    }
    // The same box is still first in the patcher and still has its component, so none of the six
    // messages removed or replaced it.
    EXPECT_EQ(jpatcher_get_firstobject(p), box);
    EXPECT_NE(view.component().boxComponentFromBox(box), nullptr);
}

TEST(PatcherViewMessages, UpdatecommandAsksTheOwnerFirstThenTheEnabler)
{
    t_class *c = view_class();
    // The command is added to the shared class, not to one view, so it stays there for the tests
    // that run later in the same process. Its name appears in none of the lists above.
    class_addcommand(c, (method)run_command, (method)enabled_command, nullptr, "zuntestcommand");
    Patcher p;
    auto *owner = (OwnerObject *)object_alloc(owner_class());
    OffscreenView view(p, 100, 100);
    object_attr_setobj(view, gensym("owner"), (t_object *)owner);
    // The flag starts at 0 and must come back as 1 for every name, whether the owner, an enabler
    // or neither knew the command.
    auto ask = [&](const char *name) {
        long handled = 0;
        long answer = (long)(t_ptr_int)object_method(view, gensym("updatecommand"), gensym(name), &handled);
        EXPECT_EQ(handled, 1) << name;
        return answer;
    };
    EXPECT_EQ(ask("owned"), 7);
    EXPECT_EQ(ask("refused"), 0);
    // Starts the count afresh, so the 1 expected below belongs to the next question alone.
    s_enabler_calls = 0;
    // The owner returns 99 here without setting the flag, so a result of 1 proves that its answer
    // was dropped and the enabler was asked.
    EXPECT_EQ(ask("zuntestcommand"), 1);
    EXPECT_EQ(s_enabler_calls, 1);
    // Neither the owner nor an enabler knows this name, and the view answers 0, which reads as
    // disabled.
    EXPECT_EQ(ask("nosuchcommand"), 0);

    object_method(view, gensym("updatelookandfeel"));
    EXPECT_EQ(owner->lookandfeel_from, (t_object *)view);
    // The view is destroyed at the end of the scope, after the owner has been freed, so it must
    // let go of it first.
    object_attr_setobj(view, gensym("owner"), nullptr);
    object_free(owner);
}

TEST(PatcherViewMessages, ComponentAccessorsWriteWhatTheViewHolds)
{
    Patcher p(patcher_json({testbox_json("a", 10, 10)}));
    Patcher other(patcher_json({testbox_json("b", 10, 10)}));
    OffscreenView view(p, 200, 100);
    t_jbox *box = jpatcher_get_firstobject(p);
    // Sends a message that writes a component through its last argument. The variable starts as an
    // address that is neither null nor a real component, so a null result proves that the view
    // wrote it; the address is never followed. Messages about a box take the box first.
    auto written = [&](const char *message, void *arg = nullptr) {
        juce::Component *out = (juce::Component *)0x1;
        if (arg)
            object_method(view, gensym(message), arg, &out);
        else
            object_method(view, gensym(message), &out);
        return out;
    };
    EXPECT_EQ(written("patchercomponent"), &view.component());
    EXPECT_EQ(written("getcomponent"), &view.component());   // no frame
    EXPECT_EQ(written("getframecomponent"), nullptr);
    EXPECT_EQ(written("boxcomponent", box), view.component().boxComponentFromBox(box));
    // A box from another patcher has no component in this view, and the view must say so by
    // writing null rather than by leaving the variable untouched.
    EXPECT_EQ(written("boxcomponent", jpatcher_get_firstobject(other)), nullptr);
    // The same trick as in the lambda: a view that wrote nothing would leave an address that
    // cannot equal the holder.
    t_object *holder = (t_object *)0x1;
    object_method(view, gensym("getholder"), &holder);
    EXPECT_EQ(holder, view.object()->holder);
    void *native = (void *)0x1;
    object_method(view, gensym("nativewindow"), &native);
    EXPECT_EQ(native, nullptr);   // offscreen: no window of its own

    // The box's component hosts what it is given and deletes what it held.
    auto *hosted = new juce::Component();
    // Turns null by itself when the component is deleted, so the deletion can be checked without
    // touching freed memory.
    juce::Component::SafePointer<juce::Component> watch(hosted);
    object_method(view, gensym("setcontainedcomponent"), box, hosted);
    EXPECT_EQ(written("getcontainedcomponent", box), hosted);
    // Giving null takes the hosted component out and deletes it. Ownership passed to the box's
    // component with the first call, which is why the test never deletes it itself.
    object_method(view, gensym("setcontainedcomponent"), box, nullptr);
    EXPECT_EQ(watch.getComponent(), nullptr);
    EXPECT_EQ(written("getcontainedcomponent", box), nullptr);
}

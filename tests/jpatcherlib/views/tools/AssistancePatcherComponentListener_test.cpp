// Assistance in a real view made offscreen and unlocked, the bubbles' world
// replaced: the pointer over an inlet or outlet circles it (radius the zoom
// times the port's width, a line three times the zoom, blue for a cold
// inlet, red otherwise) and shows the object's text beside it; the next
// inlet fades the old bubble out and shows a new one; starting a cord fades
// the outlet's bubble out over 250 ms; a presentation view shows nothing;
// with "assistance" off only the circle shows and the clue window takes the
// class name and the text until the pointer leaves.
#include "jpatcherlib/views/tools/AssistancePatcherComponentListener.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bubble_environment.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "jpatcherlib/views/clue/jclue.h"
#include "jpatcherlib/views/clue/jclue_internal.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/tools/MyBubbleComponent.h"
#include "mouse_events.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"
#include "seam_scope.h"

namespace {

// "zuncoldbox": two inlets, the right one cold, and one outlet, each with
// its own assistance text.
struct ColdBox {
    t_jbox box;
    void *proxy;
    long inletnum;
};

void coldbox_assist(ColdBox *, void *, long kind, long index, char *text)
{
    snprintf(text, 512, "%s %ld", kind == 1 ? "inlet" : "outlet", index);
}

void coldbox_inletinfo(ColdBox *, void *, long index, char *cold)
{
    *cold = index == 1 ? 1 : 0;
}

void coldbox_free(ColdBox *x)
{
    jbox_free(&x->box);
    object_free(x->proxy);
}

void *coldbox_new(t_symbol *, long argc, t_atom *argv);

t_class *coldbox_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zuncoldbox", (method)coldbox_new, (method)coldbox_free, sizeof(ColdBox), nullptr,
                                  ATOMTYPE_GIMME, 0);
        jbox_initclass(made, BOXFLAG_DRAWFIRSTIN);
        class_addmethod(made, (method)coldbox_assist, "assist", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)coldbox_inletinfo, "inletinfo", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

void *coldbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (ColdBox *)object_alloc(coldbox_class());
    jbox_new(&x->box, BOXFLAG_DRAWFIRSTIN, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    x->proxy = proxy_new(x, 1, &x->inletnum);
    outlet_new(x, nullptr);
    jbox_ready(&x->box);
    return x;
}

std::string coldbox_json(const std::string &id, double x, double y)
{
    coldbox_class();
    return R"({"box": {"zunclass": "zuncoldbox", "id": ")" + id + R"(", "patching_rect": [)" + std::to_string(x) +
           ", " + std::to_string(y) + ", 80, 22]}}";
}

// The preferences a test sets; others are unset.
std::map<std::string, long> &preferences()
{
    static std::map<std::string, long> p;
    return p;
}

bool preference(t_symbol *name, t_atom *value)
{
    auto found = preferences().find(name->s_name);
    if (found == preferences().end())
        return false;
    atom_setlong(value, found->second);
    return true;
}

// An unlocked view of one cold box, its preferences and bubbles in hand.
struct Scene {
    // Ports 7 units wide.
    explicit Scene(double zoom = 1)
        : patcher(patcher_json({coldbox_json("a", 50, 60)})), width(patcher), view(patcher, 600, 400),
          preferencesScope(shell_seam_install, install())
    {
        view.set_locked(false);
        view.set_zoom(zoom);
    }
    static const t_shell_seam &install()
    {
        static t_shell_seam t;
        t = shell_seam();
        t.preference_get = preference;
        return t;
    }
    PatcherComponent &pc() { return view.component(); }
    BoxComponent *box() { return pc().boxComponentFromBox(jpatcher_get_firstobject(patcher)); }
    AssistancePatcherComponentListener *listener()
    {
        for (PatcherComponentListener *l : pc().getListeners())
            if (auto *a = dynamic_cast<AssistancePatcherComponentListener *>(l))
                return a;
        return nullptr;
    }
    MyBubbleMessageComponent *bubble()
    {
        AssistanceComponent *c = listener()->getAssistanceComponent();
        return c ? c->getBubble() : nullptr;
    }
    // The pointer moved to the middle of the box's port, as the box
    // component hands its moves on.
    void hover(long index, bool outlet)
    {
        t_jbox *b = box()->getBox();
        t_rect r{}, port{};
        jbox_get_patching_rect(b, &r);
        jbox_ioplacement(b, view, index, &port, nullptr, outlet);
        int x, y;
        pc().canvasToComponentPosition(box(), r.x + port.x + port.width / 2, r.y + port.y + port.height / 2, x, y);
        pc().mouseMove(mouse_event(*box(), {(float)x, (float)y}, {}), box());
    }
    // Fades a bubble that was given up to its end.
    void finish(juce::Component::SafePointer<MyBubbleMessageComponent> &b)
    {
        for (int i = 0; i < 40 && b; i++) {
            world.advance(33);
            b->fadeStep();
        }
    }

    struct PortWidth {
        explicit PortWidth(t_jpatcher *p) { object_attr_setfloat(p, gensym("inlettargetwidth"), 7); }
    };
    BubbleEnvironment world;
    Patcher patcher;
    PortWidth width;
    OffscreenView view;
    SeamScope<t_shell_seam> preferencesScope;
};

struct PortCase {
    const char *name;
    long index;
    bool outlet;
    bool blue;
};

TEST(Assistance, ThePortUnderThePointerIsCircledAtTheZoomAndItsTextShownBesideIt)
{
    Scene s(2);
    preferences() = {{"assistance", 1}};
    const PortCase cases[] = {
        {"hot inlet", 0, false, false},
        {"cold inlet", 1, false, true},
        {"outlet", 0, true, false},
    };
    for (const PortCase &c : cases) {
        s.hover(c.index, c.outlet);
        MyBubbleMessageComponent *b = s.bubble();
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(s.world.added, &c - cases + 1) << c.name << ": one bubble on the desktop for each port";
        EXPECT_TRUE(b->getUseCircle()) << c.name;
        EXPECT_DOUBLE_EQ(b->getCircleRadius(), 14) << c.name << ": twice the 7-unit port";
        EXPECT_DOUBLE_EQ(b->getCircleLineWidth(), 6) << c.name;
        EXPECT_EQ(b->getCircleColour(), (c.blue ? juce::Colours::blue : juce::Colours::red).withAlpha(0.3f)) << c.name;
        EXPECT_EQ(b->getCircleConnectionPlace(), c.outlet ? MyBubbleComponent::Outlet : MyBubbleComponent::Inlet);
        EXPECT_TRUE(b->getShowBubble());
        EXPECT_TRUE(b->getText().endsWith(juce::String(c.outlet ? "outlet " : "inlet ") + juce::String(c.index)))
            << c.name << ": " << b->getText();
        s.pc().updateMouseNearParameters(HITTEST_NOTHING, nullptr, 0);
    }
    EXPECT_EQ(s.bubble(), nullptr);
}

TEST(Assistance, TheNextInletFadesTheOldBubbleOutAndACordStartFadesTheOutletsOut)
{
    Scene s;
    preferences() = {{"assistance", 1}};
    s.hover(0, false);
    juce::Component::SafePointer<MyBubbleMessageComponent> first(s.bubble());
    ASSERT_NE(first, nullptr);
    s.hover(1, false);
    ASSERT_NE(s.bubble(), nullptr);
    EXPECT_NE(s.bubble(), first.getComponent());
    EXPECT_TRUE(first && first->isDeleting()) << "the old bubble fades out";
    s.finish(first);
    EXPECT_EQ(first, nullptr);

    s.hover(0, true);
    juce::Component::SafePointer<MyBubbleMessageComponent> outlet(s.bubble());
    ASSERT_NE(outlet, nullptr);
    for (int i = 0; i < 8; i++) {   // its fade-in ends
        s.world.advance(33);
        outlet->fadeStep();
    }
    // A press on the outlet starts a cord.
    t_rect r{}, port{};
    jbox_get_patching_rect(s.box()->getBox(), &r);
    jbox_ioplacement(s.box()->getBox(), s.view, 0, &port, nullptr, 1);
    int x, y;
    s.pc().canvasToComponentPosition(s.box(), r.x + port.x + 2, r.y + port.y + 1, x, y);
    s.pc().mouseDown(mouse_event(*s.box(), {(float)x, (float)y}, juce::ModifierKeys::leftButtonModifier), s.box(), 0,
                     0, true);
    ASSERT_NE(s.pc().getPendingLine(), nullptr);
    EXPECT_EQ(s.listener()->getAssistanceComponent(), nullptr);
    ASSERT_TRUE(outlet && outlet->isDeleting());
    int elapsed = 0;
    while (outlet && elapsed < 1000) {
        s.world.advance(33);
        elapsed += 33;
        outlet->fadeStep();
    }
    EXPECT_EQ(outlet, nullptr);
    EXPECT_GE(elapsed, 250);
    EXPECT_LT(elapsed, 283) << "over 250 ms";
    s.pc().abandonPendingLine();
}

TEST(Assistance, APresentationViewShowsNothing)
{
    Scene s;
    preferences() = {{"assistance", 1}};
    object_attr_setlong(s.box()->getBox(), gensym("presentation"), 1);
    s.view.set_presentation(true);
    s.pc().updateMouseNearParameters(HITTEST_INLET, s.box(), 0);
    EXPECT_EQ(s.listener()->getAssistanceComponent(), nullptr);
    EXPECT_EQ(s.world.added, 0);
}

TEST(Assistance, WithAssistanceOffOnlyTheCircleShowsAndTheClueWindowHasTheText)
{
    Scene s;
    preferences() = {{"assistance", 0}};
    jclue_writetext(0, "", "");
    s.hover(1, false);
    MyBubbleMessageComponent *b = s.bubble();
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->getShowBubble());
    EXPECT_TRUE(b->getUseCircle());
    EXPECT_STREQ(jclue_lastheading(), "zuncoldbox");
    EXPECT_TRUE(std::string(jclue_lasttext()).find("inlet 1") != std::string::npos) << jclue_lasttext();
    juce::Component::SafePointer<MyBubbleMessageComponent> gone(b);
    s.pc().updateMouseNearParameters(HITTEST_NOTHING, nullptr, 0);
    EXPECT_STREQ(jclue_lastheading(), "");
    EXPECT_STREQ(jclue_lasttext(), "") << "leaving the inlet clears the clue window";
    s.finish(gone);
}

} // namespace

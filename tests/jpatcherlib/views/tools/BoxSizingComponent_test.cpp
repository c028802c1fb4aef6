// Sizing handles and the inspector button in an unlocked view made
// offscreen: a handle is 8 units at zoom 1 and never under 2 pixels; the
// patching view's one handle sits at the bottom-right inside a bordered
// box; a presentation box gets eight, at its corners and edge middles,
// active as its size flags allow, an inactive one outlined light grey and
// pressed as the body; the inspector button's release inside sends
// "inspector" with the box to the view, outside nothing, and for an object
// box being edited shows two lines and sends "objectlist".
#include "jpatcherlib/views/tools/BoxSizingComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/class.h"
#include "creation_standin.h"
#include "relay_class.h"
#include "tools_scene.h"

namespace {

constexpr int k_left = juce::ModifierKeys::leftButtonModifier;

PaintBox *paintbox(t_jbox *b)
{
    return (PaintBox *)b;
}

// The handles of the tools layer that belong to the box component.
std::vector<BoxSizingComponent *> handles_of(PatcherComponent &pc, BoxComponent *box)
{
    std::vector<BoxSizingComponent *> found;
    for (int i = 0; i < pc.getToolsLayer()->getNumChildComponents(); i++)
        if (auto *h = dynamic_cast<BoxSizingComponent *>(pc.getToolsLayer()->getChildComponent(i));
            h && h->getBoxComponent() == box)
            found.push_back(h);
    return found;
}

juce::Image picture(juce::Component &c)
{
    juce::Image image(juce::Image::ARGB, std::max(1, c.getWidth()), std::max(1, c.getHeight()), true);
    juce::Graphics g(image);
    c.paintEntireComponent(g, false);
    return image;
}

TEST(BoxSizingComponent, AHandleIs8UnitsAtZoom1AndNeverUnder2Pixels)
{
    struct Case {
        double zoom, units;
        int pixels;
    } const cases[] = {{1, 8, 8}, {2, 8, 16}, {0.25, 8, 2}, {0.1, 20, 2}};
    for (const Case &c : cases) {
        ToolScene s({paintbox_json("a", 40, 40, 60, 30)});
        s.view.set_zoom(c.zoom);
        EXPECT_NEAR(BoxSizingComponent::getSquareSizeForBox(s.box("a")), c.units, 1e-4) << "zoom " << c.zoom;
        BoxSizingComponent handle(s.box("a"), SIZING_BOTTOMRIGHT, true);
        s.pc().getToolsLayer()->addAndMakeVisible(handle);
        handle.updateComponentBounds();
        EXPECT_NEAR(handle.getWidth(), c.pixels, 1) << "zoom " << c.zoom;
    }
}

TEST(BoxSizingComponent, APatchingViewsHandleSitsInsideTheBottomRightOfABorderedBox)
{
    ToolScene s({paintbox_json("a", 40, 50, 60, 30)});
    PaintBox *x = paintbox(s.boxOf("a"));
    x->own_params = true;
    x->params.d_borderthickness = 1;
    x->params.d_bordercolor = {0, 0, 0, 1};
    for (long mode : {SIZING_BOTTOMRIGHT, SIZING_TOPLEFT, SIZING_RIGHT}) {
        double hx, hy, hw, hh;
        BoxSizingComponent::getBoundsCanvasRelativeForBox(s.box("a"), mode, hx, hy, hw, hh);
        EXPECT_DOUBLE_EQ(hx - 40, 60 - 4.5) << "every mode at the bottom-right in a patching view";
        EXPECT_DOUBLE_EQ(hy - 50, 30 - 10);
        EXPECT_DOUBLE_EQ(hw, 8);
        EXPECT_DOUBLE_EQ(hh, 8);
    }
    // The pointer over that place shows the handle, directly above its box.
    s.pc().mouseMove(s.on("a", 40 + 58, 50 + 23, 0), s.box("a"));
    BoxSizingComponent *tool = s.pc().getBoxSizingTool();
    ASSERT_NE(tool, nullptr);
    juce::Component *layer = s.box("a")->getParentComponent();
    EXPECT_EQ(tool->getParentComponent(), layer);
    EXPECT_EQ(layer->getIndexOfChildComponent(tool), layer->getIndexOfChildComponent(s.box("a")) + 1);
    s.pc().mouseMove(s.on("a", 40 + 20, 50 + 15, 0), s.box("a"));
    EXPECT_EQ(s.pc().getBoxSizingTool(), nullptr) << "gone when the pointer leaves its place";
}

TEST(BoxSizingComponent, APresentationBoxGetsEightHandlesActiveAsItsFlagsAllow)
{
    ToolScene s({paintbox_json("a", 40, 50, 100, 40)});
    PaintBox *x = paintbox(s.boxOf("a"));
    x->own_params = true;
    x->params.d_borderthickness = 0;   // borderless
    object_attr_setlong(s.boxOf("a"), gensym("presentation"), 1);
    const double prect[4] = {40, 50, 100, 40};
    object_attr_setdouble_array(s.boxOf("a"), gensym("presentation_rect"), 4, prect);
    s.view.set_presentation(true);
    s.select({"a"});
    std::vector<BoxSizingComponent *> handles = handles_of(s.pc(), s.box("a"));
    ASSERT_EQ(handles.size(), 8u);
    const long order[] = {3, 7, 1, 5, 0, 2, 4, 6};
    for (size_t i = 0; i < 8; i++) {
        BoxSizingComponent *h = handles[i];
        EXPECT_EQ(h->getSizingMode(), order[i]) << "made in this order";
        double x, y, w, hh;
        h->getBoundsCanvasRelative(x, y, w, hh);
        const long m = h->getSizingMode();
        const double wantx = m == 0 || m == 6 || m == 7 ? -4 : m == 1 || m == 5 ? 46 : 96;
        const double wanty = m <= 2 ? -4 : m == 3 || m == 7 ? 16 : 36;
        EXPECT_DOUBLE_EQ(x - 40, wantx) << "mode " << m;
        EXPECT_DOUBLE_EQ(y - 50, wanty) << "mode " << m;
        // A box that grows only in width: its sides resize, the others stand
        // for the body, outlined light grey rather than black.
        const bool active = m == 3 || m == 7;
        EXPECT_EQ(h->isActive(), active) << "mode " << m;
        juce::Image p = picture(*h);
        EXPECT_EQ(p.getPixelAt(0, p.getHeight() / 2).withAlpha(1.0f),
                  active ? juce::Colours::black : juce::Colours::lightgrey)
            << "mode " << m;
    }
    // An inactive handle pressed is a press on the body.
    BoxSizingComponent *top = handles[2];
    ASSERT_FALSE(top->isActive());
    top->mouseDown(mouse_event(*top, {3, 3}, juce::ModifierKeys(k_left)));
    EXPECT_EQ(s.pc().getPressHit(), HITTEST_BOX);
    top->mouseUp(mouse_event(*top, {3, 3}, juce::ModifierKeys(k_left)));
    s.pc().clearSelection();
    EXPECT_TRUE(handles_of(s.pc(), s.box("a")).empty()) << "deselected: no handles";
}

// The view's owner, recording the messages the view offers it.
struct Owner {
    t_object ob;
};

std::vector<std::string> &owner_log()
{
    static std::vector<std::string> log;
    return log;
}

void owner_message(Owner *, t_symbol *s, long ac, t_atom *av)
{
    t_object *o = ac > 0 ? (t_object *)atom_getobj(av) : nullptr;
    owner_log().push_back(std::string(s->s_name) + " " + (o ? object_classname(o)->s_name : "-"));
}

t_object *new_owner()
{
    static t_class *c = [] {
        t_class *k = class_new("zunbuttonowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
        class_addmethod(k, (method)owner_message, "inspector", ATOMTYPE_GIMME, 0);
        class_addmethod(k, (method)owner_message, "objectlist", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return (t_object *)object_alloc(c);
}

TEST(InspectorButtonComponent, ItsReleaseInsideSendsInspectorWithTheBoxOutsideNothing)
{
    ToolScene s({paintbox_json("a", 60, 50, 80, 30)});
    t_object *owner = new_owner();
    object_attr_setobj(s.view, gensym("owner"), owner);
    owner_log().clear();
    // The pointer near the box's left edge shows the button.
    s.pc().mouseMove(s.on("a", 61, 65, 0), s.box("a"));
    InspectorButtonComponent *button = s.pc().getInspectorButton();
    ASSERT_NE(button, nullptr);
    double x, y, w, h;
    button->getBoundsCanvasRelative(x, y, w, h);
    EXPECT_DOUBLE_EQ(x, 60 - 9);
    EXPECT_DOUBLE_EQ(y, 50 + 15 - 6);
    EXPECT_DOUBLE_EQ(w, 14);
    const juce::Point<float> centre(button->getWidth() / 2.0f, button->getHeight() / 2.0f);
    for (bool inside : {false, true}) {
        button->mouseDown(mouse_event(*button, centre, juce::ModifierKeys(k_left)));
        EXPECT_TRUE(button->isPressed());
        const juce::Point<float> release = inside ? centre : juce::Point<float>(200, 200);
        button->mouseDrag(mouse_event(*button, release, juce::ModifierKeys(k_left), 1, juce::Time(1000), centre));
        EXPECT_EQ(button->isPressed(), inside);
        button->mouseUp(mouse_event(*button, release, juce::ModifierKeys(k_left), 1, juce::Time(1000), centre));
        EXPECT_EQ(owner_log(), inside ? std::vector<std::string>{"inspector zunpaintbox"} : std::vector<std::string>{})
            << (inside ? "inside" : "outside");
    }
    object_attr_setobj(s.view, gensym("owner"), nullptr);
    object_free(owner);
}

TEST(InspectorButtonComponent, ForAnObjectBoxBeingEditedItShowsTwoLinesAndSendsObjectlist)
{
    creation_standin();
    relay_class();
    ToolScene s({R"({"box": {"zunclass": "newobj", "id": "t", "text": "zunrelay a",
                 "patching_rect": [60.0, 50.0, 80.0, 22.0]}})"});
    t_object *owner = new_owner();
    object_attr_setobj(s.view, gensym("owner"), owner);
    owner_log().clear();
    s.pc().mouseMove(s.on("t", 61, 61, 0), s.box("t"));
    ASSERT_NE(s.pc().getInspectorButton(), nullptr);
    juce::Image info = picture(*s.pc().getInspectorButton());
    s.pc().beginEditBox(s.boxOf("t"), nullptr);
    ASSERT_EQ(s.pc().getCurrentEditBox(), s.box("t"));
    InspectorButtonComponent *button = s.pc().getInspectorButton();
    ASSERT_TRUE(button->actionIsObjectList());
    juce::Image lines = picture(*button);
    // The strokes run from x 3 to 9 at y 4.5 and 7.5; the letter stands in
    // the middle.
    auto white = [](const juce::Image &p, int x, int y) {
        const juce::Colour c = p.getPixelAt(x, y);
        return c.getBrightness() > 0.85f && c.getSaturation() < 0.25f;
    };
    EXPECT_TRUE(white(lines, 4, 4) || white(lines, 4, 5));
    EXPECT_FALSE(white(info, 4, 4) || white(info, 4, 5));
    const juce::Point<float> centre(button->getWidth() / 2.0f, button->getHeight() / 2.0f);
    button->mouseDown(mouse_event(*button, centre, juce::ModifierKeys(k_left)));
    button->mouseUp(mouse_event(*button, centre, juce::ModifierKeys(k_left)));
    EXPECT_EQ(owner_log(), std::vector<std::string>{"objectlist newobj"});
    s.pc().endEditBox();
    object_attr_setobj(s.view, gensym("owner"), nullptr);
    object_free(owner);
}

} // namespace

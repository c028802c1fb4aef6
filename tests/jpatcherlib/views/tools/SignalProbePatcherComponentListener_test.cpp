// The signal probe in an unlocked view made offscreen, over a test class's
// signal cord (the bubbles' world replaced): the meter lights 10 of its 12
// segments for 0.5, all and the clip mark for 1.0, none for 0.000001; a
// meter 160 wide has a pitch of 12 and segments 11 wide; a symbol is shown
// as text and a second float sets the meter; the text changes every third
// tick, the meter every tick; with "probeenable" off the cord is sent
// nothing; a source that reports more atoms than it was given room for is
// read to the room only; a long text is cut where a character begins; the
// cord's deletion ends the probe.
#include "jpatcherlib/views/tools/SignalProbePatcherComponentListener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kernel/base/charset.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "signal_box.h"
#include "tools_scene.h"

namespace {

// A test builds two boxes joined by one cord, sets the "probeenable" preference and resets the
// shared probe state before touching the view. It then scripts what the source reports with
// answer(), moves the pointer on and off the cord with enter() and leave(), and reads the result
// from the listener, its bubble and the log. The log and the answer are reached through free
// functions and the tick count is static, so all three outlive a test.
struct Probe : ToolScene {
    explicit Probe(bool on = true)
        : ToolScene({sigbox_json("sig", "signal", 20, 20), sigbox_json("in", "", 120, 20)},
                    {cord_json("sig", 0, "in", 0)})
    {
        preferences({{"probeenable", on ? 1 : 0}});
        probe_log().clear();
        probe_answer() = {};
        // The tick count is static and decides which ticks refresh the text, so a count left by an
        // earlier test would shift the phase.
        SignalProbePatcherComponentListener::s_ticks = 0;
    }
    ~Probe() { probe_answer() = {}; }
    // Searches the view's listeners by dynamic type and gives null if none matches; the tests
    // dereference the result unchecked.
    SignalProbePatcherComponentListener *listener()
    {
        for (PatcherComponentListener *l : pc().getListeners())
            if (auto *p = dynamic_cast<SignalProbePatcherComponentListener *>(l))
                return p;
        return nullptr;
    }
    PatchlineComponent *line() { return pc().PatchlineComponentFromPatchline(jpatcher_get_firstline(patcher)); }
    // Hands the hit-test result straight to the view, so no pointer coordinates or mouse events
    // are involved.
    void enter() { pc().updateMouseNearParameters(HITTEST_PATCHLINE, line(), 0); }
    void leave() { pc().updateMouseNearParameters(HITTEST_NOTHING, nullptr, 0); }
    void answer(std::vector<t_atom> atoms, long reported = -1) { probe_answer() = {std::move(atoms), reported}; }
};

t_atom f(double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}

t_atom sym(const char *s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

TEST(SignalProbe, TheMeterLightsOneSegmentFor3dBAndTheClipMarkAtFullScale)
{
    // 0.5 is about -6 dB, two 3 dB steps below full scale, so 12 - 2 = 10 segments light. 2.0 lies
    // above full scale and stays at 12; 0.000001 is -120 dB, far below the 36 dB the meter spans.
    struct Case {
        double level;
        int lit;
        bool clip;
    } const cases[] = {{0.5, 10, false}, {1.0, 12, true}, {2.0, 12, true}, {0.000001, 0, false}, {0, 0, false}};
    BubbleEnvironment world;
    for (const Case &c : cases) {
        EXPECT_EQ(SignalBubbleMessageComponent::litSegments(c.level, 12), c.lit) << c.level;
        SignalBubbleMessageComponent b(nullptr);
        b.setMargins(12, 8, 10);
        b.setMinimumWidth(53);
        b.setMeterValue(c.level);
        b.setText("0.5000 and more text to make it wide");
        b.setPosition(400, 400, {384, 384, 32, 32});
        // The image starts cleared to transparent, so a pixel that paint leaves alone cannot pass
        // for a lit segment.
        juce::Image image(juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
        juce::Graphics g(image);
        b.paint(g);
        int cw, ch;
        b.getContentSize(cw, ch);
        const juce::Rectangle<int> q = b.getContentRectangle();
        // Samples the middle of segment i. The meter is 14 narrower than the content, 7 on either
        // side, which is why 7 is added back to x. Index 12, one past the last segment, is the
        // clip mark.
        auto segment = [&](int i) {
            int x, w;
            b.calcMeterRect(q.getWidth() - 14, i, x, w);
            return image.getPixelAt(q.getX() + x + 7 + w / 2, q.getY() + ch + 9);
        };
        for (int i = 0; i < 12; i++) {
            // Lit colours go by position: 0 to 5 green, 6 to 8 yellow, 9 to 11 orange. At 0.5
            // segments 0 to 9 are lit, so just one is orange.
            const juce::Colour want = i < c.lit ? (i >= 9 ? juce::Colour(255, 153, 0)
                                                   : i < 6  ? juce::Colour(0, 153, 0)
                                                            : juce::Colour(214, 214, 0))
                                                : juce::Colour();
            if (i < c.lit)
                EXPECT_EQ(segment(i), want) << c.level << " segment " << i;
            else
                EXPECT_NE(segment(i).getRed(), 255) << c.level << " segment " << i << " unlit";
        }
        EXPECT_EQ(segment(12) == juce::Colours::red, c.clip) << c.level;
    }
}

TEST(SignalProbe, AMeter160WideHasAPitchOf12AndSegments11Wide)
{
    SignalBubbleMessageComponent b(nullptr);
    // Index 12 is the clip mark's place: it starts at 144 and ends at 155, still inside the 160.
    for (int i : {0, 1, 5, 12}) {
        int x, w;
        b.calcMeterRect(160, i, x, w);
        EXPECT_EQ(x, 12 * i);
        EXPECT_EQ(w, 11);
    }
}

TEST(SignalProbe, TheValueShowsAsANumberOrAsTextAndASecondFloatSetsTheMeter)
{
    struct Case {
        const char *name;
        std::vector<t_atom> atoms;
        std::string text;
        double level;
    };
    // With a float first, only that atom becomes text; with a symbol first, the second atom joins
    // the text and still sets the level. A missing or non-float second atom gives level 0.
    const Case cases[] = {
        {"a float", {f(0.25)}, "0.2500", 0},
        {"a float and a level", {f(-0.5), f(0.7)}, "-0.5000", 0.7f},
        {"a symbol", {sym("hello")}, "hello", 0},
        {"a symbol and a level: all the atoms as text", {sym("hello"), f(0.3)}, "hello 0.3", 0.3f},
        {"a level that is no float", {f(0.1), sym("x")}, "0.1000", 0},
    };
    Probe p;
    p.enter();
    ASSERT_NE(p.listener()->getBubble(), nullptr);
    for (const Case &c : cases) {
        p.answer(c.atoms);
        std::string text;
        // Starts at -1 so that an expected level of 0 shows the call wrote it.
        double level = -1;
        p.listener()->getProbeValue(text, level);
        EXPECT_EQ(text, c.text) << c.name;
        // 0.7f differs from 0.7 by about 1e-8, well inside this tolerance.
        EXPECT_NEAR(level, c.level, 1e-6) << c.name;
    }
    p.leave();
}

TEST(SignalProbe, TheTextFollowsEveryThirdTickTheMeterEveryTick)
{
    Probe p;
    // Set before entering, because entering already reads the source: the bubble shows 0.1000
    // before the first tick.
    p.answer({f(0.1), f(0.1)});
    p.enter();
    SignalBubbleMessageComponent *b = p.listener()->getBubble();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getText(), "0.1000");
    EXPECT_EQ(p.world.added, 1);
    const double values[] = {0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
    // Ticks 3 and 6 take over the value current at that moment, 0.4 and 0.7; the values of the
    // ticks between never reach the text.
    const char *texts[] = {"0.1000", "0.1000", "0.4000", "0.4000", "0.4000", "0.7000"};
    for (int i = 0; i < 6; i++) {
        // The first atom feeds the text and the second the meter, so giving both the same value
        // exposes their different rates.
        p.answer({f(values[i]), f(values[i])});
        p.listener()->tick();
        EXPECT_EQ(b->getText(), texts[i]) << "tick " << i + 1;
        EXPECT_NEAR(b->getMeterValue(), values[i], 1e-6) << "tick " << i + 1;
    }
    p.leave();
    EXPECT_EQ(p.listener()->getBubble(), nullptr);
    EXPECT_EQ(probe_log().front(), "start sig");
    EXPECT_EQ(probe_log().back(), "end sig");
}

TEST(SignalProbe, WithTheSwitchOffTheCordIsSentNothing)
{
    Probe p(false);
    p.enter();
    p.leave();
    EXPECT_TRUE(probe_log().empty());
    // The listener is registered even with the switch off; it just makes no bubble.
    EXPECT_EQ(p.listener()->getBubble(), nullptr);
    EXPECT_EQ(p.world.added, 0);
}

TEST(SignalProbe, ASourceReportingMoreThanItsRoomIsReadToTheRoomAndTextIsCutWhereACharacterBegins)
{
    Probe p;
    p.enter();
    // Sixteen symbols of two-byte characters, more than 64 bytes written,
    // and a count of 1000 reported.
    std::vector<t_atom> many(40, sym("\xC3\xA9\xC3\xA9\xC3\xA9"));
    p.answer(many, 1000);
    std::string text;
    double level;
    p.listener()->getProbeValue(text, level);
    // Nine symbols of 6 bytes with the spaces between take 62 bytes and the next space makes 63,
    // so a cut at exactly 64 would split a two-byte character. The lower bound shows that the text
    // was shortened, not dropped.
    EXPECT_LE(text.size(), 64u);
    EXPECT_GT(text.size(), 50u);
    EXPECT_EQ(charset_isvalidutf8(text.c_str(), (long)text.size(), nullptr), 1) << "cut where a character begins";
    p.leave();
}

TEST(SignalProbe, DeletingTheCordEndsTheProbeAndFadesTheBubbleOut)
{
    Probe p;
    p.enter();
    // The listener gives the bubble up at once while it goes on fading, so a pointer that turns
    // null on deletion is needed to follow it.
    juce::Component::SafePointer<SignalBubbleMessageComponent> bubble(p.listener()->getBubble());
    ASSERT_NE(bubble, nullptr);
    t_atom cord;
    atom_setobj(&cord, jpatcher_get_firstline(p.patcher));
    // The cord goes while the pointer is still on it; leave() is not called, so the deletion alone
    // has to end the probe.
    jpatchercontroller_removelines((t_jpatchercontroller *)jpatcher_get_controller(p.patcher), 1, &cord);
    EXPECT_EQ(p.listener()->getProbedLine(), nullptr);
    EXPECT_EQ(p.listener()->getBubble(), nullptr);
    EXPECT_EQ(probe_log().back(), "end sig");
    ASSERT_TRUE(bubble && bubble->isDeleting()) << "it fades out";
    // At most 20 steps of 33 ms, 660 ms in all, so a bubble that never goes fails the test instead
    // of hanging it. Time moves before each step, and the loop stops once the bubble has deleted
    // itself.
    for (int i = 0; i < 20 && bubble; i++) {
        p.world.advance(33);
        bubble->fadeStep();
    }
    EXPECT_EQ(bubble, nullptr);
}

} // namespace

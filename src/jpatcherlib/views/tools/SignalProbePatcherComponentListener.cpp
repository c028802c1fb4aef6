// The probe listener and its bubble: the probe started on the cord under
// the pointer, its value asked every 100 ms while a signal cord's bubble
// shows, and the meter's segments.
#include "jpatcherlib/views/tools/SignalProbePatcherComponentListener.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/cords/jpatchline_paint.h"
#include "jpatcherlib/views/console/postrow.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"

namespace {

// The atom arrays in getProbeValue and mouseEnterLine have this length, and ask_probe offers and
// clamps to it, so a reader of the result never indexes past them.
constexpr long k_capacity = 16;
constexpr size_t k_text_max = 64;
constexpr int k_interval = 100;

// The probe's atoms: at most the capacity, whatever count comes back.
long ask_probe(t_object *cord, t_atom *atoms)
{
    // The count goes in as the room offered and comes back as the number of atoms answered. A cord
    // that leaves it alone yields 16, which is why getProbeValue fills its atoms beforehand.
    long count = k_capacity;
    object_method(cord, gensym("getprobevalue"), nullptr, &count, atoms);
    return std::clamp(count, 0L, k_capacity);
}

} // namespace

int SignalProbePatcherComponentListener::s_ticks = 0;

// ---- The bubble

SignalBubbleMessageComponent::SignalBubbleMessageComponent(PatcherComponent *editor) : MyBubbleMessageComponent(editor)
{
}

void SignalBubbleMessageComponent::setMeterValue(double value)
{
    meterValue = value;
    repaint();
}

int SignalBubbleMessageComponent::litSegments(double value, int segments)
{
    // The floor keeps log10 off zero and negative values, whose infinite or undefined result could
    // not be cast to int.
    const double v = std::max(value, 0.000001);
    // Each 3 dB below full scale puts out one segment, and the 0.5 rounds to the nearest. With 12
    // segments, 1.0 gives 12.5 and lights 12; 0.5 is about -6 dB, gives 10.49 and lights 10; 0.001
    // is -60 dB, gives -7.5 and is clamped to 0.
    const int lit = (int)(segments + 0.5 + 20 * std::log10(v) / 3);
    return std::clamp(lit, 0, segments);
}

void SignalBubbleMessageComponent::calcMeterRect(int meterWidth, int index, int &x, int &width) const
{
    // The width is divided by one more than the segment count, because the slot after the last
    // segment is the full-scale mark. With 12 segments and a width of 130 the pitch is 10, so
    // index 3 starts at 30 and is 9 wide, leaving a gap of one pixel.
    const int pitch = meterWidth / (meterSegments + 1);
    x = index * pitch;
    width = pitch - 1;
}

void SignalBubbleMessageComponent::paintExtraContent(juce::Graphics &g)
{
    int cw, ch;
    getContentSize(cw, ch);
    // Leaves 7 pixels free on either side, matching the x + 7 in fill.
    const int W = getContentRectangle().getWidth() - 14;
    const int n = meterSegments;
    auto fill = [&](int i, juce::Colour colour) {
        int x, w;
        calcMeterRect(W, i, x, w);
        g.setColour(colour);
        g.fillRect(x + 7, ch + 7, w, 5);
    };
    const int lit = litSegments(meterValue, n);
    // With 12 segments, 0 to 5 are green, 6 to 8 yellow and 9 to 11 orange.
    for (int i = 0; i < lit; i++) {
        if (i >= n - 3)
            fill(i, juce::Colour(255, 153, 0));
        else if (i < n - 6)
            fill(i, juce::Colour(0, 153, 0));
        else
            fill(i, juce::Colour(214, 214, 0));
    }
    // The extra slot at index n lights red from a level of 1 upwards, apart from litSegments,
    // which stops at n.
    if (std::max(meterValue, 0.000001) >= 1)
        fill(n, juce::Colour(255, 0, 0));
}

// ---- The listener

SignalProbePatcherComponentListener::SignalProbePatcherComponentListener(PatcherComponent *editor_) : editor(editor_)
{
}

SignalProbePatcherComponentListener::~SignalProbePatcherComponentListener()
{
    // The bubble is not deleted directly, since it may still have to fade out after this listener
    // is gone.
    stopTimer();
    if (bubble)
        bubble->deleteMe();
}

void SignalProbePatcherComponentListener::freeingPatcherComponent(PatcherComponent *)
{
    // The listener must have been made with new, and nothing may touch it after this call.
    delete this;
}

void SignalProbePatcherComponentListener::getProbeValue(std::string &text, double &level)
{
    level = 0;
    text.clear();
    t_object *cord = probedLine ? (t_object *)probedLine->getPatchline() : nullptr;
    if (!cord)
        return;
    t_atom atoms[k_capacity];
    // Atoms the cord does not write then read as the integer 0, so a cord that answers nothing and
    // leaves the count at 16 shows "0.0000".
    for (t_atom &a : atoms)
        atom_setlong(&a, 0);
    const long n = ask_probe(cord, atoms);
    const long first = n > 0 ? (long)atom_gettype(atoms) : (long)ATOMTYPE_NONE;
    // A leading number is shown with four decimals, 0.5 as "0.5000"; anything else is turned into
    // text by atom_gettext, whose buffer is freed here once copied.
    if (first == ATOMTYPE_LONG || first == ATOMTYPE_FLOAT) {
        char number[64];
        snprintf(number, sizeof number, "%.4f", (double)(float)atom_getfloat(atoms));
        text = number;
    } else {
        char *written = nullptr;
        long size = 0;
        if (atom_gettext(n, atoms, &size, &written, 0) == 0 && written) {
            text.assign(written, postrow_utf8_cut(written, strlen(written), k_text_max));
            sysmem_freeptr(written);
        }
    }
    // The meter's level is the second atom, taken only when it is a float; otherwise the level
    // stays 0.
    if (n > 1 && atom_gettype(atoms + 1) == ATOMTYPE_FLOAT)
        level = atom_getfloat(atoms + 1);
}

void SignalProbePatcherComponentListener::mouseEnterLine(PatcherComponent *p)
{
    PatchlineComponent *line = p->getMouseNearLine();
    t_object *cord = line ? (t_object *)line->getPatchline() : nullptr;
    if (!cord || !PatcherComponent::preferenceOn("probeenable"))
        return;
    // Stays 0 unless the cord's method reports an error, in which case no state of the listener
    // has changed yet.
    long err = 0;
    object_method(cord, gensym("startprobe"), &err);
    if (err)
        return;
    probedLine = line;
    t_atom atoms[k_capacity];
    // No atoms means there is nothing to show. The probe has started all the same, so probing is
    // set to let mouseExitLine send endprobe without a bubble.
    if (ask_probe(cord, atoms) == 0) {
        probing = true;
        return;
    }
    if (jpatchline_gettype((t_jpatchline *)cord) != gensym("signal")) {
        probing = true;
        return;
    }
    // An earlier bubble is given up before its pointer is overwritten, or nothing could take it
    // off the desktop any more.
    if (bubble)
        bubble->deleteMe();
    bubble = new SignalBubbleMessageComponent(p);
    bubble->setFadeTimes(250, 250);
    bubble->setRound(8);
    bubble->setMargins(12, 8, 10);
    bubble->setMinimumWidth(53);
    bubble->putOnDesktop();
    const juce::Point<int> at = p->getLastMouseScreenPosition();
    std::string text;
    double level;
    getProbeValue(text, level);
    bubble->setMeterValue(level);
    // The bubble points at the pointer and keeps clear of a 32-pixel square centred on it: at 100,
    // 200 the square runs from 84, 184 to 116, 216.
    bubble->showAt(at.x, at.y, juce::Rectangle<int>(at.x - 16, at.y - 16, 32, 32), juce::String::fromUTF8(text.c_str()));
    startTimer(k_interval);
}

void SignalProbePatcherComponentListener::mouseExitLine(PatcherComponent *)
{
    stopTimer();
    if (!bubble && !probing)
        return;
    // endprobe has to go out before probedLine is cleared below, as the cord is reached through
    // it.
    if (probedLine)
        if (t_object *cord = (t_object *)probedLine->getPatchline())
            object_method(cord, gensym("endprobe"));
    if (bubble)
        bubble->deleteMe();
    // deleteMe may leave the bubble alive for its fade-out, but it then deletes itself, so the
    // pointer must not be used again.
    bubble = nullptr;
    probedLine = nullptr;
}

void SignalProbePatcherComponentListener::freeingLine(PatcherComponent *p, PatchlineComponent *line)
{
    // Ends the probe while the line's component still exists; otherwise the next tick would read
    // the cord through a dangling probedLine.
    if (line && line == probedLine)
        mouseExitLine(p);
}

void SignalProbePatcherComponentListener::timerCallback()
{
    std::string text;
    double level;
    getProbeValue(text, level);
    if (!bubble)
        return;
    // Ticks one and two move only the meter; the third also sets the text and restarts the count,
    // about every 300 ms with one view probing.
    if (++s_ticks > 2) {
        bubble->setText(juce::String::fromUTF8(text.c_str()));
        s_ticks = 0;
    }
    bubble->setMeterValue(level);
}

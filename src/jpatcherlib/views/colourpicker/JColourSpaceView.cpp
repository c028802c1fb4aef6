// The picker's saturation-value square and hue strip with their markers.
// Both keep what they draw as an image, made again only when the hue (the
// square) or the size changes, so that a drag repaints by copying.
#include "jpatcherlib/views/colourpicker/JColourSelectorParts.h"

#include <algorithm>
#include <cmath>

#include "jpatcherlib/views/colourpicker/JColourSelector.h"

namespace {

float fraction(float at, int gap, int length)
{
    const int room = length - 2 * gap;
    return room > 0 ? std::clamp((at - (float)gap) / (float)room, 0.0f, 1.0f) : 0.0f;
}

} // namespace

// ---- The square

JColourSpaceMarker::JColourSpaceMarker()
{
    setInterceptsMouseClicks(false, false);
}

void JColourSpaceMarker::paint(juce::Graphics &g)
{
    g.setColour(juce::Colour::greyLevel(0.1f));
    g.drawEllipse(1.0f, 1.0f, (float)getWidth() - 2.0f, (float)getHeight() - 2.0f, 1.0f);
    g.setColour(juce::Colour::greyLevel(0.9f));
    g.drawEllipse(2.0f, 2.0f, (float)getWidth() - 4.0f, (float)getHeight() - 4.0f, 1.0f);
}

JColourSpaceView::JColourSpaceView(JColourSelector &p, float &hue, float &sat, float &val, int g)
    : JColourPickerArea(p, hue, sat, val, g), lastHue(hue)
{
    addAndMakeVisible(marker);
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

void JColourSpaceView::paint(juce::Graphics &g)
{
    const int w = getWidth(), ht = getHeight();
    if (w <= 2 * gap || ht <= 2 * gap)
        return;
    // Blocks of 2 by 2 pixels from an even start to an odd end, over the
    // area inside the gap.
    const int x0 = gap & ~1, y0 = gap & ~1, x1 = (w - gap - 1) | 1, y1 = (ht - gap - 1) | 1;
    if (image.isNull() || image.getWidth() != w || image.getHeight() != ht || imageHue != h) {
        image = juce::Image(juce::Image::ARGB, w, ht, true);
        juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
        for (int y = y0; y <= y1; y += 2) {
            const float value = 1.0f - fraction((float)y, gap, ht);
            for (int x = x0; x <= x1; x += 2) {
                const juce::Colour c(h, fraction((float)x, gap, w), value, 1.0f);
                for (int dy = 0; dy < 2 && y + dy < ht; dy++)
                    for (int dx = 0; dx < 2 && x + dx < w; dx++)
                        pixels.setPixelColour(x + dx, y + dy, c);
            }
        }
        imageHue = h;
    }
    g.drawImageAt(image, 0, 0);
}

void JColourSpaceView::resized()
{
    updateMarker();
}

void JColourSpaceView::mouseDrag(const juce::MouseEvent &e)
{
    const int w = getWidth() - 2 * gap, ht = getHeight() - 2 * gap;
    if (w <= 0 || ht <= 0)
        return;
    picker.setSV(((float)e.x - (float)gap) / (float)w, 1.0f - ((float)e.y - (float)gap) / (float)ht);
}

void JColourSpaceView::updateIfNeeded()
{
    if (h != lastHue) {
        lastHue = h;
        repaint();
    }
    updateMarker();
}

void JColourSpaceView::updateMarker()
{
    marker.setBounds(juce::roundToInt((float)(getWidth() - 2 * gap) * s),
                     juce::roundToInt((float)(getHeight() - 2 * gap) * (1.0f - v)), 2 * gap, 2 * gap);
}

// ---- The strip

JHueSelectorMarker::JHueSelectorMarker()
{
    setInterceptsMouseClicks(false, false);
}

void JHueSelectorMarker::paint(juce::Graphics &g)
{
    const float w = (float)getWidth(), ht = (float)getHeight();
    juce::Path arrows;
    arrows.addTriangle(1.0f, 1.0f, w * 0.3f, ht * 0.5f, 1.0f, ht - 1.0f);
    arrows.addTriangle(w - 1.0f, 1.0f, w * 0.7f, ht * 0.5f, w - 1.0f, ht - 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.75f));
    g.fillPath(arrows);
    g.setColour(juce::Colours::black.withAlpha(0.75f));
    g.strokePath(arrows, juce::PathStrokeType(1.2f));
}

JHueSelectorComp::JHueSelectorComp(JColourSelector &p, float &hue, float &sat, float &val, int g)
    : JColourPickerArea(p, hue, sat, val, g)
{
    addAndMakeVisible(marker);
}

void JHueSelectorComp::paint(juce::Graphics &g)
{
    const int w = getWidth(), ht = getHeight();
    if (w <= 2 * gap || ht <= 2 * gap)
        return;
    if (image.isNull() || image.getWidth() != w || image.getHeight() != ht) {
        image = juce::Image(juce::Image::ARGB, w, ht, true);
        juce::Graphics ig(image);
        for (int y = ht - gap - 1; y >= gap; y--) {
            ig.setColour(juce::Colour(fraction((float)y, gap, ht), 1.0f, 1.0f, 1.0f));
            ig.fillRect(gap, y, w - 2 * gap, 1);
        }
    }
    g.drawImageAt(image, 0, 0);
}

void JHueSelectorComp::resized()
{
    updateIfNeeded();
}

void JHueSelectorComp::mouseDrag(const juce::MouseEvent &e)
{
    const int ht = getHeight() - 2 * gap;
    if (ht > 0)
        picker.setHue(((float)e.y - (float)gap) / (float)ht);
}

void JHueSelectorComp::updateIfNeeded()
{
    marker.setBounds(0, juce::roundToInt((float)(getHeight() - 2 * gap) * h), getWidth(), 2 * gap);
}

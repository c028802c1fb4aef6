// The bubbles of the editing views: placing a bubble where the monitor has
// room, its outline with the arrow and the circle, and the message bubble's
// text, fading and snapshot. Who makes them and when is the listeners' and
// the scaling tool's.
#include "jpatcherlib/views/tools/MyBubbleComponent.h"

#include <algorithm>
#include <cmath>

#include "core/kernel/base/types.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/input/ZunLookAndFeel.h"
#include "jpatcherlib/views/input/jmouse.h"
#include "jpatcherlib/views/tools/bubble_x11.h"

namespace {

constexpr float k_text_width = 250;
constexpr float k_arrow_width = 6;
constexpr float k_outline_width = 1.33f;

// Counts every living MyBubbleComponent, not just message bubbles, though liveCount belongs to the
// message class. It is a plain int, so bubbles must be made and deleted on one thread.
int s_live = 0;

// A component has a peer only while it or a parent is on the desktop. The 0 returned otherwise is
// what applyWindowShape takes as nothing to shape yet.
unsigned long native_window(juce::Component &c)
{
    auto *peer = c.getPeer();
    return peer ? (unsigned long)(t_ptr_uint)peer->getNativeHandle() : 0;
}

void pass_pointer_through(juce::Component &c)
{
    x11_pass_pointer_through(native_window(c));
}

juce::Rectangle<int> monitor_work_area(juce::Point<int> p)
{
    // Starts out empty, so a call that fills in nothing gives an empty rectangle rather than stray
    // numbers.
    t_rect r = {0, 0, 0, 0};
    jmonitor_getdisplayrect_forpoint(1, t_pt{(double)p.x, (double)p.y}, &r);
    return {(int)r.x, (int)r.y, (int)r.width, (int)r.height};
}

// A rounded body with an arrow from the middle of the side to the tip, as
// one outline, so that its stroke does not cross the arrow's base.
juce::Path speech_bubble(juce::Rectangle<float> body, juce::Point<float> tip, float corner, MyBubbleComponent::Side side)
{
    // Keeps opposite corner arcs from overlapping: a body 20 high with a corner of 12 is drawn
    // with 10.
    corner = std::min({corner, body.getWidth() / 2, body.getHeight() / 2});
    const float x = body.getX(), y = body.getY(), r = body.getRight(), b = body.getBottom();
    const float half = k_arrow_width / 2;
    const float cx = body.getCentreX(), cy = body.getCentreY();
    const float pi = juce::MathConstants<float>::pi;
    juce::Path p;
    // The outline runs clockwise from the top-left corner, and the side with the arrow is broken
    // at its middle to visit the tip. Hence the bottom goes from right to left and the left side
    // from bottom to top; a reversed pair of points would make the arrow cross itself.
    p.startNewSubPath(x + corner, y);
    if (side == MyBubbleComponent::Top) {
        p.lineTo(cx - half, y);
        p.lineTo(tip);
        p.lineTo(cx + half, y);
    }
    p.lineTo(r - corner, y);
    // Arc angles are clockwise from twelve o'clock, so the four corners cover 0 to 2 pi in order.
    // Each arc continues the current subpath, which keeps the outline in one piece.
    p.addArc(r - 2 * corner, y, 2 * corner, 2 * corner, 0, pi / 2);
    if (side == MyBubbleComponent::Right) {
        p.lineTo(r, cy - half);
        p.lineTo(tip);
        p.lineTo(r, cy + half);
    }
    p.lineTo(r, b - corner);
    p.addArc(r - 2 * corner, b - 2 * corner, 2 * corner, 2 * corner, pi / 2, pi);
    if (side == MyBubbleComponent::Bottom) {
        p.lineTo(cx + half, b);
        p.lineTo(tip);
        p.lineTo(cx - half, b);
    }
    p.lineTo(x + corner, b);
    p.addArc(x, b - 2 * corner, 2 * corner, 2 * corner, pi, pi * 1.5f);
    if (side == MyBubbleComponent::Left) {
        p.lineTo(x, cy + half);
        p.lineTo(tip);
        p.lineTo(x, cy - half);
    }
    p.lineTo(x, y + corner);
    p.addArc(x, y, 2 * corner, 2 * corner, pi * 1.5f, pi * 2);
    p.closeSubPath();
    return p;
}

// The text in lines of at most maxWidth, made as narrow as it can be with
// no more lines than at that width, so that the lines come out of even
// lengths. (The toolkit's own balancing keeps the most uneven of the widths
// it tries, so it is not used.)
void balanced_layout(juce::TextLayout &layout, const juce::AttributedString &s, float maxWidth)
{
    // The first layout sets the number of lines to keep. The search then halves the range of
    // widths: from 1 to 250 it tries 125; if that takes more lines, low becomes 125 and 187 is
    // next, until the two are at most 1 apart.
    layout.createLayout(s, maxWidth);
    const int lines = layout.getNumLines();
    if (lines < 2)
        return;
    float low = 1, high = maxWidth;   // high keeps the count, low does not
    while (high - low > 1) {
        const float mid = std::floor((low + high) / 2);
        layout.createLayout(s, mid);
        (layout.getNumLines() > lines ? low : high) = mid;
    }
    // The last width tried may have been one that was too narrow, so the layout is made once more
    // at the width known to keep the count.
    layout.createLayout(s, high);
}

} // namespace

// ---- MyBubbleComponent

MyBubbleComponent::Environment &MyBubbleComponent::environment()
{
    // Made at first use and handed out by reference, so a caller can replace the work area, the
    // clock or the way onto the desktop for every bubble at once.
    static Environment e = {monitor_work_area, [] { return juce::Time::getMillisecondCounter(); },
                            [](juce::Component &c, int flags) {
                                // The native window exists only after this call, so the pointer
                                // can be passed through it only afterwards.
                                c.addToDesktop(flags);
                                pass_pointer_through(c);
                            }};
    return e;
}

void MyBubbleComponent::putOnDesktop()
{
    environment().addToDesktop(*this, juce::ComponentPeer::windowIsTemporary |
                                          juce::ComponentPeer::windowIgnoresMouseClicks);
    // Shaping done while the bubble was placed found no window and did nothing, so it is done
    // again now that there is one.
    applyWindowShape();
    // The toolkit gives the pointer to no window behind a desktop component
    // that lies in front of it in its own list: the editing view's window
    // goes after the bubble there (its place on the screen is left alone),
    // so that presses and moves on the point the bubble marks still reach
    // the view. A temporary window stays above the managed windows anyway.
    if (editor)
        if (juce::ComponentPeer *peer = editor->getPeer())
            peer->handleBroughtToFront();
}

MyBubbleComponent::MyBubbleComponent(PatcherComponent *editor_)
    : fillColour(PatcherComponent::s_assistance_bgcolor),
      outlineColour(juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::TooltipWindow::textColourId).withAlpha(0.4f)), editor(editor_)
{
    // Not kept on top by the toolkit: it would keep the bubble in front of
    // the editing view's window in its list of desktop components.
    setInterceptsMouseClicks(false, false);
    s_live++;
}

MyBubbleComponent::~MyBubbleComponent()
{
    // The repaint request has to come in this destructor, while the bubble is still on the desktop
    // and knows its screen bounds. The null in getLocalArea says that the area is in screen
    // coordinates.
    s_live--;
    // The window below does not always paint again where a shaped window
    // went: the editing view's window is asked to.
    if (isOnDesktop() && editor)
        if (juce::Component *top = editor->getTopLevelComponent())
            top->repaint(top->getLocalArea(nullptr, getScreenBounds()));
}

void MyBubbleComponent::setShowBubble(bool show)
{
    // The outline stays as computed; hiding the bubble takes its body out of the window shape and
    // leaves the circle, if there is one.
    showBubble = show;
    applyWindowShape();
}

// Draws the outline and circle into a one-channel mask and cuts each row into runs of non-zero
// pixels. A row of 0 0 5 9 0 7 gives a run at 2 of width 2 and one at 5 of width 1. Any coverage
// counts, so the softened edge pixels belong to the shape. The paths must already be in the
// component's own coordinates.
std::vector<juce::Rectangle<int>> MyBubbleComponent::getDrawnSpans() const
{
    std::vector<juce::Rectangle<int>> spans;
    if (getWidth() <= 0 || getHeight() <= 0)
        return spans;
    juce::Image mask(juce::Image::SingleChannel, getWidth(), getHeight(), true);
    {
        // The block ends the drawing before the pixels are read below.
        juce::Graphics g(mask);
        g.setColour(juce::Colours::white);
        if (showBubble) {
            g.fillPath(bubblePath);
            g.strokePath(bubblePath, juce::PathStrokeType(k_outline_width));
        }
        if (useCircle)
            g.strokePath(circlePath, juce::PathStrokeType((float)circleLineWidth));
    }
    const juce::Image::BitmapData data(mask, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < mask.getHeight(); y++) {
        const juce::uint8 *row = data.getLinePointer(y);
        for (int x = 0; x < mask.getWidth();) {
            if (row[x * data.pixelStride] == 0) {
                x++;
                continue;
            }
            int end = x;
            while (end < mask.getWidth() && row[end * data.pixelStride] != 0)
                end++;
            spans.push_back({x, y, end - x, 1});
            x = end;
        }
    }
    return spans;
}

void MyBubbleComponent::applyWindowShape()
{
    const unsigned long window = native_window(*this);
    if (!window)
        return;
    std::vector<BubbleShapeRect> rects;
    for (const juce::Rectangle<int> &r : getDrawnSpans())
        rects.push_back({r.getX(), r.getY(), r.getWidth(), r.getHeight()});
    x11_set_window_shape(window, rects);
    // Again each time: the toolkit makes the native window anew when some
    // of its flags change.
    x11_pass_pointer_through(window);
}

// Stored only; the next setPosition uses them. The extra height lengthens the drawn body below the
// content but is not part of the content's rectangle.
void MyBubbleComponent::setMargins(double horizontal, double vertical, double extra)
{
    horizontalMargin = horizontal;
    verticalMargin = vertical;
    extraHeight = extra;
}

// Takes effect at the next placement, so it must come before setPosition with a point. The
// setPosition that takes only a rectangle turns the circle off again.
void MyBubbleComponent::setUseCircle(bool on, double radius, double lineWidth, CircleConnectionPlace place, bool blue)
{
    useCircle = on;
    circleRadius = radius;
    circleLineWidth = lineWidth;
    circlePlace = place;
    circleColour = (blue ? juce::Colours::blue : juce::Colours::red).withAlpha(0.3f);
}

// Measured on the monitor that holds the centre of r. A value is negative where r reaches past the
// work area: with a work area from 0 to 1920 and r from 1900 to 1940, right is -20.
void MyBubbleComponent::getAvailableSpace(int &left, int &right, int &above, int &below,
                                          const juce::Rectangle<int> &r) const
{
    juce::Rectangle<int> m = environment().workArea(r.getCentre());
    left = r.getX() - m.getX();
    right = m.getRight() - r.getRight();
    above = r.getY() - m.getY();
    below = m.getBottom() - r.getBottom();
}

void MyBubbleComponent::getBubbleSize(int &width, int &height)
{
    getContentSize(width, height);
    width += (int)horizontalMargin;
    height += (int)verticalMargin;
    // The minimum is compared with the width including the margin, and 0 means none.
    if (minimumWidth != 0 && minimumWidth > width)
        width = (int)minimumWidth;
}

void MyBubbleComponent::setPosition(const juce::Rectangle<int> &r)
{
    useCircle = false;
    int w, h;
    getBubbleSize(w, h);
    // The full height serves to centre the bubble or lift it above r, while the rectangles below
    // carry h alone, because updatePathAndBounds adds the extra height itself.
    const int H = h + (int)extraHeight;
    int left, right, above, below;
    getAvailableSpace(left, right, above, below, r);
    const int cx = r.getCentreX(), cy = r.getCentreY();
    // The bubble goes to the side with the most room, and the last argument names the bubble's
    // edge that carries the arrow, the one facing r. With 100 left, 1770 right, 500 above and 550
    // below, it sits right of r with a Left arrow 6 long. The second test can leave out left: had
    // left been larger than right, either the first test would have passed or above or below would
    // be no smaller than left and so fail this one.
    if (right < left && above < left && below < left)
        updatePathAndBounds({r.getX(), cy}, {r.getX() - w - 6, cy - H / 2, w, h}, Right);
    else if (above < right && below < right)
        updatePathAndBounds({r.getRight(), cy}, {r.getRight() + 6, cy - H / 2, w, h}, Left);
    else if (below < above)
        updatePathAndBounds({cx, r.getY()}, {cx - w / 2, r.getY() - H - 6, w, h}, Bottom);
    else
        updatePathAndBounds({cx, r.getBottom()}, {cx - w / 2, r.getBottom() + 6, w, h}, Top);
}

void MyBubbleComponent::setPosition(int x, int y, const juce::Rectangle<int> &r)
{
    juce::Rectangle<int> m = environment().workArea({x, y});
    int w, h;
    getBubbleSize(w, h);
    int top;
    // Above r when the point is in its upper half and the bubble fits there, or when there is no
    // room below the point. For y 300, r from 280 to 400 and h 40, the top is 280 - 40 - 10 = 230.
    if ((y < r.getCentreY() && m.getY() < r.getY() - h - 10) || m.getBottom() < y + h + 10)
        top = r.getY() - h - 10;
    else
        top = r.getBottom() + 10;
    int left;
    Side side;
    // The same choice sideways, with the bubble 75 from the point. For x 500 left of the centre of
    // r, w 200 and a monitor starting at 0, 275 is less than 500, so left is 225 and the arrow
    // runs from the right edge at 425 to the point.
    if ((x < r.getCentreX() && m.getX() + w + 75 < x) || m.getRight() < x + w + 75) {
        left = x - w - 75;
        side = Right;
    } else {
        left = x + 75;
        side = Left;
    }
    updatePathAndBounds({x, y}, {left, top, w, h}, side);
}

// Builds the paths in screen coordinates, sizes the component round them and then moves them into
// its own coordinates. The tip and content must therefore come in as screen positions, and both
// setPosition methods end here.
void MyBubbleComponent::updatePathAndBounds(juce::Point<int> tip, juce::Rectangle<int> content, Side side)
{
    contentRect = content;
    arrowSide = side;
    circlePath.clear();
    if (useCircle)
        circlePath.addEllipse((float)(tip.x - circleRadius), (float)(tip.y - circleRadius), (float)(2 * circleRadius),
                              (float)(2 * circleRadius));
    // Only the drawn body gets the extra height; contentRect keeps the height for the content.
    juce::Rectangle<float> body = content.toFloat().withHeight((float)(content.getHeight() + extraHeight));
    bubblePath = speech_bubble(body, tip.toFloat(), (float)cornerSize, side);
    juce::Rectangle<float> area = bubblePath.getBounds();
    if (useCircle)
        area = area.getUnion(circlePath.getBounds());
    const double zoom = editor ? editor->getZoomFactor() : 1.0;
    // Bounds of a path leave out the width of its stroke, so the component is widened on every
    // side to keep the line from being cut off.
    const int grow = (int)(zoom * circleLineWidth);
    juce::Rectangle<int> bounds = area.getSmallestIntegerContainer().expanded(grow);
    setBounds(bounds);
    // With bounds starting at 300, 200, a tip at 310, 260 becomes 10, 60.
    const juce::AffineTransform back = juce::AffineTransform::translation((float)-bounds.getX(), (float)-bounds.getY());
    bubblePath.applyTransform(back);
    circlePath.applyTransform(back);
    contentRect.translate(-bounds.getX(), -bounds.getY());
    // Has to follow both setBounds and the shift, since the mask takes the component's size and
    // draws the shifted paths.
    applyWindowShape();
    repaint();
}

void MyBubbleComponent::paint(juce::Graphics &g)
{
    if (showBubble) {
        g.setColour(fillColour);
        g.fillPath(bubblePath);
        g.setColour(outlineColour);
        g.strokePath(bubblePath, juce::PathStrokeType(k_outline_width));
    }
    if (useCircle) {
        g.setColour(circleColour);
        g.strokePath(circlePath, juce::PathStrokeType((float)circleLineWidth));
    }
    if (showBubble) {
        // The origin moves before the state is saved, so it is still at the content's corner when
        // this returns, and what paintExtraContent draws afterwards starts from there. Only the
        // clip is undone. With the bubble hidden the origin does not move.
        g.setOrigin(contentRect.getPosition());
        juce::Graphics::ScopedSaveState clip(g);
        g.reduceClipRegion(0, 0, contentRect.getWidth(), contentRect.getHeight());
        paintContent(g, contentRect.getWidth(), contentRect.getHeight());
    }
}

// ---- MyBubbleMessageComponent

MyBubbleMessageComponent::MyBubbleMessageComponent(PatcherComponent *editor_)
    : MyBubbleComponent(editor_), textColour(PatcherComponent::s_assistance_textcolor),
      font(zunLookAndFeelFont(nullptr, 13, true))
{
}

MyBubbleMessageComponent::~MyBubbleMessageComponent()
{
    stopTimer();
}

int MyBubbleMessageComponent::liveCount()
{
    return s_live;
}

void MyBubbleMessageComponent::setFadeTimes(int fadeIn, int fadeOut)
{
    // In milliseconds; anything below 1 means no fade.
    fadeInTime = fadeIn;
    fadeOutTime = fadeOut;
}

void MyBubbleMessageComponent::layOut(const juce::String &t)
{
    text = t;
    juce::AttributedString s;
    s.setJustification(juce::Justification::left | juce::Justification::verticallyCentred);
    s.append(text, font, textColour);
    balanced_layout(layout, s, k_text_width);
}

void MyBubbleMessageComponent::setText(const juce::String &t)
{
    // The bounds and outline are not worked out again here, so the new text is drawn in the old
    // frame and clipped to it until the next showAt.
    layOut(t);
    repaint();
}

void MyBubbleMessageComponent::showAt(const juce::Rectangle<int> &r, const juce::String &t)
{
    // The layout has to come first: setPosition asks getContentSize, which reads it. The fade
    // comes last because its snapshot needs the final size and paths.
    layOut(t);
    setPosition(r);
    fadeIn();
}

void MyBubbleMessageComponent::showAt(int x, int y, const juce::Rectangle<int> &r, const juce::String &t)
{
    layOut(t);
    setPosition(x, y, r);
    fadeIn();
}

void MyBubbleMessageComponent::getContentSize(int &width, int &height)
{
    // Rounded up so that a fraction of a pixel of text is not clipped: 120.2 becomes 121.
    width = (int)std::ceil(layout.getWidth());
    height = (int)std::ceil(layout.getHeight());
}

void MyBubbleMessageComponent::paintContent(juce::Graphics &g, int width, int height)
{
    const float w = layout.getWidth(), h = layout.getHeight();
    // The size handed in includes the margins and any minimum width, so centring splits the spare
    // room evenly. With 137 wide and text of 120.2, the text starts at 8.4.
    layout.draw(g, {(width - w) / 2, (height - h) / 2, w, h});
}

void MyBubbleMessageComponent::paint(juce::Graphics &g)
{
    // The exact comparison works because timerCallback ends a fade by assigning the target itself.
    // During a fade the snapshot is drawn as one picture, so overlapping fill, outline and text
    // fade together.
    if (opacity == 1.0 || !snapshot.isValid()) {
        MyBubbleComponent::paint(g);
        paintExtraContent(g);
        return;
    }
    g.setOpacity((float)opacity);
    g.drawImage(snapshot, 0, 0, getWidth(), getHeight(), 0, 0, snapshot.getWidth(), snapshot.getHeight());
}

void MyBubbleMessageComponent::fadeIn()
{
    // The old picture would show the previous text. Dropping it also makes the unfaded path below
    // work whatever the opacity is, since paint draws live without a snapshot.
    snapshot = {};
    if (fadeInTime < 1) {
        setVisible(true);
        repaint();
        return;
    }
    // An image needs a size above zero. Without a snapshot the fade still runs, but paint draws
    // the bubble live.
    if (getWidth() > 0 && getHeight() > 0) {
        juce::Image image(juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics g(image);
        MyBubbleComponent::paint(g);
        paintExtraContent(g);
        snapshot = image;
    }
    targetOpacity = 1;
    fadeEndTime = environment().now() + (uint32_t)fadeInTime;
    startTimer(fadeInterval);
    setVisible(true);
}

// The bubble must have been made with new, and the caller must not use it afterwards: without a
// fade it is gone on return, otherwise the timer deletes it. A running fade-in is turned round
// from the opacity it has reached.
void MyBubbleMessageComponent::deleteMe()
{
    if (fadeOutTime < 1) {
        delete this;
        return;
    }
    targetOpacity = 0;
    deleting = true;
    fadeEndTime = environment().now() + (uint32_t)fadeOutTime;
    startTimer(fadeInterval);
}

void MyBubbleMessageComponent::timerCallback()
{
    const uint32_t now = environment().now();
    // The difference is taken unsigned and read as signed, so it stays right when the millisecond
    // counter wraps: an end of 5 seen 10 milliseconds earlier, just before the wrap, still gives
    // 10.
    if ((int32_t)(fadeEndTime - now) > 0) {
        const double steps = (double)(fadeEndTime - now) / fadeInterval;
        // Each tick covers an equal share of what is left, so late ticks catch up. With four
        // intervals left, 0.2 moves towards 1 by 0.8 / 4 to 0.4, then with three left by 0.6 / 3
        // to 0.6. Taking at least one step keeps the last part of an interval from overshooting.
        opacity = juce::jlimit(0.0, 1.0, opacity + (targetOpacity - opacity) / std::max(steps, 1.0));
    } else {
        opacity = targetOpacity;
        stopTimer();
        if (deleting) {
            // The object is gone after this, so the return must follow at once, before the repaint
            // below.
            delete this;
            return;
        }
    }
    repaint();
}

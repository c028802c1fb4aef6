// The image a component paints itself and its children through when it is
// buffered (C++ only, for the program's own views; not in the plug-in
// table). It works as the toolkit's own buffer, with one difference: a
// change of position alone keeps the image. The toolkit drops the image of
// a component that is not on screen whenever its bounds change (on screen
// a move only repaints the parent), so that an offscreen view would paint
// every box of a dragged selection again at each step. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

#include "jpatcherlib/graphics/jgraphics_toolkit.h"

class ComponentImageCache : public juce::CachedComponentImage {
public:
    // The buffer of owner (not owned), empty until the first paint.
    explicit ComponentImageCache(juce::Component &owner);

    // Turns c's buffering through such an image on or off; turning it on
    // when c is buffered already keeps the image it has.
    static void setBuffered(juce::Component &c, bool on);
    // Places c at bounds; when c paints through such an image and only its
    // position changes, the image stays valid.
    static void placeKeepingImage(juce::Component &c, juce::Rectangle<int> bounds);
    // While one lives, a change of c's position alone keeps the image c
    // paints through, if any, also when c hides for the move.
    class KeepOnMove {
    public:
        KeepOnMove(juce::Component &c, juce::Rectangle<int> bounds);
        ~KeepOnMove();
        KeepOnMove(const KeepOnMove &) = delete;
        KeepOnMove &operator=(const KeepOnMove &) = delete;

    private:
        ComponentImageCache *cache = nullptr;
        bool was = false;
    };

    // Paints the parts of the owner not yet in the image into it, then draws
    // the image with the owner's alpha.
    void paint(juce::Graphics &g) override;
    bool invalidateAll() override;
    bool invalidate(const juce::Rectangle<int> &area) override;
    void releaseResources() override;

private:
    juce::Component &owner;
    juce::Image image;
    juce::RectangleList<int> validArea;
    bool keepOnMove = false;
    // The image as the parts that hold paint, copied in its place when that
    // costs less (a box's margins are empty, its body opaque); chosen at the
    // second copy of what was painted.
    std::optional<std::vector<t_jgraphics_image_part>> parts;
    bool partsChosen = false;
};

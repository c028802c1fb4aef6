// The layer records behind jbox_layer.h, for the box components of this
// folder and their tests. Not offered to plug-ins; may change. C++ only.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "core/kernel/objects/object.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/graphics/jgraphics_types.h"
#include "jpatcherlib/views/box/jbox_layer.h"

struct BoxLayerPieces;

// One cached layer: an object of class "boxlayer" in "nobox".
struct t_boxlayer {
    t_object ob;
    t_symbol *name;        // the layer's name
    double width;          // canvas units, as last made
    double height;
    double zoom;           // the view's zoom at the last start
    double imageZoom;      // the zoom the image is made at: zoom, at most 4
    t_jsurface *surface;   // the image, or null; owned
    t_jgraphics *context;  // between start and end, or null; owned
    long invalid;          // nonzero: redraw before use
    BoxLayerPieces *pieces;  // the parts of the image that hold paint, copied
                             // in its place; null: copy the whole image. Owned
};

// jbox_start_layer, jbox_end_layer and jbox_paint_layer for the layer
// itself, for a component's own layers (a box's are reached through the
// view). Start reads the view's zoom, and the box rectangle for a width or
// height of 0; paint draws into the context given.
t_jgraphics *boxlayer_start(t_boxlayer *layer, t_object *box, t_object *view, double width, double height);
t_err boxlayer_end(t_boxlayer *layer);
t_err boxlayer_paint(t_boxlayer *layer, t_jgraphics *g, double x, double y);

// Whether the layer is to be drawn before it is copied for the view at this
// size (in canvas units): it is invalid, or was made at another size or
// zoom.
bool boxlayer_wants_drawing(t_boxlayer *layer, t_object *view, double width, double height);
// A layer's finished picture: its image and the parts it is copied by
// (none: copied whole). Another layer whose drawing is the same can take
// it rather than draw it again.
struct BoxLayerPicture {
    juce::Image image;
    std::optional<std::vector<t_jgraphics_image_part>> parts;
};
BoxLayerPicture boxlayer_picture(t_boxlayer *layer);
// Makes the layer hold the picture as if it had just drawn it for the view
// at this size: its image shared, its parts copied.
void boxlayer_take_picture(t_boxlayer *layer, t_object *view, double width, double height,
                           const BoxLayerPicture &picture);

// The pictures of frames and bodies that the box components of one view
// share: boxes drawn alike (of one size, with the same border, ports and
// colours, at the same zoom) draw them once. The view's editing component
// holds one; the few dozen pictures used last are kept. Main thread.
class BoxPictureCache {
public:
    // Everything the drawing of a picture reads, in a fixed order.
    using Key = std::vector<double>;
    // The picture drawn for the key, or null.
    const BoxLayerPicture *find(const Key &key);
    void keep(const Key &key, const BoxLayerPicture &picture);
    size_t size() const { return pictures.size(); }

private:
    std::map<Key, BoxLayerPicture> pictures;
    std::deque<Key> order;   // oldest first
};

// Chooses how the image just drawn is copied on later paints: as the parts
// that hold paint, each filled by its rectangles of one colour or copied
// (in RGB where opaque), when that is cheaper than a whole copy; the pixels
// copied stay the same. For images at the view's own zoom, after drawing
// into them.
void boxlayer_choose_copy(t_boxlayer *layer);
// The parts an ARGB image is copied by in the same way (those that hold
// paint, filled or copied), looking for at most most rectangles that hold
// paint, when that costs less than a whole copy; else nothing. For a
// component's own image as for a layer's.
std::optional<std::vector<t_jgraphics_image_part>> boxlayer_image_parts(const juce::Image &image, size_t most);
// Drops the pieces, copying the whole image again (before the image goes).
void boxlayer_forget_pieces(t_boxlayer *layer);
// Copies the image at its own pixel size with its top-left at the user
// origin, as jgraphics_image_surface_draw_fast does: by its pieces when it
// has them and jgraphics_image_draw_parts_fast finds them exact there.
void boxlayer_copy_image(t_boxlayer *layer, t_jgraphics *g);
// The same copy straight onto a Graphics, the image's top-left at origin,
// as a new context (drawing opaque) would copy it: for a component's own
// layers, which need no context of their own.
void boxlayer_copy_image_into(t_boxlayer *layer, juce::Graphics &g, juce::Point<int> origin);

// The largest zoom an image is made at; beyond it the image is scaled.
inline constexpr double k_boxlayer_maxzoom = 4.0;

// Files the class "boxlayer" and makes the view's layer message names.
// Once, in the program's start-up with the patchers' set-up.
void boxlayer_initclass(void);
// The layer object of the box's component in the view, made when missing;
// null when an argument is null or the view has no component for the box.
t_boxlayer *jbox_get_layer(t_object *box, t_object *view, t_symbol *name);

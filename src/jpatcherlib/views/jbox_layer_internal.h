// The layer records behind jbox_layer.h, for the box components of this
// folder and their tests. Not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/objects/object.h"
#include "jpatcherlib/graphics/jgraphics_types.h"
#include "jpatcherlib/views/jbox_layer.h"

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
};

// The largest zoom an image is made at; beyond it the image is scaled.
inline constexpr double k_boxlayer_maxzoom = 4.0;

// Files the class "boxlayer" and makes the view's layer message names.
// Once, in the program's start-up with the patchers' set-up.
void boxlayer_initclass(void);
// The layer object of the box's component in the view, made when missing;
// null when an argument is null or the view has no component for the box.
t_boxlayer *jbox_get_layer(t_object *box, t_object *view, t_symbol *name);

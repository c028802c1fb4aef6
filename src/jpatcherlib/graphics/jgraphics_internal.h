// The drawing library's records as it keeps them: surfaces, patterns, the
// state of a context and the context itself (C++ only). Not offered to
// plug-ins and may change; only the library's own files and its tests
// include it.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "jpatcherlib/graphics/jgraphics_types.h"
#include "jpatcherlib/graphics/text/jfont_internal.h"
#include "core/files/paths/path.h"

// An image surface, or the target of a context that paints a component.
struct _jsurface {
    juce::Image image;                             // the pixels; null for a component's target
    juce::Graphics *graphics = nullptr;            // draws into image, or the component's own
    std::unique_ptr<juce::Graphics> own_graphics;  // set when the surface made graphics
    double width = 0;                              // a component target's recorded size
    double height = 0;                             // (0 for image surfaces)
    double device_offset_x = 0;
    double device_offset_y = 0;
    int32_t reference_count = 1;
    t_symbol *cache_key = nullptr;                 // key in the file-image cache, or null
    std::unique_ptr<juce::Image::BitmapData> locked;  // pixel access handed out, until unlocked
};

// The toolkit Graphics that draws into the surface, made over its image on
// first use and kept as long as the surface lives (so its clip and origin
// persist across contexts made on it). Null for a surface with neither.
juce::Graphics *jgraphics_surface_graphics(t_jsurface *s);
// A new surface record over an image (which may be null), one reference.
t_jsurface *jgraphics_surface_new(const juce::Image &image);

// Removes the surface from the file-image cache when it is there.
void jgraphics_cache_forget(t_jsurface *s);

// ---- Source patterns. Each turns itself into a toolkit fill (its brush)
// for the transform and opacity of one drawing operation.
struct _jpattern {
    virtual ~_jpattern() = default;
    virtual t_jgraphics_pattern_type getType() const = 0;
    // The fill for drawing through transform at opacity (0 to 1); the pattern
    // keeps it until the next call.
    virtual const juce::FillType &getBrush(const juce::AffineTransform &transform, double opacity) = 0;
    void clearBrush() { brush.reset(); }

    int32_t reference_count = 1;
    juce::AffineTransform matrix;                  // user space to pattern space
    int32_t extend = JGRAPHICS_EXTEND_NONE;
    std::unique_ptr<juce::FillType> brush;         // the last fill made, or null

protected:
    // Keeps the fill as the brush, its opacity multiplied by a below 1.
    const juce::FillType &keepBrush(juce::FillType fill, double opacity);
};

struct t_jpattern_solid final : _jpattern {
    t_jpattern_solid(double r, double g, double b, double a) : red(r), green(g), blue(b), alpha(a) {}
    t_jgraphics_pattern_type getType() const override { return JGRAPHICS_PATTERN_TYPE_SOLID; }
    const juce::FillType &getBrush(const juce::AffineTransform &transform, double opacity) override;

    double red, green, blue, alpha;                // as given, unclamped
};

struct t_jpattern_image final : _jpattern {
    explicit t_jpattern_image(t_jsurface *s);
    ~t_jpattern_image() override;
    t_jgraphics_pattern_type getType() const override { return JGRAPHICS_PATTERN_TYPE_SURFACE; }
    const juce::FillType &getBrush(const juce::AffineTransform &transform, double opacity) override;

    t_jsurface *surface;                           // one reference held; may be null
    juce::Image image;                             // the surface's image at creation
    juce::Image tile;                              // the image drawn through tile_transform
    juce::AffineTransform tile_transform;
    juce::Point<int> tile_anchor;
    double origin_x = 0, origin_y = 0;
    long tiles_made = 0;                           // how often a tile was built

private:
    void makeTile(const juce::AffineTransform &m);
};

struct t_jpattern_gradient final : _jpattern {
    t_jpattern_gradient(bool radial, float x0, float y0, float x1, float y1);
    t_jgraphics_pattern_type getType() const override
    {
        return gradient.isRadial ? JGRAPHICS_PATTERN_TYPE_RADIAL : JGRAPHICS_PATTERN_TYPE_LINEAR;
    }
    const juce::FillType &getBrush(const juce::AffineTransform &transform, double opacity) override;
    void addStop(double offset, juce::Colour colour);

    juce::ColourGradient gradient;
    double radius0 = 0, radius1 = 0;               // radial only; stored, not drawn
};

// ---- The state of a context.
// The colour transform: each component c becomes c * scale + offset.
struct t_jcolortransform {
    double red_scale = 1, red_offset = 0;
    double green_scale = 1, green_offset = 0;
    double blue_scale = 1, blue_offset = 0;
    double alpha_scale = 1, alpha_offset = 0;
};

// Copies (made by jgraphics_save) hold their own references to the surface
// and the source, and their own dash lengths.
struct t_jgraphics_state {
    t_jgraphics_state(t_jsurface *target, const juce::AffineTransform &device);
    t_jgraphics_state(const t_jgraphics_state &other);
    t_jgraphics_state &operator=(const t_jgraphics_state &) = delete;
    ~t_jgraphics_state();
    // Replaces the surface; the state takes over the caller's reference.
    void adoptSurface(t_jsurface *s);
    // Replaces the source; the state takes over the caller's reference.
    void adoptSource(t_jpattern *p);

    t_jsurface *surface;                           // where drawing goes (a group surface while one is pushed)
    juce::AffineTransform device_transform;        // device space to the Graphics' space
    juce::AffineTransform user_to_device;
    juce::AffineTransform device_to_user;
    juce::AffineTransform pattern_space;           // user_to_device when the source was set
    t_jcolortransform color_transform;
    int32_t fill_rule = JGRAPHICS_FILL_RULE_WINDING;
    int32_t line_cap = JGRAPHICS_LINE_CAP_BUTT;
    int32_t line_join = JGRAPHICS_LINE_JOIN_MITER;
    double line_width = 1.0;
    std::vector<float> dashes;                     // empty: solid lines
    double dash_offset = 0;                        // stored; strokes do not use it
    TextFont font;                                 // the font text is measured and drawn with
    t_jpattern *source = nullptr;                  // one reference held, or null
    juce::Colour color{juce::Colours::black};      // the last solid colour set, transformed and clamped
};

struct _jgraphics {
    std::unique_ptr<t_jgraphics_state> state;
    juce::Path path;                               // the current path, in device space
    std::vector<std::unique_ptr<t_jgraphics_state>> saved_states;  // most recent last
    t_jsurface *target = nullptr;                  // one reference held; never changes
    int32_t reference_count = 1;
};

// The Graphics of the context's current surface, or null.
inline juce::Graphics *jgraphics_graphics(t_jgraphics *g)
{
    return jgraphics_surface_graphics(g->state->surface);
}

// The copied path handed to callers.
struct _jpath {
    juce::Path path;
};

// A new toolkit image of the format, cleared; a null image (after an error
// on the console naming the caller) when its pixels cannot be allocated.
juce::Image jgraphics_new_image(const char *caller, juce::Image::PixelFormat format, long width, long height);

// The importer's reading of GIF bytes: a surface, or null when they are no GIF.
t_jsurface *jgraphics_import_gif_data(const void *data, unsigned long datasize);

// ---- Files read by the image and SVG readers.
// The file to read for a name in a folder: a temporary copy for a file
// inside an open collective (copied true: the caller deletes it or leaves it
// for quit), and its platform path.
struct t_jgraphics_readable {
    std::string name;
    short path = 0;
    bool copied = false;
    juce::File file;
};
// Fills out; false (after the console line naming the caller) when the
// file cannot be copied or has no path name, or the name is empty.
bool jgraphics_readable_file(const char *caller, const char *name, short path, t_jgraphics_readable &out);
// The bytes of the bundle's resource NAME.EXT for the first extension found,
// else NAME; false when none is found or it is empty.
bool jgraphics_resource_bytes(const t_pathobject *bundle, const char *name, std::initializer_list<const char *> exts,
                              juce::MemoryBlock &out);

// The records and codes of the drawing library: colours, rectangles, points
// and affine matrices passed by value, the opaque handles of contexts,
// surfaces, patterns, paths, SVG drawings, fonts and text layouts, and the
// codes of text. Every drawing call, and every plug-in that draws, uses them.
//
// Contexts, surfaces, patterns and fonts are reference-counted: creation gives one
// reference, the reference call adds one, the destroy call drops one and
// frees at zero. Unless a call says otherwise, drawing happens on the main
// thread only and nothing here is locked.
#pragma once

#include "core/kernel/base/types.h"

// ---- Handles (their records are the library's own).
typedef struct _jgraphics t_jgraphics;   // a drawing context: current path, state and saved states
typedef struct _jsurface t_jsurface;     // an image surface, or a component's drawing target
typedef struct _jpattern t_jpattern;     // a source pattern: solid colour, gradient or image
typedef struct _jpath t_jpath;           // a path copied out of a context
typedef struct _jsvg t_jsvg;             // an SVG drawing, ready to render
typedef struct _jfont t_jfont;           // a typeface at a size, reference-counted
typedef struct _jtextlayout t_jtextlayout;  // a text laid out in a box, with its colour

// ---- Records passed by value.
// Colours, rectangles and points (t_jrgba, t_rect, t_pt) are the kernel's
// records (core/kernel/base/types.h): patchers and boxes keep them too.

// An affine matrix: a point maps as x' = xx*x + xy*y + x0, y' = yx*x + yy*y + y0.
typedef struct _jmatrix {
    double xx;
    double yx;
    double xy;
    double yy;
    double x0;
    double y0;
} t_jmatrix;

// ---- Codes (32-bit).
// Pixel formats of image surfaces. ARGB pixels are four bytes with
// premultiplied alpha (blue, green, red, alpha from the first byte); RGB
// pixels three bytes; any code above RGB24 is a single 8-bit alpha channel.
typedef enum _jgraphics_format ZUN_ENUM_TYPE(int32_t) {
    JGRAPHICS_FORMAT_ARGB32 = 0,
    JGRAPHICS_FORMAT_RGB24 = 1,
    JGRAPHICS_FORMAT_A8 = 2,
} t_jgraphics_format;

// How fills decide what lies inside a path.
typedef enum _jgraphics_fill_rule ZUN_ENUM_TYPE(int32_t) {
    JGRAPHICS_FILL_RULE_WINDING = 0,     // non-zero winding
    JGRAPHICS_FILL_RULE_EVEN_ODD = 1,
} t_jgraphics_fill_rule;

// The ends of stroked lines; codes above 2 count as square.
typedef enum _jgraphics_line_cap ZUN_ENUM_TYPE(int32_t) {
    JGRAPHICS_LINE_CAP_BUTT = 0,
    JGRAPHICS_LINE_CAP_ROUND = 1,
    JGRAPHICS_LINE_CAP_SQUARE = 2,
} t_jgraphics_line_cap;

// The corners of stroked lines; codes above 2 count as bevel.
typedef enum _jgraphics_line_join ZUN_ENUM_TYPE(int32_t) {
    JGRAPHICS_LINE_JOIN_MITER = 0,
    JGRAPHICS_LINE_JOIN_ROUND = 1,
    JGRAPHICS_LINE_JOIN_BEVEL = 2,
} t_jgraphics_line_join;

// The kinds of source pattern.
typedef enum _jgraphics_pattern_type ZUN_ENUM_TYPE(int32_t) {
    JGRAPHICS_PATTERN_TYPE_SOLID = 0,
    JGRAPHICS_PATTERN_TYPE_SURFACE = 1,
    JGRAPHICS_PATTERN_TYPE_LINEAR = 2,
    JGRAPHICS_PATTERN_TYPE_RADIAL = 3,
} t_jgraphics_pattern_type;

// Extend codes of patterns. They are stored and answered only: gradients
// always continue with their end colours and image patterns always repeat.
typedef enum _jgraphics_extend ZUN_ENUM_TYPE(int32_t) {
    JGRAPHICS_EXTEND_NONE = 0,           // image patterns start with this
    JGRAPHICS_EXTEND_REPEAT = 1,
    JGRAPHICS_EXTEND_REFLECT = 2,
    JGRAPHICS_EXTEND_PAD = 3,            // gradients start with this
} t_jgraphics_extend;

// Encodings of jgraphics_write_image_surface_to_filedata.
typedef enum _jgraphics_fileformat ZUN_ENUM_TYPE(int32_t) {
    JGRAPHICS_FILEFORMAT_PNG = 0,
    JGRAPHICS_FILEFORMAT_JPEG = 1,
} t_jgraphics_fileformat;

// Slants and weights of fonts: any non-zero value asks for italic or bold.
typedef enum _jgraphics_font_slant ZUN_ENUM_TYPE(int32_t) {
    JGRAPHICS_FONT_SLANT_NORMAL = 0,
    JGRAPHICS_FONT_SLANT_ITALIC = 1,
} t_jgraphics_font_slant;

typedef enum _jgraphics_font_weight ZUN_ENUM_TYPE(int32_t) {
    JGRAPHICS_FONT_WEIGHT_NORMAL = 0,
    JGRAPHICS_FONT_WEIGHT_BOLD = 1,
} t_jgraphics_font_weight;

// Where text sits in its box: one horizontal and one vertical bit may be
// combined (CENTERED is both centred bits).
typedef enum _jgraphics_text_justification ZUN_ENUM_TYPE(int32_t) {
    JGRAPHICS_TEXT_JUSTIFICATION_LEFT = 1,
    JGRAPHICS_TEXT_JUSTIFICATION_RIGHT = 2,
    JGRAPHICS_TEXT_JUSTIFICATION_HCENTERED = 4,
    JGRAPHICS_TEXT_JUSTIFICATION_TOP = 8,
    JGRAPHICS_TEXT_JUSTIFICATION_BOTTOM = 16,
    JGRAPHICS_TEXT_JUSTIFICATION_VCENTERED = 32,
    JGRAPHICS_TEXT_JUSTIFICATION_HJUSTIFIED = 64,
    JGRAPHICS_TEXT_JUSTIFICATION_CENTERED = 36,
} t_jgraphics_text_justification;

// Flags of text layouts.
typedef enum _jgraphics_textlayout_flags ZUN_ENUM_TYPE(int32_t) {
    JGRAPHICS_TEXTLAYOUT_NOWRAP = 1,        // one line, cut at the box's width
    JGRAPHICS_TEXTLAYOUT_USEELLIPSIS = 2,   // a cut line ends in "..." (with NOWRAP only)
} t_jgraphics_textlayout_flags;

// A font's measures (jfont_extents): the two advances are always 0.
typedef struct _jgraphics_font_extents {
    double ascent;
    double descent;
    double height;
    double max_x_advance;
    double max_y_advance;
} t_jgraphics_font_extents;

// What the demonstration box's files share: its record, the samples and the
// box being painted, which the image and SVG samples find their file in.
// Not offered to plug-ins; may change. C++ only. Main thread.
#pragma once

#include "jpatcherlib/graphics/jgraphics_types.h"
#include "jpatcherlib/patcher/box/jbox.h"


// A drawing sample: the context, and the width and height it draws in.
typedef void (*t_tester_sample)(t_jgraphics *g, double width, double height);

struct t_jgraphics_tester {
    t_jbox t_box;
    long t_cursor;               // -1 none, -2 the drawn cursor, 0 or more a standard cursor
    t_tester_sample t_sample;    // null: none selected
    double t_param[4];           // kept for samples; no built-in sample reads them
    t_jmatrix t_matrix;          // applied before painting
    t_jpattern *t_pattern;       // owned; painted over the box before the sample
    t_jmatrix t_patternmatrix;
    t_jsurface *t_image;         // owned: the last image read
    struct _jsvg *t_svg;         // owned: the last SVG drawing read
    double t_gradient[6];        // x1, y1, r1, x2, y2, r2
    long t_radial;               // 1 radial, 0 linear
    long t_stopcount;
    double *t_stops;             // five doubles a stop: offset, red, green, blue, alpha
    long t_autoscale;
};

// The samples "int" selects, by number.
extern const t_tester_sample k_tester_samples[30];
// The samples "read" selects.
void jgraphics_tester_image(t_jgraphics *g, double width, double height);
void jgraphics_tester_svg(t_jgraphics *g, double width, double height);
// The box whose sample is being drawn, or null.
t_jgraphics_tester *jgraphics_tester_current(void);
void jgraphics_tester_setcurrent(t_jgraphics_tester *x);

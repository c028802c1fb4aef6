// The drawing library's face for plug-ins and the layers above it: contexts,
// paths and matrices, painting, patterns and colours, surfaces, image files,
// SVG drawings, fonts, text on contexts and text layouts.
#pragma once

#include "jpatcherlib/graphics/jgraphics_types.h"
#include "jpatcherlib/graphics/jgraphics_matrix.h"
#include "jpatcherlib/graphics/jrgba.h"
#include "jpatcherlib/graphics/jgraphics_pattern.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/graphics/jgraphics_paint.h"
#include "jpatcherlib/graphics/images/jgraphics_image.h"
#include "jpatcherlib/graphics/images/jsvg.h"
#include "jpatcherlib/graphics/images/qtimage.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/text/jgraphics_text.h"
#include "jpatcherlib/graphics/text/jtextlayout.h"

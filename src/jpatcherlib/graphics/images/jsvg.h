// SVG drawings: read from a file, a text or a bundle resource by the
// toolkit's SVG reader, measured and rendered into a drawing context. The
// reader draws shapes, paths, gradients and images; it knows no CSS style
// sheets or filters, draws radial gradients sized relative to their shape
// as one colour, and keeps a document's viewBox coordinates as they are
// (fitted to its width and height only when preserveAspectRatio is given).
// Main thread only.
#pragma once

#include "jpatcherlib/graphics/jgraphics_types.h"
#include "core/files/paths/path.h"

// A drawing of the SVG file in the folder of the path identifier, for the
// caller to free with jsvg_destroy; null when the file is no XML document.
// References in the document to other files are not followed.
ZUN_EXTERN t_jsvg *jsvg_create_from_file(const char *filename, short path);
// The same from UTF-8 text.
ZUN_EXTERN t_jsvg *jsvg_create_from_xmlstring(const char *xmltext);
// The same from the bundle's resource NAME.svg, else NAME; null when missing or empty.
ZUN_EXTERN t_jsvg *jsvg_create_from_resource(const t_pathobject *bundle, const char *name);
// The right and bottom edges of the drawing's bounds into the outputs that
// are given (0 for null or a document that drew nothing).
ZUN_EXTERN void jsvg_get_size(t_jsvg *svg, double *width, double *height);
// Draws into the context's current surface through its user matrix.
ZUN_EXTERN void jsvg_render(t_jsvg *svg, t_jgraphics *g);
// Frees the drawing; null does nothing.
ZUN_EXTERN void jsvg_destroy(t_jsvg *svg);

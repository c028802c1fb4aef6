// Points and lines in the image plane for the marker library's stages. A
// line is (a, b, c) with a x + b y + c = 0; normalised when a^2 + b^2 = 1,
// then a x + b y + c is the signed distance, positive on the side the normal
// (a, b) points to. Each operation comes in double precision and as a
// single-precision `_float` twin; a few older double operations do the same
// jobs with their own guards. No operation keeps state. C++ only.
#pragma once

namespace nmspce_ptg5 {

// The line through (x1, y1) and (x2, y2), not normalised: (y1 - y2, x2 - x1, x1 y2 - x2 y1).
void endpoints2line(double x1, double y1, double x2, double y2, double *a, double *b, double *c);
// Single-precision endpoints2line.
void endpoints2line_float(float x1, float y1, float x2, float y2, float *a, float *b, float *c);
// Older endpoints2line.
void point_pair_to_line(double x1, double y1, double x2, double y2, double *a, double *b, double *c);

// Divides the line by sqrt(a^2 + b^2) unless that is 0 (the line then stays).
void normalizeline(double *a, double *b, double *c);
// Single-precision normalizeline.
void normalizeline_float(float *a, float *b, float *c);
// Older normalizeline: divides with no test.
void normalize_line(double *a, double *b, double *c);

// Where two lines meet: 0 with x, y written, or -1 (untouched) when |a1 b2 - a2 b1| < 0.0001.
int lines2intersection(double a1, double b1, double c1, double a2, double b2, double c2, double *x, double *y);
// Single-precision lines2intersection, its determinant compared in double.
int lines2intersection_float(float a1, float b1, float c1, float a2, float b2, float c2, float *x, float *y);
// Older intersection by the homogeneous cross product: 0, or 1 (untouched) when W is exactly 0.
int intersect_lines(double a1, double b1, double c1, double a2, double b2, double c2, double *x, double *y);

// The foot of the perpendicular from (x, y) onto the normalised line (a, b, c).
void closestpointonline(double x, double y, double a, double b, double c, double *xp, double *yp);
// Single-precision closestpointonline.
void closestpointonline_float(float x, float y, float a, float b, float c, float *xp, float *yp);
// Older closestpointonline through the signed distance d: (x - a d, y - b d).
void find_foot_of_normal(double x, double y, double a, double b, double c, double *xp, double *yp);

// The distance between two points.
double distancebetweenpoints(double x1, double y1, double x2, double y2);
// Single-precision distancebetweenpoints.
float distancebetweenpoints_float(float x1, float y1, float x2, float y2);
// Older distancebetweenpoints.
double point_pair_dist(double x1, double y1, double x2, double y2);

// The signed distance of (x, y) from the line, normalising on the way; -10000 after a warning
// when a and b are both 0.
double distancepoint2line(double x, double y, double a, double b, double c);
// Single-precision distancepoint2line.
float distancepoint2line_float(float x, float y, float a, float b, float c);

// Debug drawing of an arrow into an image: draws nothing.
void mg_draw_arrow(void *image, int x1, int y1, int x2, int y2, int head, int width, int mode, unsigned char value);
// Debug drawing of a clipped line into an image: draws nothing.
void clip_fast_line(void *image, int x1, int y1, int x2, int y2, int value, int mode);

} // namespace nmspce_ptg5

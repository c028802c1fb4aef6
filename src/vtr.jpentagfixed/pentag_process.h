// One video frame through the compositor: the output prepared (a copy of
// the frame, or the chroma key colour), the markers found once, and each
// overlay whose marker was found drawn onto it by inverse mapping, with a
// soft edge and alpha blending as the settings say, its found flag, centre
// and size recorded for vek_pentag_get_marker_status. Frames and overlays
// are 4 bytes a pixel (alpha, red, green, blue), rows packed; the frame is
// of the size the compositor was set up for. Calls must not overlap: the
// state is the process's one compositor. C++ only.
#pragma once

// Runs one frame: out and frame hold W x H pixels, overlay_images[i] the pixels of overlay i
// (of the size its record was given). Refuses, drawing and recording nothing, unless the
// compositor is set up, 0 < overlay_count <= markerNum and the three buffers are given.
void vek_pentag_process_overlay_images(unsigned char *out, const unsigned char *frame,
                                       const unsigned char *const *overlay_images, int overlay_count,
                                       char live_video);
// One overlay's step of a frame, after detection: draws overlay index (its record's size, 4
// bytes a pixel) onto the marker whose homography F carries the unit square onto the marker's
// corners, placed by the overlay's settings, into out (the set-up frame's size), and records
// its centre. Returns 0, or -1 when its placed homography cannot be inverted (or there is no
// overlay) and nothing was drawn. Needs the compositor set up and 0 <= index < markerNum.
int pentag_draw_overlay(unsigned char *out, const unsigned char *overlay, int index, const float F[9]);
// As vek_pentag_process_overlay_images with the six overlays o0..o5.
void vek_pentag_process_six_overlay_images(unsigned char *out, const unsigned char *frame, const unsigned char *o0,
                                           const unsigned char *o1, const unsigned char *o2,
                                           const unsigned char *o3, const unsigned char *o4,
                                           const unsigned char *o5, char live_video);

// Draws a one-pixel red line (alpha 255) from (x0, y0) towards (x1, y1) into out, of the size of
// im, when it runs to the right and downwards; others draw nothing.
void vek_draw_antialiasing_line(float x0, float y0, float x1, float y1, const struct image *im, unsigned char *out);
// The outline of a quad through corners 0, 2, 3, 1 with vek_draw_antialiasing_line.
void vek_do_antialiasing(const float *x, const float *y, const struct image *im, unsigned char *out);

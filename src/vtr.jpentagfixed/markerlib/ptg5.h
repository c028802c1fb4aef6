// The PTG-5 marker detector: set up once for a frame size, then called
// once per frame. A frame's markers come back as marker numbers, corners
// in each marker's own orientation, areas, and one homography per result
// that carries the marker's unit square onto the frame. Around it: the
// code sampling of one quad, the frame-to-frame filter of the corners and
// the detection switches. All of it is process-wide state used by one
// detection at a time. C++ only.
#pragma once

#include "vtr.jpentagfixed/markerlib/featype1.h"
#include "vtr.jpentagfixed/markerlib/featype0.h"
#include "vtr.jpentagfixed/markerlib/homography.h"

namespace nmspce_ptg5 {

// Results one frame yields at most: the rows of the homography table.
constexpr int PTG5_MAX_RESULTS = 210;
// Segments one pass finds at most.
constexpr int PTG5_MAX_LINES = 30000;
// Room of the frame's candidate list (the quad finder stops at QUAD_MAX_COUNT).
constexpr int PTG5_MAX_QUADS = 3000;
// Tracks the frame-to-frame filter keeps.
constexpr int PTG5_FILTER_TRACKS = 300;

// ---- Detector state

extern int pentag_width, pentag_height;               // the frame size given to init_ptg5
extern homography_s pentag_internal_marker_homog[PTG5_MAX_RESULTS];   // row m: result m of the last call
extern unsigned char output_debug_image_flag;          // write "ptg5_debug_image.pgm" on each call
extern unsigned char ptg5_fea1_find_full_res_on;       // switch 10: full-resolution pass, colour to grey
extern unsigned char ptg5_fea1_find_three_resolutions; // build the half and quarter images (always 1)

// ---- Filter state and switches

// One corner's running means and counts (1 to 20).
struct pentag_filter_corner {
    float x_mean, y_mean;
    unsigned char x_count, y_count;
};

// One marker followed from frame to frame.
struct pentag_filter_track {
    int id;                           // marker number; -1 free
    unsigned char frames_left;        // filtered calls it survives without a match
    pentag_filter_corner corner[4];   // result corners 0 to 3
};

extern unsigned char pentag_filtering_mode;   // 1: filter on; any other value off
extern float pentag_filtering_maxdev;         // pixels a coordinate may move and still be averaged
extern pentag_filter_track pentag_filter_storage[PTG5_FILTER_TRACKS];
extern int pentag_filter_lookup_by_id[256];   // track of a marker number, -1 none, -2 several

// ---- The detector

// Sets the detector up for frames of width x height (depth bytes a pixel); 0, or -1 when an
// image buffer or a stage could not be set up (detection then finds nothing). Resets the
// switches, the filter and the 48-entry codebook.
int init_ptg5(int width, int height, int depth);
// Releases the images and the stages' buffers; a second call does nothing.
void close_ptg5();
// Finds the markers of one frame (colour 1: three bytes a pixel; 0: grey) into the caller's
// arrays, at most PTG5_MAX_RESULTS; *count is their number. Always 0.
int ptg5_find_marker(const unsigned char *frame, char colour, int *ids, double *x0, double *y0, double *x1,
                     double *y1, double *x2, double *y2, double *x3, double *y3, double *size, int *count);
// The nine coefficients of result position 0..209 of the last detection, rounded to float;
// other positions write nothing.
void ptg5_get_marker_homography(int position, float *h0, float *h1, float *h2, float *h3, float *h4, float *h5,
                                float *h6, float *h7, float *h8);
// Turns the debug image on.
void ptg5_set_output_image_mode();
// Turns the debug image off.
void ptg5_clear_output_image_mode();
// Writes a binary grey PGM file through a temporary file in the same folder; an error line
// naming the file when it cannot be written.
void pentag_debug_write_pgm(const char *path, const char *comment, const unsigned char *pixels, int width,
                            int height);
// Always 0.
int pentag_get_id();

// ---- Code sampling

// The pixel nearest the image point of (u, v) under H: grey byte, or the sum of the three bytes
// of a colour pixel; -1 outside the image or behind the projection.
int pentag_quad_fetch_pixel(const unsigned char *image, int width, int height, char colour, homography_s H,
                            double u, double v);
// Copies a 25-character code into out[0] and its three quarter turns into out[1..3].
void rotate_code5(const char *source, char *out0, char *out1, char *out2, char *out3);

// ---- Filter and switches

// Stores the filtering mode (1 on).
void ptg5_set_filtering_mode(char mode);
// Stores the first value as the maximum deviation; the other four are not used.
void ptg5_set_filter_parameters(float maxdev, float unused1, float unused2, float unused3, float unused4);
// The running mean of one coordinate; restarts at value when it moved more than the maximum
// deviation or the count is 0.
float pentag_regional_filter(float value, unsigned char *count, float *mean);
// Stores value in switch 10, 11, 12 or 13; other numbers do nothing.
void pentag_set_switch(int number, char value);

} // namespace nmspce_ptg5

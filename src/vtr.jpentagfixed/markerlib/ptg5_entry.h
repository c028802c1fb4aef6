// The marker library's flat entry functions, with C linkage and outside
// the library's namespace: the detector, its settings and switches, the
// codebook size and marker images, for the overlay compositor and any
// other user. They keep no state of their own; call init_ptg5 first, then
// the settings (init_ptg5 resets them), then one detection per frame.
// C++ only.
#pragma once

extern "C" {

// Sets the detector up for frames of width x height, depth bytes a pixel; 0, or -1.
int init_ptg5(int width, int height, int depth);
// Releases the detector.
void close_ptg5(void);
// Draws the 70 x 70 image of a marker number into image (4,900 bytes); 0 or -1.
int ptg5_create_marker(int marker_number, int unused, unsigned char *image);
// Selects the codebook (0: 48, 1: 83, 2: 162, other: 210); returns its size.
int ptg5_set_codebook_size(int size_index);
// Stores value in switch 10 to 13; other numbers are ignored.
void pentag_set_switch(int number, char value);
// Switch 10, the full-resolution pass.
int pentag_get_setting_use_full_res(void);
// Sets switch 10.
void pentag_set_setting_use_full_res(char value);
// Switch 13 alone, the missing-corner repair.
int pentag_get_setting_repair_broken_border(void);
// Sets switches 11, 12 and 13 together.
void pentag_set_setting_repair_broken_border(char value);
// 1 turns the frame-to-frame filter on, any other value off.
void ptg5_set_filtering_mode(char mode);
// The first value becomes the filter's maximum deviation in pixels; the rest are not used.
void ptg5_set_filter_parameters(float maxdev, float unused1, float unused2, float unused3, float unused4);
// Writes the debug image on each detection.
void ptg5_set_output_image_mode(void);
// Writes no debug image.
void ptg5_clear_output_image_mode(void);
// Detects the markers of one frame into the caller's arrays (room for 210 results); 0.
int ptg5_find_marker(const unsigned char *frame, char colour, int *ids, double *x0, double *y0, double *x1,
                     double *y1, double *x2, double *y2, double *x3, double *y3, double *size, int *count);
// The homography of result position 0..209 of the last detection; other positions write nothing.
void ptg5_get_marker_homography(int position, float *h0, float *h1, float *h2, float *h3, float *h4, float *h5,
                                float *h6, float *h7, float *h8);
// As ptg5_find_marker, keeping only the numbers; the homographies stay available.
int ptg5_find_marker_presence(const unsigned char *frame, char colour, int *ids, int *count);

} // extern "C"

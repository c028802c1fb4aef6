// Marker images for printing: a 7 x 7 grid of cells, a black border ring
// around the 5 x 5 data cells of a marker's code, white cells 255 and
// black 0, one byte a pixel. Both drawings rebuild the coding tables and
// leave the 48-entry codebook selected. C++ only.
#pragma once

namespace nmspce_ptg5 {

// Draws marker_number as 70 x 70 pixels (cells of 10, white cells' outward corners cut) into
// image (4,900 bytes, the caller's); 0, or -1 (after a line for a range or a missing buffer).
// The middle argument has no effect.
int ptg5_create_marker(int marker_number, int unused, unsigned char *image);
// Draws marker_number as 7 s x 7 s plain cells into image (49 s^2 bytes); 0 or -1.
int ptg5_create_marker_original_square(int marker_number, int cell_size, unsigned char *image);

} // namespace nmspce_ptg5
